// Runs a check in a child process with little time and memory, so that code which blocks forever
// or reads without end fails a test instead of hanging it or exhausting the machine.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace vorn::test_support {

// The process's data memory now, in bytes (the sanitizers map a lot of it).
inline std::uint64_t data_memory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmData:")) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// True when check answers true within ten seconds and 256 MiB more memory; false when it
// answers false, hangs or dies.
inline bool bounded_run(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlim_t limit = data_memory() + (256u << 20);
        const rlimit memory{limit, limit};
        ::setrlimit(RLIMIT_DATA, &memory);
        ::alarm(10);
        bool passed = false;
        try {
            passed = check();
        } catch (...) {  // out of memory, most likely: never back into the test runner
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vorn::test_support

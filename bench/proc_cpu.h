// CPU time of a process or of one of its threads, as the kernel counts it in /proc.
#pragma once

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// utime + stime in seconds from a stat file: /proc/PID/stat for a whole process,
// /proc/PID/task/TID/stat for one thread; 0 when it cannot be read.
inline double cpu_seconds(const std::string& stat_file) {
    std::ifstream in(stat_file);
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) {
            stime = std::stoull(f);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The dev server on the dev flavour's port 8443 and, once it listens, the launcher with a data
// folder of its own, started together by run-isolated so that both share one network namespace.
// SIGTERM to the returned command's process ends both.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "vorn_test_support/dev_material.h"

namespace vorn::test_support {

// sh -c SCRIPT sh SERVER DATA OUT LAUNCHER HOME [SERVER-ARGUMENTS...]: the server's output goes
// to OUT/server.out, the launcher's (standard output and error) to OUT/launcher.out and its
// process id to OUT/launcher.pid; HOME is the launcher's XDG_DATA_HOME.
inline constexpr const char* serve_and_launch_script = R"(
server=$1 data=$2 out=$3 launcher=$4 home=$5; shift 5
"$server" --data "$data" --port 8443 "$@" >"$out/server.out" 2>&1 & s=$!
trap 'kill $s $l 2>/dev/null' TERM
until grep -q '^listening' "$out/server.out"; do
  kill -0 $s 2>/dev/null || exit 3; sleep 0.05
done
XDG_DATA_HOME="$home" "$launcher" >"$out/launcher.out" 2>&1 & l=$!
echo $l >"$out/launcher.pid"
wait $l; status=$?
kill $s 2>/dev/null; wait $s
exit $status
)";

// The command line that runs the pair through `run_isolated`, the server on `data` with
// `server_arguments` (such as --fault rules).
inline std::vector<std::string> serve_and_launch(const std::string& run_isolated,
                                                 const std::string& data, const std::string& out,
                                                 const std::string& launcher,
                                                 const std::string& home,
                                                 const std::vector<std::string>& server_arguments) {
    std::vector<std::string> argv{run_isolated,
                                  "--",
                                  "sh",
                                  "-c",
                                  serve_and_launch_script,
                                  "sh",
                                  devserver_tool().string(),
                                  data,
                                  out,
                                  launcher,
                                  home};
    argv.insert(argv.end(), server_arguments.begin(), server_arguments.end());
    return argv;
}

// What the pair in OUT has written so far, for a test that failed to show.
inline std::string pair_output(const std::string& out) {
    std::string text;
    for (const char* name : {"launcher.out", "server.out"}) {
        std::ifstream in(out + "/" + name, std::ios::binary);
        text += std::string("--- ") + name + ":\n" +
                std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

}  // namespace vorn::test_support

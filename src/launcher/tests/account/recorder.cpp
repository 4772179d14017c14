// Stands in for a freshly installed launcher: records each start, with its number of arguments, as
// a line of a file beside its own executable.
#include <unistd.h>

#include <fstream>
#include <string>

int main(int argc, char**) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 1;
    std::ofstream(std::string(path, static_cast<std::size_t>(n)) + ".ran", std::ios::app)
        << "arguments: " << argc - 1 << "\n";
    return 0;
}

// Stops the program on a misuse of the kit that no input can cause, in every build type: the
// message goes to standard error, then the program aborts.
#pragma once

namespace kit {

[[noreturn]] void stop(const char* message);

}  // namespace kit

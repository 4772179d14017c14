// The launcher core's user-facing sentences, shown exactly as they stand.
#pragma once

#include <string_view>

namespace vorn::launcher::messages {

inline constexpr std::string_view unreachable = "Can't reach the Vorn server.";
// The fallback of server_error_message: the message when an error answer's body is not one JSON
// object whose "error" member is a string.
inline constexpr std::string_view server_refused = "The server refused. Try again soon.";
// One of the only two errors the sign-in fuzzer lets accept_sign_in return; password_leaked is the
// other, and any other error aborts that fuzzer.
inline constexpr std::string_view answered_oddly = "The server answered oddly. Try again.";
inline constexpr std::string_view password_leaked =
    "Your password has leaked. Change it in Vorn, then sign in here.";
inline constexpr std::string_view release_damaged =
    "The download list is damaged. Try again later.";
inline constexpr std::string_view not_signed =
    "This download is not signed by Ruvex, so nothing was installed.";
inline constexpr std::string_view editions_damaged =
    "The list of editions is damaged. Try again later.";
inline constexpr std::string_view no_game_folder = "This computer has no folder for Vorn.";
inline constexpr std::string_view download_damaged =
    "A download came damaged, so nothing was changed. Try again.";

}  // namespace vorn::launcher::messages

// The account file, which lets the next start resume the session, and the remembered edition.
// Writes here are best effort: a failure is dropped and the caller goes on. Both are written as
// new files renamed into place and read only when they are small regular files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/api_client.h"
#include "core/data_folder.h"
#include "core/session.h"
#include "vorn_update/result.h"

namespace vorn::launcher {

// What the account file keeps.
struct Kept {
    std::string username;
    std::string device;

    bool operator==(const Kept&) const = default;
};

// Turns an accepted answer of the account endpoints into the session, or a sentence for the
// user; stores the account file when the answer hands out a device token.
Result<Session, std::string> accept_sign_in(const Json& answer, std::string username,
                                            std::string previous_device,
                                            const GetEnv& env = process_env);

// The account file's record; none when it is missing, not a regular file, or malformed.
std::optional<Kept> read_saved_account(const GetEnv& env = process_env);
void forget_saved_account(const GetEnv& env = process_env);
// Removes the account file only while it still holds kept: a newer sign-in's file stays.
void forget_saved_account_holding(const Kept& kept, const GetEnv& env = process_env);

void remember_edition(std::string_view edition, const GetEnv& env = process_env);
// The bytes of "edition.txt" when it is a small regular file.
std::optional<std::string> read_edition_file(const GetEnv& env = process_env);

// The account file's bytes for kept: compact JSON, "username" first and "device" second.
std::string account_file_text(const Kept& kept);
// The record that an account file's bytes hold; none when they hold anything else.
std::optional<Kept> read_account_text(std::string_view text);

}  // namespace vorn::launcher

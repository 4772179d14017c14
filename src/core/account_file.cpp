// The account file and the remembered edition in the data folder.
#include "core/account_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "core/json_text.h"
#include "core/messages.h"
#include "vorn_update/small_files.h"

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* account_name = "account.json";
constexpr const char* edition_name = "edition.txt";

// Far above any real account file or remembered edition.
constexpr std::size_t small_file_limit = 64 * 1024;

// Orders this process's writers and removers of the account file, so that a removal that checks
// what the file holds is not overtaken by a write.
std::mutex account_file_mutex;

// The data folder, created with its missing ancestors; nothing when there is none or it fails.
std::optional<fs::path> make_data_dir(const GetEnv& env) {
    auto data = data_dir(env);
    if (!data || !update::create_folders(*data)) return std::nullopt;
    return data;
}

// A new file renamed into place: whatever stood at the name, a link included, is replaced, never
// written through. It holds a credential, so only its owner may read it.
void save_account(const Kept& kept, const GetEnv& env) {
    auto data = make_data_dir(env);
    if (!data) return;
    const std::lock_guard lock(account_file_mutex);
    (void)update::write_by_rename(*data / account_name, account_file_text(kept), 0600);
}

std::optional<Kept> read_account(const fs::path& data) {
    auto text = update::read_small_file(data / account_name, small_file_limit);
    if (!text) return std::nullopt;
    return read_account_text(*text);
}

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

const std::string* string_member(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

}  // namespace

Result<Session, std::string> accept_sign_in(const Json& answer, std::string username,
                                            std::string previous_device, const GetEnv& env) {
    if (!answer.is_object()) return fail(std::string(messages::answered_oddly));
    if (auto must_change = answer.find("mustChange");
        must_change != answer.end() && must_change->is_boolean() && must_change->get<bool>())
        return fail(std::string(messages::password_leaked));
    const std::string* session = string_member(answer, "session");
    // The token goes into a request header, where a control character would end the line.
    if (session == nullptr || has_control_character(*session))
        return fail(std::string(messages::answered_oddly));

    if (auto user = answer.find("user"); user != answer.end() && user->is_object()) {
        if (const std::string* name = string_member(*user, "name")) username = *name;
    }
    std::string device = std::move(previous_device);
    if (const std::string* given = string_member(answer, "device"); given && !given->empty()) {
        device = *given;
        save_account(Kept{username, device}, env);
    }
    return Session{std::move(username), *session, std::move(device)};
}

std::optional<Kept> read_saved_account(const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return std::nullopt;
    return read_account(*data);
}

std::string account_file_text(const Kept& kept) {
    Json record = {{"username", kept.username}, {"device", kept.device}};
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Kept> read_account_text(std::string_view text) {
    static constexpr std::array<std::string_view, 2> names{"username", "device"};
    auto fields = read_string_record(text, names);
    if (!fields) return std::nullopt;
    return Kept{std::move((*fields)[0]), std::move((*fields)[1])};
}

void forget_saved_account(const GetEnv& env) {
    if (auto data = data_dir(env)) ::unlink((*data / account_name).c_str());
}

void forget_saved_account_holding(const Kept& kept, const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return;
    const std::lock_guard lock(account_file_mutex);
    if (read_account(*data) == kept) ::unlink((*data / account_name).c_str());
}

void remember_edition(std::string_view edition, const GetEnv& env) {
    if (auto data = make_data_dir(env))
        (void)update::write_by_rename(*data / edition_name, edition, 0644);
}

std::optional<std::string> read_edition_file(const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return std::nullopt;
    return update::read_small_file(*data / edition_name, small_file_limit);
}

}  // namespace vorn::launcher

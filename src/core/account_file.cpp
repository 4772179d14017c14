// The account file and the remembered edition in the data folder.
#include "core/account_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/json_text.h"
#include "core/messages.h"

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* account_name = "account.json";
constexpr const char* edition_name = "edition.txt";

// Creates or truncates the file and writes all of bytes. With owner_only the file ends up 0600
// whatever bits it had: it holds a credential.
bool write_file(const fs::path& path, std::string_view bytes, mode_t mode, bool owner_only) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = !owner_only || ::fchmod(fd, 0600) == 0;
    while (ok && !bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::close(fd) == 0 && ok;
}

// The data folder, created with its missing ancestors; nothing when there is none or it fails.
std::optional<fs::path> make_data_dir(const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return std::nullopt;
    std::error_code error;
    fs::create_directories(*data, error);
    if (error) return std::nullopt;
    return data;
}

void save_account(const Kept& kept, const GetEnv& env) {
    auto data = make_data_dir(env);
    if (!data) return;
    Json record = {{"username", kept.username}, {"device", kept.device}};
    write_file(*data / account_name, record.dump(-1, ' ', false, Json::error_handler_t::replace),
               0600, /*owner_only=*/true);
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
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
    auto text = read_file(*data / account_name);
    if (!text) return std::nullopt;
    static constexpr std::array<std::string_view, 2> names{"username", "device"};
    auto fields = read_string_record(*text, names);
    if (!fields) return std::nullopt;
    return Kept{std::move((*fields)[0]), std::move((*fields)[1])};
}

void forget_saved_account(const GetEnv& env) {
    if (auto data = data_dir(env)) ::unlink((*data / account_name).c_str());
}

void remember_edition(std::string_view edition, const GetEnv& env) {
    if (auto data = make_data_dir(env)) write_file(*data / edition_name, edition, 0666, false);
}

}  // namespace vorn::launcher

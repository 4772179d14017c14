// Fuzzes a sign-in answer from its bytes to the session: the JSON reader that every answer of a
// POST goes through, then accept_sign_in, with no data folder so that nothing is written. The
// tree read, written out and read again, is the same; the session's token is the answer's
// "session" text and can never split a request header.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/account_file.h"
#include "core/messages.h"
#include "heap_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Json answer = vorn::fuzz::within_heap(size, 64, [&] { return read_answer(text); });

    const std::string written = answer.dump();
    if (read_answer(written).dump() != written) std::abort();

    const GetEnv no_data_folder = [](const char*) { return std::optional<std::string>(); };
    const auto session = accept_sign_in(answer, "typed", "previous", no_data_folder);
    if (!session) {
        if (session.error() != messages::answered_oddly &&
            session.error() != messages::password_leaked)
            std::abort();
        return 0;
    }
    const std::string& token = session->session_token;
    if (answer.at("session") != token ||
        std::any_of(token.begin(), token.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        std::abort();
    return 0;
}

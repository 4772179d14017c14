# Writes the C++ source of one built-in configuration: the server's base address, the CA roots
# and the trusted-keys text. Run with cmake -P; with KEY_LINE_FILE, the key lines of KEYS_FILE
# are replaced by that file's line (the development key), its comments kept.
foreach(var OUTPUT BASE_URL CA_FILE KEYS_FILE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "embed_config: ${var} is not set")
    endif()
endforeach()
if(NOT BASE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "embed_config: the base address must be https:// and a host, got '${BASE_URL}'")
endif()

file(READ "${CA_FILE}" ca_text)
if(NOT ca_text MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "embed_config: ${CA_FILE} holds no PEM certificate")
endif()

file(READ "${KEYS_FILE}" keys_text)
if(DEFINED KEY_LINE_FILE AND NOT KEY_LINE_FILE STREQUAL "")
    file(STRINGS "${KEYS_FILE}" comments REGEX "^#")
    file(STRINGS "${KEY_LINE_FILE}" key_line LIMIT_COUNT 1)
    string(STRIP "${key_line}" key_line)
    list(JOIN comments "\n" keys_text)
    string(APPEND keys_text "\n${key_line}\n")
endif()

# Each text as a byte array, so no character of it needs escaping.
function(as_bytes text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
as_bytes("${ca_text}" ca_bytes)
as_bytes("${keys_text}" key_bytes)

file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[
// Generated at build time: the built-in server address, CA roots and trusted release keys.
#include "core/config.h"

namespace vorn::launcher {
namespace {
const char ca_roots[] = {@ca_bytes@};
const char trusted_keys[] = {@key_bytes@};
}  // namespace

const Config& built_in_config() {
    static const Config config{"@BASE_URL@", std::string(ca_roots, sizeof ca_roots),
                               std::string(trusted_keys, sizeof trusted_keys)};
    return config;
}

}  // namespace vorn::launcher
]])

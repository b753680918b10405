/*
 * Turns an error code of the Windows credential store into an error text made of a prefix for the
 * kind of failure and a cause that names the code.
 */
#include "credentials/store_error.hpp"

#include <string>

namespace tavrin::credentials {
namespace {

// The codes' values from the Windows headers (winerror.h).
constexpr std::uint32_t no_such_logon_session = 1312;

// A code without a name here keeps its number, so 5 gives "Windows error code 5" and can still be
// looked up.
std::string cause(std::uint32_t code) {
    switch (code) {
        case no_such_logon_session: return "Windows ERROR_NO_SUCH_LOGON_SESSION";
        case 1168: return "Windows ERROR_NOT_FOUND";
        case 2202: return "Windows ERROR_BAD_USERNAME";
        case 1004: return "Windows ERROR_INVALID_FLAGS";
        case 87: return "Windows ERROR_INVALID_PARAMETER";
        default: return "Windows error code " + std::to_string(code);
    }
}

}  // namespace

error windows_store_failure(std::uint32_t code) {
    return fail((code == no_such_logon_session ? "Couldn't access platform secure storage: "
                                               : "Platform secure storage failure: ") +
                cause(code));
}

}  // namespace tavrin::credentials

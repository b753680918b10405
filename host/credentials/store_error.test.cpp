/*
 * Compares the whole text for every code that has a name and for two that have none, so a change
 * to a prefix or a name shows.
 */
#include "credentials/store_error.hpp"

#include <gtest/gtest.h>

namespace tavrin::credentials {
namespace {

TEST(WindowsStoreFailure, NamesTheKnownCodesAndNumbersTheRest) {
    // Only 1312 takes the access prefix; 5 and 1783 must appear as numbers.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1312, "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION"},
        {1168, "Platform secure storage failure: Windows ERROR_NOT_FOUND"},
        {2202, "Platform secure storage failure: Windows ERROR_BAD_USERNAME"},
        {1004, "Platform secure storage failure: Windows ERROR_INVALID_FLAGS"},
        {87, "Platform secure storage failure: Windows ERROR_INVALID_PARAMETER"},
        {5, "Platform secure storage failure: Windows error code 5"},
        {1783, "Platform secure storage failure: Windows error code 1783"},
    };
    // Prints the code on a mismatch, since all cases share this line.
    for (const auto& [code, text] : cases) EXPECT_EQ(windows_store_failure(code).message, text) << code;
}

}  // namespace
}  // namespace tavrin::credentials

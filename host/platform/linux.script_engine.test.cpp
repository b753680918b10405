/*
 * Checks through the process environment that tune_script_engine sets its limit when none is given
 * and otherwise leaves the given one.
 */
#include "platform/linux.script_engine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrin::platform {
namespace {

constexpr const char* omg_limit = "JSC_maximumOMGCandidateCost";

TEST(ScriptEngine, SetsTheLimitForLaterWebProcessesAndKeepsAValueAlreadyGiven) {
    ::unsetenv(omg_limit);
    tune_script_engine();
    ASSERT_NE(std::getenv(omg_limit), nullptr);
    EXPECT_EQ(std::string(std::getenv(omg_limit)), "5000");

    ::setenv(omg_limit, "200", 1);
    // g_setenv is told not to overwrite, so 200 stays.
    tune_script_engine();
    EXPECT_EQ(std::string(std::getenv(omg_limit)), "200");
    ::unsetenv(omg_limit);
}

}  // namespace
}  // namespace tavrin::platform

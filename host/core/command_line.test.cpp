/*
 * Compares quoted arguments with the exact text expected, then checks a joined line.
 */
#include "core/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::command_line {
namespace {

// The quoting table; windows.command_line.test.cpp runs the same arguments through a real
// program's C runtime.
TEST(CommandLine, QuotesArgumentsAsTheCRuntimeReadsThem) {
    // The rows go from text that needs no quotes to backslashes in each position that matters: at
    // the end with and without quotes, before a quote, and in the middle of a quoted argument,
    // where they stay as they are.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {R"(C:\dir\)", R"(C:\dir\)"},
        {R"(C:\my dir\)", R"("C:\my dir\\")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(a\\b c)", R"("a\\b c")"},
        {"\"", R"("\"")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_argument(c.in), c.out) << c.in;
    const std::vector<std::string> args = {"--from-update", "C:\\Mes docs\\a b", ""};
    // The empty last argument must still show as a pair of quotes, or the program would receive
    // one argument fewer.
    EXPECT_EQ(join_arguments(args), "--from-update \"C:\\Mes docs\\a b\" \"\"");
    EXPECT_EQ(join_arguments({}), "");
}

}  // namespace
}  // namespace tavrin::command_line

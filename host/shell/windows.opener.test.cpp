#include <gtest/gtest.h>

#include "shell/shell_open.hpp"

namespace tavrin::shell {
namespace {

// What would start a program or open a file is refused before the shell sees it.
TEST(WindowsOpener, RefusesWhatIsNotALinkWhoeverAsks) {
    for (const char* path : {R"(C:\windows\system32\cmd.exe)", "cmd.exe", "file:///C:/windows/win.ini",
                             R"(\\server\share\setup.exe)", "shell:startup", "https://"}) {
        const auto opened = open_with_default_handler(path);
        ASSERT_FALSE(opened.ok()) << path;
        EXPECT_EQ(opened.message(), std::string("could not open ") + path + ": not a web, mail or phone address");
    }
}

}  // namespace
}  // namespace tavrin::shell

/*
 * Installs the module into a scratch folder and checks what is on disk afterwards: the
 * permissions, what the new folder holds, and which older entries are gone. The first test plants
 * files before installing twice; the second follows one folder to its owner's end, then imitates a
 * crashed program with a folder named after a dead process.
 */
#include "platform/linux.page_module.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "core/testing/files.hpp"

namespace fs = std::filesystem;

namespace {

using tavrin::platform::page_module;

std::string head_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or short file leaves zero bytes in place, which do not match the expected head.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    return head;
}

std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
}

// A pid no process has: a child that has been reaped.
pid_t gone_pid() {
    const pid_t child = fork();
    // _exit skips the exit handlers and the flushing of buffers that the child copied from the
    // test program.
    if (child == 0) _exit(0);
    // Until it is reaped, a dead child still answers kill(pid, 0) and would count as live.
    waitpid(child, nullptr, 0);
    return child;
}

constexpr auto not_private = fs::perms::group_all | fs::perms::others_all;

// WebKit loads every module of the folder it is given: that folder holds ours alone, and
// is one this start has just made, whatever was planted beside it.
TEST(PageModule, EachStartGetsAFreshPrivateFolderHoldingOnlyTheModule) {
    const tavrin::test_files::scratch scratch;
    const auto parent = scratch.path() / "modules";
    fs::create_directories(parent / "0123456789abcdef");
    std::ofstream(parent / "0123456789abcdef" / "planted.so") << "planted";
    std::ofstream(parent / "planted.so") << "planted";

    auto first = page_module::install(parent);
    ASSERT_TRUE(first.ok()) << first.message();
    auto second = page_module::install(parent);
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_NE(first->folder(), second->folder());
    for (const auto* m : {&*first, &*second}) {
        EXPECT_EQ(m->folder().parent_path(), parent);
        EXPECT_EQ(entries(m->folder()), std::vector<fs::path>{"tavrin-page-bridge.so"});
        // The literal is split because a hex escape takes in the hex digits that follow it, and E
        // is one.
        EXPECT_EQ(head_of(m->folder() / "tavrin-page-bridge.so"), "\x7f" "ELF");
        EXPECT_EQ(fs::status(m->folder()).permissions() & not_private, fs::perms::none);
    }
    // The parent existed before the first install, so a folder already there must be made private
    // too.
    EXPECT_EQ(fs::status(parent).permissions() & not_private, fs::perms::none);
    // What was planted, and the earlier layout's folders, are gone; a live program's stays.
    EXPECT_FALSE(fs::exists(parent / "planted.so"));
    EXPECT_FALSE(fs::exists(parent / "0123456789abcdef"));
    EXPECT_TRUE(fs::exists(first->folder()));
}

TEST(PageModule, FolderGoesWithItsProgramOrAtTheNextStartAfterACrash) {
    const tavrin::test_files::scratch scratch;
    const auto parent = scratch.path() / "modules";
    fs::path folder;
    {
        // The object lives only in this block; its destructor removes the folder at the closing
        // brace.
        auto installed = page_module::install(parent);
        ASSERT_TRUE(installed.ok()) << installed.message();
        folder = installed->folder();
        ASSERT_TRUE(fs::exists(folder / "tavrin-page-bridge.so"));
    }
    EXPECT_FALSE(fs::exists(folder));

    const auto crashed = parent / ("run-" + std::to_string(gone_pid()) + "-AbCdEf");
    fs::create_directories(crashed);
    std::ofstream(crashed / "tavrin-page-bridge.so") << "old";
    auto next = page_module::install(parent);
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_FALSE(fs::exists(crashed));
}

}  // namespace

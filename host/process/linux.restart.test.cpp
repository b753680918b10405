#include "process/restart.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace tavrin::process {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Restart, TheSuccessorGoesOnOnlyOnceThePredecessorHasEnded) {
    std::string pattern = (fs::temp_directory_path() / "restart-test-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const fs::path ready = dir / "ready", marker = dir / "marker", seen = dir / "seen";
    ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
    // The successor outlives its parent; as subreaper this test can still wait for it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t predecessor = ::fork();
    ASSERT_GE(predecessor, 0);
    if (predecessor == 0) {
        ::close(go[1]);
        // Reading the handed-over pipe must succeed (end of file), and only then is the
        // marker read.
        const std::string script = "echo > '" + ready.string() +
                                   "'; cat <&\"$TAVRIN_PREDECESSOR_FD\" &&"
                                   " cat '" + marker.string() + "' > '" + seen.string() + "'";
        if (!spawn_successor("/bin/sh", {"-c", script})) ::_exit(1);
        char byte;
        (void)::read(go[0], &byte, 1);  // holds on until the test lets it end
        ::_exit(0);
    }
    ::close(go[0]);
    // The successor has started and is about to wait; what it reads afterwards must be
    // what the predecessor left when it ended.
    std::ifstream(ready).get();
    std::ofstream(marker) << "predecessor ended";
    ::close(go[1]);

    int status = 0;
    ASSERT_EQ(::waitpid(predecessor, &status, 0), predecessor);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    EXPECT_EQ(read_file(seen), "predecessor ended");
    fs::remove_all(dir);
}

TEST(Restart, WithoutAUsableHandoverNothingIsAwaitedAndTheVariableGoes) {
    const int regular_file = ::open("/proc/self/exe", O_RDONLY);
    for (const std::string& value :
         {std::string("abc"), std::string("-1"), std::string("2"), std::string("999999"),
          std::to_string(regular_file) + "x", std::to_string(regular_file)}) {
        ::setenv("TAVRIN_PREDECESSOR_FD", value.c_str(), 1);
        await_predecessor();
        EXPECT_EQ(std::getenv("TAVRIN_PREDECESSOR_FD"), nullptr) << value;
    }
    ::close(regular_file);
    await_predecessor();  // no variable at all
}

}  // namespace
}  // namespace tavrin::process

/*
 * Feeds lists of memory files to read_attached_files and checks the bytes that come back, or the
 * refusal. memory_file makes the descriptors, list_of moves them into a list, and the list
 * outlives the call that reads it.
 */
#include "platform/linux.attached_files.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/linux.gobject_ptr.hpp"
#include "webext/page_protocol.hpp"

namespace {

using tavrin::gobject_ptr;
using tavrin::platform::read_attached_files;

// A memory file holding `bytes`, or only sized to `size` when that is larger (sparse);
// sealed as the web process module seals it, or left open to change.
int memory_file(const std::vector<std::uint8_t>& bytes, std::size_t size = 0, bool sealed = false) {
    const int fd = memfd_create("attached-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // The write leaves the file offset at the end, and duplicated descriptors share that offset,
    // so the reader has to name its own positions, as pread does.
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (size > bytes.size()) {
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    }
    if (sealed) {
        EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL), 0);
    }
    return fd;
}

gobject_ptr<GUnixFDList> list_of(const std::vector<int>& fds) {
    gobject_ptr<GUnixFDList> list(g_unix_fd_list_new());
    for (const int fd : fds) {
        EXPECT_GE(g_unix_fd_list_append(list.get(), fd, nullptr), 0);
        // The append stored a duplicate, so ours is closed here; a descriptor given to list_of is
        // used up.
        close(fd);
    }
    return list;
}

TEST(AttachedFiles, ReadsEachFileWholeInOrder) {
    // Three ways through the reader: the unsealed file is read, the empty one returns before a
    // mapping of length zero is tried, and the sealed one is mapped.
    const auto read = read_attached_files(list_of({memory_file({7, 8, 9}), memory_file({}, 0, true),
                                                   memory_file(std::vector<std::uint8_t>(200000, 5), 0, true)})
                                              .get());
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0], (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_TRUE((*read)[1].empty());
    EXPECT_EQ((*read)[2], std::vector<std::uint8_t>(200000, 5));
    EXPECT_TRUE(read_attached_files(nullptr)->empty()) << "a message without files";
}

TEST(AttachedFiles, RefusesMoreThanACallMayCarry) {
    using tavrin::page_protocol::max_attached_bytes;
    using tavrin::page_protocol::max_attached_files;
    std::vector<int> many;
    for (unsigned i = 0; i <= max_attached_files; ++i) many.push_back(memory_file({1}));
    const auto too_many = list_of(many);
    // Sparse files: their size is announced without the memory being used.
    const auto too_large = list_of({memory_file({1}, max_attached_bytes / 2), memory_file({2}, max_attached_bytes / 2 + 1)});
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[1]);
    const auto not_a_file = list_of({ends[0]});
    // With an even limit M, the first large file leaves M/2 bytes and the second, of M/2 + 1, is
    // one over.
    for (GUnixFDList* files : {too_many.get(), too_large.get(), not_a_file.get()}) {
        const auto read = read_attached_files(files);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.message().rfind("invalid bridge message: ", 0), 0u) << read.message();
    }
}

}  // namespace

/*
 * Carries frames between the parent process and the UI thread over two private descriptors.
 * claim_parent_pipes() has to succeed first, since it fills wire_in and wire_out, which start at
 * -1. A detached thread then blocks on reads and posts payloads to the UI thread, while
 * write_frame() holds its caller until the whole frame is out or a write fails.
 */
#include "stdio_wire.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/ui_thread.hpp"

namespace tavrin::lane {
namespace {

// A pipe, or a socket whose other end the parent holds (Node hands its children socket
// pairs): the peer's credentials name the parent process.
bool from_parent(int fd) {
    struct stat about {};
    if (::fstat(fd, &about) != 0) return false;
    if (S_ISFIFO(about.st_mode)) return true;
    if (!S_ISSOCK(about.st_mode)) return false;
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // Once the parent has exited, getppid() names the process that adopted this one, and the match
    // fails.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.pid == ::getppid();
}

int wire_in = -1;
int wire_out = -1;

}  // namespace

result<void> claim_parent_pipes() {
    if (!from_parent(STDIN_FILENO) || !from_parent(STDOUT_FILENO))
        return fail("the lane host talks only to the process that started it, over its pipes");
    // The floor of 3 keeps the copies clear of the standard descriptors, two of which are replaced
    // below; close-on-exec keeps them out of started programs.
    wire_in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    wire_out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (wire_in < 0 || wire_out < 0 || nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 ||
        ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return fail("the lane host could not take its pipes");
    ::close(nothing);
    return {};
}

void read_frames_on_thread(std::function<void(std::string payload)> take, std::function<void(std::string why)> ended) {
    std::thread([take = std::move(take), ended = std::move(ended)] {
        frame_reader reader;
        std::string chunk(64 * 1024, '\0');
        std::string why = "the test side closed the wire";
        for (;;) {
            const ssize_t got = ::read(wire_in, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (auto fed = reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got))); !fed) {
                why = fed.message();
                break;
            }
            while (auto payload = reader.next()) run_on_ui([take, payload = std::move(*payload)]() mutable { take(std::move(payload)); });
            if (reader.broken()) {
                why = "lane frame: a length out of bounds";
                break;
            }
        }
        run_on_ui([ended, why] { ended(why); });
    }).detach();
}

bool write_frame(char kind, std::string_view body) {
    const std::string bytes = encode_frame(kind, body);
    std::size_t done = 0;
    // A pipe may accept part of a frame: if 4 of 10 bytes go out, done becomes 4 and the next call
    // sends the remaining 6.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(wire_out, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace tavrin::lane

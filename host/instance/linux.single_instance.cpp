/*
 * Decides whether this process becomes the user's one running program or passes its start-up token
 * to the one that is. claim opens the data folder, then alternates between trying the lock and
 * connecting to the socket beside it until one succeeds or the time is over. With the lock it
 * makes a listening socket and wraps both in a primary, whose peers are then heard on GLib's main
 * loop. The lock decides and the socket is just the way to reach its holder, so the socket file is
 * made and removed while the lock is held.
 */
#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "instance/single_instance.hpp"

namespace tavrin::instance {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view ack = "ok\n";
// How long a connected peer may take to send its line: it writes it at once after
// connecting, so this bounds what a stalled peer costs the UI thread.
constexpr int read_limit_ms = 500;

class fd_owner {
  public:
    explicit fd_owner(int fd = -1) : fd_(fd) {}
    fd_owner(fd_owner&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    fd_owner& operator=(fd_owner&& o) noexcept {
        reset(std::exchange(o.fd_, -1));
        return *this;
    }
    ~fd_owner() { reset(); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    [[nodiscard]] int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The socket's address through the folder's descriptor: short whatever the folder's path.
sockaddr_un socket_address(int folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most 14 + 10 + 14 characters, since a descriptor has up to ten digits: with the ending
    // null that is 39 bytes, well inside Linux's 108 for sun_path, so the copy needs no length
    // check.
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/instance.sock";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool same_user(int connected) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connected, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Reads until `stop` is in what came, `limit` bytes have come, or the time is over.
std::string read_until(int fd, std::string_view stop, std::size_t limit, std::chrono::milliseconds wait) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + wait;
    // The deadline is fixed once and the time left is worked out anew each round, so a peer that
    // sends one byte at a time cannot stretch the wait.
    while (got.size() < limit && got.find(stop) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, limit - got.size()), 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

class socket_primary final : public primary {
  public:
    socket_primary(fd_owner lock, fd_owner folder, fd_owner listener)
        : lock_(std::move(lock)), folder_(std::move(folder)), listener_(std::move(listener)) {}
    ~socket_primary() override { stop_listening(); }

    void listen(std::function<void(const handover&)> on_handover) override {
        on_handover_ = std::move(on_handover);
        if (!listener_) return;
        source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &socket_primary::on_ready, this);
    }

    // The source goes before its descriptor closes, so the main loop does not poll a closed or
    // reused number. A second call, such as the destructor's, finds the listener empty and leaves
    // the socket file alone.
    void stop_listening() override {
        if (source_) g_source_remove(source_);
        source_ = 0;
        if (!listener_) return;
        listener_.reset();
        ::unlinkat(folder_.get(), "instance.sock", 0);
    }

  private:
    static gboolean on_ready(gint, GIOCondition, gpointer self) {
        static_cast<socket_primary*>(self)->accept_waiting();
        return G_SOURCE_CONTINUE;
    }

    void accept_waiting() {
        for (;;) {
            // The listener does not block, so this fails once the queue is empty and the loop
            // ends; the accepted peer does block, which is why read_until polls before it
            // receives.
            fd_owner peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!peer) return;
            if (!same_user(peer.get())) continue;
            // The limit is one byte more than a message may have, so an overlong line is seen as
            // such and refused, not cut to a size that might pass.
            auto heard = parse_handover(read_until(peer.get(), "\n", max_message_bytes + 1,
                                                   std::chrono::milliseconds(read_limit_ms)));
            if (!heard) continue;
            (void)::send(peer.get(), ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (on_handover_) on_handover_(*heard);
        }
    }

    // Declared first, so destroyed last: the folder and the listener are closed before another
    // launch can take the lock.
    fd_owner lock_;  // held, never read: the lock goes with it
    fd_owner folder_;
    fd_owner listener_;
    guint source_ = 0;
    std::function<void(const handover&)> on_handover_;
};

// The listening socket, in place of any a dead program left.
result<fd_owner> listen_socket(int folder) {
    fd_owner s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return fail(os_error("cannot make the hand-over socket"));
    ::unlinkat(folder, "instance.sock", 0);
    const sockaddr_un address = socket_address(folder);
    // Peers can connect as soon as this succeeds: they wait in the kernel's queue, their message
    // buffered, until the primary's listen attaches the main loop.
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s.get(), 8) != 0)
        return fail(os_error("cannot listen for hand-overs"));
    return s;
}

// Whether the running program took the hand-over within `wait`.
bool hand_over(int folder, const handover& mine, std::chrono::milliseconds wait) {
    fd_owner s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = socket_address(folder);
    if (!s || ::connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    // The folder is the user's alone; the peer is checked all the same before it hears a token.
    if (!same_user(s.get())) return false;
    const std::string message = encode(mine);
    if (::send(s.get(), message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size()))
        return false;
    return read_until(s.get(), ack, ack.size(), wait) == ack;
}

bool take_lock(int lock) { return ::flock(lock, LOCK_EX | LOCK_NB) == 0; }

// Needs the lock already held, because listen_socket deletes the instance.sock it finds, which
// would otherwise cut off a live program. On failure the lock closes with its owner, and a later
// launch can claim again.
result<claim_result> become_primary(fd_owner lock, fd_owner folder) {
    auto listener = listen_socket(folder.get());
    if (!listener) return listener.take_error();
    return claim_result(std::make_unique<socket_primary>(std::move(lock), std::move(folder), std::move(*listener)));
}

}  // namespace

result<claim_result> claim(const std::filesystem::path& data_dir, const handover& mine,
                           std::chrono::milliseconds wait) {
    fd_owner folder(::open(data_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return fail(os_error("cannot open the folder " + data_dir.string()));
    fd_owner lock(::openat(folder.get(), "instance.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return fail(os_error("cannot open the lock " + (data_dir / "instance.lock").string()));

    const auto end = std::chrono::steady_clock::now() + wait;
    // The lock is tried before the time is checked, so even a zero wait gets one attempt. With 300
    // ms and a holder that does not answer, hand_over uses up the 300, the sleep adds 100, and the
    // lock is tried a last time before the failure.
    while (true) {
        if (take_lock(lock.get())) return become_primary(std::move(lock), std::move(folder));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail(std::string(not_answering));
        if (hand_over(folder.get(), mine, left)) return claim_result(handed_over{});
        // Between its lock and its socket, or ending and so no longer listening: its lock
        // is taken again shortly.
        std::this_thread::sleep_for(100ms);
    }
}

handover own_handover() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(name);
        // An unset, empty or unfit value falls through to the next name: with a blank in
        // XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID is tried.
        if (token && *token && plain_token(token)) return {token};
    }
    return {};
}

}  // namespace tavrin::instance

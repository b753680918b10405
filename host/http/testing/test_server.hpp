/*
 * Runs a Node server as a child process for as long as a test_server object lives. The constructor
 * spawns it with pipes on stdin and stdout, then blocks until the child prints one line of JSON
 * with its two ports. The destructor ends the child and reaps it.
 */
#pragma once
// Starts testing/server.js under Node for the HTTP bridge's tests and benchmark, and stops
// it again (closing its stdin ends it; the process is ours, so it is also waited for).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/source_dir.hpp"

extern char** environ;

namespace tavrin::http::testing {

inline std::filesystem::path repo_root() { return tavrin::source_dir(); }

inline std::filesystem::path sandbox_tls(const char* name) { return repo_root() / ".sandbox" / "tls" / name; }

class test_server {
  public:
    test_server() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the write end of its own stdin, or closing stdin_ here would
        // never give it end of file.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = (repo_root() / "host" / "http" / "testing" / "server.js").string();
        const std::string cert = sandbox_tls("server.pem").string();
        const std::string key = sandbox_tls("server.key").string();
        // argv only borrows these strings, so script, cert and key must live until the spawn call
        // returns.
        char* argv[] = {const_cast<char*>("node"), const_cast<char*>(script.c_str()), const_cast<char*>(cert.c_str()),
                        const_cast<char*>(key.c_str()), nullptr};
        // Looks node up on PATH. The error number is the return value, hence the test against 0
        // rather than -1.
        const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With our copy of the write end closed, the read below ends if the child exits without
        // printing a line.
        close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start node");
        }
        std::string line;
        char ch = 0;
        while (read(out[0], &ch, 1) == 1 && ch != '\n') line.push_back(ch);
        close(out[0]);
        // Parsing without exceptions yields a non-object for bad or empty text, so the check below
        // covers both.
        const auto ports = nlohmann::json::parse(line, nullptr, false);
        if (!ports.is_object()) throw std::runtime_error("test server did not start: " + line);
        http_port = ports["http"].get<int>();
        https_port = ports["https"].get<int>();
    }
    ~test_server() {
        close(stdin_);
        kill(pid_, SIGTERM);
        // Reaps the child, so that no zombie stays behind for the rest of the test run.
        waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptor and signal the same process a second time.
    test_server(const test_server&) = delete;
    test_server& operator=(const test_server&) = delete;

    [[nodiscard]] std::string http_origin() const { return "http://127.0.0.1:" + std::to_string(http_port); }
    [[nodiscard]] std::string https_origin() const { return "https://127.0.0.1:" + std::to_string(https_port); }

    int http_port = 0;
    int https_port = 0;

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
};

}  // namespace tavrin::http::testing

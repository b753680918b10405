#pragma once
// The updater service: `plugin:updater|check`, `download`, `install` and
// `download_and_install`. Each one's reader and handler are called on the UI thread, and the
// handler leaves the network and file work to the updater's own worker, answering from
// it. Pending releases and downloaded packages are handles that live until closed or
// until the process ends.

#include <cstdint>
#include <deployment.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "http/url_scope.hpp"
#include "updater/fetch.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/package_file.hpp"
#include "updater/platform.hpp"
#include "updater/worker.hpp"

namespace tavrin::updater {

struct settings {
    std::vector<std::string> endpoints;
    std::string public_key;  // Base64 of the minisign public-key file
    std::string extra_ca;    // PEM of an authority trusted besides the system's; may be empty
    std::string current_version;
    platform target_platform;
    std::filesystem::path program;  // the file an installation replaces
    // A package announced or grown beyond this many bytes is refused.
    std::uint64_t max_package_bytes = deployment::update_max_package_bytes;
    // minisign's legacy signatures (over the file, not its hash); off unless the deployment
    // still signs that way.
    bool accept_legacy_signatures = deployment::update_accept_legacy_signatures;
};

// The build's deployment: its endpoint, key and authority, this machine, this program.
settings deployment_settings();

class updater {
  public:
    // Fails when the public key is not a minisign public key, or an endpoint not a URL.
    static result<std::unique_ptr<updater>> create(settings s = deployment_settings());

    // Each command whole: its reader, then its handler (read_then_handle). The bridge's rows
    // name the two (src/main/services.cpp).
    void check(bridge::call c);
    void download(bridge::call c);
    void install(bridge::call c);
    void download_and_install(bridge::call c);

    // Frees a pending release or downloaded package; false when the handle is unknown.
    bool close(std::uint64_t rid);

  private:
    struct release {
        std::string version;
        package pkg;
    };

    updater(settings s, public_key key, http::url_scope endpoint_scope);
    result<bridge::json> run_check(const http_request& options,
                                   const std::vector<std::string>& targets,
                                   const std::atomic<bool>& stop);
    using downloaded = std::shared_ptr<const package_file>;
    result<downloaded> fetch_package(const release& r, http_request options, const bridge::call& c,
                                     std::uint64_t channel, const std::atomic<bool>& stop);
    result<release> find_release(const bridge::call& c, const char* arg);
    // Runs `job` on the worker and answers with its result. Running short of memory there
    // fails the command; it never ends the program.
    using job = std::function<result<bridge::json>(const std::atomic<bool>& stop)>;
    void answer_from_worker(bridge::call c, job j);
    using after_download = std::function<result<bridge::json>(const release&, downloaded)>;
    result<void> put_in_place(const release& r, const package_file& package);
    std::uint64_t keep(release r);
    std::uint64_t keep(downloaded package);

  public:
    // The commands' readers and handlers.
    struct check_args {
        http_request options;
        std::vector<std::string> targets;
    };
    result<check_args> read_check(const bridge::call& c);
    void check(check_args a, bridge::call c);
    // download and download_and_install.
    struct download_args {
        http_request options;
        release r;
        std::uint64_t channel;
    };
    result<download_args> read_download(const bridge::call& c);
    void download(download_args a, bridge::call c);
    void download_and_install(download_args a, bridge::call c);
    struct install_args {
        release r;
        downloaded package;
        std::uint64_t bytes_rid;
    };
    result<install_args> read_install(const bridge::call& c);
    void install(install_args a, bridge::call c);

  private:
    // What download and download_and_install share: the verified package on the worker,
    // handed to `finish` for the answer.
    void verified_download(download_args a, bridge::call c, after_download finish);

    settings settings_;
    public_key key_;
    // The endpoints' origins: the only proxy a page may name.
    http::url_scope endpoint_scope_;
    std::string trust_;
    std::mutex lock_;
    std::uint64_t next_rid_ = 1;
    std::map<std::uint64_t, release> releases_;
    std::map<std::uint64_t, downloaded> packages_;
    worker worker_;  // last: stopped first, while everything its jobs use still exists
};

}  // namespace tavrin::updater

#pragma once
// The updater service: `plugin:updater|check`, `download`, `install` and
// `download_and_install`. Each one's reader and handler are called on the UI thread; the
// handler leaves the network and file work to the host's HTTP engine (http/io_loop.hpp),
// which answers. Pending releases and downloaded packages are handles that live until
// closed or until the process ends.

#include <cstdint>
#include <deployment.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "updater/manifest.hpp"
#include "updater/package_file.hpp"
#include "updater/platform.hpp"
#include "updater/update_args.hpp"

namespace tavrin::http {
class io_loop;
}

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
    // `engine` runs the transfers (the host's one, shared with the HTTP bridge); absent, the
    // updater starts one of its own.
    static result<std::unique_ptr<updater>> create(settings s = deployment_settings(),
                                                   std::shared_ptr<http::io_loop> engine = nullptr);
    // Ends the transfers under way (their calls fail); calls not yet started fail too.
    ~updater();
    updater(const updater&) = delete;
    updater& operator=(const updater&) = delete;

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
    using downloaded = std::shared_ptr<const package_file>;
    class core;
    updater(std::shared_ptr<http::io_loop> engine, std::shared_ptr<core> k);

  public:
    // The commands' readers and handlers.
    struct check_args {
        request_options options;
        std::vector<std::string> targets;
    };
    result<check_args> read_check(const bridge::call& c);
    void check(check_args a, bridge::call c);
    // download and download_and_install.
    struct download_args {
        request_options options;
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
    // What download and download_and_install share: the verified download on the engine;
    // `install` says whether the package is then put in place.
    void verified_download(download_args a, bridge::call c, bool install);

    std::shared_ptr<http::io_loop> engine_;
    std::shared_ptr<core> core_;  // its tasks on the engine hold it too
};

}  // namespace tavrin::updater

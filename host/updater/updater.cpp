#include "updater/updater.hpp"

#include <deployment.hpp>

#include "bridge/args.hpp"
#include "core/base64.hpp"
#include "log/log.hpp"
#include "updater/target.hpp"
#include "updater/update_args.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

constexpr auto check_time_limit = std::chrono::seconds(30);

bool successful(long status) {
    return status >= 200 && status <= 299;
}

json event(const char* name, json data) {
    json e{{"event", name}};
    if (!data.is_null()) e["data"] = std::move(data);
    return e;
}

std::string decode_text(std::string_view base64_text) {
    const auto bytes = base64::decode(base64_text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

settings deployment_settings() {
    return {{std::string(deployment::update_endpoint)},
            std::string(deployment::updater_pubkey),
            std::string(deployment::update_ca),
            TAVRIN_VERSION,
            current_platform(),
            running_executable()};
}

result<std::unique_ptr<updater>> updater::create(settings s) {
    if (!parse_version(s.current_version))
        return fail("the running version " + s.current_version + " is not a semantic version");
    const std::string key_file = decode_text(s.public_key);
    if (key_file.empty()) return fail("the updater public key is not valid Base64");
    auto key = parse_public_key(key_file);
    if (!key) return key.take_error();
    return std::unique_ptr<updater>(new updater(std::move(s), *key));
}

updater::updater(settings s, public_key key)
    : settings_(std::move(s)), key_(key), trust_(trust_bundle(settings_.extra_ca)) {}

void updater::check(bridge::call c) {
    auto options = read_request_options(c);
    if (!options) return c.respond(options.take_error());
    auto target = optional_text_arg(c, "target");
    if (!target) return c.respond(target.take_error());
    auto allow_downgrades = optional_flag_arg(c, "allowDowngrades");
    if (!allow_downgrades) return c.respond(allow_downgrades.take_error());
    auto targets = *target ? std::vector{**target} : target_names(settings_.target_platform);
    worker_.post([this, c, options = std::move(*options), targets = std::move(targets),
                  allow = *allow_downgrades](const std::atomic<bool>& stop) {
        c.respond(run_check(options, targets, allow, stop));
    });
}

result<json> updater::run_check(const http_request& options,
                                const std::vector<std::string>& targets, bool allow_downgrades,
                                const std::atomic<bool>& stop) {
    for (const auto& endpoint : settings_.endpoints)
        if (!is_https(endpoint))
            return fail("The configured updater endpoint must use a secure protocol like `https`.");

    std::optional<manifest> found;
    std::optional<std::string> last_error;
    for (const auto& endpoint : settings_.endpoints) {
        http_request request = options;
        request.url =
            fill_url_variables(endpoint, settings_.target_platform, settings_.current_version);
        request.accept = "application/json";
        request.https_only = true;
        if (!request.timeout) request.timeout = check_time_limit;
        std::string body;
        const response_handler collect{[](long, auto) { return true; },
                                       [&](std::span<const std::uint8_t> piece) {
                                           body.append(piece.begin(), piece.end());
                                           return true;
                                       }};
        const auto status = http_get(request, trust_, collect, stop);
        if (!status) {
            log::error("updater", "failed to check for updates: " + status.message());
            last_error = status.message();
            continue;
        }
        if (*status == 204) return json(nullptr);
        if (!successful(*status)) {
            log::debug("updater", "update endpoint did not respond with a successful status code");
            continue;
        }
        auto parsed = parse_manifest(body);
        if (!parsed) {
            log::error("updater", "failed to deserialize update response: " + parsed.message());
            last_error = parsed.message();
            continue;
        }
        found = std::move(*parsed);
        break;
    }
    if (!found)
        return fail(last_error.value_or("Could not fetch a valid release JSON from the remote"));

    const auto running = *parse_version(settings_.current_version);
    if (allow_downgrades ? found->ver == running : found->ver <= running) return json(nullptr);
    auto pkg = pick_package(*found, targets);
    if (!pkg) return pkg.take_error();

    json record{{"rid", keep(release{found->version_text, std::move(*pkg)})},
                {"currentVersion", settings_.current_version},
                {"version", found->version_text},
                {"rawJson", found->raw}};
    if (found->pub_date) record["date"] = *found->pub_date;
    if (found->notes) record["body"] = *found->notes;
    return record;
}

result<updater::release> updater::find_release(const bridge::call& c, const char* arg) {
    auto rid = bridge::uint_arg(c, arg);
    if (!rid) return rid.take_error();
    const std::lock_guard hold(lock_);
    const auto it = releases_.find(*rid);
    if (it == releases_.end())
        return fail("no pending update has the handle " + std::to_string(*rid));
    return it->second;
}

result<std::vector<std::uint8_t>> updater::fetch_package(const release& r, http_request options,
                                                         const bridge::call& c,
                                                         std::uint64_t channel,
                                                         const std::atomic<bool>& stop) {
    options.url = r.pkg.url;
    options.accept = "application/octet-stream";
    std::vector<std::uint8_t> bytes;
    long refused = 0;
    const response_handler receive{
        [&](long status, std::optional<std::uint64_t> length) {
            if (!successful(status)) {
                refused = status;
                return false;
            }
            c.emit(channel, event("Started", {{"contentLength", length ? json(*length) : json()}}));
            return true;
        },
        [&](std::span<const std::uint8_t> piece) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            c.emit(channel, event("Progress", {{"chunkLength", piece.size()}}));
            return true;
        }};
    const auto status = http_get(options, trust_, receive, stop);
    if (!status) return status.take_error();
    if (refused) return fail("Download request failed with status: " + std::to_string(refused));
    c.emit(channel, event("Finished", nullptr));

    const auto signature = base64::decode(r.pkg.signature);
    if (!signature)
        return fail(
            "The update signature could not be decoded: it must be the Base64 contents "
            "of the `.sig` file produced at release");
    const std::string_view signature_file(reinterpret_cast<const char*>(signature->data()),
                                          signature->size());
    if (auto trusted = verify(key_, bytes, signature_file); !trusted) {
        log::error("updater",
                   "refused the package of version " + r.version + ": " + trusted.message());
        return fail("the update package is not trusted: " + trusted.message());
    }
    return bytes;
}

void updater::verified_download(bridge::call c, after_download finish) {
    auto r = find_release(c, "rid");
    if (!r) return c.respond(r.take_error());
    auto channel = bridge::channel_arg(c, "onEvent");
    if (!channel) return c.respond(channel.take_error());
    auto options = read_request_options(c);
    if (!options) return c.respond(options.take_error());
    worker_.post([this, c, r = std::move(*r), channel = *channel, options = std::move(*options),
                  finish = std::move(finish)](const std::atomic<bool>& stop) {
        auto bytes = fetch_package(r, options, c, channel, stop);
        if (!bytes) return c.respond(bytes.take_error());
        c.respond(finish(r, std::move(*bytes)));
    });
}

void updater::download(bridge::call c) {
    verified_download(std::move(c), [this](const release&, std::vector<std::uint8_t> bytes) -> result<json> {
        return json(keep(std::move(bytes)));
    });
}

void updater::install(bridge::call c) {
    auto r = find_release(c, "updateRid");
    if (!r) return c.respond(r.take_error());
    auto bytes_rid = bridge::uint_arg(c, "bytesRid");
    if (!bytes_rid) return c.respond(bytes_rid.take_error());
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    {
        const std::lock_guard hold(lock_);
        if (const auto it = packages_.find(*bytes_rid); it != packages_.end()) bytes = it->second;
    }
    if (!bytes)
        return c.respond(fail("no downloaded update has the handle " + std::to_string(*bytes_rid)));
    worker_.post([this, c, r = std::move(*r), bytes, rid = *bytes_rid](const std::atomic<bool>&) {
        auto placed = put_in_place(r, *bytes);
        if (!placed) return c.respond(placed.take_error());
        close(rid);
        c.respond(json(nullptr));
    });
}

void updater::download_and_install(bridge::call c) {
    verified_download(std::move(c), [this](const release& r, std::vector<std::uint8_t> bytes) -> result<json> {
        auto placed = put_in_place(r, bytes);
        if (!placed) return placed.take_error();
        return json(nullptr);
    });
}

result<void> updater::put_in_place(const release& r, std::span<const std::uint8_t> package) {
    auto placed = install_package(package, settings_.program);
    if (!placed) {
        log::error("updater",
                   "version " + r.version + " could not be installed: " + placed.message());
        return placed;
    }
    log::info("updater", "version " + r.version + " installed");
    return {};
}

std::uint64_t updater::keep(release r) {
    const std::lock_guard hold(lock_);
    releases_.emplace(next_rid_, std::move(r));
    return next_rid_++;
}

std::uint64_t updater::keep(std::vector<std::uint8_t> bytes) {
    const std::lock_guard hold(lock_);
    packages_.emplace(next_rid_,
                      std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    return next_rid_++;
}

bool updater::close(std::uint64_t rid) {
    const std::lock_guard hold(lock_);
    return releases_.erase(rid) + packages_.erase(rid) > 0;
}

}  // namespace tavrin::updater

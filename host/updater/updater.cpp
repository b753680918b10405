#include "updater/updater.hpp"

#include <new>

#include "bridge/args.hpp"
#include "core/base64.hpp"
#include "log/log.hpp"
#include "updater/target.hpp"
#include "updater/update_args.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

constexpr auto check_time_limit = std::chrono::seconds(30);
constexpr std::size_t max_manifest_bytes = 1024 * 1024;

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

std::string larger_than(const char* what, std::uint64_t limit) {
    return std::string("the update ") + what + " is larger than the limit of " +
           std::to_string(limit) + " bytes";
}

// A length announced beyond `limit` is refused before any of the body is read.
bool announced_beyond(std::optional<std::uint64_t> length, std::uint64_t limit) {
    return length && *length > limit;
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
    std::vector<std::string> origins;
    for (const auto& endpoint : s.endpoints)
        origins.push_back(fill_url_variables(endpoint, s.target_platform, s.current_version));
    auto scope = http::url_scope::from_origins(origins);
    if (!scope) return scope.take_error();
    return std::unique_ptr<updater>(new updater(std::move(s), *key, std::move(*scope)));
}

updater::updater(settings s, public_key key, http::url_scope endpoint_scope)
    : settings_(std::move(s)),
      key_(key),
      endpoint_scope_(std::move(endpoint_scope)),
      trust_(trust_bundle(settings_.extra_ca)) {}

result<updater::check_args> updater::read_check(const bridge::call& c) {
    auto options = read_request_options(c, endpoint_scope_);
    if (!options) return options.take_error();
    auto targets = read_targets(c, target_names(settings_.target_platform));
    if (!targets) return targets.take_error();
    if (auto refused = refuse_downgrades(c); !refused) return refused.take_error();
    return check_args{std::move(*options), std::move(*targets)};
}

void updater::check(check_args a, bridge::call c) {
    answer_from_worker(std::move(c), [this, a = std::move(a)](const std::atomic<bool>& stop) {
        return run_check(a.options, a.targets, stop);
    });
}

namespace {

// A command whole, for a caller without the bridge's table.
template <class Args>
void read_then_run(updater& u, result<Args> (updater::*read)(const bridge::call&),
                   void (updater::*run)(Args, bridge::call), bridge::call c) {
    auto reader = [&u, read](const bridge::call& call) { return (u.*read)(call); };
    auto handler = [&u, run](Args a, bridge::call call) { (u.*run)(std::move(a), std::move(call)); };
    bridge::read_then_handle(reader, handler, std::move(c));
}

}  // namespace

void updater::check(bridge::call c) { read_then_run(*this, &updater::read_check, &updater::check, std::move(c)); }

void updater::download(bridge::call c) {
    read_then_run(*this, &updater::read_download, &updater::download, std::move(c));
}

void updater::download_and_install(bridge::call c) {
    read_then_run(*this, &updater::read_download, &updater::download_and_install, std::move(c));
}

void updater::install(bridge::call c) { read_then_run(*this, &updater::read_install, &updater::install, std::move(c)); }

void updater::answer_from_worker(bridge::call c, job j) {
    worker_.post([c = std::move(c), j = std::move(j)](const std::atomic<bool>& stop) {
        result<json> answer = fail("the update could not be carried out");
        try {
            answer = j(stop);
        } catch (const std::bad_alloc&) {
            answer = fail("not enough memory to carry out the update");
        }
        c.respond(std::move(answer));
    });
}

result<json> updater::run_check(const http_request& options,
                                const std::vector<std::string>& targets,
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
        std::optional<std::string> too_large;
        const response_handler collect{
            [&](long status, std::optional<std::uint64_t> length) {
                if (!successful(status)) return false;  // its body is of no use
                if (announced_beyond(length, max_manifest_bytes))
                    too_large = larger_than("manifest", max_manifest_bytes);
                return !too_large;
            },
            [&](std::span<const std::uint8_t> piece) {
                if (body.size() + piece.size() > max_manifest_bytes) {
                    too_large = larger_than("manifest", max_manifest_bytes);
                    return false;
                }
                body.append(piece.begin(), piece.end());
                return true;
            }};
        auto status = http_get(request, trust_, collect, stop);
        if (too_large) status = fail(std::move(*too_large));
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
    if (found->ver <= running) return json(nullptr);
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

result<updater::downloaded> updater::fetch_package(const release& r, http_request options,
                                                  const bridge::call& c, std::uint64_t channel,
                                                  const std::atomic<bool>& stop) {
    // Over plain http a network attacker could answer an older, genuinely signed package.
    if (!is_https(r.pkg.url))
        return fail("The update package URL must use a secure protocol like `https`.");
    const auto signature_file = base64::decode(r.pkg.signature);
    if (!signature_file)
        return fail(
            "The update signature could not be decoded: it must be the Base64 contents "
            "of the `.sig` file produced at release");
    auto sig = parse_signature(std::string_view(
        reinterpret_cast<const char*>(signature_file->data()), signature_file->size()));
    if (!sig) return fail("the update package is not trusted: " + sig.message());
    if (!sig->prehashed && !settings_.accept_legacy_signatures)
        return fail(
            "the update package is not trusted: its signature uses minisign's legacy "
            "algorithm, which this program does not accept");
    auto file = package_file::create();
    if (!file) return file.take_error();

    options.url = r.pkg.url;
    options.accept = "application/octet-stream";
    options.https_only = true;
    const std::uint64_t limit = settings_.max_package_bytes;
    std::optional<std::string> stopped;
    long refused = 0;
    const response_handler receive{
        [&](long status, std::optional<std::uint64_t> length) {
            if (!successful(status)) {
                refused = status;
                return false;
            }
            if (announced_beyond(length, limit)) {
                stopped = larger_than("package", limit);
                return false;
            }
            c.emit(channel, event("Started", {{"contentLength", length ? json(*length) : json()}}));
            return true;
        },
        [&](std::span<const std::uint8_t> piece) {
            if ((*file)->size() + piece.size() > limit) {
                stopped = larger_than("package", limit);
                return false;
            }
            if (auto written = (*file)->append(piece); !written) {
                stopped = written.message();
                return false;
            }
            c.emit(channel, event("Progress", {{"chunkLength", piece.size()}}));
            return true;
        }};
    const auto status = http_get(options, trust_, receive, stop);
    if (stopped) return fail(std::move(*stopped));
    if (!status) return status.take_error();
    if (refused) return fail("Download request failed with status: " + std::to_string(refused));
    c.emit(channel, event("Finished", nullptr));

    const package_digest digest = (*file)->finish();
    auto bytes = (*file)->view();
    if (!bytes) return bytes.take_error();
    if (auto trusted = verify(key_, *sig, digest, bytes->bytes()); !trusted) {
        log::error("updater",
                   "refused the package of version " + r.version + ": " + trusted.message());
        return fail("the update package is not trusted: " + trusted.message());
    }
    if (auto fits = check_package_kind(bytes->bytes()); !fits) {
        log::error("updater", "refused the package of version " + r.version + ": " + fits.message());
        return fits.take_error();
    }
    return downloaded(std::move(*file));
}

result<updater::download_args> updater::read_download(const bridge::call& c) {
    // The page's options first: a hostile one is refused whatever else the call holds.
    auto options = read_request_options(c, endpoint_scope_);
    if (!options) return options.take_error();
    auto r = find_release(c, "rid");
    if (!r) return r.take_error();
    auto channel = bridge::channel_arg(c, "onEvent");
    if (!channel) return channel.take_error();
    return download_args{std::move(*options), std::move(*r), *channel};
}

void updater::verified_download(download_args a, bridge::call c, after_download finish) {
    const bridge::call progress = c;
    answer_from_worker(std::move(c), [this, progress, a = std::move(a),
                                      finish = std::move(finish)](const std::atomic<bool>& stop)
                                         -> result<json> {
        auto package = fetch_package(a.r, a.options, progress, a.channel, stop);
        if (!package) return package.take_error();
        return finish(a.r, std::move(*package));
    });
}

void updater::download(download_args a, bridge::call c) {
    verified_download(std::move(a), std::move(c), [this](const release&, downloaded package) -> result<json> {
        return json(keep(std::move(package)));
    });
}

result<updater::install_args> updater::read_install(const bridge::call& c) {
    auto r = find_release(c, "updateRid");
    if (!r) return r.take_error();
    auto bytes_rid = bridge::uint_arg(c, "bytesRid");
    if (!bytes_rid) return bytes_rid.take_error();
    downloaded package;
    {
        const std::lock_guard hold(lock_);
        if (const auto it = packages_.find(*bytes_rid); it != packages_.end()) package = it->second;
    }
    if (!package) return fail("no downloaded update has the handle " + std::to_string(*bytes_rid));
    return install_args{std::move(*r), std::move(package), *bytes_rid};
}

void updater::install(install_args a, bridge::call c) {
    answer_from_worker(std::move(c), [this, a = std::move(a)](const std::atomic<bool>&) -> result<json> {
        auto placed = put_in_place(a.r, *a.package);
        if (!placed) return placed.take_error();
        close(a.bytes_rid);
        return json(nullptr);
    });
}

void updater::download_and_install(download_args a, bridge::call c) {
    verified_download(std::move(a), std::move(c), [this](const release& r, downloaded package) -> result<json> {
        auto placed = put_in_place(r, *package);
        if (!placed) return placed.take_error();
        return json(nullptr);
    });
}

result<void> updater::put_in_place(const release& r, const package_file& package) {
    auto bytes = package.view();
    auto placed = bytes ? install_package(bytes->bytes(), settings_.program)
                        : result<void>(bytes.take_error());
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

std::uint64_t updater::keep(downloaded package) {
    const std::lock_guard hold(lock_);
    packages_.emplace(next_rid_, std::move(package));
    return next_rid_++;
}

bool updater::close(std::uint64_t rid) {
    const std::lock_guard hold(lock_);
    return releases_.erase(rid) + packages_.erase(rid) > 0;
}

}  // namespace tavrin::updater

/*
 * Answers the updater commands: asks the endpoints in turn for a manifest, offers a newer version,
 * downloads its package, checks signature and kind, and puts it in place of the program's file.
 * Readers turn a call into arguments on the caller's thread; handlers post a job to the engine's
 * thread, where `core` carries it on from one transfer callback to the next. The commands meet in
 * two handle tables: a check files a release, a download looks it up and may file a package, and
 * an installation needs both. `create` parses the version and the key before a `core` exists, and
 * later steps rely on that.
 */
#include "updater/updater.hpp"

#include <map>
#include <mutex>
#include <new>
#include <optional>

#include "bridge/args.hpp"
#include "core/base64.hpp"
#include "http/download.hpp"
#include "http/io_loop.hpp"
#include "http/url_scope.hpp"
#include "log/log.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/package_file.hpp"
#include "updater/target.hpp"
#include "updater/update_args.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

constexpr auto check_time_limit = std::chrono::seconds(30);
constexpr std::size_t max_manifest_bytes = 1024 * 1024;
constexpr auto user_agent = "TAVRIN-updater/" TAVRIN_VERSION;

// Both ends count, so 204 is successful too; `checked` has to look for it before it asks this.
bool successful(long status) {
    return status >= 200 && status <= 299;
}

// Null data leaves the "data" key out altogether, so "Finished" is sent as {"event":"Finished"}. A
// null inside the data, such as an unknown contentLength, is kept.
json event(const char* name, json data) {
    json e{{"event", name}};
    if (!data.is_null()) e["data"] = std::move(data);
    return e;
}

// Text that is not Base64 and text that decodes to nothing both come back empty; `create` reports
// the two with one message.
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
    // An absent length passes, and so does one equal to the limit: 1048576 is accepted for a
    // manifest, 1048577 is not. The receivers therefore count the bytes that arrive as well.
    return length && *length > limit;
}

// The maker's download folder an endpoint sits in: its origin and the first folder of its
// path ("https://host/tavrin-downloads/" for "https://host/tavrin-downloads/latest/update.json"),
// or the whole origin for an endpoint at the top. Redirects stay inside.
result<std::string> download_folder(const std::string& endpoint) {
    auto url = http::parse_url(endpoint);
    if (!url) return url.take_error();
    // The search starts past the leading slash. In "/tavrin-downloads/latest/update.json" it finds
    // index 17, and the first 18 characters give "/tavrin-downloads/"; "/update.json" has no
    // second slash and gives "/".
    const auto second = url->path.find('/', 1);
    const std::string folder = second == std::string::npos ? "/" : url->path.substr(0, second + 1);
    return url->scheme + "://" + url->host + ":" + std::to_string(url->port) + folder;
}

// One call under way: answered once, whichever of its steps ends it.
struct pending_call {
    bridge::call call;
    bool answered = false;
    // The flag is set before responding, and later answers are dropped. This lets `guarded` answer
    // after any exception without knowing whether the step had already answered.
    void answer(result<json> r) {
        if (answered) return;
        answered = true;
        call.respond(std::move(r));
    }
};

}  // namespace

// The values follow the declaration order of `settings`. The package limit and the
// legacy-signature switch are not listed, so they keep the defaults given in the struct.
settings deployment_settings() {
    return {{std::string(deployment::update_endpoint)},
            std::string(deployment::updater_pubkey),
            std::string(deployment::update_ca),
            TAVRIN_VERSION,
            current_platform(),
            running_executable()};
}

// Everything but the handle tables is touched on the engine's thread only.
class updater::core : public std::enable_shared_from_this<core> {
  public:
    using release = updater::release;
    using downloaded = updater::downloaded;

    // `s` has been moved from by the time `trust_` is built, so the bundle reads
    // `settings_.extra_ca`. That depends on `settings_` being declared before `trust_`, because
    // members are initialized in declaration order.
    core(settings s, public_key key, http::url_scope endpoint_scope, http::url_scope download_scope,
         http::io_loop& engine)
        : settings_(std::move(s)),
          key_(key),
          endpoint_scope_(std::move(endpoint_scope)),
          download_scope_(std::move(download_scope)),
          trust_(http::trust_bundle(settings_.extra_ca)),
          engine_(engine) {}

    // The readers use these two outside the engine's thread without the lock, which works because
    // neither value changes after construction.
    const http::url_scope& endpoint_scope() const { return endpoint_scope_; }
    const settings& config() const { return settings_; }

    // Any thread.
    result<release> find_release(const bridge::call& c, const char* arg);
    // Null for an unknown handle. The returned pointer shares ownership, so closing the handle
    // afterwards does not take the package from an installation already under way.
    downloaded find_package(std::uint64_t rid);
    bool close(std::uint64_t rid);

    // The engine's thread from here on.
    struct check_job {
        // One job serves the whole round of endpoints: `body` and `too_large` start afresh for
        // each, while `next` and `last_error` carry over.
        pending_call call;
        request_options options;
        std::vector<std::string> targets;
        std::size_t next = 0;  // the endpoint to try
        std::optional<std::string> last_error;
        std::string body;
        // Holds whatever reason the receiver had to break off, running out of memory included, and
        // not only an excessive size.
        std::optional<std::string> too_large;
    };
    void check(const std::shared_ptr<check_job>& job);

    struct download_job {
        pending_call call;
        release r;
        std::uint64_t channel;
        request_options options;
        bool install;
        // Parsed before the transfer starts and used after it ends, so a malformed signature costs
        // no download.
        std::optional<signature> sig;
        std::unique_ptr<package_file> file;
        // Why the receiver broke off the transfer; `package_in` reports it ahead of the transfer's
        // own status.
        std::optional<std::string> stopped;
        // The HTTP status that was turned down, or 0 when none was.
        long refused = 0;
    };
    void download(const std::shared_ptr<download_job>& job);
    void install(pending_call call, const release& r, const downloaded& package, std::uint64_t rid);

    // Ends every transfer under way; later steps answer failures.
    void stop();

  private:
    // Runs one step, answering `call` with a failure if the step throws.
    template <class Step>
    void guarded(pending_call& call, Step step);
    void check_next(const std::shared_ptr<check_job>& job);
    void checked(const std::shared_ptr<check_job>& job, result<long> status);
    result<json> found(check_job& job, manifest m);
    result<void> start_package(const std::shared_ptr<download_job>& job);
    void package_in(const std::shared_ptr<download_job>& job, result<long> status);
    result<json> verified(download_job& job);
    result<void> put_in_place(const release& r, const package_file& package);
    result<std::shared_ptr<http::download>> fetch(http::download_request request, http::download_handler handler);
    http::download_request request_for(const request_options& options, std::string url, const char* accept) const;
    std::uint64_t keep(release r);
    std::uint64_t keep(downloaded package);

    settings settings_;
    public_key key_;
    // The endpoints' origins: the only proxy a page may name.
    http::url_scope endpoint_scope_;
    // The folders the endpoints sit in: the only places a redirect may lead to.
    http::url_scope download_scope_;
    std::string trust_;
    http::io_loop& engine_;
    // Set once by `stop` and never cleared; every later step that would start a transfer or an
    // installation tests it.
    bool stopping_ = false;
    // Weak, so that the list does not keep finished downloads alive; `stop` cancels those that
    // still exist.
    std::vector<std::weak_ptr<http::download>> running_;

    // Guards the counter and both tables, which the readers use from the caller's thread while the
    // engine's thread adds entries.
    std::mutex lock_;
    // One counter numbers both tables, so a handle stands for a release or a package but never for
    // both, and `close` needs no hint which it is.
    std::uint64_t next_rid_ = 1;
    std::map<std::uint64_t, release> releases_;
    std::map<std::uint64_t, downloaded> packages_;
};

constexpr auto stopped_text = "the update was stopped";

// `std::bad_alloc` derives from `std::exception`, so it has to be caught first to get its own
// message. The page receives a fixed text; the exception's own is not passed on.
template <class Step>
void updater::core::guarded(pending_call& call, Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        call.answer(fail("not enough memory to carry out the update"));
    } catch (const std::exception&) {
        call.answer(fail("the update could not be carried out"));
    }
}

http::download_request updater::core::request_for(const request_options& options, std::string url,
                                                  const char* accept) const {
    http::download_request r;
    r.url = std::move(url);
    r.headers.emplace_back("Accept", accept);
    r.headers.emplace_back("User-Agent", user_agent);
    // The call's headers are added after the two fixed ones; nothing here replaces or removes an
    // entry of the same name.
    r.headers.insert(r.headers.end(), options.headers.begin(), options.headers.end());
    r.timeout = options.timeout;
    r.proxy = options.proxy;
    // Points into this object, so the core must outlive the request. The completion handlers hold
    // a shared pointer to the core for that reason.
    r.redirect_scope = &download_scope_;
    r.ca_bundle = trust_;
    r.https_only = true;
    return r;
}

result<std::shared_ptr<http::download>> updater::core::fetch(http::download_request request,
                                                             http::download_handler handler) {
    if (stopping_) return fail(stopped_text);
    auto d = http::download::start(engine_, std::move(request), std::move(handler));
    if (!d) return d;
    // Entries of finished downloads are dropped at each start, which keeps the list from growing
    // over the life of the program.
    std::erase_if(running_, [](const auto& w) { return w.expired(); });
    running_.push_back(*d);
    return d;
}

void updater::core::stop() {
    stopping_ = true;
    // The list is emptied before anything is cancelled, so a completion handler that runs during a
    // cancel cannot disturb the loop. The flag is already set, so such a handler cannot start
    // another transfer through `fetch` either.
    for (auto& w : std::exchange(running_, {}))
        if (auto d = w.lock()) d->cancel(stopped_text);
}

void updater::core::check(const std::shared_ptr<check_job>& job) {
    if (stopping_) return job->call.answer(fail(stopped_text));
    // All endpoints are tested before the first request: a single one without https fails the
    // whole check, even if an earlier one could have answered.
    for (const auto& endpoint : settings_.endpoints)
        if (!is_https(endpoint))
            return job->call.answer(
                fail("The configured updater endpoint must use a secure protocol like `https`."));
    check_next(job);
}

void updater::core::check_next(const std::shared_ptr<check_job>& job) {
    // The round is over without an answer. The general text appears when no error was recorded,
    // for instance when each endpoint answered 404, or when there are no endpoints.
    if (job->next == settings_.endpoints.size())
        return job->call.answer(
            fail(job->last_error.value_or("Could not fetch a valid release JSON from the remote")));
    // `next` moves on before the transfer starts, so coming back here after a failure tries the
    // following endpoint and the round must end.
    const std::string url = fill_url_variables(settings_.endpoints[job->next++], settings_.target_platform,
                                               settings_.current_version);
    auto request = request_for(job->options, url, "application/json");
    // The 30 seconds apply to each endpoint separately, and only when the call set no timeout of
    // its own.
    if (!request.timeout) request.timeout = check_time_limit;
    job->body.clear();
    job->too_large.reset();
    check_job* j = job.get();  // the handler lives inside the download, which the job outlives
    http::download_handler collect{
        [j](long status, std::optional<std::uint64_t> length) {
            if (!successful(status)) return false;  // its body is of no use
            if (announced_beyond(length, max_manifest_bytes)) j->too_large = larger_than("manifest", max_manifest_bytes);
            return !j->too_large;
        },
        [j](std::span<const std::uint8_t> piece) {
            // Tested before appending, so the body never exceeds the limit, even when the
            // announced length was absent or too small.
            if (j->body.size() + piece.size() > max_manifest_bytes) {
                j->too_large = larger_than("manifest", max_manifest_bytes);
                return false;
            }
            // This runs in the transfer's callback, outside `guarded`, so the exception is turned
            // into a reason to stop right here.
            try {
                j->body.append(piece.begin(), piece.end());
            } catch (const std::bad_alloc&) {
                j->too_large = "not enough memory to carry out the update";
                return false;
            }
            return true;
        },
        [self = shared_from_this(), job](result<long> status) { self->checked(job, std::move(status)); }};
    auto started = fetch(std::move(request), std::move(collect));
    // A transfer that cannot start counts as this endpoint's failure and takes the same path to
    // the next one. After `stop` the remaining endpoints fail this way one after another until the
    // call is answered.
    if (!started) checked(job, started.take_error());
}

void updater::core::checked(const std::shared_ptr<check_job>& job, result<long> status) {
    guarded(job->call, [&] {
        // The receiver's reason replaces whatever status the broken-off transfer ended with, then
        // goes through the ordinary failure branch below.
        if (job->too_large) status = fail(std::move(*job->too_large));
        if (!status) {
            log::error("updater", "failed to check for updates: " + status.message());
            job->last_error = status.message();
            return check_next(job);
        }
        // No content means no update: the check ends with null, and the remaining endpoints are
        // not asked.
        if (*status == 204) return job->call.answer(json(nullptr));
        // `last_error` stays as it was. If one endpoint fails to connect and the next answers 500,
        // the call reports the connection failure.
        if (!successful(*status)) {
            log::debug("updater", "update endpoint did not respond with a successful status code");
            return check_next(job);
        }
        auto parsed = parse_manifest(job->body);
        if (!parsed) {
            log::error("updater", "failed to deserialize update response: " + parsed.message());
            job->last_error = parsed.message();
            return check_next(job);
        }
        // Whatever `found` returns is final: a manifest without a package for the wanted targets
        // fails the check and does not lead to the next endpoint.
        job->call.answer(found(*job, std::move(*parsed)));
    });
}

result<json> updater::core::found(check_job& job, manifest m) {
    // Dereferenced without a test because `create` refuses a running version that does not parse.
    const auto running = *parse_version(settings_.current_version);
    // An equal version is no update either: 1.2.0 offered to 1.2.0 gives null, the same answer as
    // a 204.
    if (m.ver <= running) return json(nullptr);
    auto pkg = pick_package(m, job.targets);
    if (!pkg) return pkg.take_error();
    // The release is filed only once a package has been picked, so a failed check leaves no handle
    // behind.
    json record{{"rid", keep(release{m.version_text, std::move(*pkg)})},
                {"currentVersion", settings_.current_version},
                {"version", m.version_text},
                {"rawJson", m.raw}};
    // A missing date or missing notes leave their key out of the record; they are not sent as
    // null.
    if (m.pub_date) record["date"] = *m.pub_date;
    if (m.notes) record["body"] = *m.notes;
    return record;
}

// Only a failure to start is answered here. Once the transfer runs, `package_in` gives the answer.
void updater::core::download(const std::shared_ptr<download_job>& job) {
    guarded(job->call, [&] {
        if (auto started = start_package(job); !started) job->call.answer(started.take_error());
    });
}

result<void> updater::core::start_package(const std::shared_ptr<download_job>& job) {
    const release& r = job->r;
    // Over plain http a network attacker could answer an older, genuinely signed package.
    if (!is_https(r.pkg.url))
        return fail("The update package URL must use a secure protocol like `https`.");
    // The manifest carries the whole signature file in Base64, so it is decoded first and then
    // parsed as text.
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
    job->sig = *sig;
    auto file = package_file::create();
    if (!file) return file.take_error();
    job->file = std::move(*file);

    const std::uint64_t limit = settings_.max_package_bytes;
    download_job* j = job.get();  // the handler lives inside the download, which the job outlives
    http::download_handler receive{
        [j, limit](long status, std::optional<std::uint64_t> length) {
            // The status is kept so that `package_in` can name it in the failure; no "Started"
            // event is sent in this case.
            if (!successful(status)) {
                j->refused = status;
                return false;
            }
            if (announced_beyond(length, limit)) {
                j->stopped = larger_than("package", limit);
                return false;
            }
            j->call.call.emit(j->channel, event("Started", {{"contentLength", length ? json(*length) : json()}}));
            return true;
        },
        [j, limit](std::span<const std::uint8_t> piece) {
            // Counted before writing, so the file never grows past the limit: with a limit of 100
            // and 90 bytes held, a piece of 20 is refused whole.
            if (j->file->size() + piece.size() > limit) {
                j->stopped = larger_than("package", limit);
                return false;
            }
            if (auto written = j->file->append(piece); !written) {
                j->stopped = written.message();
                return false;
            }
            j->call.call.emit(j->channel, event("Progress", {{"chunkLength", piece.size()}}));
            return true;
        },
        [self = shared_from_this(), job](result<long> status) { self->package_in(job, std::move(status)); }};
    // Unlike a check, a download gets no default time limit; only the call's own timeout applies.
    auto started = fetch(request_for(job->options, r.pkg.url, "application/octet-stream"), std::move(receive));
    if (!started) return started.take_error();
    return {};
}

void updater::core::package_in(const std::shared_ptr<download_job>& job, result<long> status) {
    guarded(job->call, [&] {
        // The order decides which failure is reported: the receiver's own reason, then the
        // transfer's error, then an unsuccessful HTTP status.
        if (job->stopped) return job->call.answer(fail(std::move(*job->stopped)));
        if (!status) return job->call.answer(status.take_error());
        if (job->refused)
            return job->call.answer(fail("Download request failed with status: " + std::to_string(job->refused)));
        // Says only that the bytes have arrived. The signature is checked afterwards, so the call
        // can still fail after this event.
        job->call.call.emit(job->channel, event("Finished", nullptr));
        job->call.answer(verified(*job));
    });
}

result<json> updater::core::verified(download_job& job) {
    // The transfer may have completed before `stop` ran, so the flag is tested again before
    // anything is filed or installed.
    if (stopping_) return fail(stopped_text);
    const package_digest digest = job.file->finish();
    auto bytes = job.file->view();
    if (!bytes) return bytes.take_error();
    // The check gets both the digest and the bytes, because a legacy signature covers the file
    // itself and a prehashed one its hash.
    if (auto trusted = verify(key_, *job.sig, digest, bytes->bytes()); !trusted) {
        log::error("updater", "refused the package of version " + job.r.version + ": " + trusted.message());
        return fail("the update package is not trusted: " + trusted.message());
    }
    // Comes after the signature, so only bytes signed with the configured key have their kind
    // examined.
    if (auto fits = check_package_kind(bytes->bytes()); !fits) {
        log::error("updater", "refused the package of version " + job.r.version + ": " + fits.message());
        return fits.take_error();
    }
    // Ownership passes from the job to a shared pointer to const: from here on the package is only
    // read, and `job.file` is empty.
    downloaded package(std::move(job.file));
    // A plain download answers with the new handle. With `install` the package enters no table and
    // is released when this method returns.
    if (!job.install) return json(keep(std::move(package)));
    if (auto placed = put_in_place(job.r, *package); !placed) return placed.take_error();
    return json(nullptr);
}

void updater::core::install(pending_call call, const release& r, const downloaded& package, std::uint64_t rid) {
    guarded(call, [&] {
        if (stopping_) return call.answer(fail(stopped_text));
        if (auto placed = put_in_place(r, *package); !placed) return call.answer(placed.take_error());
        // Closed only after success, so a failed installation can be tried again with the same
        // handle. The release's handle stays open, and `package` keeps the file alive here.
        close(rid);
        call.answer(json(nullptr));
    });
}

result<void> updater::core::put_in_place(const release& r, const package_file& package) {
    auto bytes = package.view();
    // A failure to read the package and a failure to install it end in one result, so both are
    // logged below.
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

result<updater::core::release> updater::core::find_release(const bridge::call& c, const char* arg) {
    auto rid = bridge::uint_arg(c, arg);
    if (!rid) return rid.take_error();
    const std::lock_guard hold(lock_);
    const auto it = releases_.find(*rid);
    if (it == releases_.end())
        return fail("no pending update has the handle " + std::to_string(*rid));
    // A copy, made while the lock is held, so closing the handle later does not affect a download
    // that is under way.
    return it->second;
}

updater::core::downloaded updater::core::find_package(std::uint64_t rid) {
    const std::lock_guard hold(lock_);
    const auto it = packages_.find(rid);
    return it == packages_.end() ? nullptr : it->second;
}

std::uint64_t updater::core::keep(release r) {
    const std::lock_guard hold(lock_);
    releases_.emplace(next_rid_, std::move(r));
    // The counter advances under the same lock as the insertion, so two entries cannot get the
    // same number; the caller receives the value from before the increment.
    return next_rid_++;
}

std::uint64_t updater::core::keep(downloaded package) {
    const std::lock_guard hold(lock_);
    packages_.emplace(next_rid_, std::move(package));
    return next_rid_++;
}

bool updater::core::close(std::uint64_t rid) {
    const std::lock_guard hold(lock_);
    // The sum makes both erasures run, and each counts 0 or 1. A second close of the same handle
    // finds nothing and returns false.
    return releases_.erase(rid) + packages_.erase(rid) > 0;
}

result<std::unique_ptr<updater>> updater::create(settings s, std::shared_ptr<http::io_loop> engine) {
    if (!parse_version(s.current_version))
        return fail("the running version " + s.current_version + " is not a semantic version");
    const std::string key_file = decode_text(s.public_key);
    if (key_file.empty()) return fail("the updater public key is not valid Base64");
    auto key = parse_public_key(key_file);
    if (!key) return key.take_error();
    std::vector<std::string> origins, folders;
    for (const auto& endpoint : s.endpoints) {
        // Filled in just as `check_next` does it, so both scopes are built from the URLs that will
        // really be requested.
        origins.push_back(fill_url_variables(endpoint, s.target_platform, s.current_version));
        auto folder = download_folder(origins.back());
        if (!folder) return folder.take_error();
        folders.push_back(std::move(*folder));
    }
    auto scope = http::url_scope::from_origins(origins);
    if (!scope) return scope.take_error();
    auto redirects = http::url_scope::from_folders(folders);
    if (!redirects) return redirects.take_error();
    if (!engine) {
        auto own = http::io_loop::start();
        if (!own) return own.take_error();
        engine = std::move(*own);
    }
    // The core keeps a plain reference to the engine. The updater takes over the shared pointer on
    // the next line and so keeps the engine alive.
    auto k = std::make_shared<core>(std::move(s), *key, std::move(*scope), std::move(*redirects), *engine);
    // The constructor is private, so `std::make_unique` could not call it.
    return std::unique_ptr<updater>(new updater(std::move(engine), std::move(k)));
}

updater::updater(std::shared_ptr<http::io_loop> engine, std::shared_ptr<core> k)
    : engine_(std::move(engine)), core_(std::move(k)) {}

updater::~updater() {
    // `stop` has to run on the engine's thread, which owns the state it changes. Waiting for it
    // keeps `core_` alive meanwhile, so a plain pointer is enough; tasks that run later hold the
    // core themselves and find the flag set.
    engine_->run_and_wait([k = core_.get()] { k->stop(); });
}

result<updater::check_args> updater::read_check(const bridge::call& c) {
    auto options = read_request_options(c, core_->endpoint_scope());
    if (!options) return options.take_error();
    // The names derived from the configured platform are handed over along with the call.
    auto targets = read_targets(c, target_names(core_->config().target_platform));
    if (!targets) return targets.take_error();
    if (auto refused = refuse_downgrades(c); !refused) return refused.take_error();
    return check_args{std::move(*options), std::move(*targets)};
}

void updater::check(check_args a, bridge::call c) {
    auto job = std::make_shared<core::check_job>();
    job->call.call = std::move(c);
    job->options = std::move(a.options);
    job->targets = std::move(a.targets);
    // The task shares ownership of the core and the job, since both are needed after this method
    // has returned.
    engine_->post([k = core_, job] { k->check(job); });
}

void updater::check(bridge::call c) {
    bridge::read_then_run(*this, &updater::read_check, &updater::check, std::move(c));
}

void updater::download(bridge::call c) {
    bridge::read_then_run(*this, &updater::read_download, &updater::download, std::move(c));
}

void updater::download_and_install(bridge::call c) {
    bridge::read_then_run(*this, &updater::read_download, &updater::download_and_install, std::move(c));
}

void updater::install(bridge::call c) {
    bridge::read_then_run(*this, &updater::read_install, &updater::install, std::move(c));
}

result<updater::download_args> updater::read_download(const bridge::call& c) {
    // The page's options first: a hostile one is refused whatever else the call holds.
    auto options = read_request_options(c, core_->endpoint_scope());
    if (!options) return options.take_error();
    auto r = core_->find_release(c, "rid");
    if (!r) return r.take_error();
    auto channel = bridge::channel_arg(c, "onEvent");
    if (!channel) return channel.take_error();
    return download_args{std::move(*options), std::move(*r), *channel};
}

// The release in the arguments is the reader's copy, so the job does not go back to the handle
// table.
void updater::verified_download(download_args a, bridge::call c, bool install) {
    auto job = std::make_shared<core::download_job>();
    job->call.call = std::move(c);
    job->r = std::move(a.r);
    job->channel = a.channel;
    job->options = std::move(a.options);
    job->install = install;
    engine_->post([k = core_, job] { k->download(job); });
}

void updater::download(download_args a, bridge::call c) { verified_download(std::move(a), std::move(c), false); }

void updater::download_and_install(download_args a, bridge::call c) {
    verified_download(std::move(a), std::move(c), true);
}

result<updater::install_args> updater::read_install(const bridge::call& c) {
    auto r = core_->find_release(c, "updateRid");
    if (!r) return r.take_error();
    auto bytes_rid = bridge::uint_arg(c, "bytesRid");
    if (!bytes_rid) return bytes_rid.take_error();
    // Looked up before the task is posted, so an unknown handle fails at once; the arguments then
    // share ownership of the package until the installation ends.
    auto package = core_->find_package(*bytes_rid);
    if (!package) return fail("no downloaded update has the handle " + std::to_string(*bytes_rid));
    return install_args{std::move(*r), std::move(package), *bytes_rid};
}

void updater::install(install_args a, bridge::call c) {
    // The lambda is mutable because the pending call is moved out of it. The arguments stay inside
    // it, so the references given to `install` last for the whole call.
    engine_->post([k = core_, call = pending_call{std::move(c)}, a = std::move(a)]() mutable {
        k->install(std::move(call), a.r, a.package, a.bytes_rid);
    });
}

// Needs no trip to the engine's thread, since it touches nothing but the locked tables.
bool updater::close(std::uint64_t rid) { return core_->close(rid); }

}  // namespace tavrin::updater

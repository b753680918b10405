#include "http/http_bridge.hpp"

#include <atomic>
#include <map>

#include "bridge/args.hpp"
#include "core/paths.hpp"
#include "http/client_config.hpp"
#include "http/cookie_jar.hpp"
#include "http/io_loop.hpp"
#include "http/transfer.hpp"

namespace tavrin::http {

// A request the bridge has room for: its handle taken and its body counted against the
// budget; nothing registered yet.
struct taken_request {
    std::uint64_t id;
    prepared_request request;
    // Shared only to fit the task queue, which copies its tasks; the task alone holds it.
    std::shared_ptr<body_budget::reservation> reservation;
};

// Everything but the atomics is touched on the engine's thread only.
class http_bridge::state final : public transfer::owner {
  public:
    using table = std::map<std::uint64_t, std::shared_ptr<transfer>>;

    std::shared_ptr<io_loop> io;  // first in, last out: libcurl's set-up and the multi handle
    url_scope scope;
    std::unique_ptr<cookie_jar> jar;
    body_counters counters;
    std::unique_ptr<body_budget> budget;  // before the tables: their transfers give back to it
    transfer_settings settings;
    table requests;
    table responses;
    // fetch_and_send's tickets: the page's own names for its requests until it has their
    // handles, so that it can cancel one still in flight. Each lives with its transfer.
    std::map<std::uint64_t, std::weak_ptr<transfer>> tickets;
    // Handed out on the calling thread for requests and on the engine's thread for responses.
    std::atomic<std::uint64_t> next_id{1};
    // Counted up on the calling thread when a request is prepared, down on the engine's thread
    // when its last handle goes.
    std::atomic<std::size_t> handles{0};

    // On the calling thread: the page's request read and checked, when a handle is free for it.
    result<prepared_request> read_request(bridge::call& c);
    // On the calling thread: the request given its handle, its body counted against the budget.
    result<taken_request> take_request(prepared_request request);

    std::shared_ptr<transfer> add_request(std::uint64_t id, prepared_request request, body_budget::reservation held) {
        auto t = std::make_shared<transfer>(id, std::move(request), std::move(held), *this, settings);
        requests.emplace(id, t);
        return t;
    }

    // False when the ticket names a request that is still going.
    bool take_ticket(std::uint64_t ticket, const std::shared_ptr<transfer>& t) {
        std::erase_if(tickets, [](const auto& entry) { return entry.second.expired(); });
        return tickets.try_emplace(ticket, t).second;
    }

    void release_all() {
        bool cookies = false;
        for (table* t : {&requests, &responses}) {
            for (auto& [id, transfer] : *t) {
                cookies = cookies || transfer->sets_cookies();
                transfer->abandon();
            }
            handles -= t->size();
            t->clear();
        }
        tickets.clear();
        if (cookies) jar->changed();
    }

    std::uint64_t register_response(std::uint64_t request_id) override {
        auto node = requests.extract(request_id);
        const std::uint64_t id = next_id++;
        responses.emplace(id, std::move(node.mapped()));
        return id;
    }

    void forget(std::uint64_t id) override {
        for (table* t : {&requests, &responses}) {
            const auto it = t->find(id);
            if (it == t->end()) continue;
            // Written back soon after a request that set cookies is over (by the jar's own
            // thread), so that a crash later on does not lose them.
            if (it->second->sets_cookies()) jar->changed();
            t->erase(it);
            --handles;
        }
    }

    // nullptr when the handle is unknown.
    static std::shared_ptr<transfer> find(const table& t, std::uint64_t id) {
        const auto it = t.find(id);
        return it == t.end() ? nullptr : it->second;
    }
};

namespace {

std::string invalid_handle(std::uint64_t id) { return "resource id " + std::to_string(id) + " is invalid"; }

std::size_t body_size(const prepared_request& request) {
    if (const auto* memory = std::get_if<memory_request>(&request)) return memory->content.bytes.size();
    const auto& body = std::get<network_request>(request).body;
    return body ? body->size() : 0;
}

// The optional `onProgress` channel, told of the request body's way out.
result<upload_progress> progress_arg(const bridge::call& c) {
    const auto it = c.args.find("onProgress");
    if (it == c.args.end() || it->is_null()) return upload_progress{};
    const auto channel = bridge::channel_arg(c, "onProgress");
    if (!channel) return channel.take_error();
    return upload_progress([emit = c.emit, channel = *channel](std::uint64_t sent, std::uint64_t total) {
        emit(channel, bridge::json{{"sent", sent}, {"total", total}});
    });
}

}  // namespace

http_bridge::http_bridge(std::unique_ptr<state> s) : state_(std::move(s)) {}

result<std::unique_ptr<http_bridge>> http_bridge::create(url_scope scope, std::filesystem::path cookie_file,
                                                         options opts) {
    auto s = std::make_unique<state>();
    s->io = std::move(opts.engine);
    if (!s->io) {
        auto io = io_loop::start();
        if (!io) return io.take_error();
        s->io = std::move(*io);
    }
    s->scope = std::move(scope);
    s->budget = std::make_unique<body_budget>(opts.max_prepared_bytes);
    auto jar = cookie_jar::open(std::move(cookie_file));
    if (!jar) return jar.take_error();
    s->jar = std::move(*jar);
    s->settings.scope = &s->scope;
    s->settings.engine = s->io.get();
    s->settings.share = s->jar->share();
    s->settings.ca_file = std::move(opts.ca_file);
    s->settings.counters = &s->counters;
    s->settings.after_pass = [io = s->io.get()](std::function<void()> task) { io->post(std::move(task)); };
    return std::unique_ptr<http_bridge>(new http_bridge(std::move(s)));
}

result<std::unique_ptr<http_bridge>> http_bridge::create(url_scope scope, std::filesystem::path cookie_file) {
    return create(std::move(scope), std::move(cookie_file), options{});
}

http_bridge::~http_bridge() {
    // On the engine's thread, after every task this bridge posted: the engine may serve
    // others (the updater) and go on after this bridge.
    state_->io->run_and_wait([s = state_.get()] {
        for (auto* t : {&s->requests, &s->responses}) {
            for (auto& [id, transfer] : *t) transfer->abandon();
            t->clear();
        }
        s->tickets.clear();
    });
    state_->jar.reset();  // writes the jar
}

result<prepared_request> http_bridge::state::read_request(bridge::call& c) {
    // Each handle can hold a request body, an unread piece of a response and a connection.
    if (handles >= max_open_handles)
        return fail("too many open requests (" + std::to_string(max_open_handles) +
                    "): send, read or cancel the earlier ones first");
    return read_client_config(c, scope);
}

result<taken_request> http_bridge::state::take_request(prepared_request request) {
    auto held = budget->reserve(body_size(request));
    if (!held) return held.take_error();
    const std::uint64_t id = next_id++;
    ++handles;
    return taken_request{id, std::move(request), std::make_shared<body_budget::reservation>(std::move(*held))};
}

// The commands' arguments, read on the calling thread before their handlers.
struct http_bridge::fetch_args {
    prepared_request request;
};
struct http_bridge::send_args {
    std::uint64_t rid;
    upload_progress progress;
};
struct http_bridge::fetch_and_send_args {
    std::uint64_t ticket;
    upload_progress progress;
    prepared_request request;
};
struct http_bridge::cancel_args {
    std::optional<std::uint64_t> ticket;  // when given, the request is named by it, not by rid
    std::uint64_t rid = 0;
};

result<http_bridge::fetch_args> http_bridge::read_fetch(bridge::call& c) {
    auto request = state_->read_request(c);
    if (!request) return request.take_error();
    return fetch_args{std::move(*request)};
}

result<http_bridge::send_args> http_bridge::read_send(const bridge::call& c) {
    const auto rid = bridge::uint_arg(c, "rid");
    if (!rid) return rid.take_error();
    auto progress = progress_arg(c);
    if (!progress) return progress.take_error();
    return send_args{*rid, std::move(*progress)};
}

result<http_bridge::fetch_and_send_args> http_bridge::read_fetch_and_send(bridge::call& c) {
    const auto ticket = bridge::uint_arg(c, "ticket");
    if (!ticket) return ticket.take_error();
    auto progress = progress_arg(c);
    if (!progress) return progress.take_error();
    auto request = state_->read_request(c);
    if (!request) return request.take_error();
    return fetch_and_send_args{*ticket, std::move(*progress), std::move(*request)};
}

result<std::uint64_t> http_bridge::read_rid(const bridge::call& c) { return bridge::uint_arg(c, "rid"); }

result<http_bridge::cancel_args> http_bridge::read_cancel(const bridge::call& c) {
    if (c.args.contains("ticket")) {
        const auto ticket = bridge::uint_arg(c, "ticket");
        if (!ticket) return ticket.take_error();
        return cancel_args{*ticket};
    }
    const auto rid = bridge::uint_arg(c, "rid");
    if (!rid) return rid.take_error();
    return cancel_args{std::nullopt, *rid};
}

void http_bridge::fetch(fetch_args a, bridge::call c) {
    auto taken = state_->take_request(std::move(a.request));
    if (!taken) return c.respond(taken.take_error());
    // Answered at once: the registration is made, or queued, before anything the page can
    // send next.
    const std::uint64_t id = taken->id;
    state_->io->run_or_post([s = state_.get(), taken = std::move(*taken)]() mutable {
        s->add_request(taken.id, std::move(taken.request), std::move(*taken.reservation));
    });
    c.respond(bridge::json(id));
}

void http_bridge::fetch_send(send_args a, bridge::call c) {
    state_->io->run_or_post([s = state_.get(), id = a.rid, respond = std::move(c.respond), progress = std::move(a.progress)]() mutable {
        if (auto t = state::find(s->requests, id)) t->send(std::move(respond), std::move(progress));
        else respond(fail(invalid_handle(id)));
    });
}

void http_bridge::fetch_and_send(fetch_and_send_args a, bridge::call c) {
    auto taken = state_->take_request(std::move(a.request));
    if (!taken) return c.respond(taken.take_error());
    state_->io->run_or_post([s = state_.get(), ticket = a.ticket, taken = std::move(*taken), respond = std::move(c.respond),
                      progress = std::move(a.progress)]() mutable {
        const std::uint64_t id = taken.id;
        auto t = s->add_request(id, std::move(taken.request), std::move(*taken.reservation));
        if (!s->take_ticket(ticket, t)) {
            s->forget(id);
            return respond(fail("ticket " + std::to_string(ticket) + " is already in use"));
        }
        t->send(std::move(respond), std::move(progress), head_form::with_body);
    });
}

void http_bridge::fetch_read_body(std::uint64_t rid, bridge::call c) {
    state_->io->run_or_post([s = state_.get(), id = rid, respond = std::move(c.respond)]() mutable {
        if (auto t = state::find(s->responses, id)) t->read(std::move(respond));
        else respond(fail(invalid_handle(id)));
    });
}

void http_bridge::fetch_cancel(cancel_args a, bridge::call c) {
    if (a.ticket) {
        return state_->io->run_or_post([s = state_.get(), ticket = *a.ticket, respond = std::move(c.respond)] {
            if (const auto it = s->tickets.find(ticket); it != s->tickets.end())
                if (auto t = it->second.lock()) t->cancel_any();
            respond(bridge::json(nullptr));
        });
    }
    state_->io->run_or_post([s = state_.get(), id = a.rid, respond = std::move(c.respond)] {
        if (auto t = state::find(s->requests, id)) t->cancel();
        respond(bridge::json(nullptr));
    });
}

void http_bridge::fetch_cancel_body(std::uint64_t rid, bridge::call c) {
    state_->io->run_or_post([s = state_.get(), id = rid, respond = std::move(c.respond)] {
        if (auto t = state::find(s->responses, id)) t->cancel_body();
        respond(bridge::json(nullptr));
    });
}

void http_bridge::release_page() {
    // Waited for, so that the next page starts with every handle free. The engine's tasks
    // never wait for this thread.
    state_->io->run_and_wait([s = state_.get()] { s->release_all(); });
}

bridge_stats http_bridge::stats() const {
    return {state_->counters.buffered.load(), state_->counters.peak.load(), state_->handles.load(),
            state_->budget->used()};
}

std::filesystem::path default_cookie_file() { return paths::user_data_dir() / ".cookies"; }

namespace {

// One command's reader and handler, on the bridge `current` gives at the call.
template <class Args, class Call>
bridge::command_row command(const char* name, std::function<http_bridge*()> current,
                            result<Args> (http_bridge::*read)(Call&), void (http_bridge::*run)(Args, bridge::call)) {
    return bridge::command_row::make(
        name, bridge::admits::in("main"), bridge::runs_on::worker,
        [current, read](bridge::call& c) -> result<std::pair<http_bridge*, Args>> {
            http_bridge* b = current();
            if (!b) return fail("the HTTP bridge is not running");
            auto a = (b->*read)(c);
            if (!a) return a.take_error();
            return std::pair<http_bridge*, Args>{b, std::move(*a)};
        },
        [run](std::pair<http_bridge*, Args> read, bridge::call c) { (read.first->*run)(std::move(read.second), std::move(c)); });
}

}  // namespace

void http_bridge::fetch(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_fetch, &http_bridge::fetch, std::move(c));
}
void http_bridge::fetch_send(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_send, &http_bridge::fetch_send, std::move(c));
}
void http_bridge::fetch_and_send(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_fetch_and_send, &http_bridge::fetch_and_send, std::move(c));
}
void http_bridge::fetch_read_body(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_rid, &http_bridge::fetch_read_body, std::move(c));
}
void http_bridge::fetch_cancel(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_cancel, &http_bridge::fetch_cancel, std::move(c));
}
void http_bridge::fetch_cancel_body(bridge::call c) {
    bridge::read_then_run(*this, &http_bridge::read_rid, &http_bridge::fetch_cancel_body, std::move(c));
}

bridge::command_rows http_bridge::command_rows(std::function<http_bridge*()> current) {
    return {
        command("plugin:http|fetch", current, &http_bridge::read_fetch, &http_bridge::fetch),
        command("plugin:http|fetch_send", current, &http_bridge::read_send, &http_bridge::fetch_send),
        command("plugin:http|fetch_and_send", current, &http_bridge::read_fetch_and_send, &http_bridge::fetch_and_send),
        command("plugin:http|fetch_read_body", current, &http_bridge::read_rid, &http_bridge::fetch_read_body),
        command("plugin:http|fetch_cancel", current, &http_bridge::read_cancel, &http_bridge::fetch_cancel),
        command("plugin:http|fetch_cancel_body", current, &http_bridge::read_rid, &http_bridge::fetch_cancel_body),
    };
}

}  // namespace tavrin::http

#pragma once
// Calls the HTTP bridge's commands the way the page does and waits for each answer, which
// may come from the bridge's engine thread. For tests and the benchmark.

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "http/http_bridge.hpp"

namespace tavrin::http::testing {

using bridge::json;
inline constexpr const char* app_origin = "tavrin://localhost";

// The arguments as given: binary values stand for bytes that came beside the page's message.
inline result<json> call_as_is(http_bridge& b, void (http_bridge::*command)(bridge::call), json args,
                               std::string origin = app_origin, bridge::channel_sender emit = {}) {
    auto answer = std::make_shared<std::promise<result<json>>>();
    auto future = answer->get_future();
    bridge::call c{"plugin:http|command", std::move(args), {"main", origin + "/index.html", origin},
                   [answer](result<json> r) { answer->set_value(std::move(r)); }, std::move(emit)};
    (b.*command)(std::move(c));
    // A guard against a lost answer, not a speed requirement.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        throw std::runtime_error("the bridge did not answer");
    return future.get();
}

// Through the arguments' text form, as from the page: numbers become unsigned, as parsed.
inline result<json> call(http_bridge& b, void (http_bridge::*command)(bridge::call), json args,
                         std::string origin = app_origin) {
    return call_as_is(b, command, json::parse(args.dump()), std::move(origin));
}

inline json request(std::string method, std::string url, json headers = json::array(), json data = nullptr) {
    return {{"method", std::move(method)}, {"url", std::move(url)}, {"headers", std::move(headers)},
            {"data", std::move(data)}};
}

inline result<json> fetch(http_bridge& b, json config) { return call(b, &http_bridge::fetch, {{"clientConfig", config}}); }
inline result<json> send(http_bridge& b, std::uint64_t rid) { return call(b, &http_bridge::fetch_send, {{"rid", rid}}); }

// One body chunk as bytes, end flag included.
inline result<std::vector<std::uint8_t>> read_chunk(http_bridge& b, std::uint64_t rid) {
    auto answer = call(b, &http_bridge::fetch_read_body, {{"rid", rid}});
    if (!answer) return answer.take_error();
    if (!answer->is_binary() || answer->get_binary().empty()) return fail("malformed chunk");
    return std::vector<std::uint8_t>(answer->get_binary());
}

// Reads to the end flag; `each` sees every chunk (without its flag).
template <class Each>
result<std::vector<std::uint8_t>> read_body(http_bridge& b, std::uint64_t rid, Each each, bool keep = true) {
    std::vector<std::uint8_t> body;
    for (;;) {
        auto chunk = read_chunk(b, rid);
        if (!chunk) return chunk.take_error();
        const auto flag = chunk->back();
        chunk->pop_back();
        if (flag == 1) {
            if (!chunk->empty()) return fail("end flag after bytes");
            return body;
        }
        if (flag != 0 || chunk->empty()) return fail("malformed chunk");
        each(*chunk);
        if (keep) body.insert(body.end(), chunk->begin(), chunk->end());
    }
}

inline result<std::vector<std::uint8_t>> read_body(http_bridge& b, std::uint64_t rid) {
    return read_body(b, rid, [](const std::vector<std::uint8_t>&) {});
}

struct response {
    json head;
    std::vector<std::uint8_t> body;
    [[nodiscard]] std::string text() const { return {body.begin(), body.end()}; }
};

// fetch, fetch_send and every read, as the page does for a status with a body.
inline result<response> round_trip(http_bridge& b, json config) {
    auto rid = fetch(b, std::move(config));
    if (!rid) return rid.take_error();
    auto head = send(b, rid->get<std::uint64_t>());
    if (!head) return head.take_error();
    auto body = read_body(b, (*head)["rid"].get<std::uint64_t>());
    if (!body) return body.take_error();
    return response{std::move(*head), std::move(*body)};
}

// fetch_and_send's answer, read apart: the head, the piece that came with it, the flag.
struct first_answer {
    json head;
    std::vector<std::uint8_t> piece;
    bool over = false;
};

inline result<first_answer> read_first_answer(const result<json>& answer) {
    if (!answer) return fail(answer.message());
    if (!answer->is_binary()) return fail("not bytes");
    const auto& bytes = answer->get_binary();
    if (bytes.size() < 5) return fail("too short");
    std::size_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | bytes[static_cast<std::size_t>(i)];
    if (4 + n + 1 > bytes.size()) return fail("head longer than the answer");
    const std::uint8_t flag = bytes.back();
    if (flag > 1) return fail("unknown flag");
    return first_answer{json::parse(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(n)),
                        {bytes.begin() + 4 + static_cast<std::ptrdiff_t>(n), bytes.end() - 1}, flag == 1};
}

inline result<first_answer> fetch_and_send(http_bridge& b, json config, std::uint64_t ticket = 1) {
    return read_first_answer(call(b, &http_bridge::fetch_and_send, {{"clientConfig", std::move(config)}, {"ticket", ticket}}));
}

}  // namespace tavrin::http::testing

/*
 * Turns cookie lines into identities and decides which lines stay. Each identity finds its age in
 * first_seen_ or takes the next number; the entries are then sorted, cut to the limits and handed
 * back oldest first. After a call first_seen_ holds just the cookies kept, so a dropped one that
 * turns up again counts as new. There is no lock here: callers must take turns on one object.
 */
#include "http/cookie_ages.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace tavrin::http {
namespace {

constexpr std::string_view http_only = "#HttpOnly_";

}  // namespace

std::string cookie_identity(std::string_view line) {
    if (line.starts_with(http_only)) line.remove_prefix(http_only.size());
    if (line.empty() || line.front() == '#') return {};
    std::array<std::string_view, 7> fields;
    std::size_t count = 0;
    // Six fields leave count at 6 and the line is refused below; a tab inside the value only cuts
    // the seventh field, which no identity uses.
    for (std::size_t at = 0; count < fields.size(); ++count) {
        const auto tab = line.find('\t', at);
        fields[count] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
        if (tab == std::string_view::npos) {
            ++count;
            break;
        }
        at = tab + 1;
    }
    if (count != fields.size()) return {};
    std::string_view domain = fields[0];
    while (domain.starts_with('.')) domain.remove_prefix(1);
    if (domain.empty() || fields[5].empty()) return {};
    std::string identity(domain);
    std::transform(identity.begin(), identity.end(), identity.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return identity.append("\t").append(fields[2]).append("\t").append(fields[5]);
}

std::string_view cookie_host(std::string_view identity) { return identity.substr(0, identity.find('\t')); }

std::vector<std::string> cookie_ages::keep(std::vector<std::string> lines, const cookie_limits& limits) {
    struct entry {
        std::uint64_t age;
        std::string identity;
        std::string line;
    };
    std::vector<entry> cookies;
    cookies.reserve(lines.size());
    std::map<std::string, std::uint64_t> seen;
    for (auto& line : lines) {
        auto identity = cookie_identity(line);
        // Of two lines with one identity the first wins, and the second uses up no age.
        if (identity.empty() || seen.contains(identity)) continue;
        const auto known = first_seen_.find(identity);
        const std::uint64_t age = known != first_seen_.end() ? known->second : next_++;
        seen.emplace(identity, age);
        cookies.push_back({age, std::move(identity), std::move(line)});
    }
    first_seen_ = std::move(seen);

    // Youngest first: each host keeps its youngest, then the jar its youngest overall.
    std::sort(cookies.begin(), cookies.end(), [](const entry& a, const entry& b) { return a.age > b.age; });
    // The keys are views into the entries' identities, so cookies must not be sorted or grown from
    // here on.
    std::unordered_map<std::string_view, std::size_t> per_host;
    std::vector<entry*> kept;
    for (auto& c : cookies) {
        // With limits 2 and 3 and ages a 0, b 1, a 2, c 3, the walk takes c, a 2 and b, then finds
        // the jar full and drops a 0.
        if (++per_host[cookie_host(c.identity)] > limits.per_host || kept.size() == limits.total) {
            first_seen_.erase(c.identity);
            continue;
        }
        kept.push_back(&c);
    }
    std::vector<std::string> out;
    out.reserve(kept.size());
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) out.push_back(std::move((*it)->line));
    return out;
}

}  // namespace tavrin::http

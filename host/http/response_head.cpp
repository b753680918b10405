/*
 * Assembles a response head from header lines fed one at a time. feed tries each line as a status
 * line, then as the blank end of a block, then as a folded continuation, and last as a name and
 * value. It returns true only for a blank line that ends a block with a status. Text is taken as
 * Latin-1 and stored as UTF-8.
 */
#include "http/response_head.hpp"

#include <algorithm>
#include <cctype>

namespace tavrin::http {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// "HTTP/1.1 200 OK", "HTTP/2 200"
bool read_status_line(std::string_view line, response_head& head) {
    if (!line.starts_with("HTTP/")) return false;
    const auto space = line.find(' ');
    // Room is needed for the space and three digits: in "HTTP/2 200" the space is at 6 and the
    // size is 10, just enough. The same bound keeps substr(space + 4) below from throwing.
    if (space == std::string_view::npos || line.size() < space + 4) return false;
    const auto code = line.substr(space + 1, 3);
    // With exactly three digits, std::stol below can neither throw nor overflow.
    if (!std::ranges::all_of(code, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) return false;
    // Reset only after the line is accepted, so an ordinary header line leaves the head being
    // built alone. A second status line, as after a 100 Continue, starts afresh.
    head = response_head{};
    head.status = std::stol(std::string(code));
    const auto reason = trim(line.substr(space + 4));
    // HTTP/2 status lines carry no reason, so the standard text fills in; an unlisted code leaves
    // it empty.
    head.status_text = reason.empty() ? std::string(standard_reason(head.status)) : latin1_to_utf8(reason);
    return true;
}

}  // namespace

bool head_reader::feed(std::string_view line) {
    // The reset waits for the next line, so the finished head can still be read after feed has
    // returned true.
    if (block_done_) {
        head_ = response_head{};
        block_done_ = false;
    }
    if (read_status_line(line, head_)) return false;
    if (trim(line).empty()) {
        // A blank line before any status line does not complete a head: status is still 0, and
        // false is returned.
        block_done_ = head_.status != 0;
        return block_done_;
    }
    // This comes after the blank check, as front() needs a non-empty line, and before the colon
    // search, which would take a folded " a:b" for a new header. "X-A: 1" followed by " 2" gives
    // "1 2".
    if ((line.front() == ' ' || line.front() == '\t') && !head_.headers.empty()) {
        head_.headers.back().second += ' ' + latin1_to_utf8(trim(line));
        return false;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string name(trim(line.substr(0, colon)));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    head_.headers.emplace_back(std::move(name), latin1_to_utf8(trim(line.substr(colon + 1))));
    return false;
}

// Compares exactly against names stored in lower case, so ask for "location", not "Location".
// Repeated headers yield the first one, and the pointer must not be kept across another feed.
const std::string* head_reader::find(std::string_view name) const {
    for (const auto& [n, v] : head_.headers)
        if (n == name) return &v;
    return nullptr;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else {
            // Two bytes cover all of 0x80 to 0xFF: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
            // 0xA9, the UTF-8 form of é.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view standard_reason(long status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Content";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 511: return "Network Authentication Required";
        default: return "";
    }
}

}  // namespace tavrin::http

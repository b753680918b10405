/*
 * Turns a byte stream into typed lane frames and builds frames to send. Incoming bytes go through
 * feed, which buffers them, then next, which cuts off one payload at a time, then parse_frame,
 * which checks the kind byte and its fields. A length of zero or above the bound breaks the reader
 * for good, since the start of the following frame can no longer be found; a payload that
 * parse_frame refuses leaves the reader usable.
 */
#include "lane/frames.hpp"

#include "bridge/page_envelope.hpp"

namespace tavrin::lane {
namespace {

constexpr std::size_t length_bytes = 4;
// Room for the kind, the frame flag and the source address beside the message's text.
constexpr std::size_t room_for_source = 64 * 1024;

// The caller makes sure of four bytes. Lowest byte first: 2a 01 00 00 gives 42 + 256 = 298. The
// cast to unsigned char keeps a byte of 0x80 or more from being widened as a negative number.
std::uint32_t read_u32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// "<u32 id><rest>" with a non-empty rest.
result<std::pair<std::uint32_t, std::string>> id_and_uri(std::string_view fields) {
    if (fields.size() <= 4) return fail("lane frame: id and address expected");
    return std::pair{read_u32(fields), std::string(fields.substr(4))};
}

}  // namespace

std::size_t max_frame_bytes() { return bridge::max_envelope_units + room_for_source; }

std::string encode_id(std::uint32_t id) {
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((id >> (8 * i)) & 0xff);
    return bytes;
}

// The length counts the kind byte too: a body of "abc" is announced as 4 and takes 8 bytes in all.
std::string encode_frame(char kind, std::string_view body) {
    std::string out = encode_id(static_cast<std::uint32_t>(body.size() + 1));
    out += kind;
    out += body;
    return out;
}

result<frame> parse_frame(std::string_view payload) {
    if (payload.empty()) return fail("lane frame: empty");
    const char kind = payload[0];
    const std::string_view fields = payload.substr(1);
    switch (kind) {
        case 'q':
        case 'n': {
            auto parts = id_and_uri(fields);
            if (!parts) return parts.take_error();
            if (kind == 'q') return frame{resource_request{parts->first, std::move(parts->second)}};
            return frame{navigation{parts->first, std::move(parts->second)}};
        }
        case 'm': {
            if (fields.empty() || (fields[0] != '0' && fields[0] != '1')) return fail("lane frame: frame flag expected");
            const auto rest = fields.substr(1);
            // The first line end closes the source, so the text after it may hold further line
            // ends or be empty.
            const auto cut = rest.find('\n');
            if (cut == std::string_view::npos || cut == 0) return fail("lane frame: source expected");
            return frame{web_message{fields[0] == '1', std::string(rest.substr(0, cut)), std::string(rest.substr(cut + 1))}};
        }
        case 'd':
            if (!fields.empty()) return fail("lane frame: a new document carries nothing");
            return frame{new_document{}};
        case 'w':
        case 's':
            if (fields.empty()) return fail("lane frame: address expected");
            if (kind == 'w') return frame{new_window{std::string(fields)}};
            return frame{shown_address{std::string(fields)}};
        default:
            return fail("lane frame: unknown kind");
    }
}

result<void> frame_reader::feed(std::string_view bytes) {
    if (broken_) return fail("lane frame: the stream is past a frame it could not take");
    // What was read already goes before the buffer grows: it never holds more than one frame
    // and the next bytes.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
    // Refuses a bad length as soon as its four bytes are here, before the body piles up in the
    // buffer. This looks at the front frame alone; next checks those behind it.
    if (buffer_.size() >= length_bytes) {
        const std::uint32_t length = read_u32(buffer_);
        if (length == 0 || length > max_) {
            broken_ = true;
            buffer_.clear();
            return fail("lane frame: length " + std::to_string(length) + " out of bounds");
        }
    }
    return {};
}

// Call until it gives nothing, after each feed. Nothing can mean an unfinished frame or a broken
// stream, and broken() tells them apart.
std::optional<std::string> frame_reader::next() {
    if (broken_) return std::nullopt;
    const std::string_view unread = std::string_view(buffer_).substr(start_);
    if (unread.size() < length_bytes) return std::nullopt;
    const std::uint32_t length = read_u32(unread);
    if (length == 0 || length > max_) {
        broken_ = true;
        return std::nullopt;
    }
    // Subtracting cannot wrap, as four bytes are known to be there. With 10 bytes unread and a
    // length of 8, 6 is less than 8, so the frame waits for more.
    if (unread.size() - length_bytes < length) return std::nullopt;
    std::string payload(unread.substr(length_bytes, length));
    // Moves the mark and leaves the bytes for feed to erase, so many small frames in one chunk do
    // not shift the buffer once each.
    start_ += length_bytes + length;
    return payload;
}

}  // namespace tavrin::lane

/*
 * Turns the text of one page message into a call envelope, a file drop or a refusal, and builds
 * the lines sent back. Parsing goes from cheap to costly: length, JSON, document token, field
 * names, call number, call text, then the attached arrays. A message with a "drop" field leaves
 * that path right after the token check. Refusals carry the token and the call number only once
 * each has been read, which decides whether the page can be told which call failed.
 */
#include "bridge/page_envelope.hpp"

#include "core/base64.hpp"
#include "core/outside_json.hpp"

namespace tavrin::bridge {
namespace {

// Upper-case digits are refused too, so a token has a single spelling.
bool is_token(const std::string& text) {
    if (text.size() != document_token_length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const std::string too_many_bytes = "more than " + std::to_string(max_envelope_bytes / (1024 * 1024)) + " MiB of attached bytes";

envelope_refusal refused(std::string reason, std::optional<std::string> doc = {}, std::optional<std::uint64_t> seq = {}) {
    return {"invalid bridge message: " + std::move(reason), std::move(doc), seq};
}

// A coordinate the page gave: a finite number, within a screen's reach.
std::optional<int> coordinate(const json& value) {
    // The type is tested first because get<double>() throws on a string or an object.
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    // Written as a negated range so that NaN would fail as well. The bound also keeps the cast
    // below within int; the cast drops the fraction, so 12.7 becomes 12.
    if (!(v > -1e6 && v < 1e6)) return std::nullopt;
    return static_cast<int>(v);
}

// Expects an object whose "doc" has passed the token check and which has a "drop" field, since
// operator[] on a const value needs the key to exist.
std::variant<page_envelope, page_drop, envelope_refusal> parse_drop(const json& value) {
    for (const auto& [key, _] : value.items())
        if (key != "doc" && key != "drop") return refused("unknown field " + key);
    const auto& drop = value["drop"];
    // Two members, with both x and y among them, leave no room for an extra one.
    if (!drop.is_object() || drop.size() != 2 || !drop.contains("x") || !drop.contains("y"))
        return refused("a drop without its position");
    const auto x = coordinate(drop["x"]), y = coordinate(drop["y"]);
    if (!x || !y) return refused("a drop without its position");
    return page_drop{value["doc"].get<std::string>(), *x, *y};
}

}  // namespace

std::variant<page_envelope, page_drop, envelope_refusal> parse_page_envelope(std::string_view text) {
    if (text.size() > max_envelope_units) return refused("too long");
    auto parsed = parse_outside_json(text);
    if (!parsed) return refused(parsed.message());
    const json& value = *parsed;
    if (!value.is_object()) return refused("not an object");
    const auto doc = value.find("doc");
    if (doc == value.end() || !doc->is_string() || !is_token(doc->get_ref<const std::string&>()))
        return refused("no document token");
    // A message with both "drop" and "seq" is taken as a drop and then refused there for the
    // unknown field.
    if (value.contains("drop")) return parse_drop(value);
    for (const auto& [key, _] : value.items())
        if (key != "doc" && key != "seq" && key != "call" && key != "attached") return refused("unknown field " + key);

    page_envelope envelope;
    envelope.doc = doc->get<std::string>();
    const auto seq = value.find("seq");
    // Negative, fractional and quoted numbers are refused here. The refusal has the token but no
    // number, so it cannot be matched to a call.
    if (seq == value.end() || !seq->is_number_unsigned()) return refused("no call number", envelope.doc);
    envelope.seq = seq->get<std::uint64_t>();

    const auto call = value.find("call");
    if (call == value.end() || !call->is_string()) return refused("no call", envelope.doc, envelope.seq);
    envelope.call = call->get<std::string>();
    const auto attached = value.find("attached");
    if (attached == value.end()) return envelope;
    if (!attached->is_array()) return refused("attached bytes are not a list", envelope.doc, envelope.seq);
    if (attached->size() > max_envelope_arrays)
        return refused("more than " + std::to_string(max_envelope_arrays) + " attached byte arrays", envelope.doc, envelope.seq);
    // Sizes are estimated from the text before decoding, four characters counting as three bytes,
    // so a list far over the bound is refused without being decoded in full.
    std::size_t total = 0;
    for (const auto& item : *attached) {
        if (!item.is_string()) return refused("attached bytes are not Base64 text", envelope.doc, envelope.seq);
        const auto& encoded = item.get_ref<const std::string&>();
        total += encoded.size() / 4 * 3;
        if (total > max_envelope_bytes + 2)
            return refused(too_many_bytes, envelope.doc, envelope.seq);
        auto bytes = base64::decode(encoded);
        if (!bytes) return refused("attached bytes are not Base64 text", envelope.doc, envelope.seq);
        // List order is kept, because the call's text refers to an array by its index.
        envelope.attached.push_back(std::move(*bytes));
    }
    // Padding makes the estimate run high ("AQ==" counts as 3 but holds 1 byte), so the real sizes
    // are summed to hold the limit exactly.
    std::size_t exact = 0;
    for (const auto& bytes : envelope.attached) exact += bytes.size();
    if (exact > max_envelope_bytes) return refused(too_many_bytes, envelope.doc, envelope.seq);
    return envelope;
}

// The payload goes last and unescaped, so spaces in it belong to it. The 32 spare characters cover
// the separators, the kind and a number of up to 20 digits.
std::string answer_line(std::string_view doc, std::uint64_t seq, answer_kind kind, std::string_view payload) {
    std::string line;
    line.reserve(doc.size() + payload.size() + 32);
    line.append(doc).append(" a ").append(std::to_string(seq)).append(" ");
    line.append(std::to_string(static_cast<int>(kind))).append(" ").append(payload);
    return line;
}

std::string channel_line(std::string_view doc, std::uint64_t channel, std::string_view json) {
    std::string line;
    line.reserve(doc.size() + json.size() + 32);
    line.append(doc).append(" c ").append(std::to_string(channel)).append(" ").append(json);
    return line;
}

}  // namespace tavrin::bridge

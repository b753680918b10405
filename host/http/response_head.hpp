#pragma once
// The head of an HTTP response as libcurl hands it over: one call per raw header line,
// one block per response (interim 1xx answers and followed redirects each have their own).

#include <string>
#include <string_view>

#include "http/request_rules.hpp"

namespace tavrin::http {

struct response_head {
    long status = 0;
    std::string status_text;
    header_list headers;  // names in lower case, values as sent (Latin-1 read as text)
};

class head_reader {
  public:
    // Feeds one raw line, line ending included. Answers true on the empty line that closes a
    // block; the block is then in head() until the next line starts a new one.
    bool feed(std::string_view line);
    [[nodiscard]] const response_head& head() const { return head_; }
    [[nodiscard]] const std::string* find(std::string_view name) const;

  private:
    response_head head_;
    bool block_done_ = false;
};

// The phrase RFC 9110 gives a status code; empty for codes it does not name.
std::string_view standard_reason(long status);

// Header bytes outside ASCII are read as Latin-1, as browsers do, so that every value is
// valid text and a valid byte string for the page's Headers.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace tavrin::http

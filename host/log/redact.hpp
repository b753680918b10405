#pragma once
// Masking of secrets in log records, in one pass over the text (time linear in its length,
// no backtracking), so that a record of any size is masked without risk to the process.

#include <string>
#include <string_view>

namespace tavrin::log {

// Replaces with "[redacted]", whatever the letter case:
//  - the value of an Authorization or Cookie / Set-Cookie header, as a header line
//    ("Cookie: a=b"), a JSON member ("authorization": "…") or a header pair
//    (["cookie", "…"]): the rest of the line, or of the quoted text;
//  - a `session_token` or `password` value, as a JSON member ("password": "…") or a
//    query or form field (password=…, up to the next & or blank);
//  - the credentials after the word Bearer or Basic.
std::string redact(std::string_view message);

}  // namespace tavrin::log

#pragma once
// How a release is looked up: the endpoint URL's variables and the target names.

#include <string>
#include <string_view>
#include <vector>

#include "updater/platform.hpp"

namespace tavrin::updater {

// "{os}-{arch}-{kind}" then "{os}-{arch}": the names a manifest's `platforms` is searched
// for, in order.
std::vector<std::string> target_names(const platform& p);

// Replaces {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, also in their
// percent-encoded spellings ("%7B%7Btarget%7D%7D", either case of hex digits).
std::string fill_url_variables(std::string_view url, const platform& p,
                               std::string_view current_version);

bool is_https(std::string_view url);

}  // namespace tavrin::updater

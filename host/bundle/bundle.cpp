/*
 * Indexes the caller's assets by key without copying: views, map keys and returned pointers all
 * refer to the caller's arrays, which must outlive the bundle unchanged.
 */
#include "bundle/bundle.hpp"

namespace tavrin::bundle {

bundle::bundle(std::span<const asset> assets, std::span<const std::string_view> script_digests)
    : assets_(assets), script_digests_(script_digests) {
    by_key_.reserve(assets.size());
    for (const auto& a : assets) by_key_.emplace(a.key, &a);
}

const asset* bundle::find(std::string_view key) const {
    const auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : it->second;
}

}  // namespace tavrin::bundle

#include "bundle/embedded/blob.hpp"

// Labels around the included file, in the generated bundle_blob.S.
extern "C" const std::uint8_t tavrin_bundle_blob[];
extern "C" const std::uint8_t tavrin_bundle_blob_end[];

namespace tavrin::bundle {

std::span<const std::uint8_t> embedded_blob() {
    return {tavrin_bundle_blob, tavrin_bundle_blob_end};
}

}  // namespace tavrin::bundle

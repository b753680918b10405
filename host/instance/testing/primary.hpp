#pragma once
// For the tests of both platforms: the claim that must have made this process the user's
// program.

#include <gtest/gtest.h>

#include <memory>

#include "instance/single_instance.hpp"

namespace tavrin::instance::testing {

inline std::unique_ptr<primary> take_primary(result<claim_result> claimed) {
    EXPECT_TRUE(claimed) << (claimed ? "" : claimed.message());
    if (!claimed || !std::holds_alternative<std::unique_ptr<primary>>(*claimed)) return nullptr;
    return std::move(std::get<std::unique_ptr<primary>>(*claimed));
}

}  // namespace tavrin::instance::testing

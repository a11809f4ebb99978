#pragma once

// Names each case of a parameterised suite after the `name` field of its table row, so a test
// reads as what it checks (`ValidBmp.Decodes/bottom_up_24_bit`) and keeps that name from build
// to build, where gtest's default would be an index or a dump of the row's bytes.
//
//   INSTANTIATE_TEST_SUITE_P(, SceneMove, ::testing::Values(...), case_test::case_name);

#include <gtest/gtest.h>

#include <string>

namespace case_test {

inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace case_test

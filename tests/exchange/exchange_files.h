#pragma once
// The files of tests/exchange/files, as other programs write them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace orbilex {

inline std::string FileBytes(const std::string& name) {
  std::ifstream in(std::string(ORBILEX_EXCHANGE_FILES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orbilex

// Names parameterised test cases after the `name` field of their row.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kvtest {

template <class TRow>
std::string CaseName(const ::testing::TestParamInfo<TRow> &row) {
  std::string n = row.param.name;
  for (char &c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

}  // namespace kvtest

// Test fixture that captures the kernel's user notices (message boxes and beeps) so that tests can
// check which notices an operation raised.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/Notice.h"

namespace kvtest {

class NoticeRecorder : public ::testing::Test {
 public:
  using Entry = std::pair<int, std::string>;

 protected:
  void SetUp() override {
    Log().clear();
    kv::SetNoticeHandler(&Record);
  }
  void TearDown() override { kv::SetNoticeHandler(nullptr); }

  static std::vector<Entry> &Log() {
    static std::vector<Entry> log;
    return log;
  }
  static int CountOf(int kind) {
    int n = 0;
    for (const Entry &e : Log()) n += e.first == kind ? 1 : 0;
    return n;
  }
  static int Beeps() { return CountOf(kv::kNoticeBeep); }
  static int Messages() { return CountOf(kv::kNoticeMessage); }

 private:
  static void Record(int kind, const char *text) { Log().emplace_back(kind, text ? text : ""); }
};

}  // namespace kvtest

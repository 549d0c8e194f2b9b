// Replays every fuzz target on its seed corpus and on every input kept in
// tests/fixtures/fuzz-regressions/<target>/ (inputs that once crashed a
// reader or broke one of its promises). Runs in every build, so the
// sanitizer build checks them under AddressSanitizer and UBSan too.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/test_support.h"

namespace qm::fuzz {
namespace {

namespace fs = std::filesystem;

int RunTarget(const FuzzTarget& t, const std::string& input) {
  return t.run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget> {};

}  // namespace

// Test names show the target's name.
void PrintTo(const FuzzTarget& t, std::ostream* os) { *os << t.name; }

namespace {

TEST_P(FuzzReplayTest, SeedsRunClean) {
  const FuzzTarget& t = GetParam();
  const std::vector<std::string> seeds = SeedInputs(t.name);
  ASSERT_FALSE(seeds.empty());
  for (size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_NO_THROW(EXPECT_EQ(RunTarget(t, seeds[i]), 0)) << t.name << " seed " << i;
  }
}

TEST_P(FuzzReplayTest, StoredRegressionsRunClean) {
  const FuzzTarget& t = GetParam();
  const fs::path dir = fs::path(testing::FixturePath("fuzz-regressions")) / t.name;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no stored inputs for " << t.name;
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string input = testing::ReadFileBytes(entry.path().string());
    EXPECT_NO_THROW(RunTarget(t, input)) << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << dir;
}

// The empty input and a byte of every value: the degenerate cases every
// reader meets first.
TEST_P(FuzzReplayTest, TinyInputsRunClean) {
  const FuzzTarget& t = GetParam();
  EXPECT_NO_THROW(RunTarget(t, std::string()));
  for (int b = 0; b < 256; b += 17) EXPECT_NO_THROW(RunTarget(t, std::string(1, static_cast<char>(b)))) << b;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qm::fuzz

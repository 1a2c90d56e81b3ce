#include "reading/block_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/bits.h"

namespace kakolink {
namespace {

// The marks of one byte at a time: what every indexer must give.
struct Marks {
  std::vector<std::uint64_t> slash;
  std::vector<std::uint64_t> stop;
  std::size_t ctrlZ;
};

Marks modelMarks(const std::string& block) {
  Marks marks{std::vector<std::uint64_t>(block.size() / kBytesPerMarkWord),
              std::vector<std::uint64_t>(block.size() / kBytesPerMarkWord), block.find('\x1a')};
  if (marks.ctrlZ == std::string::npos) marks.ctrlZ = block.size();
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % kBytesPerMarkWord);
    if (block[i] == '/') marks.slash[i / kBytesPerMarkWord] |= bit;
    if (block[i] == '\n' || block[i] == '\0') marks.stop[i / kBytesPerMarkWord] |= bit;
  }
  return marks;
}

Marks indexed(const BlockIndexer& indexer, const std::string& block) {
  Marks marks{std::vector<std::uint64_t>(block.size() / kBytesPerMarkWord),
              std::vector<std::uint64_t>(block.size() / kBytesPerMarkWord), 0};
  marks.ctrlZ = indexer.index(block.data(), block.size() / kBytesPerMarkWord, marks.slash.data(),
                              marks.stop.data());
  return marks;
}

void expectMarks(const BlockIndexer& indexer, const std::string& block, const std::string& label) {
  const Marks want = modelMarks(block);
  const Marks got = indexed(indexer, block);
  EXPECT_EQ(got.slash, want.slash) << indexer.name << ", " << label;
  EXPECT_EQ(got.stop, want.stop) << indexer.name << ", " << label;
  EXPECT_EQ(got.ctrlZ, want.ctrlZ) << indexer.name << ", " << label;
}

// The indexers this machine can run, named on the console with those it
// cannot.
std::vector<BlockIndexer> runnableIndexers() {
  testing::BuiltIndexer built[testing::kMaxIndexers];
  const std::size_t count = testing::builtIndexers(built);
  std::vector<BlockIndexer> runnable;
  std::string report = "block indexers under test:";
  for (std::size_t i = 0; i < count; ++i) {
    report += std::string(" ") + built[i].indexer.name + (built[i].runsHere ? "" : " (skipped)");
    if (built[i].runsHere) runnable.push_back(built[i].indexer);
  }
  std::printf("%s; chosen at start-up: %s\n", report.c_str(), blockIndexer().name);
  ::testing::Test::RecordProperty("indexers", report);
  return runnable;
}

// What the processor reports, asked here rather than taken from the code
// under test.
bool processorHasAvx2() {
#if KAKOLINK_EXPECT_AVX2_TWIN
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

// The indexers under test are all that this build's configuration asks
// for and this processor runs, none dropped silently, and the one chosen
// at start-up is the fastest of them, or SSE2 where the build pins it.
TEST(BlockIndex, RunnableIndexersAreThoseOfTheConfiguration) {
  const std::string vector = KAKOLINK_EXPECT_VECTOR_FORM;
  std::vector<std::string> want = {"portable"};
  if (vector != "portable") want.push_back(vector);
  std::string chosen = vector;
  if (KAKOLINK_EXPECT_AVX2_TWIN && processorHasAvx2()) {
    want.emplace_back("avx2");
    if (!KAKOLINK_EXPECT_SSE2_PINNED) chosen = "avx2";
  }
  std::vector<std::string> got;
  for (const BlockIndexer& indexer : runnableIndexers()) got.emplace_back(indexer.name);
  EXPECT_EQ(got, want) << "processor has AVX2: " << processorHasAvx2();
  EXPECT_EQ(std::string(blockIndexer().name), chosen)
      << "processor has AVX2: " << processorHasAvx2();
}

TEST(BlockIndex, Table) {
  const std::string x63(63, 'x');
  const std::string rows[] = {
      "",
      std::string("/\n\0\x1a", 4),  // one of each, the end of text last
      std::string("a/b\nc\0d", 7),
      x63 + "/",        // the last byte of a word of marks
      x63 + "/" + "/",  // and the first of the next
      "\x1a/",          // the end of text first: the bytes after it are still marked
      std::string(64, '/') + std::string(64, '\n') + std::string(64, '\0'),
      x63 + "\x1a",
      std::string("\xaf\x8a\x80\x2f\xff\x0a\x1b\x19", 8),  // neighbours of the marked bytes
  };
  for (const BlockIndexer& indexer : runnableIndexers()) {
    for (std::string row : rows) {
      row.resize((row.size() / kBytesPerMarkWord + 1) * kBytesPerMarkWord, 'y');
      expectMarks(indexer, row, "row " + row.substr(0, 20));
    }
  }
}

TEST(BlockIndex, RandomBlocksMatchPortable) {
  std::mt19937 random(1214);
  const char often[] = {'/', '\n', '\0', '\r', '\x1a', 'a', '.', '9'};
  for (const BlockIndexer& indexer : runnableIndexers()) {
    for (unsigned round = 0; round < 400; ++round) {
      std::string block(kBytesPerMarkWord * (1 + random() % 8), 'a');
      for (char& c : block) {
        // A rare 0x1A keeps most blocks without one.
        c = round % 2 == 0 ? often[random() % (sizeof often - 1)] : static_cast<char>(random());
        if (c == '\x1a' && random() % 16 != 0) c = 'z';
      }
      expectMarks(indexer, block, "round " + std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace kakolink

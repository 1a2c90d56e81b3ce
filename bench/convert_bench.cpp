// Time per piece of the conversion alone, without files: the pieces of the
// benchmark input, converted in memory one after another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/archive_link.h"

namespace {

std::vector<std::string> loadPieces() {
  std::vector<std::string> pieces;
  std::FILE* file = std::fopen("uho.txt", "rb");
  if (file == nullptr) return pieces;
  char line[kakolink::kReadBufferSize];
  while (pieces.size() < 10000 && std::fgets(line, sizeof line, file) != nullptr) {
    std::string piece(line);
    if (piece.size() >= 2 && piece[piece.size() - 2] == '\r') piece.erase(piece.size() - 2, 1);
    pieces.push_back(piece);
  }
  std::fclose(file);
  return pieces;
}

void convertPieces(benchmark::State& state) {
  const std::vector<std::string> pieces = loadPieces();
  if (pieces.empty()) {
    state.SkipWithError("no uho.txt in the working folder");
    return;
  }
  char record[kakolink::kRecordRoom];
  std::size_t length = 0;
  for (auto _ : state) {
    for (const std::string& piece : pieces) {
      benchmark::DoNotOptimize(kakolink::convertLine(kakolink::TextSpan{piece.data(), piece.size()},
                                                     false, record, &length));
      benchmark::DoNotOptimize(record[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pieces.size()));
}
BENCHMARK(convertPieces);

}  // namespace

BENCHMARK_MAIN();

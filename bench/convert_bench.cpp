// Time per piece of the conversion alone, without files: the pieces of the
// benchmark input, scanned and converted in memory one after another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/archive_link.h"

namespace {

// Each piece with the slack the conversion may read past it.
struct StoredPiece {
  std::string bytes;
  std::size_t length;
};

std::vector<StoredPiece> loadPieces() {
  std::vector<StoredPiece> pieces;
  std::FILE* file = std::fopen("uho.txt", "rb");
  if (file == nullptr) return pieces;
  char line[kakolink::kReadBufferSize];
  while (pieces.size() < 10000 && std::fgets(line, sizeof line, file) != nullptr) {
    std::string piece(line);
    if (piece.size() >= 2 && piece[piece.size() - 2] == '\r') piece.erase(piece.size() - 2, 1);
    const std::size_t length = piece.size();
    pieces.push_back(StoredPiece{piece + std::string(kakolink::kPieceSlack, '\0'), length});
  }
  std::fclose(file);
  return pieces;
}

void convertPieces(benchmark::State& state) {
  const std::vector<StoredPiece> pieces = loadPieces();
  if (pieces.empty()) {
    state.SkipWithError("no uho.txt in the working folder");
    return;
  }
  char record[kakolink::kRecordRoom];
  std::size_t length = 0;
  for (auto _ : state) {
    for (const StoredPiece& piece : pieces) {
      const kakolink::Piece scanned =
          kakolink::makePiece(kakolink::TextSpan{piece.bytes.data(), piece.length}, false);
      benchmark::DoNotOptimize(kakolink::convertLine(scanned, record, &length));
      benchmark::DoNotOptimize(record[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pieces.size()));
}
BENCHMARK(convertPieces);

}  // namespace

BENCHMARK_MAIN();

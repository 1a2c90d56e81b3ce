// Time per piece of reading and conversion alone, without files: the first
// lines of the benchmark input, read from memory in pieces and converted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "conversion/archive_link.h"
#include "reading/text_input.h"

namespace {

// The first 10,000 lines of uho.txt in the working folder.
std::string loadLines() {
  std::string bytes;
  std::FILE* file = std::fopen("uho.txt", "rb");
  if (file == nullptr) return bytes;
  int c;
  for (int lines = 0; lines < 10000 && (c = std::fgetc(file)) != EOF;) {
    bytes += static_cast<char>(c);
    if (c == '\n') ++lines;
  }
  std::fclose(file);
  return bytes;
}

struct MemorySource {
  const std::string* bytes;
  std::size_t served;
};

long readMemory(void* source, char* buffer, std::size_t capacity) {
  auto* memory = static_cast<MemorySource*>(source);
  const std::size_t count = std::min(capacity, memory->bytes->size() - memory->served);
  memory->bytes->copy(buffer, count, memory->served);
  memory->served += count;
  return static_cast<long>(count);
}

// The input block is large: it lives outside the stack.
kakolink::TextInput gInput;

void convertPieces(benchmark::State& state) {
  const std::string bytes = loadLines();
  if (bytes.empty()) {
    state.SkipWithError("no uho.txt in the working folder");
    return;
  }
  char record[kakolink::kRecordRoom];
  std::size_t length = 0;
  kakolink::OddReason reason;
  std::int64_t pieces = 0;
  for (auto _ : state) {
    MemorySource source{&bytes, 0};
    kakolink::initTextInput(&gInput, readMemory, &source);
    kakolink::Piece piece;
    while (kakolink::readPiece(&gInput, &piece) == kakolink::PieceRead::kPiece) {
      benchmark::DoNotOptimize(kakolink::convertLine(piece, record, &length, &reason));
      benchmark::DoNotOptimize(record[0]);
      ++pieces;
    }
  }
  state.SetItemsProcessed(pieces);
}
BENCHMARK(convertPieces);

}  // namespace

BENCHMARK_MAIN();

#include "run/run_step.h"

#include <cstddef>

#include "conversion/archive_link.h"

namespace kakolink {

// The room reserveBytes gives is at most one block.
static_assert(kRecordRoom <= kFileBlockSize, "a record's room fits in a block");

RunStep convertNext(TextInput* input, BlockWriter* records, Piece* piece, OddReason* reason) {
  switch (readPiece(input, piece)) {
    case PieceRead::kPiece:
      break;
    case PieceRead::kOver:
      return RunStep::kInputOver;
    case PieceRead::kNeedBytes:
      return RunStep::kNeedBytes;
  }
  // The record is built in place, at the end of the buffered output; the
  // block may be written out to make room, and that write may fail.
  char* record = reserveBytes(records, kRecordRoom);
  std::size_t recordLength = 0;
  switch (convertLine(*piece, record, &recordLength, reason)) {
    case LineOutcome::kRecord:
      commitBytes(records, recordLength);
      return RunStep::kRecord;
    case LineOutcome::kOddKey:
      return RunStep::kOddLine;
    case LineOutcome::kBlank:
      break;
  }
  return RunStep::kBlank;
}

}  // namespace kakolink

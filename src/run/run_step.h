// One step of a run, the loop of every front end: the next piece of the
// input converted, its record written. The program, the page and the fuzzer
// all go through it and only act on what each step gave: a message for an
// odd line, the line passed on, more bytes handed over, the end.
#pragma once

#include "common/piece.h"
#include "conversion/odd_reason.h"
#include "reading/text_input.h"
#include "writing/block_writer.h"

namespace kakolink {

enum class RunStep {
  kRecord,     // the piece's record is written to the records
  kOddLine,    // the piece is not an address: no record
  kBlank,      // the piece is blank, passed over without a word
  kNeedBytes,  // the input's source has no byte yet: step again once it has
  kInputOver,  // the input is exhausted; the records are not yet flushed
};

// Reads the next piece of `input` into `piece` and converts it, writing its
// record to `records`. The piece stays valid until the next step. With
// kOddLine, *reason says why the piece is odd.
RunStep convertNext(TextInput* input, BlockWriter* records, Piece* piece, OddReason* reason);

}  // namespace kakolink

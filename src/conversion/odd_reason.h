// Why a piece of input gives no record: one reason for each check of the
// conversion that can fail, named by the check that finds it. Each odd
// piece has exactly one, the first check it fails, in the order below.
#pragma once

namespace kakolink {

enum class OddReason : unsigned char {
  kFields,    // fewer than six fields
  kHost,      // a host over kMaxHostLength bytes
  kBoard,     // a board over kMaxBoardLength bytes
  kDots,      // a host made only of dots: no server name
  kCut,       // the key's digits (kMaxKeyDigits at most: more are a large
              // key) run to a cut at kMaxPieceLength bytes that a digit
              // follows (or a read error): the key goes on past it
  kNoKey,     // the key is zero: no digit after its field's blanks and sign,
              // or only zeros
  kSigned,    // a "-" stands before the key's digits
  kShortKey,  // fewer than ten digits, and not nine starting with 9
  kLargeKey,  // above kLargestKey
};

inline constexpr int kOddReasonCount = static_cast<int>(OddReason::kLargeKey) + 1;

// A short, stable ASCII name for each reason, by its value: what the page
// and the tests call it.
inline constexpr const char* kOddReasonNames[kOddReasonCount] = {
    "fields", "host", "board", "dots", "cut", "key", "sign", "short", "large",
};

}  // namespace kakolink

// The console messages, each in the three encodings a console may need:
// Shift_JIS (code page 932) bytes, the text as written everywhere but on a
// terminal that would show them as garbage; UTF-8 for a UTF-8 terminal; and
// UTF-16 for a Windows console. All are stored as escapes, so that the
// source encoding of this file never matters, and none holds its line
// break.
#pragma once

#include <cstddef>

namespace kakolink {

// Keeps the console texts as compile-time constants, so nothing has to be built or converted at
// run time. Each wording is stored as three named arrays, one per encoding; text() turns an array
// into a pointer and a length, and a ConsoleMessage joins the three, from which the writer takes
// the one that matches its ConsoleEncoding. These views own nothing and stay valid for the whole
// run, because the arrays have static storage. A change of wording has to be made in all three
// arrays of a message.
template <typename Char>
struct EncodedText {
  const Char* data;
  // Counted in units of Char, not in characters: the 20 characters of the odd-key warning are 40
  // in Shift_JIS, 60 in UTF-8 and 20 in UTF-16.
  std::size_t length;
};

// How messages are written to the console: as Shift_JIS bytes, as UTF-8
// bytes, or as UTF-16 code units in the machine's order.
enum class ConsoleEncoding { kShiftJis, kUtf8, kUtf16 };

// Filled by position. The first two members have the same type, so swapping them would still
// compile and put the wrong bytes on the console; only a misplaced UTF-16 text is rejected.
struct ConsoleMessage {
  // The second byte of a character may fall in the ASCII range, as in \x81\x5b, so these bytes
  // cannot be searched or cut like ASCII text.
  EncodedText<char> shiftJis;
  EncodedText<char> utf8;
  EncodedText<char16_t> utf16;
};

// A literal as a text, without its terminator.
template <typename Char, std::size_t N>
constexpr EncodedText<Char> text(const Char (&literal)[N]) {
  // N is deduced from the array and includes the closing NUL: "uho.txt" has N = 8 and gives length
  // 7. A plain pointer does not match the parameter, so a length cannot be lost unnoticed.
  return EncodedText<Char>{literal, N - 1};
}

// "uho.txtのファイルオープンに失敗したんです＞＜"
inline constexpr char kMsgInputOpenFailedShiftJis[] =
    "uho.txt"
    "\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84"
    "\x81\x83";
// Plain char escapes rather than a u8 literal, whose char8_t elements would not fit
// EncodedText<char>. The file name is spelled out here, apart from kInputFileName, so a renamed
// input must be changed in both places.
inline constexpr char kMsgInputOpenFailedUtf8[] =
    "uho.txt"
    "\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\xaa"
    "\xe3\x83\xbc\xe3\x83\x97\xe3\x83\xb3\xe3\x81\xab\xe5\xa4\xb1\xe6\x95\x97"
    "\xe3\x81\x97\xe3\x81\x9f\xe3\x82\x93\xe3\x81\xa7\xe3\x81\x99\xef\xbc\x9e"
    "\xef\xbc\x9c";
// Every character here fits one 16-bit unit, so 7 units of file name and 19 of Japanese text make
// 26.
inline constexpr char16_t kMsgInputOpenFailedUtf16[] =
    u"uho.txt"
    u"\u306e\u30d5\u30a1\u30a4\u30eb\u30aa\u30fc\u30d7\u30f3\u306b\u5931"
    u"\u6557\u3057\u305f\u3093\u3067\u3059\uff1e\uff1c";

// "yaranaika.txtのファイルオープンに失敗したんです＞＜"
inline constexpr char kMsgOutputOpenFailedShiftJis[] =
    "yaranaika.txt"
    "\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84"
    "\x81\x83";
inline constexpr char kMsgOutputOpenFailedUtf8[] =
    "yaranaika.txt"
    "\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\xaa"
    "\xe3\x83\xbc\xe3\x83\x97\xe3\x83\xb3\xe3\x81\xab\xe5\xa4\xb1\xe6\x95\x97"
    "\xe3\x81\x97\xe3\x81\x9f\xe3\x82\x93\xe3\x81\xa7\xe3\x81\x99\xef\xbc\x9e"
    "\xef\xbc\x9c";
inline constexpr char16_t kMsgOutputOpenFailedUtf16[] =
    u"yaranaika.txt"
    u"\u306e\u30d5\u30a1\u30a4\u30eb\u30aa\u30fc\u30d7\u30f3\u306b\u5931"
    u"\u6557\u3057\u305f\u3093\u3067\u3059\uff1e\uff1c";

// "スレッドキーが変ですので、確認して下さい"
inline constexpr char kMsgOddThreadKeyShiftJis[] =
    "\x83\x58\x83\x8c\x83\x62\x83\x68\x83\x4c\x81\x5b\x82\xaa\x95\xcf\x82\xc5"
    "\x82\xb7\x82\xcc\x82\xc5\x81\x41\x8a\x6d\x94\x46\x82\xb5\x82\xc4\x89\xba"
    "\x82\xb3\x82\xa2";
inline constexpr char kMsgOddThreadKeyUtf8[] =
    "\xe3\x82\xb9\xe3\x83\xac\xe3\x83\x83\xe3\x83\x89\xe3\x82\xad\xe3\x83\xbc"
    "\xe3\x81\x8c\xe5\xa4\x89\xe3\x81\xa7\xe3\x81\x99\xe3\x81\xae\xe3\x81\xa7"
    "\xe3\x80\x81\xe7\xa2\xba\xe8\xaa\x8d\xe3\x81\x97\xe3\x81\xa6\xe4\xb8\x8b"
    "\xe3\x81\x95\xe3\x81\x84";
inline constexpr char16_t kMsgOddThreadKeyUtf16[] =
    u"\u30b9\u30ec\u30c3\u30c9\u30ad\u30fc\u304c\u5909\u3067\u3059\u306e"
    u"\u3067\u3001\u78ba\u8a8d\u3057\u3066\u4e0b\u3055\u3044";

// "yaranaika.txtへの書き込みに失敗したんです＞＜"
inline constexpr char kMsgOutputWriteFailedShiftJis[] =
    "yaranaika.txt"
    "\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84\x81\x83";
inline constexpr char kMsgOutputWriteFailedUtf8[] =
    "yaranaika.txt"
    "\xe3\x81\xb8\xe3\x81\xae\xe6\x9b\xb8\xe3\x81\x8d\xe8\xbe\xbc\xe3\x81\xbf"
    "\xe3\x81\xab\xe5\xa4\xb1\xe6\x95\x97\xe3\x81\x97\xe3\x81\x9f\xe3\x82\x93"
    "\xe3\x81\xa7\xe3\x81\x99\xef\xbc\x9e\xef\xbc\x9c";
inline constexpr char16_t kMsgOutputWriteFailedUtf16[] =
    u"yaranaika.txt"
    u"\u3078\u306e\u66f8\u304d\u8fbc\u307f\u306b\u5931\u6557\u3057\u305f"
    u"\u3093\u3067\u3059\uff1e\uff1c";

// "uho.txtの読み込みに失敗したんです＞＜"
inline constexpr char kMsgInputReadFailedShiftJis[] =
    "uho.txt"
    "\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84\x81\x83";
inline constexpr char kMsgInputReadFailedUtf8[] =
    "uho.txt"
    "\xe3\x81\xae\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x81\xbf\xe3\x81\xab"
    "\xe5\xa4\xb1\xe6\x95\x97\xe3\x81\x97\xe3\x81\x9f\xe3\x82\x93\xe3\x81\xa7"
    "\xe3\x81\x99\xef\xbc\x9e\xef\xbc\x9c";
inline constexpr char16_t kMsgInputReadFailedUtf16[] =
    u"uho.txt"
    u"\u306e\u8aad\u307f\u8fbc\u307f\u306b\u5931\u6557\u3057\u305f\u3093"
    u"\u3067\u3059\uff1e\uff1c";

inline constexpr ConsoleMessage kMsgInputOpenFailed = {text(kMsgInputOpenFailedShiftJis),
                                                       text(kMsgInputOpenFailedUtf8),
                                                       text(kMsgInputOpenFailedUtf16)};
inline constexpr ConsoleMessage kMsgOutputOpenFailed = {text(kMsgOutputOpenFailedShiftJis),
                                                        text(kMsgOutputOpenFailedUtf8),
                                                        text(kMsgOutputOpenFailedUtf16)};
// Goes with LineOutcome::kOddKey. The fuzz target expects exactly these Shift_JIS bytes and one LF
// for each odd piece, so a line break added to the text would break that check.
inline constexpr ConsoleMessage kMsgOddThreadKey = {
    text(kMsgOddThreadKeyShiftJis), text(kMsgOddThreadKeyUtf8), text(kMsgOddThreadKeyUtf16)};
inline constexpr ConsoleMessage kMsgOutputWriteFailed = {text(kMsgOutputWriteFailedShiftJis),
                                                         text(kMsgOutputWriteFailedUtf8),
                                                         text(kMsgOutputWriteFailedUtf16)};
inline constexpr ConsoleMessage kMsgInputReadFailed = {text(kMsgInputReadFailedShiftJis),
                                                       text(kMsgInputReadFailedUtf8),
                                                       text(kMsgInputReadFailedUtf16)};

}  // namespace kakolink

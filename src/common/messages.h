// The console messages, as Shift_JIS (code page 932) bytes without
// their line break. They are stored as byte escapes so that the source
// encoding of this file never matters.
#pragma once

#include <cstddef>

namespace kakolink {

struct ConsoleMessage {
  const char* bytes;
  std::size_t length;
};

// "uho.txtのファイルオープンに失敗したんです＞＜"
inline constexpr char kMsgInputOpenFailedBytes[] =
    "uho.txt"
    "\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84"
    "\x81\x83";

// "yaranaika.txtのファイルオープンに失敗したんです＞＜"
inline constexpr char kMsgOutputOpenFailedBytes[] =
    "yaranaika.txt"
    "\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84"
    "\x81\x83";

// "スレッドキーが変ですので、確認して下さい"
inline constexpr char kMsgOddThreadKeyBytes[] =
    "\x83\x58\x83\x8c\x83\x62\x83\x68\x83\x4c\x81\x5b\x82\xaa\x95\xcf\x82\xc5"
    "\x82\xb7\x82\xcc\x82\xc5\x81\x41\x8a\x6d\x94\x46\x82\xb5\x82\xc4\x89\xba"
    "\x82\xb3\x82\xa2";

// "yaranaika.txtへの書き込みに失敗したんです＞＜"
inline constexpr char kMsgOutputWriteFailedBytes[] =
    "yaranaika.txt"
    "\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84\x81\x83";

// "uho.txtの読み込みに失敗したんです＞＜"
inline constexpr char kMsgInputReadFailedBytes[] =
    "uho.txt"
    "\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xbd\x82\xf1\x82\xc5\x82\xb7\x81\x84\x81\x83";

inline constexpr ConsoleMessage kMsgInputOpenFailed = {
    kMsgInputOpenFailedBytes, sizeof kMsgInputOpenFailedBytes - 1};
inline constexpr ConsoleMessage kMsgOutputOpenFailed = {
    kMsgOutputOpenFailedBytes, sizeof kMsgOutputOpenFailedBytes - 1};
inline constexpr ConsoleMessage kMsgOddThreadKey = {
    kMsgOddThreadKeyBytes, sizeof kMsgOddThreadKeyBytes - 1};
inline constexpr ConsoleMessage kMsgOutputWriteFailed = {
    kMsgOutputWriteFailedBytes, sizeof kMsgOutputWriteFailedBytes - 1};
inline constexpr ConsoleMessage kMsgInputReadFailed = {
    kMsgInputReadFailedBytes, sizeof kMsgInputReadFailedBytes - 1};

}  // namespace kakolink

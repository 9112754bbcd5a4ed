// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the reader of measured curves (UTF-8). Each "%s" is filled in
// order; the line number comes first where a line is named.
#pragma once

namespace tsc::text {

inline constexpr char kCurveFileNotNumber[] = "%s 行目: '%s' は数値ではありません";
inline constexpr char kCurveFileNotFinite[] =
    "%s 行目: '%s' は有限の数ではありません（NaN、無限大、倍精度を超える数は読めません）";
inline constexpr char kCurveFileColumnCount[] =
    "%s 行目: 列が %s 個あります（温度と信号の 2 列にして下さい）";
inline constexpr char kCurveFileTemperatureNotPositive[] = "%s 行目: 温度 '%s' は 0 K 以下です";
inline constexpr char kCurveFileRepeatedTemperature[] = "%s 行目: 温度 '%s' は %s 行目と同じです";
inline constexpr char kCurveFileTooFewPoints[] =
    "データの点が %s 個しかありません（%s 個以上必要です）";
inline constexpr char kCurveFileTooLarge[] =
    "ファイルが大きすぎます（%s バイトまで読めます）";
inline constexpr char kCurveFileCelsiusResultFile[] =
    "計算結果のファイルの温度はケルビンです。摂氏としては読めません";
// A file's name before the reader's message: "<file>: <message>".
inline constexpr char kCurveFileMessage[] = "%s: %s";

}  // namespace tsc::text

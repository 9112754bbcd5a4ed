// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's choice of a record in an instrument's file (Risø
// BIN/BINX, lexsyg XSYG, XLUM), UTF-8. Each "%s" is filled in order.
#pragma once

namespace tsc::text {

inline constexpr char kRecordChoiceCaption[] = "レコードの選択";
inline constexpr char kRecordChoicePrompt[] =
    "%s には %s 個のレコードがあり、そのうち TL は %s 個です。解析する TL のレコードを選んで下さい。";
inline constexpr char kRecordChoicePromptSeveral[] =
    "%s には %s 個のレコードがあり、そのうち TL は %s 個です。加える TL のレコードを選んで下さい"
    "（Ctrl や Shift を押しながらで複数選べます）。";
// The columns of the record list.
inline constexpr char kRecordColumnNumber[] = "番号";
inline constexpr char kRecordColumnType[] = "種類";
inline constexpr char kRecordColumnPosition[] = "位置";
inline constexpr char kRecordColumnRun[] = "ラン";
inline constexpr char kRecordColumnSet[] = "セット";
inline constexpr char kRecordColumnSample[] = "試料";
inline constexpr char kRecordColumnPoints[] = "点数";
inline constexpr char kRecordColumnDose[] = "照射時間 [s]";
inline constexpr char kRecordColumnRate[] = "昇温速度 [K/s]";
// A record's curve as the window names it: the file, then the record.
inline constexpr char kRecordCurveName[] = "%s レコード %s";
inline constexpr char kRecordHasNoTl[] = "%s には TL のレコードがありません（レコードは %s 個）。";
// What the reading changed of an instrument's curve.
inline constexpr char kRecordMergedNote[] =
    "同じ温度の点 %s 個をまとめ（信号は平均）、温度が戻った点 %s 個を除きました。";

}  // namespace tsc::text

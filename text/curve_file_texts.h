// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the reader of measured curves (UTF-8). Each "{}" is filled in
// order; the line number comes first where a line is named.
#pragma once

namespace tsc::text {

inline constexpr char kCurveFileNotNumber[] = "{} 行目: '{}' は数値ではありません";
inline constexpr char kCurveFileNotFinite[] =
    "{} 行目: '{}' は有限の数ではありません（NaN、無限大、倍精度を超える数は読めません）";
inline constexpr char kCurveFileColumnCount[] =
    "{} 行目: 列が {} 個あります（温度と信号の 2 列にして下さい）";
inline constexpr char kCurveFileTemperatureNotPositive[] = "{} 行目: 温度 '{}' は 0 K 以下です";
inline constexpr char kCurveFileRepeatedTemperature[] = "{} 行目: 温度 '{}' は {} 行目と同じです";
inline constexpr char kCurveFileTooFewPoints[] =
    "データの点が {} 個しかありません（{} 個以上必要です）";
inline constexpr char kCurveFileTooLarge[] = "ファイルが大きすぎます（{} バイトまで読めます）";
// The header named the temperature's unit, and the read followed it.
inline constexpr char kCurveFileCelsiusFromHeader[] =
    "注意: 見出しが温度の単位を °C としているため、温度を °C として読みました";
inline constexpr char kCurveFileKelvinFromHeader[] =
    "注意: 見出しが温度の単位を K としているため、°C の指定によらず温度を K として読みました";
inline constexpr char kCurveFileCelsiusResultFile[] =
    "計算結果のファイルの温度はケルビンです。摂氏としては読めません";
inline constexpr char kCurveFileBadHeaderRate[] =
    "{} 行目: ヘッダーの昇温率 '{}' は使えません（K/s にしても 0 にならない正の数でなければなりません）";
inline constexpr char kCurveFileBadUtf16[] =
    "UTF-16 の印（BOM）で始まりますが、UTF-16 として読めません（UTF-8 か Shift_JIS で保存して下さい）";
inline constexpr char kCurveFileUtf16WithoutBom[] =
    "UTF-16 で保存されたファイルのようです（BOM なしは読めません。UTF-8 か Shift_JIS、または BOM 付きの UTF-16 で保存して下さい）";
// Why a file could not be opened, after the calculator's own message.
inline constexpr char kCurveFileOpenReason[] = "{}（{}）";
inline constexpr char kOpenReasonMissing[] = "ファイルがありません";
inline constexpr char kOpenReasonDenied[] = "読む権限がありません";
inline constexpr char kOpenReasonFolder[] = "フォルダです";
inline constexpr char kOpenReasonNotFolder[] = "パスの途中がフォルダではありません";
inline constexpr char kOpenReasonNameTooLong[] = "名前が長すぎます";
inline constexpr char kOpenReasonLoop[] = "シンボリックリンクが循環しています";
inline constexpr char kOpenReasonTooManyFiles[] = "開いているファイルが多すぎます";
inline constexpr char kOpenReasonIo[] = "読み取りエラーです";
// errno and the system's own (English) words for it.
inline constexpr char kOpenReasonOther[] = "システムのエラー {}: {}";
// A file's name before the reader's message: "<file>: <message>".
inline constexpr char kCurveFileMessage[] = "{}: {}";

}  // namespace tsc::text

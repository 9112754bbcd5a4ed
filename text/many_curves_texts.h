// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of tsc-cli about the records of instrument files and about runs
// of many curves (UTF-8). Each "{}" is filled in order by fmt.
#pragma once

namespace tsc::text {

// --record's value (exit code 2). "{}" is the value as typed.
inline constexpr char kRecordBadSelection[] =
    "--record の値 '{}' が読めません（レコードの番号、範囲、tl をコンマで区切って下さい: 3,5,9-12、tl）";
inline constexpr char kRecordReversedRange[] =
    "--record の範囲 '{}' は始めが終わりより大きくなっています";
// "{}": the limit.
inline constexpr char kRecordTooManyItems[] = "--record の項目が {} 個を超えます";
inline constexpr char kRecordOneOnly[] =
    "records の --record にはレコードの番号を一つだけ指定して下さい（'{}'）";

// The records of a file asked for (exit code 1). "{}": the file, then the
// rest as said.
inline constexpr char kRecordPastEnd[] = "{}: レコード {} はありません（レコードは 1 から {} まで）";
inline constexpr char kRecordNoTl[] = "{}: TL のレコードがありません（レコード {} 個: {}）";
inline constexpr char kRecordChooseTl[] =
    "{}: TL のレコードが {} 個あります。--record で選んで下さい（番号、3,5,9-12、または tl で全部）:";
// One TL record of the list above: number, position, run, set, points,
// irradiation time.
inline constexpr char kRecordListLine[] = "  レコード {}: 位置 {}、ラン {}、セット {}、{} 点、照射時間 {} s";
// "{}": how many more records the list leaves out.
inline constexpr char kRecordListMore[] = "  ほかに {} 個";
inline constexpr char kRecordNotInstrument[] =
    "{}: --record は測定装置のファイル（BIN、BINX、XSYG、XLUM）にだけ使えます";
inline constexpr char kRecordNotCurve[] = "{}: レコード {} は TL の曲線ではありません（{}）";

// A note of a curve read from an instrument's record (or a CSV with
// --merge-repeated): "{}" the points merged, then those dropped.
inline constexpr char kRecordMergedPoints[] =
    "同じ温度の点 {} 個をまとめ（信号は平均）、温度が戻った点 {} 個を除きました";
// "{}": the points left, the fewest the analysis takes.
inline constexpr char kRecordTooFewAfterMerge[] =
    "同じ温度の点をまとめると {} 点になり、少なすぎます（{} 点以上必要です）";
// A record's curve among several (heating-rate, fit --global), as the
// window names it: the file, then the record.
inline constexpr char kRecordSourceLabel[] = "{} レコード {}";
// The same before the note in a one-curve report: the record.
inline constexpr char kRecordNoteOfRecord[] = "レコード {}: {}";

// The table of many curves.
inline constexpr char kManyCurvesProgress[] = "\r曲線 {} / {} を解析しました";
inline constexpr char kManyCurvesOneOnly[] =
    "{} は曲線が一つのときだけ使えます（曲線が {} 個あります）";
inline constexpr char kTsdcOneCurveAFile[] =
    "{}: tsdc はファイル 1 つから曲線を 1 つ読みます（--record で {} 個選ばれています）";
inline constexpr char kManyCurvesTooMany[] = "曲線が {} 個あり、上限の {} 個を超えます";

// The records listing's header.
inline constexpr char kRecordsFormat[] = "形式: {}、レコード {} 個";

}  // namespace tsc::text

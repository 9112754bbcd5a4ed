// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the calculation, listings, messages and result files.
// UTF-8 here; converted to code page 932 where the program writes files.
#pragma once

namespace tsc::text {

// Messages of the failures a command can raise ("%s" is replaced).
inline constexpr char kConvertError[] = "'%s' は浮動小数点数ではありません";
inline constexpr char kOverflow[] = "浮動小数点数のオーバーフロー";
inline constexpr char kZeroDivide[] = "0 による浮動小数点数除算";
inline constexpr char kInvalidOp[] = "不正な浮動小数点数演算命令";
inline constexpr char kFCreateError[] = "ファイル %s を作成できません";
inline constexpr char kWriteError[] = "ストリームへの書き込みエラー";
inline constexpr char kFOpenError[] = "ファイル %s は開けません";
inline constexpr char kInvalidOperation[] = "文字列の大きさが メモ の制限を越えました";

// Temperature checks (warning boxes).
inline constexpr char kWarningCaption[] = "エラー";
inline constexpr char kNegativeTemperature[] = "絶対温度は正の値しかとり得ません";
inline constexpr char kTemperatureOrder[] = "開始温度と終了温度の大小関係が違います";

// Refusals of runs that could not end or would take too long.
inline constexpr char kIntegStepNotPositive[] = "積分精度は正の値でなければなりません";
inline constexpr char kTempStepNotPositive[] = "温度間隔は正の値でなければなりません";
inline constexpr char kIntegStepAbsorbed[] =
    "積分精度が温度に比べて小さすぎるため、温度が進みません";
inline constexpr char kTempStepAbsorbed[] =
    "温度間隔が温度に比べて小さすぎるため、温度が進みません";
inline constexpr char kEndTempTooLarge[] =
    "終了温度が大きすぎます（2147483647 K 以下にして下さい）";
inline constexpr char kTooManySamples[] =
    "積分の点数が多すぎます（温度範囲÷積分精度を 1 億以下にして下さい）";
inline constexpr char kTooManyTemperatures[] =
    "計算する温度の数が多すぎます（温度範囲÷温度間隔を 10 万以下にして下さい）";
inline constexpr char kTooManySweepSteps[] =
    "温度間隔が小さすぎます（終了温度÷温度間隔を 1 億以下にして下さい）";

// The exponential's overflow report ("%s: %s error" with "exp", "OVERFLOW").
inline constexpr char kExpOverflow[] = "exp: OVERFLOW error";

// Listing lines.
inline constexpr char kTitleLine[] = "入力したパラメータ";
inline constexpr char kLabelEt[] = "　・活性化エネルギー Et =";
inline constexpr char kLabelNu[] = "　・脱出周波数 νt =";
inline constexpr char kLabelNt[] = "　・トラップの面密度 Nt =";
inline constexpr char kLabelTo[] = "　・開始温度 To =";
inline constexpr char kLabelTe[] = "　・終了温度 Te =";
inline constexpr char kLabelBeta[] = "　・昇温率 β =";
inline constexpr char kLabelS[] = "　・電極面積 S =";
inline constexpr char kLabelPrecision[] = "　・積分精度 =";
inline constexpr char kColumnHeader[] = "温度 [K]   放出電流Itsc";
inline constexpr char kLabelPeakTemp[] = "　・ピーク温度 Tpeak =";
inline constexpr char kLabelPeakCurrent[] = "　・ピーク電流 Ipeak =";

// Captions of the peak-current field per unit (second character U+FF0D).
inline constexpr char kPeakCurrentCaptionA[] = "ピ－ク電流 [ A ]";
inline constexpr char kPeakCurrentCaptionMA[] = "ピ－ク電流 [ mA ]";
inline constexpr char kPeakCurrentCaptionUA[] = "ピ－ク電流 [ μA ]";
inline constexpr char kPeakCurrentCaptionNA[] = "ピ－ク電流 [ nA ]";
inline constexpr char kPeakCurrentCaptionPA[] = "ピ－ク電流 [ pA ]";
inline constexpr char kUnitUA[] = "[ μA ]";

}  // namespace tsc::text

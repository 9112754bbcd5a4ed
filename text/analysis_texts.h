// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the analysis of measured and modelled curves.
#pragma once

namespace tsc::text {

// Names of the kinetic orders a peak's shape suggests.
inline constexpr char kOrderFirst[] = "1次";
inline constexpr char kOrderSecond[] = "2次";
inline constexpr char kOrderGeneral[] = "一般次数";
inline constexpr char kOrderUnclear[] = "不明";

// Parameters of a model refused.
inline constexpr char kModelEnergyNotPositive[] = "活性化エネルギーは正の値でなければなりません";
inline constexpr char kModelFactorNotPositive[] = "頻度因子は正の値でなければなりません";
inline constexpr char kModelDensityNotPositive[] = "トラップ密度は正の値でなければなりません";
inline constexpr char kModelNotKineticOrder[] =
    "このモデルは 1 次・2 次・一般次数のいずれでもありません";
inline constexpr char kModelOrderNotAboveOne[] = "一般次数の次数 b は 1 より大きくなければなりません";
inline constexpr char kModelStartNegative[] = "開始温度は 0 K 以上でなければなりません";
inline constexpr char kModelRateNotPositive[] = "昇温速度は正の値でなければなりません";
inline constexpr char kModelPeakBelowStart[] = "ピークが開始温度より低い所にあります";
inline constexpr char kModelNoLowHalf[] =
    "開始温度でピークの半分を超えているため低温側の半値温度がありません";
inline constexpr char kModelPeakNotFound[] = "モデルのピークが求まりません";

// Input curves a method cannot use.
inline constexpr char kCurveLengthsDiffer[] = "温度と信号の点数が異なります";
inline constexpr char kCurveNotFinite[] = "曲線に数値でない値（NaN または無限大）があります";
inline constexpr char kCurveTemperatureNotPositive[] = "絶対温度は正の値しかとり得ません";
inline constexpr char kCurveNotIncreasing[] = "温度が昇順に並んでいません";
// The curve's span, the least; the highest temperature, the most (both in K).
inline constexpr char kCurveSpanTooNarrow[] =
    "曲線の温度の幅が {} K しかなく、ピークの形を読み取れません（{} K 以上必要です）";
inline constexpr char kCurveTemperatureTooHigh[] =
    "温度 {} K は測定の温度として高すぎます（{} K まで）";
inline constexpr char kRangeInvalid[] = "温度範囲の指定が正しくありません（下限 < 上限）";
// The number of points needed, then the number found.
inline constexpr char kTooFewPeakPoints[] =
    "ピークの解析には {} 点以上が必要です（範囲内は {} 点）";
inline constexpr char kAreaNotPositive[] = "電極面積は正の値でなければなりません";
inline constexpr char kUnitFactorNotPositive[] = "電流の単位の倍率は正の値でなければなりません";
inline constexpr char kSignalOutOfRange[] =
    "信号の値が大きすぎて計算できません（単位を変えて下さい）";
// The charge or trap density beyond a double: named, not taken for the signal.
inline constexpr char kChargeOutOfRange[] =
    "電荷が大きすぎて表せません（昇温率が小さすぎるか、電流の単位が違います）";
inline constexpr char kTrapDensityOutOfRange[] =
    "トラップ密度が大きすぎて表せません（電極面積 {} mm2 か昇温率が小さすぎます）";
inline constexpr char kPeakNotPositive[] = "ピークの高さが正ではありません";
inline constexpr char kNoLowHalf[] = "低温側で信号がピークの半分まで下がりません（範囲を広げて下さい）";
inline constexpr char kNoHighHalf[] = "高温側で信号がピークの半分まで下がりません（範囲を広げて下さい）";

// Chen's method.
inline constexpr char kChenNeedsPeak[] = "ピークの形が求まっていないため Chen の方法は使えません";
inline constexpr char kChenEnergyNotPositive[] =
    "Chen の方法で正の活性化エネルギーが得られません（ピークの形が不自然です）";

// Initial rise.
inline constexpr char kFractionInvalid[] = "割合は 0 より大きく 1 以下でなければなりません";
// "{}" is the number of points that qualified.
inline constexpr char kTooFewRisePoints[] =
    "初期立ち上がり法には 4 点以上が必要です（条件を満たす点は {} 点）";
// The first point used already sits well up the peak: the traps have begun
// to empty, and E comes out low (a 1.5 eV peak listed from 450 K: −2.5 %).
inline constexpr char kRiseStartsHigh[] =
    "初期立ち上がりの最初の点 {} K の信号がピークの {} % あり、1 % を超えています。"
    "トラップがすでに減り始めているため E は低めに出ます（曲線をより低温から測るか、範囲を下げてください）";
inline constexpr char kRiseNotRising[] = "初期立ち上がりの区間で信号が温度とともに増えていません";

// Heating-rate method. "{}" is the number of curves.
inline constexpr char kTooFewRates[] = "昇温速度法には 2 本以上の曲線が必要です（{} 本）";
inline constexpr char kRateValuesInvalid[] = "昇温速度とピーク温度は正の値でなければなりません";
inline constexpr char kRatePeaksCoincide[] = "ピーク温度がすべて同じため直線が引けません";
inline constexpr char kRateSlopeNotPositive[] =
    "昇温速度とともにピーク温度が上がっていないため活性化エネルギーが求まりません";
inline constexpr char kRateFactorOutOfRange[] =
    "ピーク温度の変化が小さすぎて頻度因子が求まりません";


// A model whose values leave the range of a double.
inline constexpr char kModelCurveOverflow[] =
    "モデルの値が大きすぎて表せません（トラップ密度か電極面積を小さくするか、電流の単位を大きくして下さい）";


// Heating-rate method without standard errors. "{}" is the number of
// distinct points (rate, peak temperature).
inline constexpr char kRateErrorsNeedThree[] =
    "標準誤差は求まりません：異なる点（昇温速度, ピーク温度）が {} 個しかなく、3 個以上必要です";


// A peak too narrow for its samples. "{}" are the samples above half
// maximum on the low and the high side, "{}" the number needed on each.
inline constexpr char kPeakNotResolved[] =
    "ピークが分解されていません：半値を超える点が低温側 {} 点、高温側 {} 点しかありません"
    "（各側 {} 点以上必要。1 点だけの突出、振動する信号や雑音はピークとして読めません）";
inline constexpr char kPeakNotAlone[] =
    "半値の点の外側でも信号が半値を超えます（他のピークか雑音）。範囲を指定して一つのピークを選んで下さい";


// A curve file that is a pipe, device or socket. "{}" is its name.
inline constexpr char kCurveFileNotRegular[] =
    "{} は通常のファイルではないため読めません（パイプや装置からは読めません）";


// The models beyond the kinetic orders: their own parameter out of range.
inline constexpr char kModelRatioOutOfRange[] =
    "OTOR の再捕獲比 R（An/Am）は 0 以上 1 以下でなければなりません";
inline constexpr char kModelAlphaOutOfRange[] =
    "混合次数の α は 0 より大きく 1 より小さくなければなりません（0 と 1 は一次と二次です）";
inline constexpr char kModelWidthNotPositive[] =
    "エネルギー分布の幅 σE は正の値でなければなりません（0 の幅は一次のモデルです）";

}  // namespace tsc::text

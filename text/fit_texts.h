// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the peak fit (deconvolution): model names, statuses and
// the reasons a fit is refused or marked. UTF-8; each "{}" is filled in turn.
#pragma once

namespace tsc::text {

// Kinetic orders and backgrounds, as tables and the window name them.
inline constexpr char kFitFirstOrder[] = "1 次";
inline constexpr char kFitSecondOrder[] = "2 次";
inline constexpr char kFitGeneralOrder[] = "一般次数";
inline constexpr char kFitOtor[] = "OTOR";
inline constexpr char kFitMixedOrder[] = "混合次数";
inline constexpr char kFitGaussianDepths[] = "ガウス分布（エネルギー）";
inline constexpr char kFitExponentialDepths[] = "指数分布（エネルギー）";
// The same in the window's choice list.
inline constexpr char kOrderFirstChoice[] = "一次";
inline constexpr char kOrderSecondChoice[] = "二次";
inline constexpr char kOrderGeneralChoice[] = "一般";
inline constexpr char kOrderOtorChoice[] = "OTOR";
inline constexpr char kOrderMixedChoice[] = "混合次数";
inline constexpr char kOrderGaussChoice[] = "E のガウス分布";
inline constexpr char kOrderExpDistChoice[] = "E の指数分布";
// The header of the column of b, or of the model's own parameter in its place.
inline constexpr char kColumnOrder[] = "b";
inline constexpr char kColumnRatio[] = "R";
inline constexpr char kColumnAlpha[] = "α";
inline constexpr char kColumnEnergyWidth[] = "σE [eV]";
inline constexpr char kFitBackgroundNone[] = "なし";
inline constexpr char kFitBackgroundLinear[] = "直線";
inline constexpr char kFitBackgroundExponential[] = "指数";
inline constexpr char kFitBackgroundBlackbody[] = "熱放射";
// A background the fit added itself in place of terms too broad to be traps.
inline constexpr char kFitBackgroundAutomatic[] = "（自動）";
inline constexpr char kFitAutomaticBackground[] =
    "E/kTm が {} 未満で 0.3 eV 未満の項（活性化エネルギー {} eV など）や測定範囲の外にある項は"
    "トラップではなくバックグラウンドとみなし、{}のバックグラウンドを自動で加えました";
inline constexpr char kFitBroadTermsToBackground[] =
    "E/kTm が {} 未満で 0.3 eV 未満の項（活性化エネルギー {} eV など）や測定範囲の外にある項は"
    "トラップではなくバックグラウンドとみなし、指定の{}のバックグラウンドに含めました";
// Terms too broad for traps that stayed peaks: a background in their place
// fitted far worse.
inline constexpr char kFitBroadTermsKept[] =
    "活性化エネルギー {} eV の項は E/kTm が {} 未満でトラップとしては幅が広すぎますが、"
    "バックグラウンドに置き換えると一致が大きく悪くなるため残しました。"
    "ピーク数が曲線に対して少ない可能性があります";

// Parameter names with units.
inline constexpr char kFitParamPeakTemperature[] = "ピーク温度 Tm [K]";
inline constexpr char kFitParamPeakHeight[] = "ピーク高さ Im";
inline constexpr char kFitParamEnergy[] = "活性化エネルギー E [eV]";
inline constexpr char kFitParamOrder[] = "次数 b";
inline constexpr char kFitParamRetrappingRatio[] = "再捕獲比 R";
inline constexpr char kFitParamMixedAlpha[] = "混合次数 α";
inline constexpr char kFitParamEnergyWidth[] = "エネルギー分布の幅 σE [eV]";
inline constexpr char kFitParamOffset[] = "バックグラウンド a";
inline constexpr char kFitParamSlope[] = "バックグラウンド傾き";
inline constexpr char kFitParamExpHeight[] = "バックグラウンド指数項";
inline constexpr char kFitParamExpScale[] = "バックグラウンド温度尺度 [K]";
inline constexpr char kFitParamBlackbodyEnergy[] = "熱放射のエネルギー Eb [eV]";

// Status of a finished fit.
inline constexpr char kFitConverged[] = "収束しました";
inline constexpr char kFitNotConverged[] =
    "反復の上限までに収束しませんでした。結果は参考値です";
inline constexpr char kFitCancelled[] = "フィットを中止しました";
inline constexpr char kFitFailed[] = "フィットに失敗しました（計算が発散しました）";

// Refusals before a fit starts.
inline constexpr char kFitNoPeaks[] = "ピークの数は 1 から {} までです";
// Points, parameters, their product, the most.
inline constexpr char kFitTooLarge[] =
    "データ点 {} 個 × パラメータ {} 個 = {} はフィットの上限 {} を超えます"
    "（--range で点を絞るか、ピークを減らして下さい）";
// The peaks tried at most, the points.
inline constexpr char kFitCountCappedByPoints[] =
    "データ点が {1} 個と多いため、ピーク数の自動選択は {0} 個までしか試していません";
inline constexpr char kFitTooFewPoints[] =
    "データ点 {} 個ではパラメータ {} 個を決められません。ピークを減らすか範囲を広げて下さい";
inline constexpr char kFitNotFinite[] = "データに有限でない値があります（{} 番目の点）";
inline constexpr char kFitNotIncreasing[] = "温度が増加順に並んでいません（{} 番目の点）";
inline constexpr char kFitFlatCurve[] =
    "曲線が平坦です（すべて 0 か一定の値）。ピークを当てはめられません";
inline constexpr char kFitSignalTooLarge[] = "信号の値が大きすぎます（絶対値 1e150 まで）";
inline constexpr char kFitStartOutside[] =
    "ピーク温度 {} K が曲線の温度範囲（{} – {} K）の外にあります";
inline constexpr char kFitBadRange[] = "範囲 {} – {} K に入るデータ点が足りません";
inline constexpr char kFitBadOption[] = "{} が正しくありません";

// Marks on a result that is usable with care.
inline constexpr char kFitPeakAtBound[] = "ピーク {}（{} K）の {} が上下限に達しました";
inline constexpr char kFitPeakVanished[] =
    "ピーク {}（{} K）の面積がほぼ 0 です。ピークが多すぎるかもしれません";
inline constexpr char kFitNoCovariance[] =
    "標準誤差を求められません（パラメータが互いに決まりません）。ピークが多すぎるかもしれません";

// tsc-cli fit: rows, the peak table's columns and marks.
inline constexpr char kFitRowStatus[] = "状態";
inline constexpr char kFitRowFom[] = "一致度 FOM = Σ|y − ŷ|/Σŷ（GLOCANIN）";
inline constexpr char kFitRowR2[] = "決定係数 R²";
inline constexpr char kFitRowReducedChi2[] = "残差分散 Σ(y − ŷ)²/(n − p)";
inline constexpr char kFitRowEvaluations[] = "モデル曲線の評価回数（うち微分つき）";
inline constexpr char kFitRowSeconds[] = "フィットの時間";
inline constexpr char kFitRowOrder[] = "ピークの次数";
inline constexpr char kFitRowBackground[] = "バックグラウンド";
inline constexpr char kFitRowPoints[] = "データ点 / パラメータ";
inline constexpr char kFitRowRange[] = "フィットした温度範囲";
inline constexpr char kFitColumnPeak[] = "ピーク";
inline constexpr char kFitColumnShare[] = "割合 [%]";
inline constexpr char kFitColumnMarks[] = "注記";
inline constexpr char kFitMarkAtBound[] = "上下限";
inline constexpr char kFitMarkVanished[] = "消失";
inline constexpr char kFitWarningPrefix[] = "注意: ";
inline constexpr char kFitNeedsRate[] = "頻度因子 s には昇温率が必要です（--beta で与えて下さい）";
inline constexpr char kFitBadTemperatures[] =
    "ピーク温度 '{}' が読めません（数をコンマで区切って下さい、例 417,457,484）";

// Limits, refusals and marks of the automatic fit.
inline constexpr char kFitWorkLimit[] =
    "計算量の上限（モデル値 {} 個）に達したため途中で止めました。結果は参考値です";
inline constexpr char kFitWorkLimitNoResult[] =
    "計算量の上限（モデル値 {} 個）に達し、使える結果が得られませんでした";
inline constexpr char kFitNegativeCurve[] =
    "曲線の値がすべて 0 以下です。TSC では試料の向き（極性）によって電流が負になります。"
    "符号を反転してから当てはめて下さい";
inline constexpr char kFitSignalTooSmall[] = "信号の値が小さすぎます（最大値 1e-150 以上が必要）";
inline constexpr char kFitBadHeatingRate[] = "昇温率 {} K/s は範囲（1e-30 – 1e30 K/s）の外です";
inline constexpr char kFitChargeOutOfRange[] =
    "ピーク {}（{} K）の電荷とトラップ密度は倍精度で表せる範囲を超えています（電極面積か昇温率が小さすぎます）";
inline constexpr char kFitFrequencyOutOfRange[] =
    "ピーク {}（{} K）の頻度因子 s は倍精度で表せる範囲を超えています";
inline constexpr char kFitRowAic[] = "赤池情報量規準 AIC";
inline constexpr char kFitRowBic[] = "ベイズ情報量規準 BIC";
inline constexpr char kFitRowPeakCount[] = "ピーク数（自動選択、BIC）";
// After a tried count whose peaks the data cannot tell apart (never chosen).
inline constexpr char kFitTrialUnresolved[] = "（分離不能）";
inline constexpr char kFitBadPeakCount[] =
    "--peaks '{}' が正しくありません（1 から 15 の整数か auto）";

}  // namespace tsc::text

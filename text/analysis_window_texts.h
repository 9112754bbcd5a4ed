// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the analysis window's checks on what it shows: the
// global fit's peak count and staleness, undetermined peaks, the constants,
// °C files and the questions before work is lost (UTF-8; each "%s" is
// replaced in turn).
#pragma once

namespace tsc::text {

// The global fit.
inline constexpr char kGlobalPeakCountLabel[] = "ピーク数";
inline constexpr char kGlobalPeakCountTip[] =
    "全体フィットのピーク数（自動: 1 から 4 まで試し、分離できたもののうち BIC が最小の数）";
inline constexpr char kGlobalPeakCountAuto[] = "自動";
inline constexpr char kGlobalFitStale[] =
    "曲線の一覧が変わったため、前の全体フィットの結果は消しました。もう一度フィットしてください。";
inline constexpr char kGlobalFitCancelKey[] = "中止 (Esc)";
inline constexpr char kGlobalFitRunningCount[] = "全体フィットを計算しています（ピーク %s 個）…";
inline constexpr char kGlobalFitRunningAuto[] =
    "全体フィットを計算しています（ピーク数を 1 から %s まで試します）…";
inline constexpr char kGlobalFitCountLine[] = "ピーク数（自動選択、BIC）: %s";
inline constexpr char kGlobalFitTrial[] = "%s 個: BIC = %s%s";
inline constexpr char kGlobalFitTrialUnresolved[] = "（分離不能）";
inline constexpr char kGlobalFitTrialChosen[] = "（採用）";
inline constexpr char kGlobalFitPeakHeading[] = "ピーク %s:";
inline constexpr char kGlobalFitCurvePeaks[] = "β = %s K/s: Tm = %s K、FOM = %s %";

// F4 under 自動.
inline constexpr char kPeaksFoundByBic[] = "ピークを %s 個置きました（BIC で選んだ数、F5 と同じ）";

// The result panel.
inline constexpr char kResultInformation[] = "AIC = %s、BIC = %s（%s 点、パラメータ %s 個）";

// The fit's further choices, as tsc-cli fit --weights, --loss, --starts.
inline constexpr char kWeightingLabel[] = "重み";
inline constexpr char kWeightingNone[] = "なし";
inline constexpr char kWeightingPoisson[] = "ポアソン";
inline constexpr char kLossLabel[] = "損失";
inline constexpr char kStartsLabel[] = "開始点";
inline constexpr char kStartsTip[] =
    "開始点の数（tsc-cli --starts）: 2 以上でずらした開始点からも解き、最良のフィットを採ります";

// The heating-rate tab's results file.
inline constexpr char kResultsGlobal[] = "全体フィット";
inline constexpr char kResultsGlobalPeak[] = "全体フィット ピーク";

// Charge and trap density from the electrode area (tsc-cli fit --area).
inline constexpr char kAreaLabel[] = "面積 [mm²]";
inline constexpr char kAreaPlaceholder[] = "電荷と Nt に";
inline constexpr char kAreaNeedsUnit[] =
    "電荷と Nt には電流の単位が必要です（計算結果のファイルの曲線で求まります）";
inline constexpr char kAreaNeedsRate[] = "電荷と Nt には昇温率が必要です";
inline constexpr char kBadArea[] = "電極面積は正の数で入力して下さい";
inline constexpr char kChargeLine[] = "ピーク %s: 電荷 Q = %s C、トラップ密度 Nt = %s 1/cm²";

// Monte Carlo errors after the fit.
inline constexpr char kMonteCarloLabel[] = "MC";
inline constexpr char kMonteCarloNone[] = "なし";
inline constexpr char kMonteCarloTip[] =
    "モンテカルロ誤差の反復数（tsc-cli fit --uncertainty mc:N）: フィット曲線に残差の大きさの雑音を加えて N 回フィットし直し、95 % 区間を求めます";
inline constexpr char kMonteCarloHeading[] = "モンテカルロ 95 % 区間（%s 回中 %s 回が使えました）";
inline constexpr char kMonteCarloPeak[] = "ピーク %s: %s";
inline constexpr char kMonteCarloTooFew[] = "モンテカルロ: 使える反復が少なく、区間は求まりません";

// The PDF report.
inline constexpr char kReportTitle[] = "熱刺激電流・グロー曲線の解析（ピーク分離）";
inline constexpr char kReportFile[] = "ファイル: %s";
inline constexpr char kReportDate[] = "作成: %s";
inline constexpr char kReportConditions[] =
    "条件: 次数 %s、バックグラウンド %s、範囲 %s、昇温率 %s、物理定数 %s";
inline constexpr char kReportNoRate[] = "なし";
inline constexpr char kReportPeakColumn[] = "ピーク";

// The peak table: a row whose parameter the data do not fix.
inline constexpr char kUndeterminedMark[] = "（不定）";
inline constexpr char kUndeterminedTip[] =
    "この値は決まっていません: 標準誤差が値以上です（%s）。ピークを減らすか、範囲や次数を見直してください。";

// A parameter held fixed by its check box.
inline constexpr char kFixedTip[] =
    "次のフィットでこの値に固定します（tsc-cli fit --fix）。値は入力して変えられます";
inline constexpr char kFixedLine[] = "次のフィットで固定: %s";
inline constexpr char kBadFixedValue[] = "固定する値 '%s' は数値ではありません";

// The constants of the analysis.
inline constexpr char kConstantsLabel[] = "物理定数";
inline constexpr char kConstantsCodata[] = "CODATA 2018";
inline constexpr char kConstantsClassic[] = "計算プログラムの値";
inline constexpr char kConstantsTip[] =
    "計算プログラムの値は k = 1.3804e-23 J/K、e = 1.602e-19 C。計算結果から作った曲線は計算プログラムの定数で解析すると入力どおりの E が戻ります（tsc-cli --constants classic）";

// Temperatures in °C.
inline constexpr char kCelsiusCheck[] = "温度は °C";
inline constexpr char kCelsiusTip[] =
    "ファイルの温度を摂氏として読みます（tsc-cli --celsius）。見出しに単位があるファイルは見出しに従います。";
inline constexpr char kRateCelsiusTip[] =
    "これから追加するファイルの温度を摂氏として読みます（tsc-cli --celsius）。見出しに単位があるファイルは見出しに従います。";
inline constexpr char kCelsiusFromHeader[] = "見出しの単位に従い、温度を °C として読みました。";
inline constexpr char kKelvinFromHeader[] = "見出しの単位に従い、温度を K として読みました。";

// Before a fit or edited peaks are lost.
inline constexpr char kUnsavedQuestion[] =
    "フィットの結果またはピークが保存されていません。解析を保存しますか？";
inline constexpr char kSaveChoice[] = "保存";
inline constexpr char kDiscardChoice[] = "破棄";
inline constexpr char kCancelChoice[] = "キャンセル";

}  // namespace tsc::text

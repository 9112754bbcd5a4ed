// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the fit's further choices: fixed parameters, weights and
// losses, Monte Carlo errors and the global fit of several curves. UTF-8;
// each "{}" is filled in turn.
#pragma once

namespace tsc::text {

// --fix NAME[@PEAK]=VALUE
inline constexpr char kFitFixBadItem[] =
    "--fix の '{}' が読めません（名前=値 または 名前@ピーク番号=値、例 b=1、E@2=1.25）";
inline constexpr char kFitFixUnknownName[] =
    "--fix の '{}' はこのモデルのピークのパラメータではありません（使える名前: {}）";
inline constexpr char kFitFixBadPeak[] = "--fix のピーク番号 {} は 1 から {} までです";
inline constexpr char kFitFixOutOfBounds[] =
    "--fix の {} = {} はパラメータの範囲（{} – {}）の外です";
inline constexpr char kFitFixTwice[] = "--fix で {}（ピーク {}）が 2 度固定されています";
inline constexpr char kFitFixAllPeaks[] = "すべて";
inline constexpr char kFitMarkFixed[] = "固定";
inline constexpr char kFitRowFixed[] = "固定したパラメータ";

// --weights, --loss
inline constexpr char kFitRowWeights[] = "点の重み";
inline constexpr char kFitRowLoss[] = "損失関数";
inline constexpr char kFitWeightsNone[] = "なし（等しい重み）";
inline constexpr char kFitWeightsPoisson[] = "ポアソン（1/√max(y, 下限)）";
inline constexpr char kFitLossLinear[] = "最小二乗";
inline constexpr char kFitLossHuber[] = "Huber（尺度 {} σ）";
inline constexpr char kFitLossCauchy[] = "Cauchy（尺度 {} σ）";
inline constexpr char kFitLossAbsolute[] = "絶対偏差（滑らかな L1、尺度 {} σ）";
// The same in the analysis window's choice list.
inline constexpr char kLossLinearChoice[] = "最小二乗";
inline constexpr char kLossHuberChoice[] = "Huber";
inline constexpr char kLossCauchyChoice[] = "Cauchy";
inline constexpr char kLossAbsoluteChoice[] = "絶対偏差";
inline constexpr char kFitBadLoss[] =
    "--loss '{}' が読めません（linear、huber、cauchy、尺度つきは huber:2 のように σ の倍数で）";

// --uncertainty mc=N
inline constexpr char kFitBadUncertainty[] =
    "--uncertainty '{}' が読めません（mc=N、N は 10 から {} まで）";
inline constexpr char kFitRowMonteCarlo[] = "モンテカルロ（複製の再フィット、成功 / 要求）";
inline constexpr char kFitMcColumns[] =
    "ピーク  パラメータ  線形 ±1.96σ  中央値 −(2.5 % 点まで) +(97.5 % 点まで)";
inline constexpr char kFitMcDisagrees[] =
    "ピーク {} の {}: モンテカルロの 95 % 区間の半幅が線形誤差 1.96σ と 2 倍以上違います";
inline constexpr char kFitMcWorkLimit[] =
    "モンテカルロは計算量の上限（モデル値 {} 個）に達し、複製 {} 個で止めました";
// Model values per replica so far, the limit, the usable replicas it could
// reach at most, the fewest needed.
inline constexpr char kFitMcCannotReach[] =
    "モンテカルロを止めました: 複製 1 個にモデル値 {} 個かかり、上限 {} 個では使える複製が"
    "多くて {} 個と、区間に要る {} 個に届きません";
inline constexpr char kFitMcFewReplicas[] =
    "モンテカルロで使える複製が {} 個しかなく、区間を求められません";

// --global
// The most files, then the files given.
inline constexpr char kFitGlobalNeedsFiles[] =
    "--global には 2 個から {} 個までのファイルが必要です（{} 個あります）";
inline constexpr char kFitGlobalNoAutoPeaks[] =
    "--global では --peaks auto は使えません（--peaks に 1 から 15 の整数か、--tm を与えて下さい）";
inline constexpr char kFitGlobalOrder[] =
    "--global は 1 次、2 次、一般次数、OTOR、混合次数のピークに限ります";
inline constexpr char kFitGlobalNoRate[] = "{}: 昇温率がありません（--beta で与えて下さい）";
inline constexpr char kFitGlobalCurveFailed[] =
    "曲線 {} の個別フィット（初期値）に失敗しました: {}";
inline constexpr char kFitGlobalPeakCounts[] = "曲線ごとのピーク数が揃いません（曲線 {}: {} 個）";
inline constexpr char kFitRowGlobalCurves[] = "曲線（昇温率）";
inline constexpr char kFitColumnCurve[] = "曲線";
inline constexpr char kFitColumnRate[] = "昇温率 [K/s]";

// fit --chen: the heading of each fitted peak's rows (its number), which
// are those of tsc-cli peak on the data less the other peaks and the
// background.
inline constexpr char kFitChenHeading[] = "Chen法（フィットのピーク {}、データ − 他のピーク − バックグラウンド）";
inline constexpr char kFitRiseHeading[] = "初期上昇法（フィットのピーク {}、データ − 他のピーク − バックグラウンド）";

}  // namespace tsc::text

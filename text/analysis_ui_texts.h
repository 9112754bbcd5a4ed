// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the analysis window and its menu: labels, buttons, columns and
// messages. UTF-8; each "%s" is filled in turn.
#pragma once

namespace tsc::text {

// The menu after "実行".
inline constexpr char kMenuAnalysis[] = "解析";
inline constexpr char kMenuAnalyseFile[] = "測定データを開いて解析…";
inline constexpr char kMenuAnalyseRun[] = "計算結果を解析";
inline constexpr char kAnalysisCaption[] = "解析";
inline constexpr char kNoCompletedRun[] =
    "解析できる計算結果がありません。先に計算を実行して下さい";

// The window and its two tabs.
inline constexpr char kAnalysisWindowTitle[] = "測定データの解析";
inline constexpr char kTabDeconvolution[] = "ピーク分離";
inline constexpr char kTabHeatingRate[] = "昇温速度法";
// "%s" the file or run name, then the number of points.
inline constexpr char kCurveCaption[] = "%s（%s 点）";
inline constexpr char kRunCurveName[] = "計算結果";

// Chart.
inline constexpr char kTemperatureAxis[] = "温度 T [K]";
inline constexpr char kIntensityAxis[] = "強度";
inline constexpr char kCurrentAxis[] = "電流";
inline constexpr char kResidualAxis[] = "残差";
inline constexpr char kSeriesData[] = "データ";
inline constexpr char kSeriesFit[] = "フィット";
inline constexpr char kSeriesBackground[] = "バックグラウンド";
// "%s" the peak's number.
inline constexpr char kSeriesPeak[] = "ピーク %s";
// Two lines, broken between entries rather than inside a word.
inline constexpr char kChartHint[] =
    "クリック: ピーク追加　右クリック: ピーク削除　ホイール: 拡大縮小\n"
    "ドラッグ: 移動　Shift+ドラッグ: 範囲　ダブルクリック: 全体表示";

// Choices.
inline constexpr char kChoicesGroup[] = "条件";
inline constexpr char kOrderLabel[] = "次数";
inline constexpr char kBackgroundLabel[] = "バックグラウンド";
inline constexpr char kRangeLabel[] = "温度範囲 [K]";
inline constexpr char kRangeTo[] = "～";
inline constexpr char kHeatingRateLabel[] = "昇温率";
inline constexpr char kUnitKPerMinChoice[] = "K/min";
inline constexpr char kUnitKPerSChoice[] = "K/s";
inline constexpr char kPeakCountLabel[] = "ピーク数";

// Buttons.
inline constexpr char kFindPeaksButton[] = "ピーク自動検出";
inline constexpr char kFitButton[] = "フィット";
inline constexpr char kCancelButton[] = "中止";
inline constexpr char kInitialRiseButton[] = "初期上昇法";
inline constexpr char kChenButton[] = "Chen法";
inline constexpr char kClearPeaksButton[] = "ピークを全て削除";
inline constexpr char kExportCsvButton[] = "CSV保存…";
inline constexpr char kExportPngButton[] = "PNG保存…";
inline constexpr char kExportSvgButton[] = "SVG保存…";
inline constexpr char kCopyTableButton[] = "表をコピー";

// Peak table columns (units in the headers).
inline constexpr char kColumnStartTm[] = "初期 Tm [K]";
inline constexpr char kColumnTm[] = "Tm [K]";
inline constexpr char kColumnIm[] = "Im";
inline constexpr char kColumnEnergy[] = "E [eV]";
inline constexpr char kColumnFrequency[] = "s [1/s]";
inline constexpr char kColumnShare[] = "面積比 [%]";
inline constexpr char kColumnArea[] = "面積";
// Charge and trap density from the electrode area, and the Monte Carlo
// 95 % intervals, after the fitted values.
inline constexpr char kColumnCharge[] = "Q [C]";
inline constexpr char kColumnTrapDensity[] = "Nt [cm⁻²]";
inline constexpr char kColumnTmInterval[] = "Tm 95%区間 [K]";
inline constexpr char kColumnEnergyInterval[] = "E 95%区間 [eV]";
// Clipboard columns of the standard errors: "%s" the quantity.
inline constexpr char kColumnSigma[] = "σ %s";
inline constexpr char kColumnPeak[] = "ピーク";

// Busy indication and the result panel.
inline constexpr char kFitRunning[] = "フィット中…";
inline constexpr char kResultsTitle[] = "結果";
inline constexpr char kResultFom[] = "FOM = %s %";
inline constexpr char kResultR2[] = "R² = %s";
inline constexpr char kResultChi2[] = "換算χ² = %s";
inline constexpr char kResultTime[] = "評価 %s 回、%s 秒";
// "%s" the peak's number and Tm.
inline constexpr char kChenHeading[] = "Chen法（ピーク %s、Tm = %s K）";
inline constexpr char kChenEnergies[] = "Eτ = %s eV、Eδ = %s eV、Eω = %s eV";
inline constexpr char kChenShape[] = "μg = %s（%s）";
inline constexpr char kRiseHeading[] = "初期上昇法（ピーク %s）";
inline constexpr char kRiseEnergy[] = "E = %s eV（%s 点、%s – %s K）";
inline constexpr char kFrequencyLine[] = "s = %s 1/s";
inline constexpr char kSelectPeakFirst[] = "表でピークを選んで下さい";
inline constexpr char kNeedRateForS[] = "頻度因子 s には昇温率が必要です";

// Field checks.
inline constexpr char kBadNumberField[] = "%s の値「%s」は数値ではありません";
inline constexpr char kTooManyPeaks[] = "ピークは %s 個までです";

// Opening measured data: curve files and the instruments' files. All files
// stays the entry first shown (3rd), as a curve file may have any name.
inline constexpr char kMeasuredFileFilter[] =
    "測定データ(*.csv *.txt *.bin *.binx *.xsyg *.xlum)|*.csv;*.txt;*.bin;*.binx;*.xsyg;*.xlum|"
    "テキストファイル(*.txt)|*.txt|全てのファイル(*.*)|*.*";
inline constexpr int kMeasuredFileFilterAll = 3;

// Export.
inline constexpr char kCsvFilter[] = "CSVファイル(*.csv)|*.csv|全てのファイル(*.*)|*.*";
inline constexpr char kPngFilter[] = "PNG画像(*.png)|*.png|全てのファイル(*.*)|*.*";
inline constexpr char kSvgFilter[] = "SVG画像(*.svg)|*.svg|全てのファイル(*.*)|*.*";
inline constexpr char kNoFitToExport[] = "保存できるフィット結果がありません";
inline constexpr char kCannotWrite[] = "ファイル %s に書き込めません";
inline constexpr char kCopied[] = "表をクリップボードにコピーしました";

// Heating-rate tab.
inline constexpr char kAddFileButton[] = "ファイルを追加…";
inline constexpr char kRemoveFileButton[] = "選択を削除";
inline constexpr char kColumnFile[] = "ファイル";
inline constexpr char kColumnRate[] = "昇温率";
inline constexpr char kColumnRateUnit[] = "単位";
// 1/Tm is plotted as 1000/Tm, so the labels stay short.
inline constexpr char kRateAxisX[] = "1000/Tm [1/K]";
inline constexpr char kRateAxisY[] = "ln(Tm²/β)  [Tm: K, β: K/s]";
inline constexpr char kRateNeedsRate[] = "%s の昇温率を入力して下さい";
inline constexpr char kRateEnergy[] = "E = %s eV";
inline constexpr char kRateFrequency[] = "s = %s 1/s";
inline constexpr char kRateCurves[] = "曲線 %s 本";

// Added with the window's second round.
inline constexpr char kSeriesUsedPoints[] = "使用した点";
inline constexpr char kFindRunning[] = "ピーク検出中…";
inline constexpr char kFindCancelled[] = "ピーク検出を中止しました";
inline constexpr char kFindFailed[] = "ピーク検出に失敗しました";
// "%s" the range searched.
inline constexpr char kNoPeakFound[] =
    "%s にピークが見つかりませんでした。グラフをクリックしてピークを置いて下さい";
inline constexpr char kPeaksFound[] = "ピークを %s 個検出しました";
inline constexpr char kWholeCurve[] = "曲線全体";
inline constexpr char kRangeText[] = "%s – %s K";
inline constexpr char kNoPeaksInRange[] =
    "温度範囲 %s にピークがありません。範囲内にピークを置いて下さい";
inline constexpr char kNegativeCurve[] =
    "曲線の値がほぼ全て負です（電流の極性が逆の可能性があります）。"
    "「符号を反転」を選ぶと正の曲線として解析できます";
inline constexpr char kInvertSignCheck[] = "符号を反転";
inline constexpr char kRiseRangeLabel[] = "初期上昇範囲 [K]";
inline constexpr char kRatePlaceholder[] = "昇温率を入力して下さい";
// "%s" the peak's number and Tm.
inline constexpr char kPeakOutsideData[] =
    "収束しましたが、ピーク %s の Tm（%s K）がデータの範囲外です。結果は信頼できません";
inline constexpr char kPngSizeLabel[] = "PNG";
inline constexpr char kBinaryFile[] =
    "%s はテキストの曲線ファイルではありません（バイナリデータを含みます）";
inline constexpr char kRiseHeadingData[] = "初期上昇法（測定データ）";

inline constexpr char kResultsFile[] = "ファイル";
inline constexpr char kResultsRate[] = "昇温率 β";
inline constexpr char kResultsStatus[] = "状態";
inline constexpr char kResultsMethod[] = "方法";
inline constexpr char kSaveResultsButton[] = "結果を保存…";
inline constexpr char kSaveAnalysisButton[] = "解析を保存…";
inline constexpr char kOpenAnalysisButton[] = "解析を開く…";
inline constexpr char kAnalysisFilter[] = "解析ファイル(*.json)|*.json|全てのファイル(*.*)|*.*";
inline constexpr char kResultsFilter[] = "CSVファイル(*.csv)|*.csv|全てのファイル(*.*)|*.*";
inline constexpr char kNotAnAnalysis[] = "%s は解析ファイルではありません";
inline constexpr char kCurveChanged[] =
    "曲線ファイル %s は解析の保存後に変更されています。現在の内容で解析します";
inline constexpr char kNoResultsToSave[] = "保存できる結果がありません";

inline constexpr char kPrintButton[] = "PDFに印刷…";
inline constexpr char kPdfFilter[] = "PDFファイル(*.pdf)|*.pdf|全てのファイル(*.*)|*.*";

inline constexpr char kCelsiusAxis[] = "温度 [°C]";
inline constexpr char kLogScaleCheck[] = "縦軸を対数目盛";
// The peak count: what the search places at most, and what a fit without
// peaks placed takes.
inline constexpr char kPeakCountAuto[] = "自動";
inline constexpr char kPeakCountTip[] =
    "ピーク自動検出で置くピークの最大数。ピークを置かずにフィットすると、"
    "この数のピークで合わせます（残差の大きい所にピークを加えます）。"
    "「自動」では情報量規準 (BIC) でピーク数を選びます";
// "%s" the peaks found, then the count asked for.
inline constexpr char kPeaksFoundFewer[] =
    "ピークを %s 個検出しました（ピーク数 %s より少数）。%s 個で合わせるには、"
    "ピークを全て削除してからフィットして下さい（残差の大きい所にピークを加えます）";
// "%s" the count asked for.
inline constexpr char kFitRunningCount[] = "フィット中…（ピーク %s 個を自動で配置）";
inline constexpr char kFitRunningAuto[] = "フィット中…（ピーク数を自動で選択）";

// A file read off the window's thread; "%s" its name, or the count of files.
inline constexpr char kReadRunning[] = "%s を読み込み中…";
inline constexpr char kReadFilesRunning[] = "ファイル %s 個を読み込み中…";
inline constexpr char kReadCancelled[] = "読み込みを中止しました";

}  // namespace tsc::text

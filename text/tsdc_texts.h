// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the depolarization-current (TSDC) analysis: the library's
// refusals and notes, tsc-cli tsdc's rows and the model's listing lines
// (UTF-8). Each "{}" is filled in order by fmt.
#pragma once

namespace tsc::text {

// Refusals of the analysis.
inline constexpr char kTsdcTooFewPoints[] =
    "緩和時間を求めるには {} 点以上が必要です（使える点は {} 点）";
// The Bucci-Fieschi method takes τ = Q/I, with Q the charge still to be released, and then its
// logarithm, so a curve without positive current gives no value to plot.
inline constexpr char kTsdcNotPositiveCurve[] =
    "曲線に正の電流がありません（負または 0 の曲線からは緩和時間を求められません）";
inline constexpr char kTsdcFlatCurve[] = "曲線が平らです（ピークがないので緩和時間を求められません）";
inline constexpr char kTsdcNotFinite[] = "曲線に有限でない値があります";
inline constexpr char kTsdcBadRate[] = "昇温率は正の有限の数でなければなりません";
// Filled with the temperature, then I, then Q. Both must be above zero because ln τ = ln(Q/I) is
// undefined otherwise.
inline constexpr char kTsdcRangeNotPositive[] =
    "範囲内の {} K で電流 I または残りの電荷 Q が正ではありません（I = {}, Q = {}）。"
    "範囲を狭めるか背景を差し引いて下さい";
inline constexpr char kTsdcRangeOutside[] = "範囲 {}:{} K に曲線の点がありません";
// The slope of ln τ against 1/T is E/k, hence its unit K: 0.8 eV gives about 9280 K. Zero or less
// would mean no positive activation energy.
inline constexpr char kTsdcLineNotFalling[] =
    "ln τ が 1/T とともに増えません（傾き {} K）。緩和のピークではありません";
inline constexpr char kTsdcNoStraightPart[] =
    "ブッチ・フィエスキ法の直線部分が見つかりません（ピークの点が少なすぎます）";
// Notes of the result.
inline constexpr char kTsdcRangeChosenNote[] =
    "範囲は自動で選びました: ブッチ・プロットが直線になる部分（電流がピークの {}% 以上）";
// The 50% is written into the text, unlike the percentage filled into the note above, so it has to
// change together with the threshold the analysis uses.
inline constexpr char kTsdcRangeNotStraightNote[] =
    "ブッチ・プロットがどの範囲でも直線になりません（分布した緩和の可能性）。"
    "ピークの 50% 以上の部分を使いました";
inline constexpr char kTsdcRiseCutNote[] =
    "曲線は {} K から再び立ち上がります（伝導電流など）: そこまでを使い、先の電荷は直線から見積もりました";
// Takes the charge in C, then its share already in percent: 2.5 prints as "2.5%", 0.025 would not.
inline constexpr char kTsdcTailEstimatedNote[] =
    "最後の点より先の電荷は直線から見積もりました: {} C（全電荷の {}%）";
// Distinct from the next note, where an estimate was tried and failed. Both leave the tail at 0,
// which lowers Q, and so τ = Q/I, most near the last point.
inline constexpr char kTsdcTailNeglectedNote[] = "最後の点より先の電荷は無視しました（0 としました）";
inline constexpr char kTsdcTailFailedNote[] =
    "最後の点より先の電荷を直線から見積もれませんでした（0 としました）";
// A wrong unit scales Q0 but cancels in τ = Q/I: pA read as A makes Q0 10^12 times too large and
// leaves E and τ0 unchanged.
inline constexpr char kTsdcNoUnitNote[] = "電流の単位がファイルにないので A としました（--unit で与えて下さい）";
// Compensation.
inline constexpr char kTsdcCompensationTooFew[] =
    "補償則には 3 本以上の曲線が必要です（使える曲線は {} 本）";
// With equal energies the points of ln τ0 against E have no horizontal spread, so the slope would
// divide by zero.
inline constexpr char kTsdcCompensationSameEnergy[] =
    "補償則: 活性化エネルギーがすべて等しいので直線を引けません";
// The law is ln τ0 = ln τc - E/(k Tc), so the slope is -1/(k Tc) and must be negative: -40 /eV
// gives Tc of about 290 K.
inline constexpr char kTsdcCompensationNoLaw[] =
    "補償則が成り立ちません: ln τ0 が E とともに減りません（傾き {} /eV）";
// The residual is in log10, not the ln of the slope message: 1 means τ0 is off by a factor of ten.
inline constexpr char kTsdcCompensationOffLaw[] =
    "曲線 {} は補償則から外れています（log10 τ0 の残差 {}）";
// The forward model.
inline constexpr char kTsdcBadRelaxation[] =
    "緩和の値が正しくありません（E または ΔH、τ0、Q0 は正の有限の数）";

// tsc-cli tsdc: rows and messages.
inline constexpr char kCliTsdcRowTp[] = "分極温度";
inline constexpr char kCliTsdcRowPeak[] = "ピーク温度";
inline constexpr char kCliTsdcRowEnergy[] = "活性化エネルギー（ブッチ・フィエスキ法）";
inline constexpr char kCliTsdcRowTau0[] = "緩和時間の前指数因子 τ0";
inline constexpr char kCliTsdcRowLogTau0[] = "log10 τ0";
inline constexpr char kCliTsdcRowR2[] = "アレニウス直線の決定係数";
// Eyring's prefactor varies with temperature, so ΔH comes out about kT below the Arrhenius E, some
// 0.026 eV at 300 K.
inline constexpr char kCliTsdcRowEnthalpy[] = "活性化エンタルピー（アイリング）";
inline constexpr char kCliTsdcRowEntropy[] = "活性化エントロピー（アイリング）";
inline constexpr char kCliTsdcRowEyringR2[] = "アイリング直線の決定係数";
inline constexpr char kCliTsdcRowRange[] = "使った温度範囲";
inline constexpr char kCliTsdcRowPoints[] = "使った点の数";
inline constexpr char kCliTsdcRowCharge[] = "放出電荷 Q0";
inline constexpr char kCliTsdcRowPolarization[] = "分極 P0 = Q0/S";
// For P0 = 1e-5 C/m² and Ep = 1e6 V/m this is about 1.13.
inline constexpr char kCliTsdcRowPermittivity[] = "誘電率の増分 Δε = P0/(ε0 Ep)";
inline constexpr char kCliTsdcRowFitEnergy[] = "活性化エネルギー（単一デバイ緩和の当てはめ）";
inline constexpr char kCliTsdcRowFitTau0[] = "τ0（単一デバイ緩和の当てはめ）";
inline constexpr char kCliTsdcRowDistEnergy[] = "E の分布の中心 E0（ガウス分布の当てはめ）";
inline constexpr char kCliTsdcRowDistWidth[] = "E の分布の幅 σE";
inline constexpr char kCliTsdcRowDistTau0[] = "τ0（ガウス分布の当てはめ）";
inline constexpr char kCliTsdcRowTc[] = "補償温度 Tc";
inline constexpr char kCliTsdcRowTauC[] = "補償温度での緩和時間 τc";
inline constexpr char kCliTsdcRowLogTauC[] = "log10 τc";
inline constexpr char kCliTsdcRowCompR2[] = "補償直線の決定係数";
inline constexpr char kCliTsdcRowCurvesUsed[] = "補償則に従う曲線";
inline constexpr char kCliTsdcColumnCurve[] = "曲線";
inline constexpr char kCliTsdcColumnFile[] = "ファイル";
inline constexpr char kCliTsdcCompensationTitle[] = "補償則（熱ウィンドウ法の系列）";
inline constexpr char kCliTsdcFitFailed[] = "単一デバイ緩和の当てはめ: {}";
inline constexpr char kCliTsdcDistFailed[] = "ガウス分布の当てはめ: {}";
inline constexpr char kCliTsdcDistBroadNote[] =
    "分布の幅 σE = {} eV はピークの広がりを示します: ブッチ直線の E は分布の平均ではなく、"
    "範囲によって変わります";
inline constexpr char kCliTsdcTpCount[] = "--tp の温度が {} 個ありますが、ファイルは {} 個です";
// The area enters through P0 = Q0/S, from which Δε is formed.
inline constexpr char kCliTsdcFieldNeedsArea[] = "Δε には電極面積が必要です（--area で与えて下さい）";

// tsc-cli model: lines of a depolarization curve's listing.
inline constexpr char kCliModelDipoleLine[] =
    "　・緩和 {}: E = {} [ eV ], τ0 = {} [ s ], Q0 = {} [ C ]";
inline constexpr char kCliModelEyringLine[] =
    "　・緩和 {}: ΔH = {} [ eV ], ΔS = {} [ J/(mol K) ], Q0 = {} [ C ]";
// The last two fields are the current and its unit, separated by the space in the text.
inline constexpr char kCliModelDipolePeakLine[] = "　・緩和 {} のピーク: Tm = {} [ K ], Im = {} {}";
inline constexpr char kCliModelTpLine[] = "　・分極温度 Tp = {} [ K ]";
inline constexpr char kCliBadDipole[] =
    "緩和 '{}' が読めません（E,τ0,Q0 または ΔH,ΔS,Q0 の 3 つの数をコンマで区切って下さい）";

// The window's TSDC tab ("%s" filled by the window's Fill).
inline constexpr char kTabTsdc[] = "熱刺激脱分極電流";
inline constexpr char kTsdcCurveColumnFile[] = "ファイル";
inline constexpr char kTsdcCurveColumnTm[] = "Tm [K]";
inline constexpr char kTsdcCurveColumnEnergy[] = "E [eV]";
inline constexpr char kTsdcCurveColumnLogTau0[] = "log10 τ0";
inline constexpr char kTsdcCurveColumnRange[] = "範囲 [K]";
inline constexpr char kTsdcCurveTitle[] = "熱刺激脱分極電流";
inline constexpr char kTsdcCurveAxisX[] = "温度 T [K]";
inline constexpr char kTsdcCurveAxisY[] = "電流 I";
inline constexpr char kTsdcBucciTitle[] = "ブッチ・フィエスキ法";
// The factor 1000 puts 300 K at 3.33, so a slope read off this axis is E/(1000k).
inline constexpr char kTsdcBucciAxisX[] = "1000/T [1/K]";
inline constexpr char kTsdcBucciAxisY[] = "ln(緩和時間 τ / s)";
inline constexpr char kTsdcMapTitle[] = "緩和マップ";
inline constexpr char kTsdcCompensationPlotTitle[] = "補償温度";
inline constexpr char kTsdcCompensationAxisX[] = "E [eV]";
inline constexpr char kTsdcCompensationAxisY[] = "log10(τ0 / s)";
inline constexpr char kTsdcRangeHint[] =
    "ブッチ・プロットを Shift を押しながらドラッグすると直線の範囲を選べます。"
    "ダブルクリックで自動の範囲に戻ります";
// Per minute, while τ is in seconds: 10 K/min is 0.167 K/s.
inline constexpr char kTsdcRateLabel[] = "昇温率 [K/min]（ファイルにないとき）";
inline constexpr char kTsdcRunning[] = "緩和時間を計算中…";
inline constexpr char kTsdcCopyResults[] = "結果をコピー";
inline constexpr char kTsdcResultsCopied[] = "結果をクリップボードにコピーしました";
inline constexpr char kTsdcNeedsRate[] = "%s: 昇温率がありません（欄に入れて下さい）";
inline constexpr char kTsdcResultCurve[] = "%s";
inline constexpr char kTsdcResultTm[] = "ピーク温度 Tm = %s K";
inline constexpr char kTsdcResultEnergy[] = "活性化エネルギー E = %s eV";
inline constexpr char kTsdcResultTau0[] = "τ0 = %s s（log10 τ0 = %s）";
// ΔH is passed twice, in eV and in kJ/mol: 0.8 eV is about 77.2 kJ/mol.
inline constexpr char kTsdcResultEyring[] = "ΔH = %s eV（%s kJ/mol）、ΔS = %s J/(mol·K)";
inline constexpr char kTsdcResultRange[] = "範囲 %s – %s K、%s 点、R² = %s";
inline constexpr char kTsdcResultCharge[] = "放出電荷 Q0 = %s C";
// Here log10 τc comes before τc itself, the reverse of the τ0 line, so the arguments cannot be
// passed in the same order.
inline constexpr char kTsdcResultCompensation[] = "補償温度 Tc = %s K、log10 τc = %s（τc = %s s）、R² = %s";
inline constexpr char kTsdcResultCurvesUsed[] = "補償則に従う曲線: %s";

}  // namespace tsc::text

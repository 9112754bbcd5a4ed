// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of tsc-cli's analysis subcommands about the values of their
// options (UTF-8). Each "{}" is filled in order by fmt (the usage table keeps "%s").
#pragma once

namespace tsc::text {

inline constexpr char kCliBadNumber[] = "{} の値 '{}' は数値ではありません";
inline constexpr char kCliNotPositive[] = "{} の値 '{}' は正の数でなければなりません";
inline constexpr char kCliBadHeatingRate[] =
    "昇温率 '{}' が読めません（正の数、単位は K/min（省略時）または K/s: 2、2K/min、1K/s）";
inline constexpr char kCliBadFraction[] =
    "--fraction の値 '{}' が正しくありません（0 より大きく 1 以下の数）";
inline constexpr char kCliBadRange[] = "範囲 '{}' が読めません（下限:上限、例 400:560）";
inline constexpr char kCliBadTrap[] =
    "トラップ '{}' が読めません（Et,νt,Nt または Et,νt,Nt,b の数をコンマで区切って下さい）";
inline constexpr char kCliRateCount[] = "昇温率が {} 個ありますが、ファイルは {} 個です";
inline constexpr char kCliNoHeatingRate[] =
    "{}: ファイルに昇温率がありません（--beta で与えて下さい）";
inline constexpr char kCliAreaNeedsUnit[] =
    "電荷とトラップ密度には電流の単位が必要です（--unit で与えて下さい）";
inline constexpr char kCliAreaNeedsRate[] =
    "電荷とトラップ密度には昇温率が必要です（--beta で与えて下さい）";
// "{}" names the file whose peak could not be read.
inline constexpr char kCliFileMessage[] = "{}: {}";

// Row descriptions of the result tables.
inline constexpr char kCliRowPeakTemperature[] = "ピーク温度";
inline constexpr char kCliRowPeakSignal[] = "ピークの高さ";
inline constexpr char kCliRowLowHalf[] = "低温側の半値温度";
inline constexpr char kCliRowHighHalf[] = "高温側の半値温度";
inline constexpr char kCliRowTau[] = "低温側の半値幅 Tm - T1";
inline constexpr char kCliRowDelta[] = "高温側の半値幅 T2 - Tm";
inline constexpr char kCliRowOmega[] = "半値全幅 T2 - T1";
inline constexpr char kCliRowGeometricFactor[] = "形状因子 δ/ω";
inline constexpr char kCliRowOrder[] = "形状因子が示す次数";
inline constexpr char kCliRowEnergyTau[] = "活性化エネルギー（Chen, τ）";
inline constexpr char kCliRowEnergyDelta[] = "活性化エネルギー（Chen, δ）";
inline constexpr char kCliRowEnergyOmega[] = "活性化エネルギー（Chen, ω）";
inline constexpr char kCliRowEnergyMean[] = "活性化エネルギー（Chen の 3 つの平均）";
inline constexpr char kCliRowFrequencyFactor[] = "頻度因子";
inline constexpr char kCliRowArea[] = "面積";
inline constexpr char kCliRowCharge[] = "放出電荷 Q = 面積/β";
inline constexpr char kCliRowTrapDensity[] = "トラップの面密度 Q/(qS)";
inline constexpr char kCliRowRange[] = "使った温度範囲";
inline constexpr char kCliRowPoints[] = "使った点の数";
inline constexpr char kCliRowEnergyRise[] = "活性化エネルギー（初期立ち上がり）";
inline constexpr char kCliRowEnergyRate[] = "活性化エネルギー（昇温速度法）";
inline constexpr char kCliRowFrequencyRate[] = "頻度因子（昇温速度法）";
inline constexpr char kCliRowCurve[] = "曲線";
inline constexpr char kCliRowConstants[] = "定数";

// Lines of the model listing ("%" is put before each by the listing).
inline constexpr char kCliModelTitle[] = "入力したパラメータ";
inline constexpr char kCliModelTrapLine[] = "　・トラップ {}: Et = {} [ eV ], νt = {} [ Hz ], Nt = {} [ cm-2 ], b = {}";
inline constexpr char kCliModelPeakLine[] =
    "　・トラップ {} のピーク: Tm = {} [ K ], Im = {} {}, T1 = {} [ K ], T2 = {} [ K ], μg = {}";
inline constexpr char kCliModelPeakFailedLine[] = "　・トラップ {} のピーク: {}";
inline constexpr char kCliModelConstantsLine[] = "　・定数 = {}";


// Command lines the option parser refuses (exit code 2). "%s" are option
// names and values as typed.
inline constexpr char kCliUsageRequired[] = "%s を指定して下さい";
inline constexpr char kCliUsageUnexpected[] = "余分な引数があります: %s";
inline constexpr char kCliUsageExcludes[] = "%s と %s は一緒に指定できません";
inline constexpr char kCliUsageRequires[] = "%s には %s も必要です";
inline constexpr char kCliUsageMissingValue[] = "%s の値がありません";
inline constexpr char kCliUsageTooManyValues[] = "%s の値が多すぎます";
inline constexpr char kCliUsageNotMember[] = "%s の値 '%s' は使えません（使える値: %s）";
inline constexpr char kCliUsageOutOfRange[] = "%s の値 '%s' は %s から %s まででなければなりません";
inline constexpr char kCliUsageNotConverted[] = "%s の値 '%s' が読めません";
inline constexpr char kCliUsageFlagValue[] = "%s は値をとりません";
// A refusal of the parser this program does not know word for word.
inline constexpr char kCliUsageOther[] = "コマンド行が正しくありません（{}）";
// The line after each of the above; "{}" is the subcommand.
inline constexpr char kCliUsageHint[] = "使い方は tsc-cli {} --help で表示されます";

// Failures outside the input itself (exit code 1).
inline constexpr char kCliOutOfMemory[] = "メモリが足りません（入力を小さくして下さい）";
// "{}" is the library's own description, for a report.
inline constexpr char kCliInternalError[] = "内部エラーが起きました（{}）";
inline constexpr char kCliUnknownError[] = "内部エラーが起きました";

inline constexpr char kCliNotWholeNumber[] = "{} の値 '{}' は整数でなければなりません";

// "{}": traps, temperatures, the temperatures a trap's Tm search counts
// as, and the limit.
inline constexpr char kCliModelTooLarge[] =
    "トラップ {} 個 ×（温度 {} 点 + {}）が上限 {} を超えます（トラップを減らすか、温度間隔を広げて下さい）";

// The calculator mode's command line (exit code 2); the usage text follows.
inline constexpr char kCliUnknownOption[] = "tsc-cli: オプション '{}' はありません";
inline constexpr char kCliOptionNeedsValue[] = "tsc-cli: オプション '{}' には値が必要です";
inline constexpr char kCliUnknownUnit[] = "tsc-cli: 単位 '{}' はありません（A、mA、uA、nA、pA）";

// Before each warning under a result table.
inline constexpr char kCliWarningPrefix[] = "注意: ";

// Output files.
inline constexpr char kCliOutputIsInput[] = "出力先 {} は入力ファイルと同じです（別の名前を指定して下さい）";


// tsc-cli model --order otor|mixed|gauss|expdist: the model's name in the
// listing, the trap line with the model's own parameter ("{} = {}" after
// Nt), and a --trap without that fourth value ("{}": the order, the
// parameter, an example value).
inline constexpr char kCliModelKindLine[] = "　・モデル = {}";
inline constexpr char kCliModelOtorName[] = "OTOR（一つのトラップと一つの再結合中心、R = An/Am）";
inline constexpr char kCliModelMixedName[] = "混合次数（Chen、α = n0/(n0 + M)）";
inline constexpr char kCliModelGaussName[] = "深さがガウス分布する一次のトラップ（中心 Et、幅 σE）";
inline constexpr char kCliModelExpDistName[] = "深さが指数分布する一次のトラップ（Et から深い側へ、幅 σE）";
inline constexpr char kCliModelOwnTrapLine[] =
    "　・トラップ {}: Et = {} [ eV ], νt = {} [ Hz ], Nt = {} [ cm-2 ], {} = {}";
inline constexpr char kCliModelParameterMissing[] =
    "--order {} では --trap に 4 番目の値 {} が必要です（例: --trap 1.0,1e12,1e10,{}）";

}  // namespace tsc::text

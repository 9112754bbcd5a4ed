// Messages of tsc-cli's analysis subcommands about the values of their
// options (UTF-8). Each "%s" is filled in order.
#pragma once

namespace tsc::text {

inline constexpr char kCliBadNumber[] = "%s の値 '%s' は数値ではありません";
inline constexpr char kCliNotPositive[] = "%s の値 '%s' は正の数でなければなりません";
inline constexpr char kCliBadHeatingRate[] =
    "昇温率 '%s' が読めません（正の数、単位は K/min（省略時）または K/s: 2、2K/min、1K/s）";
inline constexpr char kCliBadRange[] = "範囲 '%s' が読めません（下限:上限、例 400:560）";
inline constexpr char kCliBadTrap[] =
    "トラップ '%s' が読めません（Et,νt,Nt または Et,νt,Nt,b の数をコンマで区切って下さい）";
inline constexpr char kCliRateCount[] = "昇温率が %s 個ありますが、ファイルは %s 個です";
inline constexpr char kCliNoHeatingRate[] =
    "%s: ファイルに昇温率がありません（--beta で与えて下さい）";
inline constexpr char kCliAreaNeedsUnit[] =
    "電荷とトラップ密度には電流の単位が必要です（--unit で与えて下さい）";
inline constexpr char kCliAreaNeedsRate[] =
    "電荷とトラップ密度には昇温率が必要です（--beta で与えて下さい）";
// "%s" names the file whose peak could not be read.
inline constexpr char kCliFileMessage[] = "%s: %s";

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
inline constexpr char kCliModelTrapLine[] = "　・トラップ %s: Et = %s [ eV ], νt = %s [ Hz ], Nt = %s [ cm-2 ], b = %s";
inline constexpr char kCliModelPeakLine[] =
    "　・トラップ %s のピーク: Tm = %s [ K ], Im = %s %s, T1 = %s [ K ], T2 = %s [ K ], μg = %s";
inline constexpr char kCliModelPeakFailedLine[] = "　・トラップ %s のピーク: %s";
inline constexpr char kCliModelConstantsLine[] = "　・定数 = %s";

}  // namespace tsc::text

// SPDX-License-Identifier: GPL-3.0-or-later
// Why a fit that converged is not to be believed as it stands, shown beside
// its status (収束しました) in the window and among tsc-cli's notes.
#pragma once

namespace tsc::text {

// The status and the reasons: "収束しました（要注意：一致が悪い（FOM 37 %）、…）".
inline constexpr char kDoubtStatus[] = "{}（要注意：{}）";
inline constexpr char kDoubtSeparator[] = "、";
// The first reason and how many more, for a status line of one line.
inline constexpr char kDoubtMore[] = "{} ほか {} 件";
inline constexpr char kDoubtPoorFom[] = "一致が悪い（FOM {} %）";
inline constexpr char kDoubtAtBound[] = "上下限に達したパラメータがある";
inline constexpr char kDoubtVanished[] = "消えたピークがある";
inline constexpr char kDoubtUndetermined[] = "ピーク {} の {} が決まらない（誤差が値以上）";
inline constexpr char kDoubtUnresolved[] = "ピークが分離できていない";
// A shared parameter of the global fit on its bound: peak, Tm at the first
// rate, the parameter.
inline constexpr char kGlobalPeakAtBound[] = "ピーク {}（{} K）の {} が上下限に達しました";
inline constexpr char kGlobalParamFrequency[] = "頻度因子 s";

}  // namespace tsc::text

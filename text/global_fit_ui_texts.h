// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts of the heating-rate tab's global fit (UTF-8; each "%s" is
// replaced in turn).
#pragma once

namespace tsc::text {

inline constexpr char kGlobalFitButton[] = "全体フィット（E, s を共通に）";
inline constexpr char kGlobalFitCancelButton[] = "全体フィットを中止";
inline constexpr char kGlobalFitRunning[] = "全体フィットを計算しています…";
inline constexpr char kGlobalFitCancelled[] = "全体フィットを中止しました";
inline constexpr char kGlobalFitNeedsRates[] =
    "全体フィットには 2 本以上の曲線と、そのすべての昇温率が必要です";
inline constexpr char kGlobalFitHeading[] = "全体フィット（曲線 %s 本、%s）: %s";
inline constexpr char kGlobalFitCurveLine[] = "β = %s K/s: Tm = %s K、FOM = %s %";

}  // namespace tsc::text

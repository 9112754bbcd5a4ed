// SPDX-License-Identifier: GPL-3.0-or-later
// What the application sets up before it builds its windows: the classic
// widget style the layout was drawn for, the layout's fonts and Qt's own
// texts in Japanese, the window's icon.
#pragma once

namespace tsc::ui {

// Names the desktop entry, the icon and the AppStream metainfo that
// packaging/ installs.
inline constexpr char kApplicationId[] = "io.github.tsccalc.tsc";

void SetUpApplicationLook();

}  // namespace tsc::ui

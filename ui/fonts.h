// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts name Windows fonts; map them to the IPA fonts that Debian
// ships (fonts-ipafont-gothic, fonts-ipafont-mincho), their nearest match.
#pragma once

#include <QFont>

namespace tsc::ui {

// Registers the substitutions (Japanese and ASCII spellings). Idempotent.
void InstallFontSubstitutions();

// "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "ＭＳ ゴシック" at a pixel size.
QFont PGothicFont(int pixelSize = 12);
QFont PMinchoFont(int pixelSize = 12);
QFont GothicFont(int pixelSize = 12);

}  // namespace tsc::ui

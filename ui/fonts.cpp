// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fonts.h"

#include <QString>
#include <QStringList>

#include "text/ui_texts.h"

namespace tsc::ui {

namespace {

// fontconfig has no alias from the Windows names to the IPA fonts, so the
// mapping lives in the program.
struct Substitution {
  // Both spellings are keys for the same font and are decoded as UTF-8; `installed` is read as
  // Latin-1, so keep it plain ASCII.
  const char* japanese;
  const char* ascii;
  const char* installed;
};

constexpr Substitution kSubstitutions[] = {
    {text::kFontPGothic, text::kFontPGothicAscii, "IPAPGothic"},
    {text::kFontPMincho, text::kFontPMinchoAscii, "IPAPMincho"},
    {text::kFontGothic, text::kFontGothicAscii, "IPAGothic"},
};

QFont Named(const char* family, int pixelSize) {
  QFont font(QString::fromUtf8(family));
  font.setPixelSize(pixelSize);
  font.setStyleHint(QFont::AnyStyle, QFont::PreferDefault);
  return font;
}

}  // namespace

void InstallFontSubstitutions() {
  for (const auto& substitution : kSubstitutions) {
    const QString installed = QString::fromLatin1(substitution.installed);
    // Qt looks substitutes up by the requested family name, so each spelling needs its own entry:
    // three rows give six.
    for (const char* name : {substitution.japanese, substitution.ascii}) {
      const QString family = QString::fromUtf8(name);
      // The substitution table belongs to the whole application and TForm2's constructor calls
      // this too, so names already listed are skipped.
      if (!QFont::substitutes(family).contains(installed))
        QFont::insertSubstitution(family, installed);
    }
  }
}

// These ask for the Windows name and rely on InstallFontSubstitutions where that font is absent.
QFont PGothicFont(int pixelSize) { return Named(text::kFontPGothic, pixelSize); }
QFont PMinchoFont(int pixelSize) { return Named(text::kFontPMincho, pixelSize); }
QFont GothicFont(int pixelSize) { return Named(text::kFontGothic, pixelSize); }

}  // namespace tsc::ui

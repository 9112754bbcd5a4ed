// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_loading.h"

#include <QFile>
#include <QFileInfo>

#include "analysis/binary_text.h"
#include "analysis/curve_file.h"
#include "text/analysis_ui_texts.h"
#include "ui/command_guard.h"

namespace tsc::ui::analysis {

std::optional<tsc::analysis::MeasuredCurve> LoadCurve(Dialogs& dialogs, QWidget* owner,
                                                      const QString& path) {
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) &&
        tsc::analysis::LooksBinary(file.read(4096).toStdString())) {
      dialogs.MessageBox(owner, QString::fromUtf8(text::kAnalysisCaption),
                         QString::fromUtf8(text::kBinaryFile)
                             .replace(QStringLiteral("%s"), QFileInfo(path).fileName()),
                         BoxIcon::kWarning);
      return std::nullopt;
    }
  }
  std::optional<tsc::analysis::MeasuredCurve> curve;
  // A file that cannot be read or parsed ends in the exception box.
  RunGuarded(dialogs, [&] {
    curve = tsc::analysis::ReadCurveFile(QFile::encodeName(path).toStdString());
  });
  return curve;
}

}  // namespace tsc::ui::analysis

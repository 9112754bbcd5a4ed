// SPDX-License-Identifier: GPL-3.0-or-later
// A main window with fake dialogs, its analysis menu and window, and the
// steps the analysis tests take: open a shipped curve through the menu,
// click the chart at a temperature, fit and wait.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "ui/analysis/analysis_menu.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/deconvolution/deconvolution_tab.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "window_fixture.h"

namespace tsc::ui::testing {

inline QString Glocanin(const char* name) {
  const QDir here = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
  return here.absoluteFilePath(QStringLiteral("../../examples/glocanin/") +
                               QString::fromLatin1(name));
}

struct AnalysisWindowFixture : Window {
  // The window keeps its place in the settings: tests keep theirs apart from
  // the user's, and start without one unless they test it.
  explicit AnalysisWindowFixture(bool freshSettings = true) {
    QStandardPaths::setTestModeEnabled(true);
    if (freshSettings)
      QSettings(QStringLiteral("tsc"), QStringLiteral("tsc")).remove(QStringLiteral("AnalysisWindow"));
  }

  analysis::AnalysisMenu* menu = analysis::AnalysisMenuOf(form.get());

  analysis::AnalysisWindow* Analysis() const { return menu->Window(); }
  analysis::DeconvolutionTab* Tab() const { return Analysis()->deconvolution; }

  // 解析 > 測定データを開いて解析… with the dialog answering `path`, and
  // the wait until the file is read (shown or refused).
  void OpenThroughMenu(const QString& path) {
    StartOpenThroughMenu(path);
    QVERIFY(WaitForRead());
  }
  // The same without the wait: the read runs on when this returns.
  void StartOpenThroughMenu(const QString& path) {
    dialogs.answers.push_back(path);
    menu->analyseFileAction->trigger();
  }
  // Until neither tab reads any more; false when that takes over a minute.
  bool WaitForRead() const {
    return QTest::qWaitFor(
        [&] { return !Tab()->Reading() && !Analysis()->heatingRate->Reading(); }, 60000);
  }

  // The view's point of a temperature, halfway up the plot area.
  QPoint PointAt(double temperatureK) const {
    const plot::Plot* view = Tab()->plot->main();
    return QPoint(qRound(view->ViewXOf(temperatureK)), view->PlotAreaInView().center().toPoint().y());
  }

  void Click(double temperatureK, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mouseClick(Tab()->plot->main()->Viewport(), button, {}, PointAt(temperatureK));
  }

  // Clicks at each temperature and waits until every peak has arrived.
  bool AddPeaksByClicks(const std::vector<double>& temperaturesK) const {
    const std::size_t before = Tab()->startPeaks().size();
    for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
      Click(temperaturesK[i]);
      // A click becomes a peak once no second click can make it a double.
      if (!QTest::qWaitFor([&] { return Tab()->startPeaks().size() == before + i + 1; }, 5000))
        return false;
    }
    return true;
  }

  // Presses the search button and waits for the search to end.
  bool FindPeaksAndWait() const {
    Tab()->findPeaksButton->click();
    return QTest::qWaitFor([&] { return !Tab()->Busy(); }, 60000);
  }

  // Presses the fit button and waits for the window to be idle again.
  bool FitAndWait() const {
    Tab()->fitButton->click();
    return QTest::qWaitFor([&] { return !Tab()->Busy(); }, 60000);
  }
};

}  // namespace tsc::ui::testing

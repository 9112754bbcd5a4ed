// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's exports, read back: the fit as CSV, the chart as
// PNG and SVG, the peak table on the clipboard as tab-separated text.
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis_fixture.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::FileDialogKind;
using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class AnalysisExportTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  AnalysisWindowFixture* window_ = nullptr;

  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  // One fitted first-order peak of Refglow001 for every case.
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
    window_ = new AnalysisWindowFixture;
    window_->OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window_->Analysis()));
    window_->Tab()->orderChoice->setCurrentIndex(0);
    window_->Tab()->AddPeak(490);
    QVERIFY(window_->FitAndWait());
    QVERIFY(window_->Tab()->CurrentFit());
  }
  void cleanupTestCase() { delete window_; }
  void init() { window_->dialogs.boxes.clear(); }

  void csvHoldsDataFitPeakAndResidual() {
    window_->dialogs.answers.push_back(Path("fit.csv"));
    window_->Tab()->exportCsvButton->click();
    QVERIFY(window_->dialogs.boxes.isEmpty());
    QCOMPARE(window_->dialogs.fileDialogs.last().kind, FileDialogKind::kSave);
    const QStringList lines = Lines(Path("fit.csv"));
    QCOMPARE(lines.size(), 257);
    QCOMPARE(lines[0], QStringLiteral("T_K,data,fit,peak1,residual"));
    // The data as read, and residual = data - fit.
    const QStringList source = Lines(Glocanin("Refglow001.csv"));
    for (int i = 1; i < lines.size(); ++i) {
      const QStringList cells = lines[i].split(QLatin1Char(','));
      QCOMPARE(cells.size(), 5);
      const QStringList original = source[i].split(QLatin1Char(','));
      QCOMPARE(cells[0].toDouble(), original[0].toDouble());
      QCOMPARE(cells[1].toDouble(), original[1].toDouble());
      const double data = cells[1].toDouble(), fit = cells[2].toDouble();
      QVERIFY(std::abs(cells[4].toDouble() - (data - fit)) <= 1e-9 * std::max(1.0, data));
      QCOMPARE(cells[3].toDouble(), fit);  // one peak, no background
    }
  }

  // With a fitted background the CSV carries it as a column of its own.
  void csvNamesTheBackgroundWhenFitted() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->backgroundChoice->setCurrentIndex(1);  // 直線
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    window.dialogs.answers.push_back(Path("fit_background.csv"));
    window.Tab()->exportCsvButton->click();
    const QStringList lines = Lines(Path("fit_background.csv"));
    QCOMPARE(lines.size(), 257);
    QCOMPARE(lines[0], QStringLiteral("T_K,data,fit,peak1,background,residual"));
    QCOMPARE(lines[1].split(QLatin1Char(',')).size(), 6);
  }

  void picturesReadBack() {
    window_->dialogs.answers.push_back(Path("chart.png"));
    window_->Tab()->exportPngButton->click();
    window_->dialogs.answers.push_back(Path("chart.svg"));
    window_->Tab()->exportSvgButton->click();
    QVERIFY(window_->dialogs.boxes.isEmpty());
    const QImage png(Path("chart.png"));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(),
             QSize(window_->Tab()->pngWidthSpin->value(), window_->Tab()->pngHeightSpin->value()));
    QSvgRenderer svg(Path("chart.svg"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox().size(), window_->Tab()->chartArea->size());
    QFile file(Path("chart.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The axis titles are text, the curves paths.
    QVERIFY(text.contains(U("温度")));
    QVERIFY(text.contains(QStringLiteral("<path")));
  }

  void tableGoesToClipboardWithAllDigits() {
    window_->Tab()->copyTableButton->click();
    const QStringList lines =
        QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    const QStringList row = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(row.size(), header.size());
    const int energy = static_cast<int>(header.indexOf(U("E [eV]")));
    QVERIFY(energy > 0);
    QCOMPARE(header[energy + 1], U("σ E [eV]"));
    const auto peak = window_->Tab()->CurrentFit()->peaks[0];
    QCOMPARE(row[energy].toDouble(), peak.energyEv);
    QCOMPARE(row[energy + 1].toDouble(), *peak.energySigmaEv);
  }

  // A file that cannot be written, a cancelled dialog, nothing to export.
  void failedOrCancelledExports() {
    window_->dialogs.answers.push_back(Path("missing/folder/fit.csv"));
    window_->Tab()->exportCsvButton->click();
    QCOMPARE(window_->dialogs.boxes.size(), 1);
    QVERIFY(window_->dialogs.boxes[0].text.contains(U("書き込めません")));
    window_->dialogs.answers.push_back(QString());  // cancel
    window_->Tab()->exportPngButton->click();
    QCOMPARE(window_->dialogs.boxes.size(), 1);

    AnalysisWindowFixture fresh;
    fresh.OpenThroughMenu(Glocanin("Refglow001.csv"));
    fresh.Tab()->exportCsvButton->click();
    QCOMPARE(fresh.dialogs.boxes.size(), 1);
    QCOMPARE(fresh.dialogs.boxes[0].text, U("保存できるフィット結果がありません"));
  }
};

QTEST_MAIN(AnalysisExportTest)
#include "analysis_export_test.moc"

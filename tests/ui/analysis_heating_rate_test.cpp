// SPDX-License-Identifier: GPL-3.0-or-later
// The heating-rate tab: curves of one first-order trap at four rates give
// back its E and s; a curve without a rate waits for one typed into the
// table; removing curves updates the line.
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "analysis_fixture.h"
#include "analysis_model_curves.h"
#include "text/curve_file_texts.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"

using tsc::ui::testing::CurveAt;
using tsc::ui::testing::kEnergyEv;
using tsc::ui::testing::PeakTemperature;
using tsc::ui::testing::TwinCurveAt;
using tsc::ui::analysis::HeatingRateTab;
using tsc::ui::testing::AnalysisWindowFixture;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The plotted (1000/Tm, ln(Tm²/β)) points and the fitted line's ends.
std::vector<QPointF> RatePoints(const HeatingRateTab* tab) {
  return tab->rateChart->Points(HeatingRateTab::kPointSeries);
}
std::vector<QPointF> RateLine(const HeatingRateTab* tab) {
  return tab->rateChart->Points(HeatingRateTab::kLineSeries);
}

double LeadingValue(const QString& text, const QString& after) {
  const qsizetype at = text.indexOf(after);
  if (at < 0) return std::nan("");
  return text.mid(at + after.size()).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('(')).toDouble();
}

}  // namespace

class AnalysisHeatingRateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void fourRatesGiveTheTrap() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    const double rates[] = {0.5, 1, 2, 4};
    for (double beta : rates) tab->AddCurve(CurveAt(beta, true), QStringLiteral("b%1").arg(beta));
    QCOMPARE(tab->curveTable->rowCount(), 4);
    QCOMPARE(tab->curveTable->item(0, HeatingRateTab::kRate)->text(), QStringLiteral("30"));
    // Each Tm as the model puts it.
    for (int row = 0; row < 4; ++row)
      QVERIFY(std::abs(tab->curveTable->item(row, HeatingRateTab::kTm)->text().toDouble() -
                       PeakTemperature(rates[row])) < 0.1);
    const QString result = tab->resultPanel->toPlainText();
    QVERIFY2(result.contains(U("±")), qPrintable(result));
    const double energy = LeadingValue(result, QStringLiteral("E = "));
    QVERIFY2(std::abs(energy - kEnergyEv) < 0.01, qPrintable(result));
    // "s = (1.0000 ± 0.0012)e+12 1/s": mantissa and power of ten.
    const QRegularExpression sLine(QStringLiteral("s = \\(?([0-9.]+)[^e]*e([+-][0-9]+) 1/s"));
    const QRegularExpressionMatch match = sLine.match(result);
    QVERIFY2(match.hasMatch(), qPrintable(result));
    const double frequency =
        match.captured(1).toDouble() * std::pow(10.0, match.captured(2).toInt());
    QVERIFY2(std::abs(std::log10(frequency / tsc::ui::testing::kFrequencyPerS)) < 0.02,
             qPrintable(result));
    const std::vector<QPointF> points = RatePoints(tab), line = RateLine(tab);
    QCOMPARE(points.size(), std::size_t{4});
    QCOMPARE(line.size(), std::size_t{2});
    // The line passes through the points.
    const QPointF first = points[0];
    const QPointF point = line[0], b = line[1];
    const double onLine =
        point.y() + (b.y() - point.y()) * (first.x() - point.x()) / (b.x() - point.x());
    QVERIFY(std::abs(onLine - first.y()) < 0.01);
    // Both axes frame every point and the line, with room to spare.
    using tsc::ui::plot::Axis;
    const auto [xLow, xHigh] = tab->rateChart->AxisRange(Axis::kX);
    const auto [yLow, yHigh] = tab->rateChart->AxisRange(Axis::kY);
    for (const QPointF& point : points)
      QVERIFY(point.x() > xLow && point.x() < xHigh && point.y() > yLow && point.y() < yHigh);
    QVERIFY(point.x() > xLow && b.x() < xHigh);
  }

  void missingRateIsAskedForThenUsed() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddCurve(CurveAt(0.5, true), QStringLiteral("slow"));
    tab->AddCurve(CurveAt(2, false), QStringLiteral("fast"));
    QVERIFY(tab->resultPanel->toPlainText().contains(U("fast の昇温率を入力して下さい")));
    QCOMPARE(RatePoints(tab).size(), std::size_t{1});
    // Typed in K/s with its unit chosen.
    qobject_cast<QComboBox*>(tab->curveTable->cellWidget(1, HeatingRateTab::kRateUnit))
        ->setCurrentIndex(1);
    tab->curveTable->item(1, HeatingRateTab::kRate)->setText(QStringLiteral("2"));
    QCOMPARE(RatePoints(tab).size(), std::size_t{2});
    const QString result = tab->resultPanel->toPlainText();
    QVERIFY2(std::abs(LeadingValue(result, QStringLiteral("E = ")) - kEnergyEv) < 0.02,
             qPrintable(result));
    // Two curves give no errors, and say why as tsc-cli does.
    QVERIFY2(result.contains(U("注意: 標準誤差は求まりません")), qPrintable(result));

    tab->curveTable->selectRow(0);
    tab->removeFileButton->click();
    QCOMPARE(tab->curveTable->rowCount(), 1);
    QCOMPARE(RatePoints(tab).size(), std::size_t{1});
    QCOMPARE(RateLine(tab).size(), std::size_t{0});
    QVERIFY(tab->resultPanel->toPlainText().contains(U("2 本以上")));
  }

  // What the library notes beside a result is shown as tsc-cli shows it: no
  // errors from two distinct points (even with three curves, one given
  // twice), and a curve that rises past half maximum again outside its peak.
  void libraryNotesAreShown_data() {
    QTest::addColumn<QList<double>>("rates");
    QTest::addColumn<bool>("secondPeakOnFirst");
    QTest::addColumn<QString>("expected");  // empty: no note at all
    const QString noErrors = U("注意: 標準誤差は求まりません：異なる点（昇温速度, ピーク温度）が 2 個しかなく");
    QTest::newRow("two rates") << QList<double>{0.5, 2} << false << noErrors;
    QTest::newRow("one curve twice") << QList<double>{0.5, 2, 2} << false << noErrors;
    QTest::newRow("three rates") << QList<double>{0.5, 1, 2} << false << QString();
    QTest::newRow("second peak") << QList<double>{0.5, 1, 2} << true
                                 << U("注意: b0.5: 半値の点の外側でも信号が半値を超えます");
  }
  void libraryNotesAreShown() {
    QFETCH(QList<double>, rates);
    QFETCH(bool, secondPeakOnFirst);
    QFETCH(QString, expected);
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    for (qsizetype i = 0; i < rates.size(); ++i) {
      const tsc::analysis::MeasuredCurve curve =
          i == 0 && secondPeakOnFirst ? TwinCurveAt(rates[i]) : CurveAt(rates[i], true);
      tab->AddCurve(curve, QStringLiteral("b%1").arg(rates[i]));
    }
    const QString result = tab->resultPanel->toPlainText();
    QVERIFY2(result.contains(U("E = ")), qPrintable(result));
    if (expected.isEmpty())
      QVERIFY2(!result.contains(U("注意")), qPrintable(result));
    else
      QVERIFY2(result.contains(expected), qPrintable(result));
  }

  // One dialog, several files: each readable one becomes a row, a missing
  // one gets its message and leaves the others in.
  void severalFilesFromOneDialog() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    window.dialogs.answers.push_back(tsc::ui::testing::Glocanin("Refglow001.csv") +
                                     QLatin1Char('\n') + QStringLiteral("/no/such/file.csv\n") +
                                     tsc::ui::testing::Glocanin("Refglow003.csv"));
    tab->addFileButton->click();
    QVERIFY(window.WaitForRead());
    QCOMPARE(tab->curveTable->rowCount(), 2);
    QCOMPARE(tab->curveTable->item(0, HeatingRateTab::kFile)->text(),
             QStringLiteral("Refglow001.csv"));
    QCOMPARE(tab->curveTable->item(1, HeatingRateTab::kFile)->text(),
             QStringLiteral("Refglow003.csv"));
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(QStringLiteral("file.csv")),
             qPrintable(window.dialogs.boxes[0].text));
    // The dialog opens next time where the first file was.
    QCOMPARE(tab->openDialog.fileName, tsc::ui::testing::Glocanin("Refglow001.csv"));
  }

  void addFileReadsThroughItsDialog() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    window.dialogs.answers.push_back(tsc::ui::testing::Glocanin("Refglow001.csv"));
    tab->addFileButton->click();
    QVERIFY(window.WaitForRead());
    QCOMPARE(tab->curveTable->rowCount(), 1);
    QCOMPARE(tab->curveTable->item(0, HeatingRateTab::kFile)->text(),
             QStringLiteral("Refglow001.csv"));
    QVERIFY(std::abs(tab->curveTable->item(0, HeatingRateTab::kTm)->text().toDouble() - 490.5) <
            1.0);
    window.dialogs.answers.push_back(QStringLiteral("/no/such/file.csv"));
    tab->addFileButton->click();
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(tab->curveTable->rowCount(), 1);
  }

  // Temperatures in °C: read as such with 温度は °C, as the deconvolution
  // tab does; a header that names its unit wins over the check.
  void celsiusFilesGiveTheirTm_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<double>("expectedTmK");
    // Refglow001's peak at 490.5 K, written 273.15 lower.
    QTest::newRow("°C checked") << QStringLiteral("T,I") << true << 490.5;
    QTest::newRow("not checked: read as K") << QStringLiteral("T,I") << false << 490.5 - 273.15;
    QTest::newRow("header says °C") << QString::fromUtf8("Temperature (°C),I") << false << 490.5;
  }
  void celsiusFilesGiveTheirTm() {
    QFETCH(QString, header);
    QFETCH(bool, checked);
    QFETCH(double, expectedTmK);
    QTemporaryDir dir;
    QFile source(tsc::ui::testing::Glocanin("Refglow001.csv"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines[0] = header;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList cells = lines[i].trimmed().split(QLatin1Char(','));
      lines[i] = QString::number(cells[0].toDouble() - 273.15, 'f', 2) + QLatin1Char(',') + cells[1];
    }
    const QString path = dir.filePath(QStringLiteral("celsius.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    file.close();
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    QVERIFY(!tab->celsiusCheck->isChecked());
    tab->celsiusCheck->setChecked(checked);
    tab->AddFiles({path});
    QVERIFY(window.WaitForRead());
    QCOMPARE(tab->curveTable->rowCount(), 1);
    const QString tm = tab->curveTable->item(0, HeatingRateTab::kTm)->text();
    QVERIFY2(std::abs(tm.toDouble() - expectedTmK) < 1.0, qPrintable(tm));
    // A unit taken from the header is said, beside the Tm.
    const QString tip = tab->curveTable->item(0, HeatingRateTab::kTm)->toolTip();
    QCOMPARE(tip.contains(QString::fromUtf8(tsc::text::kCurveFileCelsiusFromHeader)), header.contains(QChar(0xB0)));
  }

  // A file whose name is not UTF-8 (Latin-1 é, Shift JIS テ) is read and
  // listed under its name as the system decodes it.
  void fileNamesThatAreNotUtf8AreListed_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1") << QByteArray("r\xe9glow.csv");
    QTest::newRow("Shift JIS") << QByteArray("\x83\x65\x83\x58\x83\x67.csv");
  }
  void fileNamesThatAreNotUtf8AreListed() {
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + '/' + name;
    {
      QFile source(tsc::ui::testing::Glocanin("Refglow001.csv"));
      QVERIFY(source.open(QIODevice::ReadOnly));
      const QByteArray bytes = source.readAll();
      std::FILE* out = std::fopen(raw.constData(), "wb");
      QVERIFY(out);
      QCOMPARE(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out),
               static_cast<std::size_t>(bytes.size()));
      std::fclose(out);
    }
    // As a file dialog or a drop gives it.
    const QString path = QFile::decodeName(raw);
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddFiles({path});
    QVERIFY(window.WaitForRead());
    QVERIFY2(window.dialogs.boxes.isEmpty(),
             qPrintable(window.dialogs.boxes.isEmpty() ? QString() : window.dialogs.boxes[0].text));
    QCOMPARE(tab->curveTable->rowCount(), 1);
    QCOMPARE(tab->curveTable->item(0, HeatingRateTab::kFile)->text(), QFileInfo(path).fileName());
    QVERIFY(std::abs(tab->curveTable->item(0, HeatingRateTab::kTm)->text().toDouble() - 490.5) < 1.0);
  }

  // Two names that decode alike (é and è in Latin-1 both show as U+FFFD):
  // which one was meant cannot be told; the file is not found, said in a
  // box, and nothing is listed.
  void namesThatDecodeAlikeAreNotGuessed() {
    QTemporaryDir dir;
    for (const char* name : {"r\xe9.csv", "r\xe8.csv"}) {
      const QByteArray raw = QFile::encodeName(dir.path()) + '/' + name;
      std::FILE* out = std::fopen(raw.constData(), "wb");
      QVERIFY(out);
      std::fputs("T,I\n300,1\n301,2\n302,1\n", out);
      std::fclose(out);
    }
    const QString path = QFile::decodeName(QFile::encodeName(dir.path()) + "/r\xe9.csv");
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddFiles({path});
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(tab->curveTable->rowCount(), 0);
  }
};

QTEST_MAIN(AnalysisHeatingRateTest)
#include "analysis_heating_rate_test.moc"

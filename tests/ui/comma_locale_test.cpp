// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a locale whose decimal separator is a comma: fields are
// read with it, every number is written with it, and the initial "0.05" is
// refused. The locale is built into a private folder (LOCPATH) before the
// application starts, so the machine's settings are not touched.
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdlib>

#include "window_fixture.h"

using tsc::ui::testing::Window;

namespace {

bool g_commaLocale = false;

}  // namespace

class CommaLocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!g_commaLocale) QSKIP("no comma locale could be built here (localedef)");
    tsc::ui::SetUpApplicationLook();
  }

  void fieldsAndNumbersUseTheComma() {
    Window window;
    window.SetFields({"0,8", "1e8", "10e12", "200", "400", "2", "1", "0,05", "1"});
    window.CalculateFromButton();
    QVERIFY(window.dialogs.boxes.isEmpty());
    const auto& display = window.form->Listings.display;
    QCOMPARE(display.size(), 216u);
    QCOMPARE(QString::fromStdString(display[1]),
             QString::fromUtf8("　・活性化エネルギー Et = 0,8 [ eV ]"));
    QCOMPARE(QString::fromStdString(display[8]), QString::fromUtf8("　・積分精度 = 0,05"));
    QCOMPARE(QString::fromStdString(display[12]), QStringLiteral(" 200        1,10697111127276E-20"));
    QCOMPARE(window.form->Edit10->text(), QStringLiteral("378"));
    QCOMPARE(window.form->Edit11->text(), QStringLiteral("1,37229265823675E-11"));
    // The current axis labels carry the comma as well.
    const auto axes = window.form->Chart1->chart()->axes(Qt::Vertical);
    QVERIFY(!axes.isEmpty());
    auto* left = qobject_cast<QCategoryAxis*>(axes.first());
    QVERIFY(left != nullptr);
    bool comma = false;
    for (const QString& label : left->categoriesLabels()) comma |= label.contains(QLatin1Char(','));
    QVERIFY2(comma, qPrintable(left->categoriesLabels().join(QLatin1Char(' '))));
  }

  void initialPrecisionTextIsRefused() {
    Window window;
    window.SetFields({"0,8", "1e8", "10e12", "200", "400", "2", "1"});
    window.CalculateFromButton();  // Edit8 still holds its initial "0.05"
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text,
             QString::fromUtf8("'0.05' は浮動小数点数ではありません."));
    QVERIFY(window.form->Listings.display.empty());
  }
};

int main(int argc, char** argv) {
  // Build de_DE.UTF-8 (decimal comma) where this test can use it alone.
  QTemporaryDir locales;
  if (locales.isValid()) {
    const QString target = QDir(locales.path()).filePath(QStringLiteral("de_DE.UTF-8"));
    const int code = QProcess::execute(
        QStringLiteral("localedef"),
        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
         target});
    if (code == 0) {
      ::setenv("LOCPATH", locales.path().toLocal8Bit().constData(), 1);
      ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
  }
  QApplication app(argc, argv);  // sets the C locale from the environment
  g_commaLocale = std::localeconv()->decimal_point[0] == ',';
  CommaLocaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "comma_locale_test.moc"

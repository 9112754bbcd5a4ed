// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's axes: the two label formats, the round tick values, the
// automatic scaling that follows every change of the series, and what of
// it is actually painted.
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QRadioButton>
#include <QRegularExpression>
#include <QValueAxis>
#include <QtTest>
#include <cmath>
#include <limits>

#include "chart_drawing.h"
#include "text/ui_texts.h"
#include "ui/app_setup.h"
#include "ui/axis_labels.h"
#include "ui/axis_scale.h"
#include "ui/plot/calculator_chart.h"
#include "window_fixture.h"

using tsc::ui::GroupedLabel;
using tsc::ui::NiceTicks;
using tsc::ui::ScientificLabel;
using tsc::ui::TForm1;
using tsc::ui::testing::AxisLabels;
using tsc::ui::testing::DarkPixels;
using tsc::ui::testing::DefaultFields;
using tsc::ui::testing::DrawnText;
using tsc::ui::testing::DrawnTexts;
using tsc::ui::testing::HorizontalLineRows;
using tsc::ui::testing::Window;

// Checks a chart's axes at three levels: label and tick functions called directly, a bare
// QChartView set up by SetUpChart, and the real window after a run. A direction has two axes: a
// hidden value axis that the series is drawn against, and a visible category axis over 0..1 that
// carries the labels. The private helpers find that pair, turn a label's position back into a
// value, and compare the painted picture with it. Slots ending in _data supply rows, and the slot
// of the same name without the suffix runs once per row. Tests that look at pixels need the widget
// exposed and pending events processed before the grab.
class ChartAxesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void scientificLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("four decimals, rounded") << 1.23456e-11 << QChar('.') << "1.2346E-11";
    QTest::newRow("trailing zeros and point dropped") << 5e-12 << QChar('.') << "5E-12";
    QTest::newRow("zero") << 0.0 << QChar('.') << "0E+00";
    // The sign of negative zero must not reach the label, so this row expects the same text as
    // plain zero.
    QTest::newRow("negative zero") << -0.0 << QChar('.') << "0E+00";
    QTest::newRow("plus sign, two digits") << 1.5 << QChar('.') << "1.5E+00";
    // The mantissa 9.99995 rounds to 10.0000 at four decimals, so the exponent has to go from 4 to
    // 5 and the mantissa back to 1. An exponent fixed before the rounding would give a two-digit
    // mantissa.
    QTest::newRow("rounding carries into exponent") << 99999.5 << QChar('.') << "1E+05";
    QTest::newRow("negative") << -2.5e-3 << QChar('.') << "-2.5E-03";
    QTest::newRow("three-digit exponent") << 1e100 << QChar('.') << "1E+100";
    QTest::newRow("smallest normal range") << 2.2250738585072014e-308 << QChar('.')
                                           << "2.2251E-308";
    QTest::newRow("regional comma") << 1.25 << QChar(',') << "1,25E+00";
  }

  void scientificLabel() {
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QCOMPARE(ScientificLabel(value, separator), text);
  }

  void groupedLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 400.0 << QChar('.') << QChar(',') << "400";
    QTest::newRow("grouped with decimals") << 1234.5 << QChar('.') << QChar(',') << "1,234.5";
    QTest::newRow("millions, three decimals") << 1234567.891 << QChar('.') << QChar(',')
                                              << "1,234,567.891";
    QTest::newRow("fourth decimal rounds away") << 0.0004 << QChar('.') << QChar(',') << "0";
    // Three decimals leave 0.000, which loses its zeros, its point and also its sign. A sign taken
    // from the unrounded value would show "-0".
    QTest::newRow("no minus on a rounded zero") << -0.0004 << QChar('.') << QChar(',') << "0";
    QTest::newRow("negative grouped") << -1234.25 << QChar('.') << QChar(',') << "-1,234.25";
    // The sum is held as roughly 0.30000000000000004; rounding to three decimals removes the tail.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << QChar('.') << QChar(',') << "0.3";
    // At three decimals this becomes 1000.000, a digit longer than before, so the thousands
    // separator can only be placed after rounding.
    QTest::newRow("rounding carries a group") << 999.9996 << QChar('.') << QChar(',') << "1,000";
    QTest::newRow("regional separators") << 1234.5 << QChar(',') << QChar('.') << "1.234,5";
  }

  void groupedLabel() {
    QFETCH(double, value);
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);
    QFETCH(QString, text);
    QCOMPARE(GroupedLabel(value, decimal, thousands), text);
  }

  void niceTicksOfARun() {
    // A step of 50 gives these five values. A step of 20 would give eleven, more than
    // niceTicksBounds accepts for the same third argument.
    QCOMPARE(NiceTicks(200, 400, 8), (std::vector<double>{200, 250, 300, 350, 400}));
    // The low end lies just above zero, so zero itself is outside the range and the first tick is
    // 2E-12. Steps of 2E-12 up to 1.2E-11 make the six ticks; the next, 1.4E-11, would pass the
    // maximum.
    const std::vector<double> currents = NiceTicks(1.1e-20, 1.372e-11, 8);
    QCOMPARE(currents.size(), 6u);
    // The ends are compared as labels because multiples of a decimal step are seldom exact in
    // binary, and the label rounds that difference away.
    QCOMPARE(ScientificLabel(currents.front(), '.'), QStringLiteral("2E-12"));
    QCOMPARE(ScientificLabel(currents.back(), '.'), QStringLiteral("1.2E-11"));
  }

  // Ticks stay inside the range, rise, are few, and the search ends, for
  // ranges from the narrowest to the widest a double holds.
  void niceTicksBounds_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("expectTicks");
    const double big = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The width of this range, twice the largest double, overflows to infinity, so a step cannot
    // come from a plain max - min.
    QTest::newRow("whole double range") << -big << big << true;
    // No double lies between these two ends, so the only possible ticks are the ends themselves.
    QTest::newRow("subnormal range") << 0.0 << 5e-324 << true;
    // The ends differ only around the sixteenth digit. A step below the spacing of doubles here
    // would leave a tick unchanged when added, so this row guards both the strict rise and the end
    // of the search.
    QTest::newRow("far from zero, narrow") << 1e300 << 1.0000000000000002e300 << true;
    QTest::newRow("negative") << -5e-12 << -1e-12 << true;
    // Equal ends give no ticks here; widening such a span is the work of ScaleAxis, tested in
    // scaleOfEqualValues.
    QTest::newRow("empty") << 3.0 << 3.0 << false;
    QTest::newRow("reversed") << 4.0 << 3.0 << false;
    QTest::newRow("nan") << nan << 1.0 << false;
    QTest::newRow("infinite") << 0.0 << inf << false;
  }

  void niceTicksBounds() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, expectTicks);
    const std::vector<double> ticks = NiceTicks(min, max, 8);
    QCOMPARE(!ticks.empty(), expectTicks);
    QVERIFY(ticks.size() <= 9);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      // There is no tolerance: a tick that rounding pushes even one double past an end fails. Rows
      // without ticks skip the loop, so NaN is never compared.
      QVERIFY(ticks[i] >= min && ticks[i] <= max);
      if (i > 0) QVERIFY(ticks[i] > ticks[i - 1]);
    }
  }

  // The axes span the points after each change, labels stand where their
  // values fall in the span the series is drawn against, and values that
  // are not finite do not stretch them.
  void axesFollowTheSeries() {
    QChartView view;
    view.resize(513, 417);
    QLineSeries* series = tsc::ui::plot::SetUpChart(&view);
    // The axis pointers are fetched once and used through all the changes below, so the chart has
    // to keep updating the same axis objects rather than replace them.
    const Axes bottom = AxesOf(view, Qt::Horizontal);
    const Axes left = AxesOf(view, Qt::Vertical);
    QVERIFY(bottom.shown && bottom.data && left.shown && left.data);
    QCOMPARE(view.chart()->series().size(), 1);
    QCOMPARE(series->attachedAxes().size(), 2);
    // The series has exactly two attached axes and both hidden ones are among them, so the visible
    // category axes are not attached and only carry labels.
    QVERIFY(series->attachedAxes().contains(bottom.data));
    QVERIFY(series->attachedAxes().contains(left.data));
    QVERIFY(!bottom.data->isVisible() && !left.data->isVisible());

    // The view is never shown and no events are processed here, so the axes must already be right
    // when replace() returns. The infinite point has its x inside the others' range; what it tests
    // is that the current axis still ends at 4e-12.
    series->replace(QList<QPointF>{{1000, 1e-12},
                                   {1500, std::numeric_limits<double>::infinity()},
                                   {2500, 4e-12}});
    QCOMPARE(bottom.data->min(), 1000.0);
    QCOMPARE(bottom.data->max(), 2500.0);
    QCOMPARE(left.data->min(), 1e-12);
    QCOMPARE(left.data->max(), 4e-12);
    QVERIFY(bottom.shown->categoriesLabels().contains(QStringLiteral("2,000")));
    // The label should stand at (2000 - 1000) / 1500, two thirds of the way along, and ValueOf
    // turns that back into 1000 + 2/3 * 1500 = 2000.
    QCOMPARE(bottom.ValueOf(QStringLiteral("2,000")), 2000.0);
    QVERIFY(left.shown->categoriesLabels().contains(QStringLiteral("2E-12")));
    // A round trip from text to position to value to text. "2E-12" stands a third of the way from
    // 1e-12 to 4e-12, and formatting the value found there must give the same text again.
    for (const QString& label : left.shown->categoriesLabels())
      QCOMPARE(ScientificLabel(left.ValueOf(label), '.'), label);

    // One point still gets a span around it.
    series->replace(QList<QPointF>{{300, 0}});
    // A single point has equal minimum and maximum in both directions. Without widening, the span
    // would be zero and no position could be worked out by dividing by it.
    QVERIFY(bottom.data->min() < 300 && bottom.data->max() > 300);
    QVERIFY(left.data->min() < 0 && left.data->max() > 0);
    QVERIFY(left.shown->categoriesLabels().contains(QStringLiteral("0E+00")));

    series->clear();
    // An empty series leaves one blank label on an axis, not an empty list and not the labels of
    // the earlier points.
    QCOMPARE(left.shown->categoriesLabels(), QStringList{QStringLiteral(" ")});
    QCOMPARE(bottom.shown->categoriesLabels(), QStringList{QStringLiteral(" ")});
  }

  // The span of equal values, from zero to the ends of the double range:
  // finite, around the value, wide enough to place labels in.
  void scaleOfEqualValues_data() {
    QTest::addColumn<double>("value");
    const double big = std::numeric_limits<double>::max();
    // Zero has no size to take a share of, so a margin proportional to the value would leave the
    // span empty.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("picoampere") << 8e-13;
    QTest::newRow("negative") << -2.5e-3;
    // A small fraction of this value rounds to zero, so a proportional margin vanishes here as
    // well.
    QTest::newRow("smallest subnormal") << 5e-324;
    // Anything noticeable added to this value overflows to infinity, so the span can only grow
    // downwards; in the next row it can only grow upwards.
    QTest::newRow("largest") << big;
    QTest::newRow("most negative") << -big;
  }

  void scaleOfEqualValues() {
    QFETCH(double, value);
    const tsc::ui::AxisScale scale = tsc::ui::ScaleAxis(true, value, value, 8);
    QVERIFY(!scale.empty);
    QVERIFY(std::isfinite(scale.min) && std::isfinite(scale.max));
    // The value may sit on an end of the span, which the two extreme rows need, but the ends
    // themselves must differ.
    QVERIFY(scale.min <= value && value <= scale.max);
    QVERIFY(scale.min < scale.max);
    QVERIFY(!scale.ticks.empty());
    QCOMPARE(scale.ticks.size(), scale.positions.size());
    for (std::size_t i = 0; i < scale.positions.size(); ++i) {
      // Positions are fractions of the span, paired by index with the ticks. They must rise
      // strictly because QCategoryAxis ignores a category whose end value is not above the
      // previous one.
      QVERIFY(scale.positions[i] >= 0 && scale.positions[i] <= 1);
      if (i > 0) QVERIFY(scale.positions[i] > scale.positions[i - 1]);
    }
  }

  // Every label of the current axis is painted, in the "0.####E+00" form,
  // inside the chart, where its value falls on the drawn curve, for
  // currents of any size a run can give and for a curve of equal values.
  void currentLabelsArePainted_data() {
    QTest::addColumn<double>("peak");
    QTest::addColumn<bool>("flat");
    const struct {
      const char* name;
      double peak;
      bool flat;
    } cases[] = {
        {"peak 1e-20", 1e-20, false},      {"peak 8e-13", 8e-13, false},
        {"peak 1e-12", 1e-12, false},      {"peak 2e-12", 2e-12, false},
        {"peak 1.37e-11", 1.37e-11, false}, {"peak 1", 1, false},
        {"peak 1e20", 1e20, false},        {"peak 1e-300", 1e-300, false},
        {"peak 1e300", 1e300, false},      {"negative dip -3e-12", -3e-12, false},
        {"all equal 5e-13", 5e-13, true},  {"all equal 0", 0, true},
        {"all equal 1e-300", 1e-300, true}, {"all equal 1e300", 1e300, true},
    };
    for (const auto& testCase : cases)
      QTest::newRow(testCase.name) << testCase.peak << testCase.flat;
  }

  void currentLabelsArePainted() {
    QFETCH(double, peak);
    QFETCH(bool, flat);
    QChartView view;
    view.resize(513, 417);
    QLineSeries* series = tsc::ui::plot::SetUpChart(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<QPointF> points;
    // A bell curve over 201 temperatures, with its exact peak at t = 378 where the exponent is
    // zero. At t = 200 the factor is exp(-79.21), about 4e-35, so the row with peak 1e-300 also
    // brings values that underflow to zero. A negative peak turns the bell into a dip.
    for (int t = 200; t <= 400; ++t)
      points.append(QPointF(t, flat ? peak : peak * std::exp(-std::pow((t - 378) / 20.0, 2))));
    series->replace(points);
    QCoreApplication::processEvents();
    CheckCurrentLabels(view);
  }

  // The same on the window, with runs of realistic inputs.
  void realisticRunsAreLabelled_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("unitButton");
    QTest::newRow("default set, Nt 10e10, [ A ]")
        << QStringList{"0.8", "1e8", "10e10", "200", "400", "2", "1", "0.05", "1"} << 1;
    QTest::newRow("Te 300, [ A ]")
        << QStringList{"0.8", "1e8", "10e12", "200", "300", "2", "1", "0.05", "1"} << 1;
    // Start and end are equal, which a run accepts, so one temperature is left and the current
    // axis has to widen around a single value.
    QTest::newRow("To = Te, [ μA ]")
        << QStringList{"0.8", "1e8", "10e12", "400", "400", "2", "1", "0.05", "1"} << 3;
  }

  void realisticRunsAreLabelled() {
    QFETCH(QStringList, fields);
    QFETCH(int, unitButton);
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The empty first slot lets the numbers in the rows match the button names.
    QRadioButton* const units[] = {nullptr, form.RadioButton1, form.RadioButton2,
                                   form.RadioButton3};
    units[unitButton]->click();
    window.SetFields(fields);
    window.CalculateFromButton();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(form.Series1->count() > 0);
    // The chart is on this page and a run does not bring it to the front, so the test does so
    // before looking at the painted labels.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCoreApplication::processEvents();
    CheckCurrentLabels(*form.Chart1);
  }

  // The chart before the first run looks as after Clear and after a failed
  // check: both axes drawn with their titles in place, and no grid line.
  void emptyChartIsTheSameAtStartAfterClearAndAfterAFailedCheck() {
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCoreApplication::processEvents();
    // The reference picture. Later grabs must equal it pixel for pixel, so the window's size and
    // front page must stay as they are until the end of the test.
    const QImage atStart = form.Chart1->grab().toImage();
    CheckEmptyChart(*form.Chart1, atStart);

    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    QVERIFY(form.Series1->count() > 0);
    QCoreApplication::processEvents();
    QVERIFY(!HorizontalLineRows(form.Chart1->grab().toImage(),
                                form.Chart1->chart()->plotArea().toAlignedRect())
                 .isEmpty());  // the grid, which the check for stray lines must see

    form.Button3->click();  // Clear
    QCoreApplication::processEvents();
    QCOMPARE(form.Chart1->grab().toImage(), atStart);

    window.SetFields(DefaultFields());
    // Fills the chart again, so that the refused run below has a curve, labels and grid to remove.
    window.CalculateFromButton();
    form.Edit4->setText(QStringLiteral("500"));  // start above end
    window.CalculateFromButton();
    // The count covers the whole life of the window, so it also shows that the two completed runs
    // raised no box.
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(form.Series1->count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(form.Chart1->grab().toImage(), atStart);
  }

 private:
  // The two axes of one direction. The pointers are borrowed from the chart and stay null when no
  // matching axis is found.
  struct Axes {
    QCategoryAxis* shown = nullptr;  // the labels the user sees, over 0..1
    QValueAxis* data = nullptr;      // the hidden span the series is drawn in

    // The value at which a label stands.
    double ValueOf(const QString& label) const {
      const double at = shown->endValue(label);
      return data->min() + at * (data->max() - data->min());
    }
  };

  static Axes AxesOf(QChartView& view, Qt::Orientation orientation) {
    Axes axes;
    for (QAbstractAxis* axis : view.chart()->axes(orientation)) {
      if (auto* category = qobject_cast<QCategoryAxis*>(axis)) axes.shown = category;
      // QCategoryAxis derives from QValueAxis, so the visible axis passes this cast too. The last
      // match wins, which means the hidden axis has to come after the visible one in the chart's
      // list.
      if (auto* value = qobject_cast<QValueAxis*>(axis)) axes.data = value;
    }
    return axes;
  }

  // A failed check returns from this helper only; the calling test is marked as failed but carries
  // on with its next statement.
  static void CheckCurrentLabels(QChartView& view) {
    const QImage image = view.grab().toImage();
    const QRectF plot = view.chart()->plotArea();
    const Axes left = AxesOf(view, Qt::Vertical);
    QVERIFY(left.data);
    const QList<DrawnText> labels = AxisLabels(&view, Qt::Vertical);
    QStringList texts;
    for (const DrawnText& text : labels) texts << text.text;
    QVERIFY2(labels.size() >= 2, qPrintable(texts.join(QLatin1Char(' '))));
    // One digit before the point, at most four after it, and a signed exponent of two or three
    // digits: "1.2346E-11" and "1E+100" match, "12E-12" does not.
    static const QRegularExpression format(QStringLiteral("^-?[0-9](\\.[0-9]{1,4})?E[+-][0-9]{2,3}$"));
    for (const DrawnText& text : labels) {
      QVERIFY2(format.match(text.text).hasMatch(), qPrintable(text.text));
      QVERIFY2(QRectF(view.rect()).contains(text.rect), qPrintable(text.text));
      // A text item can exist in the scene without being visible, so dark pixels are counted in
      // the picture itself.
      QVERIFY2(DarkPixels(image, text.rect.toAlignedRect()) >= 5, qPrintable(text.text));
      // Where the curve of that value is drawn.
      const double value = text.text.toDouble();
      // Pixel rows grow downwards, so the height is subtracted from the bottom edge. With a span
      // of 1e-12 to 4e-12, the label "2E-12" belongs a third of the plot's height above the
      // bottom.
      const double y = plot.bottom() - (value - left.data->min()) /
                                           (left.data->max() - left.data->min()) * plot.height();
      QVERIFY2(std::abs(text.rect.center().y() - y) <= 3,
               qPrintable(QStringLiteral("%1 at %2, expected %3")
                              .arg(text.text)
                              .arg(text.rect.center().y())
                              .arg(y)));
    }
  }

  // The picture must be a grab of this same view in its current layout, because the rectangles
  // checked against it are read from the view now.
  static void CheckEmptyChart(QChartView& view, const QImage& image) {
    const QRectF plot = view.chart()->plotArea();
    QVERIFY(plot.width() > 300 && plot.height() > 250);
    QVERIFY(QRectF(view.rect()).contains(plot));
    QVERIFY(AxisLabels(&view, Qt::Vertical).isEmpty());
    QVERIFY(AxisLabels(&view, Qt::Horizontal).isEmpty());
    // Titles: the current's turned upright left of the plot, the
    // temperature's below it.
    const QString leftTitle = QString::fromUtf8(tsc::text::kLeftAxisTitle).simplified();
    const QString bottomTitle = QString::fromUtf8(tsc::text::kBottomAxisTitle).simplified();
    bool leftSeen = false;
    bool bottomSeen = false;
    for (const DrawnText& text : DrawnTexts(&view)) {
      if (text.text == leftTitle) {
        leftSeen = true;
        QVERIFY(text.rect.height() > text.rect.width());
        QVERIFY(text.rect.right() <= plot.left());
        QVERIFY(text.rect.top() >= plot.top() && text.rect.bottom() <= plot.bottom());
        QVERIFY(DarkPixels(image, text.rect.toAlignedRect()) >= 20);
      } else if (text.text == bottomTitle) {
        bottomSeen = true;
        QVERIFY(text.rect.top() >= plot.bottom());
        QVERIFY(text.rect.left() >= plot.left() && text.rect.right() <= plot.right());
        QVERIFY(DarkPixels(image, text.rect.toAlignedRect()) >= 20);
      }
    }
    // The loop checks only titles it meets, so without these flags a title that is not drawn at
    // all would pass.
    QVERIFY(leftSeen && bottomSeen);
    // Both axis lines, black along the plot's left and bottom edges.
    const QRect rect = plot.toAlignedRect();
    // The strip is three pixels wide so that rounding the plot to whole pixels cannot miss the
    // line. A solid one-pixel line gives about one dark pixel per row; for a height of 300, more
    // than 270 are required.
    QVERIFY(DarkPixels(image, QRect(rect.left() - 1, rect.top(), 3, rect.height())) >
            rect.height() * 9 / 10);
    QVERIFY(DarkPixels(image, QRect(rect.left(), rect.bottom() - 1, rect.width(), 3)) >
            rect.width() * 9 / 10);
    QCOMPARE(HorizontalLineRows(image, rect), QList<int>());
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below has to follow
// the class, since the class is defined in this source file and not in a header.
QTEST_MAIN(ChartAxesTest)
#include "chart_axes_test.moc"

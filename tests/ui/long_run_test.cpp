// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs on the real window: the largest runs the core accepts (a
// hundred thousand listed temperatures; a hundred million integration
// passes) arrive whole, the window keeps repainting with moving progress
// bars while a run is under way, and the window still draws and closes.
// The times of these runs are in bench/window_run_bench.cpp.
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "core/calculate.h"
#include "core/number_from_text.h"
#include "ui/listing_text.h"
#include "window_fixture.h"

using tsc::ui::TForm1;
using tsc::ui::testing::Window;

namespace {

struct SilentHost : tsc::RunHost {
  void ShowWarning(const std::string&) override {}
  void ReportExpOverflow() override {}
};

const QStringList kLargestRun = {"0.8", "1e8", "10e12", "200", "400", "2", "1", "0.05", "0.002"};
// The default set with an integration step near the sample limit.
const QStringList kLargestIntegration = {"0.8", "1e8", "10e12", "200", "400",
                                         "2",   "1",   "0.0000021", "1"};

tsc::RunOutput CoreRun(const QStringList& texts) {
  tsc::FieldTexts fields;
  for (int i = 0; i < 9; ++i) fields[i] = texts[i].toStdString();
  tsc::RunState state;
  tsc::RunOutput out;
  SilentHost host;
  tsc::Calculate(state, tsc::CurrentUnit{}, fields, '.', host, out);
  return out;
}

// While `watching` is set: the position a progress bar shows each time it
// is painted during the run, and how often another widget, asked by a timer to repaint
// every 20 ms, is painted. A bar may paint itself when its position is set;
// the other widget is painted only if the window processes its events.
class PaintsDuringRun : public QObject {
 public:
  PaintsDuringRun(QProgressBar* bar, QWidget* other) : bar_(bar), other_(other) {
    bar->installEventFilter(this);
    other->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, other, [other] { other->update(); });
    timer_.start(20);
  }
  bool watching = false;
  std::vector<int> positions;
  int otherPaints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watching || event->type() != QEvent::Paint) return false;
    // Positions on the run's own scale; the reset before and the sweep
    // after the run use the bar's range.
    if (watched == bar_ && bar_->maximum() == tsc::ui::RunProgress::kSteps)
      positions.push_back(bar_->value());
    if (watched == other_) ++otherPaints;
    return false;
  }

 private:
  QProgressBar* bar_;
  QWidget* other_;
  QTimer timer_;
};

}  // namespace

class LongRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void largestRunArrivesWhole() {
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    window.SetFields(kLargestRun);

    const tsc::RunOutput core = CoreRun(kLargestRun);
    QVERIFY(core.completed);
    window.CalculateFromButton();

    QVERIFY(window.dialogs.boxes.isEmpty());
    const std::size_t lines = form.Listings.display.size();
    QCOMPARE(lines, core.listings.display.size());
    QVERIFY2(lines >= 100000 + 15, qPrintable(QString::number(lines)));
    QCOMPARE(form.Memo1->document()->blockCount(), static_cast<int>(lines));
    QCOMPARE(form.Memo2->document()->blockCount(), static_cast<int>(lines));
    QCOMPARE(form.Series1->count(), static_cast<int>(lines - 15));
    QCOMPARE(form.Series1->points().last().x(), core.points.back().first);
    QCOMPARE(form.ProgressBar1->value(), core.sweep.position);
    QCOMPARE(form.Listings.display, core.listings.display);

    // Each tab draws with everything on it.
    for (QWidget* tab :
         {static_cast<QWidget*>(form.TabSheet1), static_cast<QWidget*>(form.TabSheet2)}) {
      form.PageControl1->setCurrentWidget(tab);
      QVERIFY(!form.grab().isNull());
    }

    // The window still takes its close.
    form.close();
    QCoreApplication::processEvents();
    QVERIFY(!form.isVisible());
  }

  // While a run is under way the graph tab's progress bar is painted again
  // and again, moving forward; afterwards the run's results and every bar
  // are as the run alone leaves them. The run is the largest the core
  // accepts, a hundred million integration passes: at a few nanoseconds a
  // pass at the very least (each takes an exponential) it lasts far longer
  // than the few repaint intervals asked for, on any machine.
  void windowRepaintsWhileARunIsUnderWay() {
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCoreApplication::processEvents();
    window.SetFields(kLargestIntegration);
    PaintsDuringRun painted(form.ProgressBar2, form.Label18);
    painted.watching = true;
    window.CalculateFromButton();
    painted.watching = false;
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY2(painted.otherPaints >= 2, qPrintable(QString::number(painted.otherPaints)));

    const std::vector<int>& seen = painted.positions;
    QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
    for (std::size_t i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
    const auto between = std::count_if(seen.begin(), seen.end(), [](int p) {
      return p > 0 && p < tsc::ui::RunProgress::kSteps;
    });
    QVERIFY2(between >= 2, qPrintable(QString::number(between)));
    QVERIFY(form.LastRunProgress().repaints >= 2);

    const tsc::RunOutput core = CoreRun(kLargestIntegration);
    QVERIFY(core.completed);
    QCOMPARE(form.Listings.display, core.listings.display);
    QCOMPARE(form.Listings.data, core.listings.data);
    for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
      QCOMPARE(bar->minimum(), core.sweep.minimum);
      QCOMPARE(bar->maximum(), core.sweep.maximum);
      QCOMPARE(bar->value(), core.sweep.position);
    }
  }

  // A run that stops with an error after it has shown progress leaves the
  // bars at 0 with the range of the run before, as any stopped run does.
  void aRunThatStopsAfterShowingProgressLeavesTheBarsAsBefore() {
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    window.SetFields(tsc::ui::testing::DefaultFields());
    window.CalculateFromButton();
    QCOMPARE(form.ProgressBar1->maximum(), 400);

    // The current nears the double range at 200 K and passes it by 210 K,
    // after a million integration passes.
    window.SetFields({"0.8", "1e8", "1e300", "200", "400", "2", "1e41", "0.00001", "10"});
    window.CalculateFromButton();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, QString::fromUtf8("浮動小数点数のオーバーフロー."));
    QVERIFY(form.Series1->count() >= 1);
    QVERIFY(form.LastRunProgress().repaints >= 1);
    for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 400);
      QCOMPARE(bar->value(), 0);
    }
  }
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"

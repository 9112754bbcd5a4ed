// Long runs on the real window: the largest runs the core accepts (a
// hundred thousand listed temperatures; a hundred million integration
// passes) arrive whole, the window keeps repainting with moving progress
// bars while a run is under way, and the window still draws and closes.
// Prints how long each part takes; asserts no times.
#include <QElapsedTimer>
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

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

tsc::RunOutput CoreRun(const QStringList& texts, double* ms = nullptr) {
  tsc::FieldTexts fields;
  for (int i = 0; i < 9; ++i) fields[i] = texts[i].toStdString();
  tsc::RunState state;
  tsc::RunOutput out;
  SilentHost host;
  QElapsedTimer timer;
  timer.start();
  tsc::Calculate(state, tsc::CurrentUnit{}, fields, '.', host, out);
  if (ms) *ms = Ms(timer);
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
    Window w;
    TForm1& f = *w.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    w.SetFields(kLargestRun);

    // The core alone, for comparison.
    double coreMs = 0;
    const tsc::RunOutput core = CoreRun(kLargestRun, &coreMs);
    QVERIFY(core.completed);

    QElapsedTimer timer;
    timer.start();
    w.CalculateFromButton();
    const double windowMs = Ms(timer);

    QVERIFY(w.dialogs.boxes.isEmpty());
    const std::size_t lines = f.Listings.display.size();
    QCOMPARE(lines, core.listings.display.size());
    QVERIFY2(lines >= 100000 + 15, qPrintable(QString::number(lines)));
    QCOMPARE(f.Memo1->document()->blockCount(), static_cast<int>(lines));
    QCOMPARE(f.Memo2->document()->blockCount(), static_cast<int>(lines));
    QCOMPARE(f.Series1->count(), static_cast<int>(lines - 15));
    QCOMPARE(f.Series1->points().last().x(), core.points.back().first);
    QCOMPARE(f.ProgressBar1->value(), core.sweep.position);
    QCOMPARE(f.Listings.display, core.listings.display);

    // The two pushes on their own.
    QElapsedTimer push;
    push.start();
    tsc::ui::ShowListing(f.Memo1, core.listings.display);
    tsc::ui::ShowListing(f.Memo2, core.listings.data);
    const double memoMs = Ms(push);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(core.points.size()));
    for (const auto& [x, y] : core.points) points.append(QPointF(x, y));
    push.start();
    f.Series1->replace(points);
    const double seriesMs = Ms(push);

    // Drawing each tab once with everything on it.
    QElapsedTimer draw;
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    draw.start();
    QVERIFY(!f.grab().isNull());
    const double listingDrawMs = Ms(draw);
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    draw.start();
    QVERIFY(!f.grab().isNull());
    const double chartDrawMs = Ms(draw);

    qInfo("%zu lines, %d points", lines, f.Series1->count());
    qInfo("core run alone: %.1f ms; Calculate on the window: %.1f ms", coreMs, windowMs);
    qInfo("both memos, one setPlainText each: %.1f ms; series replace: %.1f ms", memoMs,
          seriesMs);
    qInfo("first drawing: listing tab %.1f ms, chart tab %.1f ms", listingDrawMs, chartDrawMs);

    // The window still takes its close.
    f.close();
    QCoreApplication::processEvents();
    QVERIFY(!f.isVisible());
  }

  // While a run of a few seconds is under way the graph tab's progress bar
  // is painted again and again, moving forward; afterwards the run's
  // results and every bar are as the run alone leaves them.
  void windowRepaintsWhileARunIsUnderWay() {
    const QStringList texts = {"0.8", "1e8", "10e12", "200", "400", "2", "1", "0.00005", "1"};
    Window w;
    TForm1& f = *w.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    QCoreApplication::processEvents();
    w.SetFields(texts);
    PaintsDuringRun painted(f.ProgressBar2, f.Label18);
    painted.watching = true;
    w.CalculateFromButton();
    painted.watching = false;
    QVERIFY(w.dialogs.boxes.isEmpty());
    QVERIFY2(painted.otherPaints >= 2, qPrintable(QString::number(painted.otherPaints)));

    const std::vector<int>& seen = painted.positions;
    QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
    for (std::size_t i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
    const auto between = std::count_if(seen.begin(), seen.end(), [](int p) {
      return p > 0 && p < tsc::ui::RunProgress::kSteps;
    });
    QVERIFY2(between >= 2, qPrintable(QString::number(between)));
    QVERIFY(f.LastRunProgress().repaints >= 2);

    const tsc::RunOutput core = CoreRun(texts);
    QCOMPARE(f.Listings.display, core.listings.display);
    QCOMPARE(f.Listings.data, core.listings.data);
    for (QProgressBar* bar : {f.ProgressBar1, f.ProgressBar2}) {
      QCOMPARE(bar->minimum(), core.sweep.minimum);
      QCOMPARE(bar->maximum(), core.sweep.maximum);
      QCOMPARE(bar->value(), core.sweep.position);
    }
  }

  // A run that stops with an error after it has shown progress leaves the
  // bars at 0 with the range of the run before, as any stopped run does.
  void aRunThatStopsAfterShowingProgressLeavesTheBarsAsBefore() {
    Window w;
    TForm1& f = *w.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    w.SetFields(tsc::ui::testing::DefaultFields());
    w.CalculateFromButton();
    QCOMPARE(f.ProgressBar1->maximum(), 400);

    // The current nears the double range at 200 K and passes it by 210 K,
    // after a million integration passes.
    w.SetFields({"0.8", "1e8", "1e300", "200", "400", "2", "1e41", "0.00001", "10"});
    w.CalculateFromButton();
    QCOMPARE(w.dialogs.boxes.size(), 1);
    QCOMPARE(w.dialogs.boxes[0].text, QString::fromUtf8("浮動小数点数のオーバーフロー."));
    QVERIFY(f.Series1->count() >= 1);
    QVERIFY(f.LastRunProgress().repaints >= 1);
    for (QProgressBar* bar : {f.ProgressBar1, f.ProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 400);
      QCOMPARE(bar->value(), 0);
    }
  }

  // The run near the sample limit: the same results as the core alone, and
  // what keeping the window painted costs. Prints the figures.
  void largestIntegrationRunKeepsTheWindowPainted() {
    Window w;
    TForm1& f = *w.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    w.SetFields(kLargestIntegration);

    double coreMs = 0;
    const tsc::RunOutput core = CoreRun(kLargestIntegration, &coreMs);
    QVERIFY(core.completed);
    QElapsedTimer timer;
    timer.start();
    w.CalculateFromButton();
    const double windowMs = Ms(timer);
    QVERIFY(w.dialogs.boxes.isEmpty());
    QCOMPARE(f.Listings.display, core.listings.display);
    QCOMPARE(f.ProgressBar2->value(), core.sweep.position);

    const tsc::ui::RunProgress::Stats& stats = f.LastRunProgress();
    QVERIFY(stats.repaints > 0);
    const double repaintMs = static_cast<double>(stats.nanoseconds) / 1e6;
    qInfo("core run alone: %.1f ms; Calculate on the window: %.1f ms (%+.2f %%)", coreMs,
          windowMs, (windowMs - coreMs) / coreMs * 100);
    qInfo("%d repaints, %.1f ms in them: %.2f %% of the window's run", stats.repaints, repaintMs,
          repaintMs / windowMs * 100);
  }
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"

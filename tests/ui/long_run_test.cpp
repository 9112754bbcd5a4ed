// The largest run the core accepts (a hundred thousand listed
// temperatures) on the real window: everything arrives, the window still
// draws and closes. Prints how long each part takes; asserts no times.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QtTest>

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

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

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
    tsc::FieldTexts fields;
    for (int i = 0; i < 9; ++i) fields[i] = kLargestRun[i].toStdString();
    tsc::RunState state;
    tsc::RunOutput core;
    SilentHost host;
    QElapsedTimer timer;
    timer.start();
    tsc::Calculate(state, tsc::CurrentUnit{}, fields, '.', host, core);
    const double coreMs = Ms(timer);
    QVERIFY(core.completed);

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
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"

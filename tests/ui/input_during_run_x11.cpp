// SPDX-License-Identifier: GPL-3.0-or-later
// Under a real X server: a click the user makes while a run is under way
// reaches no control until the run has returned, and is not lost. The
// window processes its events during the run (it repaints then), and the
// click, made through the X server by xdotool from the first repaint,
// waits in the queue.
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <utility>

#include "window_fixture.h"

using tsc::ui::TForm1;
using tsc::ui::testing::Window;

namespace {

// Counts mouse presses delivered anywhere while `running` is set, and at the
// first paint during the run (the window only paints then from the run's
// progress report) calls `duringRun` once.
class PressCounter : public QObject {
 public:
  bool running = false;
  int pressesDuringRun = 0;
  int pressesAfterRun = 0;
  std::function<void()> duringRun;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++(running ? pressesDuringRun : pressesAfterRun);
    if (running && event->type() == QEvent::Paint && duringRun) std::exchange(duringRun, nullptr)();
    return false;
  }
};

}  // namespace

class InputDuringRun : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("needs the xcb platform under an X server");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      QSKIP("needs xdotool");
    tsc::ui::SetUpApplicationLook();
  }

  void clickOnClearWaitsForTheRunToEnd() {
    Window window;
    TForm1& form = *window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl1->setCurrentWidget(form.TabSheet1);  // where "クリア" is
    QCoreApplication::processEvents();
    // Ten million integration passes: each takes an exponential, so the run
    // lasts well beyond the 50 ms after which it first repaints, on any
    // machine.
    window.SetFields({"0.8", "1e8", "10e12", "200", "400", "2", "1", "0.00002", "1"});
    const QPoint target = form.Button3->mapToGlobal(form.Button3->rect().center());

    PressCounter presses;
    qApp->installEventFilter(&presses);
    bool clicked = false;
    presses.duringRun = [&] {
      clicked = QProcess::execute(QStringLiteral("xdotool"),
                                  {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                   QString::number(target.x()), QString::number(target.y()),
                                   QStringLiteral("click"), QStringLiteral("1")}) == 0;
    };
    presses.running = true;
    window.CalculateFromButton();
    presses.running = false;

    QVERIFY2(clicked, "the window did not paint during the run, or xdotool failed");
    QCOMPARE(presses.pressesDuringRun, 0);
    // The run completed untouched.
    QVERIFY(window.dialogs.boxes.isEmpty());
    QCOMPARE(form.Edit1->text(), QStringLiteral("0.8"));
    QCOMPARE(form.Edit10->text(), QStringLiteral("378"));

    // The click arrives now, and clears.
    QTRY_VERIFY_WITH_TIMEOUT(presses.pressesAfterRun > 0, 10000);
    QTRY_VERIFY(form.Edit1->text().isEmpty());
    QVERIFY(form.Edit10->text().isEmpty());
  }
};

QTEST_MAIN(InputDuringRun)
#include "input_during_run_x11.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Work the analysis window can lose: another curve, an analysis opened or
// the window closed with a fit or peaks not saved asks first (保存 / 破棄 /
// キャンセル); undo and redo take the fit with its peaks; a close stops the
// fit that runs.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>
#include <QtTest>
#include <atomic>
#include <thread>

#include "analysis_fixture.h"
#include "analysis/fit/fit_settings.h"
#include "analysis_fake_fit.h"
#include "analysis_model_curves.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::SaveAnswer;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::CurveAt;
using tsc::ui::testing::FakeFitOfStarts;
using tsc::ui::testing::Glocanin;

namespace fit = tsc::analysis::fit;

namespace {

// Matches part of the label's text, so the label may show more than the file name. The name goes
// through Latin-1, which the ASCII names used here fit.
bool Shows(const tsc::ui::analysis::DeconvolutionTab* tab, const char* name) {
  return tab->curveLabel->text().contains(QString::fromLatin1(name));
}

}  // namespace

// Each test builds its own window and scripts its dialogs: file names go into dialogs.answers and
// save replies into dialogs.saveAnswers before the action that asks for them, and the questions
// and message boxes shown are counted afterwards. A fake fit stands in where only the bookkeeping
// around a fit matters; the test of held parameters runs the tab's own fit, because its numbers
// are what is checked.
class AnalysisUnsavedTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // A fitted curve, then another file: each answer does what it says.
  void anotherCurveAsksFirst_data() {
    // The answer travels as an int and is cast back when queued, so the enum needs no metatype of
    // its own.
    QTest::addColumn<int>("answer");
    QTest::newRow("cancel") << static_cast<int>(SaveAnswer::kCancel);
    QTest::newRow("discard") << static_cast<int>(SaveAnswer::kDiscard);
    QTest::newRow("save") << static_cast<int>(SaveAnswer::kSave);
  }
  void anotherCurveAsksFirst() {
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("kept.json"));
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(!window.Tab()->Unsaved());
    window.Tab()->AddPeak(490);
    QVERIFY(window.Tab()->Unsaved());  // placed peaks count too
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    window.dialogs.saveAnswers.push_back(static_cast<SaveAnswer>(answer));
    window.dialogs.answers.push_back(Glocanin("Refglow003.csv"));
    // Only the save row goes on to ask where to write, so only it queues a second file name.
    if (answer == static_cast<int>(SaveAnswer::kSave)) window.dialogs.answers.push_back(saved);
    window.menu->analyseFileAction->trigger();
    QVERIFY(window.WaitForRead());
    // The placed peak and the fit made from it count as one piece of unsaved work: one question,
    // not two.
    QCOMPARE(window.dialogs.questions.size(), 1);
    if (answer == static_cast<int>(SaveAnswer::kCancel)) {
      // Cancel must leave both the old curve and its fit. The checks below assume the new curve,
      // hence the early return.
      QVERIFY(Shows(window.Tab(), "Refglow001.csv"));
      QVERIFY(window.Tab()->CurrentFit());
      return;
    }
    QVERIFY(Shows(window.Tab(), "Refglow003.csv"));
    QVERIFY(!window.Tab()->CurrentFit());
    QVERIFY(!window.Tab()->Unsaved());
    // One comparison covers both remaining rows: the file must exist after save and must not exist
    // after discard.
    QCOMPARE(QFile::exists(saved), answer == static_cast<int>(SaveAnswer::kSave));
    // Nothing new: the next file opens without a question.
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    // Still the single question from the first change of curve; the count would be 2 if the fresh
    // curve had been taken for unsaved work.
    QCOMPARE(window.dialogs.questions.size(), 1);
  }

  // Saved, then a curve: no question; a reopened analysis is saved as it is.
  void savedWorkOpensWithoutAQuestion() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    window.dialogs.answers.push_back(path);
    window.Tab()->saveAnalysisButton->click();
    QVERIFY(!window.Tab()->Unsaved());
    // The spy is made after the first fit has ended, so its count of 1 belongs to the fit that
    // opening the analysis starts by itself.
    QSignalSpy fitted(window.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    window.Tab()->OpenAnalysisFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QVERIFY(window.Tab()->CurrentFit());
    // The fit run on opening must not mark the work as changed, or a user who only looked at a
    // saved analysis would be asked to save it.
    QVERIFY(!window.Tab()->Unsaved());
    QCOMPARE(window.dialogs.questions.size(), 0);
  }

  // Weights, loss (each the window offers), starts and constants reach the
  // fit as tsc-cli's options would, and a saved analysis brings them back.
  void fitChoicesReachTheFitAndTheFile_data() {
    QTest::addColumn<int>("loss");
    // The rows come from the library's own list, so a loss added there is tested without an edit
    // here, and its row fails at findData below if the window does not offer it.
    for (const fit::LossRow& loss : fit::Losses())
      QTest::newRow(loss.cliName) << static_cast<int>(loss.kind);
  }
  void fitChoicesReachTheFitAndTheFile() {
    QFETCH(int, loss);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("choices.json"));
    // Lives outside the block because the fit function captures it by reference. It is read only
    // after FitAndWait has returned, when the fit has finished writing it.
    fit::FitDescription seen;
    {
      // The block destroys this window before the file is opened again, so the second window can
      // get the choices from the file alone.
      AnalysisWindowFixture window;
      window.Tab()->UseFitFunction([&seen](const fit::FitDescription& description) {
        seen = description;
        return FakeFitOfStarts(description);
      });
      window.OpenThroughMenu(Glocanin("Refglow001.csv"));
      window.Tab()->weightingChoice->setCurrentIndex(1);
      // Looked up by the stored kind, not by position, so the order of the list is free to change.
      // findData gives -1 for a kind that is not offered.
      const int choice = window.Tab()->lossChoice->findData(loss);
      QVERIFY(choice >= 0);
      window.Tab()->lossChoice->setCurrentIndex(choice);
      window.Tab()->startsSpin->setValue(3);
      window.Tab()->constantsChoice->setCurrentIndex(1);
      window.Tab()->AddPeak(490);
      QVERIFY(window.FitAndWait());
      QCOMPARE(seen.weighting, fit::Weighting::kPoisson);
      QCOMPARE(seen.loss, static_cast<fit::LossKind>(loss));
      QCOMPARE(seen.starts, 3);
      QCOMPARE(seen.boltzmannEvPerK, tsc::analysis::kClassicConstants.BoltzmannEvPerK());
      window.dialogs.answers.push_back(path);
      window.Tab()->saveAnalysisButton->click();
    }
    AnalysisWindowFixture again;
    again.Tab()->UseFitFunction(FakeFitOfStarts);
    QSignalSpy fitted(again.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    again.Tab()->OpenAnalysisFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    // Nothing in this test touches the second window's controls, so these values were set by
    // opening the file.
    QCOMPARE(again.Tab()->weightingChoice->currentIndex(), 1);
    QCOMPARE(again.Tab()->lossChoice->currentData().toInt(), loss);
    QCOMPARE(again.Tab()->startsSpin->value(), 3);
    QCOMPARE(again.Tab()->constantsChoice->currentIndex(), 1);
  }

  // A cell's check box holds its parameter in the next fit, at the value
  // typed; unchecked, the parameter is fitted again.
  void checkedCellsHoldTheirParameters() {
    using tsc::ui::analysis::PeakTable;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(2);  // general: b can be held too
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    // Kept for two checks: the value a freshly ticked box must hold, and the energy the fit must
    // return to once the boxes are cleared.
    const double freeEnergy = window.Tab()->CurrentFit()->peaks.at(0).energyEv;
    PeakTable* table = window.Tab()->peakTable;
    // The boxes are in the selected row.
    QVERIFY(!(table->item(0, PeakTable::kEnergy)->flags() & Qt::ItemIsUserCheckable));
    // Selecting the row is what makes its cells checkable, so it has to come before setCheckState.
    // The frequency cell stays without a box even then.
    table->selectRow(0);
    QVERIFY(table->item(0, PeakTable::kEnergy)->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(table->item(0, PeakTable::kFrequency)->flags() & Qt::ItemIsUserCheckable));
    table->item(0, PeakTable::kEnergy)->setCheckState(Qt::Checked);
    // The QTRY macros keep the event loop running while they poll, so the list may be updated
    // after the edit itself has returned.
    QTRY_COMPARE(window.Tab()->fixedParameters().size(), std::size_t{1});
    QCOMPARE(window.Tab()->fixedParameters()[0].name, std::string("E"));
    // QCOMPARE allows doubles to differ by about one part in 10^12, so ticking the box must hold
    // the fitted number itself, not a rounded one.
    QCOMPARE(window.Tab()->fixedParameters()[0].value, freeEnergy);
    table->item(0, PeakTable::kEnergy)->setText(QStringLiteral("1.25"));
    QTRY_COMPARE(window.Tab()->fixedParameters()[0].value, 1.25);
    table->item(0, PeakTable::kOrder)->setCheckState(Qt::Checked);
    QTRY_COMPARE(window.Tab()->fixedParameters().size(), std::size_t{2});
    table->item(0, PeakTable::kOrder)->setText(QStringLiteral("1"));
    QTRY_COMPARE(window.Tab()->fixedParameters()[1].value, 1.0);
    QVERIFY(window.FitAndWait());
    auto held = window.Tab()->CurrentFit();
    QVERIFY2(held, qPrintable(window.Tab()->statusLabel->text()));
    QCOMPARE(held->peaks.at(0).energyEv, 1.25);
    QCOMPARE(held->peaks.at(0).order, 1.0);
    // A held parameter is not estimated, so it must carry no error.
    QVERIFY(!held->peaks.at(0).energySigmaEv);
    QVERIFY(table->item(0, PeakTable::kEnergy)->checkState() == Qt::Checked);
    // The panel counts peaks from 1, so table row 0 appears as E@1.
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(QStringLiteral("E@1 = 1.25")));
    // Saved and reopened, the held parameters give the same fit.
    {
      QTemporaryDir dir;
      const QString path = dir.filePath(QStringLiteral("held.json"));
      window.dialogs.answers.push_back(path);
      window.Tab()->saveAnalysisButton->click();
      AnalysisWindowFixture again;
      QSignalSpy fitted(again.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
      again.Tab()->OpenAnalysisFile(path);
      QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
      QVERIFY(again.Tab()->CurrentFit());
      QCOMPARE(again.Tab()->fixedParameters().size(), std::size_t{2});
      QCOMPARE(again.Tab()->CurrentFit()->peaks.at(0).energyEv, 1.25);
      // Tm was left free, so its agreement shows that the reopened fit repeats the calculation,
      // beyond copying the held values.
      QCOMPARE(again.Tab()->CurrentFit()->peaks.at(0).tmK, held->peaks.at(0).tmK);
    }
    table->item(0, PeakTable::kEnergy)->setCheckState(Qt::Unchecked);
    table->item(0, PeakTable::kOrder)->setCheckState(Qt::Unchecked);
    QTRY_VERIFY(window.Tab()->fixedParameters().empty());
    QVERIFY(window.FitAndWait());
    // The free fit may now set out from other values than the first one did, so it is compared
    // within 1e-6 eV instead of by QCOMPARE.
    QVERIFY(std::abs(window.Tab()->CurrentFit()->peaks.at(0).energyEv - freeEnergy) < 1e-6);
  }

  // One Open for both kinds: the menu opens a saved analysis, 解析を開く a
  // curve file.
  void eitherOpenTakesEitherKind() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("either.json"));
    {
      AnalysisWindowFixture window;
      window.Tab()->UseFitFunction(FakeFitOfStarts);
      window.OpenThroughMenu(Glocanin("Refglow001.csv"));
      window.Tab()->AddPeak(490);
      QVERIFY(window.FitAndWait());
      window.dialogs.answers.push_back(path);
      window.Tab()->saveAnalysisButton->click();
    }
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    QSignalSpy fitted(window.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    // The analysis file goes in through the menu entry for curves; a single FitDone and no message
    // box show that it was recognised as an analysis.
    window.OpenThroughMenu(path);
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(Shows(window.Tab(), "Refglow001.csv"));
    QVERIFY(window.Tab()->CurrentFit());
    // The other direction: a curve file given to the button for analyses. No save reply is queued,
    // because the analysis just opened has nothing unsaved.
    window.dialogs.answers.push_back(Glocanin("Refglow003.csv"));
    window.Tab()->openAnalysisButton->click();
    QVERIFY(window.WaitForRead());
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(Shows(window.Tab(), "Refglow003.csv"));
  }

  // Placed peaks, a fit: undo takes the fit away and leaves the peaks,
  // redo brings the fit back, undo twice leaves no peak.
  void undoAndRedoTakeTheFit() {
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const QString fitted = window.Tab()->resultPanel->toPlainText();
    QVERIFY(window.Tab()->CurrentFit());
    // The history holds two steps here, the placed peak and then the fit, so one undo removes the
    // fit alone.
    window.Tab()->peakHistory->undo();
    QVERIFY(!window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{1});
    window.Tab()->peakHistory->redo();
    // Checked straight after redo, with no wait for a fit: the result comes back from the history
    // and is not calculated again.
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->resultPanel->toPlainText(), fitted);
    window.Tab()->peakHistory->undo();
    window.Tab()->peakHistory->undo();
    QVERIFY(window.Tab()->startPeaks().empty());
    QVERIFY(!window.Tab()->CurrentFit());
  }

  // Closing asks; キャンセル keeps the window; closed, the fit that runs
  // stops (its worker ends without being let go).
  void closingAsksAndStopsTheFit() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    // Set on the worker thread and read on the window's thread, hence atomic.
    std::atomic<bool> entered = false;
    // This fit ends only when cancellation is requested. If closing did not request it, the worker
    // would spin on and the last wait below would time out.
    window.Tab()->UseFitFunction([&entered](const fit::FitDescription& description) {
      entered = true;
      while (!description.cancelRequested->load()) std::this_thread::yield();
      return fit::FitResult{};
    });
    window.Tab()->AddPeak(490);
    // A plain click, since FitAndWait would wait for an end that comes only with the close.
    window.Tab()->fitButton->click();
    // Without this wait the close could come before the worker has entered the fit, and stopping a
    // running fit would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(entered, 60000);
    window.dialogs.saveAnswers.push_back(SaveAnswer::kCancel);
    // close() returns false when the window refuses to close. A refused close must also leave the
    // fit running, as Busy shows.
    QVERIFY(!window.Analysis()->close());
    QVERIFY(window.Analysis()->isVisible());
    QVERIFY(window.Tab()->Busy());
    window.dialogs.saveAnswers.push_back(SaveAnswer::kDiscard);
    QVERIFY(window.Analysis()->close());
    QCOMPARE(window.dialogs.questions.size(), 2);
    QVERIFY(!window.Tab()->Busy());
    // The tab is free at once, but the worker needs a moment to see the request. An idle pool
    // shows it has really ended, and that it no longer uses the captured flag.
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
  }
};

// Supplies main() with the application object widgets need. The .moc include must follow because
// the Q_OBJECT class is defined in this source file; without it the class's meta-object code is
// not built in.
QTEST_MAIN(AnalysisUnsavedTest)
#include "analysis_unsaved_test.moc"

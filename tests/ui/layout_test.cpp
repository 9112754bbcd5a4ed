// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as first shown: start-up state, every control's place,
// caption, flags and tab order, the fonts really resolved, the menu tree
// and the chart's configuration.
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "core/units.h"
#include "window_fixture.h"

using tsc::ui::TForm1;
using tsc::ui::testing::Window;

namespace {

// Decodes a narrow literal as UTF-8, so the Japanese captions match only if the compiler also
// stores its literals as UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The focusable widgets inside `container`, in the order Tab visits them.
QList<QWidget*> TabChain(QWidget* window, QWidget* container) {
  // The focus chain is one ring for the whole window, so the walk starts at the window, steps
  // before it tests, and ends when it comes back round. `window` must be the top-level widget that
  // holds `container`; a starting widget outside the ring would never be met again and the loop
  // would not end.
  QList<QWidget*> chain;
  QWidget* widget = window;
  do {
    widget = widget->nextInFocusChain();
    // isAncestorOf is false for the container itself, so only its descendants count. The bit test
    // also accepts StrongFocus and WheelFocus, which include TabFocus, and drops NoFocus and
    // ClickFocus. Visibility plays no part, so a sheet behind the current tab can be checked as
    // well.
    if (container->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
      chain.append(widget);
  } while (widget != window);
  return chain;
}

QStringList Names(const QList<QWidget*>& widgets) {
  // A widget without an object name gives an empty entry, so it still shows up as a difference in
  // the joined order.
  QStringList names;
  for (const QWidget* widget : widgets) names << widget->objectName();
  return names;
}

// The text a control shows, whatever its kind.
QString Caption(const QWidget* widget) {
  // QAbstractButton covers push and radio buttons alike. Any other kind, such as a progress bar or
  // a memo, falls through to the null string: fontsResolved skips those widgets, and a row in
  // captions fails for them, since each expected caption there has text.
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  return {};
}

}  // namespace

// Qt Test calls initTestCase first and then the other slots in the order they are declared, with
// each `_data` slot filling the table for its namesake. All of them share the one window, so a
// test may only read it; one that changes anything must build its own, as resizingMovesNothing
// does.
class LayoutTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Window> window_;
  // Valid only once initTestCase has filled window_; before that the pointer is null.
  TForm1& mainForm() { return *window_->form; }
  QWidget* Control(const QString& name) {
    if (name == QLatin1String("Form1")) return &mainForm();
    // The search is recursive, so an edit inside a group box on a sheet is found straight from the
    // form.
    auto* widget = mainForm().findChild<QWidget*>(name);
    // qFatal aborts the whole program instead of failing one row, so callers can use the result
    // without a null check.
    if (!widget) qFatal("no control %s", qPrintable(name));
    return widget;
  }

 private slots:
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    window_ = std::make_unique<Window>();
    mainForm().show();
    // A failure here makes Qt Test skip the remaining tests, so none of them runs against a window
    // that never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm()));
  }

  // Holds only while no earlier test has touched the shared window.
  void startUpState() {
    TForm1& form = mainForm();
    QCOMPARE(form.windowTitle(), U("Thermally Stimulated Current Technique ( TSC法 ) "));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet3);
    QVERIFY(form.RadioButton1->isChecked());
    QCOMPARE(form.Edit8->text(), QStringLiteral("0.05"));
    QCOMPARE(form.Edit9->text(), QStringLiteral("1"));
    // Edit8 and Edit9 are left out because they start with the values checked above.
    for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit6,
                            form.Edit7, form.Edit10, form.Edit11})
      QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    // One empty line in each listing.
    QCOMPARE(form.Listings.display, tsc::Listing{""});
    QCOMPARE(form.Listings.data, tsc::Listing{""});
    // An empty text document still has one block, so a count of 1 goes together with the empty
    // text checked next.
    QCOMPARE(form.Memo1->document()->blockCount(), 1);
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QCOMPARE(form.Label16->text(), U("処理中"));
    QCOMPARE(form.Label18->text(), U("処理中"));
    for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 100);
      QCOMPARE(bar->value(), 0);
      QVERIFY(!bar->isTextVisible());
    }
    QCOMPARE(form.Series1->count(), 0);
    QCOMPARE(form.Label26->text(), U("[ A ]"));
    // The constructor's caption: U+FF0D, not the layout's U+30FC.
    QCOMPARE(form.Label23->text(), U("ピ\uFF0Dク電流 [ A ]"));
    // The unit appears in several places that must agree at start-up: the checked RadioButton1,
    // whose caption is "[ A ]", Label26, and this factor and text.
    QCOMPARE(form.CurrentUnit.UnitFactor, 1.0);
    QCOMPARE(form.CurrentUnit.UnitText, std::string("[ A ]"));
    QVERIFY(form.FileName.isEmpty());
    for (const auto* dialog : {&form.SaveDialog1, &form.OpenDialog1}) {
      QCOMPARE(dialog->filter, U("テキストファイル(*.txt)|*.txt|全てのファイル(*.*)|*.*"));
      QCOMPARE(dialog->filterIndex, 2);
      QCOMPARE(dialog->defaultExt, QStringLiteral("txt"));
      QVERIFY(dialog->fileName.isEmpty());
    }
  }

  void mainWindowGeometry() {
    // Offscreen there is no frame: the window itself has the outer size.
    QCOMPARE(mainForm().frameGeometry(), QRect(241, 176, 689, 495));
    QCOMPARE(mainForm().PageControl1->geometry(), QRect(0, 8, 681, 441));
    QCOMPARE(mainForm().PageControl1->parentWidget(), mainForm().centralWidget());
    // The page control starts at y = 8 and is 441 high, so it ends at 449; a shorter central
    // widget would cut off its bottom edge.
    QVERIFY(mainForm().centralWidget()->height() >= 449);
  }

  // Position and size in the container, as laid out. Labels size
  // themselves to their text, so only their place is fixed (-1).
  void controlPlaces_data() {
    // Positions are relative to the direct parent. Edit1 at (96, 40) in GroupBox1, itself at (16,
    // 16), lies at (112, 56) on TabSheet1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    const struct {
      const char* name;
      const char* parent;
      int x, y, w, h;
    } rows[] = {
        {"Label1", "TabSheet1", 456, 8, -1, -1},
        {"GroupBox1", "TabSheet1", 16, 16, 265, 361},
        {"Button1", "TabSheet1", 32, 384, 73, 25},
        {"Button2", "TabSheet1", 112, 384, 73, 25},
        {"Button3", "TabSheet1", 192, 384, 73, 25},
        {"ProgressBar1", "TabSheet1", 528, 392, 134, 13},
        {"Memo2", "TabSheet1", 328, 48, 305, 265},
        {"Memo1", "TabSheet1", 304, 32, 353, 345},
        {"Label16", "TabSheet1", 480, 392, -1, -1},
        {"Label2", "GroupBox1", 16, 24, -1, -1},
        {"Edit1", "GroupBox1", 96, 40, 97, 20},
        {"Label9", "GroupBox1", 200, 48, -1, -1},
        {"Label5", "GroupBox1", 16, 168, -1, -1},
        {"Edit4", "GroupBox1", 96, 184, 97, 20},
        {"Label12", "GroupBox1", 200, 192, -1, -1},
        {"Label8", "GroupBox1", 16, 312, -1, -1},
        {"Edit7", "GroupBox1", 96, 328, 97, 20},
        {"Label15", "GroupBox1", 200, 336, -1, -1},
        {"Chart1", "TabSheet2", 0, 0, 513, 417},
        {"Label26", "Chart1", 48, 24, -1, -1},
        {"Label27", "Chart1", 456, 392, -1, -1},
        {"Label22", "TabSheet2", 528, 208, -1, -1},
        {"Edit10", "TabSheet2", 528, 224, 129, 20},
        {"Label23", "TabSheet2", 528, 256, -1, -1},
        {"Edit11", "TabSheet2", 528, 272, 129, 20},
        {"Label18", "TabSheet2", 528, 376, -1, -1},
        {"ProgressBar2", "TabSheet2", 528, 392, 134, 13},
        {"GroupBox2", "TabSheet3", 32, 24, 609, 81},
        {"GroupBox3", "TabSheet3", 32, 120, 609, 81},
        {"GroupBox4", "TabSheet3", 32, 224, 609, 113},
        {"Edit8", "GroupBox2", 32, 32, 105, 20},
        {"Button4", "GroupBox2", 152, 32, 65, 25},
        {"Label17", "GroupBox2", 248, 32, -1, -1},
        {"Label19", "GroupBox2", 264, 56, -1, -1},
        {"Edit9", "GroupBox3", 32, 32, 105, 20},
        {"Button5", "GroupBox3", 152, 32, 65, 25},
        {"Label20", "GroupBox3", 248, 32, -1, -1},
        {"Label21", "GroupBox3", 264, 56, -1, -1},
        {"RadioButton1", "GroupBox4", 32, 32, 73, 17},
        {"RadioButton2", "GroupBox4", 136, 32, 73, 17},
        {"RadioButton3", "GroupBox4", 256, 32, 73, 17},
        {"RadioButton4", "GroupBox4", 376, 32, 81, 17},
        {"RadioButton5", "GroupBox4", 488, 32, 73, 17},
        {"Label24", "GroupBox4", 248, 64, -1, -1},
        {"Label25", "GroupBox4", 264, 88, -1, -1},
    };
    // The tag is the control's name, so a failure names the control. Qt Test stores the plain char
    // strings as QString, which matches the column types.
    for (const auto& row : rows)
      QTest::newRow(row.name) << row.name << row.parent << QRect(row.x, row.y, row.w, row.h);
  }

  void controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QWidget* widget = Control(name);
    // The rectangle means nothing without the right parent, so the parent is checked first.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // isVisible() would be false for controls on the sheets behind the current tab; isHidden()
    // does not count a hidden parent against the control.
    QVERIFY(!widget->isHidden());
    QVERIFY(widget->isEnabled());
    // A width of -1 marks a label that sizes itself; its top left corner is still exact.
    if (rect.width() < 0) {
      QCOMPARE(widget->pos(), rect.topLeft());
      // Sized to its text: nothing of the caption is cut off.
      QVERIFY(widget->width() >= widget->sizeHint().width());
    } else {
      QCOMPARE(widget->geometry(), rect);
    }
  }

  void captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The comparison is by code point, so look-alikes matter: U+3000 is the wide ideographic space
    // and U+03BC the Greek mu, not the micro sign U+00B5. Label23 and Label26 are missing because
    // startUpState checks their texts.
    const char* rows[][2] = {
        {"Label1", "計算結果"},
        {"GroupBox1", "パラメータ"},
        {"Button1", "実 行"},
        {"Button2", "保 存"},
        {"Button3", "クリア"},
        {"Label16", "処理中"},
        {"Label2", "活性化エネルギー\u3000Ｅｔ"},
        {"Label3", "脱出周波数\u3000νｔ"},
        {"Label4", "トラップの面密度\u3000Ｎｔ"},
        {"Label5", "開始温度\u3000Ｔｏ"},
        {"Label6", "終了温度\u3000Ｔｅ"},
        {"Label7", "昇温率\u3000β"},
        {"Label8", "電極面積\u3000Ｓ"},
        {"Label9", "[ eV ]"},
        {"Label10", "[ Hz ]"},
        {"Label11", "[ cm-2 ]"},
        {"Label12", "[ K ]"},
        {"Label13", "[ K ]"},
        {"Label14", "[ K/min ]"},
        {"Label15", "[ mm2 ]"},
        {"Label22", "ピーク温度 [ K ]"},
        {"Label18", "処理中"},
        {"Label27", "[ K ]"},
        {"GroupBox2", "積分精度"},
        {"GroupBox3", "温度間隔"},
        {"GroupBox4", "単位変換"},
        {"Button4", "変 更"},
        {"Button5", "変 更"},
        {"Label17", "\u203B 基本的に変更しなくても構いません。"},
        {"Label19", "値を小さくすれば精度は上がりますが、処理時間が長くなります。"},
        {"Label20", "\u203B 計算する温度範囲の間隔を指定できます。"},
        {"Label21", "あまり小さい値を入力すると計算結果が見づらくなります。"},
        {"RadioButton1", "[ A ]"},
        {"RadioButton2", "[ mA ]"},
        {"RadioButton3", "[ \u03BCA ]"},
        {"RadioButton4", "[ nA ]"},
        {"RadioButton5", "[ pA ]"},
        {"Label24", "\u203B 計算で算出された電流値の単位を変更できます。"},
        {"Label25", "単位を変更した後は再度実行して下さい。"},
    };
    for (const auto& row : rows) QTest::newRow(row[0]) << row[0] << U(row[1]);
  }

  void captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(Caption(Control(name)), caption);
  }

  void tabs() {
    QCOMPARE(mainForm().PageControl1->count(), 3);
    const QStringList titles = {U("計 算"), U("グ ラ フ"), U("設 定")};
    const QList<QWidget*> sheets = {mainForm().TabSheet1, mainForm().TabSheet2,
                                    mainForm().TabSheet3};
    // Title and page are compared at the same index, so swapped sheets fail even when the titles
    // are in the right order.
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(mainForm().PageControl1->tabText(i), titles[i]);
      QCOMPARE(mainForm().PageControl1->widget(i), sheets[i]);
    }
  }

  // Only the layout's focusable controls take focus, in its order.
  void tabOrder() {
    // Memo2 comes before Memo1 although it is covered, because it still accepts focus. The
    // read-only Edit10 and Edit11 stay in the chain too.
    const struct {
      QWidget* container;
      QStringList order;
    } containers[] = {
        {mainForm().TabSheet1,
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Button1", "Button2",
          "Button3", "Memo2", "Memo1"}},
        {mainForm().TabSheet2, {"Edit10", "Edit11"}},
        {mainForm().TabSheet3,
         {"Edit8", "Button4", "Edit9", "Button5", "RadioButton1", "RadioButton2", "RadioButton3",
          "RadioButton4", "RadioButton5"}},
    };
    // Joined into one string, a mismatch prints both orders in full instead of just the first
    // entry that differs.
    for (const auto& tabChain : containers) {
      QCOMPARE(Names(TabChain(&mainForm(), tabChain.container)).join(","),
               tabChain.order.join(","));
    }
  }

  void flags() {
    for (QLineEdit* edit : {mainForm().Edit10, mainForm().Edit11}) QVERIFY(edit->isReadOnly());
    for (QLineEdit* edit : {mainForm().Edit1, mainForm().Edit7, mainForm().Edit8, mainForm().Edit9})
      QVERIFY(!edit->isReadOnly());
    QVERIFY(mainForm().Memo1->isReadOnly());
    QVERIFY(mainForm().Memo2->isReadOnly());
    // With the bar always present, the width available for wrapping stays the same as the listing
    // grows.
    QCOMPARE(mainForm().Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(mainForm().Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(mainForm().Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(mainForm().Chart1->focusPolicy(), Qt::NoFocus);
  }

  // Memo2 is visible but covered by Memo1 everywhere.
  void memo2NeverSeen() {
    // Asks whether Memo2 would show if its sheet did, since TabSheet1 is not the current tab here.
    QVERIFY(mainForm().Memo2->isVisibleTo(mainForm().TabSheet1));
    // Both memos are children of TabSheet1, so their rectangles share coordinates: Memo1 spans x
    // 304 to 656 and y 32 to 376, Memo2 x 328 to 632 and y 48 to 312.
    QVERIFY(mainForm().Memo1->geometry().contains(mainForm().Memo2->geometry()));
    for (const QPoint p :
         {mainForm().Memo2->geometry().topLeft(), mainForm().Memo2->geometry().center(),
          mainForm().Memo2->geometry().bottomRight()}) {
      // Containment alone does not say which memo is on top, so this asks for the topmost child.
      // childAt returns the deepest widget, usually Memo1's viewport, hence the ancestor test.
      QWidget* top = mainForm().TabSheet1->childAt(p);
      QVERIFY(top == mainForm().Memo1 || mainForm().Memo1->isAncestorOf(top));
    }
  }

  // Every text is drawn in a real Japanese face that has its glyphs.
  void fontsResolved() {
    // The macros return from the lambda only: a failed check marks the test as failed, but the
    // checks after it still run and report.
    const auto check = [](const QFont& font, const QString& family, int pixelSize,
                          const QString& text) {
      // QFontInfo describes the font actually used, not the one asked for, so a silent
      // substitution by another family is caught.
      const QFontInfo info(font);
      QCOMPARE(info.family(), family);
      QCOMPARE(info.pixelSize(), pixelSize);
      const QFontMetrics metrics(font);
      // Whole code points are tested, so a character outside the basic plane is not split into two
      // surrogates.
      for (const uint c : text.toUcs4())
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(QStringLiteral("%1 lacks U+%2")
                                                       .arg(family)
                                                       .arg(c, 4, 16, QLatin1Char('0'))));
    };
    const QString gothic = QStringLiteral("IPAPGothic");
    // The chart view's inner widgets are passed over, but Label26 and Label27, which are placed on
    // the chart, are still checked.
    for (QWidget* widget : mainForm().findChildren<QWidget*>()) {
      if (mainForm().Chart1->isAncestorOf(widget) && widget != mainForm().Label26 &&
          widget != mainForm().Label27)
        continue;
      const QString text = Caption(widget);
      if (!text.isEmpty()) check(widget->font(), gothic, 12, text);
    }
    // Caption gives nothing for a memo, a menu or the tab widget, so these are checked by hand.
    // The sample mixes kanji, kana, a wide space and Greek letters.
    check(mainForm().Memo1->font(), gothic, 12, U("入力したパラメータ　・νβ"));
    check(mainForm().File1->font(), gothic, 12, mainForm().File1->title());
    check(mainForm().PageControl1->font(), gothic, 12, mainForm().PageControl1->tabText(1));

    // Chart titles and axes are not widgets, so the loop above cannot reach them.
    QChart* chart = mainForm().Chart1->chart();
    const QString mincho = QStringLiteral("IPAPMincho");
    check(chart->titleFont(), mincho, 13, U("熱刺激放出電流特性( I-T特性 )"));
    QVERIFY(chart->titleFont().bold());
    const auto axes = chart->axes();
    // The sample stands for number labels, including the signs of exponent notation.
    for (QAbstractAxis* axis : axes) check(axis->labelsFont(), mincho, 12, QStringLiteral("0.E+-,"));
    check(chart->axes(Qt::Horizontal).first()->titleFont(), mincho, 12, U("温度 T"));
    // The vertical title uses IPAGothic, without the second P of the IPAPGothic checked above; the
    // two are separate families.
    check(chart->axes(Qt::Vertical).first()->titleFont(), QStringLiteral("IPAGothic"), 12,
          U("熱刺激放出電流\u3000Itsc"));
  }

  void menuTree() {
    QMenuBar* bar = mainForm().MainMenu1;
    const struct {
      QMenu* menu;
      const char* title;
      QStringList items;
    } menus[] = {
        {mainForm().File1,
         "ファイル",
         {U("開く"), U("計算結果を保存"), U("デフォルトパラメータ"), U("終了")}},
        {mainForm().Show1, "表示", {U("バージョン情報"), U("更新履歴等")}},
        {mainForm().N1, "実行", {U("計算実行"), U("オールクリア")}},
        {mainForm().findChild<QMenu*>(QStringLiteral("AnalysisMenu")),
         "解析",
         {U("測定データを開いて解析…"), U("計算結果を解析")}},
    };
    const QList<QAction*> top = bar->actions();
    // The count comes first because the loop indexes `top` up to 3.
    QCOMPARE(top.size(), 4);
    for (int i = 0; i < 4; ++i) {
      const auto& expected = menus[i];
      // The pointers are compared before the title is read, so a different menu ends the test
      // here.
      QCOMPARE(top[i]->menu(), expected.menu);
      QCOMPARE(expected.menu->title(), U(expected.title));
      QStringList items;
      for (QAction* action : expected.menu->actions()) {
        QVERIFY(!action->isSeparator());
        QVERIFY(action->shortcut().isEmpty());
        // In an action's text, '&' marks a mnemonic and is not shown as a character.
        QVERIFY(!action->text().contains(QLatin1Char('&')));
        QVERIFY(!action->isCheckable());
        items << action->text();
      }
      QCOMPARE(items, expected.items);
    }
  }

  void chartConfiguration() {
    QChart* chart = mainForm().Chart1->chart();
    QVERIFY(!chart->legend()->isVisible());
    // Guards the call to first() on the next line, which needs a non-empty list.
    QCOMPARE(chart->series().size(), 1);
    QCOMPARE(chart->series().first(), mainForm().Series1);
    QCOMPARE(mainForm().Series1->pen().color(), QColor(Qt::red));
    QVERIFY(!mainForm().Series1->pointsVisible());
    QVERIFY(!chart->isPlotAreaBackgroundVisible());
    QCOMPARE(chart->titleBrush().color(), QColor(Qt::blue));
    QVERIFY(chart->title().contains(U("熱刺激放出電流特性")));
    QCOMPARE(chart->axes(Qt::Horizontal).first()->titleText(), U("温度 T "));
    QCOMPARE(chart->axes(Qt::Vertical).first()->titleText(), U("熱刺激放出電流\u3000Itsc "));
    // Silver at the top edge to gray at the bottom.
    const QBrush background = chart->backgroundBrush();
    // gradient() is null for a plain brush, so this must hold before the pointer is used.
    QVERIFY(background.gradient());
    const auto* gradient = static_cast<const QLinearGradient*>(background.gradient());
    // y grows downwards, so the first stop is the upper one; equal x values make the gradient run
    // straight down.
    QVERIFY(gradient->start().y() < gradient->finalStop().y());
    QCOMPARE(gradient->start().x(), gradient->finalStop().x());
    QCOMPARE(gradient->stops().first().second, QColor(192, 192, 192));
    QCOMPARE(gradient->stops().last().second, QColor(128, 128, 128));
    // Label26 sits near the top of the chart and Label27 near the bottom, so each carries the flat
    // colour of the nearer gradient end. A child widget paints that colour only with
    // autoFillBackground set, as checked below.
    QCOMPARE(mainForm().Label26->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(mainForm().Label27->palette().color(QPalette::Window), QColor(128, 128, 128));
    QVERIFY(mainForm().Label26->autoFillBackground());
    QVERIFY(mainForm().Label27->autoFillBackground());
    const QMargins margins = chart->margins();
    // Left, top, right and bottom as shares of the 513 by 417 chart: 25.65, 16.68, 15.39 and 20.85
    // round to 26, 17, 15 and 21.
    QCOMPARE(margins, QMargins(qRound(513 * 0.05), qRound(417 * 0.04), qRound(513 * 0.03),
                               qRound(417 * 0.05)));
  }

  // No anchoring: a larger or maximised window moves and sizes nothing.
  void resizingMovesNothing() {
    // A separate window, so that the resize cannot disturb the geometry other tests read from the
    // shared one.
    Window other;
    other.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(other.form.get()));
    QList<QPair<QWidget*, QRect>> before;
    // The search is recursive, so controls inside GroupBox1 are recorded too, each relative to its
    // own parent.
    for (QWidget* widget : other.form->TabSheet1->findChildren<QWidget*>())
      before.append({widget, widget->geometry()});
    const QRect tabs = other.form->PageControl1->geometry();
    other.form->resize(1200, 900);
    // Lets pending resize and layout events take effect; without this a late move could go
    // unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(other.form->PageControl1->geometry(), tabs);
    for (const auto& [widget, rect] : before) QCOMPARE(widget->geometry(), rect);
  }
};

// Supplies main() with the QApplication that widgets need, then runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"

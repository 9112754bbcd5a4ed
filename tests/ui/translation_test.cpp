// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (file dialogs, context menus) come in Japanese.
#include <QFileDialog>
#include <QtTest>

#include "ui/app_setup.h"

// Checks, after the application's own look setup has run once, that Qt's built-in texts are
// translated, first by direct lookup of context and source pairs, then through a real save dialog.
class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void qtTextsAreJapanese_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::newRow("save dialog title") << "QFileDialog" << "Save As";
    QTest::newRow("file name field") << "QFileDialog" << "File &name:";
    QTest::newRow("cancel button") << "QPlatformTheme" << "Cancel";
    QTest::newRow("copy in context menu") << "QWidgetTextControl" << "&Copy";
  }

  void qtTextsAreJapanese() {
    QFETCH(QString, context);
    QFETCH(QString, source);
    const QString shown = QCoreApplication::translate(context.toLatin1().constData(),
                                                      source.toLatin1().constData());
    // translate() hands back the source text when no installed translator has an entry, so
    // equality means a missing translation.
    QVERIFY2(shown != source, qPrintable(shown));
    bool japanese = false;
    // Kana and common kanji lie above U+3000 (キ is U+30AD); one such character is enough, so
    // mnemonics like "(&C)" may stay Latin.
    for (const QChar c : shown) japanese |= c.unicode() >= 0x3000;
    QVERIFY2(japanese, qPrintable(shown));
  }

  void saveDialogShowsJapaneseTitle() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QVERIFY(dialog.windowTitle() != QStringLiteral("Save As"));
    // An empty title would also differ from "Save As" and pass the check above.
    QVERIFY(!dialog.windowTitle().isEmpty());
  }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"

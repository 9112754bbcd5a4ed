// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogs.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "text/analysis_window_texts.h"

namespace tsc::ui {

namespace {

// Shows the application's message boxes, file dialogs and row chooser as modal Qt dialogs, each
// call returning once the user has answered. A file dialog call sets its modes, lets Prepare fill
// the dialog from the FileDialogState, and lets Confirmed run it and write the chosen file and
// filter back, so passing the same state again reopens at the last choice. Both helpers must get
// the same filter list, because the state's filterIndex counts into it from one. Cancelling
// returns false, an empty list or kCancel and leaves the file state as it was.
QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning:
      return QMessageBox::Warning;
    case BoxIcon::kError:
      return QMessageBox::Critical;
    case BoxIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList names;
  // Takes the parts in pairs, and a last part without a partner is dropped. "Text|*.txt|All
  // (*.*)|*.*" gives "Text (*.txt)" and "All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString& pattern = parts[i + 1];
    // A name without its pattern in brackets gets them, so Qt filters by it.
    names << (name.contains(QLatin1Char('(')) ? name
                                              : QStringLiteral("%1 (%2)").arg(name, pattern));
  }
  return names;
}

SaveAnswer QtDialogs::AskToSave(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
  QPushButton* save = box.addButton(QString::fromUtf8(text::kSaveChoice), QMessageBox::AcceptRole);
  QPushButton* discard =
      box.addButton(QString::fromUtf8(text::kDiscardChoice), QMessageBox::DestructiveRole);
  QPushButton* cancel =
      box.addButton(QString::fromUtf8(text::kCancelChoice), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Escape and the window's close button count as pressing this one.
  box.setEscapeButton(cancel);
  box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
  if (box.clickedButton() == save) return SaveAnswer::kSave;
  if (box.clickedButton() == discard) return SaveAnswer::kDiscard;
  // Whatever is not clearly Save or Discard counts as Cancel, so closing the box never discards
  // anything.
  return SaveAnswer::kCancel;
}

void QtDialogs::MessageBox(QWidget* owner, const QString& caption, const QString& text,
                           BoxIcon icon) {
  QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, owner);
  // Without an owner the box blocks every window of the application; with
  // one, only that window.
  box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
}

namespace {

// The dialog's filters, suffix and folder from the state, once the caller
// has set the modes.
void Prepare(QFileDialog& dialog, const FileDialogState& state, const QStringList& filters) {
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilters(filters);
  // filterIndex counts from one, so 2 selects filters[1]. Zero or a value past the end leaves the
  // dialog's own initial filter.
  if (state.filterIndex >= 1 && state.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[state.filterIndex - 1]);
  dialog.setDefaultSuffix(state.defaultExt);
  // The last path is split: "/data/a.txt" opens the folder /data with a.txt selected. Without a
  // last file the dialog keeps its own starting folder.
  if (!state.fileName.isEmpty()) {
    const QFileInfo last(state.fileName);
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
}

// The confirmed files, and the filter kept in the state; nothing on cancel.
QStringList Confirmed(QFileDialog& dialog, FileDialogState& state, const QStringList& filters) {
  // Returns before the state is touched, so a cancelled dialog does not lose the previous file and
  // filter.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  state.fileName = files.first();
  // The filter is found by its text and stored counting from one, as Prepare expects. If the text
  // is not in the list, the old index stays.
  const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
  if (index >= 0) state.filterIndex = static_cast<int>(index) + 1;
  return files;
}

}  // namespace

bool QtDialogs::ExecuteFileDialog(QWidget* owner, FileDialogKind kind, FileDialogState& state) {
  QFileDialog dialog(owner);
  const QStringList filters = QtNameFilters(state.filter);
  dialog.setAcceptMode(kind == FileDialogKind::kSave ? QFileDialog::AcceptSave
                                                    : QFileDialog::AcceptOpen);
  // The file step reports missing files and folders itself, and Save
  // replaces without asking.
  dialog.setFileMode(QFileDialog::AnyFile);
  Prepare(dialog, state, filters);
  // The chosen path is not returned; on true the caller reads it from state.fileName.
  return !Confirmed(dialog, state, filters).isEmpty();
}

bool QtDialogs::ExecuteOpenFilesDialog(QWidget* owner, FileDialogState& state,
                                       QStringList& files) {
  QFileDialog dialog(owner);
  const QStringList filters = QtNameFilters(state.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  Prepare(dialog, state, filters);
  const QStringList chosen = Confirmed(dialog, state, filters);
  // On cancel the caller's list keeps its former contents.
  if (chosen.isEmpty()) return false;
  files = chosen;
  return true;
}

std::vector<int> QtDialogs::ChooseRows(QWidget* owner, const QString& caption,
                                       const QString& prompt, const QStringList& columns,
                                       const std::vector<QStringList>& rows,
                                       const std::vector<bool>& selectable, bool several) {
  // Lives on the stack and is the parent of the widgets below, so they are destroyed with it on
  // every return.
  QDialog dialog(owner);
  dialog.setWindowTitle(caption);
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(prompt, &dialog));
  auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(columns.size()),
                                 &dialog);
  table->setHorizontalHeaderLabels(columns);
  table->verticalHeader()->setVisible(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
  int firstSelectable = -1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A row beyond the end of selectable counts as barred, so a short vector is never read past
    // its end.
    const bool can = r < selectable.size() && selectable[r];
    if (can && firstSelectable < 0) firstSelectable = static_cast<int>(r);
    // Stops at the shorter of the row and the header: cells without a column are dropped, and a
    // short row leaves the rest empty.
    for (qsizetype c = 0; c < rows[r].size() && c < columns.size(); ++c) {
      auto* item = new QTableWidgetItem(rows[r][c]);
      // Rows that cannot be taken are shown (the user sees the whole file)
      // but greyed and not selectable.
      if (!can) item->setFlags(Qt::NoItemFlags);
      table->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  table->resizeColumnsToContents();
  // Preselects the first row that can be taken, so OK or Enter works at once.
  if (firstSelectable >= 0) table->selectRow(firstSelectable);
  layout->addWidget(table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double click takes the row without OK, but only if it may be taken. Capturing locals by
  // reference works because the connection ends with the dialog, inside this call.
  QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, [&dialog, &selectable](int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < selectable.size() && selectable[row])
      dialog.accept();
  });
  auto enableOk = [table, buttons] {
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!table->selectionModel()->selectedRows().isEmpty());
  };
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog, enableOk);
  // The preselection above happened before the signal was connected, so the button's first state
  // has to be set by hand. With no row selected, OK starts disabled.
  enableOk();
  layout->addWidget(buttons);
  dialog.resize(720, 420);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<int> chosen;
  for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
    const int row = index.row();
    // Checks each row again, so no barred row is returned whatever the table let the user select.
    if (static_cast<std::size_t>(row) < selectable.size() && selectable[row]) chosen.push_back(row);
  }
  // The selection model need not list rows in table order; after picking row 5 and then row 2, the
  // caller gets 2, 5.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace tsc::ui

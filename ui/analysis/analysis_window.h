// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window: one per main window, non-modal and resizable; a
// close only hides it, so it keeps its place and size for the session, and
// its settings keep them across sessions.
#pragma once

#include <QWidget>

#include "analysis/common/measured_curve.h"
#include "ui/dialogs.h"

class QTabWidget;

namespace tsc::ui::analysis {

class DeconvolutionTab;
class HeatingRateTab;
class TsdcTab;

class AnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  AnalysisWindow(Dialogs& dialogs, QWidget* owner);

  // Shows the window in front with the curve on the deconvolution tab.
  void ShowCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                 const QString& path = QString());

  // Shows the window in front, on the deconvolution tab, reading the file
  // there: the curve replaces the one shown once it is read. The box for a
  // file that cannot be read goes to messageOwner. A saved analysis (.json)
  // is opened as such.
  void OpenCurveFile(const QString& path, QWidget* messageOwner);

  // Place and size from the settings, kept within the screen's available
  // area; a first start gets the default size, shrunk to fit the screen.
  void RestorePlacement();
  void SavePlacement() const;

  QTabWidget* tabs = nullptr;
  DeconvolutionTab* deconvolution = nullptr;
  HeatingRateTab* heatingRate = nullptr;
  TsdcTab* tsdc = nullptr;  // depolarization currents

 protected:
  void hideEvent(QHideEvent* event) override;
  // Asks before an unsaved fit or peaks are lost; a close that goes ahead
  // stops the fits and the search, which no one would see end (reads go on:
  // their curves are there when the window comes back).
  void closeEvent(QCloseEvent* event) override;
  // Curve files dropped on the window: the first into the deconvolution
  // tab, or all of them into the heating-rate tab when it is shown; a saved
  // analysis (.json) is opened. A drop during a read supersedes it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowInFront();

  bool placed_ = false;
  bool hideIfRefused_ = false;  // shown only for the read under way
};

}  // namespace tsc::ui::analysis

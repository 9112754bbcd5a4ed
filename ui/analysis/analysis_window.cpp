#include "ui/analysis/analysis_window.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "text/analysis_ui_texts.h"
#include "ui/analysis/deconvolution_tab.h"
#include "ui/analysis/heating_rate_tab.h"

namespace tsc::ui::analysis {

AnalysisWindow::AnalysisWindow(Dialogs& dialogs, QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("AnalysisWindow"));
  setWindowTitle(QString::fromUtf8(text::kAnalysisWindowTitle));
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  tabs = new QTabWidget;
  deconvolution = new DeconvolutionTab(dialogs);
  heatingRate = new HeatingRateTab(dialogs);
  tabs->addTab(deconvolution, QString::fromUtf8(text::kTabDeconvolution));
  tabs->addTab(heatingRate, QString::fromUtf8(text::kTabHeatingRate));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs);
  resize(1260, 760);
}

void AnalysisWindow::ShowCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name) {
  deconvolution->SetCurve(curve, name);
  tabs->setCurrentWidget(deconvolution);
  show();
  raise();
  activateWindow();
}

}  // namespace tsc::ui::analysis

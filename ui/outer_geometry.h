// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a top-level window at its laid-out outer geometry (frame included).
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace tsc::ui {

// The layout gives each window's outer position and size, frame and
// caption bar included. A window manager frames the window only after it
// is mapped, so the frame is known late; once its margins are known (or
// change) the client area is sized to fit. A user's own resizing later is
// left alone: nothing is fitted again until the margins change.
class OuterGeometry : public QObject {
 public:
  OuterGeometry(QWidget* window, QPoint position, QSize outerSize);

  // The laid-out position and an initial size (the outer size, no frame).
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();

  QWidget* window_;
  QPoint position_;
  QSize outerSize_;
  std::optional<QMargins> applied_;
  bool watchingHandle_ = false;
};

}  // namespace tsc::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/outer_geometry.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tsc::ui {

OuterGeometry::OuterGeometry(QWidget* window, QPoint position, QSize outerSize)
    : QObject(window), window_(window), position_(position), outerSize_(outerSize) {
  window_->installEventFilter(this);
}

void OuterGeometry::Apply() {
  window_->move(position_);
  window_->resize(outerSize_);
}

bool OuterGeometry::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The platform window exists from the first show; its expose and
      // geometry events follow the window manager's framing.
      if (!watchingHandle_ && window_->windowHandle() != nullptr) {
        window_->windowHandle()->installEventFilter(this);
        watchingHandle_ = true;
      }
      Fit();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
      if (watched == window_ || watched == window_->windowHandle()) Fit();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void OuterGeometry::Fit() {
  const QWindow* handle = window_->windowHandle();
  if (handle == nullptr || !window_->isVisible()) return;
  const QMargins frame = handle->frameMargins();
  if (applied_ && *applied_ == frame) return;
  applied_ = frame;
  // Qt keeps the frame at the position given by move(); only the client
  // area has to shrink by the frame.
  window_->resize(outerSize_.width() - frame.left() - frame.right(),
                  outerSize_.height() - frame.top() - frame.bottom());
}

}  // namespace tsc::ui

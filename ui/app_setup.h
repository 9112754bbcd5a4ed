// What the application sets up before it builds its windows: the classic
// widget style the layout was drawn for, the layout's fonts and Qt's own
// texts in Japanese.
#pragma once

namespace tsc::ui {

void SetUpApplicationLook();

}  // namespace tsc::ui

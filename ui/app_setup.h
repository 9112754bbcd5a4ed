// What the application sets up before it builds its windows: the classic
// widget style the layout was drawn for and the layout's fonts.
#pragma once

namespace tsc::ui {

void SetUpApplicationLook();

}  // namespace tsc::ui

#pragma once

#include <QString>

class QWidget;

// How the operator calls a window of the program ("补抽窗口", "说明窗口", "提示框"), for the lines
// that say which one is open or has the keyboard.
namespace WindowNames {

QString of(const QWidget *window);

} // namespace WindowNames

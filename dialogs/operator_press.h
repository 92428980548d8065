#pragma once

#include "event/press.h"

class DrawEvent;

// A click of the operator's mouse on a button of the stage or the console: the event decides;
// what it asks (the projector gone) and what it refuses with a message are put to the operator
// in a box.
namespace OperatorPress {

PressAnswer press(DrawEvent &event, int button);
// 补抽 from its window, asked the same way.
PressAnswer startRedraw(DrawEvent &event, const QList<int> &ticked);
// A question's box: true for 确定.
bool confirm(const QString &question);

} // namespace OperatorPress

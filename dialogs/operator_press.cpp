/*
 * Puts the event's answers to the operator. press and startRedraw ask the event once. When it
 * answers Ask and the operator confirms, they ask again with the confirmation flag set. told then
 * shows a refusal's message.
 */
#include "dialogs/operator_press.h"

#include "event/draw_event.h"
#include "platform/gui/message_box.h"

namespace OperatorPress {

namespace {

// Only a refusal that carries a message is shown; every other answer passes on silently.
PressAnswer told(PressAnswer answer)
{
    if (answer.kind == PressAnswer::Kind::Refused && !answer.message.isEmpty())
        showMessage(answer.message);
    return answer;
}

} // namespace

bool confirm(const QString &question)
{
    MessageBoxService::Request request;
    request.text = question;
    request.caption = QStringLiteral("抽奖系统警告");
    request.icon = MessageBoxService::Icon::Warning;
    request.buttons = MessageBoxService::Buttons::OkCancel;
    // Cancel is the default button, so pressing Enter alone does not confirm.
    request.cancelIsDefault = true;
    return MessageBoxService::current().ask(request) == MessageBoxService::Answer::Ok;
}

PressAnswer press(DrawEvent &event, int button)
{
    PressAnswer answer = event.press(button, PressFrom::Mouse);
    if (answer.kind == PressAnswer::Kind::Ask) {
        // On cancel the Ask answer itself is returned, and no message box follows.
        if (!confirm(answer.question))
            return answer;
        answer = event.press(button, PressFrom::Mouse, true);
    }
    return told(answer);
}

PressAnswer startRedraw(DrawEvent &event, const QList<int> &ticked)
{
    PressAnswer answer = event.startRedraw(ticked);
    if (answer.kind == PressAnswer::Kind::Ask) {
        if (!confirm(answer.question))
            return answer;
        answer = event.startRedraw(ticked, true);
    }
    return told(answer);
}

} // namespace OperatorPress

#pragma once

#include <QString>

class DrawEvent;

// What a press of the presenter's remote does now, and what the console says about it: the
// event's own answer (DrawEvent::answerNext), put into the words of the keys, the console's 下一步
// button and the lines that describe them.
namespace PresenterRule {

// Where the keyboard is when the key goes down; everything else is the event's own answer.
struct Situation
{
    bool keysReachTheDraw = true; // the stage or the console has the keyboard
    QString windowInFront;        // the operator window that has the keyboard instead ("说明")
};

enum class Outcome {
    Press,        // the button below is pressed
    HeldByRedraw, // the 补抽 window comes forward instead
    NotInFront,   // another program has the keyboard
    WindowInFront,
    StageUnseen, // the hall cannot see the stage: only the mouse starts or stops
    ChooseLevel, // no open level can start: the operator chooses what to do
    Refused,     // the event refuses the press: `why` says why (too few checked in, a question)
    Nothing,     // no step of the draw is the presenter's now
};

struct Answer
{
    Outcome outcome = Outcome::Nothing;
    int button = 0; // Command1 … Command9 when the outcome is Press
    QString why;    // Refused: the event's reason
};

Answer of(const DrawEvent &event, const Situation &situation);

// The console's presenter line: "翻页笔：停止三等奖滚动", "两个奖项可选，请用鼠标选择" …
QString presenterLine(const DrawEvent &event, const Situation &situation);

// The step the operator takes next, after "下一步：" ("开始 二等奖 第 2/2 轮，3 人；名单剩余 182
// 人"); the console's button does it, so the keyboard's place is not asked.
QString nextStep(const DrawEvent &event, Situation situation);

} // namespace PresenterRule

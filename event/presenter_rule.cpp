/*
 * Decides what the presenter's key and the console's 下一步 would do now, and words it. `of` maps the
 * event's answer for the next press, together with whether the keys reach the draw, onto an
 * Outcome. presenterLine turns that Outcome into the key's status line, and nextStep turns it into
 * the console's hint. nextStep sets the keyboard's place aside. When nothing is to be pressed, it
 * names the setup button that is open.
 */
#include "event/presenter_rule.h"

#include <QStringList>

#include "event/draw_event.h"
#include "event/press.h"

namespace PresenterRule {

namespace {

// Why each open level cannot start: "三等奖：已签到的人不够一轮：需要 5 人，还有 2 人".
QStringList whyNoLevelStarts(const DrawEvent &event)
{
    // Only open level buttons are asked. Only refusals for too few people are listed, so any other
    // reason leaves a level out and the list may be empty.
    QStringList refused;
    for (const int flag : event.levels()) {
        const int button = DrawEvent::levelButton(flag);
        if (!event.isEnabled(button))
            continue;
        const PressAnswer answer = event.answer(button, PressFrom::NextStep);
        if (answer.reason == PressAnswer::Reason::TooFewPeople)
            refused.append(event.levelName(flag) + QStringLiteral("：") + answer.why);
    }
    return refused;
}

// "第 2/3 轮": the round a start begins, or the one rolling now.
QString roundOf(const DrawEvent &event, int flag)
{
    // Rounds drawn plus one: with 3 configured and 2 left this gives 第 2/3 轮.
    const int configured = event.roundsConfigured(flag);
    const int round = configured - event.roundsLeft(flag) + 1;
    return QStringLiteral("第 %1/%2 轮").arg(round).arg(configured);
}

} // namespace

Answer of(const DrawEvent &event, const Situation &situation)
{
    // The 补抽 window holds the event whichever window has the keyboard.
    if (event.redrawWindowOpen())
        return {Outcome::HeldByRedraw, 0, QString()};
    if (!situation.keysReachTheDraw) {
        // With the keys elsewhere, an empty windowInFront means the program itself is not in
        // front.
        return {situation.windowInFront.isEmpty() ? Outcome::NotInFront : Outcome::WindowInFront, 0,
                QString()};
    }
    const PressAnswer next = event.answerNext(PressFrom::PresenterKey);
    using Reason = PressAnswer::Reason;
    // A stop too soon is still the stop the key presses: the roll goes on until it may stop.
    if (next.performed() || next.reason == Reason::TooSoon)
        return {Outcome::Press, next.button, QString()};
    switch (next.reason) {
    case Reason::HeldByRedraw:
        return {Outcome::HeldByRedraw, 0, next.why};
    case Reason::StageUnseen:
        return {Outcome::StageUnseen, 0, next.why};
    case Reason::ChooseLevel:
        return {Outcome::ChooseLevel, 0, next.why};
    case Reason::TooFewPeople:
    case Reason::HeldByQuestion:
        return {Outcome::Refused, next.button, next.why};
    // Any other reason means the key does nothing now.
    default:
        return {Outcome::Nothing, 0, QString()};
    }
}

QString presenterLine(const DrawEvent &event, const Situation &situation)
{
    const Answer answer = of(event, situation);
    switch (answer.outcome) {
    case Outcome::Press: {
        // Button 6 is the 补抽's stop, so the line names no level.
        if (answer.button == 6)
            return QStringLiteral("翻页笔：停止补抽滚动");
        const int flag = DrawEvent::levelOfButton(answer.button);
        const QString name = event.levelName(flag);
        // A level's button both starts and stops its roll, so the phase tells which the press
        // does.
        if (event.isRolling())
            return QStringLiteral("翻页笔：停止") + name + QStringLiteral("滚动");
        return QStringLiteral("翻页笔：开始") + name + roundOf(event, flag);
    }
    case Outcome::HeldByRedraw:
        return QStringLiteral("翻页笔暂停：补抽窗口打开");
    case Outcome::NotInFront:
        return QStringLiteral("程序不在前台");
    case Outcome::WindowInFront:
        return QStringLiteral("翻页笔暂停：") + situation.windowInFront + QStringLiteral("在前");
    case Outcome::StageUnseen:
        return QStringLiteral("翻页笔暂停：投影已断开");
    case Outcome::ChooseLevel:
        // ChooseLevel is worded by nextStep, which lists why each open level cannot start.
        return QStringLiteral("翻页笔暂停：") + nextStep(event, situation);
    case Outcome::Refused:
        return QStringLiteral("翻页笔暂停：") + answer.why;
    case Outcome::Nothing:
        break;
    }
    return QStringLiteral("翻页笔：现在没有要按的按钮");
}

QString nextStep(const DrawEvent &event, Situation situation)
{
    // The console's button is clicked: the keyboard's place does not matter.
    situation.keysReachTheDraw = true;
    situation.windowInFront.clear();
    const Answer answer = of(event, situation);
    switch (answer.outcome) {
    case Outcome::Press: {
        if (answer.button == 6) {
            return QStringLiteral("停止 %1 第 %2 轮的补抽")
                .arg(event.levelName(event.redraw.level))
                .arg(event.redraw.round);
        }
        const int flag = DrawEvent::levelOfButton(answer.button);
        const QString level = event.levelName(flag) + QStringLiteral(" ") + roundOf(event, flag);
        if (event.isRolling())
            return QStringLiteral("停止 ") + level;
        return QStringLiteral("开始 %1，%2 人；名单剩余 %3 人")
            .arg(level)
            .arg(event.winnersPerRound(flag))
            .arg(event.eligibleUpperBound(flag) + 1);
    }
    case Outcome::HeldByRedraw:
        return QStringLiteral("完成或取消补抽");
    case Outcome::StageUnseen:
        return QStringLiteral("投影已断开：请接好投影线，或用鼠标点按钮（会先确认）");
    case Outcome::ChooseLevel:
        return whyNoLevelStarts(event).join(QStringLiteral("；"));
    case Outcome::Refused:
        return answer.why;
    // These two come only from the keyboard's place, which was set aside above. They fall through
    // with Nothing to the setup buttons.
    case Outcome::NotInFront:
    case Outcome::WindowInFront:
    case Outcome::Nothing:
        break;
    }
    // The setup buttons are checked in this order, and the first enabled one is named.
    if (event.isEnabled(5))
        return QStringLiteral("奖项设置");
    if (event.isEnabled(1))
        return QStringLiteral("读取验证数据");
    if (event.isEnabled(8))
        return QStringLiteral("启动抽奖机");
    // Only the three plan levels are checked. Any level with rounds left gives a dash, and 抽奖已全部完成
    // needs at least one configured level and a results file.
    bool anyConfigured = false;
    for (int flag = 1; flag <= 3; ++flag) {
        if (event.roundsConfigured(flag) <= 0)
            continue;
        anyConfigured = true;
        if (event.roundsLeft(flag) > 0)
            return QStringLiteral("—");
    }
    return anyConfigured && !event.str2.isEmpty() ? QStringLiteral("抽奖已全部完成")
                                                  : QStringLiteral("—");
}

} // namespace PresenterRule

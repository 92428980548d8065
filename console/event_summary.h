#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class DrawEvent;

// What the console shows of the event, as plain texts: computed from the event alone, so that a
// test reads the same lines the operator does.
namespace EventSummary {

struct Level
{
    int flag = 0;     // the level's number: 1 first, 2 second, 3 third prize, 4 … the others
    QString name;     // 一等奖 …
    QString prize;    // the prize's name from the settings
    QString rounds;   // "1 / 3": drawn / configured
    QString perRound; // winners per round
    QString state;    // "进行中", "已抽完", "未开始", "正在滚动"
};

struct Summary
{
    QString roster;              // the file's name, or "尚未读取"
    QString poolSize;            // who is still in the draw
    QString fingerprint;         // first 16 hex digits of the roster's SHA-256
    QString recordCode;          // the record's code after the last stop
    QString commitment;          // the 承诺码, in groups of four
    QString secret;              // the secret (hex, grouped) once revealed, else "未公开"
    QList<Level> levels; // first, second, third prize, then the others in the order drawn
};

// `prizeName(flag)` gives a level's prize; `rolling`: a roll or redraw runs now.
Summary of(const DrawEvent &event, const std::function<QString(int)> &prizeName, bool rolling);

} // namespace EventSummary

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "event/prize_plan.h"

// The prize levels beyond the three in the settings file: each in a section of its own name
// with the keys 次数, 人数 and 奖品, and the order of all levels as [奖项] 顺序=, the names
// joined by "、". A file without [奖项] holds the three levels alone, drawn 三等奖、二等奖、一等奖,
// and stays byte for byte as it was while the plan keeps to them.
namespace PrizeLevelsSettings {

QString orderSection(); // "奖项"
QString orderKey();     // "顺序"
QString separator();    // "、"
inline constexpr int kMaxNameLength = 12;

// The sections the settings file uses for anything but a further level: no level takes one of
// these names.
QStringList reservedSectionNames();

// What is wrong with a level's name, for the operator; empty when it can be used. The name is
// judged without its surrounding blanks (the settings file drops them); `takenNames` are the
// names of the other levels.
QString levelNameProblem(const QString &name, const QStringList &takenNames);
// What is wrong with a count (`label` is "抽奖次数" or "每次中奖人数"); empty when it is a whole
// number from 1 to 32767.
QString countProblem(const QString &label, const QString &text);
// The count a text gives, when countProblem finds nothing wrong with it.
std::optional<qint16> countValue(const QString &text);

// The order as the settings file spells it: every level's name in the plan's draw order.
QString orderText(const PrizePlan &plan);

// Reads the further levels and the order into `plan` (its extras numbered 4, 5, … in the order
// they are drawn); the file is never written. The order stays empty without [奖项] or when it
// names the three levels alone in their own order. Names in 顺序 that no level answers to are
// passed over, and a classic level it leaves out is drawn after the others (三等奖 before 二等奖
// before 一等奖). A count the file holds that is no usable count reads as 0.
void readPrizeLevels(PrizePlan &plan);

// Writes each further level's section and, unless the plan is the three levels in their own
// order and the file has no order yet, [奖项] 顺序=. The section of a level the file's previous
// 顺序 listed and the plan no longer has is taken out; no other section is. False when a write
// failed.
bool writePrizeLevels(const PrizePlan &plan);

} // namespace PrizeLevelsSettings

#include "settings/prize_levels_settings.h"

#include "record/level_names.h"
#include "settings/prize_pictures.h"
#include "settings/rwini.h"

namespace PrizeLevelsSettings {

namespace {

QString roundsKey()
{
    return QStringLiteral("次数");
}

QString winnersKey()
{
    return QStringLiteral("人数");
}

QString prizeKey()
{
    return QStringLiteral("奖品");
}

// A value reads back as the classic levels' values do: at most 143 ANSI bytes.
constexpr int kReadBufferBytes = 143;

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

// 1, 2 or 3 for the classic levels' names, else 0.
int classicNumber(const QString &name)
{
    for (int level = 1; level <= 3; ++level) {
        if (name == Record::levelName(level))
            return level;
    }
    return 0;
}

// The names the stored 顺序 lists, without surrounding blanks and empty pieces.
QStringList storedOrderNames()
{
    QStringList names;
    for (const QString &piece : PeekIni(orderSection(), orderKey()).split(separator())) {
        if (!piece.trimmed().isEmpty())
            names.append(piece.trimmed());
    }
    return names;
}

// A character that cannot stand in a section's name: the order's separator, the brackets that
// enclose the name, and anything unprintable (line breaks, tabs, control characters).
bool isForbiddenInName(char32_t c)
{
    return c == U'、' || c == U'[' || c == U']' || !QChar::isPrint(c);
}

} // namespace

QString orderSection()
{
    return QStringLiteral("奖项");
}

QString orderKey()
{
    return QStringLiteral("顺序");
}

QString separator()
{
    return QStringLiteral("、");
}

QStringList reservedSectionNames()
{
    return {QStringLiteral("公司名称"),
            Record::levelName(1),
            Record::levelName(2),
            Record::levelName(3),
            QStringLiteral("作者信息"),
            QStringLiteral("密码"),
            orderSection()};
}

QString levelNameProblem(const QString &rawName, const QStringList &takenNames)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("奖项名称不能为空");
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > kMaxNameLength)
        return QStringLiteral("奖项名称最多 %1 个字").arg(kMaxNameLength);
    for (uint c : characters) {
        if (isForbiddenInName(char32_t(c)))
            return QStringLiteral("奖项名称不能含有“、”“[”“]”、制表符或换行");
    }
    if (containsName(takenNames, name))
        return QStringLiteral("奖项名称「%1」已有").arg(name);
    if (containsName(reservedSectionNames(), name))
        return QStringLiteral("「%1」是设置文件保留的名称，请换一个").arg(name);
    return QString();
}

std::optional<qint16> countValue(const QString &rawText)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = text.toInt();
    if (value < 1 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

QString countProblem(const QString &label, const QString &text)
{
    if (countValue(text))
        return QString();
    return QStringLiteral("%1须为 1 到 32767 的整数").arg(label);
}

QString orderText(const PrizePlan &plan)
{
    QStringList names;
    for (int level : plan.drawOrder())
        names.append(plan.levelName(level));
    return names.join(separator());
}

void readPrizeLevels(PrizePlan &plan)
{
    plan.extras.clear();
    plan.order.clear();
    const QStringList names = storedOrderNames();
    if (names.isEmpty())
        return;
    QList<int> order;
    QStringList extraNames;
    for (const QString &name : names) {
        if (const int classic = classicNumber(name)) {
            if (!order.contains(classic))
                order.append(classic);
            continue;
        }
        // A level answers to its name only with a section of its own; a repeated or unusable
        // name in a hand-edited order is passed over.
        if (!levelNameProblem(name, extraNames).isEmpty() || !HasIniSection(name))
            continue;
        Record::ExtraLevel level;
        level.number = 4 + int(plan.extras.size());
        level.name = name;
        level.rounds = countValue(PeekIni(name, roundsKey())).value_or(0);
        level.winners = countValue(PeekIni(name, winnersKey())).value_or(0);
        level.prize = cutToAnsiBytes(PeekIni(name, prizeKey()), kReadBufferBytes);
        const QString picture = PeekIni(name, PrizePictures::settingsKey());
        if (!picture.isEmpty())
            plan.extraPictures.insert(name, picture);
        plan.extras.append(level);
        order.append(level.number);
        extraNames.append(name);
    }
    for (int classic : {3, 2, 1}) {
        if (!order.contains(classic))
            order.append(classic);
    }
    if (!plan.extras.isEmpty() || order != QList<int>{3, 2, 1})
        plan.order = order;
}

bool writePrizeLevels(const PrizePlan &plan)
{
    // The levels the file held until now: only their sections may be taken out.
    QStringList previousExtras;
    for (const QString &name : storedOrderNames()) {
        if (!classicNumber(name) && levelNameProblem(name, previousExtras).isEmpty())
            previousExtras.append(name);
    }

    bool saved = true;
    QStringList currentExtras;
    for (const Record::ExtraLevel &level : plan.extras) {
        saved = WriteIni(level.name, roundsKey(), QString::number(level.rounds)) && saved;
        saved = WriteIni(level.name, winnersKey(), QString::number(level.winners)) && saved;
        saved = WriteIni(level.name, prizeKey(), level.prize) && saved;
        // The picture's key joins a level's section only once one was chosen.
        const QString picture = plan.extraPictures.value(level.name);
        if (!picture.isEmpty() || !PeekIni(level.name, PrizePictures::settingsKey()).isEmpty())
            saved = WriteIni(level.name, PrizePictures::settingsKey(), picture) && saved;
        currentExtras.append(level.name.trimmed());
    }
    // The three levels in their own order leave a file without [奖项] as it always was.
    if (!plan.isClassic() || !PeekIni(orderSection(), orderKey()).isEmpty())
        saved = WriteIni(orderSection(), orderKey(), orderText(plan)) && saved;
    for (const QString &name : previousExtras) {
        if (!containsName(currentExtras, name))
            saved = RemoveIniSection(name) && saved;
    }
    return saved;
}

} // namespace PrizeLevelsSettings

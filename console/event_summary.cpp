/*
 * Turns the event into the console's plain texts. Until a roster is loaded (`str2` empty), the
 * roster, pool size, fingerprint and record code show placeholders. The commitment and secret
 * depend only on whether a commitment exists and whether the record has revealed it. Each level
 * gets its drawn and configured rounds and one state, chosen in a fixed order of precedence.
 */
#include "console/event_summary.h"

#include <QFileInfo>

#include "event/draw_event.h"

namespace EventSummary {

Summary of(const DrawEvent &event, const std::function<QString(int)> &prizeName, bool rolling)
{
    Summary s;
    const bool loaded = !event.str2.isEmpty();
    s.roster = loaded ? QFileInfo(event.rosterPath).fileName() : QStringLiteral("尚未读取");
    s.poolSize = loaded ? QString::number(event.ST.size()) : QStringLiteral("—");
    s.fingerprint = loaded ? event.rosterSha256.left(16) : QStringLiteral("—");
    s.recordCode = loaded ? event.record.code() : QStringLiteral("—");
    s.commitment = event.commitment.isEmpty() ? QStringLiteral("—") : event.commitmentCode();
    if (event.commitment.isEmpty()) {
        s.secret = QStringLiteral("—");
    } else if (event.record.hasRevealed()) {
        // Four groups of 16 digits, so that the line can wrap on a narrow console.
        const QString hex = QString::fromLatin1(event.secret.toHex());
        // Splits the hex text every 16 digits; a length that is not a multiple of 16 leaves a
        // shorter last group, e.g. 20 digits give one group of 16 and one of 4.
        QStringList groups;
        for (qsizetype k = 0; k < hex.size(); k += 16)
            groups << hex.mid(k, 16);
        s.secret = groups.join(QLatin1Char(' '));
    } else {
        s.secret = QStringLiteral("未公开");
    }
    // Levels 1, 2 and 3 are always listed, even before `levels()` names them; any further level is
    // appended once, in the order `levels()` gives.
    QList<int> flags{1, 2, 3};
    for (const int flag : event.levels()) {
        if (!flags.contains(flag))
            flags.append(flag);
    }
    for (const int flag : flags) {
        Level &level = s.levels.emplace_back();
        level.flag = flag;
        const qint16 configured = event.roundsConfigured(flag);
        const qint16 left = event.roundsLeft(flag);
        // For example, 3 configured rounds with 1 left gives "2 / 3" and the state 进行中.
        const int drawn = configured - left;
        level.name = event.levelName(flag);
        level.prize = prizeName ? prizeName(flag) : QString();
        level.rounds = QStringLiteral("%1 / %2").arg(drawn).arg(configured);
        level.perRound = QString::number(event.winnersPerRound(flag));
        // During a redraw the rolling level is `redraw.level`, otherwise `nflag`; this wins over
        // every other state. A level with no configured rounds never counts as 已抽完 and stays 未开始.
        const bool thisRolls =
            rolling && (event.redraw.rolling ? event.redraw.level == flag : event.nflag == flag);
        if (thisRolls)
            level.state =
                event.redraw.rolling ? QStringLiteral("正在补抽") : QStringLiteral("正在滚动");
        else if (configured > 0 && left <= 0)
            level.state = QStringLiteral("已抽完");
        else if (drawn > 0)
            level.state = QStringLiteral("进行中");
        else
            level.state = QStringLiteral("未开始");
    }
    return s;
}

} // namespace EventSummary

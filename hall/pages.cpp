/*
 * Builds the bodies of the hall's web pages and the Chinese texts a guest or operator reads on
 * them. Each page body is read once from the Qt resource bundle and kept in a function-local
 * static. The check-in page is a template: its three comment placeholders are replaced by an
 * escaped answer paragraph and by the id and name as typed. The answer functions turn a check-in
 * result's kind into a message. For a guest, personShown cuts the roster entry down to its 工号 and
 * name words.
 */
#include "hall/pages.h"

#include <QFile>

#include "hall/check_in_quota.h"
#include "hall/http_message.h"
#include "roster/check_in_identity.h"

// Registers the bundled resources at most once, however many pages ask: the static's initializer
// runs Q_INIT_RESOURCE only on the first call, and C++ makes that first run thread-safe.
static void initHallResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(hall);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace Hall::Pages {

namespace {

QByteArray bundled(const QString &name)
{
    initHallResources();
    // A missing or unreadable resource gives an empty array, so the page served is empty rather
    // than an error.
    QFile file(QStringLiteral(":/hall/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray checkIn(const QString &answer, bool good, const QString &id, const QString &name)
{
    // Loaded on the first call and kept; a resource that failed to load stays empty for the rest
    // of the run.
    static const QByteArray page = bundled(QStringLiteral("checkin.html"));
    QByteArray out = page;
    QByteArray block;
    // With no answer the placeholder is replaced by nothing, and only the form shows.
    if (!answer.isEmpty()) {
        block = QByteArrayLiteral("<p id=\"answer\" class=\"answer ") + (good ? "good" : "bad") +
                "\">" + htmlEscaped(answer).toUtf8() + "</p>";
    }
    out.replace("<!--ANSWER-->", block);
    // Each replace swaps every occurrence of its placeholder. The typed id and name are
    // HTML-escaped so that they appear in the form as text.
    out.replace("<!--ID-->", htmlEscaped(id).toUtf8());
    out.replace("<!--NAME-->", htmlEscaped(name).toUtf8());
    return out;
}

QByteArray remote()
{
    static const QByteArray page = bundled(QStringLiteral("remote.html"));
    return page;
}

QByteArray remoteScript()
{
    static const QByteArray script = bundled(QStringLiteral("remote.js"));
    return script;
}

QString answerFor(const CheckInResult &result)
{
    using Kind = CheckInResult::Kind;
    switch (result.kind) {
    case Kind::CheckedIn:
        return QStringLiteral("签到成功：") + result.entryText;
    case Kind::AlreadyCheckedIn:
        return QStringLiteral("已经签到（%1）").arg(result.time);
    case Kind::NotFound:
        return QStringLiteral("没有找到，请核对工号和姓名");
    case Kind::PhoneUsed:
        return QStringLiteral("这台手机已经为 3 人签到过了，每台手机最多签到 3 人。"
                              "请用自己的手机签到，或请工作人员代签到。");
    case Kind::Closed:
        return QStringLiteral("现在不能签到：签到没有开放。请联系工作人员。");
    case Kind::NotSaved:
        return QStringLiteral("签到没能保存，请稍后再试一次，或请工作人员代签到。");
    }
    // Reached only for a kind value outside the enumerators, which gives an empty answer.
    return {};
}

QString personShown(const QString &entryText, const QString &id, const QString &name)
{
    const QStringList words = entryText.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList folded;
    for (const QString &word : words)
        folded.append(CheckInIdentity::fold(word));
    const QString typedId = CheckInIdentity::fold(id);
    const QString typedName = CheckInIdentity::fold(name);
    const qsizetype idAt = typedId.isEmpty() ? -1 : folded.indexOf(typedId);
    // Counts the words of the folded name by its spaces, so "张 三" gives 2.
    const qsizetype nameWords = typedName.isEmpty() ? 0 : typedName.count(u' ') + 1;

    // The name's words: right after the 工号 where the entry has them there, else the first run
    // of the entry that spells them.
    QString shownName;
    const auto nameAt = [&](qsizetype at) {
        return at >= 0 && nameWords > 0 && at + nameWords <= folded.size() &&
               folded.mid(at, nameWords).join(u' ') == typedName;
    };
    // For example, with entry "1024 张 三 销售部", id "1024" and name "张 三" (assuming folding leaves
    // them unchanged): idAt is 0 and words 1–2 spell the name, so the result is "1024 张 三" and the
    // department is left out.
    qsizetype at = idAt >= 0 && nameAt(idAt + 1) ? idAt + 1 : -1;
    // Runs only when the name is not right after the id, and stops at the first match. It skips
    // the id's own position.
    for (qsizetype k = 0; at < 0 && k < folded.size(); ++k) {
        if (k != idAt && nameAt(k))
            at = k;
    }
    // With no matching run, the typed name is shown after NFKC normalization and whitespace
    // simplification.
    shownName = at >= 0 ? words.mid(at, nameWords).join(u' ')
                        : name.normalized(QString::NormalizationForm_KC).simplified();
    const QString shownId =
        idAt >= 0 ? words[idAt] : id.normalized(QString::NormalizationForm_KC).simplified();
    return shownId + u' ' + shownName;
}

QString guestAnswerFor(const CheckInResult &result, const QString &id, const QString &name)
{
    using Kind = CheckInResult::Kind;
    switch (result.kind) {
    case Kind::CheckedIn:
        return QStringLiteral("签到成功：") + personShown(result.entryText, id, name);
    case Kind::AlreadyCheckedIn:
        return QStringLiteral("已经签到（%1）：%2")
            .arg(result.time, personShown(result.entryText, id, name));
    // The entry's text is shown to a guest only in the two good outcomes, and then only through
    // personShown; every other kind reuses the operator's text.
    default:
        return answerFor(result);
    }
}

bool isGood(CheckInResult::Kind kind)
{
    return kind == CheckInResult::Kind::CheckedIn || kind == CheckInResult::Kind::AlreadyCheckedIn;
}

QString tooManyFailures(qint64 waitMs)
{
    // Rounds up to whole seconds, at least 1: 1500 ms gives 2, and 0 ms gives 1.
    const qint64 seconds = qMax<qint64>(1, (waitMs + 999) / 1000);
    return QStringLiteral("查找失败的次数太多，请 %1 秒后再试。").arg(seconds);
}

QString busy()
{
    return QStringLiteral("会场的电脑正忙，请稍后再按一次。");
}

QString fillInBoth()
{
    return QStringLiteral("请填写工号和姓名。");
}

QString tooLong()
{
    return QStringLiteral("工号或姓名太长，请核对。");
}

QString pressAgainForCookie()
{
    return QStringLiteral(
        "请再按一次“签到”。（本页要用 Cookie 记住这台手机，请不要关闭 Cookie。）");
}

QString addressFull()
{
    return QStringLiteral("这台手机已经为 %1 人签到过了，不能再为更多的人签到。"
                          "请找工作人员代签到。")
        .arg(CheckInQuota::kPeoplePerAddress);
}

QString pinHeld(qint64 waitMs, bool exposed)
{
    if (exposed)
        return QStringLiteral("输错 PIN 的次数太多。请在电脑上换一个新的 PIN 后再连接。");
    const qint64 seconds = qMax<qint64>(1, (waitMs + 999) / 1000);
    // Below two minutes the wait is given in seconds. For example, 119,500 ms rounds up to 120 s,
    // and (120+59)/60 gives "2 分钟".
    if (seconds < 120)
        return QStringLiteral("输错 PIN 的次数太多，请 %1 秒后再试。").arg(seconds);
    return QStringLiteral("输错 PIN 的次数太多，请 %1 分钟后再试。").arg((seconds + 59) / 60);
}

} // namespace Hall::Pages

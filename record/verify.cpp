/*
 * Checks an event's files against each other and writes a report for a notary with an exit code.
 * verifyEvent reads the results file, its journal, workbook and roster, and rebuilds the pool as
 * the journal recorded it. It reconciles the results file as a program start would, checks the
 * winners against the pool and rules, and recomputes the draw from the seed once the secret is
 * known. It then compares the counted bytes and the workbook rows. fingerprint reports a roster's
 * digest, pool and rules fingerprint before an event.
 */
#include "record/verify.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <numeric>

#include "platform/text_codec.h"
#include "record/draw_replay.h"
#include "record/event_journal.h"
#include "record/event_record.h"
#include "record/keyed_draw.h"
#include "record/level_names.h"
#include "record/workbook.h"
#include "record/workbook_reader.h"
#include "roster/roster.h"
#include "roster/roster_choices.h"
#include "roster/roster_sheet.h"
#include "roster/sheet_choice.h"

namespace Verify {

namespace {

// The report's last line on a pass, and the prefix of its last line on a failure.
const QString kPassed = QStringLiteral("核验通过");
const QString kFailed = QStringLiteral("核验失败：");

// Files larger than this are not an event's record or roster.
constexpr qint64 kMaxFileBytes = 2LL * 1024 * 1024 * 1024;

// Yields nothing for a file TextCodec::readRegularFile cannot read within the bound; callers
// report that as a missing file with exit code 2.
std::optional<QByteArray> readWhole(const QString &path)
{
    return TextCodec::readRegularFile(path, kMaxFileBytes);
}

QString name(const QString &path)
{
    return QFileInfo(path).fileName();
}

qint64 lineAt(const QByteArray &bytes, qint64 offset)
{
    return QByteArrayView(bytes).first(std::min<qint64>(offset, bytes.size())).count('\n') + 1;
}

using Journal::describe;

// Gathers the report. missing, failed and passed each add a last line, set the exit code (2 for an
// unreadable file, 1 for a failed check, 0 for a pass) and return the outcome so a caller can
// return it at once.
class Check
{
public:
    Outcome outcome;

    Outcome missing(const QString &what, const QString &path)
    {
        outcome.exitCode = 2;
        outcome.report.append(QStringLiteral("无法读取%1：").arg(what) + path);
        return outcome;
    }
    Outcome failed(const QString &why)
    {
        outcome.exitCode = 1;
        outcome.report.append(kFailed + why);
        return outcome;
    }
    Outcome passed()
    {
        outcome.exitCode = 0;
        outcome.report.append(kPassed);
        return outcome;
    }
    // Adds a line of the report and leaves the exit code as it is.
    void say(const QString &line) { outcome.report.append(line); }
};

// The first place where the results file leaves the journal's story, or an empty text.
QString compareResults(const QString &path, const QByteArray &actual, const Journal::History &h)
{
    // The header and every block are rebuilt from the journal and must first match the digests the
    // journal recorded for them. So a journal whose fields disagree with its own digests fails
    // before the results file is looked at.
    const QByteArray header = Record::headerBytes(*h.start);
    if (Journal::sha256Hex(header) != h.start->headerSha256)
        return QStringLiteral("抽奖记录中的文件开头校验值不符");
    // Each part's starting offset in the expected bytes and its description, ascending, so the
    // part holding the first difference can be named.
    QList<std::pair<qint64, QString>> parts{{0, QStringLiteral("文件开头")}};
    QByteArray expected = header;
    for (qsizetype k = 0; k < h.entries.size(); ++k) {
        const QByteArray block = Record::blockBytes(h.entries[k], h.levelNames());
        if (Journal::sha256Hex(block) != h.entries[k].blockSha256)
            return QStringLiteral("抽奖记录中 %1 的校验值与其内容不符")
                .arg(describe(h.entries[k], h.levelNames()));
        // Taken before the block is added, so it is the block's start.
        parts.append({expected.size(), describe(h.entries[k], h.levelNames())});
        expected += block;
    }
    if (actual == expected)
        return QString();
    qint64 at = 0;
    const qint64 common = std::min(actual.size(), expected.size());
    // At the end `at` is the first byte where the two differ, or the shorter length when one is a
    // prefix of the other.
    while (at < common && actual[at] == expected[at])
        ++at;
    QString part = parts.first().second;
    // The last part starting at or before `at` wins. With a 500-byte header and a 200-byte first
    // block, parts start at 0, 500 and 700, and a difference at byte 650 lies in the first block.
    for (const auto &[start, what] : parts) {
        if (start <= at)
            part = what;
    }
    const QString where =
        QStringLiteral("中奖名单文件 %1 第 %2 行").arg(name(path)).arg(lineAt(actual, at));
    // The texts differ, so when every expected byte matched the file holds more, and when every
    // byte of the file matched it holds less.
    if (at == expected.size())
        return where + QStringLiteral("起有记录之外的内容");
    if (at == actual.size())
        return where + QStringLiteral("缺少记录中的内容（%1）").arg(part);
    return where + QStringLiteral("与记录不符（%1）").arg(part);
}

// The workbook's rows against the record's; its digest is checked by the caller.
QString compareWorkbookRows(const QString &path, const QByteArray &bytes,
                            const QList<Workbook::Row> &rows)
{
    const QString file = QStringLiteral("中奖名单表格 %1").arg(name(path));
    QString error;
    Workbook::Bounds bounds;
    // The expected size, header row included, goes to the reader as its bounds.
    bounds.rows = rows.size() + 1;
    bounds.columns = 6;
    const std::optional<Workbook::Sheet> sheet = Workbook::readFirstSheet(bytes, &error, bounds);
    if (!sheet)
        return file + QStringLiteral("：") + error;
    if (sheet->name != Workbook::kSheetName)
        return file + QStringLiteral("：工作表名称不是 “%1”").arg(Workbook::kSheetName);
    QList<QStringList> expected{Workbook::headerRow()};
    for (const Workbook::Row &row : rows)
        expected.append(row.cells());
    // Runs to the longer of the two so that a missing row and an extra row are both reported, each
    // by its 1-based row.
    for (qsizetype r = 0; r < std::max(expected.size(), sheet->rows.size()); ++r) {
        const QString where = file + QStringLiteral(" 第 %1 行").arg(r + 1);
        if (r >= sheet->rows.size())
            return where + QStringLiteral("缺失");
        if (r >= expected.size())
            return where + QStringLiteral("是记录之外的行");
        const QList<Workbook::Cell> &cells = sheet->rows[r];
        for (int c = 0; c < 6; ++c) {
            // A row shorter than six cells compares each missing cell as a default Cell.
            const Workbook::Cell cell = c < cells.size() ? cells[c] : Workbook::Cell();
            if (cell.text != expected[r][c])
                return where +
                       QStringLiteral("与记录不符：“%1” 应为 “%2”").arg(cell.text, expected[r][c]);
            // In a data row, the fourth column must be a text cell and not a formula unless it is
            // empty; the header row is exempt.
            if (c == 3 && r > 0 && (!cell.isText || cell.isFormula) && !cell.text.isEmpty())
                return where + QStringLiteral("的中奖者不是文字单元格");
        }
        // Extra cells are judged only after all six have matched.
        if (cells.size() > 6)
            return where + QStringLiteral("有记录之外的单元格");
    }
    return QString();
}

// Empty when the journal holds a workbook digest and the bytes hash to it.
QString workbookDigestFault(const QString &path, const QByteArray &bytes, const Journal::History &h)
{
    const QString file = QStringLiteral("中奖名单表格 %1").arg(name(path));
    if (h.workbookSha256.isEmpty())
        return file + QStringLiteral("：抽奖记录中没有它的校验值");
    if (Journal::sha256Hex(bytes) != h.workbookSha256)
        return file + QStringLiteral("的 SHA-256 与抽奖记录中最后一次写入的不符");
    return QString();
}

// Names each column by its trimmed header text, or by its 1-based number when that text is empty
// or missing, joined by " + ". Header ["姓名", "", "部门"] with columns 0 and 1 gives "姓名 + 第 2 列".
QString columnNames(const QStringList &header, const QList<int> &columns)
{
    QStringList names;
    for (int c : columns)
        names.append(header.value(c).trimmed().isEmpty() ? QStringLiteral("第 %1 列").arg(c + 1)
                                                         : header.value(c).trimmed());
    return names.join(QStringLiteral(" + "));
}

// What the operator chose for a sheet, for the reader of the report.
void describeSheet(Check &check, const Roster::Source &source, const QStringList &header)
{
    // Only an xlsx roster names its sheet.
    QString kind = Roster::kindName(source.kind) + QStringLiteral(" 表格");
    if (source.kind == Roster::Source::Kind::Xlsx)
        kind += QStringLiteral("（工作表 “%1”）").arg(source.sheetName);
    check.say(QStringLiteral("名单类型：") + kind);
    QString columns = QStringLiteral("名单列：") + columnNames(header, source.textColumns);
    columns +=
        QStringLiteral("；工号列：") +
        (source.idColumn < 0 ? QStringLiteral("无") : columnNames(header, {source.idColumn}));
    columns +=
        QStringLiteral("；类别列：") +
        (source.groupColumn < 0 ? QStringLiteral("无") : columnNames(header, {source.groupColumn}));
    if (source.photoColumn >= 0)
        columns += QStringLiteral("；照片列：") + columnNames(header, {source.photoColumn});
    check.say(columns);
    if (source.headerRow > 1) // rows above the header are no people
        check.say(QStringLiteral("标题行：第 %1 行").arg(source.headerRow));
}

void describeRules(Check &check, const Roster::PrizeRules &rules, const QStringList &groups)
{
    // Origins 0, 1, … n−1 list each pool entry once, and the masks come from the groups and the
    // rules; the counts cover only the three classic levels.
    std::vector<qint32> origins(size_t(groups.size()));
    std::iota(origins.begin(), origins.end(), 0);
    const std::vector<quint8> masks = RosterSheet::mayWinMasks(groups, rules);
    for (int level = 1; level <= 3; ++level) {
        const QStringList &excluded = rules.excluded[size_t(level - 1)];
        check.say(QStringLiteral("%1：可中奖 %2 人（%3）")
                      .arg(Record::levelName(level))
                      .arg(RosterSheet::eligibleCount(origins, masks, level))
                      .arg(excluded.isEmpty() ? QStringLiteral("所有类别")
                                              : QStringLiteral("不含类别 ") +
                                                    excluded.join(QStringLiteral("、"))));
    }
}

// The pool as the event drew from it: one entry a line; with a sheet's group column, the entry,
// a tab and its group.
bool exportPool(const QString &path, const QStringList &entries, const QStringList &groups)
{
    QByteArray bytes;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        bytes += entries[k].toUtf8();
        // groups.value gives an empty group wherever the list is shorter than the entries.
        if (!groups.isEmpty())
            bytes += '\t' + groups.value(k).toUtf8();
        bytes += '\n';
    }
    // An existing file at the path is emptied and overwritten.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What follows from the seed: empty when every counted round and redraw is what it gives, else
// the first that is not.
struct Replayed
{
    QString fault;
    int rounds = 0;
    int redraws = 0;
};

Replayed replayDraw(Check &check, const Journal::History &h, const QByteArray &secret,
                    const QStringList &entries, const QStringList &groups)
{
    Replayed out;
    const Journal::EventStart &start = *h.start;
    // The seed is printed before any comparison, so the report carries it even when a round then
    // fails.
    const QByteArray seed = DrawReplay::seedOf(start, secret, h.publicNumbers);
    check.say(QStringLiteral("事件种子：") + QString::fromLatin1(seed.toHex()));
    // Every entry is checked before any replay. A lumora/1 entry without a roll number has no tick
    // stream to match, so the first such entry fails the check.
    for (const Journal::Entry &e : h.entries) {
        // A slot's winners follow from the seed alone; a tick's need the stop's roll.
        if (e.roll <= 0 && !start.drawsBySlot()) {
            out.fault =
                h.levelNames().name(e.level) +
                QStringLiteral("第 %1 轮的中奖者与复算结果不符（记录中没有滚动编号）").arg(e.round);
            return out;
        }
    }
    const QList<DrawReplay::Recomputed> replayed =
        DrawReplay::replay(seed, h.entries, entries.size(), groups, start.rules, h.checkIns,
                           start.drawsBySlot(), h.extraLevels());
    // The first recomputed stop that does not match ends the replay with both winner lists. Its
    // recomputed positions are named through the pool, and an out-of-range position gives an empty
    // name.
    for (const DrawReplay::Recomputed &r : replayed) {
        if (!r.matches) {
            QStringList names;
            for (qint64 p : r.positions)
                names.append(entries.value(p));
            out.fault = h.levelNames().name(r.entry->level) +
                        QStringLiteral("第 %1 轮的中奖者与复算结果不符").arg(r.entry->round) +
                        (r.entry->kind == Journal::Entry::Kind::Redraw ? QStringLiteral("（补抽）")
                                                                       : QString()) +
                        QStringLiteral("：记录为 %1，复算为 %2")
                            .arg(Journal::textsOf(r.entry->winners).join(QStringLiteral("、")),
                                 names.join(QStringLiteral("、")));
            return out;
        }
        // Only matching stops reach this line, so the counts are of rounds and redraws that all
        // matched.
        ++(r.entry->kind == Journal::Entry::Kind::Round ? out.rounds : out.redraws);
    }
    return out;
}

// Every level's rounds as the plan now stands.
int configuredRounds(const Journal::History &h)
{
    // Summed over the levels in draw order, so a level missing from the order adds nothing.
    int rounds = 0;
    for (const int level : h.drawOrder())
        rounds += h.configuredRounds(level);
    return rounds;
}

// A counted or voided stop's slot, as the draw by slots labels it.
QString slotOf(const Journal::History &h, const Journal::Entry &entry)
{
    // A round's slot has redraw 0. A redraw's number is the count of earlier redraws of the same
    // level and round in the counted entries, plus one. After two counted redraws of level 3 round
    // 2, the next is "level 3 round 2 redraw 3". A voided entry is not in h.entries, so the
    // address test never stops the loop and every counted redraw of its round is counted.
    int redraw = 0;
    if (entry.kind == Journal::Entry::Kind::Redraw) {
        for (const Journal::Entry &e : h.entries) {
            if (&e == &entry)
                break;
            redraw += e.kind == Journal::Entry::Kind::Redraw && e.level == entry.level &&
                      e.round == entry.round;
        }
        redraw += 1;
    }
    return QString::fromLatin1(KeyedDraw::slotLabel(entry.level, entry.round, redraw));
}

// Every numbered roll that no stop, counted or voided, ended: the program was stopped in it.
QStringList unstoppedRolls(const Journal::History &h)
{
    // Collects the roll numbers ended by a counted or voided stop; each roll start whose number is
    // not among them is listed.
    QSet<qint64> stopped;
    for (const QList<Journal::Entry> *list : {&h.entries, &h.voidedEntries}) {
        for (const Journal::Entry &e : *list)
            stopped.insert(e.roll);
    }
    QStringList lines;
    for (const Journal::History::RollStart &roll : h.rolls) {
        if (stopped.contains(roll.roll))
            continue;
        QString what = h.levelNames().name(roll.level);
        // A roll with a round above zero was a redraw's roll. Under the draw by slots the line
        // also notes that it changes no result.
        if (roll.round > 0)
            what += QStringLiteral("第 %1 轮补抽").arg(roll.round);
        lines.append(
            QStringLiteral("第 %1 次滚动未停止（程序中断）").arg(roll.roll) +
            (h.start && h.start->drawsBySlot() ? QStringLiteral("：不影响结果") : QString()) +
            QStringLiteral("（%1，%2 开始）").arg(what, roll.time));
    }
    return lines;
}

// The other events of the results file's folder that were set aside or never finished: a
// notary sees every draw begun there, not only the one kept.
QStringList otherEventsOfFolder(const QString &resultsPath)
{
    // Reads every other *.jsonl file of the folder. One that cannot be read or has no start record
    // is skipped, as is a finished event not set aside, so each line is an event set aside or
    // unfinished.
    QStringList lines;
    const QFileInfo own(Journal::journalPathFor(resultsPath));
    const QDir dir = own.absoluteDir();
    for (const QFileInfo &file :
         dir.entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name)) {
        if (file.absoluteFilePath() == own.absoluteFilePath())
            continue;
        const auto bytes = readWhole(file.absoluteFilePath());
        if (!bytes)
            continue;
        const Journal::History other = Journal::read(*bytes);
        if (!other.start || (!other.setAside && other.isFinished()))
            continue;
        lines.append(QStringLiteral("同一文件夹中另一次抽奖%1：%2，读取名单 %3，承诺码 %4")
                         .arg(other.setAside ? QStringLiteral("已放弃（重新开始）")
                                             : QStringLiteral("未完成"),
                              file.fileName(), other.start->loadTime,
                              other.start->commitment.isEmpty()
                                  ? QStringLiteral("无")
                                  : Record::codeOf(other.start->commitment.toLatin1())));
    }
    return lines;
}

} // namespace

// Reports a roster before an event: its path, size and SHA-256. For a .vok roster it adds the pool
// size from `pool`. For a sheet it adds the sheet and columns the program would take, the rows
// left out, the pool size, each classic level's eligible count and the rules fingerprint. A
// refused or empty roster sets exit code 1; an unreadable file, table or kept rules set exit code
// 2.
Outcome fingerprint(const QString &rosterPath, PoolBuilder pool, const QString &programDir)
{
    Check check;
    const auto bytes = readWhole(rosterPath);
    if (!bytes)
        return check.missing(QStringLiteral("名单文件"), rosterPath);
    const Record::Fingerprint print = Record::fingerprintOf(*bytes);
    check.say(QStringLiteral("名单文件：") + QFileInfo(rosterPath).absoluteFilePath());
    check.say(QStringLiteral("大小：%1 字节").arg(print.size));
    check.say(QStringLiteral("SHA-256：") + print.sha256);
    const RosterSheet::Classified what = RosterSheet::classify(*bytes, rosterPath);
    if (!what.refusal.isEmpty()) {
        check.outcome.exitCode = 1;
        check.say(what.refusal);
        return check.outcome;
    }
    // A roster of nobody is refused at the load: its fingerprint must not look publishable.
    auto refuseEmpty = [&] {
        check.outcome.exitCode = 1;
        check.say(Roster::emptyRefusal(rosterPath));
        return check.outcome;
    };
    if (what.kind == Roster::Source::Kind::Vok) {
        const qsizetype people = pool(*bytes).size();
        check.say(QStringLiteral("抽奖名单人数：%1").arg(people));
        // A .vok roster has no columns or rules, so its report ends with the pool size.
        return people == 0 ? refuseEmpty() : check.outcome;
    }
    QString error;
    const std::optional<RosterSheet::Table> first =
        RosterSheet::readTable(*bytes, what.kind, -1, &error);
    if (!first)
        return check.missing(QStringLiteral("名单表格（%1）").arg(error), rosterPath);
    // The sheet the program takes, and the columns kept for its header, as 名单列设置 opens.
    std::optional<RosterSheet::Table> table = first;
    Roster::Source source = RosterSheet::firstChoice(*table);
    // Columns remembered in programDir for this table replace the first choice. The header row
    // moves to the remembered one, clamped to the first row when indexOfRow gives a negative
    // index.
    if (const auto kept = RosterChoices::rememberedColumns(programDir, *table)) {
        source = *kept;
        table->headerIndex = std::max(0, table->indexOfRow(kept->headerRow));
    }
    // The kind comes from the classifier, and the sheet index and name from the table read now,
    // whatever was remembered.
    source.kind = what.kind;
    source.sheet = table->sheet;
    source.sheetName = table->sheetNames.value(source.sheet);
    if (const QString choice = RosterSheet::choiceText(*table); !choice.isEmpty())
        check.say(choice);
    describeSheet(check, source, table->header());
    const RosterSheet::Pool built = RosterSheet::poolOf(*table, source);
    if (!built.error.isEmpty()) {
        check.outcome.exitCode = 1;
        check.say(built.error);
        return check.outcome;
    }
    if (!built.leftOut.isEmpty()) {
        // At most ten left-out rows are described, followed by "……" when there are more.
        constexpr int kRowsShown = 10;
        check.say(QStringLiteral("不计入名单的行（%1 行）：").arg(built.leftOut.size()) +
                  RosterSheet::describeRows(*table, built.leftOut.first(std::min<qsizetype>(
                                                        built.leftOut.size(), kRowsShown)))
                      .join(QStringLiteral("；")) +
                  (built.leftOut.size() > kRowsShown ? QStringLiteral("……") : QString()));
    }
    check.say(QStringLiteral("抽奖名单人数：%1").arg(built.entries.size()));
    if (built.entries.isEmpty())
        return refuseEmpty();
    // The rules kept in programDir decide the counts and the fingerprint; unreadable ones are
    // reported as a missing file.
    const RosterChoices::Rules kept = RosterChoices::loadRules(programDir);
    if (kept.unreadable)
        return check.missing(QStringLiteral("中奖类别设置（请在抽奖程序中重新选择）"),
                             RosterChoices::rulesPath(programDir));
    describeRules(check, kept.rules, built.groups);
    check.say(QStringLiteral("规则指纹：") + Journal::rulesFingerprint(source, kept.rules));
    // No exit code is set on this path, so the outcome keeps the one it began with.
    return check.outcome;
}

// Drops whitespace anywhere and lowers letters; any other non-hex character, or fewer than
// `minimum` digits, gives an empty text. " AB cd" with minimum 4 gives "abcd", and "ab" gives
// empty.
QString normalizedHex(const QString &text, int minimum)
{
    QString hex;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const QChar lower = c.toLower();
        if (!((lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f')))
            return QString();
        hex += lower;
    }
    return hex.size() >= minimum ? hex : QString();
}

// Only the roster path is set; every other option keeps its default.
Outcome verifyEvent(const QString &resultsPath, const QString &rosterPath, PoolBuilder pool)
{
    Options options;
    options.rosterPath = rosterPath;
    return verifyEvent(resultsPath, options, pool);
}

Outcome verifyEvent(const QString &resultsPath, const Options &options, PoolBuilder pool)
{
    Check check;
    const auto results = readWhole(resultsPath);
    if (!results)
        return check.missing(QStringLiteral("中奖名单文件"), resultsPath);
    const QString journalPath = Journal::journalPathFor(resultsPath);
    const auto journal = readWhole(journalPath);
    if (!journal)
        return check.missing(QStringLiteral("抽奖记录"), journalPath);
    // A missing workbook is judged below, as a start would judge it.
    const QString workbookPath = Workbook::pathFor(resultsPath);
    // An unreadable workbook is kept as an empty optional, not a failure.
    const auto workbook = readWhole(workbookPath);

    Journal::History h = Journal::read(*journal);
    if (!h.isSound()) {
        return check.failed(QStringLiteral("抽奖记录 %1 第 %2 行：%3")
                                .arg(name(journalPath))
                                .arg(h.errorLine)
                                .arg(h.error));
    }
    const Journal::EventStart &start = *h.start;
    check.say(QStringLiteral("活动：") + start.company + QStringLiteral(" ") + start.activity);
    check.say(QStringLiteral("中奖名单文件：") + QFileInfo(resultsPath).absoluteFilePath());
    // A journal whose recorded results name differs from this file's name belongs to another
    // event.
    if (start.resultsName != name(resultsPath))
        return check.failed(QStringLiteral("抽奖记录属于另一个中奖名单文件：") + start.resultsName);

    // An empty roster option falls back to the path the journal recorded.
    const QString roster = options.rosterPath.isEmpty() ? start.rosterPath : options.rosterPath;
    check.say(QStringLiteral("名单文件：") + roster);
    check.say(QStringLiteral("名单 SHA-256：") + start.rosterSha256);
    check.say(QStringLiteral("抽奖名单人数：%1").arg(start.poolSize));
    // A null option means none was given. Any given text must normalize to the recorded digest.
    if (!options.rosterSha256.isNull()) {
        const QString published = normalizedHex(options.rosterSha256, 64);
        if (published != start.rosterSha256)
            return check.failed(QStringLiteral("名单文件的 SHA-256 与公布的指纹不符：公布的是 ") +
                                options.rosterSha256.trimmed());
        check.say(QStringLiteral("名单 SHA-256 与公布的指纹一致"));
    }
    const auto rosterBytes = readWhole(roster);
    if (!rosterBytes)
        return check.missing(QStringLiteral("名单文件"), roster);
    // isRecordedRoster compares the file with the journal's record; the message names size or
    // SHA-256.
    if (!Record::isRecordedRoster(start, *rosterBytes))
        return check.failed(QStringLiteral("名单文件与抽奖记录不符（大小或 SHA-256 不同）：") +
                            roster);
    if (!options.rulesSha256.isNull()) {
        const QString published = normalizedHex(options.rulesSha256, 64);
        // A rules fingerprint exists only for a sheet roster, so a published one for a .vok event
        // fails.
        if (!start.source.isSheet())
            return check.failed(QStringLiteral("这次抽奖的名单不是表格，没有规则指纹"));
        if (published != Journal::rulesFingerprint(start.source, start.rules))
            return check.failed(QStringLiteral("名单列和中奖规则与公布的规则指纹不符：公布的是 ") +
                                options.rulesSha256.trimmed());
        check.say(QStringLiteral("名单列和中奖规则与公布的规则指纹一致"));
    }
    QStringList entries;
    QStringList groups;
    // A sheet's pool is rebuilt from the recorded source, so the columns and rules chosen at the
    // event decide it, not those remembered now. A .vok roster goes through `pool`, and its groups
    // stay empty.
    if (start.source.isSheet()) {
        RosterSheet::Pool built = RosterSheet::poolOf(*rosterBytes, start.source);
        if (!built.error.isEmpty())
            return check.failed(QStringLiteral("无法按记录的列由名单表格建立抽奖名单：") +
                                built.error);
        describeSheet(check, start.source, built.header);
        entries = std::move(built.entries);
        groups = std::move(built.groups);
        describeRules(check, start.rules, groups);
        check.say(QStringLiteral("规则指纹：") +
                  Journal::rulesFingerprint(start.source, start.rules));
    } else {
        entries = pool(*rosterBytes);
    }
    // The rebuilt pool must have the recorded size before any winner is looked up by index in it.
    if (entries.size() != start.poolSize) {
        return check.failed(QStringLiteral("由名单文件建立的抽奖名单有 %1 人，抽奖记录为 %2 人")
                                .arg(entries.size())
                                .arg(start.poolSize));
    }

    // What a start of the program would make of the files: a last round or redraw whose block
    // never became whole was interrupted and does not count; it is no tampering.
    QStringList interruptions;
    // Starts as the whole file, which is what gets compared when reconcile reports an error.
    QByteArray counted = *results;
    const Record::Reconciled r = Record::reconcile(h, *results);
    for (const Journal::History::Repair &repair : h.repairs)
        interruptions.append(QStringLiteral("修复：中奖名单文件的%1在 %2 按抽奖记录重建"
                                            "（磁盘丢失了已写入的内容）")
                                 .arg(Record::partsText(repair.parts), repair.time));
    if (r.error.isEmpty()) {
        // What the next start will rebuild or cut, without writing: the bytes that count are
        // the journal's, checked below.
        if (r.needsRepair())
            interruptions.append(QStringLiteral("修复：中奖名单文件的%1是空字节或缺失，"
                                                "按抽奖记录核验（下次运行抽奖程序时修复）")
                                     .arg(Record::partsText(r.repairedParts)));
        // A tail is reported only when every entry counted: an all-zero tail as empty bytes, any
        // other as bytes left by the voided stop, named when there is one.
        if (r.countedEntries == h.entries.size() && results->size() > r.wholeBytes) {
            const QByteArrayView tail = QByteArrayView(*results).sliced(r.wholeBytes);
            const bool zeros = std::all_of(tail.begin(), tail.end(), [](char c) { return !c; });
            interruptions.append(
                (zeros ? QStringLiteral("修复：中奖名单文件末尾有 %1 个空字节")
                       : QStringLiteral("修复：中奖名单文件末尾有 %1 个字节是不算的%2留下的")
                             .arg(h.voided ? describe(*h.voided, h.levelNames()) : QString()))
                    .arg(tail.size()) +
                QStringLiteral("（下次运行抽奖程序时去掉）"));
        }
        // Without a reconcile error, the counted bytes are the repaired ones when parts need
        // rebuilding, else the prefix of whole bytes.
        counted = r.needsRepair() ? r.repaired : results->left(r.wholeBytes);
    }
    // The last entry's block never became whole, so the entry is dropped and the counted bytes are
    // cut. The pool, eligibility, replay and comparison checks below then see only what counted.
    if (r.error.isEmpty() && r.countedEntries < h.entries.size()) {
        interruptions.append(QStringLiteral("中断：") + describe(h.entries.last(), h.levelNames()) +
                             QStringLiteral("未完成，不算"));
        h.entries.resize(r.countedEntries);
        counted.truncate(r.wholeBytes);
    } else if (h.voided) {
        interruptions.append(QStringLiteral("中断：") + describe(*h.voided, h.levelNames()) +
                             QStringLiteral("未完成，不算"));
    }
    // voidedCount includes the voided stop described above, if any, so only the others are counted
    // here.
    if (h.voidedCount > (h.voided ? 1 : 0))
        interruptions.append(QStringLiteral("此前另有 %1 次停止因中断未完成，不算")
                                 .arg(h.voidedCount - (h.voided ? 1 : 0)));
    if (h.tornTail)
        interruptions.append(QStringLiteral("中断：抽奖记录的最后一行未写完，不算"));
    interruptions.append(unstoppedRolls(h));
    for (const Journal::Entry &e : h.voidedEntries)
        interruptions.append(QStringLiteral("作废的停止：%1（%2）未完成，不算：%3")
                                 .arg(describe(e, h.levelNames()), slotOf(h, e),
                                      Journal::textsOf(e.winners).join(QStringLiteral("、"))));
    interruptions.append(otherEventsOfFolder(resultsPath));

    // The pool position is shown 1-based in the message.
    if (const auto wrong = Record::firstPoolMismatch(h.entries, entries)) {
        return check.failed(QStringLiteral("%1 的 “%2” 不是抽奖名单第 %3 位的 “%4”")
                                .arg(describe(*wrong->entry, h.levelNames()), wrong->winner.text)
                                .arg(wrong->winner.index + 1)
                                .arg(entries[wrong->winner.index]));
    }
    // For a .vok event the groups are empty, so groups.value gives an empty group.
    if (const auto wrong =
            Record::firstIneligible(h.entries, groups, start.rules, h.extraLevels())) {
        return check.failed(QStringLiteral("%1 的 “%2” 属于类别 “%3”，这一类别不可以中%4")
                                .arg(describe(*wrong->entry, h.levelNames()), wrong->winner.text,
                                     groups.value(wrong->winner.index),
                                     h.levelNames().name(wrong->entry->level)));
    }
    if (!options.exportPool.isEmpty()) {
        if (!exportPool(options.exportPool, entries,
                        start.source.groupColumn >= 0 ? groups : QStringList()))
            return check.missing(QStringLiteral("抽奖名单导出文件"), options.exportPool);
        check.say(QStringLiteral("抽奖名单已导出：") + options.exportPool);
    }
    // Check-ins: the journal's reading has checked that every winner of a roll that counted
    // them had checked in before it started.
    if (!h.checkIns.isEmpty()) {
        // Counts the entries with a present value of zero or above, reported as draws only among
        // those checked in.
        qsizetype presentOnly = 0;
        for (const Journal::Entry &e : h.entries)
            presentOnly += e.present >= 0 ? 1 : 0;
        check.say(
            QStringLiteral("签到：%1 人；%2 次抽取只在已签到的人中进行，中奖者都在滚动开始前签到")
                .arg(h.checkIns.size())
                .arg(presentOnly));
    }
    // The draw recomputed from the seed: the secret against the 承诺码, every stop's tick.
    bool awaitingSecret = false;
    // With no commitment the draw cannot be recomputed. A noted commitment given for such an event
    // fails; otherwise the report only says so.
    if (start.commitment.isEmpty()) {
        if (!options.commitment.isNull())
            return check.failed(QStringLiteral("这次抽奖没有承诺码"));
        check.say(QStringLiteral("这次抽奖没有承诺码（在公证复算功能之前抽取），中奖结果无法复算"));
    } else {
        check.say(start.drawsBySlot()
                      ? QStringLiteral("抽奖算法：lumora/2（每轮和每次补抽的中奖者由其位置的"
                                       "抽奖号码决定，与停止的时刻无关）")
                      : QStringLiteral("抽奖算法：lumora/1（中奖者为停止时滚动显示的名字）"));
        check.say(QStringLiteral("承诺码：") + Record::codeOf(start.commitment.toLatin1()) +
                  QStringLiteral("（完整：") + start.commitment + QStringLiteral("）"));
        if (!options.commitment.isNull()) {
            // A noted commitment needs at least 16 hex digits and must be a prefix of the recorded
            // one; shorter or invalid text fails.
            const QString noted = normalizedHex(options.commitment, 16);
            if (noted.isEmpty() || !start.commitment.startsWith(noted))
                return check.failed(QStringLiteral("承诺码与拍下的不符：拍下的是 ") +
                                    options.commitment.trimmed());
            check.say(QStringLiteral("承诺码与拍下的一致"));
        }
        check.say(h.publicCount == 0 ? QStringLiteral("现场公证数字：未输入")
                                     : QStringLiteral("现场公证数字：“%1”").arg(h.publicNumbers));
        // Several entries of the public numbers are each listed with their time, and the last one
        // is marked as the one that holds.
        if (h.publicTexts.size() > 1) {
            for (qsizetype k = 0; k < h.publicTexts.size(); ++k)
                check.say(QStringLiteral("  第 %1 次输入（%2）：“%3”%4")
                              .arg(k + 1)
                              .arg(h.publicTexts[k].second, h.publicTexts[k].first,
                                   k + 1 == h.publicTexts.size() ? QStringLiteral("（以此为准）")
                                                                 : QString()));
        }
        // The secret's checks run in order. Under the draw by slots, a reveal before the last draw
        // fails. A revealed secret must hash to the commitment, and an unrevealed one must agree
        // with the secret file.
        if (start.drawsBySlot() && h.drawnAfterReveal)
            return check.failed(QStringLiteral("抽奖密钥在最后一次抽取之前已公开"));
        if (!h.secret.isEmpty() && Journal::sha256Hex(h.secret) != start.commitment)
            return check.failed(QStringLiteral("公开的抽奖密钥与承诺码不符"));
        if (h.secret.isEmpty() && !Record::secretFileMatches(h, resultsPath))
            return check.failed(QStringLiteral("抽奖密钥与承诺码不符"));
        const QByteArray secret = Record::secretOf(h, resultsPath);
        // A missing secret is not yet a failure. It fails only for a finished event, below, after
        // the set-aside and unfinished cases have returned.
        if (secret.isEmpty()) {
            awaitingSecret = true;
            check.say(QStringLiteral("抽奖密钥尚未公开，暂不能复算"));
        } else {
            check.say(QStringLiteral("抽奖密钥：") + QString::fromLatin1(secret.toHex()) +
                      (h.secret.isEmpty() ? QStringLiteral("（取自密钥文件，记录中尚未公开）")
                                          : QString()));
            const Replayed replayed = replayDraw(check, h, secret, entries, groups);
            if (!replayed.fault.isEmpty())
                return check.failed(replayed.fault);
            check.say(QStringLiteral("复算：%1 轮抽奖和 %2 次补抽的中奖者都与复算结果一致")
                          .arg(replayed.rounds)
                          .arg(replayed.redraws));
        }
    }
    // Counts the redraws and the absent winners they replaced over the counted entries only.
    int redraws = 0;
    qsizetype absent = 0;
    for (const Journal::Entry &e : h.entries) {
        if (e.kind == Journal::Entry::Kind::Redraw) {
            ++redraws;
            absent += e.absent.size();
        }
    }
    // The classic three come first in every report, then any further level in draw order. A draw
    // order other than 3, 2, 1 is printed as well.
    QList<int> levels{1, 2, 3};
    for (const int level : h.drawOrder()) {
        if (!levels.contains(level))
            levels.append(level);
    }
    for (const int level : levels) {
        check.say(QStringLiteral("%1：已抽 %2 / %3 轮，每轮 %4 人")
                      .arg(h.levelNames().name(level))
                      .arg(h.roundsDrawn(level))
                      .arg(h.configuredRounds(level))
                      .arg(h.winnersPerRound(level)));
    }
    if (h.drawOrder() != QList<int>{3, 2, 1}) {
        QStringList names;
        for (const int level : h.drawOrder())
            names.append(h.levelNames().name(level));
        check.say(QStringLiteral("抽奖顺序：") + names.join(QStringLiteral("、")));
    }
    // The plan's changes during the event, each journaled before it was shown.
    for (const Journal::LevelChange &change : h.levelChanges) {
        if (change.isNew) {
            check.say(
                QStringLiteral("临时加奖：%1（奖品 %2，%3 次，每次 %4 人%5%6；%7）")
                    .arg(change.added.name, change.added.prize)
                    .arg(change.added.rounds)
                    .arg(change.added.winners)
                    .arg(change.added.presentOnly ? QStringLiteral("，只抽已签到的人") : QString())
                    .arg(change.added.excluded.isEmpty()
                             ? QString()
                             : QStringLiteral("，不含类别 ") +
                                   change.added.excluded.join(QStringLiteral("、")))
                    .arg(change.time));
        } else {
            check.say(QStringLiteral("临时加奖：%1 加 %2 次（%3）")
                          .arg(h.levelNames().name(change.level))
                          .arg(change.rounds)
                          .arg(change.time));
        }
    }
    check.say(
        QStringLiteral("中奖者：%1 人（都在抽奖名单中，无人重复中奖）").arg(h.winnersCount()));
    check.say(QStringLiteral("补抽：%1 次，未到场 %2 人").arg(redraws).arg(absent));
    check.say(QStringLiteral("记录摘要（最后一条记录的 SHA-256）：") +
              QString::fromLatin1(h.lastHash));
    check.say(QStringLiteral("记录校验码：") + Record::codeOf(h.lastHash));
    for (const QString &line : interruptions)
        check.say(line);

    // The counted bytes must equal the header and blocks rebuilt from the journal. Every report
    // line above is already written when this fails.
    if (const QString fault = compareResults(resultsPath, counted, h); !fault.isEmpty())
        return check.failed(fault);

    // The workbook as a start judges it (see StartupSurvey): the one the journal last recorded,
    // holding the counted rows, is kept; any other is rewritten from the counted records. So a
    // workbook out of date, damaged or missing is no fault of the record: the results file and
    // the journal decide.
    const QList<Workbook::Row> rows = Workbook::rowsFor(h.entries, h.levelNames());
    // Makes the same test a start makes before keeping a workbook: it is readable, its recorded
    // row count equals the counted rows and its digest is the recorded one.
    const bool startKeepsWorkbook = workbook && h.workbookRows == rows.size() &&
                                    Journal::sha256Hex(*workbook) == h.workbookSha256;
    bool workbookRewritten = false;
    // A kept workbook only has its rows compared. Otherwise a reconcile error fails before any
    // rewrite is considered.
    if (startKeepsWorkbook) {
        // Its digest is the recorded one: rows other than the records' were recorded so.
        if (const QString fault = compareWorkbookRows(workbookPath, *workbook, rows);
            !fault.isEmpty())
            return check.failed(fault);
    } else if (!r.error.isEmpty()) {
        // A start refuses such an event and leaves its workbook as it is.
        return check.failed(QStringLiteral("中奖名单文件与抽奖记录不符：") + r.error);
    } else {
        // Any other workbook would be rewritten by the next start. For a finished event that gives
        // exit code 3, and the lines below say why.
        workbookRewritten = true;
        // The rows are judged first. The digest is judged only when the journal recorded one after
        // every counted entry with the same row count.
        QString fault =
            !workbook ? QStringLiteral("中奖名单表格 %1 不存在或无法读取").arg(name(workbookPath))
                      : compareWorkbookRows(workbookPath, *workbook, rows);
        // Rows as recorded, but not the bytes the journal recorded after them (saved again in
        // another program, say).
        if (fault.isEmpty() && !h.workbookSha256.isEmpty() &&
            h.workbookEntries >= h.entries.size() && h.workbookRows == rows.size())
            fault = workbookDigestFault(workbookPath, *workbook, h);
        if (!fault.isEmpty()) {
            check.say(QStringLiteral("表格将在下次启动时重写：") + fault);
        } else if (h.workbookRows >= 0 && h.workbookRows != rows.size() &&
                   Journal::sha256Hex(*workbook) == h.workbookSha256) {
            // Killed between the last block and the workbook's rewrite.
            check.say(QStringLiteral("中断：中奖名单表格尚未包含最后一次停止的结果（运行一次抽奖"
                                     "程序即可更新）"));
            check.say(QStringLiteral("表格将在下次启动时重写"));
        } else {
            // Killed after the workbook's replace and before its record: its rows are the
            // counted records'.
            check.say(QStringLiteral("中断：表格尚未记录（中奖名单表格与已记下的各轮一致，"
                                     "运行一次抽奖程序即可记下）"));
            check.say(QStringLiteral("表格将在下次启动时重写"));
        }
    }

    qsizetype unconfirmed = 0;
    if (!options.code.isNull()) {
        const QString code = normalizedHex(options.code, 16);
        if (code.isEmpty())
            return check.failed(QStringLiteral("记录校验码应为至少 16 位十六进制数字：") +
                                options.code);
        qsizetype at = -1;
        // Searched from the last record back, so the latest record whose hash starts with the code
        // is taken.
        for (qsizetype k = h.hashes.size() - 1; k >= 0 && at < 0; --k) {
            if (h.hashes[k].startsWith(code.toLatin1()))
                at = k;
        }
        if (at < 0)
            return check.failed(QStringLiteral("记录校验码 %1 不是这份抽奖记录的（记录在显示校验码"
                                               "之后被改动或重写）")
                                    .arg(options.code.trimmed()));
        // The secret's reveal cannot change what was drawn (it is checked against the 承诺码):
        // a reveal after the noted code needs no code of its own.
        for (qsizetype k = at + 1; k < h.hashes.size(); ++k)
            unconfirmed += h.summaries.value(k) != QStringLiteral("公开抽奖密钥");
        // One wording for the last record, one when only reveals follow, and one giving the count
        // of other records after it.
        check.say(at == h.hashes.size() - 1 ? QStringLiteral("记录校验码与最后一条记录一致")
                  : unconfirmed == 0
                      ? QStringLiteral("记录校验码与第 %1 条记录一致，其后只有公开抽奖密钥的记录")
                            .arg(at + 1)
                      : QStringLiteral("记录校验码与第 %1 条记录一致，其后又有 %2 条记录：")
                            .arg(at + 1)
                            .arg(unconfirmed));
        // What the records nobody photographed change, for the reader to judge.
        for (qsizetype k = at + 1; k < h.hashes.size(); ++k)
            check.say(QStringLiteral("  第 %1 条记录：").arg(k + 1) + h.summaries.value(k));
    }
    // The files agree, but the noted code vouches only for the records up to it.
    auto notPlain = [&] {
        if (unconfirmed == 0)
            return check.outcome;
        // The unconfirmed exit code replaces any 3 set just before the call.
        check.outcome.exitCode = kExitUnconfirmed;
        check.say(
            QStringLiteral("核验通过至校验码；其后 %1 条记录没有校验码确认").arg(unconfirmed));
        return check.outcome;
    };

    // The endings are tried in order: set aside, unfinished, secret never revealed (a failure),
    // workbook to rewrite, unconfirmed records, then a pass.
    if (h.setAside) {
        check.outcome.exitCode = 3;
        check.say(QStringLiteral("这次抽奖已被放弃（重新开始）"));
        return notPlain();
    }
    if (!h.isFinished()) {
        check.outcome.exitCode = 3;
        check.say(QStringLiteral("这次抽奖尚未完成：已抽 %1 / %2 轮，记录与文件一致")
                      .arg(h.roundsDrawn())
                      .arg(configuredRounds(h)));
        return notPlain();
    }
    if (awaitingSecret)
        return check.failed(QStringLiteral("抽奖密钥没有公开，也没有密钥文件，无法复算"));
    if (workbookRewritten) {
        check.outcome.exitCode = 3;
        check.say(QStringLiteral("这次抽奖的表格尚未更新：请运行一次抽奖程序后再核验"));
        return notPlain();
    }
    if (unconfirmed > 0)
        return notPlain();
    return check.passed();
}

} // namespace Verify

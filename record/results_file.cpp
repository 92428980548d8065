/*
 * Builds the exact text and bytes of the results file, with CR LF line ends, through
 * TextCodec::toAnsi. That covers its name, a free path beside earlier runs, the header, and each
 * round's and each redraw's block. ResultsFile only passes opening and appending on to its
 * AppendOnlyFile. The block functions take names and markers from a LevelNames, so a default one
 * gives the three classic levels' texts.
 */
#include "record/results_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/text_codec.h"
#include "record/level_names.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

namespace Results {

QString fileName(const QDateTime &when)
{
    const QDate d = when.date();
    // The hour is zero-padded to two digits and the month and day are not: 8 January 2016 at 09:41
    // gives 2016年1月8日09时.
    return QStringLiteral("中奖名单 ― %1年%2月%3日%4时.txt")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(when.time().hour(), 2, 10, QLatin1Char('0'));
}

QString freePath(const QString &directory, const QDateTime &when)
{
    const QDir dir(directory);
    const QString name = fileName(when);
    QString candidate = dir.filePath(name);
    const QString stem = name.chopped(4); // without ".txt"
    // A journal or workbook left of the same name belongs to another event: the name is taken.
    auto taken = [](const QString &path) {
        return QFileInfo::exists(path) ||
               QFileInfo::exists(besideResults(path, QStringLiteral(".jsonl"))) ||
               QFileInfo::exists(besideResults(path, QStringLiteral(".xlsx"))) ||
               QFileInfo::exists(besideResults(path, QStringLiteral(".secret")));
    };
    // The first candidate is the plain name. The loop then tries (2), (3) and so on until neither
    // the text file nor any of its three companions exists, so an hour with two earlier runs
    // yields "… (3).txt".
    for (int copy = 2; taken(candidate); ++copy)
        candidate = dir.filePath(QStringLiteral("%1 (%2).txt").arg(stem).arg(copy));
    return candidate;
}

QString besideResults(const QString &resultsPath, const QString &extension)
{
    QString path = resultsPath;
    // Only a trailing .txt is replaced; any other path gets the extension appended to its full
    // name.
    if (path.endsWith(QStringLiteral(".txt")))
        path.chop(4);
    return path + extension;
}

QString dateTimeText(const QDateTime &when)
{
    // The Chinese desktop's form on every machine, as the operators read it.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long time without its time-zone name.
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    // The date takes the locale's short format and the time the edited long format, joined by one
    // blank.
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormat.trimmed());
}

QString prizeLine(int level, const QString &name, const QString &prize)
{
    // The third prize's line has never had the blank the others have.
    return name + (level == 3 ? QStringLiteral("：") : QStringLiteral("： ")) + prize;
}

QString headerText(const HeaderFields &f)
{
    QString prizes;
    // With no prize lines, the three classic lines are built from the three prize fields.
    // Otherwise the given lines replace them entirely and the three fields go unused.
    if (f.prizeLines.isEmpty()) {
        prizes = prizeLine(1, Record::levelName(1), f.firstPrize) + kCrLf +
                 prizeLine(2, Record::levelName(2), f.secondPrize) + kCrLf +
                 prizeLine(3, Record::levelName(3), f.thirdPrize) + kCrLf;
    } else {
        for (const QString &line : f.prizeLines)
            prizes += line + kCrLf;
    }
    // The blank lines after the company and the activity come from doubled CR LF. The text ends
    // with the prize lines and one more CR LF.
    return f.company + kCrLf + kCrLf + f.activity + kCrLf + kCrLf +
           QStringLiteral("幸运属于您！您是幸运星！") + kCrLf + QStringLiteral("开奖时间：") +
           f.dateTime + kCrLf + QStringLiteral("请以下获奖人员，及时领取奖品！") + kCrLf + kCrLf +
           QStringLiteral("现场特设奖品如下：") + kCrLf + prizes + kCrLf;
}

QString roundHeading(const QString &marker, const QString &levelName, int round)
{
    return marker + u' ' + levelName + QStringLiteral("第 ") + QString::number(round) +
           QStringLiteral(" 次抽奖结果：") + marker + kCrLf;
}

QString winnersText(const QStringList &poolTexts)
{
    QString text;
    for (const QString &entry : poolTexts)
        text += entry + kCrLf;
    // Each entry already ends with CR LF, so trimming only ever removes blanks before the first
    // entry; an empty list gives an empty text.
    return trimBlanks(text);
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QStringList winnerLines(const QString &winnersText)
{
    QStringList pieces = winnersText.split(kCrLf);
    // An empty winners text splits into one empty piece, so it gives an empty list.
    pieces.removeLast(); // the empty text after the final line break
    return pieces;
}

QByteArray headerBytes(const HeaderFields &fields)
{
    return TextCodec::toAnsi(headerText(fields) + kCrLf);
}

QByteArray roundBlockBytes(int level, int round, const QString &winnersText,
                           const Record::LevelNames &names)
{
    const QString heading = roundHeading(names.marker(level), names.name(level), round);
    // The heading already ends with CR LF, so the added one makes the empty line before the
    // winners, and the last one the empty line after them.
    return TextCodec::toAnsi(heading + kCrLf + winnersText + kCrLf);
}

QByteArray redrawBlockBytes(int level, int round, const QStringList &absentTexts,
                            const QString &replacementsText, const Record::LevelNames &names)
{
    const QString marker = names.marker(level);
    QString text = marker + u' ' + names.name(level) + QStringLiteral("第 ") +
                   QString::number(round) + QStringLiteral(" 次补抽结果：") + marker + kCrLf +
                   kCrLf;
    for (const QString &absent : absentTexts)
        text += QStringLiteral("未到场：") + absent + kCrLf;
    return TextCodec::toAnsi(text + replacementsText + kCrLf);
}

} // namespace Results

bool ResultsFile::create(const QString &path)
{
    return m_file.create(path);
}

bool ResultsFile::reopenForAppend()
{
    return m_file.reopen();
}

bool ResultsFile::openToContinue(const QString &path, qint64 length)
{
    return m_file.openExisting(path, length);
}

bool ResultsFile::write(const QString &text)
{
    return writeBytes(TextCodec::toAnsi(text + kCrLf));
}

bool ResultsFile::writeBytes(const QByteArray &bytes)
{
    return m_file.append(bytes);
}

void ResultsFile::close()
{
    m_file.close();
}

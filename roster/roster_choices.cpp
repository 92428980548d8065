/*
 * Keeps the operator's sheet choices as two JSON objects in the program directory. The first maps
 * each header, its cells joined by tabs, to the chosen text, ID, group and photo columns and the
 * header row. The second holds the groups and the levels each group may not win. Every read goes
 * through readObject, which tells a missing file (an empty object) from one that exists but cannot
 * be used (nothing). Every write replaces the whole file, and saving a column choice first reads
 * the file, so choices for other headers stay.
 */
#include "roster/roster_choices.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "platform/checked_file.h"
#include "platform/text_codec.h"

namespace RosterChoices {

namespace {

// Larger files are refused as unreadable rather than parsed.
constexpr qint64 kMaxChoicesBytes = 16 * 1024 * 1024;

// The file's object; an empty one when there is no file; nothing when it is there but is no
// regular file, too large, unreadable or not a JSON object.
std::optional<QJsonObject> readObject(const QString &path)
{
    const QFileInfo info(path);
    // A symlink whose target is missing is not taken for an absent file; it goes on to be read.
    if (!info.exists() && !info.isSymLink())
        return QJsonObject();
    const std::optional<QByteArray> bytes = TextCodec::readRegularFile(path, kMaxChoicesBytes);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool writeObject(const QString &path, const QJsonObject &object)
{
    return CheckedFile::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString headerKey(const QStringList &header)
{
    // For example the header "ID", "Name" is keyed "ID", a tab, then "Name"; a header that differs
    // in any cell gets its own entry.
    return header.join(u'\t');
}

QJsonArray intArray(const QList<int> &values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isString())
            return std::nullopt;
        list.append(v.toString());
    }
    return list;
}

} // namespace

QString columnsPath(const QString &programDir)
{
    return programDir + QStringLiteral("名单列设置.json");
}

QString rulesPath(const QString &programDir)
{
    return programDir + QStringLiteral("中奖类别设置.json");
}

namespace {

std::optional<Roster::Source> columnsIn(const QJsonObject &all, const QStringList &header)
{
    const QJsonValue value = all.value(headerKey(header));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Roster::Source source;
    const int columns = int(header.size());
    for (const QJsonValue &v : o.value(QStringLiteral("text")).toArray()) {
        // A non-integer reads as -1 and fails the check. One text column out of range or listed
        // twice voids the whole choice.
        const int c = v.toInt(-1);
        if (c < 0 || c >= columns || source.textColumns.contains(c))
            return std::nullopt;
        source.textColumns.append(c);
    }
    // A missing id, group or photo reads as -1, meaning that column is not used.
    source.idColumn = o.value(QStringLiteral("id")).toInt(-1);
    source.groupColumn = o.value(QStringLiteral("group")).toInt(-1);
    source.photoColumn = o.value(QStringLiteral("photo")).toInt(-1);
    // A missing or negative header_row becomes 0, which means the first row read.
    source.headerRow = std::max(0, o.value(QStringLiteral("header_row")).toInt(0));
    if (source.textColumns.isEmpty() || source.idColumn >= columns ||
        source.groupColumn >= columns || source.photoColumn >= columns)
        return std::nullopt;
    return source;
}

} // namespace

std::optional<Roster::Source> rememberedColumns(const QString &programDir,
                                                const QStringList &header)
{
    // An unreadable file gives no choice here, as a missing one does; columnsUnreadable tells the
    // two apart.
    return columnsIn(readObject(columnsPath(programDir)).value_or(QJsonObject()), header);
}

std::optional<Roster::Source> rememberedColumns(const QString &programDir,
                                                const RosterSheet::Table &table)
{
    const QJsonObject all = readObject(columnsPath(programDir)).value_or(QJsonObject());
    std::optional<Roster::Source> atFound, atAny;
    // The last row is never tried, since a header needs a row beneath it.
    const int rows =
        int(std::min<qsizetype>(RosterSheet::kHeaderSearchRows, table.rows.size() - 1));
    for (int r = 0; r < rows; ++r) {
        std::optional<Roster::Source> source = columnsIn(all, table.cells(r));
        if (!source)
            continue;
        const int number = table.rowNumbers.value(r);
        // Saved rows are sheet row numbers, which skip blank rows. Example: header_row 3 with the
        // header still on row 3 returns at once; if the header is found on row 5 instead, it is
        // kept with headerRow set to 5.
        if (source->headerRow == number || (source->headerRow == 0 && r == 0)) {
            source->headerRow = number;
            return source;
        }
        source->headerRow = number;
        if (r == table.headerIndex)
            atFound = source;
        if (!atAny)
            atAny = source;
    }
    // Otherwise the row findHeader picked is used, else the first row that matched.
    return atFound ? atFound : atAny;
}

bool rememberColumns(const QString &programDir, const QStringList &header,
                     const Roster::Source &source)
{
    // An unreadable file is replaced: what it held is lost already.
    QJsonObject all = readObject(columnsPath(programDir)).value_or(QJsonObject());
    QJsonObject choice{{QStringLiteral("text"), intArray(source.textColumns)},
                       {QStringLiteral("id"), source.idColumn},
                       {QStringLiteral("group"), source.groupColumn},
                       {QStringLiteral("header_row"), source.headerRow}};
    if (source.photoColumn >= 0) // a choice without photos stays as it always was
        choice.insert(QStringLiteral("photo"), source.photoColumn);
    all.insert(headerKey(header), choice);
    return writeObject(columnsPath(programDir), all);
}

QJsonObject rulesObject(const Roster::PrizeRules &rules)
{
    QJsonObject o;
    // Level n is kept at excluded[n - 1] under the key "n".
    for (int level = 1; level <= 3; ++level)
        o.insert(QString::number(level),
                 QJsonArray::fromStringList(rules.excluded[size_t(level - 1)]));
    return o;
}

std::optional<Roster::PrizeRules> rulesFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Roster::PrizeRules rules;
    for (int level = 1; level <= 3; ++level) {
        // Every level must be present as an array of strings, or none of the rules is used.
        const auto groups = stringList(value.toObject().value(QString::number(level)));
        if (!groups)
            return std::nullopt;
        rules.excluded[size_t(level - 1)] = *groups;
    }
    return rules;
}

bool columnsUnreadable(const QString &programDir)
{
    // A missing file reads as an empty object, so this is true only for a file that exists but
    // cannot be used.
    return !readObject(columnsPath(programDir));
}

Rules loadRules(const QString &programDir)
{
    Rules rules;
    const std::optional<QJsonObject> o = readObject(rulesPath(programDir));
    if (!o) {
        rules.unreadable = true;
        return rules;
    }
    if (o->isEmpty())
        return rules; // no rules kept yet: everyone may win every level
    const auto groups = stringList(o->value(QStringLiteral("groups")));
    const auto kept = rulesFrom(o->value(QStringLiteral("not_eligible")));
    // A file with either key unusable is marked unreadable rather than used in part.
    if (!groups || !kept) {
        rules.unreadable = true;
        return rules;
    }
    rules.groups = *groups;
    rules.rules = *kept;
    return rules;
}

bool saveRules(const QString &programDir, const Rules &rules)
{
    return writeObject(
        rulesPath(programDir),
        QJsonObject{{QStringLiteral("groups"), QJsonArray::fromStringList(rules.groups)},
                    {QStringLiteral("not_eligible"), rulesObject(rules.rules)}});
}

} // namespace RosterChoices

#include "roster/csv_sheet.h"

#include <QStringDecoder>

#include "platform/text_codec.h"

namespace CsvSheet {

QChar separatorOf(const QString &text)
{
    constexpr int kLinesSeen = 20;
    int commas = 0, semicolons = 0, tabs = 0;
    int lines = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\n' && ++lines >= kLinesSeen)
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

namespace {

// "sep=;" on the first line, as Excel writes and reads it: the separator it names.
std::optional<QChar> namedSeparator(const QString &text)
{
    if (!text.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype end = text.indexOf(u'\n');
    QStringView line = QStringView(text).first(end < 0 ? text.size() : end);
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.size() != 5)
        return std::nullopt;
    return line[4];
}

// ="000123": a text Excel keeps as it is written, leading zeros and all.
void unwrapFormulaText(QString &field)
{
    if (field.size() >= 3 && field.startsWith(QStringLiteral("=\"")) && field.endsWith(u'"')) {
        field = field.mid(2, field.size() - 3);
        field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
}

} // namespace

bool mixesEncodings(const QByteArray &bytes)
{
    bool utf8Chinese = false;
    bool notUtf8 = false;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(from, end - from);
        from = end + 1;
        bool ascii = true;
        for (const char c : line)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii)
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(line);
        if (utf8.hasError()) {
            notUtf8 = true;
            continue;
        }
        // Two characters at least: a short ANSI line can look like UTF-8 by chance.
        int chinese = 0;
        for (const QChar c : text)
            chinese += c.unicode() >= 0x2E80 ? 1 : 0;
        utf8Chinese = utf8Chinese || chinese >= 2;
    }
    return utf8Chinese && notUtf8;
}

std::optional<QList<QStringList>> read(const QByteArray &bytes, QString *error)
{
    QList<QStringList> rows;
    if (!read(
            bytes, [&rows](qint64, QStringList &row) { rows.append(std::move(row)); }, error))
        return std::nullopt;
    return rows;
}

bool read(const QByteArray &bytes, const std::function<void(qint64, QStringList &)> &rowRead,
          QString *error, const std::function<void(qint64 done, qint64 total)> &progress)
{
    const TextCodec::Encoding encoding = TextCodec::detectEncoding(bytes);
    if (encoding == TextCodec::Encoding::Gb18030 && mixesEncodings(bytes)) {
        if (error)
            *error = QStringLiteral("表格中混有不同的文字编码，请另存为 UTF-8 的 CSV 后再读取");
        return false;
    }
    const QString text = TextCodec::decode(bytes, encoding);
    const std::optional<QChar> named = namedSeparator(text);
    const QChar separator = named.value_or(separatorOf(text));
    QStringList row;
    QString field;
    bool quoted = false;
    int line = 1;
    int quoteLine = 0;
    qint64 number = 0;
    auto endField = [&] {
        unwrapFormulaText(field);
        row.append(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        ++number;
        bool blank = true;
        for (const QString &f : row)
            blank = blank && f.trimmed().isEmpty();
        if (!blank)
            rowRead(number, row);
        row.clear();
    };
    constexpr qsizetype kProgressStep = 1 << 16;
    qsizetype k = 0;
    if (named) { // the "sep=" line is no row
        while (k < text.size() && text[k] != u'\n')
            ++k;
        ++k;
        ++line;
    }
    for (; k < text.size(); ++k) {
        if (progress && k % kProgressStep == 0)
            progress(k, text.size());
        const QChar c = text[k];
        if (quoted) {
            if (c == u'"' && k + 1 < text.size() && text[k + 1] == u'"') {
                field += u'"';
                ++k;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n')
                ++k;
            ++line;
            endRow();
        } else {
            field += c;
        }
    }
    if (quoted) {
        if (error)
            *error = QStringLiteral("表格第 %1 行的引号没有结束").arg(quoteLine);
        return false;
    }
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return true;
}

} // namespace CsvSheet

#include "roster/csv_sheet.h"

#include <QStringDecoder>

#include "platform/text_codec.h"

namespace CsvSheet {

QChar separatorOf(const QString &text)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\r' || c == u'\n'))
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
            bytes, [&rows](QStringList &row) { rows.append(std::move(row)); }, error))
        return std::nullopt;
    return rows;
}

bool read(const QByteArray &bytes, const std::function<void(QStringList &)> &rowRead,
          QString *error, const std::function<void(qint64 done, qint64 total)> &progress)
{
    const TextCodec::Encoding encoding = TextCodec::detectEncoding(bytes);
    if (encoding == TextCodec::Encoding::Gb18030 && mixesEncodings(bytes)) {
        if (error)
            *error = QStringLiteral("表格中混有不同的文字编码，请另存为 UTF-8 的 CSV 后再读取");
        return false;
    }
    const QString text = TextCodec::decode(bytes, encoding);
    const QChar separator = separatorOf(text);
    QStringList row;
    QString field;
    bool quoted = false;
    int line = 1;
    int quoteLine = 0;
    auto endRow = [&] {
        row.append(field);
        field.clear();
        bool blank = true;
        for (const QString &f : row)
            blank = blank && f.trimmed().isEmpty();
        if (!blank)
            rowRead(row);
        row.clear();
    };
    constexpr qsizetype kProgressStep = 1 << 16;
    for (qsizetype k = 0; k < text.size(); ++k) {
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
            row.append(field);
            field.clear();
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

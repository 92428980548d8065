#include "roster/csv_sheet.h"

#include <QStringDecoder>

#include "platform/text_codec.h"
#include "roster/sheet_limits.h"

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

namespace {

// The code point of the UTF-8 sequence at `at` and its length; length 0 when it is no valid one.
std::pair<char32_t, int> utf8At(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80)
        return {lead, 1};
    const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > bytes.size())
        return {0, 0};
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

// Whether `bytes` are UTF-8 with at least one character beyond ASCII, checked in place: a sheet
// of hundreds of megabytes is not decoded to be tested. `chinese`, when given, counts the
// characters from U+2E80 on.
bool isUtf8(QByteArrayView bytes, bool *nonAscii = nullptr, int *chinese = nullptr)
{
    for (qsizetype k = 0; k < bytes.size();) {
        const auto [code, length] = utf8At(bytes, k);
        if (length == 0)
            return false;
        if (nonAscii && length > 1)
            *nonAscii = true;
        if (chinese && code >= 0x2E80)
            ++*chinese;
        k += length;
    }
    return true;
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
        // Two characters at least: a short ANSI line can look like UTF-8 by chance.
        int chinese = 0;
        if (!isUtf8(line, nullptr, &chinese))
            notUtf8 = true;
        else
            utf8Chinese = utf8Chinese || chinese >= 2;
    }
    return utf8Chinese && notUtf8;
}

Encoding encodingOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return {Encoding::Utf32Le, 4};
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return {Encoding::Utf32Be, 4};
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Encoding::Utf16Be, 2};
    if (bytes.contains('\0')) {
        // Without a byte-order mark the zeros tell: a sheet's separators, digits and line ends
        // are ASCII, whose wide forms are a byte of the character and zeros.
        const QByteArrayView sample =
            QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 1 << 16) & ~qsizetype(3));
        if (bytes.size() % 4 == 0 && !sample.isEmpty()) {
            bool le = true, be = true;
            for (qsizetype k = 0; k + 3 < sample.size(); k += 4) {
                const uchar b0 = uchar(sample[k]), b1 = uchar(sample[k + 1]),
                            b2 = uchar(sample[k + 2]), b3 = uchar(sample[k + 3]);
                le = le && b3 == 0 && b2 <= 0x10 && (b0 | b1 | b2) != 0;
                be = be && b0 == 0 && b1 <= 0x10 && (b1 | b2 | b3) != 0;
            }
            if (le)
                return {Encoding::Utf32Le, 0};
            if (be)
                return {Encoding::Utf32Be, 0};
        }
        if (bytes.size() % 2 == 0) {
            const QByteArrayView even = QByteArrayView(bytes).first(
                std::min<qsizetype>(bytes.size(), 1 << 16) & ~qsizetype(1));
            qsizetype zeroLow = 0, zeroHigh = 0, nul = 0;
            for (qsizetype k = 0; k + 1 < even.size(); k += 2) {
                zeroLow += even[k] == 0 ? 1 : 0;
                zeroHigh += even[k + 1] == 0 ? 1 : 0;
                nul += even[k] == 0 && even[k + 1] == 0 ? 1 : 0;
            }
            const qsizetype units = even.size() / 2;
            // Chinese characters may have a zero byte too, but far fewer than the ASCII ones.
            if (nul == 0 && zeroHigh * 8 >= units && zeroLow * 8 <= zeroHigh)
                return {Encoding::Utf16Le, 0};
            if (nul == 0 && zeroLow * 8 >= units && zeroHigh * 8 <= zeroLow)
                return {Encoding::Utf16Be, 0};
        }
        return {Encoding::Binary, 0};
    }
    bool nonAscii = false;
    if (isUtf8(bytes, &nonAscii) && nonAscii)
        return {Encoding::Utf8, 0};
    return {Encoding::Gb18030, 0};
}

namespace {

constexpr qsizetype kPieceBytes = 1 << 16;

// The sheet's text, a piece at a time, so that a sheet of hundreds of megabytes is never held
// whole as text beside its bytes.
class PieceDecoder
{
public:
    PieceDecoder(const QByteArray &bytes, Encoding encoding)
        : m_bytes(bytes), m_encoding(encoding), m_at(encoding.bom)
    {
        switch (encoding.kind) {
        case Encoding::Utf16Le:
            m_wide = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Default);
            break;
        case Encoding::Utf16Be:
            m_wide = QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Default);
            break;
        case Encoding::Utf32Le:
            m_wide = QStringDecoder(QStringDecoder::Utf32LE, QStringDecoder::Flag::Default);
            break;
        case Encoding::Utf32Be:
            m_wide = QStringDecoder(QStringDecoder::Utf32BE, QStringDecoder::Flag::Default);
            break;
        default:
            break;
        }
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype done() const { return m_at; }

    QString next()
    {
        qsizetype end = std::min(m_bytes.size(), m_at + kPieceBytes);
        if (m_wide.isValid()) {
            // Whole characters' worth of bytes; a surrogate pair cut in two is kept by the
            // decoder for the next piece.
            const qsizetype unit =
                m_encoding.kind == Encoding::Utf16Le || m_encoding.kind == Encoding::Utf16Be ? 2
                                                                                             : 4;
            if (end < m_bytes.size())
                end -= (end - m_at) % unit;
            QString text = m_wide.decode(QByteArrayView(m_bytes).sliced(m_at, end - m_at));
            m_at = end;
            return text;
        }
        // Narrow text is cut between whole characters, walked from the piece's start.
        if (end < m_bytes.size()) {
            qsizetype cut = m_at;
            while (cut < end) {
                const qsizetype length = characterLength(cut);
                if (cut + length > end)
                    break;
                cut += length;
            }
            if (cut > m_at)
                end = cut;
        }
        const QByteArray piece = m_bytes.sliced(m_at, end - m_at);
        m_at = end;
        return TextCodec::decode(piece, m_encoding.kind == Encoding::Utf8
                                            ? TextCodec::Encoding::Utf8
                                            : TextCodec::Encoding::Gb18030);
    }

private:
    // The bytes of the character at `at`: by its lead byte in UTF-8; in GB18030 one below 0x80,
    // else two, or four when a digit follows the lead.
    qsizetype characterLength(qsizetype at) const
    {
        const uchar lead = uchar(m_bytes[at]);
        if (lead < 0x80)
            return 1;
        if (m_encoding.kind == Encoding::Utf8)
            return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead == 0x80 || lead == 0xFF || at + 1 >= m_bytes.size())
            return 1;
        const uchar next = uchar(m_bytes[at + 1]);
        return next >= 0x30 && next <= 0x39 ? 4 : 2;
    }

    const QByteArray &m_bytes;
    Encoding m_encoding;
    qsizetype m_at;
    QStringDecoder m_wide;
};

} // namespace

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
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const Encoding encoding = encodingOf(bytes);
    if (encoding.kind == Encoding::Binary)
        return fail(QStringLiteral("表格的文字编码无法识别，请另存为 UTF-8 的 CSV 后再读取"));
    if (encoding.kind == Encoding::Gb18030 && mixesEncodings(bytes))
        return fail(QStringLiteral("表格中混有不同的文字编码，请另存为 UTF-8 的 CSV 后再读取"));
    PieceDecoder decoder(bytes, encoding);
    QString text = decoder.next();
    const std::optional<QChar> named = namedSeparator(text);
    const QChar separator = named.value_or(separatorOf(text));
    QStringList row;
    QString field;
    bool quoted = false;
    int line = 1;
    int quoteLine = 0;
    qint64 number = 0;
    bool pendingCr = false; // a CR ended the last piece: a LF starting the next is its pair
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
    qsizetype k = 0;
    if (named) { // the "sep=" line is no row
        while (k < text.size() && text[k] != u'\n')
            ++k;
        ++k;
        ++line;
    }
    for (;;) {
        for (; k < text.size(); ++k) {
            const QChar c = text[k];
            if (pendingCr) {
                pendingCr = false;
                if (c == u'\n')
                    continue;
            }
            if (quoted) {
                if (c == u'"' && k + 1 == text.size() && !decoder.atEnd()) {
                    // A quote at the piece's end: whether it is doubled shows in the next.
                    text = text.mid(k) + decoder.next();
                    k = -1;
                    continue;
                }
                if (c == u'"' && k + 1 < text.size() && text[k + 1] == u'"') {
                    field += u'"';
                    ++k;
                } else if (c == u'"') {
                    quoted = false;
                } else {
                    if (c == u'\n')
                        ++line;
                    field += c;
                    // No cell holds so much (Excel's hold 32,767 characters): a quote that
                    // never ends is refused long before it has taken the rest of the file.
                    if (field.size() > kMaxFieldChars)
                        return fail(QStringLiteral("表格第 %1 行的引号没有结束").arg(quoteLine));
                }
            } else if (c == u'"' && field.isEmpty()) {
                quoted = true;
                quoteLine = line;
            } else if (c == separator) {
                endField();
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r') {
                    if (k + 1 < text.size() && text[k + 1] == u'\n')
                        ++k;
                    else if (k + 1 == text.size())
                        pendingCr = true;
                }
                ++line;
                endRow();
            } else {
                field += c;
                if (field.size() > kMaxFieldChars)
                    return fail(SheetLimits::tooLarge());
            }
        }
        if (progress)
            progress(decoder.done(), bytes.size());
        if (decoder.atEnd())
            break;
        text = decoder.next();
        k = 0;
    }
    if (quoted)
        return fail(QStringLiteral("表格第 %1 行的引号没有结束").arg(quoteLine));
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return true;
}

} // namespace CsvSheet

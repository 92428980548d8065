#include "roster/number_format.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace NumberFormat {

namespace {

enum class Kind {
    Literal,
    Digit, // 0 # ?
    Point,
    Comma,
    Percent,
    Exponent, // E+ E-
    Slash,
    Text,    // @
    General, // General
    Year,
    MonthOrMinute,
    Month,
    Minute,
    Day,
    Hour,
    Second,
    Elapsed,   // [h] [m] [s]: `letter` and `count`
    AmPm,      // AM/PM, A/P, 上午/下午
    SubSecond, // the 0s after a seconds' point
    Weekday,   // aaa, aaaa
};

struct Token
{
    Token(Kind k, const QString &t = QString()) : kind(k), text(t) {}
    Kind kind;
    QString text; // a literal's text; a placeholder's character; an AM/PM's form
    int count = 1;
    QChar letter; // an elapsed unit's letter
};

struct Condition
{
    QString op;
    double value = 0;
    bool holds(double x) const
    {
        if (op == u"<")
            return x < value;
        if (op == u"<=")
            return x <= value;
        if (op == u">")
            return x > value;
        if (op == u">=")
            return x >= value;
        if (op == u"<>")
            return x != value;
        return x == value;
    }
};

struct Section
{
    QList<Token> tokens;
    std::optional<Condition> condition;
    bool isDate = false;
    int chineseNumerals = 0; // [DBNum1] 一二三, [DBNum2] 壹贰叁, [DBNum3] full-width digits
};

const char *const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char *const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday"};
const char16_t *const kChineseDays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

// The sections of a code, split at semicolons outside quotes, brackets and escapes.
QStringList splitSections(const QString &code)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype k = 0; k < code.size(); ++k) {
        const QChar c = code[k];
        if (!quoted && !bracket && (c == u'\\' || c == u'_' || c == u'*') && k + 1 < code.size()) {
            current += c;
            current += code[++k];
            continue;
        }
        if (c == u'"' && !bracket)
            quoted = !quoted;
        else if (c == u'[' && !quoted)
            bracket = true;
        else if (c == u']' && !quoted)
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

void addLiteral(QList<Token> &tokens, const QString &text)
{
    if (!tokens.isEmpty() && tokens.last().kind == Kind::Literal)
        tokens.last().text += text;
    else
        tokens.append(Token(Kind::Literal, text));
}

int runOf(const QString &code, qsizetype at, QChar letter)
{
    int n = 0;
    while (at + n < code.size() && code[at + n].toLower() == letter)
        ++n;
    return n;
}

Section parseSection(const QString &code)
{
    Section section;
    QList<Token> &tokens = section.tokens;
    for (qsizetype k = 0; k < code.size();) {
        const QChar c = code[k];
        const QChar lower = c.toLower();
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', k + 1);
            addLiteral(tokens, code.mid(k + 1, end < 0 ? -1 : end - k - 1));
            k = end < 0 ? code.size() : end + 1;
        } else if ((c == u'\\' || c == u'!') && k + 1 < code.size()) {
            addLiteral(tokens, code.mid(k + 1, 1));
            k += 2;
        } else if (c == u'_' && k + 1 < code.size()) {
            addLiteral(tokens, QStringLiteral(" ")); // padding as wide as a character
            k += 2;
        } else if (c == u'*' && k + 1 < code.size()) {
            k += 2; // a fill carries no text
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', k);
            const QString inside = code.mid(k + 1, end < 0 ? -1 : end - k - 1);
            k = end < 0 ? code.size() : end + 1;
            const QChar first = inside.isEmpty() ? QChar() : inside[0].toLower();
            static const QRegularExpression condition(
                QStringLiteral("^(<=|>=|<>|<|>|=)\\s*(-?[0-9.]+(?:[eE][-+]?[0-9]+)?)$"));
            if ((first == u'h' || first == u'm' || first == u's') &&
                runOf(inside, 0, first) == inside.size()) {
                Token t{Kind::Elapsed};
                t.letter = first;
                t.count = int(inside.size());
                tokens.append(t);
            } else if (inside.startsWith(u'$')) {
                addLiteral(tokens, inside.mid(1).section(u'-', 0, 0)); // a currency's sign
            } else if (const auto m = condition.match(inside); m.hasMatch()) {
                section.condition = Condition{m.captured(1), m.captured(2).toDouble()};
            } else if (inside.size() == 6 &&
                       inside.startsWith(QLatin1String("DBNum"), Qt::CaseInsensitive) &&
                       inside[5] >= u'1' && inside[5] <= u'3') {
                section.chineseNumerals = inside[5].unicode() - u'0';
            } // a colour or a locale: no text
        } else if (code.mid(k, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.append(Token(Kind::AmPm, QStringLiteral("AM/PM")));
            k += 5;
        } else if (code.mid(k, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.append(Token(Kind::AmPm, code.mid(k, 3)));
            k += 3;
        } else if (code.mid(k, 5) == u"上午/下午") {
            tokens.append(Token(Kind::AmPm, QStringLiteral("上午/下午")));
            k += 5;
        } else if (code.mid(k, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            tokens.append(Token(Kind::General));
            k += 7;
        } else if (code.mid(k, 6).compare(QStringLiteral("G/通用格式"), Qt::CaseInsensitive) == 0) {
            tokens.append(Token(Kind::General)); // General as a Chinese Excel writes it
            k += 6;
        } else if ((lower == u'e') && k + 1 < code.size() &&
                   (code[k + 1] == u'+' || code[k + 1] == u'-')) {
            tokens.append(Token(Kind::Exponent, code.mid(k + 1, 1)));
            k += 2;
        } else if (lower == u'y' || lower == u'e' || lower == u'd' || lower == u'h' ||
                   lower == u's' || lower == u'm' || lower == u'a') {
            const int n = runOf(code, k, lower);
            if (lower == u'a' && n < 3) {
                addLiteral(tokens, code.mid(k, n));
            } else {
                const Kind kind = lower == u'y' || lower == u'e' ? Kind::Year
                                  : lower == u'd'                ? Kind::Day
                                  : lower == u'h'                ? Kind::Hour
                                  : lower == u's'                ? Kind::Second
                                  : lower == u'a'                ? Kind::Weekday
                                                                 : Kind::MonthOrMinute;
                Token t{kind};
                t.count = lower == u'e' ? 4 : n;
                tokens.append(t);
            }
            k += n;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.append(Token(Kind::Digit, QString(c)));
            ++k;
        } else if (c == u'.') {
            tokens.append(Token(Kind::Point));
            ++k;
        } else if (c == u',') {
            tokens.append(Token(Kind::Comma));
            ++k;
        } else if (c == u'%') {
            tokens.append(Token(Kind::Percent));
            ++k;
        } else if (c == u'/') {
            tokens.append(Token(Kind::Slash));
            ++k;
        } else if (c == u'@') {
            tokens.append(Token(Kind::Text));
            ++k;
        } else {
            addLiteral(tokens, QString(c));
            ++k;
        }
    }
    for (const Token &t : tokens) {
        section.isDate = section.isDate || t.kind == Kind::Year || t.kind == Kind::Day ||
                         t.kind == Kind::Hour || t.kind == Kind::Second ||
                         t.kind == Kind::MonthOrMinute || t.kind == Kind::Elapsed ||
                         t.kind == Kind::AmPm || t.kind == Kind::Weekday;
    }
    if (!section.isDate)
        return section;
    // In a date, m is minutes after hours or before seconds; a point before 0s after seconds
    // shows fractions of a second; everything else without a meaning is literal.
    QList<Token> dated;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        Token t = tokens[k];
        if (t.kind == Kind::MonthOrMinute) {
            Kind before = Kind::Literal, after = Kind::Literal;
            for (qsizetype b = k - 1; b >= 0 && before == Kind::Literal; --b) {
                if (tokens[b].kind != Kind::Literal && tokens[b].kind != Kind::Point)
                    before = tokens[b].kind == Kind::Elapsed && tokens[b].letter == u'h'
                                 ? Kind::Hour
                                 : tokens[b].kind;
            }
            for (qsizetype a = k + 1; a < tokens.size() && after == Kind::Literal; ++a) {
                if (tokens[a].kind != Kind::Literal && tokens[a].kind != Kind::Point)
                    after = tokens[a].kind == Kind::Elapsed && tokens[a].letter == u's'
                                ? Kind::Second
                                : tokens[a].kind;
            }
            t.kind = before == Kind::Hour || after == Kind::Second ? Kind::Minute : Kind::Month;
            dated.append(t);
        } else if (t.kind == Kind::Point && k + 1 < tokens.size() &&
                   tokens[k + 1].kind == Kind::Digit && tokens[k + 1].text == u"0" &&
                   !dated.isEmpty() &&
                   (dated.last().kind == Kind::Second ||
                    (dated.last().kind == Kind::Elapsed && dated.last().letter == u's'))) {
            Token sub{Kind::SubSecond};
            sub.count = 0;
            while (k + 1 < tokens.size() && tokens[k + 1].kind == Kind::Digit &&
                   tokens[k + 1].text == u"0") {
                ++sub.count;
                ++k;
            }
            dated.append(sub);
        } else if (t.kind == Kind::Digit || t.kind == Kind::Point || t.kind == Kind::Comma ||
                   t.kind == Kind::Slash || t.kind == Kind::Percent) {
            addLiteral(dated, t.kind == Kind::Digit   ? t.text
                              : t.kind == Kind::Point ? QStringLiteral(".")
                              : t.kind == Kind::Comma ? QStringLiteral(",")
                              : t.kind == Kind::Slash ? QStringLiteral("/")
                                                      : QStringLiteral("%"));
        } else if (t.kind == Kind::Literal) {
            addLiteral(dated, t.text);
        } else {
            dated.append(t);
        }
    }
    section.tokens = dated;
    return section;
}

// An integer as stored: an optional minus and digits.
bool isInteger(QStringView value)
{
    if (value.startsWith(u'-'))
        value = value.mid(1);
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString generalNumber(const QString &value, double number)
{
    if (isInteger(QStringView(value).trimmed()))
        return value.trimmed(); // as stored: all its digits
    if (number == std::floor(number) && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

QString padded(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QChar(u'0'));
}

// Chinese numerals, as Excel's [DBNum1] (一二三), [DBNum2] (壹贰叁, for amounts) and [DBNum3]
// (full-width digits) show them.
QChar chineseDigit(int digit, int style)
{
    static const char16_t lower[] = u"〇一二三四五六七八九";
    static const char16_t upper[] = u"零壹贰叁肆伍陆柒捌玖";
    if (style == 3)
        return QChar(char16_t(0xFF10 + digit));
    return QChar(style == 2 ? upper[digit] : lower[digit]);
}

// Each digit on its own: a year 2019 is 二〇一九.
QString spelledDigits(QStringView text, int style)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += c >= u'0' && c <= u'9' ? chineseDigit(c.unicode() - u'0', style) : c;
    return out;
}

// An integer's digits with their units: 2019 is 二千〇一十九, 10001 一万〇一.
QString withUnits(QStringView digits, int style)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    if (style == 3 || digits.size() > 16)
        return spelledDigits(digits, style);
    static const char16_t lowerUnits[] = u"十百千";
    static const char16_t upperUnits[] = u"拾佰仟";
    static const char16_t *const groups[] = {u"", u"万", u"亿", u"万亿"};
    const char16_t *units = style == 2 ? upperUnits : lowerUnits;
    QString out;
    bool pendingZero = false;
    bool groupHasDigit = false;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = digits[i].unicode() - u'0';
        const qsizetype position = n - 1 - i;
        if (d == 0) {
            pendingZero = !out.isEmpty();
        } else {
            if (pendingZero)
                out += chineseDigit(0, style);
            pendingZero = false;
            groupHasDigit = true;
            out += chineseDigit(d, style);
            if (position % 4 > 0)
                out += QChar(units[position % 4 - 1]);
        }
        if (position % 4 == 0 && position > 0 && groupHasDigit) {
            out += QString::fromUtf16(groups[position / 4]);
            groupHasDigit = false;
        }
    }
    return out.isEmpty() ? QString(chineseDigit(0, style)) : out;
}

// A number's text with its digits as Chinese numerals: the integer digits with units, those
// after a point one by one.
QString chineseNumerals(const QString &text, int style)
{
    QString out;
    for (qsizetype k = 0; k < text.size();) {
        if (text[k] < u'0' || text[k] > u'9') {
            out += text[k++];
            continue;
        }
        qsizetype end = k;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        const QStringView run = QStringView(text).sliced(k, end - k);
        out += k > 0 && text[k - 1] == u'.' ? spelledDigits(run, style) : withUnits(run, style);
        k = end;
    }
    return out;
}

// A month, a day or a time's part in a date: 十二月, 二十一日.
QString dateNumeral(qint64 value, int style)
{
    QString text = withUnits(QString::number(value), style);
    if (style == 1 && value >= 10 && value < 20)
        text.remove(0, 1); // 十二, not 一十二
    return text;
}

// The date a serial day stands for, as Excel counts: 1900 has a 29 February, and day 0 is
// 1900/1/0.
struct ExcelDate
{
    int year = 1900, month = 1, day = 0;
    int weekday = 6; // 1 Monday … 7 Sunday
};

ExcelDate dateOf(qint64 serial, bool date1904)
{
    if (date1904) {
        const QDate d = QDate(1904, 1, 1).addDays(serial);
        return {d.year(), d.month(), d.day(), d.dayOfWeek()};
    }
    if (serial == 0)
        return {1900, 1, 0, 6};
    if (serial == 60)
        return {1900, 2, 29, 3};
    const QDate d = QDate(1899, 12, serial < 60 ? 31 : 30).addDays(serial);
    return {d.year(), d.month(), d.day(), d.dayOfWeek()};
}

std::optional<QString> dateText(double serial, const Section &section, bool date1904)
{
    if (serial < 0 || serial > 2958465.999999)
        return std::nullopt;
    int subDigits = 0;
    bool twelveHours = false;
    for (const Token &t : section.tokens) {
        if (t.kind == Kind::SubSecond)
            subDigits = std::max(subDigits, std::min(t.count, 3));
        twelveHours = twelveHours || t.kind == Kind::AmPm;
    }
    // Rounded to what is shown: whole seconds, or the fractions shown.
    const qint64 perSecond = qint64(std::pow(10, subDigits));
    const qint64 units = qint64(std::llround(serial * 86400.0 * double(perSecond)));
    const qint64 perDay = 86400 * perSecond;
    const qint64 days = units / perDay;
    const qint64 inDay = units % perDay;
    const qint64 seconds = inDay / perSecond;
    const qint64 fraction = inDay % perSecond;
    const qint64 hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    const ExcelDate date = dateOf(days, date1904);
    const qint64 totalSeconds = units / perSecond;
    const int numerals = section.chineseNumerals;
    // A part of the date in digits, or in Chinese numerals.
    auto part = [numerals](qint64 value, int width) {
        return numerals ? dateNumeral(value, numerals) : padded(value, width);
    };
    QString text;
    for (const Token &t : section.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            text += t.text;
            break;
        case Kind::Year: {
            const QString year =
                t.count <= 2 ? padded(date.year % 100, 2) : QString::number(date.year);
            text += numerals ? spelledDigits(year, numerals) : year;
            break;
        }
        case Kind::Month:
            if (t.count <= 2)
                text += part(date.month, t.count);
            else if (t.count == 3)
                text += QString::fromLatin1(kMonths[date.month - 1]).left(3);
            else if (t.count == 4)
                text += QString::fromLatin1(kMonths[date.month - 1]);
            else
                text += QString::fromLatin1(kMonths[date.month - 1]).left(1);
            break;
        case Kind::Day:
            if (t.count <= 2)
                text += part(date.day, t.count);
            else if (t.count == 3)
                text += QString::fromLatin1(kDays[date.weekday - 1]).left(3);
            else
                text += QString::fromLatin1(kDays[date.weekday - 1]);
            break;
        case Kind::Weekday:
            text += (t.count >= 4 ? QStringLiteral("星期") : QString()) +
                    QString::fromUtf16(kChineseDays[date.weekday - 1]);
            break;
        case Kind::Hour:
            text +=
                part(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.count, 2));
            break;
        case Kind::Minute:
            text += part(minute, std::min(t.count, 2));
            break;
        case Kind::Second:
            text += part(second, std::min(t.count, 2));
            break;
        case Kind::SubSecond:
            text += u'.' + padded(fraction, subDigits).left(t.count);
            break;
        case Kind::Elapsed:
            text += padded(t.letter == u'h'   ? totalSeconds / 3600
                           : t.letter == u'm' ? totalSeconds / 60
                                              : totalSeconds,
                           t.count);
            break;
        case Kind::AmPm:
            if (t.text == u"上午/下午")
                text += hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
            else if (t.text.size() == 3) // A/P, in the case written
                text += hour < 12 ? t.text.left(1) : t.text.right(1);
            else
                text += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        default:
            break;
        }
    }
    return text;
}

QString groupThousands(const QString &digits)
{
    QString out = digits;
    for (qsizetype at = out.size() - 3; at > 0; at -= 3)
        out.insert(at, u',');
    return out;
}

// The integer digits `digits` ("" for none) in the placeholders `kinds` ("0", "#", "?"), filled
// from the right; more digits than placeholders go before the first one.
QList<QString> fillFromRight(const QString &digits, const QStringList &kinds)
{
    qsizetype remaining = digits.size();
    QList<QString> fill(kinds.size());
    for (qsizetype p = kinds.size() - 1; p >= 0; --p) {
        if (remaining > 0) {
            fill[p] = p == 0 ? digits.left(remaining) : digits.mid(remaining - 1, 1);
            remaining = p == 0 ? 0 : remaining - 1;
        } else {
            fill[p] = kinds[p] == u"0"   ? QStringLiteral("0")
                      : kinds[p] == u"?" ? QStringLiteral(" ")
                                         : QString();
        }
    }
    return fill;
}

// The numerator and denominator nearest `fraction` (0 ≤ fraction, below 1 when a whole part is
// shown) with a denominator of at most `most`; the smallest denominator of equals wins.
std::pair<qint64, qint64> nearestFraction(double fraction, qint64 most)
{
    qint64 bestNumerator = qint64(std::llround(fraction));
    qint64 bestDenominator = 1;
    double bestError = std::abs(fraction - double(bestNumerator));
    for (qint64 d = 2; d <= most && bestError > 0; ++d) {
        const qint64 n = qint64(std::llround(fraction * double(d)));
        const double error = std::abs(fraction - double(n) / double(d));
        if (error < bestError - 1e-12) {
            bestError = error;
            bestNumerator = n;
            bestDenominator = d;
        }
    }
    return {bestNumerator, bestDenominator};
}

// A number as a fraction, as "# ?/?", "?/8" or "# ??/100" show it: a whole part when the code
// has one, the numerator's placeholders before the slash, the denominator's (or a fixed
// denominator) after it. Nullopt when the code is no fraction Excel knows.
std::optional<QString> fractionText(double number, const QList<Token> &tokens, qsizetype slash)
{
    qsizetype numeratorStart = slash;
    while (numeratorStart > 0 && tokens[numeratorStart - 1].kind == Kind::Digit)
        --numeratorStart;
    if (numeratorStart == slash)
        return std::nullopt;
    QList<qsizetype> wholeDigits;
    for (qsizetype k = 0; k < numeratorStart; ++k) {
        if (tokens[k].kind == Kind::Digit)
            wholeDigits.append(k);
        else if (tokens[k].kind == Kind::Point || tokens[k].kind == Kind::Exponent)
            return std::nullopt;
    }
    // The denominator: placeholders, or a number written out ("4", "100": a 1 to 9 and 0s).
    qsizetype denominatorEnd = slash + 1;
    qint64 fixed = 0;
    QStringList denominatorKinds;
    if (denominatorEnd < tokens.size() && tokens[denominatorEnd].kind == Kind::Literal &&
        !tokens[denominatorEnd].text.isEmpty() && tokens[denominatorEnd].text.front() >= u'1' &&
        tokens[denominatorEnd].text.front() <= u'9') {
        const QString &literal = tokens[denominatorEnd].text;
        qsizetype digits = 0;
        while (digits < literal.size() && digits < 9 && literal[digits].isDigit() &&
               literal[digits].unicode() < 0x80)
            fixed = fixed * 10 + (literal[digits++].unicode() - u'0');
        if (digits < literal.size())
            return std::nullopt; // text after the denominator: not a fraction Excel knows
        ++denominatorEnd;
        while (denominatorEnd < tokens.size() && tokens[denominatorEnd].kind == Kind::Digit &&
               tokens[denominatorEnd].text == u"0" && fixed < 100'000'000) {
            fixed *= 10;
            ++denominatorEnd;
        }
    } else {
        while (denominatorEnd < tokens.size() && tokens[denominatorEnd].kind == Kind::Digit)
            denominatorKinds.append(tokens[denominatorEnd++].text);
        if (denominatorKinds.isEmpty())
            return std::nullopt;
    }
    const double x = std::abs(number);
    if (x >= 1e15)
        return std::nullopt;
    const bool hasWhole = !wholeDigits.isEmpty();
    qint64 whole = hasWhole ? qint64(std::floor(x)) : 0;
    const double fraction = x - double(whole);
    qint64 numerator = 0, denominator = 1;
    if (fixed > 0) {
        denominator = fixed;
        numerator = qint64(std::llround(fraction * double(fixed)));
    } else {
        qint64 most = 1;
        for (qsizetype k = 0; k < std::min<qsizetype>(denominatorKinds.size(), 4); ++k)
            most *= 10;
        std::tie(numerator, denominator) = nearestFraction(fraction, most - 1);
    }
    if (hasWhole && numerator == denominator) {
        ++whole;
        numerator = 0;
    }
    QStringList wholeKinds;
    for (qsizetype k : wholeDigits)
        wholeKinds.append(tokens[k].text);
    // Nothing but a whole number: the fraction's place is left blank; zero shows as 0.
    const bool noFraction = hasWhole && numerator == 0;
    QString wholeText = whole == 0 ? QString() : QString::number(whole);
    if (noFraction && whole == 0)
        wholeText = QStringLiteral("0");
    const QList<QString> wholeFill = fillFromRight(wholeText, wholeKinds);
    QStringList numeratorKinds;
    for (qsizetype k = numeratorStart; k < slash; ++k)
        numeratorKinds.append(tokens[k].text);
    const QList<QString> numeratorFill = fillFromRight(
        numerator == 0 && !hasWhole ? QStringLiteral("0") : QString::number(numerator),
        numeratorKinds);
    QString denominatorText = QString::number(denominator);
    for (qsizetype k = denominatorText.size(); k < denominatorKinds.size(); ++k)
        denominatorText += denominatorKinds[k] == u"#" ? QString() : QStringLiteral(" ");

    QString text;
    if (number < 0 && (whole != 0 || numerator != 0))
        text += u'-';
    QString fractionPart;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (k >= numeratorStart && k < denominatorEnd) {
            if (k < slash)
                fractionPart += numeratorFill[k - numeratorStart];
            else if (k == slash)
                fractionPart += u'/' + denominatorText;
            if (k == denominatorEnd - 1)
                text += noFraction ? QString(fractionPart.size(), u' ') : fractionPart;
            continue;
        }
        if (const qsizetype p = wholeDigits.indexOf(k); p >= 0)
            text += wholeFill[p];
        else if (t.kind == Kind::Literal)
            text += t.text;
        else if (t.kind == Kind::Percent)
            text += u'%';
    }
    return text;
}

std::optional<QString> numberText(double number, const Section &section, const QString &value)
{
    const QList<Token> &tokens = section.tokens;
    int percents = 0;
    qsizetype point = -1, exponent = -1;
    bool slash = false;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        percents += tokens[k].kind == Kind::Percent ? 1 : 0;
        slash = slash || tokens[k].kind == Kind::Slash;
        if (tokens[k].kind == Kind::Point && point < 0 && exponent < 0)
            point = k;
        if (tokens[k].kind == Kind::Exponent && exponent < 0)
            exponent = k;
    }
    if (slash) {
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            if (tokens[k].kind == Kind::Slash)
                return fractionText(number, tokens, k);
        }
    }
    const qsizetype mantissaEnd = exponent >= 0 ? exponent : tokens.size();
    const qsizetype integerEnd = point >= 0 ? point : mantissaEnd;
    // Integer placeholders; a comma between them groups thousands, one after the last scales by
    // a thousand.
    QList<qsizetype> integerDigits;
    for (qsizetype k = 0; k < integerEnd; ++k) {
        if (tokens[k].kind == Kind::Digit)
            integerDigits.append(k);
    }
    const qsizetype lastDigit = integerDigits.isEmpty() ? -1 : integerDigits.last();
    bool grouping = false;
    for (qsizetype k = integerDigits.value(0, integerEnd); k < lastDigit; ++k)
        grouping = grouping || tokens[k].kind == Kind::Comma;
    QList<qsizetype> fractionDigits;
    for (qsizetype k = integerEnd + 1; point >= 0 && k < mantissaEnd; ++k) {
        if (tokens[k].kind == Kind::Digit)
            fractionDigits.append(k);
    }
    // Each comma after the last placeholder of the integer ("#,##0,") or of the fraction
    // ("0.0,,") scales by a thousand.
    int scaling = 0;
    for (qsizetype k = lastDigit + 1; k < integerEnd && lastDigit >= 0; ++k)
        scaling += tokens[k].kind == Kind::Comma ? 1 : 0;
    for (qsizetype k = fractionDigits.isEmpty() ? mantissaEnd : fractionDigits.last() + 1;
         k < mantissaEnd; ++k)
        scaling += tokens[k].kind == Kind::Comma ? 1 : 0;
    if (integerDigits.isEmpty() && fractionDigits.isEmpty() && exponent < 0) {
        // Only literals, perhaps with General or @: the number as General where it stands.
        QString text;
        for (const Token &t : tokens) {
            if (t.kind == Kind::Literal)
                text += t.text;
            else if (t.kind == Kind::General || t.kind == Kind::Text)
                text += generalNumber(value, number);
            else if (t.kind == Kind::Percent)
                text += u'%';
        }
        return text;
    }
    double shown = std::abs(number) * std::pow(100.0, percents) / std::pow(1000.0, scaling);
    if (!std::isfinite(shown) || shown >= 1e300)
        return std::nullopt; // beyond what any format shows: General
    int exponentValue = 0;
    if (exponent >= 0 && shown != 0) {
        exponentValue = int(std::floor(std::log10(shown)));
        const int step = std::max<int>(1, int(integerDigits.size()));
        if (step > 1)
            exponentValue = int(std::floor(double(exponentValue) / step)) * step;
        shown /= std::pow(10.0, exponentValue);
        if (step == 1 && rounded(shown, int(fractionDigits.size())).integer.size() > 1) {
            // 9.996 shown as 10.00: one more power of ten
            ++exponentValue;
            shown /= 10;
        }
    }
    const Digits d = rounded(shown, int(fractionDigits.size()));
    QString integer = d.integer == u"0" ? QString() : d.integer;
    if (grouping)
        integer = groupThousands(integer);

    QString text;
    // The integer digits fill the placeholders from the right; more digits than placeholders go
    // before the first one.
    QStringList integerKinds;
    for (qsizetype k : integerDigits)
        integerKinds.append(tokens[k].text);
    const QList<QString> integerFill = fillFromRight(integer, integerKinds);
    // Fraction digits: trailing zeros stay for 0, go for #, become spaces for ?.
    QList<QString> fractionFill(fractionDigits.size());
    bool trailing = true;
    for (qsizetype p = fractionDigits.size() - 1; p >= 0; --p) {
        const QChar digit = d.fraction[p];
        const QString &kind = tokens[fractionDigits[p]].text;
        if (trailing && digit == u'0' && kind != u"0")
            fractionFill[p] = kind == u"?" ? QStringLiteral(" ") : QString();
        else {
            fractionFill[p] = digit;
            trailing = false;
        }
    }
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    const bool minus = number < 0 && (integer + d.fraction).contains(nonZero);
    bool signWritten = false;
    auto writeSign = [&] {
        if (minus && !signWritten) {
            text += u'-';
            signWritten = true;
        }
    };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (k < integerEnd) {
            const qsizetype p = integerDigits.indexOf(k);
            if (p >= 0) {
                writeSign();
                text += integerFill[p];
            } else if (t.kind == Kind::Literal) {
                text += t.text;
            } else if (t.kind == Kind::Percent) {
                text += u'%';
            }
            continue;
        }
        if (k == point) {
            writeSign();
            text += u'.';
            continue;
        }
        if (k < mantissaEnd) {
            const qsizetype p = fractionDigits.indexOf(k);
            if (p >= 0)
                text += fractionFill[p];
            else if (t.kind == Kind::Literal)
                text += t.text;
            else if (t.kind == Kind::Percent)
                text += u'%';
            continue;
        }
        if (k == exponent) {
            int width = 0;
            qsizetype j = k + 1;
            while (j < tokens.size() && tokens[j].kind == Kind::Digit) {
                width += tokens[j].text == u"0" ? 1 : 0;
                ++j;
            }
            text += u'E';
            text += exponentValue < 0 ? QStringLiteral("-")
                                      : (t.text == u"+" ? QStringLiteral("+") : QString());
            text += padded(std::abs(exponentValue), std::max(width, 1));
            k = j - 1;
            continue;
        }
        if (t.kind == Kind::Literal)
            text += t.text;
        else if (t.kind == Kind::Percent)
            text += u'%';
    }
    if (minus && !signWritten)
        text.prepend(u'-');
    return text;
}

// The section that shows `number`.
const Section *sectionFor(const QList<Section> &sections, double number)
{
    if (sections[0].condition) {
        if (sections[0].condition->holds(number))
            return &sections[0];
        if (sections.size() > 1 && sections[1].condition && sections[1].condition->holds(number))
            return &sections[1];
        if (sections.size() > 2)
            return &sections[2];
        return sections.size() > 1 ? &sections[1] : &sections[0];
    }
    if (number < 0 && sections.size() >= 2)
        return &sections[1];
    if (number == 0 && sections.size() >= 3)
        return &sections[2];
    return &sections[0];
}

QString isoWithoutZone(QString iso)
{
    iso = iso.trimmed();
    if (iso.endsWith(u'Z') || iso.endsWith(u'z'))
        iso.chop(1);
    static const QRegularExpression zone(QStringLiteral("[+-][0-9]{2}:?[0-9]{2}$"));
    if (iso.contains(u'T'))
        iso.remove(zone);
    return iso;
}

} // namespace

QString builtin(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
        return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6:
        return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7:
        return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8:
        return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        return QStringLiteral("yyyy/m/d");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("yyyy/m/d h:mm");
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        return QStringLiteral("m\"月\"d\"日\"");
    case 30:
        return QStringLiteral("m-d-yy");
    case 31:
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32:
        return QStringLiteral("h\"时\"mm\"分\"");
    case 33:
        return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34:
    case 55:
        return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35:
    case 56:
        return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    // Accounting, as a Chinese Excel has them.
    case 41:
        return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42:
        return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43:
        return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ");
    case 44:
        return QStringLiteral(
            "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

Digits rounded(double value, int decimals)
{
    value = std::abs(value);
    if (value == 0 || !std::isfinite(value))
        return {QStringLiteral("0"), QString(decimals, u'0')};
    // 15 significant digits, as Excel keeps them.
    const QString e = QString::number(value, 'e', 14);
    QString digits = e.section(u'e', 0, 0).remove(u'.');
    qsizetype point = e.section(u'e', 1).toInt() + 1; // digits before the decimal point
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (digits.size() < point + decimals)
        digits.append(QString(point + decimals - digits.size(), u'0'));
    const qsizetype keep = point + decimals;
    const bool up = keep < digits.size() && digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype k = digits.size() - 1;
        for (; k >= 0 && digits[k] == u'9'; --k)
            digits[k] = u'0';
        if (k >= 0) {
            digits[k] = QChar(digits[k].unicode() + 1);
        } else {
            digits.prepend(u'1');
            ++point;
        }
    }
    QString integer = digits.left(point);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    return {integer, digits.mid(point, decimals)};
}

QString systemFormat(const QString &code)
{
    // Excel's "system" date and time follow Windows' own settings, whatever the code says after
    // them; a Chinese Windows writes its long date 2019年3月1日 and its long time 13:20:01.
    if (!code.contains(QLatin1String("[$-"), Qt::CaseInsensitive))
        return code;
    if (code.contains(QLatin1String("[$-F800]"), Qt::CaseInsensitive) ||
        code.contains(QLatin1String("[$-x-sysdate]"), Qt::CaseInsensitive))
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    if (code.contains(QLatin1String("[$-F400]"), Qt::CaseInsensitive) ||
        code.contains(QLatin1String("[$-x-systime]"), Qt::CaseInsensitive))
        return QStringLiteral("h:mm:ss");
    return code;
}

QString render(const QString &value, const QString &givenCode, bool date1904)
{
    if (givenCode.isEmpty() && isInteger(value))
        return value; // most cells: an ID in General, nothing to convert
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return value;
    if (givenCode.isEmpty())
        return generalNumber(value, number); // most cells: General, nothing to parse
    const QString code = systemFormat(givenCode);
    QList<Section> sections;
    for (const QString &s : splitSections(code).mid(0, 4))
        sections.append(parseSection(s));
    const Section *section = sectionFor(sections, number);
    const bool ownSign = section == &sections[0] || section->condition;
    const double shown = ownSign ? number : std::abs(number);
    if (section->isDate) {
        if (const auto text = dateText(shown, *section, date1904))
            return *text;
        return generalNumber(value, number);
    }
    if (section->tokens.isEmpty())
        return QString(); // an empty section hides its numbers
    QString text = numberText(shown, *section, value).value_or(generalNumber(value, number));
    if (section->chineseNumerals)
        text = chineseNumerals(text, section->chineseNumerals);
    return text;
}

QString renderText(const QString &text, const QString &code)
{
    // Only a code with a text section changes a text: its fourth section, or a section with @.
    if (!code.contains(u'@'))
        return text;
    const QStringList parts = splitSections(code);
    std::optional<Section> section;
    if (parts.size() >= 4) {
        section = parseSection(parts[3]);
    } else {
        for (const QString &part : parts) {
            Section s = parseSection(part);
            if (std::any_of(s.tokens.begin(), s.tokens.end(),
                            [](const Token &t) { return t.kind == Kind::Text; })) {
                section = std::move(s);
                break;
            }
        }
    }
    if (!section)
        return text;
    QString shown;
    for (const Token &t : section->tokens) {
        if (t.kind == Kind::Text)
            shown += text;
        else if (t.kind == Kind::Literal)
            shown += t.text;
    }
    return shown;
}

QString renderDate(const QString &iso, const QString &givenCode, bool date1904)
{
    const QString code = systemFormat(givenCode);
    const QString plain = isoWithoutZone(iso);
    QDateTime when;
    if (plain.contains(u'T') || plain.contains(u' ')) {
        when = QDateTime::fromString(plain.left(19).replace(u' ', u'T'), Qt::ISODate);
    } else if (plain.contains(u'-')) {
        when = QDateTime(QDate::fromString(plain, Qt::ISODate), QTime(0, 0));
    } else {
        const QTime time = QTime::fromString(plain.left(8), Qt::ISODate);
        if (time.isValid())
            when = QDateTime(QDate(1899, 12, 30), time);
    }
    if (!when.isValid())
        return iso;
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    qint64 days = epoch.daysTo(when.date());
    if (!date1904 && days < 61 && days > 0 && when.date().year() >= 1900)
        --days; // before Excel's 29 February 1900
    const double serial = double(days) + when.time().msecsSinceStartOfDay() / 86400000.0;
    QList<Section> sections;
    for (const QString &s : splitSections(code).mid(0, 4))
        sections.append(parseSection(s));
    if (code.isEmpty() || !sections[0].isDate) {
        const bool withTime = when.time() != QTime(0, 0);
        return render(QString::number(serial, 'f', 8),
                      withTime ? QStringLiteral("yyyy/m/d h:mm:ss") : QStringLiteral("yyyy/m/d"),
                      date1904);
    }
    return render(QString::number(serial, 'f', 8), code, date1904);
}

} // namespace NumberFormat

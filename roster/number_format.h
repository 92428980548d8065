#pragma once

#include <QString>

// Excel's number formats, as Excel shows a cell through them: sections for positive, negative,
// zero and text; digit placeholders, thousands and percent; literal text and escapes; dates and
// times in either date system, elapsed times, and the built-in formats as a Chinese Excel shows
// them; fractions; Chinese numerals ([DBNum1], [DBNum2]); Windows' system long date and time
// ([$-F800], [$-F400]) as a Chinese Windows shows them. Colours, conditions' colours, fill and
// padding carry no text.
namespace NumberFormat {

// The code of built-in format `id` as a Chinese Excel shows it; "" for General and unknown ids.
QString builtin(int id);

// The number `value` (as stored) shown with `code` ("" is General); a value that is no number
// is shown as it is.
QString render(const QString &value, const QString &code, bool date1904 = false);

// A text cell shown with `code`: through its text section (the fourth, or the one with @), its
// literals around the text ("E"@ shows 0012 as E0012); unchanged by a code without one.
QString renderText(const QString &text, const QString &code);

// An ISO 8601 date or time cell (t="d") shown with `code`; a code without a date part shows it
// as a date, with its time when it has one.
QString renderDate(const QString &iso, const QString &code, bool date1904 = false);

// `value` rounded to `decimals` places, half away from zero as Excel rounds (after taking it to
// the 15 significant digits Excel keeps): its integer digits and its fraction digits.
struct Digits
{
    QString integer; // "0" for none
    QString fraction;
};
Digits rounded(double value, int decimals);

} // namespace NumberFormat

#pragma once

#include <QString>

// "现场公证数字" as the seed takes them: any text of at most 200 characters (not UTF-16 units),
// NFC-normalised and trimmed, so that a notary's replay of the same letters gives the same bytes.
namespace PublicNumbers {

inline constexpr int kMaxCharacters = 200;

struct Checked
{
    QString text;    // normalised and trimmed
    QString refusal; // why the text cannot be taken; empty when it can
};

Checked check(const QString &typed);

} // namespace PublicNumbers

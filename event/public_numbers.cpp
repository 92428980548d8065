#include "event/public_numbers.h"

#include <algorithm>

namespace PublicNumbers {

Checked check(const QString &typed)
{
    Checked out;
    // Half a surrogate pair has no UTF-8: the seed would hash a substitute no replay can know.
    if (!typed.isValidUtf16()) {
        out.refusal = QStringLiteral("现场公证数字中有无法识别的字符，请重新输入。");
        return out;
    }
    out.text = typed.normalized(QString::NormalizationForm_C).trimmed();
    // Characters, not UTF-16 units: a pair of surrogates is one.
    const qsizetype characters =
        out.text.size() - std::count_if(out.text.cbegin(), out.text.cend(),
                                        [](QChar c) { return c.isLowSurrogate(); });
    if (characters > kMaxCharacters) {
        out.refusal =
            QStringLiteral("现场公证数字最多 %1 个字，请删减后重新输入。").arg(kMaxCharacters);
        out.text.clear();
    }
    return out;
}

} // namespace PublicNumbers

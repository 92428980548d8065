// Excel's number formats: any stored value through any format code (the input's first line the
// value, the rest the code) shows a text, never a crash, a hang or a text longer than what the
// code and the number can make; an ISO date cell likewise.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "roster/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data),
                                            qsizetype(std::min<std::size_t>(size, 4096)));
    const QString value = input.section(u'\n', 0, 0);
    const QString code = input.section(u'\n', 1);
    const qsizetype most = 2 * (value.size() + code.size()) + 400;
    for (const bool date1904 : {false, true}) {
        FUZZ_CHECK(NumberFormat::render(value, code, date1904).size() <= most);
        FUZZ_CHECK(NumberFormat::renderDate(value, code, date1904).size() <= most);
    }
    const NumberFormat::Digits d = NumberFormat::rounded(value.toDouble(), int(code.size() % 32));
    FUZZ_CHECK(d.fraction.size() == code.size() % 32 && !d.integer.isEmpty());
    return 0;
}

// A roster file of any bytes, as 读取验证数据 meets it: it is classified, its sheet read and its
// pool made, or it is refused with a reason; never a crash, a hang or a name without text.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "roster/roster_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using Kind = Roster::Source::Kind;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RosterSheet::Classified what = RosterSheet::classify(bytes, QStringLiteral("名单.vok"));
    if (!what.refusal.isEmpty() || what.kind == Kind::Vok)
        return 0;
    QString error;
    const auto table = RosterSheet::readTable(bytes, what.kind, -1, &error);
    FUZZ_CHECK(table.has_value() == error.isEmpty());
    if (!table)
        return 0;
    FUZZ_CHECK(table->rows.size() >= 2);
    FUZZ_CHECK(table->rowNumbers.size() == table->rows.size());
    FUZZ_CHECK(table->sheet >= 0 &&
               table->sheet < std::max<qsizetype>(1, table->sheetNames.size()));
    const int columns = table->columnCount();
    for (qsizetype r = 0; r < table->rows.size(); ++r) {
        FUZZ_CHECK(table->cells(r).size() <= columns);
        FUZZ_CHECK(r == 0 || table->rowNumbers[r] > table->rowNumbers[r - 1]);
    }
    // The header found: among the first rows, with someone below it, its row found again.
    FUZZ_CHECK(table->headerIndex >= 0 && table->headerIndex < table->rows.size() - 1);
    FUZZ_CHECK(table->headerIndex < RosterSheet::kHeaderSearchRows);
    FUZZ_CHECK(table->indexOfRow(table->headerRow()) == table->headerIndex);
    FUZZ_CHECK(RosterSheet::findHeader(*table) == table->headerIndex);

    // The pool the suggested columns make of it: every entry has text, one group each.
    Roster::Source source = RosterSheet::firstChoice(*table);
    source.kind = what.kind;
    if (source.textColumns.isEmpty())
        source.textColumns = {0};
    const RosterSheet::Pool pool = RosterSheet::poolOf(*table, source);
    if (!pool.error.isEmpty()) {
        FUZZ_CHECK(pool.entries.isEmpty());
        return 0;
    }
    FUZZ_CHECK(pool.entries.size() <= table->rows.size() - 1 - table->headerIndex);
    FUZZ_CHECK(pool.header == table->header());
    FUZZ_CHECK(pool.groups.size() == pool.entries.size());
    for (const QString &entry : pool.entries)
        FUZZ_CHECK(!entry.trimmed().isEmpty());
    return 0;
}

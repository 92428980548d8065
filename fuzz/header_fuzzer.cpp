// The header of any sheet, read as a CSV: found among the first rows with someone below it, the
// first of those that fill three quarters of the fullest one's cells; any of them taken as the
// header instead makes a pool of the rows below it alone, and a choice kept for it finds it again.
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "roster/roster_choices.h"
#include "roster/roster_sheet.h"

namespace {

qsizetype filled(const RosterSheet::Table &table, qsizetype row)
{
    qsizetype n = 0;
    for (const QString &cell : table.cells(row))
        n += cell.trimmed().isEmpty() ? 0 : 1;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto table = RosterSheet::readTable(bytes, Roster::Source::Kind::Csv, -1, nullptr);
    if (!table)
        return 0;
    const int found = table->headerIndex;
    FUZZ_CHECK(found >= 0 && found < table->rows.size() - 1);
    FUZZ_CHECK(table->rowNumbers[found] <= RosterSheet::kHeaderSearchRows || found == 0);
    qsizetype most = 0;
    qsizetype candidates = 0;
    for (; candidates < table->rows.size() - 1 && candidates < RosterSheet::kHeaderSearchRows &&
           table->rowNumbers[candidates] <= RosterSheet::kHeaderSearchRows;
         ++candidates)
        most = std::max(most, filled(*table, candidates));
    for (qsizetype r = 0; r < candidates && r <= found; ++r)
        FUZZ_CHECK(r < found ? 4 * filled(*table, r) < 3 * most
                             : 4 * filled(*table, r) >= 3 * most);

    static QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    for (int header = 0; header <= found; ++header) {
        table->headerIndex = header;
        Roster::Source source = RosterSheet::firstChoice(*table);
        source.kind = Roster::Source::Kind::Csv;
        source.textColumns = {0};
        const RosterSheet::Pool pool = RosterSheet::poolOf(*table, source);
        FUZZ_CHECK(pool.header == table->header());
        FUZZ_CHECK(pool.entries.size() + header < table->rows.size());
        if (header == found && pool.error.isEmpty() && table->rows.size() < 100 &&
            RosterChoices::rememberColumns(programDir, table->header(), source)) {
            const auto kept = RosterChoices::rememberedColumns(programDir, *table);
            FUZZ_CHECK(kept.has_value());
            FUZZ_CHECK(table->indexOfRow(kept->headerRow) >= 0);
        }
    }
    return 0;
}

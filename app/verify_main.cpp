// lumora-verify: checks an event's record for a notary or an auditor.
//   lumora-verify [--code HEX] [--roster-sha256 HEX] [--rules-sha256 HEX] [--commitment HEX]
//                 [--export-pool FILE] <results file> [roster]
//   lumora-verify --fingerprint <roster file>
//   lumora-verify --sheet-text <sheet file>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/program_directory.h"
#include "platform/text_codec.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "roster/sheet_text.h"

namespace {

// Writes each report line as UTF-8 bytes plus a newline straight to stdout, flushes, and hands
// back the outcome's exit code as the process's status.
int print(const Verify::Outcome &outcome)
{
    for (const QString &line : outcome.report) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fflush(stdout);
    return outcome.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program's own name is dropped, so args holds only what the user typed.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // The two single-purpose modes need exactly two arguments; "--fingerprint" with anything more
    // falls through to the option loop, where it is an unknown flag and ends in the usage text.
    if (args.size() == 2 && args[0] == QStringLiteral("--fingerprint"))
        return print(
            Verify::fingerprint(args[1], Roster::poolEntries,
                                ProgramDirectory::withSeparator(ProgramDirectory::path())));
    if (args.size() == 2 && args[0] == QStringLiteral("--sheet-text")) {
        // A sheet no roster could come near; the reader bounds what it unpacks.
        constexpr qint64 kMaxSheetBytes = 2LL * 1024 * 1024 * 1024;
        // The read is capped at 2 GiB; a file that cannot be read gives exit code 2 and names the
        // path.
        const std::optional<QByteArray> bytes = TextCodec::readRegularFile(args[1], kMaxSheetBytes);
        if (!bytes)
            return print({2, {QStringLiteral("无法读取名单文件：") + args[1]}});
        const SheetText::Listing listing = SheetText::of(*bytes, args[1]);
        return print({listing.exitCode, listing.lines});
    }
    Verify::Options options;
    QStringList files;
    bool understood = true;
    for (qsizetype k = 0; k < args.size() && understood; ++k) {
        const QString &arg = args[k];
        // value points at the Options field this flag fills, or is null for any other argument.
        QString *value = arg == QStringLiteral("--code")            ? &options.code
                         : arg == QStringLiteral("--roster-sha256") ? &options.rosterSha256
                         : arg == QStringLiteral("--rules-sha256")  ? &options.rulesSha256
                         : arg == QStringLiteral("--commitment")    ? &options.commitment
                         : arg == QStringLiteral("--export-pool")   ? &options.exportPool
                                                                    : nullptr;
        // A known flag takes the next argument as its value, and a repeated flag keeps the last
        // one; a known flag at the very end has no value, so it reaches the "--" branch and makes
        // the line not understood.
        if (value && k + 1 < args.size()) {
            *value = args[++k];
        } else if (arg.startsWith(QStringLiteral("--"))) {
            understood = false;
        } else {
            // Any argument not starting with "--" is a file, kept in order: the results file
            // first, an optional roster second.
            files.append(arg);
        }
    }
    if (understood && (files.size() == 1 || files.size() == 2)) {
        // With one file, value(1) yields an empty path, so "--code abc r.txt" verifies r.txt with
        // no roster.
        options.rosterPath = files.value(1);
        return print(Verify::verifyEvent(files[0], options, Roster::poolEntries));
    }
    // Reached on an unknown flag, no file or three or more files; prints the usage with exit code
    // 2.
    return print(
        {2,
         {QStringLiteral("用法：lumora-verify [--code 记录校验码] [--roster-sha256 名单指纹] "
                         "[--rules-sha256 规则指纹] [--commitment 承诺码] [--export-pool 导出文件] "
                         "<中奖名单文件> [名单文件]"),
          QStringLiteral("      lumora-verify --fingerprint <名单文件>"),
          QStringLiteral("      lumora-verify --sheet-text <名单表格>")}});
}

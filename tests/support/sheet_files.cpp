#include "support/sheet_files.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include "platform/text_codec.h"

namespace SheetFiles {

namespace {

void writeRows(lxw_worksheet *sheet, const QList<QStringList> &rows, const Options &options)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            if (text.isEmpty())
                continue;
            const bool leadingZero =
                text.size() > 1 && text.startsWith(u'0') && !text.contains(u'.');
            if (options.numbersAsNumbers && !leadingZero && number.match(text).hasMatch())
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), text.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                       nullptr);
        }
    }
}

} // namespace

QByteArray writeXlsx(const QString &path, const QList<QStringList> &rows, const Options &options)
{
    lxw_workbook_options bookOptions{};
    bookOptions.constant_memory = options.inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &bookOptions);
    writeRows(workbook_add_worksheet(book, "名单"), rows, options);
    for (const QString &name : options.moreSheets)
        writeRows(workbook_add_worksheet(book, name.toUtf8().constData()), rows, options);
    if (workbook_close(book) != LXW_NO_ERROR)
        return QByteArray();
    return TextCodec::readFile(path).value_or(QByteArray());
}

QList<QStringList> staff(int count, int outsourcedEvery)
{
    QList<QStringList> rows{{QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                             QStringLiteral("类别")}};
    for (int k = 1; k <= count; ++k) {
        rows.append({QString::number(1000 + k), QStringLiteral("员工%1").arg(k),
                     QStringLiteral("部门%1").arg(k % 5),
                     k % outsourcedEvery == 0 ? QStringLiteral("外包") : QStringLiteral("正式")});
    }
    return rows;
}

} // namespace SheetFiles

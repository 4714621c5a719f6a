/*
 * Collects a sheet's settings in memory and replays them into a workbook through libxlsxwriter.
 * The setters only record values, keyed by row or column, so they may be called in any order and a
 * later value replaces an earlier one. Save builds a new workbook from that record on each call
 * and keeps the record, so the same object can be saved again. The first library error ends the
 * writing, and its text becomes ErrorString.
 */
#include "foundation/xlsx_sheet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tlx {

namespace {

constexpr int kMaxSheetNameLength = 31;

QString LxwText(lxw_error AError) { return QString::fromUtf8(lxw_strerror(AError)); }

} // namespace

QString TXlsxSheetWriter::ValidSheetName(const QString &AName)
{
    // One element is one code point here, so the cut at 31 cannot split a surrogate pair.
    QList<uint> chars = AName.toUcs4();
    for (uint &c : chars)
        if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\')
            c = '-';
    if (chars.size() > kMaxSheetNameLength)
        chars.resize(kMaxSheetNameLength);
    // Tested after the cut, because shortening can bring an apostrophe to the end: if the 31st of
    // 40 characters is one, it becomes '_'. The swap keeps the length.
    if (!chars.isEmpty() && chars.first() == '\'')
        chars.first() = '_';
    if (!chars.isEmpty() && chars.last() == '\'')
        chars.last() = '_';
    const QString result = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size());
    return result.isEmpty() ? QStringLiteral("Sheet1") : result;
}

void TXlsxSheetWriter::SetSheetName(const QString &AName) { FSheetName = ValidSheetName(AName); }

void TXlsxSheetWriter::SetColumnWidth(int ACol, double AWidth)
{
    // A negative index is dropped silently; the casts in Save would turn it into a huge unsigned
    // one.
    if (ACol >= 0)
        FColumnWidths.insert(ACol, AWidth);
}

void TXlsxSheetWriter::SetRowBold(int ARow)
{
    if (ARow >= 0)
        FBoldRows.insert(ARow);
}

void TXlsxSheetWriter::WriteText(int ARow, int ACol, const QString &AText)
{
    if (ARow >= 0 && ACol >= 0)
        FCells.insert({ARow, ACol}, AText);
}

bool TXlsxSheetWriter::Save(const QString &AFileName)
{
    FErrorString.clear();
    const QFileInfo target(AFileName);
    // Beside the target, so that the rename stays within one file system.
    const QString temp = target.absolutePath() + QStringLiteral("/.")
                         + target.fileName()
                         + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());

    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *workbook = workbook_new_opt(tempName.constData(), &options);
    if (!workbook) {
        FErrorString = QStringLiteral("cannot create the workbook");
        return false;
    }
    const QByteArray sheetName = FSheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!sheet) {
        FErrorString = QStringLiteral("the sheet name \"%1\" is not accepted").arg(FSheetName);
        // Closing frees the workbook but also writes it out, so the temporary file is removed only
        // afterwards.
        workbook_close(workbook);
        QFile::remove(temp);
        return false;
    }
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    lxw_error error = LXW_NO_ERROR;
    for (auto it = FColumnWidths.cbegin(); it != FColumnWidths.cend() && !error; ++it)
        error = worksheet_set_column(sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(), nullptr);
    QList<int> boldRows = FBoldRows.values();
    std::sort(boldRows.begin(), boldRows.end());
    for (int row : boldRows) {
        if (error)
            break;
        error = worksheet_set_row(sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, bold);
    }
    // The map runs by row, then by column. A text over the format's limit of 32,767 characters
    // stops the loop and fails the whole save.
    for (auto it = FCells.cbegin(); it != FCells.cend() && !error; ++it) {
        const QByteArray text = it.value().toUtf8();
        // A cell keeps its own style; the bold of its row is given to it too,
        // as the spreadsheet program does when a whole row is made bold.
        error = worksheet_write_string(sheet, lxw_row_t(it.key().first), lxw_col_t(it.key().second),
                                       text.constData(), FBoldRows.contains(it.key().first) ? bold : nullptr);
    }
    // Called even after an error, since this is what frees the workbook. Its own error is reported
    // only when no earlier one exists.
    const lxw_error closeError = workbook_close(workbook);
    if (error || closeError) {
        FErrorString = LxwText(error ? error : closeError);
        QFile::remove(temp);
        return false;
    }
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // errno is read before QFile::remove, which may change it.
        FErrorString = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace tlx

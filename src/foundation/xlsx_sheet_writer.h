#pragma once
// One worksheet written as an ".xlsx" file (the counterpart of the
// spreadsheet program's automation): the sheet's name, column widths, bold
// rows and text cells are collected first and written in one go by Save.
// Save writes beside the target and renames, so a failed save leaves no
// partial file and an existing file is only replaced by a complete one.
// Used by the statistics export and the fiscal log's export. Not shared
// between threads; any thread may own one.

#include <QMap>
#include <QSet>
#include <QString>

namespace tlx {

class TXlsxSheetWriter
{
public:
    // A name the spreadsheet accepts: the characters [ ] : * ? / \ become
    // '-', an apostrophe that would begin or end the name becomes '_', at
    // most 31 characters are kept; an empty name gives "Sheet1".
    static QString ValidSheetName(const QString &AName);

    // Stored as ValidSheetName(AName).
    void SetSheetName(const QString &AName);
    QString SheetName() const { return FSheetName; }
    // Rows and columns count from 0 (row 0 is the sheet's row 1). AWidth is
    // in characters of the default font.
    void SetColumnWidth(int ACol, double AWidth);
    void SetRowBold(int ARow);
    void WriteText(int ARow, int ACol, const QString &AText);

    // False with ErrorString() set when the file could not be written.
    bool Save(const QString &AFileName);
    QString ErrorString() const { return FErrorString; }

private:
    QString FSheetName = QStringLiteral("Sheet1");
    QMap<int, double> FColumnWidths;
    QSet<int> FBoldRows;
    QMap<QPair<int, int>, QString> FCells;
    QString FErrorString;
};

} // namespace tlx

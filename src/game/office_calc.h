#pragma once
// What the statistics export needs of the office suite's spreadsheet: an
// automation object that connects, opens a new spreadsheet document and
// hands out one reusable sheet list, sheet and cell. The office-suite layer
// of the reports implements it and registers its factory with the check
// whether the suite can show a document now; until then there is none and
// the suite counts as not installed. Errors of the automation are raised as
// tlx::Exception. GUI thread only.

#include "foundation/types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tlx {

enum TOOOpenMode : int { oomHidden = 0, oomAsTemplate = 1, oomReadOnly = 2 };
using TOOOpenModeSet = TSmallSet<TOOOpenMode, oomHidden, oomReadOnly>;
// The suite's own numbers of its macro execution modes.
enum TOOMacroMode : int { oommNeverExecute = 0 };

class IOOCalcCell
{
public:
    virtual ~IOOCalcCell() = default;
    virtual void SetAsText(const QString &AText) = 0;
};

class IOOCalcSheet
{
public:
    virtual ~IOOCalcSheet() = default;
    virtual void SetName(const QString &AName) = 0;
    // Column and row from 0; the one reusable cell, owned by the sheet.
    virtual IOOCalcCell &GetCell(int AColumn, int ARow) = 0;
    // Texts of a block whose top left cell is given, row by row, in one call
    // (a short row leaves the rest of its line empty).
    virtual void SetTexts(int AColumn, int ARow, const QList<QStringList> &ARows) = 0;
    // The first AColumns cells of row ARow in bold.
    virtual void SetRowBold(int ARow, int AColumns) = 0;
};

class IOOCalcSheets
{
public:
    virtual ~IOOCalcSheets() = default;
    virtual void SetActiveByIndex(int AIndex) = 0;
    // From 0; the one reusable sheet, owned by the list.
    virtual IOOCalcSheet &GetSheet(int AIndex) = 0;
};

// Freeing it leaves a document it opened open in the suite.
class IOOCalc
{
public:
    virtual ~IOOCalc() = default;
    // True connects (a failure leaves it unconnected, nothing raised);
    // false lets the document go.
    virtual void SetConnect(bool AValue) = 0;
    virtual bool Connect() const = 0;
    // Why the last connect failed, for the log ("" when nobody knows).
    virtual QString ConnectError() const { return QString(); }
    // An empty file name opens a new spreadsheet document.
    virtual void OpenDocument(const QString &AFileName, TOOOpenModeSet AOpenMode, TOOMacroMode AMacroMode) = 0;
    // The sheet list of the open document, owned by the object.
    virtual IOOCalcSheets &Sheets() = 0;
};

// What keeps the office suite from taking an export now; the operator is
// told it in the interface language (game/widgets/office_calc.h).
enum TOfficeSuiteProblem : int {
    ospNone,       // it can
    ospNoSuite,    // no LibreOffice Calc
    ospNoBridge,   // no Python binding of the suite (python3-uno), or no bridge script
    ospNoWindows,  // a suite built without windows, which cannot show a document
    ospNoDisplay,  // no screen to show the document on
    ospNotStarted, // the suite did not start or did not answer
    ospNoDocument, // the suite did not open or fill the document
};

struct TOfficeSuiteState
{
    TOfficeSuiteProblem Problem = ospNone;
    // The technical reason, for the program log.
    QString Reason;
    bool Ok() const { return Problem == ospNone; }
};

using TOOCalcFactory = std::function<std::unique_ptr<IOOCalc>()>;
using TOfficeSuiteCheck = std::function<TOfficeSuiteState()>;
// Registered by the office-suite layer (an empty one unregisters), with the
// check whether the suite can show a document now (none: it can).
void SetOOCalcFactory(TOOCalcFactory AFactory, TOfficeSuiteCheck ACheck = {});
// A new automation object, or null when no layer is registered.
std::unique_ptr<IOOCalc> NewOOCalc();
// The registered check; ospNoSuite when no layer is registered.
TOfficeSuiteState OpenOfficeState();
// The office suite is there to export to: a layer is registered and its
// check finds a suite that can show a document.
bool IsOpenOfficeInstalled();

// Steps 3 to 7 of an export into a new spreadsheet document left open for
// the operator: connect, open, name sheet 0 (made valid as the ".xlsx"
// writer does), captions in row 0 (in bold, as the ".xlsx" writer has them)
// and the rows below, one block. Returns what went wrong: ospNotStarted
// when it did not connect, ospNoDocument for any later error, with the
// technical reason.
TOfficeSuiteState ExportTableToOOCalc(const QString &AReportName, const QStringList &ACaptions,
                                      const QList<QStringList> &ARows);
// The ".xlsx" writer is always there.
bool IsExcelInstalled();

} // namespace tlx

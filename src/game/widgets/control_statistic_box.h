#pragma once
// The table view of a statistics store: one row per player, shown while the
// player takes part, sorted by place; its column captions, team discs,
// pop-up menu and the exports of the table to a spreadsheet (an ".xlsx"
// file, or the office suite through its automation layer).
//
// The view implements the store's IStatisticBoxView: the store's notices
// make it read the values under the players lock into its own rows, so
// painting and exporting take no lock. Notices are gathered: however many
// come, the rows are read and repainted at most once per refresh period,
// the first notice after a quiet spell bringing one refresh a period later
// (a re-sort folds into it). Refresh() reads at once, for what the window
// asks itself. GUI thread only. The store must outlive the view.

#include "foundation/intlist.h"
#include "foundation/types.h"
#include "foundation/widgets/control_events.h"
#include "foundation/widgets/custom_control_table.h"
#include "game/control_statistic_box.h"
#include "game/widgets/office_calc.h"

#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

class QAction;
class QUrl;

namespace tlx {

// The columns, in their order.
enum TStatisticColumnType : int {
    ColPlace,
    ColID,
    ColCommandID,
    ColPlayerName,
    ColNaneseniyUron,
    ColPolucheniyUron,
    ColVistrelov,
    ColOstatokOboim,
    ColOstatokPatronov,
    ColTotal_Shots,
    ColAccuracy,
    ColOstatokGizney,
    ColPorageniy,
    ColZahvatovKT,
    ColPopadanijInDravik,
    ColPopadanijBase,
    ColState,
    ColFragov,
    ColEffect
};
inline constexpr int StatisticColumnCount = ColEffect + 1;
using TStatisticColumns = TSmallSet<TStatisticColumnType, ColPlace, ColEffect>;

// The 19 column captions: built in, or the active language's.
class TTreeStatisticSettings
{
public:
    TTreeStatisticSettings();
    // All but the place column's caption from the active language.
    void LoadSettings();
    QString Caption(TStatisticColumnType AColumn) const;

    QString FColPlace;
    QString FColID;
    QString FColCommandID;
    QString FColPlayerName;
    QString FColNaneseniyUron;
    QString FColPolucheniyUron;
    QString FColVistrelov;
    QString FColOstatokOboim;
    QString FColOstatokPatronov;
    QString FColTotal_Shots;
    QString FColAccuracy;
    QString FColOstatokGizney;
    QString FColPorageniy;
    QString FColZahvatovKT;
    QString FColPopadanijInDravik;
    QString FColPopadanijBase;
    QString FColScore;
    QString FColFragov;
    QString FColEffect;
};

// What an export writes: the visible columns, for every row of the view,
// shown or hidden.
using TStatisticExportTable = TExportTable;

// How often a view may re-read its table for the store's notices; 0 leaves
// the timer out, for tests that deliver with RefreshTick().
struct TStatisticViewTimings
{
    int RefreshMs = 100;
};

class TTLXStatisticBoxView : public TCustomControlTable, public IStatisticBoxView
{
    Q_OBJECT
public:
    // Make with TCustomControlTable::Create<TTLXStatisticBoxView>(store, owner).
    explicit TTLXStatisticBoxView(TTLXStatisticBox &AStore, QWidget *AOwner = nullptr,
                                  TStatisticViewTimings ATimings = {});
    ~TTLXStatisticBoxView() override;

    TTLXStatisticBox &Store() const { return FStore; }
    TTreeStatisticSettings &TreeStatisticSettings() { return FTreeStatisticSettings; }
    TVirtualTreeColumn *Column(TStatisticColumnType AColumn) const;
    // The column the rows are sorted by: the score column's index.
    int ColDefaultSortIndex() const { return FColDefaultSortIndex; }

    void UpdateSort();
    void CalcResizeColumns() override;
    void TranslateLang();
    void ShowingColumns(TStatisticColumns AColumns, bool AShow);
    // The identifiers of the selected rows that are shown, in row order.
    void GetPlayerSelected(TIntegerList &AList) const;

    // The row of a player as the view shows it (from the last read).
    QString CellText(int APlayerID, TStatisticColumnType AColumn) const;
    // Players in row order.
    QList<int> RowPlayers() const;
    bool RowShown(int APlayerID) const;

    TStatisticExportTable ExportTable();
    // Asks for the file (OnChooseExportFile), writes it and opens it; false
    // when nothing was written (the operator has been told why).
    bool ExportToExcel(const QString &AReportName);
    // Writes AFileName without asking; a failure is shown.
    bool ExportToExcelFile(const QString &AReportName, const QString &AFileName);
    bool ExportToOpenOffice(const QString &AReportName);

    // Sender: this view; its selected players are to be printed.
    TNotifyEvent OnPrintIndividualStatistic;
    // The file the export goes to; the default asks with a save dialog. An
    // empty name cancels.
    std::function<QString(const QString &ASuggestedName)> OnChooseExportFile;
    // Opens the written file; the default hands it to the desktop.
    std::function<bool(const QUrl &AUrl)> OnOpenExportedFile;

    QAction *PrintIndividualStatisticAction() const { return FPrintAction; }
    QAction *SelectAllAction() const { return FSelectAllAction; }
    // Fires OnPrintIndividualStatistic when some row is shown and selected.
    void PrintIndividualStatistic();

    // Reads, sorts and repaints now; a refresh the notices asked for is
    // then no longer due.
    void Refresh();
    // A notice came and its refresh has not run yet.
    bool RefreshPending() const { return FChangedPending || FSortPending; }
    // What the refresh timer does: the refresh the notices asked for, if any.
    void RefreshTick();
    const TStatisticViewTimings &Timings() const { return FTimings; }

    // IStatisticBoxView: gathered, see above.
    void StatisticChanged() override;
    void StatisticUpdateSort() override;

protected:
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(int)); }
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2, int Column,
                              int &Result) override;
    void TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                         THeaderPaintElements &Elements) override;
    void TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                    THeaderPaintElements Elements) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                int Column, const QRect &CellRect) override;
    // Stripes count the shown rows only.
    void TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                 int Column, TVTCellPaintMode CellPaintMode, const QRect &CellRect,
                                 QRect &ContentRect) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct TRow
    {
        bool Used = false;
        // Among the shown rows, from 0.
        int ShownIndex = 0;
        int Place = 0;
        int Command = 0;
        std::array<QString, StatisticColumnCount> Texts;
    };

    // Reads every row under the players lock.
    void ReadRows();
    void ApplyRowsShown();
    void ScheduleRefresh();
    void Reload(bool ASort);
    int NodePlayer(PVirtualNode ANode) const;

    TTLXStatisticBox &FStore;
    TTreeStatisticSettings FTreeStatisticSettings;
    std::array<TVirtualTreeColumn *, StatisticColumnCount> FColumns{};
    int FColDefaultSortIndex = ColState;
    std::array<TRow, StatisticPlayerCount + 1> FRows;
    QAction *FPrintAction = nullptr;
    QAction *FSelectAllAction = nullptr;
    TStatisticViewTimings FTimings;
    QTimer FRefreshTimer;
    bool FChangedPending = false;
    bool FSortPending = false;
};

// Wraps a caption into at most two lines, split at the blank that makes the
// block narrowest.
QStringList WrapStatisticCaption(const QString &ACaption, const QFontMetrics &AMetrics);
// The team names of the exports: "1".."4" become "Red", "Blue", "Yellow",
// "Green"; other texts stay.
QString ExportTeamText(const QString &ATeamText);

} // namespace tlx

#pragma once
// The general report of one statistics store (the current game or all
// games): team blocks, nominations, the players' table and the who-hit-whom
// grid, laid out by "Reports/ReportGeneralStatistic.fr3".
//
// GetPrintReportGeneralStatistic() is the entry object (GUI thread). Its
// PreparePrint copies the language texts and the profile values, fires the
// begin event, and prepares on TPrepareReportThread, which reads the store
// only under the store's locks, one at a time. The end event is posted to
// the GUI thread; a new PreparePrint or the entry's end interrupts a
// preparation under way and joins it. A failure shows its text as an error
// after the end event; ShowPrint then opens nothing.

#include "foundation/thread.h"
#include "foundation/types.h"
#include "reports/report_engine.h"

#include <QImage>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tlx {

class TCustomLang;
class TTLXStatisticBox;

// ---- Cross statistics ------------------------------------------------------------

enum TTypeCrossCell : int {
    TccNone = 0,
    TccHeader = 1,
    TccID = 2,
    TccSumRow = 3,
    TccSumCol = 4,
    TccClear = 5,
    TccValue = 6,
    TccName = 7
};

class TCrossStatisticTable;

// Colours are 0x00BBGGRR values.
class TCrossStatisticCell
{
public:
    explicit TCrossStatisticCell(TCrossStatisticTable *ATable) : FCrossStatisticTable(ATable) {}

    TTypeCrossCell TypeCrossCell = TccNone;
    QString Value;
    quint32 ColorCell = 0xC0C0C0;
    quint32 FontColorCell = 0;
    int FontStyle = 0;
    // The row or column a sum cell adds up.
    int Row = -1;
    int Col = -1;
    int ID = 0;
    bool NotShow = false;

    // A sum cell adds its row or column; others stay.
    void Calc();
    // The heat colour of a value cell.
    void PrepareCellColor();

private:
    TCrossStatisticTable *FCrossStatisticTable;
};

struct TCrossStatisticPlayer
{
    int PlayerID = 0;
    TTLXCommandType CommandType = CtNone;
    QString PlayerName;
    // The hits on player n at index n - 1.
    TArray127Integer Shots_number_IDs{};
};

// A grid of 26 rows by 27 columns, addressed from 1: the header row, one
// row per player (at most 24, in the order added) and the row of sums.
class TCrossStatisticTable
{
public:
    static constexpr int RowCount = 26;
    static constexpr int ColCount = 27;
    static constexpr int MaxPlayers = 24;

    // APlayerNameCaption: the header of the names' column.
    explicit TCrossStatisticTable(const QString &APlayerNameCaption);

    // Ignored once 24 players are in.
    void Add(int APlayerID, TTLXCommandType ACommandType, const QString &APlayerName,
             const TArray127Integer &AShots_number_IDs);
    void CreateTable();
    // ARow 1..26, ACol 1..27; outside raises EListError.
    TCrossStatisticCell &GetCrossStatisticCell(int ARow, int ACol);
    int PlayerCount() const { return int(FPlayers.size()); }
    const TCrossStatisticPlayer &Player(int AIndex) const { return FPlayers.at(AIndex); }
    // The smallest and largest count in the grid, -1 while none.
    int MinValue = -1;
    int MaxValue = -1;

private:
    void InitCells();
    void CalcCells();

    std::vector<std::vector<std::unique_ptr<TCrossStatisticCell>>> FTableData;
    std::vector<TCrossStatisticPlayer> FPlayers;
    QString FPlayerNameCaption;
};

// ---- Texts ------------------------------------------------------------------------

// The report's texts and the profile values it prints, copied on the GUI
// thread before the preparation starts.
class TReportSettings
{
public:
    TReportSettings() { SetDefaults(); }
    // The built-in Russian texts.
    void SetDefaults();
    // The active language's texts and the profile's company values.
    void LoadSettings();

    QString CommandRedLabel, CommandBlueLabel, CommandYellowLabel, CommandGreenLabel;
    QString StatistigGameFromData;
    QString StatisticLabelScores;
    QString StatisticTypeName1, StatisticTypeCaption1;
    QString StatisticTypeName2, StatisticTypeCaption2;
    QString StatisticTypeName3, StatisticTypeCaption3;
    QString StatisticCrossStatistics1, StatisticCrossStatistics2;
    QString TableColumnID, TableColumnPlayerName, TableColumnScore, TableColumnShots, TableColumnHits,
        TableColumnFrags, TableColumnAccuracy, TableColumnCaptures, TableColumnHitTaken, TableColumnDeaths;
    QString GetStatisticPlayerTypeCaption(TTLXStatisticPlayerType AType) const { return FCaptions[AType]; }
    QString GetStatisticPlayerTypeDesc(TTLXStatisticPlayerType AType) const { return FDescs[AType]; }
    void SetStatisticPlayerType(TTLXStatisticPlayerType AType, const QString &ACaption, const QString &ADesc)
    {
        FCaptions[AType] = ACaption;
        FDescs[AType] = ADesc;
    }
    // Other language texts the report prints.
    QString CrossPlayerNameCaption;
    QString RankValueTypeDescription, RankSportTypeDescription;
    // The profile.
    QString CompanyName, CompanySite, CompanyPhone, CompanyLogo_Header, CompanyLogo_Bottom;

private:
    std::array<QString, StatisticPlayerTypeCount> FCaptions;
    std::array<QString, StatisticPlayerTypeCount> FDescs;
};

// The nomination names N of the dataset fields and pictures, by
// TTLXStatisticPlayerType.
QString StatisticPlayerTypeName(TTLXStatisticPlayerType AType);
// A nomination's caption and description in ALang; empty for no nomination.
QString StatisticPlayerTypeCaption(TTLXStatisticPlayerType AType, const TCustomLang &ALang);
QString StatisticPlayerTypeDescription(TTLXStatisticPlayerType AType, const TCustomLang &ALang);

// ---- The report ---------------------------------------------------------------------

// The report of one preparation: its report object, datasets and built-in
// pictures. Made on the GUI thread, then used by the preparation thread
// alone until the end event.
class TfrmReportGeneralStatistic
{
public:
    TfrmReportGeneralStatistic();
    ~TfrmReportGeneralStatistic();
    TfrmReportGeneralStatistic(const TfrmReportGeneralStatistic &) = delete;
    TfrmReportGeneralStatistic &operator=(const TfrmReportGeneralStatistic &) = delete;

    TTLXRankCalcType RankCalcType() const { return FTLXRankCalcType; }
    void SetRankCalcType(TTLXRankCalcType AValue) { FTLXRankCalcType = AValue; }
    TReportSettings &ReportSettings() { return *FReportSettings; }
    TReport &Report() { return frxReport1; }
    TReportDataset &PlayersDataset() { return ADODataSet1; }
    TReportDataset &GeneralDataset() { return dbsADOGeneral; }
    TCrossStatisticTable *CrossStatisticTable() const { return FCrossStatisticTable.get(); }

    // Loads the template, fills the datasets, builds the blocks and the
    // grid, prepares the pages. Raises on failure.
    void Initialize(TTLXStatisticBox &AStatisticBox);
    // Asked between the steps; true ends Initialize with EReportError.
    std::function<bool()> Terminated;

    // The modal preview of the prepared pages.
    void ShowPrint();

    static QString ReportFileName();

private:
    void checkTerminated();
    void FillGeneralDataset();
    void FillPlayersDataset();
    void BuildCommandBlocks();
    void LoadNominationPictures();
    void BuildCrossStatistics();
    QString GetCommandLabel(TTLXCommandType ACommand) const;

    TTLXStatisticBox *FStatisticBox = nullptr;
    TTLXRankCalcType FTLXRankCalcType = rctSport;
    std::unique_ptr<TReportSettings> FReportSettings;
    std::unique_ptr<TCrossStatisticTable> FCrossStatisticTable;
    TReport frxReport1;
    TReportDataset ADODataSet1{QStringLiteral("frxDBDataset1")};
    TReportDataset dbsADOGeneral{QStringLiteral("frxDBGeneral")};
    std::array<TReportDataset, 4> dbsCommandList{
        TReportDataset(QStringLiteral("frxCommand1_List")), TReportDataset(QStringLiteral("frxCommand2_List")),
        TReportDataset(QStringLiteral("frxCommand3_List")), TReportDataset(QStringLiteral("frxCommand4_List"))};
    QByteArray imgCompanyLogo_Header;
    QByteArray imgCompanyLogo_Bottom;
    std::array<QImage, 4> TemplateCommandBlock_Logo;
    QImage TemplateCup;
    QImage TemplateBaseDestroy;
};

class TPrintReportGeneralStatistic;

// Prepares one report once, then waits paused until its owner finishes it.
class TPrepareReportThread : public TCustomThread
{
    Q_OBJECT
public:
    TPrepareReportThread(TfrmReportGeneralStatistic &AReport, TTLXStatisticBox &AStatisticBox,
                         TPrintReportGeneralStatistic *AEntry, int AGeneration);
    ~TPrepareReportThread() override;

    // Asks the preparation to stop at its next step.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated.load(); }
    // Empty after a preparation that worked.
    QString Failure() const;

protected:
    void DoExecute() override;

private:
    TfrmReportGeneralStatistic &FReportGeneralStatistic;
    TTLXStatisticBox &FStatisticBox;
    TPrintReportGeneralStatistic *FPrintReportGeneralStatistic;
    int FGeneration;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FDone{false};
    QString FFailure;
};

class TPrintReportGeneralStatistic : public QObject
{
    Q_OBJECT
public:
    TPrintReportGeneralStatistic();
    ~TPrintReportGeneralStatistic() override;

    using TBeginPrepareReportEvent = std::function<void(TPrintReportGeneralStatistic *Sender)>;
    using TEndPrepareReportEvent = std::function<void(TPrepareReportThread *Sender)>;
    TBeginPrepareReportEvent OnBeginPrepareReport;
    TEndPrepareReportEvent OnEndPrepareReport;

    void PreparePrint(TTLXStatisticBox *AStatisticBox);
    // The preview of the last preparation that worked; nothing otherwise.
    void ShowPrint();
    // Interrupts and joins a preparation under way; its end event is
    // dropped.
    void StopPreparation();

    TfrmReportGeneralStatistic *ReportGeneralStatistic() const { return FReportGeneralStatistic.get(); }
    TTLXStatisticBox *StatisticBox() const { return FStatisticBox; }
    // A preparation started and its end event has not come yet.
    bool Preparing() const { return FPrepareReportThread != nullptr && !FEnded; }

private:
    friend class TPrepareReportThread;
    void PrepareDone(int AGeneration);

    std::unique_ptr<TPrepareReportThread> FPrepareReportThread;
    std::unique_ptr<TfrmReportGeneralStatistic> FReportGeneralStatistic;
    TTLXStatisticBox *FStatisticBox = nullptr;
    int FGeneration = 0;
    bool FEnded = true;
    bool FPrepared = false;
};

TPrintReportGeneralStatistic *GetPrintReportGeneralStatistic();
// Ends a preparation under way and frees the entry object (shut-down).
void FreePrintReportGeneralStatistic();

} // namespace tlx

#pragma once
// The personal report: one page per selected player of a statistics store,
// laid out by "Reports/ReportIndividualStatistic.fr3" over the dataset
// "frxPlayersDataSet" (one row per player, in the order given) and the
// company dataset. It runs through TManagerReports, so everything happens
// on the GUI thread; the store is read under its locks, one at a time.

#include "foundation/intlist.h"
#include "reports/report_general_data_module.h"

namespace tlx {

class TTLXStatisticBox;

class TReportIndividualStatisticDataModule : public TReportGeneralDataModule
{
public:
    explicit TReportIndividualStatisticDataModule(TManagerReports *AManagerReports);

    // A copy of the players to print, in print order.
    void SetPlayerList(const TIntegerList &APlayerList);
    const TIntegerList &PlayerList() const { return FPlayerList; }
    TReportDataset &PlayersDataSet() { return ADOPlayersDataSet; }

    QString GetReportFileName() const override { return QStringLiteral("ReportIndividualStatistic.fr3"); }

    // The store the rows come from (the runner's).
    TTLXStatisticBox *StatisticBox() const;

protected:
    // A player without a team raises "Not define command type.".
    void FillDatasets() override;

private:
    void fillPlayer(TTLXStatisticBox &ABox, int APlayerID);

    TReportDataset ADOPlayersDataSet{QStringLiteral("frxPlayersDataSet")};
    TIntegerList FPlayerList;
};

class TManagerIndividualPlayerStatisticReports : public TManagerReports
{
    Q_OBJECT
public:
    using TManagerReports::TManagerReports;

    TTLXStatisticBox *StatisticBox() const { return FStatisticBox; }
    void SetStatisticBox(TTLXStatisticBox *ABox) { FStatisticBox = ABox; }

protected:
    std::unique_ptr<TReportGeneralDataModule> CreateReportDataModule() override;

private:
    TTLXStatisticBox *FStatisticBox = nullptr;
};

// "1.333%" of 4/3: the value in the locale's notation, cut to five
// characters, and "%".
QString FormatKDR(float AKDR);

} // namespace tlx

// The personal report through the report runner: its rows, badges,
// victims and offenders, its failures, and its pages.
#include "reports/report_individual_statistic_data_module.h"

#include "support_report_fixture.h"

#include <QLocale>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Sets the place and total score of the team itself, which are stored apart from its players'
// values. They reach the report as TeamPlaceNumber and TeamScoreNumber.
void setTeam(TTLXStatisticBox &ABox, TTLXCommandType ATeam, int APlace, int AScore)
{
    // The lock is a named local, so it lasts until the function returns and both writes fall
    // inside it. An unnamed temporary would be gone before the first write.
    TStatisticCommandsLocker lock(ABox);
    ABox.GetCommandStatisticParam(ATeam, cspPlace).SetAsInteger(APlace);
    ABox.GetCommandStatisticParam(ATeam, cspTotalScore).SetAsInteger(AScore);
}

// APlayer is the one who was hit and AShooter the one who hit. The shooter's name is stored next
// to the count, so the shooter need not be in the box: fillPlayerThree never adds player 7, yet
// the report still shows "Seven".
void setFromHits(TTLXStatisticBox &ABox, int APlayer, int AShooter, int ACount, const QString &AName)
{
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParamList(APlayer).GetShotsNumberFromPlayer(AShooter).SetAsInteger(ACount);
    ABox.GetPlayerStatisticParamList(APlayer).GetShotsNumberFromPlayerName(AShooter).SetAsString(AName);
}

// Player 3 (red) hit players 9, 4 and 7 five, five and two times and was
// hit by 7 once.
void fillPlayerThree(TTLXStatisticBox &ABox)
{
    AddPlayer(ABox, 3, CtRed, QStringLiteral("Three"), 2);
    SetValue(ABox, 3, pspCommandName, QStringLiteral("Reds"));
    SetValue(ABox, 3, pspScenariyName, QStringLiteral("Sniper"));
    SetValue(ABox, 3, pspScore, 120);
    SetValue(ABox, 3, pspAccuracy, 37);
    SetValue(ABox, 3, pspKDR, 4.0f / 3.0f);
    SetValue(ABox, 3, pspPlaceInCommand, 1);
    // Player 9 is entered before player 4 with the same count, so a report that merely kept the
    // order of entry would fail the test of the victims' order.
    SetHits(ABox, 3, 9, 5, QStringLiteral("Nine"));
    SetHits(ABox, 3, 4, 5, QStringLiteral("Four"));
    SetHits(ABox, 3, 7, 2, QStringLiteral("Seven"));
    setFromHits(ABox, 3, 7, 1, QStringLiteral("Seven"));
    setTeam(ABox, CtRed, 1, 300);
}

// Ties a report manager to a statistics box and records its callbacks. The callbacks capture this,
// so a runner must stay where it was built and not be copied or moved. The box is handed over by
// address, so each test declares it before the runner and it is destroyed after it.
class TRunner
{
public:
    explicit TRunner(TTLXStatisticBox &ABox)
    {
        Manager.SetStatisticBox(&ABox);
        Manager.OnBeginReportPrepare = [this](TManagerReports *) {
            Events << QStringLiteral("begin");
            Enabled = false;
        };
        Manager.OnEndReportPrepare = [this](TManagerReports *) {
            Events << QStringLiteral("end");
            Enabled = true;
        };
        // Runs within each accepted Print, before the begin event, and copies Players into the new
        // data module. A test must therefore set Players before it calls Print; later changes
        // count only for the next Print.
        Manager.OnPreparePrint = [this](TManagerReports *, TReportGeneralDataModule *AModule) {
            Events << QStringLiteral("prepare print");
            Module = dynamic_cast<TReportIndividualStatisticDataModule *>(AModule);
            TIntegerList list;
            for (int id : Players)
                list.Add(id);
            Module->SetPlayerList(list);
        };
    }
    // Print and wait for the steps to run.
    void PrintAndWait(TFakeReportPlatform &APlatform)
    {
        // Taken before printing so that one test can print several times. An accepted print must
        // add exactly one outcome, a preview or an error: in the test of a player without a team
        // the sum goes from 0 to 1 with the error, then from 1 to 2 with the preview.
        const int shown = APlatform.Previews.size() + APlatform.Errors.size();
        Manager.Print();
        // Print returns before the report is done; this wait keeps the event loop turning so that
        // the remaining steps can run.
        QTRY_VERIFY_WITH_TIMEOUT(!Manager.Busy(), 30000);
        QCOMPARE(APlatform.Previews.size() + APlatform.Errors.size(), shown + 1);
    }
    TManagerIndividualPlayerStatisticReports Manager;
    // Borrowed from the manager and replaced at each accepted Print. Read it before Finish, after
    // which the manager no longer has a module.
    TReportIndividualStatisticDataModule *Module = nullptr;
    QList<int> Players;
    QStringList Events;
    // Stands for the state of the window: off from the begin event until the end event, which must
    // also come when the report fails.
    bool Enabled = true;
};

} // namespace

class TestReportIndividualStatisticDataModule : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one. Tests
    // delete a badge and the template from the home, and pdfHasAPagePerPlayer, which runs later,
    // needs both, so every run has to start from a complete home.
    void init()
    {
        // Fixes the default locale, so that numbers formatted through it have a decimal point
        // whatever the machine's settings.
        QLocale::setDefault(QLocale::c());
        FHome.Begin();
    }
    void cleanup() { FHome.End(); }

    void rowOfAPlayer();
    void victimsByCountThenNumber();
    void eightNominationsGiveSixBadges();
    void aMissingBadgeLeavesItsPlaceToTheNext();
    void kdr_data();
    void kdr();
    void companyLogo_data();
    void companyLogo();
    void playerWithoutTeamShowsTheErrorAndEnablesTheWindow();
    void printReplacesTheDataModule();
    void missingTemplate();
    void pdfHasAPagePerPlayer();

private:
    TReportHome FHome;
};

void TestReportIndividualStatisticDataModule::rowOfAPlayer()
{
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    TRunner r(box);
    r.Players = {3};
    r.PrintAndWait(FHome.Platform);
    QCOMPARE(r.Events, (QStringList{QStringLiteral("prepare print"), QStringLiteral("begin"), QStringLiteral("end")}));
    TReportDataset &d = r.Module->PlayersDataSet();
    QCOMPARE(d.RecordCount(), 1);
    // Converts to text, so a null field would look like an empty string here. The tests that care
    // about null keep the variant instead.
    auto v = [&d](const char *AField) { return d.Value(0, QLatin1String(AField)).toString(); };
    QCOMPARE(v("PlayerName"), QStringLiteral("Three"));
    QCOMPARE(v("PlayerID"), QStringLiteral("ID 3"));
    QCOMPARE(v("TeamName"), QStringLiteral("Reds"));
    // This caption follows from the team type CtRed, while TeamName above is the free text stored
    // with the player.
    QCOMPARE(v("TeamColor"), QStringLiteral("Красные"));
    QCOMPARE(v("TeamPlaceNumber"), QStringLiteral("1"));
    QCOMPARE(v("TeamScoreNumber"), QStringLiteral("300"));
    QCOMPARE(v("Character"), QStringLiteral("Sniper"));
    QCOMPARE(v("ScorePoints"), QStringLiteral("120"));
    QCOMPARE(v("AccuracyNumber"), QStringLiteral("37%"));
    // The ratio is not multiplied by 100: 4/3 is shown as 1.333%, not as 133.3%.
    QCOMPARE(v("EfficiencyKDRNumber"), QStringLiteral("1.333%"));
    QCOMPARE(v("PlaceInTeamNumber"), QStringLiteral("1"));
    // Differs from the place in the team, which is 1, so swapping the two fields would be noticed.
    QCOMPARE(v("PlaceInGameNumber"), QStringLiteral("2"));
    QCOMPARE(v("Personal"), QStringLiteral("Персональная"));
    QCOMPARE(v("ScoreText"), QStringLiteral("Очки"));
    QCOMPARE(FHome.Platform.Previews, QStringList{QStringLiteral("ReportIndividualStatistic.fr3")});
    QCOMPARE(FHome.Platform.LastPages.size(), 1);
}

void TestReportIndividualStatisticDataModule::victimsByCountThenNumber()
{
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    TRunner r(box);
    r.Players = {3};
    r.PrintAndWait(FHome.Platform);
    TReportDataset &d = r.Module->PlayersDataSet();
    auto v = [&d](const QString &AField) { return d.Value(0, AField); };
    // Players 4 and 9 tie on five hits, so the lower number goes first; player 7 follows with two.
    QCOMPARE(v(QStringLiteral("VictimPlayer1")).toString(), QStringLiteral("Four"));
    QCOMPARE(v(QStringLiteral("VictimPlayer2")).toString(), QStringLiteral("Nine"));
    QCOMPARE(v(QStringLiteral("VictimPlayer3")).toString(), QStringLiteral("Seven"));
    QCOMPARE(v(QStringLiteral("VictimPlayer1Number")).toString(), QStringLiteral("5"));
    QCOMPARE(v(QStringLiteral("VictimPlayer2Number")).toString(), QStringLiteral("5"));
    QCOMPARE(v(QStringLiteral("VictimPlayer3Number")).toString(), QStringLiteral("2"));
    // Only three victims exist, so slots 4 to 9 must be null, both name and count, rather than an
    // empty string or a zero.
    for (int k = 4; k <= 9; ++k) {
        QVERIFY(v(QStringLiteral("VictimPlayer%1").arg(k)).isNull());
        QVERIFY(v(QStringLiteral("VictimPlayer%1Number").arg(k)).isNull());
    }
    // The opposite direction: those who hit player 3, as entered by setFromHits.
    QCOMPARE(v(QStringLiteral("InsulterPlayer1")).toString(), QStringLiteral("Seven"));
    QCOMPARE(v(QStringLiteral("InsulterPlayer1Number")).toString(), QStringLiteral("1"));
    QVERIFY(v(QStringLiteral("InsulterPlayer2")).isNull());
}

void TestReportIndividualStatisticDataModule::eightNominationsGiveSixBadges()
{
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    // Eight nominations for six places. The first six of this list are expected in this order, and
    // the last two, pspRankDeactivator and pspRankTeamSupport, are dropped.
    for (auto rank : {pspRankSnaiper, pspRankBistrij, pspRankHturmovik, pspRankNeujazvimiy, pspRankNeudergimiy,
                      pspRankProfessional, pspRankDeactivator, pspRankTeamSupport})
        SetValue(box, 3, rank, 1);
    TRunner r(box);
    r.Players = {3};
    r.PrintAndWait(FHome.Platform);
    TReportDataset &d = r.Module->PlayersDataSet();
    const QStringList names{QStringLiteral("Снайпер"),    QStringLiteral("Быстрый"),     QStringLiteral("Штурмовик"),
                            QStringLiteral("Неуязвимый"), QStringLiteral("Неудержимый"), QStringLiteral("Профессионал")};
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(d.Value(0, QStringLiteral("NameRank%1").arg(k)).toString(), names[k - 1]);
        QVERIFY(!d.Value(0, QStringLiteral("Rank%1").arg(k)).toByteArray().isEmpty());
    }
    QVERIFY(d.Value(0, QStringLiteral("Rank7")).isNull());
    QVERIFY(d.Value(0, QStringLiteral("NameRank7")).isNull());
    // The badge is the content of the picture file, byte for byte, not a re-encoded image.
    QCOMPARE(d.Value(0, QStringLiteral("Rank1")).toByteArray(),
             ReadAll(FHome.Path() + QStringLiteral("/Images/Statistics/imgSnaiper.png")));
}

void TestReportIndividualStatisticDataModule::aMissingBadgeLeavesItsPlaceToTheNext()
{
    QVERIFY(QFile::remove(FHome.Path() + QStringLiteral("/Images/Statistics/imgSnaiper.png")));
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    SetValue(box, 3, pspRankSnaiper, 1);
    // A value of 2 earns the badge just as 1 does, so the value is not a plain yes-or-no flag.
    SetValue(box, 3, pspRankTeamGamer, 2);
    TRunner r(box);
    r.Players = {3};
    r.PrintAndWait(FHome.Platform);
    TReportDataset &d = r.Module->PlayersDataSet();
    // The nomination without a picture loses its name as well as its image, so the next one moves
    // up to slot 1 and slot 2 stays null.
    QCOMPARE(d.Value(0, QStringLiteral("NameRank1")).toString(), QStringLiteral("Командный игрок"));
    QVERIFY(d.Value(0, QStringLiteral("NameRank2")).isNull());
}

void TestReportIndividualStatisticDataModule::kdr_data()
{
    QTest::addColumn<float>("kdr");
    QTest::addColumn<QString>("text");
    QTest::newRow("four thirds") << 4.0f / 3.0f << QStringLiteral("1.333%");
    QTest::newRow("two") << 2.0f << QStringLiteral("2%");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0%");
    QTest::newRow("a half") << 0.5f << QStringLiteral("0.5%");
    // The fraction is dropped here without rounding up to 12346, although the row for a half keeps
    // its fraction.
    QTest::newRow("large") << 12345.5f << QStringLiteral("12345%");
}

void TestReportIndividualStatisticDataModule::kdr()
{
    QFETCH(float, kdr);
    // Compares with the "text" column of the current row.
    QTEST(FormatKDR(kdr), "text");
}

void TestReportIndividualStatisticDataModule::companyLogo_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fails");
    QTest::newRow("no file") << QByteArray() << false;
    // Read from the source tree because Qt Test builds the rows before it calls init, when the
    // report home does not exist yet.
    QTest::newRow("a PNG file") << ReadAll(QStringLiteral(TLX_SOURCE_DIR "/resources/Images/Statistics/imgKombo.png"))
                                << false;
    QTest::newRow("not a picture") << QByteArray("GIF89a? no") << true;
}

void TestReportIndividualStatisticDataModule::companyLogo()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fails);
    // The setting names a header logo in every row, even when no such file is written. In that
    // case the built-in picture is used and no error is shown.
    GetProfileSettingManager()->SetStatisticCompanyLogo_Header(QStringLiteral("logo.png"));
    if (!file.isEmpty())
        WriteBytes(FHome.Path() + QStringLiteral("/Images/logo.png"), file);
    TTLXCurrStatisticBox box(NoThread());
    // Players stays empty: the logos are in the general dataset, which is filled without any
    // player.
    TRunner r(box);
    r.PrintAndWait(FHome.Platform);
    if (fails) {
        QCOMPARE(FHome.Platform.Errors, QStringList{QStringLiteral("Logo \"") + FHome.Path()
                                                    + QStringLiteral("/Images/logo.png\" is not a PNG picture")});
        return;
    }
    QVERIFY(FHome.Platform.Errors.isEmpty());
    const QByteArray expected =
        file.isEmpty() ? ReportResourcePicture(QStringLiteral("image_company_logo_default_header")) : file;
    QCOMPARE(r.Module->GeneralDataset().Value(0, QStringLiteral("HeaderCompanyLogo")).toByteArray(), expected);
    // Only the header logo was configured, so the footer keeps its own default.
    QCOMPARE(r.Module->GeneralDataset().Value(0, QStringLiteral("FooterCompanyLogo")).toByteArray(),
             ReportResourcePicture(QStringLiteral("image_company_logo_default_bottom")));
}

void TestReportIndividualStatisticDataModule::playerWithoutTeamShowsTheErrorAndEnablesTheWindow()
{
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    AddPlayer(box, 5, CtNone, QStringLiteral("Loner"), 3);
    TRunner r(box);
    // Player 3 is valid and comes first, yet the error for player 5 stops the whole report, so no
    // preview with a single page appears.
    r.Players = {3, 5};
    r.PrintAndWait(FHome.Platform);
    QCOMPARE(r.Events, (QStringList{QStringLiteral("prepare print"), QStringLiteral("begin"), QStringLiteral("end")}));
    QVERIFY(r.Enabled);
    QCOMPARE(FHome.Platform.Errors, QStringList{QStringLiteral("Not define command type.")});
    QVERIFY(FHome.Platform.Previews.isEmpty());

    // The next print works.
    SetValue(box, 5, pspCommand, int(CtGreen));
    r.PrintAndWait(FHome.Platform);
    QCOMPARE(FHome.Platform.Previews.size(), 1);
    QCOMPARE(FHome.Platform.LastPages.size(), 2);
}

void TestReportIndividualStatisticDataModule::printReplacesTheDataModule()
{
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    TRunner r(box);
    r.Players = {3};
    // Calls Print directly, as PrintAndWait would let the first pass run before the second Print.
    r.Manager.Print();
    TReportGeneralDataModule *first = r.Manager.ReportGeneralDataModule();
    // A second Print before the first pass ran drops it: one pass, the
    // second module's.
    r.Players = {3, 3};
    r.Manager.Print();
    // Comparing with the first pointer would prove little, since a new object may receive the
    // address of a destroyed one.
    QVERIFY(r.Manager.ReportGeneralDataModule() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!r.Manager.Busy(), 30000);
    QCOMPARE(r.Events.count(QStringLiteral("begin")), 1);
    QCOMPARE(r.Events.count(QStringLiteral("end")), 1);
    QCOMPARE(FHome.Platform.Previews.size(), 1);
    QCOMPARE(r.Module->PlayerList().Count(), 1); // duplicates are ignored
    Q_UNUSED(first);

    // While the preview is open, Print is refused; after it, it works.
    FHome.Platform.OnPreview = [&r] {
        r.Manager.Print();
        QVERIFY(r.Manager.ReportGeneralDataModule() == r.Module);
    };
    r.PrintAndWait(FHome.Platform);
    // One preview from the earlier pass and one from this print; the refused Print adds none.
    QCOMPARE(FHome.Platform.Previews.size(), 2);
    r.Manager.Finish();
    QVERIFY(!r.Manager.ReportGeneralDataModule());
}

void TestReportIndividualStatisticDataModule::missingTemplate()
{
    const QString path = FHome.Path() + QStringLiteral("/Reports/ReportIndividualStatistic.fr3");
    QVERIFY(QFile::remove(path));
    TTLXCurrStatisticBox box(NoThread());
    TRunner r(box);
    r.PrintAndWait(FHome.Platform);
    // The failure arrives as a message with the full path, and the print still finishes, so
    // PrintAndWait counts it as its one outcome.
    QCOMPARE(FHome.Platform.Errors, QStringList{QStringLiteral("Report file not found \"") + path + u'"'});
    QVERIFY(r.Enabled);
}

void TestReportIndividualStatisticDataModule::pdfHasAPagePerPlayer()
{
    if (!HavePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    TTLXCurrStatisticBox box(NoThread());
    fillPlayerThree(box);
    AddPlayer(box, 9, CtBlue, QStringLiteral("Nine"), 1);
    AddPlayer(box, 4, CtYellow, QStringLiteral("Four"), 3);
    SetValue(box, 3, pspRankSnaiper, 1);
    SetValue(box, 3, pspRankKombo, 1);
    GetProfileSettingManager()->SetStatisticCompanyName(QStringLiteral("Arena Laser"));
    TRunner r(box);
    // Pages are expected as 9, 3, 4, not in ascending order of number.
    r.Players = {9, 3, 4};
    r.PrintAndWait(FHome.Platform);
    // Set the variable to a directory to keep the PDF for viewing; otherwise it goes into the
    // temporary home.
    const QString dir = qEnvironmentVariableIsSet("TLX_KEEP_REPORT_PDF")
                            ? qEnvironmentVariable("TLX_KEEP_REPORT_PDF")
                            : FHome.Path();
    const QString pdf = dir + QStringLiteral("/ReportIndividualStatistic.pdf");
    QVERIFY(RenderToPdf(FHome.Platform.LastPages, pdf));
    QCOMPARE(PdfPages(pdf), 3);
    const QString first = Simplified(PdfText(pdf, 1, 1));
    QVERIFY2(first.contains(QStringLiteral("Персональная статистика Nine ")), qPrintable(first));
    // The spaces on both sides keep a longer number, such as ID 90, from matching.
    QVERIFY2(first.contains(QStringLiteral(" ID 9 ")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("Синие")), qPrintable(first));
    const QString second = Simplified(PdfText(pdf, 2, 2));
    QVERIFY2(second.contains(QStringLiteral("Персональная статистика Three ")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral(" ID 3 ")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Arena Laser")), qPrintable(second));
    // The two badge names stand next to each other in the page text, from slots 1 and 2.
    QVERIFY2(second.contains(QStringLiteral("Снайпер Комбо")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Эффективность (K/D) Отношение фрагов к смертям 1.333%")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Four 5")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Nine 5")), qPrintable(second));
    const QString third = Simplified(PdfText(pdf, 3, 3));
    QVERIFY2(third.contains(QStringLiteral("Персональная статистика Four ")), qPrintable(third));
    QVERIFY2(third.contains(QStringLiteral(" ID 4 ")), qPrintable(third));
}

// Supplies main. The moc file has to be included below because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestReportIndividualStatisticDataModule)
#include "test_report_individual_statistic_data_module.moc"

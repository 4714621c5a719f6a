// The main window starts the general and the personal report, keeps itself
// disabled behind the please-wait window while they are prepared, and ends
// them before the stores they read are freed.

#include "foundation/version_info.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/widgets/control_statistic_box.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/frm_please_wait.h"
#include "game/control_statistic_box.h"
#include "reports/report_general_statistic.h"
#include "reports/report_individual_statistic_data_module.h"
#include "reports/report_platform.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace tlx;

namespace {

// Keeps what the reports would have shown, so a test can poll plain lists instead of looking for
// preview windows. Errors and plain messages share one list, and an empty Errors therefore means
// that neither kind was raised.
class TRecordingPlatform : public IReportPlatform
{
public:
    void ShowPreview(const TPreparedReport &APages, const QString &ATitle) override
    {
        Previews << ATitle;
        Pages << APages.size();
        // Sampled inside the call, because a test that looked later could not tell whether the
        // window was enabled before or after the preview. With no main window the value is false.
        WindowEnabled = MainForm() && static_cast<TMainForm *>(MainForm())->isEnabled();
    }
    void ShowError(const QString &AText) override { Errors << AText; }
    void ShowPlainMessage(const QString &AText) override { Errors << AText; }
    QStringList Previews;
    QList<int> Pages;
    QStringList Errors;
    bool WindowEnabled = false;
};

// The record is added first, since the parameters written below belong to it. The locker then
// covers all four writes and lets go when the function returns.
void addPlayer(TTLXStatisticBox &ABox, int AID, TTLXCommandType ATeam, int APlace)
{
    ABox.AddPlayerToStatistic(AID);
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParam(AID, pspPlayerID).SetAsInteger(AID);
    ABox.GetPlayerStatisticParam(AID, pspCommand).SetAsInteger(ATeam);
    ABox.GetPlayerStatisticParam(AID, pspPlayerName).SetAsString(QStringLiteral("Player_%1").arg(AID));
    ABox.GetPlayerStatisticParam(AID, pspPlace).SetAsInteger(APlace);
}

} // namespace

// Each test makes its window as a local, so the window is destroyed before cleanup takes the
// platform and the report objects away, also when a failed check returns early.
class TestMainFormReports : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    TRecordingPlatform platform;

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init()
    {
        home.Begin();
        QDir().mkpath(home.Path() + QStringLiteral("/Reports"));
        // QFile::copy does not overwrite, so this also fails if the home folder already holds a
        // template of that name.
        for (const char *name : {"ReportGeneralStatistic.fr3", "ReportIndividualStatistic.fr3"})
            QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/Reports/") + QLatin1String(name),
                                home.Path() + QStringLiteral("/Reports/") + QLatin1String(name)));
        // Assigning a new value empties the lists left by the previous test or data row, while the
        // object keeps its address for the pointer handed over next.
        platform = TRecordingPlatform();
        SetReportPlatform(&platform);
    }
    void cleanup()
    {
        SetReportPlatform(nullptr);
        FreePrintReportGeneralStatistic();
        FreePleaseWaitForm();
        home.End();
    }

    void generalReportOfEitherStore_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("current game") << QStringLiteral("btnCurrGameStatistic_Print");
        QTest::newRow("all games") << QStringLiteral("btnAllGameStatistic_Print");
    }
    void generalReportOfEitherStore()
    {
        QFETCH(QString, button);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        form.findChild<TSpriteButton *>(button)->Click();
        // Checked straight after the click, with no wait between: the window must be disabled and
        // the wait window up before the preparation has had time to finish.
        QVERIFY(!form.isEnabled());
        QVERIFY(GetPleaseWaitForm()->isVisible());
        // The whole list is compared, so a second preview of the same report would fail as well as
        // a missing one.
        QTRY_COMPARE_WITH_TIMEOUT(platform.Previews, QStringList{QStringLiteral("ReportGeneralStatistic.fr3")}, 30000);
        QVERIFY(platform.WindowEnabled);
        QVERIFY(!GetPleaseWaitForm()->isVisible());
        QCOMPARE(platform.Pages, QList<int>{3});
        // Polled, because a preview that has been shown does not by itself say that Preparing()
        // has already gone back to false.
        QTRY_VERIFY_WITH_TIMEOUT(!GetPrintReportGeneralStatistic()->Preparing(), 30000);
        // The button name tells which store to expect: "btnCurrGameStatistic_Print" begins with
        // "btnCurr" and gives the current game's box, the other name the all-games box. Both are
        // cast to the base type so that the conditional has one type.
        QCOMPARE(GetPrintReportGeneralStatistic()->StatisticBox(),
                 button.startsWith(QStringLiteral("btnCurr"))
                     ? static_cast<TTLXStatisticBox *>(form.CurrGameStatisticBox())
                     : static_cast<TTLXStatisticBox *>(form.AllGameStatisticBox()));
    }

    void personalReportOfTheSelectedPlayersInRowOrder()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        TTLXCurrStatisticBox &box = *form.CurrGameStatisticBox();
        box.StopCalcStatistic();
        // Player 7 goes in first but takes place 2, and player 3 takes place 1. Insertion order
        // would give 7, 3, so the expected 3, 7 shows that the report does not simply follow it.
        addPlayer(box, 7, CtRed, 2);
        addPlayer(box, 3, CtBlue, 1);
        // The operator selects every row and asks the view's menu.
        TTLXStatisticBoxView *view = form.CurrGameStatisticView();
        view->Refresh();
        view->SelectAllAction()->trigger();
        view->PrintIndividualStatisticAction()->trigger();
        QVERIFY(form.ManagerIndividualPlayerStatisticReports());
        QTRY_COMPARE_WITH_TIMEOUT(platform.Previews, QStringList{QStringLiteral("ReportIndividualStatistic.fr3")}, 30000);
        QCOMPARE(platform.Pages, QList<int>{2});
        QVERIFY(platform.WindowEnabled);
        auto *module = dynamic_cast<TReportIndividualStatisticDataModule *>(
            form.ManagerIndividualPlayerStatisticReports()->ReportGeneralDataModule());
        QVERIFY(module);
        QCOMPARE(module->PlayerList().Items(), (QList<int>{3, 7}));
        QVERIFY(platform.Errors.isEmpty());
    }

    void closingDuringAPreparationEndsItFirst()
    {
        {
            TMainForm form;
            QVERIFY(form.Initialize());
            TTLXCurrStatisticBox &box = *form.CurrGameStatisticBox();
            box.StopCalcStatistic();
            // Places equal the numbers 1 to 24, and both reports are then started with no wait for
            // either, so the block ends while there is still work to do.
            for (int id = 1; id <= 24; ++id)
                addPlayer(box, id, CtGreen, id);
            form.btnCurrGameStatistic_Print->Click();
            form.CurrGameStatisticView()->Refresh();
            form.CurrGameStatisticView()->SelectAllAction()->trigger();
            form.CurrGameStatisticView()->PrintIndividualStatisticAction()->trigger();
        }
        // The window is gone with its stores: nothing reaches it later.
        QTest::qWait(100);
        // The wait before this runs the event loop, so a preview or an error still queued by the
        // destroyed window would have landed in these lists.
        QVERIFY(platform.Previews.isEmpty());
        QVERIFY(platform.Errors.isEmpty());
    }
};

QTEST_MAIN(TestMainFormReports)
#include "test_main_form_reports.moc"

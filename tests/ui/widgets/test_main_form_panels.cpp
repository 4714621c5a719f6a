// The main window's statistics views, nomination tiles and kit panel grid:
// where Initialize puts them, the kit panels' menu and handlers, and the
// grid following the window's size.

#include "foundation/exception.h"
#include "foundation/translate_language.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/form_utils.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/statistic_categories.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QContextMenuEvent>
#include <QLabel>

#include <algorithm>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;

namespace {

// One row of raw counters. FillFixture spreads it over more parameters than it has fields: Hits
// goes to pspShortNumber, while Outs sets pspPorageniy, the damage received and the life left.
struct TFixturePlayer
{
    int ID;
    TTLXCommandType Team;
    const char *Name;
    int Damage, Shots, Hits, Frags, Outs;
};

// A game of eight players in four teams; the calculation makes scores,
// places and nominations from the counters.
void FillFixture(TTLXStatisticBox &AStore, int AScale = 1)
{
    // The ids have gaps and are not list positions. Player 32 is the edge case, with no team, an
    // empty name and no frags; statisticPagesFromFixture checks how the table prints such a row.
    const TFixturePlayer players[] = {
        {3, CtRed, "Alice", 42, 120, 54, 7, 2},     {4, CtRed, "Boris", 30, 90, 30, 4, 5},
        {11, CtBlue, "Chen", 55, 150, 60, 9, 3},    {12, CtBlue, "Dana", 12, 40, 10, 1, 6},
        {21, CtYellow, "Emil", 25, 60, 33, 5, 4},   {22, CtYellow, "Farah", 18, 200, 20, 2, 2},
        {31, CtGreen, "Goran", 36, 80, 45, 6, 1},   {32, CtNone, "", 5, 15, 3, 0, 7},
    };
    for (const TFixturePlayer &p : players) {
        AStore.AddPlayerToStatistic(p.ID);
        // The lock is taken after AddPlayerToStatistic and ends with each pass, so neither that
        // call nor FlushStatisticCalc below runs while it is held. The reference l is used only
        // within its lifetime.
        TStatisticPlayersLocker lock(AStore);
        TTLXPlayerStatisticParamList &l = AStore.GetPlayerStatisticParamList(p.ID);
        l.GetPlayerStatisticParam(pspCommand).SetAsCommandType(p.Team);
        l.GetPlayerStatisticParam(pspPlayerName).SetAsString(QString::fromLatin1(p.Name));
        l.GetPlayerStatisticParam(pspNanesYrona).SetAsInteger(p.Damage * AScale);
        // Four points of damage for each out: Boris with 5 outs gets 20 at scale 1 and 40 at scale
        // 2.
        l.GetPlayerStatisticParam(pspPolucheniyUron).SetAsInteger(p.Outs * 4 * AScale);
        l.GetPlayerStatisticParam(pspVistrelovNumber).SetAsInteger(p.Shots * AScale);
        l.GetPlayerStatisticParam(pspShortNumber).SetAsInteger(p.Hits * AScale);
        l.GetPlayerStatisticParam(pspFragov).SetAsInteger(p.Frags * AScale);
        l.GetPlayerStatisticParam(pspPorageniy).SetAsInteger(p.Outs * AScale);
        // This value and the next two ignore AScale. They are spread by id to make the rows
        // differ: Chen, id 11, gets 11 % 5 = 1 here and 11 % 7 * 4 = 16 below.
        l.GetPlayerStatisticParam(pspOstatokOboim).SetAsInteger(p.ID % 5);
        l.GetPlayerStatisticParam(pspOstatokPatronov).SetAsInteger(p.ID % 7 * 4);
        // The limit lies above 5 outs: Boris with 5 keeps 20, while Dana with 6 and player 32 with
        // 7 end at 0.
        l.GetPlayerStatisticParam(pspOstatokGizney).SetAsInteger(p.Outs > 5 ? 0 : 20);
    }
    // Called once after the loop, so that places and nominations are worked out with all eight
    // players' counters in the store.
    AStore.FlushStatisticCalc();
}

// The tiles as the result summary fills them: captions from the language,
// the holders' names from the store.
void FillTiles(TTLXStatisticBox &AStore, TTLXStatisticCategories &ATiles)
{
    // The index in both text arrays is also the tile number and the value cast to
    // TTLXStatisticPlayerType, so their order has to follow that enum. StatisticPlayerTypeCount
    // must not exceed the ten entries, or the loop reads past the end.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const QString captions[] = {lang->Reports_StatisticPlayerType_Professional, lang->Reports_StatisticPlayerType_Neudergimiy,
                                lang->Reports_StatisticPlayerType_Dominator, lang->Reports_StatisticPlayerType_Deactivator,
                                lang->Reports_StatisticPlayerType_Snaiper, lang->Reports_StatisticPlayerType_Hturmovik,
                                lang->Reports_StatisticPlayerType_Kombo, lang->Reports_StatisticPlayerType_Bistrij,
                                lang->Reports_StatisticPlayerType_Neujazvimiy, lang->Reports_StatisticPlayerType_Economist};
    const QString descs[] = {lang->Reports_StatisticPlayerType_Professional_Desc,
                             lang->Reports_StatisticPlayerType_Neudergimiy_Desc,
                             lang->Reports_StatisticPlayerType_Dominator_Desc,
                             lang->Reports_StatisticPlayerType_Deactivator_Desc,
                             lang->Reports_StatisticPlayerType_Snaiper_Desc,
                             lang->Reports_StatisticPlayerType_Hturmovik_Desc,
                             lang->Reports_StatisticPlayerType_Kombo_Desc,
                             lang->Reports_StatisticPlayerType_Bistrij_Desc,
                             lang->Reports_StatisticPlayerType_Neujazvimiy_Desc,
                             lang->Reports_StatisticPlayerType_Economist_Desc};
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        const auto type = TTLXStatisticPlayerType(t);
        ATiles.GetCategories(t)->SetStat_Category_Caption(captions[t]);
        ATiles.GetCategories(t)->SetStat_Category_Desc(descs[t]);
        // Old names go before new ones are added, so that filling the same tiles again does not
        // pile up holders.
        ATiles.ResetNameInRank(type);
        QList<int> holders;
        {
            // The holders' ids are taken into a local list under the categories lock, and the
            // inner block releases it before the players lock is taken. The two locks are
            // therefore never held together here.
            TStatisticCategoriesLocker lock(AStore);
            holders = AStore.GetPlayerRankByPlayers(type).Items();
        }
        TStatisticPlayersLocker lock(AStore);
        // A nomination may have several holders, and each one's name goes to the tile; with an
        // empty list the tile stays without names.
        for (int id : holders)
            ATiles.AddNameInRank(AStore.GetPlayerStatisticParam(id, pspPlayerName).AsString(), type);
    }
}

// Saved for the pictures when TLX_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget *AWidget, const QString &AName)
{
    // An unset variable and an empty one both read as an empty string, so an ordinary run writes
    // no pictures. The folder is not created here, and the picture format follows from the
    // extension in AName.
    const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        AWidget->grab().save(dir + u'/' + AName);
}

} // namespace

// Qt Test runs the private slots by itself. Each test builds its own TMainForm on the stack, so no
// window state passes from one test to the next, and the window is gone before cleanup ends the
// program home.
class TestMainFormPanels : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    // Runs once, before the first init, so home has not begun yet at this point.
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    // Qt Test calls init and cleanup around each test and also around each data row, so the five
    // colour rows each get a fresh home.
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void initializePlacesViewsTilesAndGrid()
    {
        TMainForm form;
        // QVERIFY leaves the slot on failure, so the lines below can rely on the views and the
        // grid that Initialize sets up.
        QVERIFY(form.Initialize());
        QVERIFY(form.CurrGameStatisticView());
        QCOMPARE(form.CurrGameStatisticView()->parentWidget(), form.pnlCurrGameStatisticBox);
        QCOMPARE(form.pnlCurrGameStatisticBox->objectName(), QString("pnlCurrGameStatisticBox"));
        QCOMPARE(form.AllGameStatisticView()->parentWidget(), form.pnlAllGameStatisticBox);
        QCOMPARE(form.CurrGameStatisticCategories()->parentWidget(), form.pnlCurrGameStatisticCategories);
        QCOMPARE(form.AllGameStatisticCategories()->parentWidget(), form.pnlAllGameStatisticCategories);
        QCOMPARE(form.pnlAllGameStatisticCategories->objectName(), QString("pnlAllGameStatisticCategories"));
        // Compares addresses, not contents: the view has to read the window's own store, or later
        // changes to that store would not reach the table. The cast gives both sides the one type
        // QCOMPARE needs.
        QCOMPARE(&form.CurrGameStatisticView()->Store(),
                 static_cast<TTLXStatisticBox *>(form.CurrGameStatisticBox()));
        QCOMPARE(&form.AllGameStatisticView()->Store(), static_cast<TTLXStatisticBox *>(form.AllGameStatisticBox()));
        for (TStatisticColumnType c : {ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}) {
            QVERIFY(!form.AllGameStatisticView()->Column(c)->Visible());
            QVERIFY(form.CurrGameStatisticView()->Column(c)->Visible());
        }
        // Guards the loop above: a view that hid all its columns would pass there but fail here.
        QVERIFY(form.AllGameStatisticView()->Column(ColFragov)->Visible());

        QCOMPARE(form.AdvPageControl1->objectName(), QString("AdvPageControl1"));
        QCOMPARE(form.AdvPageControl1->widget(0), form.tbshtTagers);
        QCOMPARE(form.tbshtTagers->objectName(), QString("tbshtTagers"));
        QCOMPARE(form.TagerPanelGrid()->parentWidget(), form.tbshtTagers);
        QCOMPARE(form.TagerPanels(), static_cast<ITagerPanels *>(form.TagerPanelGrid()));
        // Goes through the global MainForm() instead of the local form, which proves that the
        // accessor leads to this very window and its grid.
        QCOMPARE(MainForm()->TagerPanels()->GetTagerPanel(17),
                 static_cast<ITagerPanel *>(form.TagerPanelGrid()->GetTagerPanel(17)));
        QVERIFY(form.GeneralPlayersPopupMenu());
        // Without a QObject parent the menu is not deleted along with the window's child widgets,
        // so its lifetime has to be handled explicitly.
        QVERIFY(form.GeneralPlayersPopupMenu()->parent() == nullptr);
        // With this policy Qt emits customContextMenuRequested for the label instead of calling
        // its contextMenuEvent, which lets code outside the label open the shared menu.
        QCOMPARE(form.TagerPanelGrid()->GetTagerPanel(17)->Label_id_game->contextMenuPolicy(),
                 Qt::CustomContextMenu);
    }

    void mouseDownRecordsTheKit()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        TTLXTagerPanels *grid = form.TagerPanelGrid();
        grid->GetTagerPanel(23)->SetTagerState(AsOnline);
        grid->GetTagerPanel(41)->SetTagerState(AsOnline);
        // Lays the grid out at once, after both kits are online, so the panels have their places
        // before the window is shown and clicked.
        grid->FastAlignPlayers();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.AdvPageControl1->setCurrentWidget(form.tbshtTagers);

        // The presses go to kits 23, 41 and 23 in turn, on a label, a picture and the panel
        // itself. Since the expected id changes each time, a handler that missed a press would
        // leave the old id and fail.
        QTest::mousePress(grid->GetTagerPanel(23)->Label_id_game, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(int(form.Right_mouse_panel_id), 23);
        QTest::mouseRelease(grid->GetTagerPanel(23)->Label_id_game, Qt::RightButton, {}, QPoint(3, 3));
        form.GeneralPlayersPopupMenu()->close();
        QTest::mousePress(grid->GetTagerPanel(41)->Image_connect(), Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(int(form.Right_mouse_panel_id), 41);
        QTest::mouseRelease(grid->GetTagerPanel(41)->Image_connect(), Qt::RightButton, {}, QPoint(3, 3));
        // With the menu closed here, the visibility check further down depends on the context menu
        // event sent there, not on a menu left open.
        form.GeneralPlayersPopupMenu()->close();
        // The left button records the kit as well, despite the name of the field.
        QTest::mousePress(grid->GetTagerPanel(23)->pnlTager(), Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(int(form.Right_mouse_panel_id), 23);
        QTest::mouseRelease(grid->GetTagerPanel(23)->pnlTager(), Qt::LeftButton, {}, QPoint(20, 40));

        // Any part opens the kit menu.
        QWidget *part = grid->GetTagerPanel(41)->lblVers_Tager;
        // A press made by QTest does not produce a context menu event, so one is built and sent by
        // hand. It carries the same point twice, in the label's coordinates and in screen
        // coordinates.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), part->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(part, &menu);
        QTRY_VERIFY(form.GeneralPlayersPopupMenu()->isVisible());
        form.GeneralPlayersPopupMenu()->close();

        // This label lies in no kit panel, so the handler finds no id for it and has to throw. The
        // raised flag catches a normal return, which would otherwise pass unnoticed.
        QLabel stray;
        bool raised = false;
        try {
            form.ImageWithMouseDownEvent(&stray, Qt::LeftButton, {}, 0, 0);
        } catch (const Exception &e) {
            raised = true;
            QCOMPARE(e.Message(), QString("Not detected \"Right_mouse_panel_id\""));
        }
        QVERIFY(raised);
    }

    void dragColourByTeamAndNoneInService_data()
    {
        // The team travels as int, a type Qt's metatype system already knows, and the test casts
        // it back to TTLXCommandType.
        QTest::addColumn<int>("team");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << int(CtRed) << QColor(0xF4, 0x42, 0x36);
        QTest::newRow("blue") << int(CtBlue) << QColor(0x67, 0x98, 0xB8);
        QTest::newRow("yellow") << int(CtYellow) << QColor(0xE6, 0xC6, 0x26);
        QTest::newRow("green") << int(CtGreen) << QColor(0x25, 0xCB, 0x7F);
        QTest::newRow("none") << int(CtNone) << QColor(0x04, 0x42, 0x31);
    }
    void dragColourByTeamAndNoneInService()
    {
        QFETCH(int, team);
        QFETCH(QColor, colour);
        TMainForm form;
        QVERIFY(form.Initialize());
        TfrmTagerPanel *panel = form.TagerPanelGrid()->GetTagerPanel(5);
        panel->SetTagerState(AsOnline);
        panel->SetCommandType(TTLXCommandType(team));
        // White is no row's colour, so a handler that returned true without setting the colour
        // would fail the comparison.
        QColor got = Qt::white;
        QVERIFY(form.ImageWithDragDrop_AllowedDragDropEvent(panel->Image_connect(), 5, got));
        QCOMPARE(got.rgb(), colour.rgb());
        // The picture asks the window through the handler it was given.
        QColor viaImage;
        QVERIFY(panel->Image_connect()->OnAllowedDragDropEvent(panel->Image_connect(), 5, viaImage));
        QCOMPARE(viaImage.rgb(), colour.rgb());
        // The panel keeps its team here, so the refusal can come only from the service state.
        panel->SetTagerState(AsService);
        QVERIFY(!form.ImageWithDragDrop_AllowedDragDropEvent(panel->Image_connect(), 5, got));
    }

    void statisticPagesFromFixture()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        FillFixture(*form.CurrGameStatisticBox(), 1);
        // Two such games added up, as the end of each game does.
        form.CurrGameStatisticBox()->IncrementPlayerStatistic(*form.AllGameStatisticBox());
        // The second call meets players already in the total and must add to their rows; the
        // all-games view is still expected to show 8 rows, not 16.
        form.CurrGameStatisticBox()->IncrementPlayerStatistic(*form.AllGameStatisticBox());
        // The tiles come after the stores, since the holders and their names are read from them.
        FillTiles(*form.CurrGameStatisticBox(), *form.CurrGameStatisticCategories());
        FillTiles(*form.AllGameStatisticBox(), *form.AllGameStatisticCategories());
        form.resize(1400, 760);
        auto *pages = form.findChild<QStackedWidget *>(QStringLiteral("pgcGeneralCenterControl"));
        auto *statistics = form.findChild<QTabWidget *>(QStringLiteral("pgctrlAllStatistic"));
        QVERIFY(pages && statistics);
        pages->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("tbsStatistic")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (TTLXStatisticBoxView *view : {form.CurrGameStatisticView(), form.AllGameStatisticView()}) {
            // Counts the rows actually shown, as RowPlayers may also list ids whose row is hidden.
            const auto shown = [view] {
                const QList<int> rows = view->RowPlayers();
                return int(std::count_if(rows.cbegin(), rows.cend(), [view](int id) { return view->RowShown(id); }));
            };
            // QTRY_COMPARE calls shown() again while events run, so a view that fills its rows a
            // little later still passes.
            QTRY_COMPARE(shown(), 8);
            view->CalcResizeColumns();
        }
        QCOMPARE(form.CurrGameStatisticView()->CellText(32, ColCommandID), QString("0"));
        QCOMPARE(form.CurrGameStatisticView()->CellText(32, ColPlayerName), QString("-"));
        // Alice: 54 hits of 120 shots.
        QCOMPARE(form.CurrGameStatisticView()->CellText(3, ColAccuracy), QString("45%"));
        // Each side's table, then its tiles.
        int shot = 0;
        for (const char *side : {"pgctrlCurrGameStatistic", "pgctrlAllGameStatistic"}) {
            // shot counts through both sides, two per side: it is 0 on the first pass and 2 on the
            // second, giving outer tabs 0 and 1.
            statistics->setCurrentIndex(shot / 2);
            auto *inner = form.findChild<QTabWidget *>(QLatin1String(side));
            QVERIFY(inner);
            for (int tab = 0; tab < 2; ++tab, ++shot) {
                inner->setCurrentIndex(tab);
                // Lets the event loop lay out and paint the newly chosen tab before it is grabbed.
                QTest::qWait(50);
                SaveShot(&form, QStringLiteral("%1_%2.png").arg(QLatin1String(side)).arg(tab));
            }
        }
    }

    void gridFollowsTheWindowSize()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        TTLXTagerPanels *grid = form.TagerPanelGrid();
        for (int id = 1; id <= 30; ++id)
            grid->GetTagerPanel(id)->SetTagerState(AsOnline);
        form.resize(1100, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Alignment is put off until events run, so the page figures are read only once nothing is
        // pending.
        QTRY_VERIFY(!grid->AlignPending());
        const int tall = grid->PanelsPerPage();
        // The 30 kits have to overflow one page already at the larger size; the message prints the
        // real count on failure.
        QVERIFY2(grid->PageCount() >= 2, qPrintable(QString::number(grid->PageCount())));
        form.resize(1100, 420);
        // Only the height changes, from 700 to 420, so the drop comes from fewer kits fitting
        // vertically. The wait covers the delayed alignment.
        QTRY_VERIFY(grid->PanelsPerPage() < tall);
        // Division rounded up: 12 kits a page would give (30 + 11) / 12 = 3 pages, the last one
        // partly filled, and 10 a page gives exactly 3.
        QCOMPARE(grid->PageCount(), (30 + grid->PanelsPerPage() - 1) / grid->PanelsPerPage());
        QCOMPARE(grid->NavigateButtons().size(), grid->PageCount());
    }
};

// Supplies main with the application object the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainFormPanels)
#include "test_main_form_panels.moc"

// The main window's statistics views, nomination tiles and kit panel grid:
// where Initialize puts them, the kit panels' menu and handlers, and the
// grid following the window's size.

#include "foundation/exception.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/form_utils.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/statistic_categories.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;

class TestMainFormPanels : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void initializePlacesViewsTilesAndGrid()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        QVERIFY(form.CurrGameStatisticView());
        QCOMPARE(form.CurrGameStatisticView()->parentWidget(), form.pnlCurrGameStatisticBox);
        QCOMPARE(form.pnlCurrGameStatisticBox->objectName(), QString("pnlCurrGameStatisticBox"));
        QCOMPARE(form.AllGameStatisticView()->parentWidget(), form.pnlAllGameStatisticBox);
        QCOMPARE(form.CurrGameStatisticCategories()->parentWidget(), form.pnlCurrGameStatisticCategories);
        QCOMPARE(form.AllGameStatisticCategories()->parentWidget(), form.pnlAllGameStatisticCategories);
        QCOMPARE(form.pnlAllGameStatisticCategories->objectName(), QString("pnlAllGameStatisticCategories"));
        QCOMPARE(&form.CurrGameStatisticView()->Store(),
                 static_cast<TTLXStatisticBox *>(form.CurrGameStatisticBox()));
        QCOMPARE(&form.AllGameStatisticView()->Store(), static_cast<TTLXStatisticBox *>(form.AllGameStatisticBox()));
        for (TStatisticColumnType c : {ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}) {
            QVERIFY(!form.AllGameStatisticView()->Column(c)->Visible());
            QVERIFY(form.CurrGameStatisticView()->Column(c)->Visible());
        }
        QVERIFY(form.AllGameStatisticView()->Column(ColFragov)->Visible());

        QCOMPARE(form.AdvPageControl1->objectName(), QString("AdvPageControl1"));
        QCOMPARE(form.AdvPageControl1->widget(0), form.tbshtTagers);
        QCOMPARE(form.tbshtTagers->objectName(), QString("tbshtTagers"));
        QCOMPARE(form.TagerPanelGrid()->parentWidget(), form.tbshtTagers);
        QCOMPARE(form.TagerPanels(), static_cast<ITagerPanels *>(form.TagerPanelGrid()));
        QCOMPARE(MainForm()->TagerPanels()->GetTagerPanel(17),
                 static_cast<ITagerPanel *>(form.TagerPanelGrid()->GetTagerPanel(17)));
        QVERIFY(form.GeneralPlayersPopupMenu());
        QVERIFY(form.GeneralPlayersPopupMenu()->parent() == nullptr);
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
        grid->FastAlignPlayers();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.AdvPageControl1->setCurrentWidget(form.tbshtTagers);

        QTest::mousePress(grid->GetTagerPanel(23)->Label_id_game, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(int(form.Right_mouse_panel_id), 23);
        QTest::mouseRelease(grid->GetTagerPanel(23)->Label_id_game, Qt::RightButton, {}, QPoint(3, 3));
        form.GeneralPlayersPopupMenu()->close();
        QTest::mousePress(grid->GetTagerPanel(41)->Image_connect(), Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(int(form.Right_mouse_panel_id), 41);
        QTest::mouseRelease(grid->GetTagerPanel(41)->Image_connect(), Qt::RightButton, {}, QPoint(3, 3));
        form.GeneralPlayersPopupMenu()->close();
        QTest::mousePress(grid->GetTagerPanel(23)->pnlTager(), Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(int(form.Right_mouse_panel_id), 23);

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
        QColor got = Qt::white;
        QVERIFY(form.ImageWithDragDrop_AllowedDragDropEvent(panel->Image_connect(), 5, got));
        QCOMPARE(got.rgb(), colour.rgb());
        // The picture asks the window through the handler it was given.
        QColor viaImage;
        QVERIFY(panel->Image_connect()->OnAllowedDragDropEvent(panel->Image_connect(), 5, viaImage));
        QCOMPARE(viaImage.rgb(), colour.rgb());
        panel->SetTagerState(AsService);
        QVERIFY(!form.ImageWithDragDrop_AllowedDragDropEvent(panel->Image_connect(), 5, got));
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
        QTRY_VERIFY(!grid->AlignPending());
        const int tall = grid->PanelsPerPage();
        QVERIFY2(grid->PageCount() >= 2, qPrintable(QString::number(grid->PageCount())));
        form.resize(1100, 420);
        QTRY_VERIFY(grid->PanelsPerPage() < tall);
        QCOMPARE(grid->PageCount(), (30 + grid->PanelsPerPage() - 1) / grid->PanelsPerPage());
        QCOMPARE(grid->NavigateButtons().size(), grid->PageCount());
    }
};

QTEST_MAIN(TestMainFormPanels)
#include "test_main_form_panels.moc"

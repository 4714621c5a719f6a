/*
 * Checks the kit panel grid and its helpers: the pure layout calculation, the paging and delayed
 * relayout of the grid, what a panel shows for each state, and the mouse, menu and change
 * handlers. Most tests build a grid on the stack, fetch a panel by kit number, set a state or
 * value through its setters and then read the child widgets back. Pictures are compared by name
 * through a widget property, not by pixels. State changes request a layout that runs later on a
 * timer, so tests that need positions either force it with FastAlignPlayers or wait until
 * AlignPending is false.
 */
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/game_pictures.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace tlx;

namespace {

// Reads the picture name that the panel code leaves in the label's dynamic property. A label
// without that property yields an empty string, so a comparison with a real name fails instead of
// crashing.
QString PictureOf(const QLabel *ALabel) { return ALabel->property("picture").toString(); }

// A grid of the given height whose kits AOnline are online, laid out.
std::unique_ptr<TTLXTagerPanels> Grid(int AHeight, const QList<int> &AOnline)
{
    // Kit numbers in AOnline must lie in 1..127: GetTagerPanel returns null outside that range and
    // the loop below dereferences the result unchecked.
    auto grid = std::make_unique<TTLXTagerPanels>();
    // A new grid has a minimum size of 300 x 200, and Qt clamps resize to the minimum. Without
    // this line a request for 240 x 136 would give 300 x 200, and other page counts and button
    // positions.
    grid->setMinimumSize(0, 0);
    grid->resize(240, AHeight);
    for (int id : AOnline)
        grid->GetTagerPanel(id)->SetTagerState(AsOnline);
    // Lays out at once, so callers can read positions without waiting for the timer that the state
    // changes above started.
    grid->FastAlignPlayers();
    return grid;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class TestFrmTagerPanels : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void layoutPositions();
    void pageButtonsAreCentred();
    void gridPages();
    void oneRequestLayoutForRequestsWithin300ms();
    void offlineKitLeavesAndOthersMoveUp();
    void panelStartsOffline();
    void batteryLabel_data();
    void batteryLabel();
    void onlineWithoutGameTakesTheFlagAway();
    void offlineResetsBatteryAndVersion();
    void pictures_data();
    void pictures();
    void panelKnowsItsForm();
    void mouseDownReachesHandlerFromEveryPart();
    void popupMenuOnEveryPart();
    void changeHandlers();
    void drivenAsKitManagerPanels();
    void namedForScreenReaders_data();
    void namedForScreenReaders();
};

void TestFrmTagerPanels::layout_data()
{
    // Panels stand two to a row at a vertical pitch of 53 px, so perPage is twice the row count.
    // Not all of the height goes to rows: 11 rows would take 583 of 600 px, yet the last case
    // expects 10 rows, 20 panels.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    // This row and the next sit on either side of a full page: with four places, the fourth panel
    // still fits on page one and the fifth opens page two.
    QTest::newRow("136 px, 4 visible") << 136 << 4 << 4 << 1;
    QTest::newRow("136 px, 5 visible") << 136 << 5 << 4 << 2;
    QTest::newRow("200 px") << 200 << 7 << 6 << 2;
    // With nothing visible there are zero pages, not one empty page, while the capacity per page
    // is still worked out from the height.
    QTest::newRow("none visible") << 200 << 0 << 6 << 0;
    // The row count never drops below one, which also keeps the page division away from zero.
    // Three panels at two per page need two pages.
    QTest::newRow("below one row keeps one row") << 60 << 3 << 2 << 2;
    QTest::newRow("no height at all") << 0 << 1 << 2 << 1;
    // All 127 kits at once: 127 / 20 rounds up to 7 pages, the last one holding 7 panels.
    QTest::newRow("127 visible, 600 px") << 600 << 127 << 20 << 7;
}

void TestFrmTagerPanels::layout()
{
    QFETCH(int, height);
    QFETCH(int, visible);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    const TTagerPanelsLayout l = CalcTagerPanelsLayout(height, 240, visible);
    QCOMPARE(l.PanelsPerPage, perPage);
    QCOMPARE(l.PageCount, pages);
    // Buttons exist from two pages up; zero pages and one page both give an empty list.
    QCOMPARE(l.ButtonLefts.size(), pages > 1 ? pages : 0);
    // Pages has one entry per visible panel, not one per page.
    QCOMPARE(l.Pages.size(), visible);
}

void TestFrmTagerPanels::layoutPositions()
{
    const TTagerPanelsLayout l = CalcTagerPanelsLayout(136, 240, 5);
    // Page numbers start at 1. The fifth panel goes to page 2 and takes the first position again,
    // (2, 5), since positions are relative to the page and not to the whole list.
    QCOMPARE(l.Pages, QList<int>({1, 1, 1, 1, 2}));
    // Panels fill a row from left to right before the next row starts. A panel is 108 x 50, so the
    // steps of 112 and 53 leave gaps of 4 px across and 3 px down.
    QCOMPARE(l.Positions, QList<QPoint>({{2, 5}, {114, 5}, {2, 58}, {114, 58}, {2, 5}}));
}

void TestFrmTagerPanels::pageButtonsAreCentred()
{
    // 240 / 2 - 3 * 15 / 2 - 2 * 10 / 2 = 120 - 22 - 10
    QCOMPARE(CalcTagerPanelsLayout(136, 240, 9).ButtonLefts, QList<int>({88, 113, 138}));
    // Each half is an integer division of its own: 241 / 2 - 2 * 15 / 2 - 1 * 10 / 2 = 120 - 15 -
    // 5 = 100, and the next button is 15 + 10 = 25 further on. Rounding just once at the end could
    // shift the result by a pixel.
    QCOMPARE(CalcTagerPanelsLayout(136, 241, 5).ButtonLefts, QList<int>({100, 125}));
}

void TestFrmTagerPanels::gridPages()
{
    auto grid = Grid(136, {1, 2, 3, 4, 5});
    QCOMPARE(grid->PanelsPerPage(), 4);
    QCOMPARE(grid->PageCount(), 2);
    QCOMPARE(grid->NavigateButtons().size(), 2);
    // Button captions count from 0 while ShownPage counts from 1, so the button "0" shows page 1.
    QCOMPARE(grid->NavigateButtons()[0]->text(), QString("0"));
    QCOMPARE(grid->NavigateButtons()[1]->text(), QString("1"));
    QVERIFY(grid->NavigateButtons()[0]->isChecked());
    QCOMPARE(grid->NavigateButtons()[0]->geometry(), QRect(100, 2, 15, 19));
    QCOMPARE(grid->ShownPage(), 1);
    // The grid is never shown here, so isVisible would be false for all panels. isHidden reports
    // whether the panel itself was hidden, which is what paging changes.
    QVERIFY(!grid->GetTagerPanel(1)->pnlTager()->isHidden());
    QVERIFY(grid->GetTagerPanel(5)->pnlTager()->isHidden());
    // Kit 6 is offline and therefore hidden on whichever page is shown; kit 5 is hidden merely
    // because it belongs to page 2.
    QVERIFY(grid->GetTagerPanel(6)->pnlTager()->isHidden());

    grid->NavigateButtons()[1]->click();
    QCOMPARE(grid->ShownPage(), 2);
    QVERIFY(grid->GetTagerPanel(1)->pnlTager()->isHidden());
    QVERIFY(!grid->GetTagerPanel(5)->pnlTager()->isHidden());
    QCOMPARE(grid->GetTagerPanel(5)->pnlTager()->pos(), QPoint(2, 5));

    // One page: no buttons.
    auto single = Grid(136, {1, 2, 3});
    QCOMPARE(single->PageCount(), 1);
    QVERIFY(single->NavigateButtons().isEmpty());
    QCOMPARE(single->NavigatePanel()->findChildren<QRadioButton *>().size(), 0);
    QVERIFY(!single->GetTagerPanel(3)->pnlTager()->isHidden());
}

void TestFrmTagerPanels::oneRequestLayoutForRequestsWithin300ms()
{
    auto grid = Grid(200, {});
    // Counts are compared with this starting value because building the grid has already run a
    // layout.
    const int before = grid->AlignCount();
    grid->GetTagerPanel(1)->SetTagerState(AsOnline);
    // The timer's handler is called by hand. No event loop runs between these calls, so the real
    // timer cannot add ticks and the count stays exact.
    grid->AlignPlayersTimerTimer();
    grid->GetTagerPanel(2)->SetTagerState(AsOnline);
    grid->AlignPlayersTimerTimer();
    grid->AlignPlayersTimerTimer();
    grid->GetTagerPanel(3)->SetTagerState(AsOnline);
    grid->AlignPlayersTimerTimer();
    grid->AlignPlayersTimerTimer();
    // Five ticks have passed but just two since the last request. Each new request starts the
    // count again; without that, the third tick, after kit 2, would already have laid out the
    // grid.
    QCOMPARE(grid->AlignCount(), before);
    QVERIFY(grid->AlignPending());
    // The third tick since kit 3 came online runs the one layout for all three requests and clears
    // the pending mark.
    grid->AlignPlayersTimerTimer();
    QCOMPARE(grid->AlignCount(), before + 1);
    QVERIFY(!grid->AlignPending());
    QVERIFY(!grid->GetTagerPanel(3)->pnlTager()->isHidden());

    // The same state again asks for nothing.
    grid->GetTagerPanel(3)->SetTagerState(AsOnline);
    QVERIFY(!grid->AlignPending());

    // On the real timer: three requests in quick succession, one layout.
    grid->GetTagerPanel(4)->SetTagerState(AsOnline);
    grid->GetTagerPanel(5)->SetTagerState(AsOnline);
    grid->GetTagerPanel(6)->SetTagerState(AsOnline);
    // QTRY_VERIFY runs the event loop while it waits, which lets the real timer fire. The three
    // changes above came without a return to the loop, so they merge into a single layout.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->AlignPending(), 2000);
    QCOMPARE(grid->AlignCount(), before + 2);
}

void TestFrmTagerPanels::offlineKitLeavesAndOthersMoveUp()
{
    auto grid = Grid(200, {3, 8, 9});
    // Visible kits close up regardless of the gaps in their numbers: 3 and 8 fill the first row,
    // and 9, the third, starts the second row at y = 5 + 53.
    QCOMPARE(grid->GetTagerPanel(9)->pnlTager()->pos(), QPoint(2, 58));
    grid->GetTagerPanel(3)->SetTagerState(AsOffline);
    // Going offline asks for a layout as coming online does, so the old positions stay until the
    // timer has run.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->AlignPending(), 1000);
    QVERIFY(grid->GetTagerPanel(3)->pnlTager()->isHidden());
    QCOMPARE(grid->GetTagerPanel(8)->pnlTager()->pos(), QPoint(2, 5));
    QCOMPARE(grid->GetTagerPanel(9)->pnlTager()->pos(), QPoint(114, 5));
}

void TestFrmTagerPanels::panelStartsOffline()
{
    TTLXTagerPanels grid;
    // Kit numbers run from 1 to 127. Both neighbours of that range give null, so callers with an
    // unchecked number must test the result.
    QVERIFY(grid.GetTagerPanel(0) == nullptr);
    QVERIFY(grid.GetTagerPanel(128) == nullptr);
    TfrmTagerPanel *p = grid.GetTagerPanel(127);
    QVERIFY(p);
    QCOMPARE(p->TagerID(), 127);
    QCOMPARE(p->TagerState(), AsOffline);
    QCOMPARE(p->CommandType(), CtNone);
    QVERIFY(!p->HasVisiblePanel());
    QCOMPARE(p->Label_id_game->text(), QString("ID: 127"));
    QCOMPARE(p->lblVers_Tager->text(), QString("0.0.0"));
    QCOMPARE(p->Image_connect()->PlayerID(), 127);
    QCOMPARE(p->Image_connect()->geometry(), QRect(38, 8, 35, 37));
    // The pictures are set from the start, before any setter is called, so a new panel already
    // agrees with its offline state and its missing team.
    QCOMPARE(PictureOf(p->Image_connect()), QString("image_Tager_Offline"));
    QCOMPARE(PictureOf(p->imgFon), QString("image_Tager_Panel_None"));
    QCOMPARE(PictureOf(p->imgCaptureFlagCommandType), QString("image_Flag"));
    QVERIFY(p->imgNoBand->isHidden());
    QCOMPARE(p->pnlTager()->size(), QSize(108, 50));
    QCOMPARE(grid.minimumSize(), QSize(300, 200));
    // The default program mode is the indoor one: bar and frame, no labels.
    QVERIFY(!p->ProgressBar1->isHidden());
    QVERIFY(p->Label_AKB_tag->isHidden());
}

void TestFrmTagerPanels::batteryLabel_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    // The colour changes between 29 and 30: 30 is still white. The two end values check that 0 and
    // 100 get the same plain percent text.
    QTest::newRow("30 white") << 30 << "30%" << "white";
    QTest::newRow("29 red") << 29 << "29%" << "red";
    QTest::newRow("100 white") << 100 << "100%" << "white";
    QTest::newRow("0 red") << 0 << "0%" << "red";
}

void TestFrmTagerPanels::batteryLabel()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    TTLXTagerPanels grid;
    TfrmTagerPanel *p = grid.GetTagerPanel(1);
    p->SetNoTulex_Battery_Tager_Value(value);
    p->SetNoTulex_Battery_Band_Value(value);
    for (QLabel *label : {p->Label_AKB_tag, p->Label_AKB_band}) {
        QCOMPARE(label->text(), text);
        // The check looks for the exact text "color: red;" or "color: white;", so even a change of
        // spacing in the style sheet fails it.
        QVERIFY2(label->styleSheet().contains("color: " + colour + ";"), qPrintable(label->styleSheet()));
    }
}

void TestFrmTagerPanels::onlineWithoutGameTakesTheFlagAway()
{
    TTLXTagerPanels grid;
    TfrmTagerPanel *p = grid.GetTagerPanel(4);
    // A flag is given while in game and must be gone after a move to AsOnline, and below after a
    // move to AsNoGame. The plain "image_Flag" is the picture for no flag.
    p->SetTagerState(AsInGame);
    p->SetCaptureFlagPlayer(1);
    QCOMPARE(PictureOf(p->imgCaptureFlagCommandType), QString("image_Flag_Blue"));
    p->SetTagerState(AsOnline);
    QCOMPARE(PictureOf(p->imgCaptureFlagCommandType), QString("image_Flag"));
    p->SetTagerState(AsInGame);
    p->SetCaptureFlagPlayer(3);
    p->SetTagerState(AsNoGame);
    QCOMPARE(PictureOf(p->imgCaptureFlagCommandType), QString("image_Flag"));
    // A pause keeps the flag.
    p->SetCaptureFlagPlayer(0);
    // Code 0 means the red flag, not the absence of one, so it must survive the change to a pause.
    // "No flag" needs a code outside 0..3.
    p->SetTagerState(AsInPause);
    QCOMPARE(PictureOf(p->imgCaptureFlagCommandType), QString("image_Flag_Red"));
}

void TestFrmTagerPanels::offlineResetsBatteryAndVersion()
{
    TTLXTagerPanels grid;
    TfrmTagerPanel *p = grid.GetTagerPanel(2);
    p->SetTagerState(AsOnline);
    // Values other than the defaults are set first; otherwise the reset below could not be told
    // from a panel that was never changed.
    p->SetDeviceVersion("1.2.3");
    p->SetTulex_Battery_Value(77);
    p->SetNoTulex_Battery_Tager_Value(50);
    QCOMPARE(p->lblVers_Tager->text(), QString("1.2.3"));
    QCOMPARE(p->ProgressBar1->value(), 77);
    p->SetTagerState(AsOffline);
    // The state change alone has to clear these values, as no battery or version setter is called
    // after it. A kit that comes back thus does not show figures from its last connection.
    QCOMPARE(p->ProgressBar1->value(), 0);
    QCOMPARE(p->Label_AKB_tag->text(), QString("0%"));
    QCOMPARE(p->Label_AKB_band->text(), QString("0%"));
    QCOMPARE(p->DeviceVersion(), QString("0.0.0"));
    QCOMPARE(PictureOf(p->Image_connect()), QString("image_Tager_Offline"));
}

void TestFrmTagerPanels::pictures_data()
{
    // The state travels as int, so the table can also hold 17, which has no picture of its own and
    // must fall back to the offline one.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("picture");
    QTest::newRow("online") << int(AsOnline) << "image_Tager_Online";
    QTest::newRow("in game") << int(AsInGame) << "image_Tager_InGame";
    QTest::newRow("no game") << int(AsNoGame) << "image_Tager_NoGame";
    QTest::newRow("pause") << int(AsInPause) << "image_Tager_InPause";
    QTest::newRow("service") << int(AsService) << "image_Tager_Service";
    QTest::newRow("offline") << int(AsOffline) << "image_Tager_Offline";
    QTest::newRow("unknown") << 17 << "image_Tager_Offline";
}

void TestFrmTagerPanels::pictures()
{
    QFETCH(int, state);
    QFETCH(QString, picture);
    // The name is checked twice: here from the mapping function, and below on the label, which
    // shows that the panel really uses that mapping.
    QCOMPARE(TagerStatePictureName(TAdaptorState(state)), picture);
    TTLXTagerPanels grid;
    grid.GetTagerPanel(9)->SetTagerState(TAdaptorState(state));
    QCOMPARE(PictureOf(grid.GetTagerPanel(9)->Image_connect()), picture);
    QVERIFY(!grid.GetTagerPanel(9)->Image_connect()->pixmap().isNull());

    // Every picture of the panels is there and drawn.
    const QStringList all = {"image_Tager_Panel_Red", "image_Tager_Panel_Blue", "image_Tager_Panel_Yellow",
                             "image_Tager_Panel_Green", "image_Tager_Panel_None", "image_Flag_Red",
                             "image_Flag_Blue", "image_Flag_Yellow", "image_Flag_Green", "image_Flag"};
    for (const QString &name : all) {
        QVERIFY2(HasGamePicture(name), qPrintable(name));
        QVERIFY2(!GamePicture(name).isNull(), qPrintable(name));
    }
    QCOMPARE(TagerTeamPictureName(CtYellow), QString("image_Tager_Panel_Yellow"));
    QCOMPARE(FlagPictureName(2), QString("image_Flag_Yellow"));
    // Flag codes 0..3 are colours; both 4, just above, and -1, just below, fall back to the empty
    // flag.
    QCOMPARE(FlagPictureName(4), QString("image_Flag"));
    QCOMPARE(FlagPictureName(-1), QString("image_Flag"));
    QVERIFY(!HasGamePicture("image_Nothing"));
    // An unknown name gives a null pixmap rather than an error, so a misspelt picture name shows
    // nothing. HasGamePicture is how to tell beforehand.
    QVERIFY(GamePicture("image_Nothing").isNull());
}

void TestFrmTagerPanels::panelKnowsItsForm()
{
    TTLXTagerPanels grid;
    TfrmTagerPanel *p = grid.GetTagerPanel(12);
    // The panel's parent widget is the grid, not its form, so the parent chain does not lead to
    // the form. OwnerForm is the way back from the widget to its TfrmTagerPanel.
    QCOMPARE(p->pnlTager()->OwnerForm(), static_cast<QObject *>(p));
    QCOMPARE(p->pnlTager()->parentWidget(), static_cast<QWidget *>(&grid));
}

void TestFrmTagerPanels::mouseDownReachesHandlerFromEveryPart()
{
    QList<QObject *> senders;
    QList<int> dragIds;
    TTagerPanelHandlers handlers;
    // The lambda captures the lists by reference. They are declared before the grid, so they are
    // destroyed after it and stay valid for as long as it can call the handler.
    handlers.OnMouseDown = [&](QObject *ASender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        senders << ASender;
    };
    TTLXTagerPanels grid(nullptr, handlers);
    grid.resize(300, 200);
    TfrmTagerPanel *p = grid.GetTagerPanel(1);
    p->SetTagerState(AsOnline);
    // Brings the panel onto the shown page before the window opens, since an offline or not yet
    // placed panel is hidden.
    grid.FastAlignPlayers();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // A press on a picture reaches the panel beneath it.
    QTest::mousePress(p->pnlTager(), Qt::RightButton, {}, QPoint(20, 24));
    QCOMPARE(senders.size(), 1);
    QCOMPARE(senders.last(), static_cast<QObject *>(p->pnlTager()));
    QTest::mousePress(p->Label_id_game, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(senders.last(), static_cast<QObject *>(p->Label_id_game));
    QTest::mousePress(p->ProgressBar1, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(senders.last(), static_cast<QObject *>(p->ProgressBar1));
    // The drag picture reports once, itself.
    const int before = int(senders.size());
    QTest::mousePress(p->Image_connect(), Qt::RightButton, {}, QPoint(5, 5));
    // Qt passes a press that a widget does not accept on to its parent. If the panel under the
    // picture reported it too, the count would grow by two.
    QCOMPARE(int(senders.size()), before + 1);
    QCOMPARE(senders.last(), static_cast<QObject *>(p->Image_connect()));
    // Ends the press, so no button is left down when the grid is destroyed.
    QTest::mouseRelease(p->Image_connect(), Qt::RightButton, {}, QPoint(5, 5));
    Q_UNUSED(dragIds);
}

void TestFrmTagerPanels::popupMenuOnEveryPart()
{
    QMenu menu;
    TTagerPanelHandlers handlers;
    handlers.PopupMenu = &menu;
    TTLXTagerPanels grid(nullptr, handlers);
    TfrmTagerPanel *p = grid.GetTagerPanel(3);
    // With this policy Qt emits customContextMenuRequested instead of calling the widget's own
    // context menu event. It is set per widget and not inherited, so each part has to be checked.
    for (QWidget *w : QList<QWidget *>{p->pnlTager(), p->imgFon, p->Label_id_game, p->ProgressBar1,
                                        p->Image_connect(), p->imgCaptureFlagCommandType, p->lblVers_Tager})
        QVERIFY2(w->contextMenuPolicy() == Qt::CustomContextMenu, qPrintable(w->objectName()));
}

void TestFrmTagerPanels::changeHandlers()
{
    QWidget root;
    auto *tabs = new QTabWidget(&root);
    auto *page = new QWidget;
    tabs->addTab(page, "p");
    auto *group = new QGroupBox(page);
    auto *combo = new QComboBox(group);
    combo->addItems({"a", "b"});
    auto *slider = new QSlider(page);
    auto *spin = new QSpinBox(&root);
    auto *check = new QCheckBox(group);
    auto *radio = new QRadioButton(&root);
    auto *label = new QLabel(&root);
    Q_UNUSED(label);
    QStringList changed;
    // Attached after the combo box is filled: adding the first item to an empty combo box moves
    // its index from -1 to 0, which is a change as well. The widgets lie at different depths, so
    // the helper has to descend through the tab page and the group box.
    AssignChangeHandlers(&root, [&](QObject *ASender) {
        changed << ASender->metaObject()->className();
    });
    combo->setCurrentIndex(1);
    slider->setValue(5);
    spin->setValue(3);
    check->click();
    radio->click();
    // The exact list also shows that each action reports once and that inner children, such as the
    // line edit inside the spin box, add no entries.
    QCOMPARE(changed, QStringList({"QComboBox", "QSlider", "QSpinBox", "QCheckBox", "QRadioButton"}));

    // Mouse handlers: containers, labels and progress bars; not editors.
    QList<QObject *> pressed;
    AssignMouseDownHandlers(&root, [&](QObject *ASender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        pressed << ASender;
    });
    root.show();
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mousePress(group, Qt::LeftButton, {}, QPoint(1, 1));
    // One entry per press, although the label lies in root and the group box in the tab page: the
    // containers around them do not report the same press again.
    QCOMPARE(pressed, QList<QObject *>({label, group}));
}

void TestFrmTagerPanels::drivenAsKitManagerPanels()
{
    TTLXTagerPanels grid;
    // From here the grid is driven through its interfaces, while the results are read from the
    // concrete widgets.
    ITagerPanels &panels = grid;
    QVERIFY(panels.GetTagerPanel(0) == nullptr);
    QVERIFY(panels.GetTagerPanel(128) == nullptr);
    ITagerPanel *panel = panels.GetTagerPanel(8);
    // The cast to the interface makes both sides the same type, which QCOMPARE needs, and adjusts
    // the pointer if the interface is not the first base.
    QCOMPARE(panel, static_cast<ITagerPanel *>(grid.GetTagerPanel(8)));
    panel->SetTagerState(AsInGame);
    QCOMPARE(panel->TagerState(), AsInGame);
    panel->SetCommandType(CtGreen);
    QCOMPARE(PictureOf(grid.GetTagerPanel(8)->imgFon), QString("image_Tager_Panel_Green"));
    panel->SetDeviceVersion("2.0.1");
    QCOMPARE(grid.GetTagerPanel(8)->lblVers_Tager->text(), QString("2.0.1"));
    panel->SetBatteryLevel(64);
    // One call to SetBatteryLevel feeds both displays, the bar and the percent label, whichever of
    // them the program mode shows.
    QCOMPARE(grid.GetTagerPanel(8)->ProgressBar1->value(), 64);
    QCOMPARE(grid.GetTagerPanel(8)->Label_AKB_tag->text(), QString("64%"));
    panel->SetBatteryLevelBandage(12);
    QCOMPARE(grid.GetTagerPanel(8)->Label_AKB_band->text(), QString("12%"));
    panel->SetFlagColor(3);
    QCOMPARE(PictureOf(grid.GetTagerPanel(8)->imgCaptureFlagCommandType), QString("image_Flag_Green"));
    // Code 4 takes the flag away again, by the same code range as FlagPictureName.
    panel->SetFlagColor(4);
    QCOMPARE(PictureOf(grid.GetTagerPanel(8)->imgCaptureFlagCommandType), QString("image_Flag"));
}

void TestFrmTagerPanels::namedForScreenReaders_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("team");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("teamText");
    QTest::newRow("offline") << int(AsOffline) << int(CtNone) << "Не в сети" << "Без команды";
    QTest::newRow("online, red") << int(AsOnline) << int(CtRed) << "В сети" << "Красные";
    QTest::newRow("in game, blue") << int(AsInGame) << int(CtBlue) << "В игре" << "Синие";
    QTest::newRow("out, yellow") << int(AsNoGame) << int(CtYellow) << "Выбит из игры" << "Желтые";
    QTest::newRow("paused, green") << int(AsInPause) << int(CtGreen) << "На паузе" << "Зеленые";
    QTest::newRow("service") << int(AsService) << int(CtNone) << "Сервисный режим" << "Без команды";
}

// A screen reader hears what each part shows: the state and team pictures
// and the battery by name (the interface language's), the value they show
// as description or, for the bar, as its value.
void TestFrmTagerPanels::namedForScreenReaders()
{
    QFETCH(int, state);
    QFETCH(int, team);
    TTLXTagerPanels grid;
    TfrmTagerPanel *p = grid.GetTagerPanel(7);
    p->SetTagerState(TAdaptorState(state));
    p->SetCommandType(TTLXCommandType(team));
    p->SetBatteryLevel(64);
    p->SetBatteryLevelBandage(12);
    const auto texts = [](QWidget *AWidget) {
        // The interface belongs to Qt's accessibility cache, so it must not be deleted here.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AWidget);
        return a->text(QAccessible::Name) + u'=' + a->text(QAccessible::Description);
    };
    // The lambda joins name and description with "=". Section 0 is the name, which stays the same
    // in all rows; the rest is the description, which follows the state or team.
    QCOMPARE(texts(p->Image_connect()).section(u'=', 0, 0), QStringLiteral("Состояние комплекта"));
    QTEST(texts(p->Image_connect()).section(u'=', 1), "stateText");
    QCOMPARE(texts(p->imgFon).section(u'=', 0, 0), QStringLiteral("Команда комплекта"));
    QTEST(texts(p->imgFon).section(u'=', 1), "teamText");
    // By default a label's accessible name is its own text, here "64%". The name therefore has to
    // be set explicitly, with the figure moved to the description.
    QCOMPARE(texts(p->Label_AKB_tag), QStringLiteral("Заряд тагера=64%"));
    QCOMPARE(texts(p->Label_AKB_band), QStringLiteral("Заряд повязки=12%"));
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(p->ProgressBar1);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Заряд тагера"));
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 64);
}

// Supplies main with the application object that widgets need. The moc file must be included after
// the class, because Q_OBJECT is used in a source file and the generated code needs the full
// definition.
QTEST_MAIN(TestFrmTagerPanels)
#include "test_frm_tager_panels.moc"

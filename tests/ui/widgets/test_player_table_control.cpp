// The team rosters on screen (offscreen): rows and their order, the add
// row, headers, rename, drops and drags, and what the session sends when a
// table gains a player.

#include "ui/fake_main_form_core.h"
#include "foundation/widgets/modal_answer.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/drag_drop_engine.h"
#include "foundation/widgets/image_with_drag_drop_control.h"
#include "game/control_statistic_box.h"
#include "ui/widgets/command_header_panel.h"
#include "ui/widgets/player_table_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Keeps the statistic box from starting its calculation thread, so the tests run on their own
// thread alone.
TStatisticCalcSettings noThread()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    return s;
}

// The real rosters under the session core, over the recording game.
struct TRosters
{
    // Player 1 starts online and in the scene as red but is not put in a table. That is why the
    // expected scenes contain 1 while the expected rows do not.
    TRosters()
    {
        manager.CommandRedName = QStringLiteral("Reds");
        manager.CommandBlueName = QStringLiteral("Blues");
        manager.CommandGreenName = QStringLiteral("Greens");
        game.Online = {1};
        game.ScenePlayers[1] = CtRed;
        // The core gets plain pointers to this struct's members. They are declared before the
        // core, or in the manager's case detached by the destructor, so the order of the fields
        // matters.
        TMainFormCoreDeps d;
        d.View = &view;
        d.Rosters = &manager;
        d.Game = &game;
        d.StartDispatch = &dispatch;
        d.Timers = &timers;
        d.CurrStatistic = &curr;
        core = std::make_unique<TMainFormCore>(d);
        // With red and blue active, the update at the end gives two tables: index 0 is red and
        // index 1 is blue.
        auto scen = std::make_shared<TScenariy>();
        scen->SetScenariyTime(1);
        scen->SetCommandActive(CtRed, true);
        scen->SetCommandActive(CtBlue, true);
        // The table and the core each have their own action enum and the cast goes by value, so
        // the two must keep the same values in the same order.
        manager.OnPlayerTableEvent = [this](QObject *, int AID, TTLXCommandType T, TTLXPlayerTableAction A) {
            core->PlayerTableEvent(AID, T, TMainFormCore::TTLXPlayerTableAction(A));
        };
        // The menu's list is an out parameter, and the core's answer replaces whatever it held.
        manager.OnPreparePlayerListForAddEvent = [this](QObject *, QList<QPair<QString, int>> &L) {
            L = core->PreparePlayerListForAddEvent();
        };
        // Stands in for the hit test over the kit panels: the point is ignored and the flag
        // decides.
        manager.OnHasRightPanelEvent = [this](QObject *, const QPoint &) { return onRightPanel; };
        // The table reports itself by pointer while the core wants its index, so the index is
        // looked up on each drop.
        manager.OnDragDropFromPanel = [this](QObject *, TTLXPlayerTableControl *T, int AID) {
            for (int t = 0; t < manager.PlayerTableControlCount(); ++t)
                if (manager.PlayerTableControls(t) == T)
                    core->DragDropFromPanelEvent(t, AID);
        };
        manager.OnRenamePlayer = [this](QObject *, int AID, const QString &E) { core->RenamePlayer(AID, E); };
        manager.resize(900, 500);
        // Comes after the handlers, so that whatever the update sets off in the tables already
        // reaches the core. The log is then emptied, and a test sees only what it caused itself.
        core->UpdateScenariyListEvent({{QStringLiteral("Attack"), scen}});
        log.clear();
    }
    // The tables report their rows removed as they go, after the core.
    ~TRosters() { manager.OnPlayerTableEvent = {}; }
    // The index is a place on screen, not a team: after SetCommands with blue and green, index 0
    // is the blue table.
    TTLXPlayerTableControl *table(int I) { return manager.PlayerTableControls(I); }
    // The texts of a table's rows, the add row as "+".
    QStringList rows(int I)
    {
        QStringList out;
        TTLXVirtualStringTree *tree = table(I)->PlayerTable()->TreeList();
        // Follows the siblings from the first top-level node, so the texts come in the order the
        // tree shows them.
        for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n)) {
            const auto *item = tree->GetNodeData<TTLXPlayerTableItemData>(n);
            // The add row is known by its special index and not by a player number, so its place
            // among the rows is checked as well.
            out << (item->fIndex == TTLXPlayerTableItemData::AddRowIndex ? QStringLiteral("+")
                                                                         : QString::number(item->fPlayerID));
        }
        return out;
    }

    // Shared by the fake game and the fake dispatch, so calls to either end up in one list and
    // their relative order can be compared.
    QStringList log;
    TFakeView view;
    TFakeGame game{&log};
    TFakeStartDispatch dispatch{&log};
    TManualTimerSource timers;
    TTLXCurrStatisticBox curr{noThread()};
    // The tables go before the core, as in the main window: their end still
    // reports rows to it.
    std::unique_ptr<TMainFormCore> core;
    TTLXPlayerTableControlManager manager;
    // False means that a drag ends away from the kit panels; the "dragout" step sets it.
    bool onRightPanel = false;
};

// Rewrites config.ini and has the application settings made anew from it. It returns void because
// QVERIFY leaves the function by a plain return.
void SetAppType(const QString &AHome, const char *AType)
{
    // The managers go first: one that is still alive would keep the old type and could be handed
    // out again.
    FreeSettingManagers();
    QFile f(AHome + QStringLiteral("/config.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Config_Server]\r\nversion_type=") + AType + "\r\n");
    f.close();
    GetAppSettingManager();
}

} // namespace

// The home directory is one for the whole class, so what a test writes to the settings there can
// still be found by later tests. It is removed with the test object, after cleanupTestCase() has
// freed the managers.
class TestPlayerTableControl : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() { SetExeDir(home.path()); }
    // Drops an answer that was prepared but not used, for instance after a failed check, so it
    // cannot answer a window of the next test.
    void cleanup() { CancelPendingAnswers(); }
    void cleanupTestCase()
    {
        FreeSettingManagers();
        FreeManagerLanguage();
    }

    // Each action is a small script of words run by edgeCases(): a command, followed by a player
    // number where it needs one. The other columns hold the rows of both tables and the players in
    // the scene afterwards.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<QStringList>("blue");
        QTest::addColumn<QStringList>("scene");
        QTest::newRow("empty table: the add row only") << "" << QStringList{"+"} << QStringList{"+"}
                                                       << QStringList{"1"};
        // The order is by number: sorted as text, 12 would come before 3.
        QTest::newRow("12, 3, 7 show as 3, 7, 12") << "add 12 add 3 add 7" << QStringList{"3", "7", "12", "+"}
                                                   << QStringList{"+"} << QStringList{"1", "3", "7", "12"};
        QTest::newRow("delete a row") << "add 12 add 3 del 12" << QStringList{"3", "+"} << QStringList{"+"}
                                      << QStringList{"1", "3"};
        // Dropping a row on the kit panels takes its player out of the table and out of the scene;
        // in the next row, the same end of a drag elsewhere changes neither.
        QTest::newRow("row dragged onto the kit panels") << "add 3 add 7 focus 7 dragout" << QStringList{"3", "+"}
                                                         << QStringList{"+"} << QStringList{"1", "3"};
        QTest::newRow("row dragged elsewhere stays") << "add 3 focus 3 dragaway" << QStringList{"3", "+"}
                                                     << QStringList{"+"} << QStringList{"1", "3"};
        // Moving between teams keeps 7 in the scene. Note that a drop goes by the selected row,
        // while the drag-out rows above use the focused one.
        QTest::newRow("row dropped on another table") << "add 3 add 7 select 7 dropblue" << QStringList{"3", "+"}
                                                       << QStringList{"7", "+"} << QStringList{"1", "3", "7"};
        QTest::newRow("row dropped on its own table") << "add 3 add 7 select 7 dropred"
                                                      << QStringList{"3", "7", "+"} << QStringList{"+"}
                                                      << QStringList{"1", "3", "7"};
        // The word "blue" only makes the script readable: the "panel" step always drops on the
        // blue table.
        QTest::newRow("kit panel dropped moves its player") << "add 3 panel 3 blue" << QStringList{"+"}
                                                            << QStringList{"3", "+"} << QStringList{"1", "3"};
        // Player 5 is put online before the menu is prepared, so that the menu has an item for it.
        QTest::newRow("add menu item") << "online 5 menu 5" << QStringList{"5", "+"} << QStringList{"+"}
                                       << QStringList{"1", "5"};
        QTest::newRow("Delete key") << "add 3 add 7 focus 3 key" << QStringList{"7", "+"} << QStringList{"+"}
                                    << QStringList{"1", "7"};
    }
    void edgeCases()
    {
        QFETCH(QString, action);
        TRosters r;
        const QStringList w = action.split(u' ', Qt::SkipEmptyParts);
        TTLXPlayerTable *redTable = r.table(0)->PlayerTable();
        TTLXPlayerTable *blueTable = r.table(1)->PlayerTable();
        // Finds the node of a player through the table's own search. The node starts as null and
        // is filled in by the call.
        const auto rowOf = [](TTLXPlayerTable *T, int AID) {
            TTLXVirtualStringTree *tree = nullptr;
            PVirtualNode node = nullptr;
            T->PlayerTableControl()->ExistsPlayerInTable(AID, tree, node);
            return node;
        };
        // A command with an argument moves i on by itself. In "add 3 add 7 select 7 dropblue" the
        // commands are at 0, 2, 4 and 6, and each number is consumed by the word before it.
        for (int i = 0; i < w.size(); ++i) {
            const QString &s = w[i];
            if (s == u"add")
                r.table(0)->AddPlayerToTable(w[++i].toInt());
            else if (s == u"del")
                r.table(0)->DeletePlayerFromTable(w[++i].toInt());
            else if (s == u"focus")
                redTable->TreeList()->SetFocusedNode(rowOf(redTable, w[++i].toInt()));
            else if (s == u"select")
                redTable->TreeList()->SetSelected(rowOf(redTable, w[++i].toInt()), true);
            else if (s == u"dragout") {
                // Must be set before DragDone, which asks the handler where the drag ended.
                r.onRightPanel = true;
                redTable->DragDone(QPoint(1, 1));
            } else if (s == u"dragaway")
                redTable->DragDone(QPoint(1, 1));
            else if (s == u"dropblue" || s == u"dropred") {
                TTLXDragObjectTable drag(redTable->TreeList());
                TTLXPlayerTable *target = s == u"dropblue" ? blueTable : redTable;
                // Only the blue table may accept a row from red. DropFrom is then called in either
                // case, so "dropred" also shows that a drop on the own table changes nothing even
                // when it gets through.
                QCOMPARE(target->CanAcceptDrag(&drag), s == u"dropblue");
                target->DropFrom(&drag);
            } else if (s == u"panel") {
                // An image with just a player number is enough to play the part of a kit panel
                // being dragged.
                TImageWithDragDrop image;
                image.SetPlayerID(w[++i].toInt());
                TTLXDragObjectPanel drag(&image);
                // Steps over the word "blue".
                ++i;
                QVERIFY(blueTable->CanAcceptDrag(&drag));
                blueTable->DropFrom(&drag);
            } else if (s == u"online")
                r.game.Online.insert(w[++i].toInt());
            else if (s == u"menu") {
                // Prepares the menu without opening it. The items carry the player number as their
                // data, and triggering the matching one does what a click on it would.
                redTable->PrepareAddMenu();
                const int id = w[++i].toInt();
                for (QAction *a : redTable->AddPopupMenu()->actions())
                    if (a->data().toInt() == id)
                        a->trigger();
            } else if (s == u"key") {
                // The key acts on the focused row, so the script has to focus one first.
                QTest::keyClick(redTable->TreeList(), Qt::Key_Delete);
            }
        }
        QFETCH(QStringList, red);
        QCOMPARE(r.rows(0), red);
        QFETCH(QStringList, blue);
        QCOMPARE(r.rows(1), blue);
        // The scene is compared as a list, so its keys have to come in ascending order: 1, 3, 7,
        // 12.
        QStringList sceneGot;
        for (int id : r.game.ScenePlayers.keys())
            sceneGot << QString::number(id);
        QFETCH(QStringList, scene);
        QCOMPARE(sceneGot, scene);
    }

    void addRowIsNeitherSelectedNorDragged()
    {
        TRosters r;
        r.manager.show();
        // The click needs a real position, and the row's rectangle is only dependable once the
        // window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&r.manager));
        TTLXVirtualStringTree *tree = r.table(0)->PlayerTable()->TreeList();
        // The table is empty, so its first node is the add row.
        PVirtualNode add = tree->GetFirstChild(nullptr);
        const QPoint at = tree->GetDisplayRect(add, 0).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        // Moves with the button held, well past the distance at which Qt normally takes a press
        // for a drag.
        QTest::mouseMove(tree->viewport(), at + QPoint(40, 40));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at + QPoint(40, 40));
        QCOMPARE(tree->SelectedCount(), 0);
        QVERIFY(!tree->FocusedNode());
        QVERIFY(r.table(0)->PlayerTable()->AddPopupMenu()); // the click opened the add menu
        // An open popup would otherwise take the mouse input and stay around after the test.
        r.table(0)->PlayerTable()->AddPopupMenu()->hide();
    }

    void setCommandsGivesTablesInTeamOrder()
    {
        TRosters r;
        // Gives the red table a row, so that its removal by SetCommands has something to report.
        r.table(0)->AddPlayerToTable(4);
        // Given as green, blue on purpose: the tables must come out as blue, green, in team order
        // and not in the order of the list.
        r.manager.SetCommands({CtGreen, CtBlue});
        QCOMPARE(r.manager.PlayerTableControlCount(), 2);
        QCOMPARE(r.table(0)->CommandType(), CtBlue);
        QCOMPARE(r.table(0)->CommandName(), QStringLiteral("Blues"));
        QCOMPARE(r.table(1)->CommandType(), CtGreen);
        QCOMPARE(r.table(0)->PlayerTable()->ColorHeader(), QColor(0x67, 0x98, 0xB8));
        // Freeing the red table reported its player removed.
        QVERIFY(r.log.contains("scene del 4"));
    }

    void headerShowsItsCounters()
    {
        TRosters r;
        // After the team come place, score, wins and captured bases, in the order in which the
        // labels are checked below.
        r.manager.SetCommandStatistic(CtBlue, 2, 340, 1, 3);
        TCommandPanel *h = r.table(1)->HeaderControl();
        QCOMPARE(h->lblPlace->text(), QStringLiteral("2"));
        QVERIFY(!h->lblPlace->isHidden());
        QCOMPARE(h->lblCommandScore->text(), QStringLiteral("340"));
        QCOMPARE(h->lblWinCommand->text(), QStringLiteral("1"));
        QCOMPARE(h->lblBaseCapture->text(), QStringLiteral("3"));
        // A reset treats the counters differently: the score goes back to a visible 0, while the
        // place disappears.
        r.manager.ResetCommandsStatistic();
        QVERIFY(h->lblPlace->isHidden()); // place 0 shows no number
        QCOMPARE(h->lblCommandScore->text(), QStringLiteral("0"));
    }

    // For a screen reader the header is named by its team and each number
    // by what it counts (the interface language's), described by the number
    // it shows now; the rows say their team too.
    void headerIsNamedForScreenReaders()
    {
        TRosters r;
        TCommandPanel *h = r.table(1)->HeaderControl();
        // Joins name and description as "name=number" for each of the four labels and asks for the
        // interfaces anew on every call, so it can be compared before and after a change.
        const auto texts = [h] {
            QStringList out;
            for (QLabel *l : {h->lblPlace, h->lblCommandScore, h->lblWinCommand, h->lblBaseCapture}) {
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
                out << a->text(QAccessible::Name) + u'=' + a->text(QAccessible::Description);
            }
            return out;
        };
        r.manager.SetCommandStatistic(CtBlue, 2, 340, 1, 3);
        QCOMPARE(texts(), (QStringList{"Место команды=2", "Очки команды=340", "Победы на КТ=1", "Разрушено баз=3"}));
        // The names must stay while the numbers follow. The last 0 shows that a zero is still read
        // out and not left empty.
        r.manager.SetCommandStatistic(CtBlue, 1, 415, 2, 0);
        QCOMPARE(texts(), (QStringList{"Место команды=1", "Очки команды=415", "Победы на КТ=2", "Разрушено баз=0"}));
        QCOMPARE(h->lblWinCommand->toolTip(), QStringLiteral("Победы на КТ"));
        QCOMPARE(QAccessible::queryAccessibleInterface(h)->text(QAccessible::Name), QStringLiteral("Blues"));
        QCOMPARE(QAccessible::queryAccessibleInterface(r.table(1)->PlayerTable()->TreeList())->text(QAccessible::Name),
                 QStringLiteral("Blues"));
        // The header must take its new name at once, not only when the table is made again.
        r.manager.SetTableCommandName(1, QStringLiteral("Sharks"));
        QCOMPARE(QAccessible::queryAccessibleInterface(h)->text(QAccessible::Name), QStringLiteral("Sharks"));
    }

    // The add row only paints a "+": a screen reader finds it by the add
    // menu's caption, and its press action opens the add menu as a click
    // does. A player's row is named by its text and toggles its selection.
    void addRowIsPressedThroughAccessibility()
    {
        TRosters r;
        r.game.Online.insert(5);
        r.table(0)->AddPlayerToTable(3);
        // Set before the tree is asked for its items, because the add row's accessible name is
        // taken from this caption.
        r.table(0)->CaptionAddPlayerMenuItem = QStringLiteral("Добавить игрока");
        r.manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.manager));
        TTLXPlayerTable *table = r.table(0)->PlayerTable();
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(table->TreeList());
        QCOMPARE(tree->role(), QAccessible::Tree);
        QCOMPARE(tree->childCount(), 3); // the header, player 3, the add row
        QCOMPARE(tree->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(tree->child(0)->text(QAccessible::Name), QStringLiteral("Reds"));
        QAccessibleInterface *player = tree->child(1);
        QCOMPARE(player->role(), QAccessible::TreeItem);
        QCOMPARE(player->text(QAccessible::Name), TTLXPlayerTable::PlayerRowText(3));
        QVERIFY(player->text(QAccessible::Description).startsWith(u"ID: 3"));
        QAccessibleInterface *add = tree->child(2);
        QCOMPARE(add->text(QAccessible::Name), QStringLiteral("Добавить игрока"));
        QCOMPARE(add->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(tree->indexOfChild(add), 2);
        QCOMPARE(add->parent(), tree);
        // The table interface counts rows without the header: 2 rows against 3 children. So cell
        // (1, 0) is the same item as child 2.
        QCOMPARE(tree->tableInterface()->rowCount(), 2);
        QCOMPARE(tree->tableInterface()->cellAt(1, 0), add);
        // rect() and childAt() both use screen coordinates, so this round trip only works with the
        // window shown.
        QCOMPARE(tree->childAt(add->rect().center().x(), add->rect().center().y()), add);

        // No menu exists before the press, so the one found afterwards must come from the action.
        QVERIFY(!table->AddPopupMenu());
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QMenu *menu = table->AddPopupMenu();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QAction *five = nullptr;
        // The items are searched by player number, so neither their order nor their texts matter.
        for (QAction *a : menu->actions())
            if (a->data().toInt() == 5)
                five = a;
        QVERIFY(five);
        // Hiding the menu does not delete its actions, so the one found can still be triggered;
        // the new player then makes the fourth child.
        menu->hide();
        five->trigger();
        QCOMPARE(r.rows(0), (QStringList{"3", "5", "+"}));
        QCOMPARE(tree->childCount(), 4);
        QCOMPARE(tree->child(3)->text(QAccessible::Name), QStringLiteral("Добавить игрока"));

        // A change of the rows may renew the items.
        player = tree->child(1);
        // A player's row offers only the toggle, while the add row offers only the press.
        QCOMPARE(player->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        player->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(player->state().selected);
        // Row 0 of the table interface is child 1 of the tree, as the header is not counted.
        QCOMPARE(tree->tableInterface()->selectedRows(), QList<int>{0});
        // The add row has moved on to child 3 and must still refuse selection.
        QVERIFY(!tree->child(3)->state().selectable);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        // The name is cut after its 16th character, so "Abcdefghijklmnopqrst" ends at "p".
        QTest::newRow("20 characters keep 16") << "Abcdefghijklmnopqrst" << "Abcdefghijklmnop";
        QTest::newRow("trimmed") << "  Ann  " << "Ann";
        // The empty text is confirmed with OK, not cancelled, and still must not overwrite the
        // stored name.
        QTest::newRow("empty changes nothing") << "" << "Old";
    }
    void rename()
    {
        QFETCH(QString, entered);
        TRosters r;
        // The old name is stored before the player is added, so the empty entry has something it
        // must leave alone.
        GetProfileSettingManager()->SetPlayerName(7, QStringLiteral("Old"));
        r.table(0)->AddPlayerToTable(7);
        TTLXVirtualStringTree *tree = r.table(0)->PlayerTable()->TreeList();
        // Renaming works on the focused row. The first node is player 7, since the add row comes
        // after the players.
        tree->SetFocusedNode(tree->GetFirstChild(nullptr));
        // Prepared before the rename is started, because the input window is answered while that
        // call is still waiting for it. The text is captured by value, as the answer runs later.
        AnswerNextWindow(QStringLiteral("InputQueryEx"), [entered](QWidget *AForm) {
            AForm->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(entered);
            AForm->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        });
        r.log.clear();
        r.table(0)->PlayerTable()->RenameFocusedPlayer();
        QFETCH(QString, stored);
        QCOMPARE(GetProfileSettingManager()->GetPlayerName(7), stored);
        // The TV is told exactly once for a new name and not at all for an empty entry.
        QCOMPARE(r.log.filter(QStringLiteral("tv name")).size(), entered.isEmpty() ? 0 : 1);
        // The row has to show the name as stored, not as typed: "[7] Ann" for "  Ann  ".
        QCOMPARE(tree->Text(tree->GetFirstChild(nullptr), 0), QStringLiteral("[7] ") + stored);
    }

    void sendOrderForAPlayerAddedInARunningGame_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("indoor") << QByteArray("Tulex")
                                << QStringList{"scene add 9 2", "colour 9 1", "in game 9", "play time 9",
                                               "score 9 0 0", "start 9 0"};
        // The outdoor type sends the same calls plus weapon, extra and brightness, and these must
        // come before the start, which stays last.
        QTest::newRow("outdoor") << QByteArray("NoTulex")
                                 << QStringList{"scene add 9 2", "colour 9 1", "in game 9", "play time 9",
                                                "score 9 0 0", "weapon 9",   "extra 9",   "brightness 9",
                                                "start 9 0"};
    }
    void sendOrderForAPlayerAddedInARunningGame()
    {
        QFETCH(QByteArray, mode);
        // The type is set before the rosters are built, because this call frees the setting
        // managers and nothing made earlier should go on with the old ones.
        SetAppType(home.path(), mode.constData());
        TRosters r;
        r.game.Online << 9;
        // The game has to be running first: only then does an added player need the whole series
        // up to his own start.
        r.core->BtnStartGameWithSettingClick();
        QCOMPARE(r.core->State(), TGameState::Running);
        // Drops what starting the game logged, so the comparison below covers the added player
        // alone.
        r.log.clear();
        r.table(1)->AddPlayerToTable(9);
        QFETCH(QStringList, log);
        // Compares the whole list, so an extra call, a missing one or a changed order fails the
        // test.
        QCOMPARE(r.log, log);
        QVERIFY(r.game.LockOrderFine);
        // The home is shared by the class, so the type is put back for the tests that follow.
        SetAppType(home.path(), "Tulex");
    }
};

// The tests drive real widgets and so need the QApplication this macro makes. The moc file below
// belongs to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestPlayerTableControl)
#include "test_player_table_control.moc"

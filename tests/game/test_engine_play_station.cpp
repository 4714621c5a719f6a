// The scene: players joining, moving and leaving teams, the changes the
// main window hears of, the player's role text and name, and the scene's
// own scenario.

#include "game/engine_play_station.h"

#include "fake_main_form.h"
#include "game_fixture.h"

#include "foundation/ini_files.h"
#include "game/control_statistic_box.h"
#include "foundation/translate_language.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Asks the four teams themselves instead of the player's own team field, so a player left behind
// in the old team would show up as "Red,Blue". An empty text means that no team holds the player.
QString TeamsHolding(const TTLXScene &AScene, const TTLXPlayer *APlayer)
{
    QStringList teams;
    for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen})
        if (AScene.CommandList()->GetCommands(c)->Players().contains(APlayer))
            teams << QString::fromLatin1(CommandTypeNames[c]);
    return teams.join(u',');
}

// One notification as it was heard. InRed is worked out during the callback, because the
// membership may be different once the call has returned.
struct TNotice
{
    int PlayerID;
    TTypeAction Action;
    bool InRed;
};

} // namespace

// Works on a real TTLXScene with its player and team lists. Changes to a player are first noted as
// pending and reach OnSceneNotify later, while deleting a player notifies at once. Each test gets
// its own home folder and fresh global managers.
class TestEnginePlayStation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addPlayer_data();
    void addPlayer();
    void pendingChangesFireAtNeedActions();
    void deleteFiresWhilePlayerIsStillInItsTeam();
    void playersStaySortedAndAreFoundByNumber();
    void activeCommandCountCountsTeamsWithPlayers();
    void destroyingTheSceneReportsEveryPlayerGone();
    void roleOfPlayer_data();
    void roleOfPlayer();
    void nameWithRole_data();
    void nameWithRole();
    void userScenarioIsReloadedFromItsFileDefaultIsCopied();
    void settingTheScenarioHandsItsWeightsToBothStores();

private:
    std::unique_ptr<TProgramHome> FHome;
};

void TestEnginePlayStation::init()
{
    FHome = std::make_unique<TProgramHome>();
    // The mode is global and nameWithRole changes it, so it is set again before every test.
    SetProgramMode(AptTulex);
}

void TestEnginePlayStation::cleanup()
{
    // The managers are freed while the home folder still exists, and the folder goes last.
    FreeManagerProtoServer();
    FreeSettingManagers();
    FHome.reset();
}

void TestEnginePlayStation::addPlayer_data()
{
    QTest::addColumn<int>("before");  // team of the player already there, -1: none
    QTest::addColumn<int>("team");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("teams");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<int>("pending");
    QTest::newRow("new with a team") << -1 << int(CtRed) << true << "Red" << false << int(taAddItem);
    QTest::newRow("new without team") << -1 << int(CtNone) << true << "" << false << int(taAddItem);
    // Adding a player again to the same team is no change, so nothing is flagged or left pending.
    QTest::newRow("existing, same team") << int(CtRed) << int(CtRed) << false << "Red" << false << int(taNone);
    QTest::newRow("existing, other team") << int(CtRed) << int(CtBlue) << false << "Blue" << true
                                          << int(taChangeItem);
    // CtNone is a valid target: the player leaves green's list but stays in the scene's player
    // list.
    QTest::newRow("existing, leaves its team") << int(CtGreen) << int(CtNone) << false << "" << true
                                               << int(taChangeItem);
}

void TestEnginePlayStation::addPlayer()
{
    QFETCH(int, before);
    QFETCH(int, team);
    QFETCH(bool, added);
    QFETCH(QString, teams);
    QFETCH(bool, flagged);
    QFETCH(int, pending);

    TTLXScene scene;
    TTLXPlayer *first = nullptr;
    if (before >= 0) {
        // The player number 5 is the same in both calls, which makes the second one meet an
        // existing player.
        QVERIFY(scene.PlayerList()->AddPlayer(5, TTLXCommandType(before), first));
        // Uses up the pending taAddItem of the first call. Otherwise the value checked below could
        // not be told to come from the second call.
        first->NeedActions();
    }
    TTLXPlayer *player = nullptr;
    // False does not mean failure. An existing player is moved to the given team and handed back
    // through the last parameter, but no second one is created.
    QCOMPARE(scene.PlayerList()->AddPlayer(5, TTLXCommandType(team), player), added);
    QVERIFY(player);
    if (first)
        QCOMPARE(player, first);
    QCOMPARE(scene.PlayerList()->Count(), 1);
    QCOMPARE(int(player->CommandType()), team);
    QCOMPARE(TeamsHolding(scene, player), teams);
    // The event flag is raised only when an existing player changes its team. A new player is
    // reported through taAddItem alone.
    QCOMPARE(player->IsPlayerEvent(tpeChangeCommand), flagged);
    QCOMPARE(int(player->LastTypeAction()), pending);
    QCOMPARE(player->ItemType(), int(ItPlayer));
}

void TestEnginePlayStation::pendingChangesFireAtNeedActions()
{
    // Declared first: the scene reports its players gone when it goes.
    QList<QPair<int, int>> heard;
    TTLXScene scene;
    scene.OnSceneNotify = [&](TTLXPlayer *APlayer, TTypeAction AAction) {
        heard.append({APlayer->PlayerID(), int(AAction)});
    };
    TTLXPlayer *player = nullptr;
    scene.PlayerList()->AddPlayer(8, CtYellow, player);
    // Adding only notes the change. The main window hears of it when NeedsActions goes through the
    // list.
    QVERIFY(heard.isEmpty());
    scene.PlayerList()->NeedsActions();
    QCOMPARE(heard, (QList<QPair<int, int>>{{8, int(taAddItem)}}));

    player->SetCommandType(CtGreen);
    // Still one entry: the new team is set, but its notice waits for NeedActions.
    QCOMPARE(heard.size(), 1);
    player->NeedActions();
    // The first call fired the change and cleared it, so this second one must stay silent.
    player->NeedActions();
    QCOMPARE(heard, (QList<QPair<int, int>>{{8, int(taAddItem)}, {8, int(taChangeItem)}}));
}

void TestEnginePlayStation::deleteFiresWhilePlayerIsStillInItsTeam()
{
    QList<TNotice> heard;
    TTLXScene scene;
    scene.OnSceneNotify = [&](TTLXPlayer *APlayer, TTypeAction AAction) {
        // Looks the player up while the notice is being delivered, which is how the test proves
        // that it comes before the removal from the team.
        const bool inRed = scene.CommandList()->GetCommands(CtRed)->Players().contains(APlayer);
        heard.append({APlayer->PlayerID(), AAction, inRed});
    };
    TTLXPlayer *player = nullptr;
    scene.PlayerList()->AddPlayer(3, CtRed, player);
    scene.PlayerList()->DeletePlayer(4);  // unknown: nothing
    QVERIFY(heard.isEmpty());
    // Unlike adding, deleting does not wait for NeedActions, since there would be no player left
    // to carry the pending change.
    scene.PlayerList()->DeletePlayer(3);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard[0].PlayerID, 3);
    QCOMPARE(heard[0].Action, taDeleteItem);
    QVERIFY(heard[0].InRed);
    // By the time the call returns the player is gone from both the team and the list.
    QVERIFY(!scene.CommandList()->GetCommands(CtRed)->IsPlayers());
    QCOMPARE(scene.PlayerList()->Count(), 0);
    // The callback looks into the scene itself, so it is unhooked before the scene is destroyed.
    scene.OnSceneNotify = nullptr;
}

void TestEnginePlayStation::playersStaySortedAndAreFoundByNumber()
{
    TTLXScene scene;
    TTLXPlayer *p = nullptr;
    // Mixed numbers, so the sorted player list and the joining order of the team cannot be the
    // same by chance.
    for (int id : {90, 3, 127, 41, 1})
        scene.PlayerList()->AddPlayer(id, CtBlue, p);
    QList<int> order;
    for (int i = 0; i < scene.PlayerList()->Count(); ++i)
        order << scene.PlayerList()->GetItemsPlayer(i)->PlayerID();
    QCOMPARE(order, (QList<int>{1, 3, 41, 90, 127}));
    // The team keeps its joining order.
    QList<int> joined;
    for (TTLXPlayer *member : scene.CommandList()->GetCommands(CtBlue)->Players())
        joined << member->PlayerID();
    QCOMPARE(joined, (QList<int>{90, 3, 127, 41, 1}));

    TTLXPlayer *found = nullptr;
    QVERIFY(scene.PlayerList()->GetPlayer(41, found));
    QCOMPARE(found->PlayerID(), 41);
    TTLXPlayer *untouched = found;
    // A failed search returns false and leaves the variable as it was, here still player 41.
    // Callers have to check the result and not the pointer.
    QVERIFY(!scene.PlayerList()->GetPlayer(42, found));
    QCOMPARE(found, untouched);
}

void TestEnginePlayStation::activeCommandCountCountsTeamsWithPlayers()
{
    TTLXScene scene;
    QCOMPARE(scene.CommandList()->Count(), 4);
    QCOMPARE(scene.CommandList()->ActiveCommandCount(), 0);
    TTLXPlayer *p = nullptr;
    scene.PlayerList()->AddPlayer(1, CtRed, p);
    scene.PlayerList()->AddPlayer(2, CtRed, p);
    scene.PlayerList()->AddPlayer(3, CtGreen, p);
    scene.PlayerList()->AddPlayer(4, CtNone, p);
    // Red counts once for its two players and green once. The player without a team adds nothing,
    // so four players give 2.
    QCOMPARE(scene.CommandList()->ActiveCommandCount(), 2);
    TTLXCommand *again = nullptr;
    // Each team exists once. A second attempt returns false and leaves the pointer null.
    QVERIFY(!scene.CommandList()->AddCommand(CtRed, again));
    QCOMPARE(again, nullptr);
    // There is no team object for CtNone, so a caller must expect null for players without a team.
    QCOMPARE(scene.CommandList()->GetCommands(CtNone), nullptr);
}

void TestEnginePlayStation::destroyingTheSceneReportsEveryPlayerGone()
{
    // Lives outside the block because the callback writes to it while the scene is being
    // destroyed.
    QList<int> gone;
    {
        TTLXScene scene;
        scene.OnSceneNotify = [&](TTLXPlayer *APlayer, TTypeAction AAction) {
            if (AAction == taDeleteItem)
                gone << APlayer->PlayerID();
        };
        TTLXPlayer *p = nullptr;
        scene.PlayerList()->AddPlayer(12, CtRed, p);
        scene.PlayerList()->AddPlayer(7, CtBlue, p);
    }
    // The notices follow the sorted player list: 7 comes before 12 although 12 joined first.
    QCOMPARE(gone, (QList<int>{7, 12}));
}

void TestEnginePlayStation::roleOfPlayer_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("По умолчанию");
    QTest::newRow("1") << 1 << QStringLiteral("Доктор");
    QTest::newRow("2") << 2 << QStringLiteral("Вампир");
    QTest::newRow("3") << 3 << QStringLiteral("Зомби");
    QTest::newRow("4") << 4 << QStringLiteral("Заложник");
    QTest::newRow("5") << 5 << QStringLiteral("Снайпер");
    QTest::newRow("6") << 6 << QStringLiteral("Штурмовик");
    // Roles outside 0 to 6 give an empty text on both sides of the range, and no error.
    QTest::newRow("7") << 7 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestEnginePlayStation::roleOfPlayer()
{
    QFETCH(int, role);
    QFETCH(QString, text);
    TTLXScene scene;
    TTLXPlayer *player = nullptr;
    scene.PlayerList()->AddPlayer(9, CtRed, player);
    QCOMPARE(player->RoleOfPlayer(), QString());  // no kit manager yet

    TManagerTagersClass kits(TManagerTagersTimings{0, 0, {}});
    SetManagerTagers(&kits);
    // The role is set after the player was added and still shows. The player looks it up in the
    // kit with its own number, 9, when asked.
    kits.GetTagerComplect(9)->TaggerSettings()->SetRoleOfPlayer(role);
    QCOMPARE(player->RoleOfPlayer(), text);
    // kits is local, so the global pointer is cleared before it goes.
    SetManagerTagers(nullptr);
}

void TestEnginePlayStation::nameWithRole_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    // Under AptTulex the role is left out, though the kit has one.
    QTest::newRow("indoor, doctor") << int(AptTulex) << 1 << QStringLiteral("Max");
    QTest::newRow("outdoor, doctor") << int(AptNoTulex) << 1 << QStringLiteral("Max (Доктор)");
    QTest::newRow("outdoor, default role") << int(AptNoTulex) << 0 << QStringLiteral("Max (По умолчанию)");
    // Role 7 has no text, and then the brackets are left out as well, so the name is not followed
    // by "()".
    QTest::newRow("outdoor, role 7") << int(AptNoTulex) << 7 << QStringLiteral("Max");
}

void TestEnginePlayStation::nameWithRole()
{
    QFETCH(int, mode);
    QFETCH(int, role);
    QFETCH(QString, text);
    // Replaces the mode chosen in init for this row only.
    SetProgramMode(TAppType(mode));
    // The name belongs to the profile with number 9. The player, the profile and the kit are tied
    // together by that number alone.
    GetProfileSettingManager()->SetPlayerName(9, QStringLiteral("Max"));
    TManagerTagersClass kits(TManagerTagersTimings{0, 0, {}});
    SetManagerTagers(&kits);
    kits.GetTagerComplect(9)->TaggerSettings()->SetRoleOfPlayer(role);

    TTLXScene scene;
    TTLXPlayer *player = nullptr;
    scene.PlayerList()->AddPlayer(9, CtRed, player);
    // Name never carries the role, in either mode.
    QCOMPARE(player->Name(), QStringLiteral("Max"));
    QCOMPARE(player->NameWithRole(), text);
    SetManagerTagers(nullptr);
}

void TestEnginePlayStation::userScenarioIsReloadedFromItsFileDefaultIsCopied()
{
    const QString file = FHome->Path() + QStringLiteral("Night.scna");
    {
        // Writes the scenario file that the rest of the test reads. The values 7 and true differ
        // from what a missing key would give, so a real reload can be recognised.
        TScenariy written(file);
        written.SetScenariyName(QStringLiteral("Night game"));
        written.SetScenariyTime(7);
        written.SetCanScenariyVampir(true);
        QVERIFY(written.SaveScenariy());
    }
    TTLXScene scene;
    // SetScenariy fills the scene's own object and does not swap it for another, so pointers to it
    // stay valid. The checks against own below hold it to that.
    const TScenariy *own = scene.Scenariy().get();

    // The manager's list holds only the name of a user scenario.
    TScenariy listed(file);
    listed.LoadScenariy(false);
    // The file says 7, but a load with false leaves the time at 1. A plain copy of listed would
    // therefore bring 1 into the scene.
    QCOMPARE(listed.ScenariyTime(), 1);
    scene.SetScenariy(listed);
    QCOMPARE(scene.Scenariy().get(), own);
    QCOMPARE(scene.Scenariy()->ScenariyType(), stUserScenariy);
    QCOMPARE(scene.Scenariy()->ScenariyName(), QStringLiteral("Night game"));
    // 7 can only have come from the file, so the scene read it again by itself.
    QCOMPARE(scene.Scenariy()->ScenariyTime(), 7);
    QVERIFY(scene.Scenariy()->CanScenariyVampir());

    // Made without a file name, which makes it a stDefault scenario. There is no file to read, so
    // its values are copied from the object.
    TScenariy builtIn;
    builtIn.SetScenariyName(QStringLiteral("Default"));
    builtIn.SetScenariyTime(3);
    scene.SetScenariy(builtIn);
    QCOMPARE(scene.Scenariy().get(), own);
    QCOMPARE(scene.Scenariy()->ScenariyType(), stDefault);
    QCOMPARE(scene.Scenariy()->ScenariyName(), QStringLiteral("Default"));
    QCOMPARE(scene.Scenariy()->ScenariyTime(), 3);
    // The vampire setting was true after the user scenario and must not survive the change to the
    // next one.
    QVERIFY(!scene.Scenariy()->CanScenariyVampir());

    // A user scenario whose file is gone: every key its reading default.
    QVERIFY(QFile::remove(file));
    scene.SetScenariy(listed);
    // Without the file the name falls back to the file name without its ending, "Night", and the
    // time to 1. Neither the old "Night game" nor the 3 from the default scenario remains.
    QCOMPARE(scene.Scenariy()->ScenariyName(), QStringLiteral("Night"));
    QCOMPARE(scene.Scenariy()->ScenariyTime(), 1);
    QVERIFY(!scene.Scenariy()->CanScenariyVampir());
}

void TestEnginePlayStation::settingTheScenarioHandsItsWeightsToBothStores()
{
    TFakeMainForm form;
    TStatisticCalcSettings calc;
    // No calculation thread is started, so the test reads the stores without another thread
    // working on them.
    calc.StartCalcThread = false;
    TTLXCurrStatisticBox current(calc);
    TTLXAllStatisticBox all(calc);
    // The scene is never given the stores directly. It finds them through the main form, so they
    // have to be set there before SetScenariy.
    form.CurrGameStatistic = &current;
    form.AllGameStatistic = &all;
    TTLXScene scene;
    TScenariy chosen;
    chosen.ScenariyStatistikaEffectParams().ScoreOnFrag = 5;
    // A negative weight, to see that the sign is carried over as well.
    chosen.ScenariyStatistikaEffectParams().LoseFlagPoint = -3;
    scene.SetScenariy(chosen);
    QCOMPARE(current.StatistikaEffectParams().ScoreOnFrag, 5);
    QCOMPARE(current.StatistikaEffectParams().LoseFlagPoint, -3);
    QCOMPARE(all.StatistikaEffectParams().ScoreOnFrag, 5);
    QCOMPARE(all.StatistikaEffectParams().LoseFlagPoint, -3);
    // The stores hold a copy: a later change of the scene's reaches them
    // only with the next setting.
    scene.Scenariy()->ScenariyStatistikaEffectParams().ScoreOnFrag = 9;
    // The scene's scenario now says 9, while the store still has the 5 from the last setting.
    QCOMPARE(current.StatistikaEffectParams().ScoreOnFrag, 5);
}

QTEST_MAIN(TestEnginePlayStation)
#include "test_engine_play_station.moc"

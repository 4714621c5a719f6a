// The start dispatch over recording kit and device connections registered
// in the program's device server: what each kit and add-on device receives
// at a game start and when it connects during a game.

#include "game/string_grid_scena.h"

#include "foundation/sound_tree_control.h"

#include "device_fixture.h"
#include "fake_main_form.h"
#include "game_fixture.h"

#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// The log names a link received, the kit manager's ping left out.
QStringList Names(const TKitLink &ALink)
{
    // The log is copied before the pings are dropped, so the recording connection keeps its full
    // list and a test can read it again. The expected lists then hold however many pings were
    // sent.
    QStringList names = ALink.Conn->Names();
    names.removeAll(QStringLiteral("Ping"));
    return names;
}

// "Name {json}" per command, the ping left out.
QStringList Seen(const TKitLink &ALink)
{
    // Lines keep the order of sending, which lets the tests take the first or last command as well
    // as compare the whole list.
    QStringList lines;
    for (const auto &s : ALink.Conn->Sent) {
        // Command 17 is the ping, filtered here by number because the name is looked up only
        // afterwards.
        if (s.Cmd == 17)
            continue;
        const QString name = QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
        // A command without a payload gives its bare name. With one, the JSON follows after a
        // space, as in StartGame {"silent":true}. Fields left at zero or false do not show, so a
        // plain start reads StartGame {}.
        lines << (s.Msg ? name + u' ' + s.Msg->ToJson(false) : name);
    }
    return lines;
}

} // namespace

// Qt Test calls init before and cleanup after every data row, so each row starts with fresh
// managers, scene and device server. The form and the server are handed raw pointers, while the
// unique pointers here keep the ownership.
class TestStringGridScena : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void proverkaOnline();
    void kitsInBothModes_data();
    void kitsInBothModes();
    void startTypeMakesNoDifference();
    void devicesByKindSetAndOnline_data();
    void devicesByKindSetAndOnline();
    void deviceModesSendTheirSettings_data();
    void deviceModesSendTheirSettings();
    void flagCountZeroOnlyInTheMessage_data();
    void flagCountZeroOnlyInTheMessage();
    void controlPointRejoinAndFirstStart_data();
    void controlPointRejoinAndFirstStart();
    void oneDeviceByNumber();

private:
    // Kept apart from init so that a test can set the program up again in another mode.
    void Build(TAppType AMode);
    // The reference belongs to the current scene. Build replaces the scene, so a reference taken
    // before it must not be used afterwards.
    TScenariy &Scenario() { return *FScene->Scenariy(); }

    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TFakeMainForm> FForm;
    std::unique_ptr<TTLXCurrStatisticBox> FBox;
    std::unique_ptr<TTLXScene> FScene;
    std::unique_ptr<TManagerTagersClass> FKits;
    std::unique_ptr<TManagerKTKelmo> FKTKelmo;
    std::unique_ptr<TManagerQV> FQV;
    std::unique_ptr<TManagerDravik> FDravik;
    // The recording panels get the address of this list and append to it, so it has to outlive the
    // KTKelmo adaptors. Being a plain member it does, as cleanup resets the manager earlier.
    QStringList FPanelLog;
};

// Tests run indoors (AptTulex) unless they call Build again themselves.
void TestStringGridScena::init() { Build(AptTulex); }

// Sets up what a start needs from the bottom up: home, mode, main form, statistics, scene, kit
// manager, then the three device managers. The last ones are registered with the device server, so
// that a connection made by ConnectKit can reach them.
void TestStringGridScena::Build(TAppType AMode)
{
    // A test that calls Build itself already has the setup from init. Without this the server
    // would keep pointers to managers that the assignments below destroy.
    cleanup();
    FHome = std::make_unique<TProgramHome>();
    SetProgramMode(AMode);
    FForm = std::make_unique<TFakeMainForm>();
    FBox = std::make_unique<TTLXCurrStatisticBox>(TDeviceGameFixture::QuietStatistics());
    FForm->CurrGameStatistic = FBox.get();
    FScene = std::make_unique<TTLXScene>();
    FForm->FScene = FScene.get();
    FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
    // The routines under test find the kit manager through this global pointer, which does not own
    // it. cleanup therefore clears it before the manager is destroyed.
    SetManagerTagers(FKits.get());

    FPanelLog.clear();
    // Only the KTKelmo adaptors get a recording panel. That is why a start of all three device
    // kinds leaves a single SetLastStateInGame line in FPanelLog.
    auto panelOf = [this](TTLXAdaptorProto *AAdaptor) {
        AAdaptor->SetPanel(new TRecordingPanel(&FPanelLog, AAdaptor->DeviceID(), AAdaptor));
    };
    FKTKelmo = std::make_unique<TManagerKTKelmo>(0);
    // The hook must be in place before InitKTKelmoAdaptors creates the adaptors. Set later, it
    // would miss them, and the tests that go through adaptor->Panel() would have no recording
    // panel.
    FKTKelmo->OnAddKTKelmoAdaptor = panelOf;
    FKTKelmo->InitKTKelmoAdaptors();
    FQV = std::make_unique<TManagerQV>(0);
    FQV->InitQVAdaptors();
    FDravik = std::make_unique<TManagerDravik>(0);
    FDravik->InitDravikAdaptors();
    // The casts give the list one common element type, since the three managers are different
    // classes. cleanup has to take the same three out of the server again.
    for (TDevicesProtoClient *m : {static_cast<TDevicesProtoClient *>(FKTKelmo.get()),
                                   static_cast<TDevicesProtoClient *>(FQV.get()),
                                   static_cast<TDevicesProtoClient *>(FDravik.get())})
        GetManagerProtoServer()->AddDeviceProtoClient(m);
    FForm->FManagerKTKelmo = FKTKelmo.get();
    FForm->FManagerQV = FQV.get();
    FForm->FManagerDravik = FDravik.get();
    // The scenario name comes back in the game event line that kitsInBothModes checks.
    Scenario().SetScenariyName(QStringLiteral("Arena"));
}

// Takes the setup down from the top: device managers first, then kits, scene, box and form, then
// the global singletons, and the home last. It is safe to call twice, as resetting an empty
// pointer does nothing.
void TestStringGridScena::cleanup()
{
    // On the very first call, from Build, no manager exists yet. The check then keeps null
    // pointers from going to the server, and GetManagerProtoServer is not called at all.
    if (FKTKelmo || FQV || FDravik) {
        for (TDevicesProtoClient *m : {static_cast<TDevicesProtoClient *>(FKTKelmo.get()),
                                       static_cast<TDevicesProtoClient *>(FQV.get()),
                                       static_cast<TDevicesProtoClient *>(FDravik.get())})
            GetManagerProtoServer()->RemoveDeviceProtoClient(m);
    }
    // The managers may go only now that the server no longer lists them.
    FKTKelmo.reset();
    FQV.reset();
    FDravik.reset();
    SetManagerTagers(nullptr);
    FKits.reset();
    FScene.reset();
    FBox.reset();
    FForm.reset();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FreeStringGridScena();
    // The start sound made the sound manager.
    FreeManagerSounds();
    FHome.reset();
}

// The online check follows the connections alone. Kit 127 is not added to the scene here, yet its
// link turns the answer to true, and its disconnect turns it back to false.
void TestStringGridScena::proverkaOnline()
{
    QVERIFY(!GetStringGridScena()->Proverka_online());
    // 127 is the upper end of the kit numbers, so a loop over the kits that stopped one short
    // would fail here.
    const TKitLink kit = ConnectKit(127, 7001);
    QVERIFY(GetStringGridScena()->Proverka_online());
    FKits->DoDisconnectPlayer(127);
    QVERIFY(!GetStringGridScena()->Proverka_online());
}

// The column named red holds the list for both teams, as the blue kit must receive the same
// commands. Outdoors three more commands come between the play time and the start.
void TestStringGridScena::kitsInBothModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("red");
    QTest::newRow("indoor") << int(AptTulex)
                            << QStringList{"ResetStat", "SettingsTulex2_5", "DiffDamage", "SetPlayTime", "StartGame"};
    QTest::newRow("outdoor") << int(AptNoTulex)
                             << QStringList{"ResetStat",       "SettingsTulex2_5",        "DiffDamage",
                                            "SetPlayTime",     "WeaponSettings",          "AdditionalFunctionality",
                                            "SetBrightnes",    "StartGame"};
}

// Five kits cover the cases of a start: 5 and 7 have a team and a link, 9 a link but no team, 11 a
// team but no link, and 3 is not in the scene.
void TestStringGridScena::kitsInBothModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, red);
    // init has already built the indoor setup, so this replaces it. Form values, links and players
    // have to be set after this line, or they would be lost with the old objects.
    Build(TAppType(mode));
    FForm->FCurrentTimerGameSecond = 600;
    FForm->FGameID = 12350;
    const TKitLink red5 = ConnectKit(5, 7005);
    const TKitLink blue7 = ConnectKit(7, 7007);
    const TKitLink none9 = ConnectKit(9, 7009);
    TTLXPlayer *p = nullptr;
    FScene->PlayerList()->AddPlayer(9, CtNone, p);
    FScene->PlayerList()->AddPlayer(7, CtBlue, p);
    FScene->PlayerList()->AddPlayer(5, CtRed, p);
    FScene->PlayerList()->AddPlayer(11, CtGreen, p); // no connection
    // Kit 3 carries the flag as if left over from an earlier game. The start must clear it, which
    // is checked at the end.
    FKits->GetTagerComplect(3)->SetPlayer_In_Game(true);

    GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);

    QCOMPARE(Names(red5), red);
    QCOMPARE(Names(blue7), red);
    // Without a team a linked kit receives nothing, not even the statistics reset, although it is
    // counted as in the game below.
    QVERIFY(Names(none9).isEmpty());
    // The start carries the game number and is not silent; the play time is
    // the remaining time.
    QCOMPARE(Seen(red5).last(), QStringLiteral("StartGame {\"game_id\":12350}"));
    QVERIFY(Seen(red5).contains(QStringLiteral("SetPlayTime {\"time_sec\":600}")));
    // The kit's settings were built for its team's colour (blue is 1).
    QCOMPARE(int(FKits->GetTagerComplect(7)->TaggerSettings()->GetTeamColor()), 1);
    // Every scene player is in the game with its lives, with a team or not;
    // a kit that is not in the scene is not.
    for (int id : {5, 7, 9, 11}) {
        QVERIFY2(FKits->GetTagerComplect(id)->Player_In_Game(), qPrintable(QString::number(id)));
        // The test sets no number of lives, so 20 is what the scenario supplies by default. Kit 11
        // shows that the statistics are filled without any connection.
        QCOMPARE(FBox->GetPlayerStatisticParam(id, pspOstatokGizney).AsInteger(), 20);
    }
    QVERIFY(!FKits->GetTagerComplect(3)->Player_In_Game());
    QCOMPARE(FForm->GameEvents.Lines, QStringList{QStringLiteral("Сценарий \"Arena\"")});
}

// Starts the same kit twice with the two start types and compares what it received. Both starts
// must give the same commands in the same order.
void TestStringGridScena::startTypeMakesNoDifference()
{
    const TKitLink red5 = ConnectKit(5, 7005);
    TTLXPlayer *p = nullptr;
    FScene->PlayerList()->AddPlayer(5, CtRed, p);
    GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);
    const QStringList with = Names(red5);
    const QString start = Seen(red5).last();
    // Empties the log so that the second start is compared alone and not appended to the first.
    red5.Conn->Sent.clear();
    GetStringGridScena()->Start_game_sc_ex(TsgNoSetting);
    // The settings carry the time since they were made; the rest is alike.
    QCOMPARE(Names(red5), with);
    // The start command is compared with its payload, so neither the game number nor the silent
    // flag may depend on the type.
    QCOMPARE(Seen(red5).last(), start);
}

// A start needs all three conditions at once. Each row after the first takes away exactly one, so
// a failing row names the condition that was ignored.
void TestStringGridScena::devicesByKindSetAndOnline_data()
{
    QTest::addColumn<bool>("kindOn");
    QTest::addColumn<bool>("inSet");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("sent");
    QTest::newRow("all there") << true << true << true << true;
    QTest::newRow("kind off") << false << true << true << false;
    QTest::newRow("not in the set") << true << false << true << false;
    QTest::newRow("offline") << true << true << false << false;
}

void TestStringGridScena::devicesByKindSetAndOnline()
{
    QFETCH(bool, kindOn);
    QFETCH(bool, inSet);
    QFETCH(bool, online);
    QFETCH(bool, sent);
    // The call with one argument switches the whole kind on or off. The call with a number puts
    // that single device in the set.
    Scenario().SetScenariyDravikActive(kindOn);
    Scenario().SetScenariyKTKelmoActive(kindOn);
    Scenario().SetScenariyQVActive(kindOn);
    Scenario().SetScenariyDravikActive(2, inSet);
    Scenario().SetScenariyKTKelmoActive(2, inSet);
    Scenario().SetScenariyQVActive(2, inSet);
    // All three devices carry number 2, which shows that numbers count per kind. A Dravik
    // announces itself with the device type miniQV.
    const TKitLink dravik = ConnectKit(2, 8102, miniQV);
    const TKitLink ktk = ConnectKit(2, 8202, KTK);
    const TKitLink qv = ConnectKit(2, 8302, QV);
    // The devices connect first and then drop, so the row covers a lost link and not a device that
    // was never seen. The link objects keep their logs, which can still be read after the close.
    if (!online)
        for (const TKitLink *l : {&dravik, &ktk, &qv})
            l->Conn->Close();

    GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);

    for (const TKitLink *l : {&dravik, &ktk, &qv})
        QCOMPARE(Names(*l).contains(QStringLiteral("StartGame")), sent);
    if (sent) {
        // The one line is from the KTKelmo adaptor with number 2, the only kind with a recording
        // panel here. The 1 is the in-game state that the start stores for a later rejoin.
        QCOMPARE(FPanelLog.filter(QStringLiteral("SetLastStateInGame")), QStringList{"2 SetLastStateInGame 1"});
        // Unlike a kit's start, the device's carries no game number. The empty braces also show
        // that it is not silent.
        QCOMPARE(Seen(dravik).last(), QStringLiteral("StartGame {}"));
    }
}

// Each row gives a device kind, its mode and the full command list. The mode adds at most one
// settings command, placed after the common head and directly before StartGame; mode none adds
// nothing.
void TestStringGridScena::deviceModesSendTheirSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    const QString ir = QStringLiteral("SetIRstrength");
    QTest::newRow("Dravik none") << "Dravik" << int(utmNone) << QStringList{ir, "StartGame"};
    QTest::newRow("Dravik respawn") << "Dravik" << int(utmVozdrogdenie)
                                    << QStringList{ir, "SettingsRespawnMode", "StartGame"};
    QTest::newRow("Dravik radiation") << "Dravik" << int(utmRadiacija)
                                      << QStringList{ir, "SettingsRadiationOrMedicineMode", "StartGame"};
    // First aid and radiation share one settings command, so the name alone does not tell these
    // two modes apart.
    QTest::newRow("Dravik first aid") << "Dravik" << int(utmAptechka)
                                      << QStringList{ir, "SettingsRadiationOrMedicineMode", "StartGame"};
    QTest::newRow("Dravik random") << "Dravik" << int(utmRandom) << QStringList{ir, "SettingsRandomMode", "StartGame"};
    QTest::newRow("Dravik base") << "Dravik" << int(utmBasa) << QStringList{ir, "SettingsBazeMode", "StartGame"};
    QTest::newRow("Dravik arsenal") << "Dravik" << int(utmArsenal) << QStringList{ir, "SettingsAmmoMode", "StartGame"};
    QTest::newRow("Dravik flag") << "Dravik" << int(utmFlag) << QStringList{ir, "SettingsCTFMode", "StartGame"};
    QTest::newRow("Dravik bonus") << "Dravik" << int(utmBonus) << QStringList{ir, "SettingsBonusMode", "StartGame"};
    // QV and KTKelmo devices get volume and language after the IR strength. A Dravik gets only the
    // IR strength, so its lists start with ir alone.
    const QStringList qvHead{ir, "SetVolume", "setLanguage"};
    QTest::newRow("QV none") << "QV" << int(qvmNone) << (qvHead + QStringList{"StartGame"});
    QTest::newRow("QV control point") << "QV" << int(qvmControlPointMode)
                                      << (qvHead + QStringList{"SettingsControlPoint", "StartGame"});
    QTest::newRow("QV bomb") << "QV" << int(qvmBombMode) << (qvHead + QStringList{"SettingsBombMode", "StartGame"});
    QTest::newRow("QV medicine") << "QV" << int(qvmMedicineMode)
                                 << (qvHead + QStringList{"SettingsRadiationOrMedicineMode", "StartGame"});
    QTest::newRow("QV radiation") << "QV" << int(qvmRadiationMode)
                                  << (qvHead + QStringList{"SettingsRadiationOrMedicineMode", "StartGame"});
    QTest::newRow("QV ammo") << "QV" << int(qvmAmmoMode) << (qvHead + QStringList{"SettingsAmmoMode", "StartGame"});
    QTest::newRow("QV respawn") << "QV" << int(qvmRespawnMode)
                                << (qvHead + QStringList{"SettingsRespawnMode", "StartGame"});
    QTest::newRow("QV base") << "QV" << int(qvmBaseMode) << (qvHead + QStringList{"SettingsBazeMode", "StartGame"});
    QTest::newRow("KTKelmo none") << "KTKelmo" << int(ktkmNone) << (qvHead + QStringList{"StartGame"});
    QTest::newRow("KTKelmo time") << "KTKelmo" << int(ktkmZahvatNaVremja)
                                  << (qvHead + QStringList{"SettingsTimeCapture", "StartGame"});
    QTest::newRow("KTKelmo shots") << "KTKelmo" << int(ktkmZahvatVistrelami)
                                   << (qvHead + QStringList{"SettingsCaptureByShot", "StartGame"});
    QTest::newRow("KTKelmo tug") << "KTKelmo" << int(ktkmPeretjagivanieKanata)
                                 << (qvHead + QStringList{"SettingsTugOfWar", "StartGame"});
    QTest::newRow("KTKelmo three") << "KTKelmo" << int(ktkmTrojnojZahvat)
                                   << (qvHead + QStringList{"SettingsThreePerson", "StartGame"});
    QTest::newRow("KTKelmo flag") << "KTKelmo" << int(ktkmPodnjatijaFlaga)
                                  << (qvHead + QStringList{"SettingsCaptureFlag", "StartGame"});
}

// Sets up device 3 of the given kind, links it and runs a full start. The kind and the single
// device are both switched on, as a start skips the device otherwise.
void TestStringGridScena::deviceModesSendTheirSettings()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    TKitLink link;
    if (kind == "Dravik") {
        Scenario().SetScenariyDravikActive(true);
        Scenario().SetScenariyDravikActive(3, true);
        // The mode column is a plain int because the three kinds have different enums. It is cast
        // back to the right one in each branch.
        Scenario().DravikParamsList().GetDravikByID(3)->ActiveDravikMode = TDravikMode(mode);
        Scenario().DravikParamsList().GetDravikByID(3)->SetIRstrength = 77;
        link = ConnectKit(3, 8103, miniQV);
    } else if (kind == "QV") {
        Scenario().SetScenariyQVActive(true);
        Scenario().SetScenariyQVActive(3, true);
        Scenario().QVParamsList().GetQVByID(3)->ActiveQVMode = TQVMode(mode);
        Scenario().QVParamsList().GetQVByID(3)->SetIRstrength = 77;
        link = ConnectKit(3, 8303, QV);
    } else {
        // Any other kind text ends up here, so a misspelt name in a row would run as KTKelmo.
        Scenario().SetScenariyKTKelmoActive(true);
        Scenario().SetScenariyKTKelmoActive(3, true);
        Scenario().KTKelmoParamsList().GetKTKelmoByID(3)->ActiveKTKelmoMode = TKTKelmoMode(mode);
        Scenario().KTKelmoParamsList().GetKTKelmoByID(3)->SetIRstrength = 77;
        link = ConnectKit(3, 8203, KTK);
    }
    GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);
    QCOMPARE(Names(link), names);
    // 77 was written only to the parameters of device 3. Finding it in the first command shows
    // that the start reads that device's own entry in the scenario.
    QCOMPARE(Seen(link).first(), QStringLiteral("SetIRstrength {\"IR_strength\":77}"));
}

// In these rows the message carries 0 when the condition's enabled flag agrees with whether bring
// or max is set, and the stored 6 when they differ. For example, enabled with bring gives 0, and
// enabled with neither gives 6.
void TestStringGridScena::flagCountZeroOnlyInTheMessage_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("bring");
    QTest::addColumn<bool>("max");
    QTest::addColumn<int>("sent");
    QTest::newRow("condition off, no option: 0") << false << false << false << 0;
    QTest::newRow("condition on, bring: 0") << true << true << false << 0;
    QTest::newRow("condition on, max: 0") << true << false << true << 0;
    QTest::newRow("condition on, no option: as set") << true << false << false << 6;
    QTest::newRow("condition off, bring: as set") << false << true << false << 6;
}

void TestStringGridScena::flagCountZeroOnlyInTheMessage()
{
    QFETCH(bool, enabled);
    QFETCH(bool, bring);
    QFETCH(bool, max);
    QFETCH(int, sent);
    Scenario().SetScenariyDravikActive(true);
    Scenario().SetScenariyDravikActive(4, true);
    TDravikParams *params = Scenario().DravikParamsList().GetDravikByID(4);
    params->ActiveDravikMode = utmFlag;
    // A count other than zero, so that a replaced value can be told from the stored one.
    params->SettingsFlagModeMessage->SetFlagsCount(6);
    // The list hands out conditions by a common base, while the two options exist only on the
    // capture flag class. The cast gives null for another type, which the check below turns into a
    // test failure.
    auto *flag = dynamic_cast<TConditionEndGame_CaptureFlag *>(
        Scenario().ConditionEndGameList().GetConditionsByName(cegCaptureFlag));
    QVERIFY(flag);
    flag->SetEnabled(enabled);
    flag->BringNeedFlagCount = bring;
    flag->MaxFlagsForRound = max;
    const TKitLink link = ConnectKit(4, 8104, miniQV);

    GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);

    // Takes the latest command 68 from the log in its typed form, so the count is checked even
    // when it is 0 and would not show in the JSON.
    const auto msg = link.Conn->Last<TSettingsCtfModeMessage>(68);
    QVERIFY(msg);
    QCOMPARE(msg->GetFlagsCount(), sent);
    // The scenario keeps its count: the all-flags test compares with it.
    QCOMPARE(params->SettingsFlagModeMessage->GetFlagsCount(), 6);
}

// Only a device that was started in the game and reports no earlier connection gets its state
// back. Its times and colour then go out after the settings and before a silent start. The other
// two rows get a plain start.
void TestStringGridScena::controlPointRejoinAndFirstStart_data()
{
    QTest::addColumn<bool>("startedInGame");
    QTest::addColumn<bool>("wasEarlyConnected");
    QTest::addColumn<QStringList>("seen");
    const QStringList head{"SetIRstrength {\"IR_strength\":40}", "SetVolume {\"volume_level\":5}",
                           "setLanguage {\"language\":1}", "SettingsTimeCapture"};
    QTest::newRow("rejoin after a power loss")
        << true << false
        << (head
            + QStringList{"RemainTimeToWin {\"remain_time_red_team\":120,\"remain_time_blue_team\":90}",
                          "CurrentCaptureColorTeam {\"capture_team_color\":1}", "StartGame {\"silent\":true}"});
    QTest::newRow("first start in the game") << false << false << (head + QStringList{"StartGame {}"});
    QTest::newRow("started, but the link only dropped") << true << true << (head + QStringList{"StartGame {}"});
}

// Plays a control point through a game: it connects, reports times and colour, drops, and comes
// back on a new connection. StartInGameKTKelmo then decides between restoring the state and a
// first start.
void TestStringGridScena::controlPointRejoinAndFirstStart()
{
    QFETCH(bool, startedInGame);
    QFETCH(bool, wasEarlyConnected);
    QFETCH(QStringList, seen);
    Scenario().SetScenariyKTKelmoActive(true);
    Scenario().SetScenariyKTKelmoActive(1, true);
    TKTKelmoParams *params = Scenario().KTKelmoParamsList().GetKTKelmoByID(1);
    params->ActiveKTKelmoMode = ktkmZahvatNaVremja;
    params->SetIRstrength = 40;
    params->SetVolume = 5;
    TKTKelmoAdaptor *adaptor = FKTKelmo->GetKTKelmoAdaptor(1);
    // The panel is where the adaptor remembers whether the device was started, so this stands in
    // for an earlier start.
    adaptor->Panel()->SetLastStateInGame(startedInGame);

    // What the point reported since its last start, then it comes back.
    TKitLink first = ConnectKit(1, 8201, KTK);
    // Red has 120 seconds left and blue 90. With colour 1 from the next line, these are the values
    // the rejoin row expects to be sent back.
    Receive(first, 56, RemainTimes(120, 90, 0, 0));
    Receive(first, 53, CaptureColour(1));
    first.Conn->Close();
    TManagerProtoServer *server = GetManagerProtoServer();
    TKitLink link;
    // The second connection is put together by hand, because its hello must carry the early
    // connection flag of the row.
    link.Conn = std::make_shared<TRecordingConnection>(0x7F000001, 6001);
    link.Conn->SetApi(TTaggerApiWithDevice::ApiClass()(*link.Conn));
    // The dispatcher belongs to the server. The empty deleter lets the connection hold it through
    // a shared pointer without destroying it at the end.
    link.Conn->SetDispatcher(std::shared_ptr<IDispatcher>(&server->Events(), [](IDispatcher *) {}));
    IHelloFromDevMessage hello = DeviceHello(KTK, 1, 8201);
    hello->SetWasEarlyConnected(wasEarlyConnected);
    server->Events().HandleMessage(link.Conn, 1, hello);

    // The true passed here does not force a silent start: the two rows without a rejoin still
    // expect StartGame {}.
    GetStringGridScena()->StartInGameKTKelmo(1, true);

    QStringList got = Seen(link);
    // The settings message's own fields are not this test's business.
    got[3] = got[3].section(u' ', 0, 0);
    QCOMPARE(got, seen);
    QVERIFY(adaptor->Panel()->LastStateInGame());
    // The state since the start begins again.
    QCOMPARE(adaptor->Last_RemainTimeToWinMessage->GetRemainTimeRedTeam(), 0);
    QCOMPARE(adaptor->Last_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 4);
}

// Starts a single device of a kind by its number. Device 1 is active and linked as well, so its
// empty log shows that the start is not spread to the others.
void TestStringGridScena::oneDeviceByNumber()
{
    Scenario().SetScenariyQVActive(true);
    Scenario().SetScenariyQVActive(1, true);
    Scenario().SetScenariyQVActive(2, true);
    const TKitLink one = ConnectKit(1, 8301, QV);
    const TKitLink two = ConnectKit(2, 8302, QV);
    GetStringGridScena()->StartInGameQV(2, true);
    QVERIFY(Names(one).isEmpty());
    QCOMPARE(Seen(two).last(), QStringLiteral("StartGame {\"silent\":true}"));
    // A number without adaptor does nothing.
    GetStringGridScena()->StartInGameQV(9, true);
    GetStringGridScena()->StartInGameQV(0, true);
    // Still one start after the calls with 9 and 0, so an unknown number does not fall back to an
    // existing device.
    QCOMPARE(Names(two).count(QStringLiteral("StartGame")), 1);
}

// Runs with a core application only, without a GUI, so nothing in this test may create a widget.
QTEST_GUILESS_MAIN(TestStringGridScena)
#include "test_string_grid_scena.moc"

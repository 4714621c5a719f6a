// The tagger command routines, each sent over a recording kit connection
// registered in the program's device server, as the kit decodes them.

#include "game/tagger_commands.h"

#include "fake_main_form.h"
#include "game_fixture.h"

#include "game/engine_play_station.h"
#include "game/complect_params.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"

#include <QtTest>

#include <functional>

using namespace tlx;
using namespace tlx::testing;

namespace {

// "LogName {json}" per command the link received, payload as decoded.
QStringList Seen(const TKitLink &ALink)
{
    // The expected lists in the data rows compare against these lines word for word, payload
    // included, and in the order of sending.
    QStringList lines;
    for (const auto &s : ALink.Conn->Sent) {
        if (s.Cmd == 17)  // the manager's ping is no routine's business
            continue;
        // The lookup result is used without a check, so every command a routine sends has to be in
        // the command table.
        const QString name = QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
        // Values of zero or false are left out of the JSON. Adding 0 health therefore reads
        // AddHealth {} and not a field with 0.
        lines << (s.Msg ? name + u' ' + s.Msg->ToJson(false) : name);
    }
    return lines;
}

using TRoutine = std::function<void()>;

// Routines by name, all aimed at kit 5 (or as the name says).
TRoutine Routine(const QString &AName)
{
    // The data rows carry only a name, since a QString fits a test column without further
    // registration. The table is built once on the first call; the lambdas capture nothing, so it
    // stays valid across rows that rebuild the managers.
    static const QHash<QString, TRoutine> table = {
        {"PlaySoundToTagger", [] { SendPlaySoundToTagger(5, 59); }},
        {"PlaySoundToTeam red", [] { SendPlaySoundToTeam(CtRed, 12); }},
        {"PlaySoundToTeam none", [] { SendPlaySoundToTeam(CtNone, 12); }},
        {"PlaySoundToAllPlayers", [] { SendPlaySoundToAllPlayers(3); }},
        {"AddHealth", [] { SendAddHealthToTagger(5, 254); }},
        {"AddHealth 0", [] { SendAddHealthToTagger(5, 0); }},
        {"Medkit", [] { SendMedkitToTagger(5); }},
        {"StartGame", [] { SendStartGameToTagger(5, false); }},
        {"StartGame silent", [] { SendStartGameToTagger(5, true); }},
        {"ResumeGame", [] { SendResumeGameToTagger(5); }},
        {"PauseGame", [] { SendPauseGameToTagger(5); }},
        {"StopGame", [] { SendStopGameToTagger(5); }},
        {"StopGameToAll", [] { SendStopGameToAll(); }},
        {"PlayTime", [] { SendPlayTimeToTagger(5); }},
        {"SettingsTulex25", [] { SendSettingsTulex25ToTagger(5); }},
        {"DiffDamage", [] { SendDiffDamageToTagger(5); }},
        {"WeaponSettings", [] { SendWeaponSettingsToTagger(5); }},
        {"AdditionalFunctionality", [] { SendAdditionalFunctionalityToTagger(5); }},
        {"DisplayBrightness", [] { SendDisplayBrightnessToTagger(5); }},
        {"Volume", [] { SendVolumeToTagger(5, 700); }},
        {"Respawn", [] { SendRespawnToTagger(5); }},
        {"Respawn unconnected", [] { SendRespawnToTagger(6); }},
        {"KillPlayer", [] { SendKillPlayerToTagger(5); }},
        {"Radiation", [] { SendRadiationToTagger(5); }},
        {"DoubleHealth", [] { SendDoubleHealthToTagger(5); }},
        {"ScoreAndPlace", [] { SendScoreAndPlaceToTagger(5, 340, 2); }},
        {"ColorAndSettings", [] { SendColorAndSettingsToTagger(5, 2); }},
    };
    // An unknown name gives an empty function, which the test checks before calling it.
    return table.value(AName);
}

} // namespace

// Every row gets its own home, form, scene and kit manager through init and cleanup. The device
// server is freed in between too, so no link from one row can receive commands in the next.
class TestTaggerCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void routine_data();
    void routine();
    void kitNumberWithoutKitGetsNothing_data();
    void kitNumberWithoutKitGetsNothing();
    void colorAndSettingsRebuildsFromTheScenario_data();
    void colorAndSettingsRebuildsFromTheScenario();

private:
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TFakeMainForm> FForm;
    std::unique_ptr<TTLXScene> FScene;
    std::unique_ptr<TManagerTagersClass> FKits;
};

// The form only borrows the scene, and the global kit manager pointer only borrows FKits. The
// indoor mode set here is a starting value that the tests replace with their own.
void TestTaggerCommands::init()
{
    FHome = std::make_unique<TProgramHome>();
    SetProgramMode(AptTulex);
    FForm = std::make_unique<TFakeMainForm>();
    FScene = std::make_unique<TTLXScene>();
    FForm->FScene = FScene.get();
    FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
    SetManagerTagers(FKits.get());
}

// The global pointer is cleared before the kit manager goes, so nothing can reach a destroyed one.
// The server and the settings follow, and the home goes last.
void TestTaggerCommands::cleanup()
{
    SetManagerTagers(nullptr);
    FKits.reset();
    FScene.reset();
    FForm.reset();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FHome.reset();
}

// Each row names a routine, the program mode, the in-game flag of kit 5 and what all three kits
// receive. The lists of kits 7 and 9 are mostly empty, which proves that a command for kit 5 goes
// to no one else.
void TestTaggerCommands::routine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("routine");
    QTest::addColumn<bool>("inGame");
    QTest::addColumn<QStringList>("kit5");  // what kit 5 receives
    QTest::addColumn<QStringList>("kit7");  // kit 7: blue; kit 9: no team
    QTest::addColumn<QStringList>("kit9");
    // Catches side effects on the form, such as the respawn notice; an empty list means the
    // routine must leave it alone.
    QTest::addColumn<QStringList>("calls");  // of the main window

    const int in = AptTulex;
    const int out = AptNoTulex;
    const QStringList none;
    // The three sound routines send nothing indoors. The same routines outdoors follow below, so
    // the mode is the only difference between the pairs.
    QTest::newRow("indoor: no sound to one") << in << "PlaySoundToTagger" << false << none << none << none << none;
    QTest::newRow("indoor: no sound to a team") << in << "PlaySoundToTeam red" << false << none << none << none
                                                << none;
    QTest::newRow("indoor: no sound to all") << in << "PlaySoundToAllPlayers" << false << none << none << none
                                             << none;
    QTest::newRow("outdoor: sound to one")
        << out << "PlaySoundToTagger" << false << QStringList{"PlaySound {\"id\":59,\"priority\":1}"} << none << none
        << none;
    QTest::newRow("outdoor: sound to a team")
        << out << "PlaySoundToTeam red" << false << QStringList{"PlaySound {\"id\":12,\"priority\":1}"} << none
        << none << none;
    // No team is treated as a group of its own: the sound reaches kit 9 alone, not all kits.
    QTest::newRow("outdoor: sound to those without team")
        << out << "PlaySoundToTeam none" << false << none << none << QStringList{"PlaySound {\"id\":12,\"priority\":1}"}
        << none;
    QTest::newRow("outdoor: sound to all")
        << out << "PlaySoundToAllPlayers" << false << QStringList{"PlaySound {\"id\":3,\"priority\":1}"}
        << QStringList{"PlaySound {\"id\":3,\"priority\":1}"} << QStringList{"PlaySound {\"id\":3,\"priority\":1}"}
        << none;
    QTest::newRow("add health") << in << "AddHealth" << false << QStringList{"AddHealth {\"health_number\":254}"}
                                << none << none << none;
    // Zero is still sent and not swallowed as nothing to do. The empty payload is how a 0 looks in
    // the log.
    QTest::newRow("add health 0") << in << "AddHealth 0" << false << QStringList{"AddHealth {}"} << none << none
                                  << none;
    // A med kit has no command of its own here; it goes out as AddHealth with 1.
    QTest::newRow("med kit") << in << "Medkit" << false << QStringList{"AddHealth {\"health_number\":1}"} << none
                             << none << none;
    // The number 12346 is the form's game ID set in routine().
    QTest::newRow("start carries the game number")
        << in << "StartGame" << false << QStringList{"StartGame {\"game_id\":12346}"} << none << none << none;
    QTest::newRow("silent start") << in << "StartGame silent" << false
                                  << QStringList{"StartGame {\"silent\":true,\"game_id\":12346}"} << none << none
                                  << none;
    // A resume reuses the start command. It is silent and leaves the game number at 0, which is
    // why game_id is missing although the form has one.
    QTest::newRow("resume: silent, game 0") << in << "ResumeGame" << false
                                            << QStringList{"StartGame {\"silent\":true}"} << none << none << none;
    QTest::newRow("pause") << in << "PauseGame" << false << QStringList{"PauseGame"} << none << none << none;
    // A single stop depends on the kit's in-game flag: with false nothing goes out, and the next
    // row with true sends the command.
    QTest::newRow("stop: not in game, nothing") << in << "StopGame" << false << none << none << none << none;
    QTest::newRow("stop: in game") << in << "StopGame" << true << QStringList{"StopGame"} << none << none << none;
    // The stop to all does not ask for the flag. Kit 5 is not in the game in this row and still
    // receives it.
    QTest::newRow("stop to all") << in << "StopGameToAll" << false << QStringList{"StopGame"}
                                 << QStringList{"StopGame"} << QStringList{"StopGame"} << none;
    // 754 is the form's current game timer, set in routine(), and is sent unchanged as seconds.
    QTest::newRow("play time") << in << "PlayTime" << false << QStringList{"SetPlayTime {\"time_sec\":754}"} << none
                               << none << none;
    // The test changes none of these values, so the row pins down what a new kit holds by default.
    // A changed default has to be changed here as well.
    QTest::newRow("stored weapon settings")
        << in << "WeaponSettings" << false
        << QStringList{"WeaponSettings {\"damage_weapon1\":1,\"damage_weapon2\":1,\"recharge_time_weapon1\":3,"
                       "\"recharge_time_weapon2\":3,\"clips_weapon1\":7,\"clips_weapon2\":7,\"ammo_weapon1\":32,"
                       "\"ammo_weapon2\":32,\"shots_in_auto_mode_weapon1\":3,\"shots_in_auto_mode_weapon2\":3,"
                       "\"rate_of_fire_weapon1\":545,\"rate_of_fire_weapon2\":545,\"ir_power_weapon1\":60,"
                       "\"ir_power_weapon2\":60}"}
        << none << none << none;
    QTest::newRow("stored damage table")
        << in << "DiffDamage" << false
        << QStringList{"DiffDamage {\"damagePercent_head\":100,\"damagePercent_bodyBack\":100,"
                       "\"damagePercent_bodyFfront\":100,\"damagePercent_leftArm\":100,"
                       "\"damagePercent_rightArm\":100,\"damagePercent_tagger\":100}"}
        << none << none << none;
    // The true comes from the kit's own lumbago setting, which routine() switches on for kit 5.
    QTest::newRow("lumbago, new message") << in << "AdditionalFunctionality" << false
                                          << QStringList{"AdditionalFunctionality {\"lumbago\":true}"} << none << none
                                          << none;
    // The message has a single field, so the routine sets nothing else in it that differs from
    // zero.
    QTest::newRow("display brightness only")
        << in << "DisplayBrightness" << false << QStringList{"SetBrightnes {\"set_display_brightness\":50}"} << none
        << none << none;
    QTest::newRow("volume") << in << "Volume" << false << QStringList{"SetVolume {\"volume_level\":700}"} << none
                            << none << none;
    // The only routine in this table that also calls the form. It passes the kit number on, hence
    // "Respawn 5".
    QTest::newRow("respawn tells the TV output") << in << "Respawn" << false << QStringList{"Respawn"} << none
                                                 << none << QStringList{"Respawn 5"};
    // Kit 6 has no link. The form must not be told either, so the notice depends on the command
    // really having a receiver.
    QTest::newRow("respawn without connection: nothing") << in << "Respawn unconnected" << false << none << none
                                                         << none << none;
    QTest::newRow("kill") << in << "KillPlayer" << false << QStringList{"KillPlayer"} << none << none << none;
    QTest::newRow("radiation") << in << "Radiation" << false << QStringList{"Radiation {\"damage\":1}"} << none
                               << none << none;
    QTest::newRow("double health") << in << "DoubleHealth" << false << QStringList{"DoubleHealth"} << none << none
                                   << none;
    QTest::newRow("score and place") << in << "ScoreAndPlace" << false
                                     << QStringList{"ScoreAndPlace {\"score\":340,\"place\":2}"} << none << none
                                     << none;
}

// Links a red, a blue and a teamless kit, runs one routine and compares all three logs and the
// calls on the form. Checking every kit each time also shows commands that went too far.
void TestTaggerCommands::routine()
{
    QFETCH(int, mode);
    QFETCH(QString, routine);
    QFETCH(bool, inGame);
    QFETCH(QStringList, kit5);
    QFETCH(QStringList, kit7);
    QFETCH(QStringList, kit9);
    QFETCH(QStringList, calls);
    // Replaces the indoor mode from init. The routines must therefore look at the mode when they
    // are called, not when the managers are made.
    SetProgramMode(TAppType(mode));
    FForm->FGameID = 12346;
    FForm->FCurrentTimerGameSecond = 754;
    TTLXPlayer *p = nullptr;
    // The team routines pick their receivers by these colours: 5 for red, 7 for blue and 9 for no
    // team.
    FScene->PlayerList()->AddPlayer(5, CtRed, p);
    FScene->PlayerList()->AddPlayer(7, CtBlue, p);
    FScene->PlayerList()->AddPlayer(9, CtNone, p);
    FKits->GetTagerComplect(5)->SetPlayer_In_Game(inGame);
    FKits->GetTagerComplect(5)->TaggerLumbagoSettings()->SetLumbago(true);
    const TKitLink k5 = ConnectKit(5, 105);
    const TKitLink k7 = ConnectKit(7, 107);
    const TKitLink k9 = ConnectKit(9, 109);

    const TRoutine run = Routine(routine);
    // Stops the row at a name that is not in the table; calling an empty function would throw
    // instead.
    QVERIFY(run);
    run();
    QCOMPARE(Seen(k5), kit5);
    QCOMPARE(Seen(k7), kit7);
    QCOMPARE(Seen(k9), kit9);
    QCOMPARE(FForm->Calls, calls);
}

// The two numbers just outside the valid range of 1 to 127, one at each end.
void TestTaggerCommands::kitNumberWithoutKitGetsNothing_data()
{
    QTest::addColumn<int>("kit");
    QTest::newRow("0") << 0;
    QTest::newRow("128") << 128;
}

// Calls every routine with a number that has no kit, although a connection is registered under it.
// Nothing may be sent and the form may not be called.
void TestTaggerCommands::kitNumberWithoutKitGetsNothing()
{
    QFETCH(int, kit);
    // Indoors the sound routine would send nothing in any case, so only the outdoor mode shows
    // that it is the number that stops it.
    SetProgramMode(AptNoTulex);
    // A connection that somehow holds the number in the server's table.
    const TKitLink link = ConnectKit(5, 105);
    // The link is first made under the valid number 5, then renamed and registered again under the
    // number of the row.
    link.Api->SetDeviceID(kit);
    // The hello is filled in by a lambda that is called on the spot, so it can be passed as one
    // argument. It repeats the number and the serial number 105 of the link.
    GetManagerProtoServer()->RegisterDevice(link.Api, [&] {
        IHelloFromDevMessage h = NewHelloFromDevMessage();
        h->SetDevtype(TAGER);
        h->SetDeviceId(kit);
        h->SetSerialNumber(105);
        return h;
    }());
    // Makes sure the server really finds a connection for the number. Without this the empty log
    // could simply mean that there was nobody to send to.
    QVERIFY(GetManagerProtoServer()->GetTaggerConnection(kit));
    // Drops what the connecting itself sent, so that only the routines below count.
    link.Conn->Sent.clear();
    SendPlaySoundToTagger(kit, 1);
    // The routine takes an 8-bit number. 128 still fits into it unchanged, so the cast does not
    // turn it into another kit.
    SendAddHealthToTagger(std::uint8_t(kit), 5);
    SendMedkitToTagger(kit);
    SendStartGameToTagger(kit, false);
    SendResumeGameToTagger(kit);
    SendPauseGameToTagger(kit);
    SendStopGameToTagger(kit);
    SendPlayTimeToTagger(kit);
    SendSettingsTulex25ToTagger(kit);
    SendDiffDamageToTagger(kit);
    SendWeaponSettingsToTagger(kit);
    SendAdditionalFunctionalityToTagger(kit);
    SendDisplayBrightnessToTagger(kit);
    SendVolumeToTagger(std::uint8_t(kit), 10);
    SendRespawnToTagger(kit);
    SendKillPlayerToTagger(kit);
    SendRadiationToTagger(kit);
    SendDoubleHealthToTagger(kit);
    SendScoreAndPlaceToTagger(kit, 1, 1);
    SendColorAndSettingsToTagger(kit, 1);
    QCOMPARE(FForm->Calls, QStringList());
    QCOMPARE(Seen(link), QStringList());
}

// The colour change comes first in both modes. Outdoors the weapon settings, the additional
// functions and the brightness follow the three indoor commands.
void TestTaggerCommands::colorAndSettingsRebuildsFromTheScenario_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("indoor") << int(AptTulex) << QStringList{"ChangeColor {\"color\":2}", "SettingsTulex2_5",
                                                            "DiffDamage"};
    QTest::newRow("outdoor") << int(AptNoTulex)
                             << QStringList{"ChangeColor {\"color\":2}", "SettingsTulex2_5", "DiffDamage",
                                            "WeaponSettings", "AdditionalFunctionality", "SetBrightnes"};
}

// Changes the scenario after the kit manager was made and then sends colour 2. The message must
// carry the new health, which shows that the settings are built again and not taken from the kit
// as stored.
void TestTaggerCommands::colorAndSettingsRebuildsFromTheScenario()
{
    QFETCH(int, mode);
    QFETCH(QStringList, sent);
    SetProgramMode(TAppType(mode));
    // 35 is a marker value that is looked for in the sent settings. It is written to entry 0 of
    // the scenario's kit parameters, yet it has to arrive at kit 5.
    FScene->Scenariy()->ComplectParams().GetComplectParams(0).DefaultHealth_ComplectParams->SetOrigValue(35);
    const TKitLink link = ConnectKit(5, 105);
    link.Conn->Sent.clear();
    SendColorAndSettingsToTagger(5, 2);

    QStringList names = Seen(link);
    // Every line but the colour change is cut at its first space, so only the names and their
    // order count. ChangeColor keeps its payload because the colour 2 is part of the test.
    for (QString &line : names)
        if (!line.startsWith("ChangeColor"))
            line = line.section(u' ', 0, 0);
    QCOMPARE(names, sent);
    // Reads the latest command 2, the SettingsTulex2_5 message, with its typed fields, as the
    // names above no longer hold them.
    const auto settings = link.Conn->Last<TSettingsTulex25Message>(2);
    QCOMPARE(settings->GetDefaultHealth(), 35);
    QCOMPARE(settings->GetTeamColor(), 2);
    // The right side is true only outdoors, so the one line checks the flag for both rows.
    QCOMPARE(settings->GetResolutionChangeShootMode(), mode == AptNoTulex);
    // The kit itself takes over the team, with number 2 standing for yellow. No player was added
    // to the scene, so the colour can only come from the argument.
    QCOMPARE(FKits->GetTagerComplect(5)->CommandType(), CtYellow);
}

QTEST_MAIN(TestTaggerCommands)
#include "test_tagger_commands.moc"

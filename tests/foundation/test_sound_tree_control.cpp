/*
 * Runs the sound manager against a fake audio output, so that each test can play the audio
 * library's part and then compare what the players were asked with what the manager reported.
 * init() builds a fresh folder, profile and manager for each test, and cleanup() takes the manager
 * down before the settings and the log. A test assigns files to slots, starts sounds, then ends or
 * fails them through the fake player that holds the file. Calls to players land in one list and
 * the manager's state reports in another, and the exact order in both is checked. Music moves on
 * only when the test calls the timer tick, so no test waits for real time.
 */
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "support_files.h"

#include <memory>

using namespace tlx;
using tlx::testing::LogText;
using tlx::testing::ReadAll;
using tlx::testing::WriteBytes;

namespace {

// A player that only writes down what it is asked; the test plays the
// audio library's part (end, error, position).
class TFakePlayer : public ISoundPlayer
{
public:
    // AId is the player's own position in APlayers, because CreatePlayer() takes the list size
    // before it appends. The log lines "p0 ..." and "p1 ..." therefore tell which player was
    // asked, in order of creation.
    TFakePlayer(int AId, QStringList *ALog, QList<TFakePlayer *> *APlayers) : Id(AId), Log(ALog), Players(APlayers) {}
    // Writes to the log and to the player list, so both must outlive the player. The slot is
    // cleared only if it still holds this player, since the list may have been emptied in the
    // meantime.
    ~TFakePlayer() override
    {
        Log->append(QStringLiteral("p%1 freed").arg(Id));
        // The slot stays, so the numbers of the players after it hold.
        if (Id < Players->size() && Players->at(Id) == this)
            (*Players)[Id] = nullptr;
    }
    bool Play(const QString &AFileName) override
    {
        // Only the bare name is kept, so the expected log lines do not depend on the path of the
        // temporary folder.
        File = QFileInfo(AFileName).fileName();
        Log->append(QStringLiteral("p%1 play %2").arg(Id).arg(File));
        Playing = StartsPlaying;
        return StartsPlaying;
    }
    void Pause() override
    {
        Log->append(QStringLiteral("p%1 pause").arg(Id));
        Playing = false;
    }
    void Resume() override
    {
        Log->append(QStringLiteral("p%1 resume").arg(Id));
        Playing = true;
    }
    void Stop() override
    {
        // Stop does not call OnEnd, so a "stop" in FEvents comes from the manager's own handling
        // and not from a report by the player.
        Log->append(QStringLiteral("p%1 stop").arg(Id));
        ++Stops;
        Playing = false;
    }
    bool IsPlaying() const override { return Playing; }
    bool Failed() const override { return HasFailed; }
    void SetVolume(float AVolume) override { FVolume = AVolume; }
    float Volume() const override { return FVolume; }
    qint64 Position() const override { return FPosition; }
    qint64 Duration() const override { return FDuration; }

    // Plays the audio library's report that a stream is over: an empty AError is a normal end, any
    // other text a failure. The flags are set before OnEnd because the handler may call Play on
    // this same player; clearing Playing afterwards would undo that start.
    void End(const QString &AError = QString())
    {
        Playing = false;
        HasFailed = !AError.isEmpty();
        OnEnd(AError);
        ++Ends; // the player is still there after its report
    }
    // Raised after OnEnd has returned, so a count of 1 shows that the manager kept the player
    // alive during its own report.
    int Ends = 0;

    int Id;
    // Neither list is owned here; both belong to the test object and are shared by the players and
    // the output.
    QStringList *Log;
    QList<TFakePlayer *> *Players;
    QString File;
    bool StartsPlaying = true;
    bool Playing = false;
    // Play does not reset this. A player that ended with an error stays failed until a later End()
    // without one, so a manager that reused it would still see the failure.
    bool HasFailed = false;
    int Stops = 0;
    float FVolume = 1.0f;
    qint64 FPosition = 0;
    // Zero means that the length is not known; the row "length unknown" expects no time report in
    // that case.
    qint64 FDuration = 0;
};

// Hands out the fake players and lets a test switch the audio device on and off. The manager owns
// the output, while the two lists stay with the test, so the records can be read after a player is
// gone.
class TFakeOutput : public ISoundOutput
{
public:
    TFakeOutput(QStringList *ALog, QList<TFakePlayer *> *APlayers, bool AAvailable)
        : Log(ALog), Players(APlayers), Available(AAvailable)
    {
    }
    bool IsAvailable() override { return Available; }
    std::unique_ptr<ISoundPlayer> CreatePlayer() override
    {
        // The size is read before the append, so the first player is 0 and sits at index 0. The
        // caller owns the player; the list keeps a plain pointer that the player's destructor sets
        // to null.
        auto player = std::make_unique<TFakePlayer>(int(Players->size()), Log, Players);
        Players->append(player.get());
        return player;
    }
    // The system reports that its output devices changed; AAvailable is
    // whether any is left.
    void Devices(bool AAvailable)
    {
        // Set before the callback, so that a manager asking IsAvailable() from inside it gets the
        // new state.
        Available = AAvailable;
        OnAvailabilityChanged();
    }
    QStringList *Log;
    QList<TFakePlayer *> *Players;
    bool Available;
};

// Counts the places in the log where the text occurs, so a message may be given in part. The tests
// use it to show that something was logged exactly once and not again at each tick.
int LogCount(const QString &AText) { return int(LogText().count(AText)); }

// Indexed directly by TTLXSoundStateType, so the order here must follow the enum, and a new state
// needs its name added.
const char *const kStateNames[] = {"start", "stop", "end", "pause"};

} // namespace

// The fixture: one manager on one temporary folder for each test, with the records that the fakes
// and the manager's callbacks fill.
class TestSoundTreeControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FHome;
    // Declared before the lists its players write to, so by member order alone it would be
    // destroyed after them. cleanup() resets it while they still exist.
    std::unique_ptr<TTLXManagerSounds> FSounds;
    QStringList FLog;    // what the players were asked
    QStringList FEvents; // what the manager reported
    QList<TFakePlayer *> FPlayers;
    // What the question callback answers. init() resets the two counters but not this, so a test
    // that depends on the answer sets it itself.
    bool FAnswer = false;
    int FQuestions = 0;
    int FBeeps = 0;

    QString Home(const QString &AName) const { return FHome->filePath(AName); }

    TFakeOutput *FOutput = nullptr; // owned by the manager

    // Can be called again within a test to replace the manager from init(). The new one is built
    // before the assignment frees the old one; tests that need the old one gone first reset
    // FSounds themselves. FOutput is taken before the move, as the local pointer is empty
    // afterwards.
    void MakeManager(bool AAvailable = true)
    {
        auto output = std::make_unique<TFakeOutput>(&FLog, &FPlayers, AAvailable);
        FOutput = output.get();
        FSounds = std::make_unique<TTLXManagerSounds>(std::move(output), 0);
        // One report becomes "channel state sound": StartGame starting on channel 1 reads "1 start
        // StartGame". The sound is used without a check, so each report must carry one.
        FSounds->OnSoundState = [this](TTLXManagerSounds *, TTLXSoundChannelType ACh, TTLXSoundStateType AState,
                                       TTLXSound *ASound) {
            FEvents.append(QStringLiteral("%1 %2 %3")
                               .arg(int(ACh))
                               .arg(QLatin1String(kStateNames[AState]), SoundTypeName(ASound->SoundType())));
        };
    }
    // A file in "Sound" assigned to the slot.
    TTLXSound *Assign(TTLXSoundType AType, const QString &AFile)
    {
        // The file has to exist before the name is set, because SetSoundFileName() decides the
        // file type from what is on disk at that moment. Three bytes are enough, as the fake
        // players never decode anything.
        WriteBytes(Home(QStringLiteral("Sound/") + AFile), "ID3");
        TTLXSound *sound = nullptr;
        FSounds->SoundList()->GetSound(AType, sound);
        sound->SetSoundFileName(AFile);
        FSounds->UpdateSoundFiles();
        return sound;
    }
    // The player now holding the file.
    TFakePlayer *PlayerOf(const QString &AFile) const
    {
        // Freed players leave null slots, which are skipped. The name alone is not enough: while
        // song.mp3 is listened to, the paused music player holds the same name, and only Playing
        // tells the two apart. Callers use the result at once, so the file must be playing when
        // they ask.
        for (TFakePlayer *p : FPlayers)
            if (p && p->File == AFile && p->Playing)
                return p;
        return nullptr;
    }
    int MusicVolume() const { return FSounds->GetSoundVolumeInPercent(sctChannelFonSound); }

private slots:
    void init()
    {
        FHome = std::make_unique<QTemporaryDir>();
        // Must come before the profile is written and the manager is made, since the program's
        // files are looked up under this folder.
        SetExeDir(FHome->path());
        // The ducking tests count on these values: music at 60 before a game and 80 in a game,
        // events at 50.
        WriteBytes(Home(QStringLiteral("tulex.conf")),
                   "[SoundParam]\r\nSoundVolumeFonInPercent=60\r\nSoundVolumeFonGameInPercent=80\r\n"
                   "SoundVolumeEventGameInPercent=50\r\n");
        FLog.clear();
        FEvents.clear();
        FPlayers.clear();
        FQuestions = 0;
        FBeeps = 0;
        // The question and the beep are counted instead of reaching a user, so a test can tell
        // whether and how often they happened. The callbacks hold this object, and cleanup()
        // replaces them with empty ones.
        SetSoundPlatform({nullptr,
                          [this](const QString &) {
                              ++FQuestions;
                              return FAnswer;
                          },
                          [this] { ++FBeeps; }});
        MakeManager();
    }
    void cleanup()
    {
        // The manager goes first, while the platform callbacks, the settings and the log are still
        // in place for whatever its teardown does. The log file is released last. The folder
        // itself stays until the next init() replaces FHome.
        FSounds.reset();
        SetSoundPlatform({});
        FreeSettingManagers();
        FreeManagerLanguage();
        FreeLogFile();
    }

    void catalogue_data();
    void catalogue();
    void namesWithoutRegardToCase();
    void replayedChannelStopsBeforeItStarts();
    void announcementsDuckTheMusic();
    void duckingNeverRaisesTheMusic();
    void listeningPausesTheMusic();
    void volumesOutsidePercentAreIgnored_data();
    void volumesOutsidePercentAreIgnored();
    void musicWrapsAndShuffles();
    void emptyMusicListPlaysNothing();
    void timeLeftInMinutesAndSeconds_data();
    void timeLeftInMinutesAndSeconds();
    void endHandlerKeepsTheSoundItStarts();
    void missingFileFailsAtOnce();
    void decodingErrorEndsTheSoundAndReplacesThePlayer();
    void undecodableOnlyTrackStopsItsMusic_data();
    void undecodableOnlyTrackStopsItsMusic();
    void failedTracksArePassedOverInTheRun();
    void audioFollowsTheOutputDevices();
    void failedPlayerReplacedFromItsOwnReport();
    void requestedSoundPlaysAtTheNextTick();
    void withoutAudioNothingPlays();
    void countdownFileTypeFollowsItsFile();
    void storedNameWithFolderIsRefused_data();
    void storedNameWithFolderIsRefused();
    void addedFileGoesToSoundWithoutBlanks();
    void addingAFileFromSoundKeepsIt();
    void failedCopyIsReportedAndChangesNothing();
    void deleteAsksFirst();
    void profileEntriesRoundTrip();
};

// Samples from the 60 slots, mostly the first and last of a group, so that a shift in the order
// shows. The entry is "category|name|file" as the profile stores it.
void TestSoundTreeControl::catalogue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("channel");
    QTest::newRow("Fon1") << int(stFon1) << 1 << "FonSound|Fon1|" << 0;
    QTest::newRow("Fon10") << int(stFon10) << 10 << "FonSound|Fon10|" << 0;
    // The countdown slots, 11 to 21, come with a built-in file name even in an empty folder; the
    // other sampled slots start with none.
    QTest::newRow("Otschet5sec") << int(stOtschet5sec) << 11 << "BeforeStartGameSound|Otschet5sec|otschet5sec.mp3"
                                 << 1;
    QTest::newRow("Otschet180sec") << int(stOtschet180sec) << 21
                                   << "BeforeStartGameSound|Otschet180sec|otschet180sec.mp3" << 1;
    QTest::newRow("FonInGame1") << int(stFonInGame1) << 22 << "FonSoundInGame|FonInGame1|" << 0;
    QTest::newRow("StartGame") << int(stStartGame) << 32 << "StateGame|StartGame|" << 1;
    QTest::newRow("PauseGame") << int(stPauseGame) << 33 << "StateGame|PauseGame|" << 1;
    QTest::newRow("StopGame") << int(stStopGame) << 34 << "StateGame|StopGame|" << 1;
    QTest::newRow("EndGameAfter2min") << int(stEndGameAfter2min) << 35 << "StateGame|EndGameAfter2min|" << 1;
    QTest::newRow("EndGame") << int(stEndGame) << 38 << "StateGame|EndGame|" << 1;
    QTest::newRow("WinTeamRed") << int(stWinTeamRed) << 39 << "StateGame|WinTeamRed|" << 2;
    // The stored name is "WinTeamGrenn", unlike the enum value. Profiles are matched by this text,
    // so changing it would lose the assignment in files already saved.
    QTest::newRow("WinTeamGreen") << int(stWinTeamGreen) << 42 << "StateGame|WinTeamGrenn|" << 2;
    QTest::newRow("MissionDone") << int(stMissionDone) << 44 << "StateGame|MissionDone|" << 2;
    QTest::newRow("KTKCaptureRedTeam") << int(stKTKCaptureRedTeam) << 45 << "EventSoundKTKelmo|KTKCaptureRedTeam|"
                                       << 2;
    QTest::newRow("DravikBaseGreen") << int(stDravikBaseGreenTeamDestroy) << 52
                                     << "EventSoundDravik|DravikBaseGreenTeamDestroy|" << 2;
    QTest::newRow("QVCaptureRedTeam") << int(stQVCaptureRedTeam) << 53 << "EventSoundQV|QVCaptureRedTeam|" << 2;
    QTest::newRow("QVBaseGreen") << int(stQVBaseGreenTeamDestroy) << 60 << "EventSoundQV|QVBaseGreenTeamDestroy|"
                                 << 2;
}

void TestSoundTreeControl::catalogue()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, entry);
    QFETCH(int, channel);
    QCOMPARE(FSounds->SoundList()->ItemsCount(), 60);
    TTLXSound *sound = nullptr;
    QVERIFY(FSounds->SoundList()->GetSound(TTLXSoundType(type), sound));
    QCOMPARE(sound->SoundIndex(), index);
    // Slot numbers count from one and Items() from zero: slot 39, WinTeamRed, is Items(38).
    QCOMPARE(FSounds->SoundList()->Items(index - 1), sound);
    QCOMPARE(sound->AsString(), entry);
    QCOMPARE(int(sound->SoundChannelType()), channel);
}

// Lookups ignore case but need the whole stored name: "winteamgrenn" is found, while
// "WinTeamGreen" and the mere prefix "Fon" are not.
void TestSoundTreeControl::namesWithoutRegardToCase()
{
    TTLXSoundType type = stFon1;
    QVERIFY(SoundTypeByName(QStringLiteral("winteamgrenn"), type));
    QCOMPARE(type, stWinTeamGreen);
    QVERIFY(!SoundTypeByName(QStringLiteral("WinTeamGreen"), type));
    TTLXSoundCategory category = scFonSound;
    QVERIFY(SoundCategoryByName(QStringLiteral("EVENTSOUNDQV"), category));
    QCOMPARE(category, scEventSoundQV);
    QVERIFY(!SoundCategoryByName(QStringLiteral("Fon"), category));
    QVERIFY(IsCountdownSoundType(stOtschet5sec) && IsCountdownSoundType(stOtschet180sec));
    QVERIFY(!IsCountdownSoundType(stFonInGame10) && !IsCountdownSoundType(stStartGame));
    QVERIFY(IsFonSoundType(stFonInGame10) && !IsFonSoundType(stOtschet5sec));
}

void TestSoundTreeControl::replayedChannelStopsBeforeItStarts()
{
    Assign(stStartGame, QStringLiteral("start.wav"));
    Assign(stEndGame, QStringLiteral("end.wav"));
    QVERIFY(FSounds->PlaySound(stStartGame));
    QVERIFY(FSounds->PlaySound(stEndGame));
    // Playing the sound that is already running is a full restart: it gets a stop and a start of
    // its own, just like a change to another sound.
    QVERIFY(FSounds->PlaySound(stEndGame));
    QCOMPARE(FEvents, QStringList({"1 start StartGame", "1 stop StartGame", "1 start EndGame", "1 stop EndGame",
                                   "1 start EndGame"}));
    // One stream a channel: the old one is stopped before the new one opens.
    QCOMPARE(FLog, QStringList({"p0 play start.wav", "p0 stop", "p0 play end.wav", "p0 stop", "p0 play end.wav"}));
}

void TestSoundTreeControl::announcementsDuckTheMusic()
{
    Assign(stFon1, QStringLiteral("song.mp3"));
    Assign(stKTKCaptureRedTeam, QStringLiteral("red.wav"));
    FSounds->StartFonSound(scFonSound);
    QCOMPARE(MusicVolume(), 60);
    QVERIFY(FSounds->PlaySound(stKTKCaptureRedTeam));
    QCOMPARE(FSounds->GetSoundVolumeInPercent(sctChannelGameEvent), 50);
    // The ducked level depends on the event volume, not on the music's own: it is 25 from music at
    // 60 and again 25 further down from music at 80.
    QCOMPARE(MusicVolume(), 25); // half the event volume of 50
    PlayerOf(QStringLiteral("red.wav"))->End();
    QCOMPARE(MusicVolume(), 60);
    QCOMPARE(FEvents.last(), QStringLiteral("2 end KTKCaptureRedTeam"));

    // In a game the music comes back to the in-game volume.
    Assign(stFonInGame1, QStringLiteral("game.mp3"));
    FSounds->StartFonSound(scFonSoundInGame);
    QCOMPARE(MusicVolume(), 80);
    QVERIFY(FSounds->PlaySound(stKTKCaptureRedTeam));
    QCOMPARE(MusicVolume(), 25);
    // Stopping the event must lift the ducking just as its natural end does, or the music would
    // stay at 25.
    FSounds->StopChannel(sctChannelGameEvent);
    QCOMPARE(MusicVolume(), 80);
}

void TestSoundTreeControl::duckingNeverRaisesTheMusic()
{
    // The profile is already loaded with the values from init(), so the manager and the settings
    // must go before the new file can take effect.
    FSounds.reset();
    FreeSettingManagers();
    WriteBytes(Home(QStringLiteral("tulex.conf")),
               "[SoundParam]\r\nSoundVolumeFonInPercent=10\r\nSoundVolumeEventGameInPercent=100\r\n");
    MakeManager();
    Assign(stFon1, QStringLiteral("song.mp3"));
    Assign(stStartGame, QStringLiteral("start.wav"));
    FSounds->StartFonSound(scFonSound);
    QVERIFY(FSounds->PlaySound(stStartGame));
    // Half of the event volume of 100 would be 50, which is above the music's 10, so the lower
    // value stays.
    QCOMPARE(MusicVolume(), 10);
}

void TestSoundTreeControl::listeningPausesTheMusic()
{
    TTLXSound *song = Assign(stFon1, QStringLiteral("song.mp3"));
    TTLXSound *win = Assign(stWinTeamBlue, QStringLiteral("blue.wav"));
    FSounds->StartFonSound(scFonSound);
    FLog.clear();
    QVERIFY(FSounds->PlaySound(win, scrChannelForTest));
    // The profile from init() holds only 60, 80 and 50, so the 70 of the test channel comes from
    // elsewhere than those entries.
    QCOMPARE(FSounds->GetSoundVolumeInPercent(scrChannelForTest), 70);
    QCOMPARE(FLog, QStringList({"p0 resume", "p1 play blue.wav", "p0 pause"}));
    PlayerOf(QStringLiteral("blue.wav"))->End();
    QCOMPARE(FLog.last(), QStringLiteral("p0 resume"));
    // A listened music slot ending does not move the music list on.
    QVERIFY(FSounds->PlaySound(song, scrChannelForTest));
    // Both players hold song.mp3 now; the music's p0 is paused, so this ends p1, the one being
    // listened to.
    PlayerOf(QStringLiteral("song.mp3"))->End();
    FLog.clear();
    // If the listened sound counted as the end of a track, this tick would start the next one and
    // log a play.
    FSounds->SoundTimerTick();
    QCOMPARE(FLog, QStringList());
}

// A value out of range is dropped and not cut to the limit: 101 leaves the 40 set just before, it
// does not become 100. Both limits themselves are accepted.
void TestSoundTreeControl::volumesOutsidePercentAreIgnored_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("101") << 101 << 40;
    QTest::newRow("-1") << -1 << 40;
}

void TestSoundTreeControl::volumesOutsidePercentAreIgnored()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    Assign(stStartGame, QStringLiteral("start.wav"));
    // Before the first sound on a channel there is no stream to ask, and the volume reads as 0.
    QCOMPARE(FSounds->GetSoundVolumeInPercent(sctChannelGameState), 0); // no stream yet
    QVERIFY(FSounds->PlaySound(stStartGame));
    FSounds->SetSoundVolumeInPercent(sctChannelGameState, 40);
    FSounds->SetSoundVolumeInPercent(sctChannelGameState, value);
    QCOMPARE(FSounds->GetSoundVolumeInPercent(sctChannelGameState), expected);
}

void TestSoundTreeControl::musicWrapsAndShuffles()
{
    // Slots 1, 3 and 5 leave gaps, so the run has to step over the empty slots as well as wrap
    // after the last file.
    Assign(stFon1, QStringLiteral("one.mp3"));
    Assign(stFon3, QStringLiteral("three.mp3"));
    Assign(stFon5, QStringLiteral("five.mp3"));
    Assign(stFonInGame2, QStringLiteral("game.mp3"));
    QCOMPARE(FSounds->FonSoundList(scFonSound).size(), 3);
    FSounds->StartFonSound(scFonSound);
    QVERIFY(FSounds->FonSoundPlayOn());
    QStringList played;
    for (int i = 0; i < 4; ++i) {
        TTLXSound *now = FSounds->ActiveSound(sctChannelFonSound);
        QVERIFY(now);
        played.append(now->SoundFileName());
        PlayerOf(now->SoundFileName())->End();
        FSounds->SoundTimerTick(); // starts the next one
    }
    QCOMPARE(played, QStringList({"one.mp3", "three.mp3", "five.mp3", "one.mp3"}));
    // The fourth tick in the loop already started "three", so going back gives "one", and going
    // back again wraps to "five".
    FSounds->PrevFonSound();
    QCOMPARE(FSounds->ActiveSound(sctChannelFonSound)->SoundFileName(), QStringLiteral("one.mp3"));
    FSounds->PrevFonSound();
    QCOMPARE(FSounds->ActiveSound(sctChannelFonSound)->SoundFileName(), QStringLiteral("five.mp3"));

    FSounds->MixFonMusic(scFonSound, mfsRandom);
    QList<TTLXSound *> mixed = FSounds->FonSoundList(scFonSound);
    QStringList names;
    for (TTLXSound *s : mixed)
        names.append(s->SoundFileName());
    // The random order can be any order, also the old one, so only the set of files is checked:
    // mixing must neither lose nor repeat a track.
    names.sort();
    QCOMPARE(names, QStringList({"five.mp3", "one.mp3", "three.mp3"}));
    FSounds->MixFonMusic(scFonSound, mfsSortIndex);
    QCOMPARE(FSounds->FonSoundList(scFonSound).first()->SoundFileName(), QStringLiteral("one.mp3"));
    QCOMPARE(FSounds->FonSoundList(scFonSound).last()->SoundFileName(), QStringLiteral("five.mp3"));
    // The other list is untouched.
    QCOMPARE(FSounds->FonSoundList(scFonSoundInGame).size(), 1);
}

void TestSoundTreeControl::emptyMusicListPlaysNothing()
{
    FSounds->StartFonSound(scFonSoundInGame);
    FSounds->NextFonSound();
    FSounds->PrevFonSound();
    // With no file in the list there is no current track, which reads as -1; stepping either way
    // must not turn that into a valid index.
    QCOMPARE(FSounds->FonSoundIndex(scFonSoundInGame), -1);
    QCOMPARE(FLog, QStringList());
    QCOMPARE(FEvents, QStringList());
}

// The time left is cut to whole seconds and not rounded: 100000 - 24600 = 75400 ms gives 75 s, or
// "1:15", and 59999 ms gives "0:59". A position past the end gives zero and never a negative time.
// The leading 20 is the enum value of the countdown's type, not its slot number, which is 11.
void TestSoundTreeControl::timeLeftInMinutesAndSeconds_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("report");
    QTest::newRow("75.4 s left") << qint64(100000) << qint64(24600) << "20 1:15";
    QTest::newRow("a minute") << qint64(60000) << qint64(0) << "20 1:0";
    QTest::newRow("just under") << qint64(59999) << qint64(0) << "20 0:59";
    QTest::newRow("past the end") << qint64(5000) << qint64(5100) << "20 0:0";
    QTest::newRow("length unknown") << qint64(0) << qint64(300) << "";
}

void TestSoundTreeControl::timeLeftInMinutesAndSeconds()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, position);
    QFETCH(QString, report);
    WriteBytes(Home(QStringLiteral("DefaultSounds/otschet5sec.mp3")), "ID3");
    TTLXSound *countdown = nullptr;
    FSounds->SoundList()->GetSound(stOtschet5sec, countdown);
    // The name is the one the slot already has. It is set again because the file was written after
    // the manager was made, and the type is only worked out anew when a name is set.
    countdown->SetSoundFileName(QStringLiteral("otschet5sec.mp3"));
    QStringList reports;
    FSounds->OnSoundPosition = [&](TTLXManagerSounds *, TTLXSoundChannelType, TTLXSoundType AType, int AMin,
                                   int ASec) { reports.append(QStringLiteral("%1 %2:%3").arg(int(AType)).arg(AMin).arg(ASec)); };
    QVERIFY(FSounds->PlaySound(stOtschet5sec));
    TFakePlayer *player = PlayerOf(QStringLiteral("otschet5sec.mp3"));
    player->FDuration = duration;
    player->FPosition = position;
    FSounds->SoundTimerTick();
    QCOMPARE(reports.join(u','), report);
    // A paused channel reports nothing.
    player->Pause();
    reports.clear();
    FSounds->SoundTimerTick();
    QCOMPARE(reports, QStringList());
}

void TestSoundTreeControl::endHandlerKeepsTheSoundItStarts()
{
    Assign(stStartGame, QStringLiteral("start.wav"));
    WriteBytes(Home(QStringLiteral("DefaultSounds/otschet10sec.mp3")), "ID3");
    TTLXSound *countdown = nullptr;
    FSounds->SoundList()->GetSound(stOtschet10sec, countdown);
    countdown->SetSoundFileName(QStringLiteral("otschet10sec.mp3"));
    // The recording handler is copied and called first by the new one. The "end" is thus in
    // FEvents before the nested PlaySound() adds its "start".
    auto report = FSounds->OnSoundState;
    FSounds->OnSoundState = [&](TTLXManagerSounds *ASender, TTLXSoundChannelType ACh, TTLXSoundStateType AState,
                                TTLXSound *ASound) {
        report(ASender, ACh, AState, ASound);
        if (AState == sstEndSound && IsCountdownSoundType(ASound->SoundType()))
            ASender->PlaySound(stStartGame);
    };
    QVERIFY(FSounds->PlaySound(stOtschet10sec));
    PlayerOf(QStringLiteral("otschet10sec.mp3"))->End();
    QCOMPARE(FEvents, QStringList({"1 start Otschet10sec", "1 end Otschet10sec", "1 start StartGame"}));
    // The handler started this sound from inside the end report. If the manager cleared the
    // channel after calling the handler, it would drop the new sound instead of the old one.
    QVERIFY(FSounds->ActiveSound(sctChannelGameState));
    QCOMPARE(FSounds->ActiveSound(sctChannelGameState)->SoundType(), stStartGame);
    PlayerOf(QStringLiteral("start.wav"))->End();
    QCOMPARE(FEvents.last(), QStringLiteral("1 end StartGame"));
}

void TestSoundTreeControl::missingFileFailsAtOnce()
{
    TTLXSound *sound = Assign(stPauseGame, QStringLiteral("pause.wav"));
    // Removed after the assignment, so the slot still names a file and PlaySound() itself has to
    // notice that it is gone. No player may be asked and no start reported.
    QVERIFY(QFile::remove(Home(QStringLiteral("Sound/pause.wav"))));
    QVERIFY(!FSounds->PlaySound(sound));
    TTLXSound *none = nullptr;
    FSounds->SoundList()->GetSound(stEndGame, none);
    QCOMPARE(none->SoundFileType(), sftNoFile);
    QVERIFY(!FSounds->PlaySound(none));
    QCOMPARE(FLog, QStringList());
    QCOMPARE(FEvents, QStringList());
}

void TestSoundTreeControl::decodingErrorEndsTheSoundAndReplacesThePlayer()
{
    Assign(stEndGame, QStringLiteral("broken.mp3"));
    QVERIFY(FSounds->PlaySound(stEndGame));
    TFakePlayer *broken = PlayerOf(QStringLiteral("broken.mp3"));
    broken->End(QStringLiteral("Could not determine type of stream."));
    QCOMPARE(FEvents, QStringList({"1 start EndGame", "1 end EndGame"}));
    QVERIFY(!FSounds->ActiveSound(sctChannelGameState));
    QVERIFY(LogText().contains(QStringLiteral("Sound error \"") + Home(QStringLiteral("Sound/broken.mp3"))
                               + QStringLiteral("\": Could not determine type of stream.")));
    QVERIFY(FSounds->PlaySound(stEndGame));
    // A failed player is not used again: the second try goes to p1. At this point p0 is retired
    // but not yet freed, which happens only at the next tick, outside any call into the player.
    QCOMPARE(FLog, QStringList({"p0 play broken.mp3", "p1 play broken.mp3"}));
    QCOMPARE(FPlayers.size(), 2);
    FSounds->SoundTimerTick();
    QCOMPARE(FLog.last(), QStringLiteral("p0 freed"));
}

// One row for each music list, with the only file in a slot other than the first, so the run
// starts from the middle of the slots.
void TestSoundTreeControl::undecodableOnlyTrackStopsItsMusic_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("slot");
    QTest::newRow("pre-game") << int(scFonSound) << int(stFon4);
    QTest::newRow("in-game") << int(scFonSoundInGame) << int(stFonInGame7);
}

void TestSoundTreeControl::undecodableOnlyTrackStopsItsMusic()
{
    QFETCH(int, list);
    QFETCH(int, slot);
    const auto category = TTLXSoundCategory(list);
    Assign(TTLXSoundType(slot), QStringLiteral("bad.mp3"));
    const QString error = QStringLiteral("Sound error \"") + Home(QStringLiteral("Sound/bad.mp3"))
                          + QStringLiteral("\": Could not determine type of stream.");
    const QString stopped = QStringLiteral("Music \"") + SoundCategoryName(category)
                            + QStringLiteral("\" stopped: none of its 1 files can be played");
    // Play answers before the decoder gives up; the error comes as an end.
    for (int run = 0; run < 2; ++run) {
        FSounds->StartFonSound(category);
        PlayerOf(QStringLiteral("bad.mp3"))->End(QStringLiteral("Could not determine type of stream."));
        // A single bad track is also its own successor. Without the memory of failed files each of
        // these ticks could start it again and fill the log, so many ticks must still give one
        // play and one error for each run.
        for (int tick = 0; tick < 20; ++tick)
            FSounds->SoundTimerTick();
        QCOMPARE(FLog.filter(QStringLiteral("play")).size(), run + 1);
        QCOMPARE(LogCount(error), run + 1);
        QCOMPARE(LogCount(stopped), run + 1);
        QVERIFY(!FSounds->ActiveSound(sctChannelFonSound));
        // Next and Prev find nothing either, and say nothing more.
        FSounds->NextFonSound();
        FSounds->PrevFonSound();
        QCOMPARE(FLog.filter(QStringLiteral("play")).size(), run + 1);
        QCOMPARE(LogCount(stopped), run + 1);
        // The operator's start is a new run: the file is tried again.
    }
    const QString name = SoundTypeName(TTLXSoundType(slot));
    // Each run gives one start and one end; giving up on the list adds no "stop" event.
    QCOMPARE(FEvents, QStringList({"0 start " + name, "0 end " + name, "0 start " + name, "0 end " + name}));
}

void TestSoundTreeControl::failedTracksArePassedOverInTheRun()
{
    Assign(stFon1, QStringLiteral("one.mp3"));
    Assign(stFon2, QStringLiteral("two.mp3"));
    Assign(stFon3, QStringLiteral("three.mp3"));
    const auto playing = [this] {
        TTLXSound *now = FSounds->ActiveSound(sctChannelFonSound);
        return now ? now->SoundFileName() : QString();
    };
    // The end alone does not start the next track, the tick after it does, so the two belong
    // together before playing() is asked again.
    const auto endAndTick = [&](const QString &AError = QString()) {
        PlayerOf(playing())->End(AError);
        FSounds->SoundTimerTick();
    };
    FSounds->StartFonSound(scFonSound);
    QCOMPARE(playing(), QStringLiteral("one.mp3"));
    endAndTick();
    QCOMPARE(playing(), QStringLiteral("two.mp3"));
    endAndTick(QStringLiteral("decoder error"));
    QCOMPARE(playing(), QStringLiteral("three.mp3"));
    endAndTick();
    QCOMPARE(playing(), QStringLiteral("one.mp3"));
    endAndTick();
    QCOMPARE(playing(), QStringLiteral("three.mp3")); // two is passed over
    FSounds->PrevFonSound();
    QCOMPARE(playing(), QStringLiteral("one.mp3"));
    // A file that went away fails at once: logged once, passed over too.
    QVERIFY(QFile::remove(Home(QStringLiteral("Sound/three.mp3"))));
    FSounds->NextFonSound();
    // From "one" the step passes over "two", which failed earlier, fails on the missing "three"
    // and wraps to "one" again, the only file left.
    QCOMPARE(playing(), QStringLiteral("one.mp3"));
    endAndTick();
    QCOMPARE(playing(), QStringLiteral("one.mp3"));
    // The run has passed both bad files more than once by now, yet each error is logged a single
    // time. The text for "two" stops before the closing quote, so it counts that file's errors
    // whatever their reason.
    QCOMPARE(LogCount(QStringLiteral("Sound error \"") + Home(QStringLiteral("Sound/two.mp3"))), 1);
    QCOMPARE(LogCount(QStringLiteral("Sound error \"") + Home(QStringLiteral("Sound/three.mp3"))
                      + QStringLiteral("\": the file cannot be opened")),
             1);
    QCOMPARE(LogCount(QStringLiteral("stopped: none")), 0);
    // The last one that plays fails too: the music stops.
    endAndTick(QStringLiteral("decoder error"));
    QCOMPARE(playing(), QString());
    // All 3 files of the list are counted, the removed one as well as the two that failed to
    // decode. Until then, with one track still playable, no such message was logged.
    QCOMPARE(LogCount(QStringLiteral("Music \"FonSound\" stopped: none of its 3 files can be played")), 1);
    // The in-game list is a run of its own.
    Assign(stFonInGame1, QStringLiteral("game.mp3"));
    FSounds->StartFonSound(scFonSoundInGame);
    QCOMPARE(playing(), QStringLiteral("game.mp3"));
}

void TestSoundTreeControl::audioFollowsTheOutputDevices()
{
    MakeManager(false);
    QVERIFY(!FSounds->BassInit());
    QCOMPARE(LogCount(QStringLiteral("ERROR: Error initializing audio!")), 1);
    QList<bool> changes;
    // Set after the manager has already found no audio, so the list holds later changes only. Two
    // reports of the same state in a row must add a single entry.
    FSounds->OnAudioOutputChanged = [&](TTLXManagerSounds *, bool AAvailable) { changes.append(AAvailable); };
    Assign(stStartGame, QStringLiteral("start.wav"));
    QVERIFY(!FSounds->PlaySound(stStartGame));

    FOutput->Devices(true);
    QVERIFY(FSounds->BassInit());
    FOutput->Devices(true); // another device: nothing new
    QCOMPARE(changes, QList<bool>({true}));
    QCOMPARE(LogCount(QStringLiteral("WARNING: Audio output found: sound is on")), 1);
    QVERIFY(FSounds->PlaySound(stStartGame));

    FOutput->Devices(false);
    FOutput->Devices(false);
    QVERIFY(!FSounds->BassInit());
    QCOMPARE(changes, QList<bool>({true, false}));
    QCOMPARE(LogCount(QStringLiteral("ERROR: Audio output lost: sound is off")), 1);
    // The search text leaves out "ERROR:", and the count is still the one from the start: losing
    // the device has its own message and does not repeat the first.
    QCOMPARE(LogCount(QStringLiteral("Error initializing audio!")), 1);
    // What was playing can still be stopped; nothing new starts.
    FSounds->StopChannel(sctChannelGameState);
    QVERIFY(!FSounds->PlaySound(stStartGame));
    QCOMPARE(FLog, QStringList({"p0 play start.wav", "p0 stop"}));
    QCOMPARE(FEvents, QStringList({"1 start StartGame", "1 stop StartGame"}));
}

void TestSoundTreeControl::failedPlayerReplacedFromItsOwnReport()
{
    // The countdown cannot be decoded; its end starts the game's sound on
    // the same channel, from inside the failed player's report.
    Assign(stOtschet15sec, QStringLiteral("broken.mp3"));
    Assign(stStartGame, QStringLiteral("start.wav"));
    auto report = FSounds->OnSoundState;
    FSounds->OnSoundState = [&](TTLXManagerSounds *ASender, TTLXSoundChannelType ACh, TTLXSoundStateType AState,
                                TTLXSound *ASound) {
        report(ASender, ACh, AState, ASound);
        if (AState == sstEndSound && ASound->SoundType() == stOtschet15sec)
            ASender->PlaySound(stStartGame);
    };
    QVERIFY(FSounds->PlaySound(stOtschet15sec));
    TFakePlayer *broken = PlayerOf(QStringLiteral("broken.mp3"));
    broken->End(QStringLiteral("decoder error"));
    // Ends is raised by the player itself after its report, so the manager may only set the failed
    // player aside here. Freeing it from inside the handler would make End() write to a deleted
    // object.
    QCOMPARE(broken->Ends, 1);
    QCOMPARE(FEvents, QStringList({"1 start Otschet15sec", "1 end Otschet15sec", "1 start StartGame"}));
    // There is no "p0 stop", because the player had already ended, and no "p0 freed" yet; that
    // line comes with the tick below.
    QCOMPARE(FLog, QStringList({"p0 play broken.mp3", "p1 play start.wav"}));
    FSounds->SoundTimerTick();
    QCOMPARE(FLog.last(), QStringLiteral("p0 freed"));
}

// DoPlaySound() only leaves a request, and there is room for one: the second replaces the first.
// The second tick shows that a request is used up once it has been played.
void TestSoundTreeControl::requestedSoundPlaysAtTheNextTick()
{
    Assign(stWinTeamRed, QStringLiteral("red.wav"));
    Assign(stNotWinTeam, QStringLiteral("draw.wav"));
    FSounds->DoPlaySound(stWinTeamRed);
    FSounds->DoPlaySound(stNotWinTeam);
    QCOMPARE(FLog, QStringList());
    FSounds->SoundTimerTick();
    FSounds->SoundTimerTick();
    QCOMPARE(FLog, QStringList({"p0 play draw.wav"}));
}

void TestSoundTreeControl::withoutAudioNothingPlays()
{
    MakeManager(false);
    QVERIFY(!FSounds->BassInit());
    Assign(stStartGame, QStringLiteral("start.wav"));
    Assign(stFon1, QStringLiteral("song.mp3"));
    QVERIFY(!FSounds->PlaySound(stStartGame));
    FSounds->StartFonSound(scFonSound);
    FSounds->DoPlaySound(stStartGame);
    FSounds->SoundTimerTick();
    // Stopping channels that never had a player must be harmless too: nothing is logged and no
    // stop is reported.
    FSounds->StopChannels({sctChannelFonSound, sctChannelGameState});
    QCOMPARE(FLog, QStringList());
    QCOMPARE(FEvents, QStringList());
}

void TestSoundTreeControl::countdownFileTypeFollowsItsFile()
{
    TTLXSound *countdown = nullptr;
    FSounds->SoundList()->GetSound(stOtschet20sec, countdown);
    QCOMPARE(countdown->SoundFileName(), QStringLiteral("otschet20sec.mp3"));
    QCOMPARE(countdown->SoundFileType(), sftNoFile); // nothing shipped in this folder

    WriteBytes(Home(QStringLiteral("DefaultSounds/otschet20sec.mp3")), "ID3");
    // Setting the same name again is what makes the slot look at the disk once more, now finding
    // the shipped file in "DefaultSounds".
    QVERIFY(countdown->SetSoundFileName(QStringLiteral("otschet20sec.mp3")));
    QCOMPARE(countdown->SoundFileType(), sftDefaultFile);
    QCOMPARE(countdown->FullSoundPathFile(), Home(QStringLiteral("DefaultSounds/otschet20sec.mp3")));

    // A file of the operator's own is played from "Sound".
    WriteBytes(Home(QStringLiteral("Sound/mine.mp3")), "ID3");
    QVERIFY(countdown->SetSoundFileName(QStringLiteral("mine.mp3")));
    QCOMPARE(countdown->SoundFileType(), sftUserFile);
    QCOMPARE(countdown->FullSoundPathFile(), Home(QStringLiteral("Sound/mine.mp3")));
    QVERIFY(FSounds->PlaySound(countdown));
    QCOMPARE(FLog, QStringList({"p0 play mine.mp3"}));

    // "Sound" comes first, also under the built-in name.
    WriteBytes(Home(QStringLiteral("Sound/otschet20sec.mp3")), "ID3");
    QVERIFY(countdown->SetSoundFileName(QStringLiteral("otschet20sec.mp3")));
    QCOMPARE(countdown->SoundFileType(), sftUserFile);

    // A name without a file is accepted, and the missing file shows only in the type. A false
    // result is thus not the sign of a missing file.
    QVERIFY(countdown->SetSoundFileName(QStringLiteral("gone.mp3")));
    QCOMPARE(countdown->SoundFileType(), sftNoFile);
}

// Names that could lead out of the "Sound" folder or into a folder below it. The backslash is
// refused as well, although it is an ordinary character in file names on some systems.
void TestSoundTreeControl::storedNameWithFolderIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("up") << "../../etc/passwd";
    QTest::newRow("sub") << "sub/x.mp3";
    QTest::newRow("absolute") << "/tmp/x.mp3";
    QTest::newRow("backslash") << "music\\x.mp3";
    QTest::newRow("dot dot") << "..";
}

void TestSoundTreeControl::storedNameWithFolderIsRefused()
{
    QFETCH(QString, name);
    TTLXSound *song = Assign(stFon2, QStringLiteral("song.mp3"));
    QVERIFY(!FSounds->AssignSoundFile(QStringLiteral("FonSound"), QStringLiteral("Fon2"), name));
    QCOMPARE(song->SoundFileName(), QStringLiteral("song.mp3"));
    QCOMPARE(song->SoundFileType(), sftUserFile);
    // The category and slot names are matched without regard to case. The file name is kept as
    // given, with its blank and without the file being there; blanks are replaced only when a file
    // is added through AddSoundFile().
    QVERIFY(FSounds->AssignSoundFile(QStringLiteral("fonsound"), QStringLiteral("FON2"), QStringLiteral("b c.mp3")));
    QCOMPARE(song->SoundFileName(), QStringLiteral("b c.mp3"));
}

void TestSoundTreeControl::addedFileGoesToSoundWithoutBlanks()
{
    WriteBytes(Home(QStringLiteral("picked/a b.mp3")), "MP3 bytes");
    TTLXSound *sound = nullptr;
    FSounds->SoundList()->GetSound(stFon4, sound);
    // Makes sure that the folder is not there yet, so the call below has to create it before it
    // can copy.
    QVERIFY(!QDir(Home(QStringLiteral("Sound"))).exists());
    // The profile reaches the manager's slots through this provider. It is set around the call
    // because adding a file also writes the profile, which is checked at the end.
    SetSoundFileAssignmentProvider([this] { return FSounds.get(); });
    QString error;
    QVERIFY2(FSounds->AddSoundFile(sound, Home(QStringLiteral("picked/a b.mp3")), &error), qPrintable(error));
    SetSoundFileAssignmentProvider(nullptr);
    QCOMPARE(sound->SoundFileName(), QStringLiteral("a_b.mp3"));
    QCOMPARE(sound->SoundFileType(), sftUserFile);
    QCOMPARE(ReadAll(Home(QStringLiteral("Sound/a_b.mp3"))), QByteArray("MP3 bytes"));
    QVERIFY(QFile::exists(Home(QStringLiteral("picked/a b.mp3"))));
    QCOMPARE(FSounds->FonSoundList(scFonSound), QList<TTLXSound *>({sound}));
    // The new assignment is already on disk, with no separate save by the test. The number in
    // "Sound4" is the slot number of Fon4.
    QVERIFY(ReadAll(Home(QStringLiteral("tulex.conf"))).contains("Sound4=FonSound|Fon4|a_b.mp3\r\n"));
}

// Source and target are the same file here. Clearing the target before copying would destroy the
// source, so the contents are compared and not just the result.
void TestSoundTreeControl::addingAFileFromSoundKeepsIt()
{
    WriteBytes(Home(QStringLiteral("Sound/kept.mp3")), "keep me");
    TTLXSound *sound = nullptr;
    FSounds->SoundList()->GetSound(stStartGame, sound);
    QVERIFY(FSounds->AddSoundFile(sound, Home(QStringLiteral("Sound/kept.mp3"))));
    QCOMPARE(ReadAll(Home(QStringLiteral("Sound/kept.mp3"))), QByteArray("keep me"));
    QCOMPARE(sound->SoundFileType(), sftUserFile);
    // Also when reached through another path.
    QVERIFY(FSounds->AddSoundFile(sound, Home(QStringLiteral("Sound/../Sound/kept.mp3"))));
    QCOMPARE(ReadAll(Home(QStringLiteral("Sound/kept.mp3"))), QByteArray("keep me"));
}

void TestSoundTreeControl::failedCopyIsReportedAndChangesNothing()
{
    TTLXSound *sound = Assign(stStopGame, QStringLiteral("old.wav"));
    WriteBytes(Home(QStringLiteral("picked/new.wav")), "new");
    // A folder where the file should go: the copy cannot be made.
    QVERIFY(QDir().mkpath(Home(QStringLiteral("Sound/new.wav"))));
    QString error;
    QVERIFY(!FSounds->AddSoundFile(sound, Home(QStringLiteral("picked/new.wav")), &error));
    QVERIFY(error.startsWith(QStringLiteral("Copy sound file")));
    // The slot must keep its old file when the copy fails, so the assignment may change only after
    // the copy has succeeded.
    QCOMPARE(sound->SoundFileName(), QStringLiteral("old.wav"));
    QCOMPARE(sound->SoundFileType(), sftUserFile);

    // The second way to fail: the picked file itself does not exist. The slot is again left as it
    // was.
    QVERIFY(!FSounds->AddSoundFile(sound, Home(QStringLiteral("picked/none.wav")), &error));
    QCOMPARE(sound->SoundFileName(), QStringLiteral("old.wav"));
}

// A refusal must leave both the file and the assignment; consent removes both. The beep is kept
// for a file that could not be deleted.
void TestSoundTreeControl::deleteAsksFirst()
{
    TTLXSound *sound = Assign(stMissionDone, QStringLiteral("done.wav"));
    FAnswer = false;
    FSounds->DeleteSoundFile(sound);
    QCOMPARE(FQuestions, 1);
    QVERIFY(QFile::exists(Home(QStringLiteral("Sound/done.wav"))));
    QCOMPARE(sound->SoundFileName(), QStringLiteral("done.wav"));

    FAnswer = true;
    FSounds->DeleteSoundFile(sound);
    QVERIFY(!QFile::exists(Home(QStringLiteral("Sound/done.wav"))));
    QCOMPARE(sound->SoundFileName(), QString());
    QCOMPARE(sound->SoundFileType(), sftNoFile);
    QCOMPARE(FBeeps, 0);

    // The file already gone: a beep, and the assignment still goes.
    TTLXSound *other = Assign(stEndGame, QStringLiteral("end.wav"));
    QVERIFY(QFile::remove(Home(QStringLiteral("Sound/end.wav"))));
    // FAnswer is still true from above, so the deletion goes ahead and meets the missing file.
    FSounds->DeleteSoundFile(other);
    QCOMPARE(FBeeps, 1);
    QCOMPARE(other->SoundFileName(), QString());
}

void TestSoundTreeControl::profileEntriesRoundTrip()
{
    // What the profile reads reaches the slots; what it stores comes back.
    FSounds.reset();
    FreeSettingManagers();
    WriteBytes(Home(QStringLiteral("DefaultSounds/otschet5sec.mp3")), "ID3");
    WriteBytes(Home(QStringLiteral("Sound/x.mp3")), "ID3");
    WriteBytes(Home(QStringLiteral("tulex.conf")),
               "[SoundList]\r\nSound1=FonSound|Fon1|x.mp3\r\nSound2=FonSound|Fon2|../x.mp3\r\n"
               "Sound39=StateGame|WinTeamRed|gone.wav\r\n");
    MakeManager();
    SetSoundFileAssignmentProvider([this] { return FSounds.get(); });
    // Called for its effect: the first call after FreeSettingManagers() reads the profile and
    // passes its entries to the manager through the provider, which therefore has to be set before
    // it.
    GetProfileSettingManager();
    SetSoundFileAssignmentProvider(nullptr);
    // Only Fon1 got a file. The entry for Fon2 has a folder in its name and is refused, which
    // leaves that slot empty, as the entries below show.
    QCOMPARE(FSounds->FonSoundList(scFonSound).size(), 1);
    const QList<TSoundListEntry> entries = FSounds->SoundListEntries();
    QCOMPARE(entries.size(), 59); // every slot but the one built-in countdown whose file is there
    QCOMPARE(entries.at(0), (TSoundListEntry{1, QStringLiteral("FonSound|Fon1|x.mp3")}));
    QCOMPARE(entries.at(1), (TSoundListEntry{2, QStringLiteral("FonSound|Fon2|")}));
    // Slot 11 is the countdown that is left out, so from here on the positions shift by one: index
    // 9 is slot 10 and index 10 is slot 12. Otschet10sec is listed because its built-in file is
    // not in the folder.
    QCOMPARE(entries.at(10), (TSoundListEntry{12, QStringLiteral("BeforeStartGameSound|Otschet10sec|otschet10sec.mp3")}));
}

// Runs the tests on a QCoreApplication without a GUI; the manager needs no display here, since
// questions and beeps go through the callbacks.
QTEST_GUILESS_MAIN(TestSoundTreeControl)
#include "test_sound_tree_control.moc"

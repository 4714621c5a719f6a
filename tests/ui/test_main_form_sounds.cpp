// The sounds page's handlers over a sound manager with a silent output:
// which list plays, what stop does to the return of the music after a
// game, and which volume applies at once and which is only stored.

#include "ui/main_form_sounds.h"

#include "game/game_fixture.h"

#include "foundation/settings_manager.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// A player that keeps just the playing flag and the volume. Every Play() succeeds at once whatever
// the path, so the manager's choices can be tested without sound files or an audio device.
class TSilentPlayer : public ISoundPlayer
{
public:
    bool Play(const QString &) override { return Playing = true; }
    void Pause() override { Playing = false; }
    void Resume() override { Playing = true; }
    void Stop() override { Playing = false; }
    bool IsPlaying() const override { return Playing; }
    bool Failed() const override { return false; }
    void SetVolume(float AVolume) override { FVolume = AVolume; }
    float Volume() const override { return FVolume; }
    qint64 Position() const override { return 0; }
    qint64 Duration() const override { return 0; }
    bool Playing = false;
    float FVolume = 1.0f;
};

class TSilentOutput : public ISoundOutput
{
public:
    bool IsAvailable() override { return true; }
    // Each call hands the caller a new player with its own state, so stopping one cannot affect
    // another.
    std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<TSilentPlayer>(); }
};

} // namespace

// Both tests drive the page's handlers with a real sound manager and real profile settings; only
// the output below them is replaced. init() and cleanup() rebuild this for each test, so a stored
// volume does not carry over.
class TestMainFormSounds : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FHome = std::make_unique<TProgramHome>();
        SetProgramMode(AptTulex);
        FSounds = std::make_unique<TTLXManagerSounds>(std::make_unique<TSilentOutput>(), 0);
    }
    void cleanup()
    {
        // The sound manager is destroyed first, while the settings and the home directory are
        // still there for it.
        FSounds.reset();
        FreeSettingManagers();
        FHome.reset();
    }

    void stopKeepsTheReturnOfMusicOnlyInGame()
    {
        FSounds->SetFonSoundPlayOn(true);
        // The flag picks the list: true plays the in-game music, false the ordinary one. The stop
        // handler gets no such flag, so the different outcomes below come from the state the
        // manager holds. Stopping in-game music leaves FonSoundPlayOn() set, and stopping ordinary
        // music clears it.
        BtnSoundPlayClick(*FSounds, true);
        QCOMPARE(FSounds->ActiveFonSound(), scFonSoundInGame);
        BtnSoundStopClick(*FSounds);
        QVERIFY(FSounds->FonSoundPlayOn());

        BtnSoundPlayClick(*FSounds, false);
        QCOMPARE(FSounds->ActiveFonSound(), scFonSound);
        BtnSoundStopClick(*FSounds);
        QVERIFY(!FSounds->FonSoundPlayOn());
    }

    void volumesStoredAndKeptInRange()
    {
        TProfileSettingManager *profile = GetProfileSettingManager();
        VolumeFonSoundInGameChange(*profile, *FSounds, 30, false);  // outside a game: only stored
        QCOMPARE(profile->SoundVolumeFonGameInPercent(), 30);
        // A volume above the range is stored as the nearest limit, so 150 reads back as 100, while
        // 30 and 45 are kept as given.
        VolumeFonSoundChange(*profile, *FSounds, 150, false);
        QCOMPARE(profile->SoundVolumeFonInPercent(), 100);
        VolumeEventInGameChange(*profile, *FSounds, 45);
        QCOMPARE(profile->SoundVolumeEventGameInPercent(), 45);
        CbMixFonChanged(*profile, *FSounds, true);
        QVERIFY(profile->MixFonSound());
        CbMixFonInGameChanged(*profile, *FSounds, false);
        QVERIFY(!profile->MixFonInGameSound());
        CbxEnabledFonMusicChanged(*profile, true);
        QVERIFY(profile->SoundAutoPlay());
    }

private:
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TTLXManagerSounds> FSounds;
};

QTEST_GUILESS_MAIN(TestMainFormSounds)
#include "test_main_form_sounds.moc"

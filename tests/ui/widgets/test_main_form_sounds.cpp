// The main window's sounds: the sound list on Panel7, the sound manager's
// events bound while the window lives, what they show, and the background
// music of the first showing. The audio output is a fake that only writes
// down what it plays.

#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/sound_tree_control.h"
#include "support_shell.h"
#include "foundation/widgets/sprite_btn.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/main_form_sounds.h"

#include <QAccessible>
#include <QLabel>
#include <QSlider>

#include <QDir>
#include <QtTest>

using namespace tlx;

namespace {

// Runs the real main window's sound features against two fakes in place of the audio output.
// init() installs a platform whose CreateOutput makes a TOutputLog, which in turn makes a
// TPlayerLog for each player asked for; both carry a pointer to the test object's played list, so
// a test can compare what was started and in which order. Sound files and profile go into the home
// folder before the form is built, as their values are expected on the controls once Initialize()
// returns. Tests then press buttons, move sliders or raise the manager's events themselves, and
// check labels, profile and channel volumes.
class TPlayerLog : public ISoundPlayer
{
public:
    explicit TPlayerLog(QStringList *ALog) : Log(ALog) {}
    // Logs the bare file name, so expected values do not depend on where the home folder lies. The
    // file is not opened, which is why a few bytes are enough as a test sound.
    bool Play(const QString &AFileName) override
    {
        Log->append(QStringLiteral("play ") + QFileInfo(AFileName).fileName());
        return true;
    }
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    // True even before Play() and after Stop(): a sound does not end by itself here, so the tests
    // end it through the manager or the stop button.
    bool IsPlaying() const override { return true; }
    bool Failed() const override { return false; }
    void SetVolume(float AVolume) override { FVolume = AVolume; }
    float Volume() const override { return FVolume; }
    // The fake has no running time. A test that needs a time left calls OnSoundPosition itself
    // with the minutes and seconds it wants.
    qint64 Position() const override { return 0; }
    qint64 Duration() const override { return 0; }
    // Borrowed: the list must outlive the player. It is the test object's member, which lives
    // through all the tests.
    QStringList *Log;
    float FVolume = 1.0f;
};

class TOutputLog : public ISoundOutput
{
public:
    explicit TOutputLog(QStringList *ALog) : Log(ALog) {}
    bool IsAvailable() override { return Available; }
    // The caller owns the player. All players get the same list, so starts on different channels
    // end up in one sequence.
    std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<TPlayerLog>(Log); }
    // The machine's output devices changed; AAvailable: one is left.
    void Devices(bool AAvailable)
    {
        // Set before the event is raised, so a handler that asks IsAvailable() already gets the
        // new answer.
        Available = AAvailable;
        // Called without checking that a handler is bound, so use Devices() only once the form is
        // initialized and shown.
        OnAvailabilityChanged();
    }
    QStringList *Log;
    bool Available = true;
};

// Presses through the accessibility interface, so no mouse position or visible window is needed. A
// failing QVERIFY leaves only this helper: the failure is recorded, but the calling test goes on.
void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestMainFormSounds : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    QStringList played;

    // AName is relative to the home folder. Folders on the way are made first, since opening a
    // file does not create them: "Sound/song.mp3" needs "Sound". The file is closed when f goes
    // out of scope, so its bytes are written before the form looks.
    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(home.Path() + u'/' + AName).absolutePath());
        QFile f(home.Path() + u'/' + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // Gives the sound list's own object, not a copy: a file name set on it is what a later
    // PlaySound() of that type uses. Stays null if GetSound() sets nothing.
    TTLXSound *slot(TTLXSoundType AType)
    {
        TTLXSound *sound = nullptr;
        GetManagerSounds()->SoundList()->GetSound(AType, sound);
        return sound;
    }

private slots:
    // Runs once for the whole class, while init() and cleanup() run around each test and each data
    // row.
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init()
    {
        home.Begin();
        played.clear();
        TSoundPlatform platform;
        platform.CreateOutput = [this] { return std::make_unique<TOutputLog>(&played); };
        SetSoundPlatform(platform);
        // Asks for the manager at each call instead of keeping a pointer to it, so the manager is
        // not fetched here, before a test has written its profile.
        SetSoundFileAssignmentProvider([] { return static_cast<ISoundFileAssignment *>(GetManagerSounds()); });
    }
    void cleanup()
    {
        SetSoundFileAssignmentProvider(nullptr);
        // The fake platform is taken away only after this, so whatever still happens to the sounds
        // in End() does not meet another output.
        home.End();
        SetSoundPlatform({});
    }

    // The inner block ends the form's life while the manager lives on. Handlers left bound would
    // then call into a destroyed window, so both must be empty afterwards.
    void soundListAndEventsLiveWithTheWindow()
    {
        {
            TMainForm form;
            QVERIFY(form.Initialize());
            QVERIFY(form.TLXSoundListBox());
            // As a child of Panel7 the list is disabled along with it, which is what happens when
            // no audio output is left.
            QCOMPARE(form.TLXSoundListBox()->parentWidget(), form.Panel7);
            QCOMPARE(form.Panel7->objectName(), QStringLiteral("Panel7"));
            QCOMPARE(form.TLXSoundListBox()->TreeList()->RootNodeCount(), 7);
            QVERIFY(GetManagerSounds()->OnSoundState);
            QVERIFY(GetManagerSounds()->OnSoundPosition);
        }
        QVERIFY(!GetManagerSounds()->OnSoundState);
        QVERIFY(!GetManagerSounds()->OnSoundPosition);
    }

    void eventsShowCountdownTrackAndControls()
    {
        writeFile(QStringLiteral("DefaultSounds/otschet90sec.mp3"), "ID3");
        writeFile(QStringLiteral("Sound/song.mp3"), "ID3");
        writeFile(QStringLiteral("Sound/red.wav"), "RIFF");
        TMainForm form;
        QVERIFY(form.Initialize());
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("00:00"));
        TTLXManagerSounds *sounds = GetManagerSounds();
        QVERIFY(slot(stOtschet90sec)->SetSoundFileName(QStringLiteral("otschet90sec.mp3")));
        QVERIFY(slot(stFon1)->SetSoundFileName(QStringLiteral("song.mp3")));
        QVERIFY(slot(stWinTeamRed)->SetSoundFileName(QStringLiteral("red.wav")));

        // Only countdowns show their time left.
        sounds->OnSoundPosition(sounds, sctChannelGameState, stOtschet90sec, 1, 15);
        // The last two arguments are minutes and seconds: 1 and 15 give "01:15".
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("01:15"));
        sounds->OnSoundPosition(sounds, sctChannelGameEvent, stWinTeamRed, 0, 3);
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("01:15"));
        // Any sound event but the listening channel's resets it.
        QVERIFY(sounds->PlaySound(stWinTeamRed));
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("00:00"));

        QVERIFY(sounds->PlaySound(slot(stFon1)));
        QCOMPARE(form.TrackText(), QStringLiteral("song.mp3"));
        sounds->StopFonSound();
        QCOMPARE(form.TrackText(), QStringLiteral("-"));

        // Puts a time other than "00:00" on the label, so that the check below can tell "left
        // alone" from "reset".
        sounds->OnSoundPosition(sounds, sctChannelGameState, stOtschet90sec, 0, 9);
        // The listening channel switches the music controls off but does not touch the countdown.
        QVERIFY(sounds->PlaySound(slot(stWinTeamRed), scrChannelForTest));
        QVERIFY(!form.MusicControlsEnabled());
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("00:09"));
        sounds->StopChannel(scrChannelForTest);
        QVERIFY(form.MusicControlsEnabled());
    }

    // The player below the sound list: what the profile holds, the list
    // that plays, the volume that applies at once and the one only stored,
    // and what stop does to the return of the music after a game.
    void playerFollowsTheProfileAndTheGame()
    {
        writeFile(QStringLiteral("Sound/song_one.mp3"), "ID3");
        writeFile(QStringLiteral("Sound/game.mp3"), "ID3");
        // An entry reads kind, slot and file: Sound3 puts song_one.mp3 into the slot that is
        // fetched as stFon3 below. The three volumes differ, so a slider tied to the wrong setting
        // shows up.
        writeFile(QStringLiteral("tulex.conf"), "[SoundList]\r\nSound3=FonSound|Fon3|song_one.mp3\r\n"
                                                "Sound22=FonSoundInGame|FonInGame1|game.mp3\r\n"
                                                "[SoundParam]\r\nSoundVolumeFonInPercent=40\r\n"
                                                "SoundVolumeFonGameInPercent=70\r\n"
                                                "SoundVolumeEventGameInPercent=20\r\nMixFonSound=1\r\n"
                                                "SoundAutoPlay=0\r\n");
        TMainForm form;
        QVERIFY(form.Initialize());
        TMainFormSoundsPage *page = form.fSoundsPage;
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), form.Panel9);
        QCOMPARE(page->VolumeFonSound->value(), 40);
        QCOMPARE(page->VolumeFonSoundInGame->value(), 70);
        QCOMPARE(page->VolumeEventInGame->value(), 20);
        QVERIFY(page->cbMixFon->Checked());
        // The file has no entry for this option, so this is its default.
        QVERIFY(!page->cbMixFonInGame->Checked());
        QVERIFY(!page->cbxEnabledFonMusic->Checked());
        // With SoundAutoPlay=0 showing the window starts nothing, so the press below makes the
        // first entry in played.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblVolumFonInGame"))->text(),
                 QStringLiteral("Громкость фона в игре"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblMixFon"))->text(), QStringLiteral("Перемешать фон"));

        TTLXManagerSounds *sounds = GetManagerSounds();
        TProfileSettingManager *profile = GetProfileSettingManager();
        press(page->btnSoundPlay);
        QCOMPARE(played, QStringList{"play song_one.mp3"});
        QCOMPARE(page->lblTrack->text(), QStringLiteral("song_one.mp3"));
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 40);
        // Outside a game the hall volume is only stored.
        page->VolumeFonSoundInGame->setValue(30);
        QCOMPARE(profile->SoundVolumeFonGameInPercent(), 30);
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 40);
        // Outside a game this slider acts at once: the playing channel goes from 40 to 55 and the
        // profile follows.
        page->VolumeFonSound->setValue(55);
        QCOMPARE(profile->SoundVolumeFonInPercent(), 55);
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 55);
        page->VolumeEventInGame->setValue(65);
        QCOMPARE(profile->SoundVolumeEventGameInPercent(), 65);
        // Stopping the pre-game music keeps it from coming back after a game.
        QVERIFY(sounds->FonSoundPlayOn());
        press(page->btnSoundStop);
        QVERIFY(!sounds->FonSoundPlayOn());
        QCOMPARE(page->lblTrack->text(), QStringLiteral("-"));

        // In a game: the in-game list at the stored hall volume; stopping it
        // leaves the return of the pre-game music as it was.
        page->IsGamePlay = [] { return true; };
        // The stop above cleared the flag. It has to be on again, or the check after the in-game
        // stop could not show that this stop leaves it alone.
        sounds->SetFonSoundPlayOn(true);
        press(page->btnSoundPlay);
        QCOMPARE(played.last(), QStringLiteral("play game.mp3"));
        QCOMPARE(sounds->ActiveFonSound(), scFonSoundInGame);
        // 30 is the value stored by the slider before the game, not the 70 from the file.
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 30);
        // In a game the two sliders change roles: this one leaves the channel at 30, the next one
        // moves it to 80.
        page->VolumeFonSound->setValue(10);
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 30);
        page->VolumeFonSoundInGame->setValue(80);
        QCOMPARE(sounds->GetSoundVolumeInPercent(sctChannelFonSound), 80);
        press(page->btnSoundStop);
        QVERIFY(sounds->FonSoundPlayOn());

        // The options reach the profile from their boxes.
        page->cbMixFon->SetChecked(false);
        page->cbxEnabledFonMusic->SetChecked(true);
        QVERIFY(!profile->MixFonSound());
        QVERIFY(profile->SoundAutoPlay());
        // The window disabled while a report is prepared leaves the boxes as
        // they are: the next click turns the music option off.
        page->cbMixFonInGame->SetChecked(true);
        form.setEnabled(false);
        form.setEnabled(true);
        QVERIFY(page->cbxEnabledFonMusic->Checked());
        QVERIFY(page->cbMixFonInGame->Checked());
        // The caption toggles the box like the box itself. From checked, one click must give
        // unchecked; a box whose state was lost while the window was disabled would end up
        // checked.
        QTest::mouseClick(page->cbxEnabledFonMusic->CaptionLabel(), Qt::LeftButton);
        QVERIFY(!page->cbxEnabledFonMusic->Checked());
        QVERIFY(!profile->SoundAutoPlay());

        // Listening to a sound on the list rests the music controls.
        TTLXSound *song = nullptr;
        QVERIFY(sounds->SoundList()->GetSound(stFon3, song));
        QVERIFY(sounds->PlaySound(song, scrChannelForTest));
        QVERIFY(!page->btnSoundPlay->isEnabled());
        QVERIFY(!page->VolumeFonSound->isEnabled());
        sounds->StopChannel(scrChannelForTest);
        QVERIFY(page->btnSoundPlay->isEnabled());
        QVERIFY(page->btnSoundNext->isEnabled());
    }

    // The same profile and files with the option on and off; only the expected starts differ.
    void autoPlayStartsThePreGameMusic_data()
    {
        QTest::addColumn<QByteArray>("autoPlay");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("on") << QByteArray("1") << QStringList{"play song_one.mp3"};
        QTest::newRow("off") << QByteArray("0") << QStringList{};
    }
    void autoPlayStartsThePreGameMusic()
    {
        QFETCH(QByteArray, autoPlay);
        QFETCH(QStringList, expected);
        writeFile(QStringLiteral("Sound/song_one.mp3"), "ID3");
        writeFile(QStringLiteral("Sound/game.mp3"), "ID3");
        writeFile(QStringLiteral("tulex.conf"), "[SoundList]\r\nSound3=FonSound|Fon3|song_one.mp3\r\n"
                                                "Sound22=FonSoundInGame|FonInGame1|game.mp3\r\n"
                                                "[SoundParam]\r\nSoundAutoPlay=" + autoPlay + "\r\n");
        TMainForm form;
        QVERIFY(form.Initialize());
        // Opening the output must not start the music: played is still empty here, so what is
        // found after show() comes from the first showing.
        QVERIFY(GetManagerSounds()->BassInit());
        QVERIFY(played.isEmpty());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(played, expected);
        QVERIFY(form.Panel7->isEnabled());
    }

    void soundControlsFollowTheAudioOutput()
    {
        // Points into the output owned by whoever called CreateOutput, so that the test can change
        // the devices later.
        TOutputLog *output = nullptr;
        TSoundPlatform platform;
        platform.CreateOutput = [this, &output] {
            auto o = std::make_unique<TOutputLog>(&played);
            // Set before the output is handed over, so the first question about it is already
            // answered with no.
            o->Available = false;
            output = o.get();
            return o;
        };
        // Replaces the platform from init(). It has to come before the form is initialized, when
        // an output may be asked for.
        SetSoundPlatform(platform);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(output);
        // Reads the three controls afresh at each call, in the order sound panel, pause choice,
        // button of the sounds page.
        const auto enabled = [&form] {
            return QList<bool>{form.Panel7->isEnabled(), form.CmbBeforeGamePauseMode->isEnabled(),
                               form.btnLeftPanel_Sounds->isEnabled()};
        };
        QCOMPARE(enabled(), QList<bool>({false, false, false}));
        output->Devices(true);
        QCOMPARE(enabled(), QList<bool>({true, true, true}));
        // On the sounds page its own button stays off.
        form.ShowWorkspacePage(form.tbsSounds);
        output->Devices(false);
        QCOMPARE(enabled(), QList<bool>({false, false, false}));
        output->Devices(true);
        // The button has two reasons to be off, no output and its page being open. The output's
        // return removes only the first, so it stays off while the other two come back.
        QCOMPARE(enabled(), QList<bool>({true, true, false}));
    }
};

QTEST_MAIN(TestMainFormSounds)
#include "test_main_form_sounds.moc"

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
#include "ui/widgets/main_form.h"

#include <QDir>
#include <QtTest>

using namespace tlx;

namespace {

class TPlayerLog : public ISoundPlayer
{
public:
    explicit TPlayerLog(QStringList *ALog) : Log(ALog) {}
    bool Play(const QString &AFileName) override
    {
        Log->append(QStringLiteral("play ") + QFileInfo(AFileName).fileName());
        return true;
    }
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    bool IsPlaying() const override { return true; }
    bool Failed() const override { return false; }
    void SetVolume(float) override {}
    float Volume() const override { return 1.0f; }
    qint64 Position() const override { return 0; }
    qint64 Duration() const override { return 0; }
    QStringList *Log;
};

class TOutputLog : public ISoundOutput
{
public:
    explicit TOutputLog(QStringList *ALog) : Log(ALog) {}
    bool IsAvailable() override { return true; }
    std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<TPlayerLog>(Log); }
    QStringList *Log;
};

} // namespace

class TestMainFormSounds : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    QStringList played;

    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(home.Path() + u'/' + AName).absolutePath());
        QFile f(home.Path() + u'/' + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    TTLXSound *slot(TTLXSoundType AType)
    {
        TTLXSound *sound = nullptr;
        GetManagerSounds()->SoundList()->GetSound(AType, sound);
        return sound;
    }

private slots:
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
        SetSoundFileAssignmentProvider([] { return static_cast<ISoundFileAssignment *>(GetManagerSounds()); });
    }
    void cleanup()
    {
        SetSoundFileAssignmentProvider(nullptr);
        home.End();
        SetSoundPlatform({});
    }

    void soundListAndEventsLiveWithTheWindow()
    {
        {
            TMainForm form;
            QVERIFY(form.Initialize());
            QVERIFY(form.TLXSoundListBox());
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

        sounds->OnSoundPosition(sounds, sctChannelGameState, stOtschet90sec, 0, 9);
        QVERIFY(sounds->PlaySound(slot(stWinTeamRed), scrChannelForTest));
        QVERIFY(!form.MusicControlsEnabled());
        QCOMPARE(form.BeforeGamePauseText(), QStringLiteral("00:09"));
        sounds->StopChannel(scrChannelForTest);
        QVERIFY(form.MusicControlsEnabled());
    }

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
        QVERIFY(GetManagerSounds()->BassInit());
        QVERIFY(played.isEmpty());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(played, expected);
        QVERIFY(form.Panel7->isEnabled());
    }
};

QTEST_MAIN(TestMainFormSounds)
#include "test_main_form_sounds.moc"

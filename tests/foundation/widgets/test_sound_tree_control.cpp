/*
 * Checks the sound manager, its Qt Multimedia output and the list that shows the sound slots.
 * Tests that play something give the manager a real output, write small files into a temporary
 * home and wait for the state events, which arrive through the event loop and are collected as
 * strings. The countdown tests read the shipped MP3 files instead, both by their headers and by
 * decoding them. The list tests need no audio, so they run with a null output. Each test starts
 * with a new home and ends by freeing the shared managers.
 */
#include "foundation/widgets/sound_tree_control.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include "foundation/support_files.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace tlx;
using tlx::testing::LogText;

namespace {

// Creates missing folders on the way, so callers can name a path in a folder that does not exist
// yet.
void WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(ABytes), ABytes.size());
}

// Writes the lowest byte first, as WAV wants it: 22050, which is 0x5622, becomes 0x22 0x56 in two
// bytes, followed by two zero bytes when four are asked for.
void PutLE(QByteArray &ABytes, quint32 AValue, int ASize)
{
    for (int i = 0; i < ASize; ++i)
        ABytes.append(char((AValue >> (8 * i)) & 0xFF));
}

// A mono 16-bit PCM WAV of a 440 Hz tone.
QByteArray ToneWav(int AMilliseconds)
{
    const quint32 rate = 22050;
    // 200 ms gives 4410 samples. The product is computed in 32 bits, which is enough for tones of
    // up to about 194 seconds.
    const quint32 samples = rate * quint32(AMilliseconds) / 1000;
    QByteArray data;
    // The cast to qint16 and the mask keep the two's complement bits of negative samples: -1 is
    // stored as 0xFFFF.
    for (quint32 i = 0; i < samples; ++i)
        PutLE(data, quint32(qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / rate))) & 0xFFFF, 2);
    QByteArray wav("RIFF");
    // The size counts everything after this field: 36 bytes of remaining header plus the samples.
    // A 200 ms tone has 8820 bytes of samples, so 8856 is written.
    PutLE(wav, 36 + quint32(data.size()), 4);
    wav += "WAVEfmt ";
    // Length of the format fields that follow, up to the data chunk.
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2); // PCM
    PutLE(wav, 1, 2); // mono
    PutLE(wav, rate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. With one channel of 16
    // bits a frame is 2 bytes, which makes 44100 bytes a second.
    PutLE(wav, rate * 2, 4);
    PutLE(wav, 2, 2);
    PutLE(wav, 16, 2);
    wav += "data";
    PutLE(wav, quint32(data.size()), 4);
    return wav + data;
}

// Indexed directly by the sound state, so the order has to match the values of TTLXSoundStateType.
const char *const kStateNames[] = {"start", "stop", "end", "pause"};

// The real backend with one audio output named, so that it plays (into
// GStreamer's fake sink) on a machine without a sound card.
std::unique_ptr<TQtSoundOutput> RealOutput()
{
    return std::make_unique<TQtSoundOutput>([] { return QStringList{QStringLiteral("test output")}; });
}

// What the process writes to its standard error (GStreamer's criticals go
// there) while it lives.
class TStderrCapture
{
public:
    // Keeps a duplicate of the real standard error and points descriptor 2 at the temporary file.
    // This works below stdio, so it also catches what libraries write. The flush first sends text
    // that is already buffered to its old target. If the file cannot be opened, nothing is
    // redirected.
    TStderrCapture()
    {
        if (FFile.open()) {
            std::fflush(stderr);
            FSaved = ::dup(STDERR_FILENO);
            ::dup2(FFile.handle(), STDERR_FILENO);
        }
    }
    // Gives standard error back when a failed check leaves the test early.
    ~TStderrCapture() { Restore(); }
    // Ends the capture as well as reading it: what is written after this call goes to the real
    // standard error. The redirected descriptor shares its position with the file, so it has to be
    // rewound before reading.
    QByteArray Text()
    {
        Restore();
        FFile.seek(0);
        return FFile.readAll();
    }

private:
    void Restore()
    {
        // Makes a second call harmless, since both Text() and the destructor come through here.
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
        FSaved = -1;
    }
    QTemporaryFile FFile;
    // The duplicate of the real standard error, or -1 while nothing is redirected.
    int FSaved = -1;
};

// The MPEG audio frame that starts an MP3 file (after its ID3v2 tag):
// samples per frame, sample rate, and the encoder's delay and padding from
// the LAME tag of its Info frame. False when there is no LAME tag.
struct TMp3Layout
{
    int FrameSamples = 0;
    int Rate = 0;
    quint32 Frames = 0;
    int Delay = 0;
    int Padding = 0;
};

// Steps over an ID3v2 tag, decodes the first frame header, then finds the Info or Xing tag inside
// that frame and the LAME data behind it. On false some fields may already be filled, so the
// layout is only meaningful after true.
bool ReadMp3Layout(const QByteArray &AFile, TMp3Layout &ALayout)
{
    qsizetype pos = 0;
    // The tag's length is stored in four bytes of 7 bits each and leaves out its own 10 byte
    // header. Length bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts at 267.
    if (AFile.startsWith("ID3") && AFile.size() >= 10)
        pos = 10 + ((AFile[6] & 0x7F) << 21 | (AFile[7] & 0x7F) << 14 | (AFile[8] & 0x7F) << 7 | (AFile[9] & 0x7F));
    // A frame starts with eleven set bits: a full 0xFF and the top three bits of the next byte.
    if (pos + 4 > AFile.size() || quint8(AFile[pos]) != 0xFF || (quint8(AFile[pos + 1]) & 0xE0) != 0xE0)
        return false;
    const int version = (quint8(AFile[pos + 1]) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    static const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int rateIndex = (quint8(AFile[pos + 2]) >> 2) & 3;
    // Both values are reserved in the format. Refusing index 3 also keeps the lookup inside the
    // three columns of the table.
    if (version == 1 || rateIndex == 3)
        return false;
    ALayout.Rate = rates[version][rateIndex];
    // These are the frame lengths of Layer III: 1152 samples for MPEG-1, and half of that for the
    // lower sampling rates.
    ALayout.FrameSamples = version == 3 ? 1152 : 576;
    // The tag sits a few bytes into the frame, after the side information. The limit of 64 bytes
    // keeps the same letters found later in the audio from being taken for it.
    qsizetype tag = AFile.indexOf("Info", pos);
    if (tag < 0 || tag > pos + 64)
        tag = AFile.indexOf("Xing", pos);
    if (tag < 0 || tag > pos + 64)
        return false;
    // The flags tell which optional fields follow: frame count, byte count, a table of 100 bytes
    // and a quality value. With all four present the LAME data begins 8 + 4 + 4 + 100 + 4 = 120
    // bytes after the start of the tag.
    const quint32 flags = qFromBigEndian<quint32>(AFile.constData() + tag + 4);
    qsizetype at = tag + 8;
    if (flags & 1) {
        ALayout.Frames = qFromBigEndian<quint32>(AFile.constData() + at);
        at += 4;
    }
    at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (AFile.mid(at, 4) != "LAME" || at + 24 > AFile.size())
        return false;
    const auto b = [&](int AOffset) { return int(quint8(AFile[at + AOffset])); };
    // Delay and padding are two 12-bit numbers packed into three bytes. The bytes 0x24 0x04 0x5C
    // give a delay of 0x240 = 576 and a padding of 0x45C = 1116.
    ALayout.Delay = b(21) << 4 | b(22) >> 4;
    ALayout.Padding = (b(22) & 0x0F) << 8 | b(23);
    return true;
}

} // namespace

class TestSoundTreeControlWidgets : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<TTLXManagerSounds> FSounds;
    // One entry per state change, as channel number, state and sound type: "1 start StartGame".
    // Filled by the handler set in MakeManager.
    QStringList FEvents;

    QString Home(const QString &AName) const { return FHome->filePath(AName); }
    // Takes over the output, or none for tests that only look at the list. Replaces the manager of
    // the current test, so pointers into the old one become invalid.
    void MakeManager(std::unique_ptr<ISoundOutput> AOutput, int ATimer)
    {
        FSounds = std::make_unique<TTLXManagerSounds>(std::move(AOutput), ATimer);
        FSounds->OnSoundState = [this](TTLXManagerSounds *, TTLXSoundChannelType ACh, TTLXSoundStateType AState,
                                       TTLXSound *ASound) {
            FEvents.append(QStringLiteral("%1 %2 %3")
                               .arg(int(ACh))
                               .arg(QLatin1String(kStateNames[AState]), SoundTypeName(ASound->SoundType())));
        };
    }
    // The slot belongs to the manager; the pointer is good only while FSounds holds the same one.
    TTLXSound *Slot(TTLXSoundType AType) const
    {
        TTLXSound *sound = nullptr;
        FSounds->SoundList()->GetSound(AType, sound);
        return sound;
    }
    // Compares the text of the name column while walking the rows from top to bottom, group rows
    // included. Null means that no row carries that name.
    PVirtualNode RowOf(TTLXSoundListBox *AList, const QString &AName) const
    {
        TTLXVirtualStringTree *tree = AList->TreeList();
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (tree->Text(n, AList->ColSoundName()->Index()) == AName)
                return n;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The MP3 decoder of gstreamer1.0-plugins-good, the package the
        // program's sound relies on (a machine with gstreamer1.0-libav
        // would otherwise pick that one first).
        if (qEnvironmentVariableIsEmpty("GST_PLUGIN_FEATURE_RANK"))
            qputenv("GST_PLUGIN_FEATURE_RANK", "mpg123audiodec:MAX");
    }
    void init()
    {
        // A new folder for each data row too, so no sound file or setting is left from an earlier
        // one. The program's directory is pointed there before a manager is made.
        FHome = std::make_unique<QTemporaryDir>();
        SetExeDir(FHome->path());
        FEvents.clear();
    }
    void cleanup()
    {
        // The sound manager goes before the shared settings, language and log objects, so it is
        // never alive without them.
        FSounds.reset();
        FreeSettingManagers();
        FreeManagerLanguage();
        FreeLogFile();
    }

    void availableOnlyWithAnAudioOutput();
    void shortWavStartsAndEndsOnce();
    void brokenFileEndsTheSound();
    void brokenOnlyMusicTrackPlaysOnce();
    void countdownsLastTheirTime_data();
    void countdownsLastTheirTime();
    void countdownsDecodeWhole_data();
    void countdownsDecodeWhole();
    void listShowsTheOperatorsSlots();
    void toolsPanelFollowsTheFocus();
    void browsedFileIsStoredWithoutBlanks();
};

void TestSoundTreeControlWidgets::availableOnlyWithAnAudioOutput()
{
    // As the machine has it: sound only with an output device.
    {
        TQtSoundOutput machine;
        QCOMPARE(machine.IsAvailable(), !QMediaDevices::audioOutputs().isEmpty());
    }
    // The lambda holds a reference to this list, so changing it later plays the part of plugging a
    // device in or out.
    QStringList outputs;
    auto output = std::make_unique<TQtSoundOutput>([&outputs] { return outputs; });
    // The manager takes ownership below; this pointer stays usable as long as that manager lives.
    TQtSoundOutput *raw = output.get();
    MakeManager(std::move(output), 30);
    QVERIFY(!FSounds->BassInit());
    QVERIFY(LogText().contains(QStringLiteral("ERROR: Error initializing audio!")));
    WriteFile(Home(QStringLiteral("Sound/beep.wav")), ToneWav(200));
    // A file can be assigned while sound is off; only playing it is refused.
    QVERIFY(Slot(stStartGame)->SetSoundFileName(QStringLiteral("beep.wav")));
    QVERIFY(!FSounds->PlaySound(stStartGame));

    outputs = QStringList{QStringLiteral("USB headset")};
    // Called by hand, because changing the list does not by itself tell the output that anything
    // happened.
    raw->AudioOutputsChanged();
    QVERIFY(FSounds->BassInit());
    QVERIFY(FSounds->PlaySound(stStartGame));
    // Waits for both start and end, so that the device is taken away only after the sound has
    // finished.
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 2, 5000);
    outputs.clear();
    raw->AudioOutputsChanged();
    QVERIFY(!FSounds->BassInit());
    QVERIFY(LogText().contains(QStringLiteral("WARNING: Audio output found: sound is on")));
    QVERIFY(LogText().contains(QStringLiteral("ERROR: Audio output lost: sound is off")));
}

void TestSoundTreeControlWidgets::shortWavStartsAndEndsOnce()
{
    MakeManager(RealOutput(), 30);
    QVERIFY2(FSounds->BassInit(), "no Qt Multimedia backend: gstreamer1.0-plugins-good missing?");
    WriteFile(Home(QStringLiteral("Sound/beep.wav")), ToneWav(400));
    QVERIFY(Slot(stStartGame)->SetSoundFileName(QStringLiteral("beep.wav")));
    QStringList positions;
    FSounds->OnSoundPosition = [&](TTLXManagerSounds *, TTLXSoundChannelType ACh, TTLXSoundType, int AMin, int ASec) {
        positions.append(QStringLiteral("%1 %2:%3").arg(int(ACh)).arg(AMin).arg(ASec));
    };
    QVERIFY(FSounds->PlaySound(stStartGame));
    // Compared without waiting: the start must be reported before PlaySound returns. The end comes
    // later through the event loop.
    QCOMPARE(FEvents, QStringList({"1 start StartGame"}));
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 2, 5000);
    QCOMPARE(FEvents.last(), QStringLiteral("1 end StartGame"));
    // Leaves time for a second end event, which would show up as a third entry.
    QTest::qWait(300);
    QCOMPARE(FEvents.size(), 2);
    QVERIFY(!FSounds->ActiveSound(sctChannelGameState));
    QVERIFY(!positions.isEmpty());
    QCOMPARE(positions.first(), QStringLiteral("1 0:0"));

    // A missing file is refused at once, without waiting on the player.
    QVERIFY(QFile::remove(Home(QStringLiteral("Sound/beep.wav"))));
    QVERIFY(!FSounds->PlaySound(stStartGame));
    QCOMPARE(FEvents.size(), 2);
}

void TestSoundTreeControlWidgets::brokenFileEndsTheSound()
{
    MakeManager(RealOutput(), 30);
    QVERIFY(FSounds->BassInit());
    QByteArray garbage(20000, '\0');
    // Gives the same bytes on every run, beginning 0, 138, 25. The remainder never exceeds 250, so
    // the byte 0xFF, which opens an MPEG frame, cannot occur and a decoder finds nothing to play.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    WriteFile(Home(QStringLiteral("Sound/broken.mp3")), garbage);
    WriteFile(Home(QStringLiteral("Sound/beep.wav")), ToneWav(200));
    QVERIFY(Slot(stEndGame)->SetSoundFileName(QStringLiteral("broken.mp3")));
    QVERIFY(Slot(stPauseGame)->SetSoundFileName(QStringLiteral("beep.wav")));
    QVERIFY(FSounds->PlaySound(stEndGame));
    // A file that cannot be played still reports start and end, so whoever waits for the end of a
    // sound is not left hanging.
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 2, 5000);
    QCOMPARE(FEvents, QStringList({"1 start EndGame", "1 end EndGame"}));
    // The channel plays again, on a new player.
    QVERIFY(FSounds->PlaySound(stPauseGame));
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 4, 5000);
    QCOMPARE(FEvents.last(), QStringLiteral("1 end PauseGame"));
}

void TestSoundTreeControlWidgets::brokenOnlyMusicTrackPlaysOnce()
{
    MakeManager(RealOutput(), 30);
    QByteArray garbage(20000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    WriteFile(Home(QStringLiteral("Sound/bad.mp3")), garbage);
    QVERIFY(Slot(stFon1)->SetSoundFileName(QStringLiteral("bad.mp3")));
    // Brings the music lists up to date with the file just assigned, before the music is started.
    FSounds->UpdateSoundFiles();
    FSounds->StartFonSound(scFonSound);
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 2, 5000);
    // A second and a half: a player would have been rebuilt some 36 times.
    QTest::qWait(1500);
    QCOMPARE(FEvents, QStringList({"0 start Fon1", "0 end Fon1"}));
    const QString log = LogText();
    // One error and one stop message show that the list gave up after trying its only file once.
    QCOMPARE(log.count(QStringLiteral("Sound error \"")), 1);
    QCOMPARE(log.count(QStringLiteral("Music \"FonSound\" stopped: none of its 1 files can be played")), 1);
    // The operator starts it again: one more try.
    FSounds->StartFonSound(scFonSound);
    // Four entries in all: the pair from the first start and one more pair.
    QTRY_COMPARE_WITH_TIMEOUT(FEvents.size(), 4, 5000);
    QTest::qWait(300);
    QCOMPARE(FEvents.size(), 4);
}

void TestSoundTreeControlWidgets::countdownsLastTheirTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("seconds");
    for (int s : {5, 10, 15, 20, 25, 30, 60, 90, 120, 150, 180})
        QTest::newRow(qPrintable(QString::number(s))) << QStringLiteral("otschet%1sec.mp3").arg(s) << s;
}

void TestSoundTreeControlWidgets::countdownsLastTheirTime()
{
    QFETCH(QString, file);
    QFETCH(int, seconds);
    // The game starts when the countdown ends: the shipped file must last
    // what its name says, as the player that plays it reads it.
    TQtSoundOutput backend; // picks the same backend as the program
    const QString path = QStringLiteral(TLX_SOURCE_DIR "/resources/DefaultSounds/") + file;
    QVERIFY(QFile::exists(path));
    QMediaPlayer player;
    QAudioOutput out;
    player.setAudioOutput(&out);
    player.setSource(QUrl::fromLocalFile(path));
    // The duration is known only after the file has been loaded, so both conditions are awaited.
    QTRY_VERIFY_WITH_TIMEOUT(player.mediaStatus() == QMediaPlayer::LoadedMedia && player.duration() > 0, 5000);
    // Allows a tenth of a second either way: the 5 second file may report 4900 to 5100 ms.
    QVERIFY2(std::abs(player.duration() - seconds * 1000) <= 100, qPrintable(QString::number(player.duration())));
}

void TestSoundTreeControlWidgets::countdownsDecodeWhole_data() { countdownsLastTheirTime_data(); }

void TestSoundTreeControlWidgets::countdownsDecodeWhole()
{
    QFETCH(QString, file);
    QFETCH(int, seconds);
    const QString path = QStringLiteral(TLX_SOURCE_DIR "/resources/DefaultSounds/") + file;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The player cuts the encoder's delay (and the decoder's 529 samples)
    // off the start and the padding off the end. A frame cut away whole
    // leaves the decoder an empty buffer, which GStreamer's MP3 decoder
    // asks for in vain (a critical at every start of the countdown).
    TMp3Layout layout;
    QVERIFY(ReadMp3Layout(f.readAll(), layout));
    // For example, a delay of 576 gives 1105, which stays below a frame of 1152 samples, so part
    // of the first frame is left to play.
    QVERIFY2(layout.Delay + 529 < layout.FrameSamples,
             qPrintable(QStringLiteral("delay %1, %2 samples a frame").arg(layout.Delay).arg(layout.FrameSamples)));
    // The same rule at the end. The decoder's own 529 samples shift the sound back, so that much
    // of the padding is not cut: 1260 less 529 leaves 731, under one frame of 1152.
    QVERIFY2(layout.Padding - 529 < layout.FrameSamples,
             qPrintable(QStringLiteral("padding %1, %2 samples a frame").arg(layout.Padding).arg(layout.FrameSamples)));
    // What remains after both cuts must be the exact length. For instance, 193 frames of 1152 less
    // 576 and 1260 make 220500 samples, which is 5 seconds at 44100 Hz.
    QCOMPARE(qint64(layout.Frames) * layout.FrameSamples - layout.Delay - layout.Padding,
             qint64(seconds) * layout.Rate);

    // Decoded for real, as fast as it goes: every sample there, and not a
    // word from GStreamer.
    TQtSoundOutput backend; // picks the same backend as the program
    QAudioDecoder decoder;
    qint64 frames = 0;
    int rate = 0;
    bool finished = false;
    // Each buffer has to be read for decoding to go on. The count is in frames, so it does not
    // depend on the number of channels.
    connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
        const QAudioBuffer buffer = decoder.read();
        frames += buffer.frameCount();
        rate = buffer.format().sampleRate();
    });
    connect(&decoder, &QAudioDecoder::finished, this, [&] { finished = true; });
    TStderrCapture capture;
    decoder.setSource(QUrl::fromLocalFile(path));
    decoder.start();
    // Stops on an error as well, so a file that cannot be decoded fails at once and not after 20
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(finished || decoder.error() != QAudioDecoder::NoError, 20000);
    // Fetched before the checks, which also hands standard error back to the process.
    const QByteArray errors = capture.Text();
    QVERIFY2(decoder.error() == QAudioDecoder::NoError, qPrintable(decoder.errorString()));
    QVERIFY2(!errors.contains("CRITICAL"), errors.trimmed().constData());
    QCOMPARE(frames, qint64(seconds) * rate);
}

void TestSoundTreeControlWidgets::listShowsTheOperatorsSlots()
{
    // Three bytes are enough, because the list only asks whether the built-in file exists and does
    // not play it.
    WriteFile(Home(QStringLiteral("DefaultSounds/otschet5sec.mp3")), "ID3");
    MakeManager(nullptr, 0);
    QVERIFY(Slot(stFon2)->SetSoundFileName(QStringLiteral("gone.mp3")));
    WriteFile(Home(QStringLiteral("Sound/blue.wav")), "RIFF");
    QVERIFY(Slot(stWinTeamBlue)->SetSoundFileName(QStringLiteral("blue.wav")));
    auto *list = TCustomControlTable::Create<TTLXSoundListBox>(nullptr, FSounds.get());
    std::unique_ptr<TTLXSoundListBox> owner(list);
    list->TranslateLang();
    list->UpdateSoundTree();
    TTLXVirtualStringTree *tree = list->TreeList();
    QCOMPARE(list->ColSoundName()->Text(), QStringLiteral("Событие"));
    QCOMPARE(list->ColFileName()->Text(), QStringLiteral("Звук"));
    // Seven groups; every slot but the one countdown whose file is there.
    QCOMPARE(tree->RootNodeCount(), 7);
    // Seven group rows and 59 slots make 66 rows. Fon2 is among them although its file is missing;
    // the row still shows the assigned name.
    QCOMPARE(tree->TotalCount(), 7 + 59);
    QVERIFY(!RowOf(list, QStringLiteral("Otschet5sec")));
    QVERIFY(RowOf(list, QStringLiteral("Otschet10sec")));
    QCOMPARE(tree->Text(tree->GetFirst(), 0), QStringLiteral("FonSound"));
    PVirtualNode blue = RowOf(list, QStringLiteral("WinTeamBlue"));
    QVERIFY(blue);
    QCOMPARE(tree->Text(blue, list->ColFileName()->Index()), QStringLiteral("blue.wav"));
    QCOMPARE(tree->Text(RowOf(list, QStringLiteral("Fon2")), list->ColFileName()->Index()),
             QStringLiteral("gone.mp3"));
    // Rows are numbered in display order, group rows included.
    QCOMPARE(tree->GetNodeData<TSoundNodeRecord>(tree->GetFirst())->FRowNumber, 0);
    QCOMPARE(tree->GetNodeData<TSoundNodeRecord>(RowOf(list, QStringLiteral("Fon1")))->FRowNumber, 1);
    // Rows 1 to 10 lie between the first group and this one at 11. The ten countdowns take 12 to
    // 21, which puts the next group at 22.
    QCOMPARE(tree->GetNodeData<TSoundNodeRecord>(RowOf(list, QStringLiteral("BeforeStartGameSound")))->FRowNumber,
             11);
    // Ten countdowns follow (the one with its built-in file has no row).
    QCOMPARE(tree->GetNodeData<TSoundNodeRecord>(RowOf(list, QStringLiteral("FonSoundInGame")))->FRowNumber, 22);

    TTLXSound *active = nullptr;
    // There is no active sound without a focused row, nor on a group row; only a slot row gives
    // one.
    QVERIFY(!list->GetActiveSound(active));
    tree->SetFocusedNode(tree->GetFirst());
    QVERIFY(!list->GetActiveSound(active));
    tree->SetFocusedNode(blue);
    QVERIFY(list->GetActiveSound(active));
    QCOMPARE(active, Slot(stWinTeamBlue));
}

void TestSoundTreeControlWidgets::toolsPanelFollowsTheFocus()
{
    MakeManager(nullptr, 0);
    auto *list = TCustomControlTable::Create<TTLXSoundListBox>(nullptr, FSounds.get());
    std::unique_ptr<TTLXSoundListBox> owner(list);
    list->resize(700, 400);
    list->show();
    list->TranslateLang();
    list->UpdateSoundTree();
    // The positions compared below are settled only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(list));
    TTLXVirtualStringTree *tree = list->TreeList();
    QVERIFY(!list->ToolsPanel()->isVisible());
    tree->SetFocusedNode(RowOf(list, QStringLiteral("Fon3")));
    QVERIFY(list->ToolsPanel()->isVisible());
    const QRect row = tree->GetDisplayRect(RowOf(list, QStringLiteral("Fon3")), 0);
    QCOMPARE(list->ToolsPanel()->geometry().top(), row.top());
    // QRect::right() is the last pixel inside the rectangle, so two pixels stay free between the
    // panel and the edge of the viewport.
    QCOMPARE(list->ToolsPanel()->geometry().right(), tree->viewport()->width() - 3);
    // The width follows the row height: rows of 20 pixels give a panel of 89.
    QCOMPARE(list->ToolsPanel()->width(), 4 * tree->DefaultNodeHeight() + 9);
    QCOMPARE(list->PlayButton()->toolTip(), QStringLiteral("Воспроизвести звук"));
    // Scrolled out of view, the panel goes.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    QVERIFY(!list->ToolsPanel()->isVisible());
    tree->SetFocusedNode(tree->GetFirst());
    QVERIFY(!list->ToolsPanel()->isVisible());
}

void TestSoundTreeControlWidgets::browsedFileIsStoredWithoutBlanks()
{
    MakeManager(nullptr, 0);
    WriteFile(Home(QStringLiteral("picked/a b.mp3")), "MP3");
    auto *list = TCustomControlTable::Create<TTLXSoundListBox>(nullptr, FSounds.get());
    std::unique_ptr<TTLXSoundListBox> owner(list);
    list->UpdateSoundTree();
    // Takes the place of the file dialog, which would otherwise wait for a user.
    list->SetChooseSoundFile([this] { return Home(QStringLiteral("picked/a b.mp3")); });
    TTLXVirtualStringTree *tree = list->TreeList();
    PVirtualNode row = RowOf(list, QStringLiteral("QVCaptureRedTeam"));
    // Browsing works on the focused row, so the focus has to be set first.
    tree->SetFocusedNode(row);
    list->BrowseActiveSound();
    // The blank becomes an underscore in the name shown and in the copy placed in the Sound
    // folder, and the slot then counts as holding a user's file.
    QCOMPARE(tree->Text(row, list->ColFileName()->Index()), QStringLiteral("a_b.mp3"));
    QVERIFY(QFile::exists(Home(QStringLiteral("Sound/a_b.mp3"))));
    QCOMPARE(Slot(stQVCaptureRedTeam)->SoundFileType(), sftUserFile);
}

QTEST_MAIN(TestSoundTreeControlWidgets)
#include "test_sound_tree_control.moc"

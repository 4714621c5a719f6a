// The tagger sound upload engine without its window: blocks cut from the
// WAV's data chunk, the pull and start steps and the write replies ticked
// and answered by hand over a recording kit connection, the listing
// replies, the cancel case, and the conversion by ffmpeg.

#include "ui/frm_sound_edit.h"

#include "game/game_fixture.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "game/manager_tagers.h"

#include "ui/wav_fixture.h"

#include "foundation/support_files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Bytes 0, 1, 2, … 255, 0, … so that a shifted block shows.
QByteArray Pattern(int ASize)
{
    QByteArray b(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        b[i] = char(i % 251);
    return b;
}

// "flags offset size" of every STM_WriteFile and the log name of every
// other command the kit received (the kit manager's pings left out).
QStringList Seen(const TKitLink &ALink)
{
    QStringList lines;
    for (const auto &s : ALink.Conn->Sent) {
        if (s.Cmd == 17)
            continue;
        if (s.Cmd == 307) {
            auto w = std::dynamic_pointer_cast<TStmWriteFileMessage>(s.Msg);
            lines << QStringLiteral("W%1 %2 %3").arg(w->GetFlags()).arg(w->GetOffset()).arg(w->GetData().size());
        } else {
            lines << QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
        }
    }
    return lines;
}

IStmWriteFileReplyMessage WriteReply(int AStatus)
{
    IStmWriteFileReplyMessage m = NewStmWriteFileReplyMessage();
    m->SetStatus(AStatus);
    return m;
}

IStmLsDirReplyMessage Listing(int AStatus, const QList<std::tuple<QByteArray, int, int>> &AFiles = {})
{
    IStmLsDirReplyMessage m = NewStmLsDirReplyMessage();
    m->SetStatus(AStatus);
    for (const auto &[name, size, page] : AFiles) {
        IStmDirReplyMessage f = NewStmDirReplyMessage();
        f->SetFilename(name);
        f->SetSize(quint32(size));
        f->SetPageIx(quint32(page));
        m->GetFiles().append(f);
    }
    return m;
}

TSoundProgressTypeSet Set(std::initializer_list<TSoundProgressType> AItems)
{
    return TSoundProgressTypeSet(AItems);
}

} // namespace

class TestFrmSoundEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void soundTypeNames();
    void blocksOfTheDataChunk_data();
    void blocksOfTheDataChunk();
    void listAddsSortedAndOnce();

    void uploadStepByStep();
    void errorReplyAndSendAgain();
    void twoSoundsOneAfterTheOther();
    void listingNotCompleteThenComplete();
    void lateReplyOfACancelledUploadIsDropped();
    void stalledKitCancelledThenUploadedAgain();
    void unansweredWriteFailsItsSoundAndTheNextStarts_data();
    void unansweredWriteFailsItsSoundAndTheNextStarts();
    void queueRefusesBusyAndEmptySounds();
    void deleteKeepsTheRowWithoutConnection();
    void writeReplyFromUnknownKitRaises();
    void unhookClearsTheEvents();

    void conversion_data();
    void conversion();
    void convertedStaysRunningIsKilled();

private:
    TTagerSoundCustom *Sound(int AKit, const char *AName) const;
    void Reply(const TKitLink &ALink, int AStatus);
    // The listing with status 100 from the kit: the sounds become uploadable.
    void Loaded(const TKitLink &ALink);
    // Loaded, with what the kit was sent so far forgotten.
    void LoadedAndQuiet(const TKitLink &ALink);
    // Kit AKit's sound AName holding a WAV of ASize samples.
    TTagerSoundCustom *SoundWithData(int AKit, const char *AName, int ASize) const;

    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TManagerTagersClass> FKits;
    std::unique_ptr<TSoundEditCore> FCore;
    int FRepaints = 0;
};

void TestFrmSoundEdit::init()
{
    FHome = std::make_unique<TProgramHome>();
    SetProgramMode(AptNoTulex);
    FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
    SetManagerTagers(FKits.get());
    FCore = std::make_unique<TSoundEditCore>(TTagerSoundTimings{0, 0, 0});
    FRepaints = 0;
    FCore->FillTagerList([this](TTagerSoundProcessor *) { ++FRepaints; }, nullptr, nullptr);
    FCore->Hook();
}

void TestFrmSoundEdit::cleanup()
{
    FCore.reset();
    SetManagerTagers(nullptr);
    FKits.reset();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FreeLogFile();  // the next test's log goes to its own program folder
    FHome.reset();
}

TTagerSoundCustom *TestFrmSoundEdit::Sound(int AKit, const char *AName) const
{
    TTagerSoundCustom *s = nullptr;
    FCore->Processor(AKit)->TagerSoundList()->GetSound(QString::fromLatin1(AName), s);
    return s;
}

void TestFrmSoundEdit::Reply(const TKitLink &ALink, int AStatus)
{
    Receive(ALink, 307, WriteReply(AStatus));
}

void TestFrmSoundEdit::Loaded(const TKitLink &ALink)
{
    Receive(ALink, 303, Listing(100));
}

void TestFrmSoundEdit::LoadedAndQuiet(const TKitLink &ALink)
{
    Loaded(ALink);
    ALink.Conn->Sent.clear();
}

TTagerSoundCustom *TestFrmSoundEdit::SoundWithData(int AKit, const char *AName, int ASize) const
{
    TTagerSoundCustom *s = Sound(AKit, AName);
    s->LoadWAVFullFileFromStream(Wav(Pattern(ASize)));
    return s;
}

void TestFrmSoundEdit::soundTypeNames()
{
    QCOMPARE(GetTagerSoundTypeName(need_ammo), QStringLiteral("need_ammo"));
    QCOMPARE(GetTagerSoundTypeName(double_life), QStringLiteral("double_life"));
    QCOMPARE(GetTagerSoundTypeName(feedback), QStringLiteral("feedback"));
    QCOMPARE(GetTagerSoundTypeByName(QStringLiteral("ZOMBIE_Walk")), zombie_walk);
    QCOMPARE(GetTagerSoundTypeByName(QStringLiteral("nothing")), need_ammo);
    QCOMPARE(FCore->Processor(1)->TagerSoundList()->Count(), 27);
    QVERIFY(FCore->Processor(0) == nullptr);
    QVERIFY(FCore->Processor(128) == nullptr);
}

void TestFrmSoundEdit::blocksOfTheDataChunk_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("lastOffset");
    QTest::addColumn<int>("lastSize");

    QTest::newRow("256: two full blocks") << Wav(Pattern(256)) << 256 << 2 << 128 << 128;
    QTest::newRow("300: a third of 44 at 256") << Wav(Pattern(300)) << 300 << 3 << 256 << 44;
    QTest::newRow("44-byte file: no block") << Wav({}) << 0 << 0 << -1 << -1;
    QTest::newRow("11000: 86 blocks, the last 120 at 10880") << Wav(Pattern(11000)) << 11000 << 86 << 10880 << 120;
    // Debian 12's ffmpeg: a 26-byte LIST chunk, data from byte 78.
    QTest::newRow("LIST chunk before the data") << Wav(Pattern(130), 26) << 130 << 2 << 128 << 2;
    QTest::newRow("odd chunk padded") << Wav(Pattern(10), 5 /* padded to 6 */) << 10 << 1 << 0 << 10;
    QTest::newRow("no data chunk") << Wav(Pattern(50), 0, false) << 0 << 0 << -1 << -1;
    QTest::newRow("no RIFF file") << QByteArray(100, 'x') << 0 << 0 << -1 << -1;
}

void TestFrmSoundEdit::blocksOfTheDataChunk()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, dataSize);
    QFETCH(int, blocks);
    QFETCH(int, lastOffset);
    QFETCH(int, lastSize);

    TTagerSoundCustom *s = Sound(1, "injured");
    s->LoadWAVFullFileFromStream(wav);
    QCOMPARE(s->WAVFullFileStream(), wav);
    QCOMPARE(s->WAVWithOutHeaderFileStream().size(), dataSize);
    QCOMPARE(s->WAVWithOutHeaderFileStream(), Pattern(dataSize));
    QCOMPARE(int(s->WriteFileBlockArray().size()), blocks);
    if (blocks == 0)
        return;
    QCOMPARE(s->WriteFileBlockArray().front().fOffset, 0u);
    QCOMPARE(int(s->WriteFileBlockArray().back().fOffset), lastOffset);
    QCOMPARE(s->WriteFileBlockArray().back().fBufferSize, lastSize);
    QByteArray joined;
    for (const TWriteFileBlock &b : s->WriteFileBlockArray())
        joined += b.fBuffer;
    QCOMPARE(joined, Pattern(dataSize));
}

void TestFrmSoundEdit::listAddsSortedAndOnce()
{
    TTagerSoundProcessor p(9, {0, 0});
    TTagerSoundList *l = p.TagerSoundList();
    QVERIFY(l->AddSound(QStringLiteral("injured"), QStringLiteral("i")));
    QVERIFY(l->AddSound(QStringLiteral("Zed"), QStringLiteral("z")));
    QVERIFY(l->AddSound(QStringLiteral("double_life"), QStringLiteral("d")));
    QVERIFY(!l->AddSound(QStringLiteral("INJURED"), QStringLiteral("again")));
    QStringList names;
    QVERIFY(l->GetAllSoundList(names));
    // Ordinal order: capitals first.
    QCOMPARE(names, (QStringList{"Zed", "double_life", "injured"}));
    TTagerSoundCustom *s = nullptr;
    QVERIFY(l->GetSound(QStringLiteral("Double_Life"), s));
    QCOMPARE(s->SoundDescription(), QStringLiteral("d"));
    QCOMPARE(s->TranslateSoundName(), QStringLiteral("double_life"));
    QCOMPARE(s->SoundType(), double_life);
    QVERIFY(!l->GetSound(QStringLiteral("none"), s));
}

void TestFrmSoundEdit::uploadStepByStep()
{
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *s = SoundWithData(5, "injured", 300);

    QVERIFY(TSoundEditCore::QueueSound(s));
    QCOMPARE(s->SoundProgressType(), Set({sptWaitWrite}));
    QVERIFY(s->Busy());
    FCore->Processor(5)->TagerSoundList()->PullSendSoundInTagerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptStartWrite}));
    QVERIFY(Seen(kit).isEmpty());

    s->StartSendSoundTimerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptProccessWrite}));
    QCOMPARE(s->TagerProgressInfo().fProgressTotalByte, 300);
    QCOMPARE(s->TagerProgressInfo().fProgressPositionByte, 0);
    auto first = kit.Conn->Last<TStmWriteFileMessage>(307);
    QCOMPARE(first->GetFilename(), QByteArray("snd/en/injured"));
    QCOMPARE(first->GetData(), Pattern(128));

    Reply(kit, 99);
    QCOMPARE(s->TagerProgressInfo().fProgressPositionByte, 128);
    Reply(kit, 99);
    QCOMPARE(kit.Conn->Last<TStmWriteFileMessage>(307)->GetData(), Pattern(300).mid(256));
    Reply(kit, 99);  // the last block acknowledged: close
    QCOMPARE(s->TagerProgressInfo().fProgressPositionByte, 256);  // one block short until done
    Reply(kit, 99);  // 99 to the close sends the close again
    QCOMPARE(s->SoundProgressType(), Set({sptProccessWrite}));
    Reply(kit, 0);
    QCOMPARE(s->SoundProgressType(), Set({sptDoneWrite}));
    QVERIFY(!s->Busy());
    QCOMPARE(Seen(kit), (QStringList{"W2 0 128", "W1 0 128", "W1 0 44", "W4 0 0", "W4 0 0",
                                     "STM_BeginUpdateResources", "STM_FinishUpdateResources"}));
    QVERIFY(FRepaints > 0);

    // Nothing more comes of further ticks or replies.
    FCore->Processor(5)->TagerSoundList()->PullSendSoundInTagerTimer();
    Reply(kit, 99);
    QCOMPARE(Seen(kit).size(), 7);
}

void TestFrmSoundEdit::errorReplyAndSendAgain()
{
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *s = SoundWithData(5, "injured", 300);
    TTagerSoundList *list = FCore->Processor(5)->TagerSoundList();

    QVERIFY(TSoundEditCore::QueueSound(s));
    list->PullSendSoundInTagerTimer();
    s->StartSendSoundTimerTimer();
    Reply(kit, 99);
    Reply(kit, 5);
    QCOMPARE(s->SoundProgressType(), Set({sptErrorWrite}));
    QVERIFY(!s->Busy());

    QVERIFY(TSoundEditCore::QueueSound(s));
    list->PullSendSoundInTagerTimer();
    s->StartSendSoundTimerTimer();
    QCOMPARE(s->TagerProgressInfo().fProgressPositionByte, 0);
    QCOMPARE(Seen(kit), (QStringList{"W2 0 128", "W1 0 128", "W2 0 128"}));
}

void TestFrmSoundEdit::twoSoundsOneAfterTheOther()
{
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *injured = SoundWithData(5, "injured", 10);
    TTagerSoundCustom *dbl = SoundWithData(5, "double_life", 20);
    TTagerSoundList *list = FCore->Processor(5)->TagerSoundList();

    QVERIFY(TSoundEditCore::QueueSound(injured));
    QVERIFY(TSoundEditCore::QueueSound(dbl));
    list->PullSendSoundInTagerTimer();
    QCOMPARE(dbl->SoundProgressType(), Set({sptStartWrite}));
    QCOMPARE(injured->SoundProgressType(), Set({sptWaitWrite}));
    list->PullSendSoundInTagerTimer();  // one at a time
    QCOMPARE(injured->SoundProgressType(), Set({sptWaitWrite}));
    dbl->StartSendSoundTimerTimer();
    list->PullSendSoundInTagerTimer();
    QCOMPARE(injured->SoundProgressType(), Set({sptWaitWrite}));
    Reply(kit, 99);
    Reply(kit, 0);
    QCOMPARE(dbl->SoundProgressType(), Set({sptDoneWrite}));
    list->PullSendSoundInTagerTimer();
    QCOMPARE(injured->SoundProgressType(), Set({sptStartWrite}));
    injured->StartSendSoundTimerTimer();
    auto w = kit.Conn->Last<TStmWriteFileMessage>(307);
    QCOMPARE(w->GetFilename(), QByteArray("snd/en/injured"));
    QCOMPARE(w->GetFlags(), 2u);
}

void TestFrmSoundEdit::listingNotCompleteThenComplete()
{
    const TKitLink kit = ConnectKit(5, 1005);
    TTagerSoundProcessor *p = FCore->Processor(5);
    TTagerSoundCustom *s = SoundWithData(5, "injured", 10);

    int begins = 0;
    int ends = 0;
    p->OnBeginUpdateTrees = [&](TTagerSoundProcessor *) { ++begins; };
    p->OnEndUpdateTrees = [&](TTagerSoundProcessor *) { ++ends; };

    Receive(kit, 303, Listing(50, {{"snd/en/injured", 4000, 7}, {"snd/en/other", 1, 9}}));
    QVERIFY(!p->InitSoundList());
    QCOMPARE(s->STMFileInfo().page_ix, 7);
    QCOMPARE(s->STMFileInfo().file_size, 4000);
    QCOMPARE(begins, ends);

    // Not loaded: nothing is uploaded.
    QVERIFY(TSoundEditCore::QueueSound(s));
    p->TagerSoundList()->PullSendSoundInTagerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptWaitWrite}));

    Receive(kit, 303, Listing(-1, {{"snd/en/injured", 1, 1}}));  // ignored
    QCOMPARE(s->STMFileInfo().page_ix, 7);

    Receive(kit, 303, Listing(100, {{"snd/en/SHOT_1", 300, 12}}));
    QVERIFY(p->InitSoundList());
    QCOMPARE(Sound(5, "shot_1")->STMFileInfo().page_ix, 12);
    QCOMPARE(s->STMFileInfo().page_ix, 7);  // not mentioned: kept
    QCOMPARE(begins, ends);
    p->TagerSoundList()->PullSendSoundInTagerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptStartWrite}));
}

void TestFrmSoundEdit::lateReplyOfACancelledUploadIsDropped()
{
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *dbl = SoundWithData(5, "double_life", 300);
    TTagerSoundCustom *injured = SoundWithData(5, "injured", 300);
    TTagerSoundList *list = FCore->Processor(5)->TagerSoundList();

    QVERIFY(TSoundEditCore::QueueSound(dbl));
    list->PullSendSoundInTagerTimer();
    dbl->StartSendSoundTimerTimer();
    Reply(kit, 99);  // block 1 out, its reply owed
    QVERIFY(TSoundEditCore::CancelSound(dbl));
    QCOMPARE(dbl->SoundProgressType(), Set({sptCancelWrite}));
    QVERIFY(!TSoundEditCore::CancelSound(dbl));  // idle: nothing changes

    // The cancel frees the kit for the next upload at once.
    QVERIFY(TSoundEditCore::QueueSound(injured));
    list->PullSendSoundInTagerTimer();
    QCOMPARE(injured->SoundProgressType(), Set({sptStartWrite}));

    Reply(kit, 0);  // the late reply to the cancelled upload, before the next block went out
    QCOMPARE(dbl->SoundProgressType(), Set({sptCancelWrite}));
    QCOMPARE(injured->SoundProgressType(), Set({sptStartWrite}));

    injured->StartSendSoundTimerTimer();
    Reply(kit, 99);
    QCOMPARE(injured->SoundProgressType(), Set({sptProccessWrite}));
    QCOMPARE(Seen(kit), (QStringList{"W2 0 128", "W1 0 128", "W2 0 128", "W1 0 128"}));

    // Replies to a cancelled upload are ignored.
    QVERIFY(TSoundEditCore::CancelSound(injured));
    Reply(kit, 99);
    QCOMPARE(Seen(kit).size(), 4);
}

void TestFrmSoundEdit::stalledKitCancelledThenUploadedAgain()
{
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *s = SoundWithData(5, "injured", 200);
    TTagerSoundList *list = FCore->Processor(5)->TagerSoundList();

    QVERIFY(TSoundEditCore::QueueSound(s));
    list->PullSendSoundInTagerTimer();
    s->StartSendSoundTimerTimer();
    Reply(kit, 99);  // then the kit stops answering: block 1 is owed a reply
    QVERIFY(TSoundEditCore::CancelSound(s));
    QVERIFY(!FCore->HasBusySound());  // closing asks no "upload in progress" question

    // The kit answers again: a new upload to it runs to its end.
    QVERIFY(TSoundEditCore::QueueSound(s));
    list->PullSendSoundInTagerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptStartWrite}));
    s->StartSendSoundTimerTimer();
    Reply(kit, 99);
    Reply(kit, 99);
    Reply(kit, 0);
    QCOMPARE(s->SoundProgressType(), Set({sptDoneWrite}));
    QCOMPARE(Seen(kit), (QStringList{"W2 0 128", "W1 0 72", "W2 0 128", "W1 0 72", "W4 0 0",
                                     "STM_BeginUpdateResources", "STM_FinishUpdateResources"}));
}

void TestFrmSoundEdit::unansweredWriteFailsItsSoundAndTheNextStarts_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("stalled kit") << true;
    // The kit left: its blocks go nowhere and no reply comes either.
    QTest::newRow("kit gone") << false;
}

void TestFrmSoundEdit::unansweredWriteFailsItsSoundAndTheNextStarts()
{
    QFETCH(bool, connected);
    const TKitLink kit = ConnectKit(5, 1005);
    LoadedAndQuiet(kit);
    TTagerSoundCustom *dbl = SoundWithData(5, "double_life", 300);
    TTagerSoundCustom *injured = SoundWithData(5, "injured", 10);
    TTagerSoundList *list = FCore->Processor(5)->TagerSoundList();
    QVERIFY(TSoundEditCore::QueueSound(dbl));
    QVERIFY(TSoundEditCore::QueueSound(injured));
    list->PullSendSoundInTagerTimer();
    if (!connected)
        kit.Conn->Close();
    dbl->StartSendSoundTimerTimer();
    list->PullSendSoundInTagerTimer();
    QCOMPARE(injured->SoundProgressType(), Set({sptWaitWrite}));

    const int repaints = FRepaints;
    list->WriteReplyTimeout();
    QCOMPARE(dbl->SoundProgressType(), Set({sptErrorWrite}));
    QVERIFY(FRepaints > repaints);
    QVERIFY(LogText().contains(
        QStringLiteral("Tagger 5: no reply to the write of \"snd/en/double_life\" within 0 ms, upload failed")));
    list->PullSendSoundInTagerTimer();
    QCOMPARE(injured->SoundProgressType(), Set({sptStartWrite}));
}

void TestFrmSoundEdit::queueRefusesBusyAndEmptySounds()
{
    const TKitLink kit = ConnectKit(5, 1005);
    Loaded(kit);
    TTagerSoundCustom *s = Sound(5, "injured");
    QVERIFY(!TSoundEditCore::QueueSound(s));  // no data
    s->LoadWAVFullFileFromStream(Wav({}));
    QVERIFY(!TSoundEditCore::QueueSound(s));  // 44-byte file
    QVERIFY(s->SoundProgressType().IsEmpty());
    s->LoadWAVFullFileFromStream(Wav(Pattern(5)));
    QVERIFY(TSoundEditCore::QueueSound(s));
    FCore->Processor(5)->TagerSoundList()->PullSendSoundInTagerTimer();
    QVERIFY(!TSoundEditCore::QueueSound(s));
    QCOMPARE(s->SoundProgressType(), Set({sptStartWrite}));
    QVERIFY(FCore->HasBusySound());
    FCore->CancelAllSoundUploads();
    QVERIFY(!FCore->HasBusySound());
    s->StartSendSoundTimerTimer();
    QCOMPARE(s->SoundProgressType(), Set({sptCancelWrite}));
}

void TestFrmSoundEdit::deleteKeepsTheRowWithoutConnection()
{
    const TKitLink kit = ConnectKit(5, 1005);
    Receive(kit, 303, Listing(100, {{"snd/en/injured", 4000, 7}}));
    kit.Conn->Sent.clear();
    TTagerSoundCustom *s = Sound(5, "injured");
    QVERIFY(TSoundEditCore::DeleteSound(s));
    QCOMPARE(s->STMFileInfo().page_ix, 0);
    QCOMPARE(kit.Conn->Last<TStmDelFileMessage>(305)->GetPageIx(), 7u);
    QVERIFY(!TSoundEditCore::DeleteSound(s));  // not listed any more

    // Kit 6 has no connection: its row keeps its page.
    Sound(6, "injured")->STMFileInfo().page_ix = 3;
    QVERIFY(!TSoundEditCore::DeleteSound(Sound(6, "injured")));
    QCOMPARE(Sound(6, "injured")->STMFileInfo().page_ix, 3);

    QVERIFY(SendPlaySoundInTager(5, QStringLiteral("head_shot")));
    auto play = kit.Conn->Last<TPlaySoundMessage>(30);
    QCOMPARE(play->GetFilename(), QByteArray("snd/en/head_shot"));
    QCOMPARE(play->GetPriority(), 1u);
    QCOMPARE(play->GetId(), 0u);
    QVERIFY(!play->GetIsLooped());
    QVERIFY(!SendPlaySoundInTager(6, QStringLiteral("head_shot")));

    kit.Conn->Sent.clear();
    FCore->Processor(5)->SetOnline(true);
    FCore->GetSoundFileInfoFromTagers();
    QCOMPARE(kit.Conn->Last<TStmLsDirMessage>(303)->GetPath(), QByteArray("snd/en/"));
}

void TestFrmSoundEdit::writeReplyFromUnknownKitRaises()
{
    const TKitLink kit = ConnectKit(5, 1005);
    // A device numbered 130: the kit manager holds kits 1 to 127 only.
    auto conn = std::make_shared<TRecordingConnection>();
    conn->SetApi(TTaggerApiWithDevice::ApiClass()(*conn));
    const IDeviceApi other = std::dynamic_pointer_cast<TTaggerApiWithDevice>(conn->GetApi());
    other->SetDeviceID(130);
    try {
        FCore->OnStmWriteFileReplyReceivedEvent(other, WriteReply(0));
        QFAIL("no exception");
    } catch (const ETaggerException &e) {
        QCOMPARE(e.Message(), QStringLiteral("Not found TaggerComplect ID = \"130\"."));
    }
    FCore->OnStmWriteFileReplyReceivedEvent(kit.Api, WriteReply(0));  // known, nothing writing: dropped
}

void TestFrmSoundEdit::unhookClearsTheEvents()
{
    TTaggerDispatcher &ev = GetManagerProtoServer()->Events();
    QVERIFY(ev.OnStmLsDirReplyReceived);
    QVERIFY(ev.OnStmWriteFileReplyReceived);
    QVERIFY(ev.OnStmUpdateResourcesReplyReceived);
    FCore->Unhook();
    QVERIFY(!ev.OnStmFsInfoReplyReceived);
    QVERIFY(!ev.OnStmFormatFsReplyReceived);
    QVERIFY(!ev.OnStmLsDirReplyReceived);
    QVERIFY(!ev.OnStmFileInfoReplyReceived);
    QVERIFY(!ev.OnStmDelFileReplyReceived);
    QVERIFY(!ev.OnStmReadFileReplyReceived);
    QVERIFY(!ev.OnStmWriteFileReplyReceived);
    QVERIFY(!ev.OnStmUpdateResourcesReplyReceived);
}

void TestFrmSoundEdit::conversion_data()
{
    QTest::addColumn<QString>("source");  // name in the test folder; "" = none written
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");  // PATH for ffmpeg: "" = the system's
    QTest::addColumn<bool>("lockTarget");
    QTest::addColumn<int>("code");

    QTest::newRow("0: wav") << "in.wav" << "out.wav" << "" << false << 0;
    QTest::newRow("0: capitals pass") << "IN.WAV" << "out.WAV" << "" << false << 0;
    QTest::newRow("1: no source") << "" << "out.wav" << "" << false << 1;
    QTest::newRow("2: ogg") << "in.ogg" << "out.wav" << "" << false << 2;
    QTest::newRow("3: target mp3") << "in.wav" << "out.mp3" << "" << false << 3;
    QTest::newRow("4: target cannot be deleted") << "in.wav" << "locked/out.wav" << "" << true << 4;
    QTest::newRow("5: no ffmpeg on PATH") << "in.wav" << "out.wav" << "/nonexistent" << false << 5;
    QTest::newRow("5: ffmpeg refuses the input") << "bad.mp3" << "out.wav" << "" << false << 5;
    QTest::newRow("6: result without data chunk") << "in.wav" << "out.wav" << "stand-in" << false << 6;
}

void TestFrmSoundEdit::conversion()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(bool, lockTarget);
    QFETCH(int, code);

    const bool needsFfmpeg = path.isEmpty() && code != 1 && code != 2 && code != 3 && code != 4;
    if (needsFfmpeg && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed (deps.sh installs it)");

    QTemporaryDir dir;
    const QString src = source.isEmpty() ? dir.filePath(QStringLiteral("missing.wav")) : dir.filePath(source);
    if (!source.isEmpty()) {
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(source.startsWith(QLatin1String("bad")) ? QByteArray("not a sound") : Wav(Pattern(2200)));
    }
    const QString dst = dir.filePath(target);
    if (lockTarget) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        QFile f(dst);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                                      QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(dir.filePath(QStringLiteral("locked/probe")));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("a read-only folder does not stop this user (root) from deleting");
    }
    const QByteArray oldPath = qgetenv("PATH");
    if (path == QLatin1String("stand-in")) {
        // Writes a RIFF file without a data chunk to its last argument.
        const QString script = dir.filePath(QStringLiteral("ffmpeg"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a; do last=$a; done\nprintf 'RIFF\\004\\000\\000\\000WAVE' > \"$last\"\n");
        f.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit());
    } else if (!path.isEmpty()) {
        qputenv("PATH", path.toLocal8Bit());
    }
    QByteArray stream;
    int result = -1;
    const bool ok = ConvertSoundWithFfmpeg(src, dst, stream, result);
    qputenv("PATH", oldPath);
    if (lockTarget)
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(result, code);
    QCOMPARE(ok, code == 0);
    if (code != 0)
        return;
    QVERIFY(!QFile::exists(dst));
    QByteArray data;
    QVERIFY(WavDataChunk(stream, data));
    // 8-bit mono at 22000 samples per second: the format fields say so.
    const int fmt = int(stream.indexOf("fmt "));
    QVERIFY(fmt > 0);
    QCOMPARE(qFromLittleEndian<quint16>(stream.constData() + fmt + 10), quint16(1));
    QCOMPARE(qFromLittleEndian<quint32>(stream.constData() + fmt + 12), 22000u);
    QCOMPARE(qFromLittleEndian<quint16>(stream.constData() + fmt + 22), quint16(8));
    QVERIFY(qAbs(data.size() - 2200) < 100);

    // The sound then gets exactly that data chunk, whatever chunks precede it.
    TTagerSoundCustom *s = Sound(1, "injured");
    s->LoadWAVFullFileFromStream(stream);
    QCOMPARE(s->WAVWithOutHeaderFileStream(), data);
}

void TestFrmSoundEdit::convertedStaysRunningIsKilled()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.mp3"));
    {
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString script = dir.filePath(QStringLiteral("ffmpeg"));
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 30\n").arg(pidFile).toLocal8Bit());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", (dir.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    QByteArray stream;
    int result = -1;
    QElapsedTimer clock;
    clock.start();
    const bool ok = ConvertSoundWithFfmpeg(src, dir.filePath(QStringLiteral("out.wav")), stream, result, 300);
    qputenv("PATH", oldPath);
    QVERIFY(!ok);
    QCOMPARE(result, 5);
    QVERIFY(clock.elapsed() < 20000);
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pid = f.readAll().trimmed();
    QVERIFY(!pid.isEmpty());
    // Killed and reaped: no such process, not even a zombie.
    QVERIFY(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
}

QTEST_GUILESS_MAIN(TestFrmSoundEdit)
#include "test_frm_sound_edit.moc"

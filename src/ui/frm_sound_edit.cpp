/*
 * Uploads, lists, plays and deletes sound files on the taggers, and converts source files to the
 * WAV form they are sent in. TSoundEditCore keeps a processor for each tagger ID from 1 to 127,
 * and each processor owns a list of sounds. A queued sound waits until its list's pull timer picks
 * it, then a start timer sends the first block and each accepted reply triggers the next. The list
 * remembers the connection of the unanswered write, which holds back further uploads and limits
 * the wait. Replies arrive through handlers that Hook installs and Unhook removes.
 */
#include "ui/frm_sound_edit.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/translate_language.h"
#include "game/manager_tagers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace tlx {

namespace {

// Indexed by TTLXTagerSoundType, so the order must follow that enum. The same strings serve as the
// file names on the tagger and as the keys for translated captions.
constexpr const char *SoundTypeNames[TagerSoundTypeCount] = {
    "need_ammo",    "radiation",    "chk_pt_capt",  "reload_ammo",   "conn_lost",    "double_life",  "player_killed",
    "last_life",    "injured",      "start_game",   "shot_1",        "shot_2",       "start_sound",  "reload_start",
    "reload_end",   "recochet",     "head_shot",    "add_health",    "vampire_shot", "zomby_shot",   "grenade_shot",
    "medicine_shot", "sniper_shot", "zombie_walk",  "zombie_trans",  "fall_gilza",   "feedback",
};

QByteArray TagerPath(const QString &AName)
{
    return (QString::fromLatin1(TagerSoundFolder) + AName).toUtf8();
}

// Looked up again for each send, so a tagger that has reconnected is reached over its current
// connection. The result can be null, and the callers test for that.
IDeviceApi TaggerConnection(int ATagerID)
{
    TManagerProtoServer *server = GetManagerProtoServer();
    return server ? server->GetTaggerConnection(ATagerID) : nullptr;
}

// A send the transport refuses is logged and dropped, as the routines of
// the kit commands do.
template <class F>
void Guarded(const char *AWhat, F ASend)
{
    // Catches only the program's own Exception type; anything else passes through to the caller.
    // After a refused send the caller carries on as if it had gone out.
    try {
        ASend();
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("%1: %2").arg(QString::fromLatin1(AWhat), e.Message()));
    }
}

void SendWrite(int ATagerID, const QString &AFileName, const QByteArray &AData, quint32 AOffset, quint32 AFlags,
               IDeviceApi *AUsed)
{
    const IDeviceApi api = TaggerConnection(ATagerID);
    // Set before the null test, so the caller also learns that there was no connection. After a
    // refused send it still holds the connection that was tried.
    if (AUsed)
        *AUsed = api;
    if (!api)
        return;
    IStmWriteFileMessage msg = NewStmWriteFileMessage();
    msg->SetFilename(AFileName.toUtf8());
    msg->SetOffset(AOffset);
    msg->SetData(AData);
    msg->SetFlags(AFlags);
    Guarded("STM_WriteFile", [&] { api->SendStmWriteFile(msg); });
}

} // namespace

QString GetTagerSoundTypeName(TTLXTagerSoundType AType)
{
    // An out-of-range type gives a null string instead of reading past the table.
    if (AType < 0 || AType >= TagerSoundTypeCount)
        return {};
    return QString::fromLatin1(SoundTypeNames[AType]);
}

// The comparison ignores case. An unknown name gives need_ammo, so the result alone does not show
// whether the name was found.
TTLXTagerSoundType GetTagerSoundTypeByName(const QString &AName)
{
    for (int i = 0; i < TagerSoundTypeCount; ++i)
        if (AName.compare(QLatin1String(SoundTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TTLXTagerSoundType(i);
    return need_ammo;
}

// Walks the chunks from offset 12 and copies the body of the first "data" chunk. AData is cleared
// at the start, so it is empty whenever the result is false.
bool WavDataChunk(const QByteArray &AWav, QByteArray &AData)
{
    AData.clear();
    if (AWav.size() < 12 || !AWav.startsWith("RIFF") || AWav.mid(8, 4) != "WAVE")
        return false;
    qsizetype pos = 12;
    // A chunk needs 8 bytes for its id and size. With a 16-byte format chunk at 12, the next one
    // starts at 36; if that is a LIST chunk of 25 or 26 bytes, padding brings both cases to 70,
    // and the samples start at 78.
    while (pos + 8 <= AWav.size()) {
        const QByteArray id = AWav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(AWav.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "data") {
            const qsizetype avail = AWav.size() - body;
            // The stated size is limited to what the file holds: a chunk that claims 1000 bytes
            // with 600 left yields 600.
            AData = AWav.mid(body, qsizetype(std::min<quint64>(size, quint64(avail))));
            return true;
        }
        // Chunks are padded to an even size.
        pos = body + qsizetype(size) + qsizetype(size & 1);
    }
    return false;
}

// ---------------------------------------------------------------- send routines

void SendWriteFileFirstBlock(int ATagerID, const QString &AFileName, const QByteArray &AData, int ASize,
                             quint32 AOffset, IDeviceApi *AUsed)
{
    // The three write routines differ in the flags they send: 2 for the first block, 1 for later
    // ones and 4 for the close. Only this one passes a real offset.
    SendWrite(ATagerID, AFileName, AData.left(ASize), AOffset, 2, AUsed);
}

void SendWriteFileNextBlock(int ATagerID, const QString &AFileName, const QByteArray &AData, int ASize,
                            IDeviceApi *AUsed)
{
    // The offset is 0 for later blocks, so nothing in the message tells where the data belongs.
    // They must go out in file order.
    SendWrite(ATagerID, AFileName, AData.left(ASize), 0, 1, AUsed);
}

void SendWriteFileClose(int ATagerID, const QString &AFileName, IDeviceApi *AUsed)
{
    SendWrite(ATagerID, AFileName, {}, 0, 4, AUsed);
}

// Sends one half of a pair: begin when AFinish is false, finish when it is true. The reply handler
// calls it twice in that order after a completed upload.
void SendUpdateResources(int ATagerID, bool AFinish)
{
    const IDeviceApi api = TaggerConnection(ATagerID);
    if (!api)
        return;
    if (AFinish)
        Guarded("STM_FinishUpdateResources", [&] { api->SendStmFinishUpdateResources(); });
    else
        Guarded("STM_BeginUpdateResources", [&] { api->SendStmBeginUpdateResources(); });
}

// False means there was no connection. True does not prove the request went out, because a refused
// send is only logged; the same holds for the play and delete routines below.
bool SendStmLsDirToTager(int ATagerID)
{
    const IDeviceApi api = TaggerConnection(ATagerID);
    if (!api)
        return false;
    IStmLsDirMessage msg = NewStmLsDirMessage();
    msg->SetPath(QByteArray(TagerSoundFolder));
    Guarded("STM_LsDir", [&] { api->SendStmLsDir(msg); });
    return true;
}

bool SendPlaySoundInTager(int ATagerID, const QString &ASoundName)
{
    const IDeviceApi api = TaggerConnection(ATagerID);
    if (!api)
        return false;
    IPlaySoundMessage msg = NewPlaySoundMessage();
    msg->SetFilename(TagerPath(ASoundName));
    msg->SetPriority(1);
    Guarded("PlaySound", [&] { api->SendPlaySound(msg); });
    return true;
}

bool SendDeleteSoundFile(int ATagerID, int APageIx)
{
    const IDeviceApi api = TaggerConnection(ATagerID);
    if (!api)
        return false;
    IStmDelFileMessage msg = NewStmDelFileMessage();
    // The conversion to unsigned would turn a negative index into a huge one; DeleteSound lets
    // only positive indexes through.
    msg->SetPageIx(quint32(APageIx));
    Guarded("STM_DelFile", [&] { api->SendStmDelFile(msg); });
    return true;
}

// ---------------------------------------------------------------- conversion

bool ConvertSoundWithFfmpeg(const QString &ASourceFileName, const QString &ATargetFileName, QByteArray &AStream,
                            int &AResultCode, int ATimeoutMs)
{
    // The codes tell the failures apart: 1 source missing, 2 source extension, 3 target extension,
    // 4 target file cannot be removed, 5 ffmpeg failed or ran too long, 6 no readable WAV data in
    // the output. 0 stands for success.
    AResultCode = 0;
    const QFileInfo source(ASourceFileName);
    if (!source.exists() || !source.isFile()) {
        AResultCode = 1;
        return false;
    }
    const QString ext = source.suffix().toLower();
    // Only the extension is examined, in lower case, so "SONG.MP3" is accepted and the content is
    // left for ffmpeg to judge.
    if (ext != QLatin1String("mp3") && ext != QLatin1String("wav")) {
        AResultCode = 2;
        return false;
    }
    if (QFileInfo(ATargetFileName).suffix().toLower() != QLatin1String("wav")) {
        AResultCode = 3;
        return false;
    }
    // An existing target has to go first. ffmpeg asks before overwriting a file, and with the null
    // device as its input nobody could answer.
    if (QFileInfo::exists(ATargetFileName) && !QFile::remove(ATargetFileName)) {
        AResultCode = 4;
        return false;
    }

    // An argument list, never a shell: the file names reach ffmpeg as they
    // are, whatever characters they hold.
    QProcess process;
    process.setProgram(QStringLiteral("ffmpeg"));
    // The output is mono, unsigned 8-bit, at 22000 samples a second. One second takes 22000 bytes,
    // so a three-second sound has about 66000 bytes to upload.
    process.setArguments({QStringLiteral("-i"), ASourceFileName, QStringLiteral("-acodec"), QStringLiteral("pcm_u8"),
                          QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("22000"),
                          ATargetFileName});
    // With all three streams on the null device, ffmpeg cannot wait for a key press or block on a
    // full output pipe that nobody reads.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // Fails when ffmpeg cannot be started, for instance because it is not installed, and the
    // result is then code 5. The running time below is measured separately, so starting and
    // converting may each take up to ATimeoutMs.
    bool ok = process.waitForStarted(ATimeoutMs);
    if (ok) {
        QElapsedTimer clock;
        clock.start();
        while (!process.waitForFinished(100)) {
            // waitForFinished also returns false for a process that has already ended; without
            // this test the loop would spin until the time limit.
            if (process.state() == QProcess::NotRunning)
                break;
            // Keeps the window alive during the conversion. Timers and user actions can run inside
            // this call, so the caller must be ready for other code to run before the function
            // returns.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (clock.elapsed() >= ATimeoutMs)
                break;
        }
        if (process.state() != QProcess::NotRunning) {
            // Left running it would go on writing the target; kill and reap it.
            process.kill();
            process.waitForFinished(5000);
            ok = false;
        } else {
            // A crash or a nonzero exit code counts as failure even if a target file was written.
            ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        }
    }
    if (!ok) {
        // A failed or killed run may leave a partial file, which must not be mistaken for a
        // result.
        QFile::remove(ATargetFileName);
        AResultCode = 5;
        return false;
    }

    QFile target(ATargetFileName);
    QByteArray data;
    QByteArray chunk;
    bool read = target.open(QIODevice::ReadOnly);
    if (read) {
        data = target.readAll();
        target.close();
        read = WavDataChunk(data, chunk);
    }
    if (!read) {
        QFile::remove(ATargetFileName);
        AResultCode = 6;
        return false;
    }
    // The caller gets the whole WAV file with its header, and only after a data chunk was found.
    // If the removal below fails, the result is false with code 4 although AStream is already
    // filled.
    AStream = data;
    if (!QFile::remove(ATargetFileName)) {
        AResultCode = 4;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- TTagerSoundCustom

TTagerSoundCustom::TTagerSoundCustom(TTagerSoundList *ATagerSoundList, const QString &ASoundName)
    : fTagerSoundList(ATagerSoundList)
    , fSoundType(GetTagerSoundTypeByName(ASoundName))
    , fSoundName(ASoundName)
{
    // Without a list, or with StartMs at 0, no timer exists. A sound picked by the pull step then
    // stays in sptStartWrite until StartSendSoundTimerTimer is called directly.
    const int ms = ATagerSoundList ? ATagerSoundList->Timings().StartMs : 0;
    if (ms > 0) {
        fStartSendSoundTimer = new QTimer(this);
        fStartSendSoundTimer->setInterval(ms);
        connect(fStartSendSoundTimer, &QTimer::timeout, this, [this] { StartSendSoundTimerTimer(); });
    }
}

TTagerSoundCustom::~TTagerSoundCustom() = default;

// Waiting, starting and writing count as busy. Cancelled, finished and failed sounds do not, so
// they can be queued again.
bool TTagerSoundCustom::Busy() const
{
    QMutexLocker lock(&fLock);
    return fSoundProgressType.Contains(sptWaitWrite) || fSoundProgressType.Contains(sptStartWrite)
           || fSoundProgressType.Contains(sptProccessWrite);
}

void TTagerSoundCustom::SetSoundProgressType(TSoundProgressType AType)
{
    SetSoundProgressType(TSoundProgressTypeSet{AType});
}

// Replaces the whole set, so earlier states are dropped. The Include and Exclude forms below
// change only the states they are given.
void TTagerSoundCustom::SetSoundProgressType(TSoundProgressTypeSet ATypes)
{
    QMutexLocker lock(&fLock);
    fSoundProgressType = ATypes;
}

void TTagerSoundCustom::IncludeSoundProgressType(TSoundProgressType AType)
{
    IncludeSoundProgressType(TSoundProgressTypeSet{AType});
}

void TTagerSoundCustom::IncludeSoundProgressType(TSoundProgressTypeSet ATypes)
{
    QMutexLocker lock(&fLock);
    fSoundProgressType = fSoundProgressType + ATypes;
}

void TTagerSoundCustom::ExcludeSoundProgressType(TSoundProgressType AType)
{
    ExcludeSoundProgressType(TSoundProgressTypeSet{AType});
}

void TTagerSoundCustom::ExcludeSoundProgressType(TSoundProgressTypeSet ATypes)
{
    QMutexLocker lock(&fLock);
    fSoundProgressType = fSoundProgressType - ATypes;
}

void TTagerSoundCustom::LoadWAVFullFileFromStream(const QByteArray &AStream)
{
    QMutexLocker lock(&fLock);
    fWAVFullFileStream = AStream;
    // The header is not always 44 bytes (ffmpeg adds a LIST chunk): the
    // tagger gets exactly the data chunk.
    WavDataChunk(fWAVFullFileStream, fWAVWithOutHeaderFileStream);
    const qsizetype size = fWAVWithOutHeaderFileStream.size();
    fWriteFileBlockArray.clear();
    // An upper bound: the division rounds down and the extra one leaves room for a shorter last
    // block.
    fWriteFileBlockArray.reserve(size_t(size / TagerWriteFileBufferSize + 1));
    // Data worth two and a half blocks gives three entries, at offsets of zero, one and two block
    // sizes, the last one half full. Input without a data chunk gives no blocks, and QueueSound
    // refuses such a sound.
    for (qsizetype off = 0; off < size; off += TagerWriteFileBufferSize) {
        TWriteFileBlock block;
        block.fBufferSize = int(std::min<qsizetype>(TagerWriteFileBufferSize, size - off));
        block.fOffset = quint32(off);
        block.fBuffer = fWAVWithOutHeaderFileStream.mid(off, block.fBufferSize);
        fWriteFileBlockArray.push_back(block);
    }
    fWriteFileBlockIndex = 0;
}

// Gives 0 when the sound has no list or no processor. No processor is created for ID 0, as the IDs
// run from 1 to 127.
int TTagerSoundCustom::TagerID() const
{
    return fTagerSoundList && fTagerSoundList->TagerSoundProcessor() ? fTagerSoundList->TagerSoundProcessor()->TagerID()
                                                                       : 0;
}

QString TTagerSoundCustom::TagerFileName() const
{
    return QString::fromLatin1(TagerSoundFolder) + fSoundName;
}

// Runs the callback directly on the calling thread. The reply handler calls it with the sound's
// lock held, so a callback that waits for another thread needing this sound would deadlock.
void TTagerSoundCustom::NeedUpdateTrees()
{
    TTagerSoundProcessor *p = fTagerSoundList ? fTagerSoundList->TagerSoundProcessor() : nullptr;
    if (p && p->OnNeedUpdateTrees)
        p->OnNeedUpdateTrees(p);
}

void TTagerSoundCustom::StartSendSoundTimerTimer()
{
    // The timer repeats by default; stopping it here makes each start fire once.
    if (fStartSendSoundTimer)
        fStartSendSoundTimer->stop();
    {
        QMutexLocker lock(&fLock);
        // The user may have cancelled between the pull step and this tick. The state is left as it
        // is and nothing is sent.
        if (fSoundProgressType.Contains(sptCancelWrite)) {
            lock.unlock();
            NeedUpdateTrees();
            return;
        }
        fTagerProgressInfo.fProgressPositionByte = 0;
        // The total counts the sample data without the WAV header, since only that is sent.
        fTagerProgressInfo.fProgressTotalByte = int(fWAVWithOutHeaderFileStream.size());
        fSoundProgressType = {sptProccessWrite};
    }
    NeedUpdateTrees();
    if (fWriteFileBlockArray.empty())
        return;
    fWriteFileBlockIndex = 0;
    SendSoundBlock(true);
    // From here on the index names the next block to send, and the one before it is the block
    // awaiting its reply.
    fWriteFileBlockIndex = 1;
}

void TTagerSoundCustom::SendSoundBlock(bool AFirst)
{
    // The index must already be within the array, because at() throws otherwise. Both callers
    // check this before they call.
    const TWriteFileBlock &block = fWriteFileBlockArray.at(size_t(fWriteFileBlockIndex));
    GetLogFile()->Trace(QStringLiteral("fWriteFileBlockIndex: %1  fOffset: %2  fBufferSize: %3  "
                                       "Length(fWriteFileBlockArray): %4")
                            .arg(fWriteFileBlockIndex)
                            .arg(block.fOffset)
                            .arg(block.fBufferSize)
                            .arg(fWriteFileBlockArray.size()));
    IDeviceApi used;
    if (AFirst)
        SendWriteFileFirstBlock(TagerID(), TagerFileName(), block.fBuffer, block.fBufferSize, block.fOffset, &used);
    else
        SendWriteFileNextBlock(TagerID(), TagerFileName(), block.fBuffer, block.fBufferSize, &used);
    // Reported even when there was no connection. WriteSent then starts the reply timer, if there
    // is one, so an upload to an unreachable tagger ends as an error instead of staying in
    // progress.
    if (fTagerSoundList)
        fTagerSoundList->WriteSent(used);
}

void TTagerSoundCustom::OnStmWriteFileReplyReceivedEvent(const IStmWriteFileReplyMessage &AMsg)
{
    if (!AMsg)
        return;
    QMutexLocker lock(&fLock);
    // A late reply to a cancelled upload must not send another block.
    if (fSoundProgressType.Contains(sptCancelWrite))
        return;
    const int status = AMsg->GetStatus();
    // 99 asks for the next step, 0 ends the upload and anything else fails it. With three blocks,
    // the first 99 sends the second block and the next one the third. On the third 99 the index
    // equals the block count, so the file is closed, and the reply to that close brings the 0.
    if (status == 99) {
        if (fWriteFileBlockIndex > 0 && size_t(fWriteFileBlockIndex) < fWriteFileBlockArray.size()) {
            // The index points at the block about to go out, so the size added is that of the one
            // before it, which this reply confirms.
            fTagerProgressInfo.fProgressPositionByte +=
                fWriteFileBlockArray.at(size_t(fWriteFileBlockIndex - 1)).fBufferSize;
            NeedUpdateTrees();
            SendSoundBlock(false);
            ++fWriteFileBlockIndex;
        } else {
            IDeviceApi used;
            SendWriteFileClose(TagerID(), TagerFileName(), &used);
            if (fTagerSoundList)
                fTagerSoundList->WriteSent(used);
        }
    } else if (status == 0) {
        // Begin has to go out before finish. The pair is sent only after the file was completed,
        // not after an error or a cancel.
        SendUpdateResources(TagerID(), false);
        SendUpdateResources(TagerID(), true);
        fSoundProgressType = {sptDoneWrite};
        NeedUpdateTrees();
    } else {
        // No further block is sent, and since the sound is no longer busy it can be queued again.
        fSoundProgressType = {sptErrorWrite};
        NeedUpdateTrees();
    }
}

// ---------------------------------------------------------------- TTagerSoundList

TTagerSoundList::TTagerSoundList(TTagerSoundProcessor *ATagerSoundProcessor, TTagerSoundTimings ATimings)
    : fTagerSoundProcessor(ATagerSoundProcessor)
    , fTimings(ATimings)
{
    // A PullMs of 0 creates no timer, so queued sounds start only when PullSendSoundInTagerTimer
    // is called directly.
    if (fTimings.PullMs > 0) {
        fPullSendSoundInTagerTimer = new QTimer(this);
        fPullSendSoundInTagerTimer->setInterval(fTimings.PullMs);
        connect(fPullSendSoundInTagerTimer, &QTimer::timeout, this, [this] { PullSendSoundInTagerTimer(); });
        fPullSendSoundInTagerTimer->start();
    }
    if (fTimings.ReplyMs > 0) {
        fWriteReplyTimer = new QTimer(this);
        // Single shot, and started again by WriteSent for each write, so the limit applies to one
        // reply and not to the whole upload.
        fWriteReplyTimer->setSingleShot(true);
        fWriteReplyTimer->setInterval(fTimings.ReplyMs);
        connect(fWriteReplyTimer, &QTimer::timeout, this, [this] { WriteReplyTimeout(); });
    }
}

// The list owns its sounds through plain pointers, so those returned by GetSound or Items become
// invalid here.
TTagerSoundList::~TTagerSoundList()
{
    qDeleteAll(fList);
    fList.clear();
}

bool TTagerSoundList::AddSound(const QString &ASoundName, const QString &ASoundDescription)
{
    TTagerSoundCustom *existing = nullptr;
    // Names are compared without regard to case, so "Shot_1" is refused once "shot_1" is present.
    if (GetSound(ASoundName, existing))
        return false;
    auto *sound = new TTagerSoundCustom(this, ASoundName);
    sound->SetSoundDescription(ASoundDescription);
    sound->SetTranslateSoundName(ASoundName);
    fList.append(sound);
    // Sorting moves only the pointers, so sounds already handed out stay valid, but positions used
    // with Items can change.
    std::stable_sort(fList.begin(), fList.end(), [](const TTagerSoundCustom *a, const TTagerSoundCustom *b) {
        return a->SoundName().compare(b->SoundName(), Qt::CaseSensitive) < 0;
    });
    return true;
}

bool TTagerSoundList::GetSound(const QString &ASoundName, TTagerSoundCustom *&ATagerSoundCustom) const
{
    for (TTagerSoundCustom *s : fList)
        if (s->SoundName().compare(ASoundName, Qt::CaseInsensitive) == 0) {
            ATagerSoundCustom = s;
            return true;
        }
    // A miss clears the caller's pointer, so a sound from an earlier call cannot be used by
    // mistake.
    ATagerSoundCustom = nullptr;
    return false;
}

bool TTagerSoundList::GetAllSoundList(QStringList &AList) const
{
    AList.clear();
    for (const TTagerSoundCustom *s : fList)
        AList << s->SoundName();
    return !AList.isEmpty();
}

// The connection is held weakly, so remembering it does not keep a closed one alive. Starting a
// running timer restarts it, which gives each block the full waiting time.
void TTagerSoundList::WriteSent(const IDeviceApi &AApi)
{
    fUnansweredWrite = AApi;
    if (fWriteReplyTimer)
        fWriteReplyTimer->start();
}

void TTagerSoundList::WriteReplyReceived(const ITaggerApi &AClient)
{
    const IDeviceApi held = fUnansweredWrite.lock();
    // A reply on some other connection, such as a new one after a reconnect, does not settle this
    // write. The cast brings both pointers to the same base type before they are compared.
    if (held && AClient && static_cast<TTaggerApi *>(held.get()) == AClient.get()) {
        fUnansweredWrite.reset();
        if (fWriteReplyTimer)
            fWriteReplyTimer->stop();
    }
}

// Clears only the record of the write. The state of the sound is left to the caller.
void TTagerSoundList::ForgetUnansweredWrite()
{
    fUnansweredWrite.reset();
    if (fWriteReplyTimer)
        fWriteReplyTimer->stop();
}

void TTagerSoundList::WriteReplyTimeout()
{
    // Dropping the write first lets the pull step go on to the next waiting sound.
    ForgetUnansweredWrite();
    for (TTagerSoundCustom *s : fList) {
        QMutexLocker lock(&s->fLock);
        if (!s->fSoundProgressType.Contains(sptProccessWrite))
            continue;
        s->fSoundProgressType = {sptErrorWrite};
        // Unlocked before logging and calling back, so no foreign code runs under the lock. The
        // pull step starts nothing while a sound is being written, so the search can end at the
        // first match.
        lock.unlock();
        GetLogFile()->WriteError(
            QStringLiteral("Tagger %1: no reply to the write of \"%2\" within %3 ms, upload failed")
                .arg(s->TagerID())
                .arg(s->TagerFileName())
                .arg(fTimings.ReplyMs));
        s->NeedUpdateTrees();
        return;
    }
}

bool TTagerSoundList::WriteUnanswered() const
{
    // An expired or empty handle means that the connection is gone and no reply is pending.
    const IDeviceApi held = fUnansweredWrite.lock();
    if (!held || !fTagerSoundProcessor)
        return false;
    // A reply can only come on the connection the write went out on.
    return held == TaggerConnection(fTagerSoundProcessor->TagerID());
}

void TTagerSoundList::PullSendSoundInTagerTimer()
{
    if (fPullSendSoundInTagerTimer)
        fPullSendSoundInTagerTimer->stop();
    // Restarts the timer on every way out of the function. Because it is stopped meanwhile, a slow
    // callback cannot lead to a second tick inside this one.
    const auto restart = qScopeGuard([this] {
        if (fPullSendSoundInTagerTimer)
            fPullSendSoundInTagerTimer->start();
    });
    // Uploads wait until the tagger's directory listing has been reported complete through
    // SetInitSoundList.
    if (!fTagerSoundProcessor || !fTagerSoundProcessor->InitSoundList())
        return;
    // One upload at a time for a tagger: a sound that is starting or being written blocks the
    // rest.
    for (TTagerSoundCustom *s : fList) {
        QMutexLocker lock(&s->fLock);
        if (s->fSoundProgressType.Contains(sptProccessWrite) || s->fSoundProgressType.Contains(sptStartWrite))
            return;
    }
    // Replies are matched to the sound being written, not to a file name. If a new upload began
    // while an older write was open, the late reply would be taken as its own.
    if (WriteUnanswered())
        return;
    // Picks the first waiting sound in list order, which is by name and not by the time of
    // queueing, and starts one per tick.
    for (TTagerSoundCustom *s : fList) {
        QMutexLocker lock(&s->fLock);
        if (s->fSoundProgressType.Contains(sptWaitWrite) && !s->fSoundProgressType.Contains(sptStartWrite)) {
            s->fSoundProgressType.Exclude(sptWaitWrite);
            s->fSoundProgressType.Include(sptStartWrite);
            // Released before the callback and the timer start, as neither needs the lock.
            lock.unlock();
            s->NeedUpdateTrees();
            if (s->fStartSendSoundTimer)
                s->fStartSendSoundTimer->start();
            return;
        }
    }
}

// ---------------------------------------------------------------- TTagerSoundProcessor

TTagerSoundProcessor::TTagerSoundProcessor(int ATagerID, TTagerSoundTimings ATimings)
    : fTagerID(ATagerID)
    , fTagerSoundList(std::make_unique<TTagerSoundList>(this, ATimings))
{
}

TTagerSoundProcessor::~TTagerSoundProcessor() = default;

void TTagerSoundProcessor::SetInitSoundList(bool AValue)
{
    // The begin and end callbacks enclose the change, so a view can hold back redrawing until the
    // new value is set.
    if (OnBeginUpdateTrees)
        OnBeginUpdateTrees(this);
    fInitSoundList = AValue;
    if (OnEndUpdateTrees)
        OnEndUpdateTrees(this);
}

// ---------------------------------------------------------------- TSoundEditCore

TSoundEditCore::TSoundEditCore(TTagerSoundTimings ATimings)
    : fTimings(ATimings)
{
}

TSoundEditCore::~TSoundEditCore()
{
    // The installed handlers capture this, so they must be gone before the object is.
    Unhook();
}

void TSoundEditCore::FillTagerList(const TTagerSoundProcessor::TNotifyEvent &ANeedUpdate,
                                   const TTagerSoundProcessor::TNotifyEvent &ABeginUpdate,
                                   const TTagerSoundProcessor::TNotifyEvent &AEndUpdate)
{
    TManagerTagersClass *kits = GetManagerTagers();
    TCustomLang *lang = GetManagerLanguage() ? GetManagerLanguage()->ActiveLang() : nullptr;
    // The array is indexed by tagger ID, so its slot 0 stays empty.
    for (int id = 1; id <= 127; ++id) {
        auto p = std::make_unique<TTagerSoundProcessor>(id, fTimings);
        p->Initialize();
        p->OnNeedUpdateTrees = ANeedUpdate;
        p->OnBeginUpdateTrees = ABeginUpdate;
        p->OnEndUpdateTrees = AEndUpdate;
        TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(id) : nullptr;
        // Taken once, at filling time; a tagger that comes online later is not picked up by this
        // loop.
        p->SetOnline(kit && kit->Online());
        for (int t = 0; t < TagerSoundTypeCount; ++t) {
            const QString name = GetTagerSoundTypeName(TTLXTagerSoundType(t));
            // Without an active language the plain name doubles as the description.
            p->TagerSoundList()->AddSound(name, lang ? lang->GetTagerSound(name) : name);
        }
        // On a second call this destroys the earlier processor and its sounds, so pointers taken
        // from it must be dropped beforehand.
        fTagerList[size_t(id)] = std::move(p);
    }
}

void TSoundEditCore::GetSoundFileInfoFromTagers()
{
    // Asks the online taggers only and ignores whether a request failed. The answers come in later
    // through OnStmLsDirReplyReceivedEvent, so Hook has to be called first.
    for (int id = 1; id <= 127; ++id)
        if (TTagerSoundProcessor *p = Processor(id); p && p->Online())
            SendStmLsDirToTager(id);
}

void TSoundEditCore::Hook()
{
    // The server must exist by now, as it is used without a test. Each slot is overwritten, and
    // Unhook later sets it to null without restoring an earlier handler, so two cores cannot be
    // hooked at once.
    TTaggerDispatcher &ev = GetManagerProtoServer()->Events();
    ev.OnStmFsInfoReplyReceived = [](const ITaggerApi &, const IStmFsInfoReplyMessage &) {};
    ev.OnStmFormatFsReplyReceived = [](const ITaggerApi &, const IStmFormatFsReplyMessage &) {};
    ev.OnStmLsDirReplyReceived = [this](const ITaggerApi &c, const IStmLsDirReplyMessage &m) {
        OnStmLsDirReplyReceivedEvent(c, m);
    };
    ev.OnStmFileInfoReplyReceived = [](const ITaggerApi &, const IStmFileInfoReplyMessage &) {};
    ev.OnStmDelFileReplyReceived = [](const ITaggerApi &, const IStmDelFileReplyMessage &) {};
    ev.OnStmReadFileReplyReceived = [](const ITaggerApi &, const IStmReadFileReplyMessage &) {};
    ev.OnStmWriteFileReplyReceived = [this](const ITaggerApi &c, const IStmWriteFileReplyMessage &m) {
        OnStmWriteFileReplyReceivedEvent(c, m);
    };
    ev.OnStmUpdateResourcesReplyReceived = [](const ITaggerApi &, const IStmUpdateResourcesReplyMessage &) {};
    fHooked = true;
}

void TSoundEditCore::Unhook()
{
    // Makes a repeated call harmless and leaves the slots alone if this object never took them.
    if (!fHooked)
        return;
    fHooked = false;
    TTaggerDispatcher &ev = GetManagerProtoServer()->Events();
    ev.OnStmFsInfoReplyReceived = nullptr;
    ev.OnStmFormatFsReplyReceived = nullptr;
    ev.OnStmLsDirReplyReceived = nullptr;
    ev.OnStmFileInfoReplyReceived = nullptr;
    ev.OnStmDelFileReplyReceived = nullptr;
    ev.OnStmReadFileReplyReceived = nullptr;
    ev.OnStmWriteFileReplyReceived = nullptr;
    ev.OnStmUpdateResourcesReplyReceived = nullptr;
}

TTagerSoundProcessor *TSoundEditCore::Processor(int ATagerID) const
{
    // Rejects 0 as well, the ID the write handler uses for a client that has no device.
    if (ATagerID < 1 || ATagerID > 127)
        return nullptr;
    return fTagerList[size_t(ATagerID)].get();
}

void TSoundEditCore::OnStmLsDirReplyReceivedEvent(const ITaggerApi &AClient, const IStmLsDirReplyMessage &AMsg)
{
    const IDeviceApi api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
    if (!api || !AMsg)
        return;
    TTagerSoundProcessor *p = Processor(api->GetDeviceID());
    if (!p || AMsg->GetStatus() < 0)
        return;
    // Status 100 marks the list as loaded, which opens the way for uploads. Other non-negative
    // statuses still have their files taken over below, but do not set the flag.
    if (AMsg->GetStatus() == 100)
        p->SetInitSoundList(true);
    if (p->OnBeginUpdateTrees)
        p->OnBeginUpdateTrees(p);
    const QString folder = QString::fromLatin1(TagerSoundFolder);
    for (const IStmDirReplyMessage &file : AMsg->GetFiles()) {
        if (!file)
            continue;
        // The tagger reports names with the folder, while the list holds them without it.
        const QString name = QString::fromUtf8(file->GetFilename()).remove(folder);
        TTagerSoundCustom *sound = nullptr;
        // Files that are not among the known sounds are skipped. For a match, the stored page
        // index is what DeleteSound needs later.
        if (p->TagerSoundList()->GetSound(name, sound)) {
            sound->STMFileInfo().page_ix = int(file->GetPageIx());
            sound->STMFileInfo().file_size = int(file->GetSize());
        }
    }
    if (p->OnEndUpdateTrees)
        p->OnEndUpdateTrees(p);
}

void TSoundEditCore::OnStmWriteFileReplyReceivedEvent(const ITaggerApi &AClient,
                                                      const IStmWriteFileReplyMessage &AMsg)
{
    const IDeviceApi api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
    const int id = api ? api->GetDeviceID() : 0;
    TManagerTagersClass *kits = GetManagerTagers();
    // A reply from a client with no device, or from an unknown kit, throws here, before the lists
    // are touched.
    if (!kits || !kits->HasTagerComplect(id))
        throw ETaggerException(QStringLiteral("Not found TaggerComplect ID = \"%1\".").arg(id));
    TTagerSoundProcessor *p = Processor(id);
    if (!p)
        return;
    TTagerSoundList *list = p->TagerSoundList();
    // Settled before the check below, so that the write does not stay open when the list is not
    // loaded.
    list->WriteReplyReceived(AClient);
    if (!p->InitSoundList())
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TTagerSoundCustom *s = list->Items(i);
        // Held over both the test and the handling, so a cancel from another thread cannot come
        // between them. If no sound is being written, the reply is dropped.
        s->Lock();
        if (s->SoundProgressType().Contains(sptProccessWrite)) {
            s->OnStmWriteFileReplyReceivedEvent(AMsg);
            s->Unlock();
            return;
        }
        s->Unlock();
    }
}

bool TSoundEditCore::QueueSound(TTagerSoundCustom *ASound)
{
    if (!ASound)
        return false;
    // One lock spans the test and the change, so two callers cannot both queue the same sound. A
    // sound without blocks is refused, so its WAV data must be loaded first.
    ASound->Lock();
    const bool queue = !ASound->Busy() && !ASound->WriteFileBlockArray().empty();
    if (queue)
        ASound->SetSoundProgressType(sptWaitWrite);
    ASound->Unlock();
    return queue;
}

bool TSoundEditCore::CancelSound(TTagerSoundCustom *ASound)
{
    if (!ASound)
        return false;
    ASound->Lock();
    const bool busy = ASound->Busy();
    // Read before the state is replaced, since the cancel wipes the writing mark.
    const bool writing = ASound->SoundProgressType().Contains(sptProccessWrite);
    if (busy)
        ASound->SetSoundProgressType(sptCancelWrite);
    ASound->Unlock();
    // The cancelled sound ignores its reply, so the open write is forgotten here and does not hold
    // up the next upload. A sound that was only waiting has no write of its own to forget.
    if (writing && ASound->TagerSoundList())
        ASound->TagerSoundList()->ForgetUnansweredWrite();
    return busy;
}

bool TSoundEditCore::DeleteSound(TTagerSoundCustom *ASound)
{
    // A page index of 0 or less means that no listing has shown the file on the tagger, or that it
    // was already deleted here.
    if (!ASound || ASound->STMFileInfo().page_ix <= 0)
        return false;
    const int id = ASound->TagerSoundList()->TagerSoundProcessor()->TagerID();
    if (!SendDeleteSoundFile(id, ASound->STMFileInfo().page_ix))
        return false;
    // Cleared once the request is handed over, without waiting for the answer. A second delete is
    // then refused until a new listing supplies an index.
    ASound->STMFileInfo().page_ix = 0;
    return true;
}

bool TSoundEditCore::HasBusySound() const
{
    for (int id = 1; id <= 127; ++id) {
        TTagerSoundProcessor *p = Processor(id);
        // Taggers whose list was not loaded are passed over, since the pull step starts no upload
        // for them.
        if (!p || !p->InitSoundList())
            continue;
        for (int i = 0; i < p->TagerSoundList()->Count(); ++i)
            if (p->TagerSoundList()->Items(i)->Busy())
                return true;
    }
    return false;
}

void TSoundEditCore::CancelAllSoundUploads()
{
    for (int id = 1; id <= 127; ++id) {
        TTagerSoundProcessor *p = Processor(id);
        if (!p || !p->InitSoundList())
            continue;
        // CancelSound leaves idle sounds as they are, so finished and failed states survive this
        // sweep.
        for (int i = 0; i < p->TagerSoundList()->Count(); ++i)
            CancelSound(p->TagerSoundList()->Items(i));
    }
}

} // namespace tlx

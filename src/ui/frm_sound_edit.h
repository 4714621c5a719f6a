#pragma once
// The machinery behind the tagger sound editor (ui/widgets/frm_sound_edit.h)
// without its window: the 27 sound slots of every tagger and their upload
// state, the conversion of an operator's file by Debian's ffmpeg, the
// upload into the tagger's file system in 128-byte blocks (one block in
// flight per tagger) and the handling of the taggers' listing and write
// replies.
//
// Ownership: a processor owns its sound list, the list its sounds and its
// pull timer, a sound its data, its start timer and its file entry. The
// editor core owns the 127 processors.
// Everything runs on the GUI thread (timers, the device server's replies,
// the editor's actions); each sound's lock still guards its state and
// data and may be taken twice by the thread that holds it.

#include "protocol/manager_proto_server.h"

#include "foundation/types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace tlx {

// The sound slots of a tagger, in declaration order; a member's name is the
// sound's name and its file on the tagger is "snd/en/" + name.
enum TTLXTagerSoundType : int {
    need_ammo,
    radiation,
    chk_pt_capt,
    reload_ammo,
    conn_lost,
    double_life,
    player_killed,
    last_life,
    injured,
    start_game,
    shot_1,
    shot_2,
    start_sound,
    reload_start,
    reload_end,
    recochet,
    head_shot,
    add_health,
    vampire_shot,
    zomby_shot,
    grenade_shot,
    medicine_shot,
    sniper_shot,
    zombie_walk,
    zombie_trans,
    fall_gilza,
    feedback,
};
constexpr int TagerSoundTypeCount = 27;

QString GetTagerSoundTypeName(TTLXTagerSoundType AType);
// Case-insensitive; need_ammo for a name that is no member.
TTLXTagerSoundType GetTagerSoundTypeByName(const QString &AName);

// The folder of the sounds in a tagger's file system.
inline constexpr char TagerSoundFolder[] = "snd/en/";

enum TSoundProgressType : int {
    sptWaitWrite,
    sptStartWrite,
    sptCancelWrite,
    sptErrorWrite,
    sptProccessWrite,
    sptDoneWrite,
};
using TSoundProgressTypeSet = TSmallSet<TSoundProgressType, 0, 5>;

struct TSTMFileInfo
{
    int page_ix = 0;  // 0: not present or not listed
    int file_size = 0;
};

constexpr int TagerWriteFileBufferSize = 128;

struct TWriteFileBlock
{
    QByteArray fBuffer;  // fBufferSize bytes, 1 to 128
    int fBufferSize = 0;
    quint32 fOffset = 0;
};
using TWriteFileBlockArray = std::vector<TWriteFileBlock>;

struct TTagerProgressInfo
{
    int fProgressPositionByte = 0;
    int fProgressTotalByte = 0;
};

// Periods of the pull step and the start step, and how long a write may
// go unanswered before its upload fails; 0 leaves a timer out and the
// ticks (TTagerSoundList::PullSendSoundInTagerTimer,
// TTagerSoundCustom::StartSendSoundTimerTimer,
// TTagerSoundList::WriteReplyTimeout) are run by hand.
struct TTagerSoundTimings
{
    int PullMs = 1000;
    int StartMs = 1000;
    int ReplyMs = 10000;
};

class TTagerSoundList;
class TTagerSoundProcessor;

// The sound data a tagger is given: the bytes of the WAV's "data" chunk,
// found by walking the RIFF chunks (a converter may write other chunks
// before it). False when the bytes are no RIFF/WAVE file or hold no data
// chunk; a chunk that claims more bytes than the file holds gives what is
// there.
bool WavDataChunk(const QByteArray &AWav, QByteArray &AData);

// One sound slot of one tagger.
class TTagerSoundCustom : public QObject
{
    Q_OBJECT

public:
    TTagerSoundCustom(TTagerSoundList *ATagerSoundList, const QString &ASoundName);
    ~TTagerSoundCustom() override;

    void Lock() { fLock.lock(); }
    void Unlock() { fLock.unlock(); }
    // Waiting, starting or writing.
    bool Busy() const;

    void SetSoundProgressType(TSoundProgressType AType);
    void SetSoundProgressType(TSoundProgressTypeSet ATypes);
    void IncludeSoundProgressType(TSoundProgressType AType);
    void IncludeSoundProgressType(TSoundProgressTypeSet ATypes);
    void ExcludeSoundProgressType(TSoundProgressType AType);
    void ExcludeSoundProgressType(TSoundProgressTypeSet ATypes);

    // Takes a converted WAV file: the whole of it (for the preview) and its
    // data chunk cut into blocks (for the tagger). A file without a data
    // chunk leaves no block.
    void LoadWAVFullFileFromStream(const QByteArray &AStream);

    // The start step (1000 ms after the pull step picked this sound).
    void StartSendSoundTimerTimer();

    void OnStmWriteFileReplyReceivedEvent(const IStmWriteFileReplyMessage &AMsg);
    void OnStmFsInfoReplyReceivedEvent(const IStmFsInfoReplyMessage &) {}
    void OnStmFormatFsReplyReceivedEvent(const IStmFormatFsReplyMessage &) {}
    void OnStmLsDirReplyReceivedEvent(const IStmLsDirReplyMessage &) {}
    void OnStmFileInfoReplyReceivedEvent(const IStmFileInfoReplyMessage &) {}
    void OnStmDelFileReplyReceivedEvent(const IStmDelFileReplyMessage &) {}
    void OnStmReadFileReplyReceivedEvent(const IStmReadFileReplyMessage &) {}
    void OnStmUpdateResourcesReplyReceivedEvent(const IStmUpdateResourcesReplyMessage &) {}

    TTagerSoundList *TagerSoundList() const { return fTagerSoundList; }
    const QString &SoundName() const { return fSoundName; }
    TSoundProgressTypeSet SoundProgressType() const { return fSoundProgressType; }
    const QByteArray &WAVFullFileStream() const { return fWAVFullFileStream; }
    const QByteArray &WAVWithOutHeaderFileStream() const { return fWAVWithOutHeaderFileStream; }
    TTLXTagerSoundType SoundType() const { return fSoundType; }
    TSTMFileInfo &STMFileInfo() { return fSTMFileInfo; }
    const TSTMFileInfo &STMFileInfo() const { return fSTMFileInfo; }
    const TTagerProgressInfo &TagerProgressInfo() const { return fTagerProgressInfo; }
    const TWriteFileBlockArray &WriteFileBlockArray() const { return fWriteFileBlockArray; }
    int WriteFileBlockIndex() const { return fWriteFileBlockIndex; }

    const QString &SoundDescription() const { return fSoundDescription; }
    void SetSoundDescription(const QString &AValue) { fSoundDescription = AValue; }
    const QString &TranslateSoundName() const { return fTranslateSoundName; }
    void SetTranslateSoundName(const QString &AValue) { fTranslateSoundName = AValue; }
    const QString &SoundOriginalFileName() const { return fSoundOriginalFileName; }
    void SetSoundOriginalFileName(const QString &AValue) { fSoundOriginalFileName = AValue; }

private:
    friend class TTagerSoundList;
    void SendSoundBlock(bool AFirst);
    void NeedUpdateTrees();
    int TagerID() const;
    QString TagerFileName() const;

    TTagerSoundList *fTagerSoundList;
    mutable QRecursiveMutex fLock;
    TTLXTagerSoundType fSoundType;
    QString fSoundName;
    QString fSoundDescription;
    QString fTranslateSoundName;
    QString fSoundOriginalFileName;
    TSoundProgressTypeSet fSoundProgressType;
    QByteArray fWAVFullFileStream;
    QByteArray fWAVWithOutHeaderFileStream;
    TTagerProgressInfo fTagerProgressInfo;
    QTimer *fStartSendSoundTimer = nullptr;  // null without a period
    TWriteFileBlockArray fWriteFileBlockArray;
    int fWriteFileBlockIndex = 0;
    TSTMFileInfo fSTMFileInfo;
};

// The sounds of one tagger, sorted by name (ordinal, case-sensitive).
class TTagerSoundList : public QObject
{
    Q_OBJECT

public:
    TTagerSoundList(TTagerSoundProcessor *ATagerSoundProcessor, TTagerSoundTimings ATimings = {});
    ~TTagerSoundList() override;

    // False when a sound of that name (case-insensitive) exists.
    bool AddSound(const QString &ASoundName, const QString &ASoundDescription);
    bool GetSound(const QString &ASoundName, TTagerSoundCustom *&ATagerSoundCustom) const;
    bool GetAllSoundList(QStringList &AList) const;

    TTagerSoundCustom *Items(int AIndex) const { return fList.at(AIndex); }
    int Count() const { return int(fList.size()); }
    TTagerSoundProcessor *TagerSoundProcessor() const { return fTagerSoundProcessor; }
    const TTagerSoundTimings &Timings() const { return fTimings; }

    // The pull step: starts the first waiting sound when no sound of this
    // tagger is starting or writing and no write sent on the tagger's
    // present connection is still unanswered.
    void PullSendSoundInTagerTimer();

    // A write went out on AApi (null: the tagger had no connection, so no
    // reply will come) / a write reply came in on AApi. A reply owed to
    // a cancelled upload must not reach the next one.
    void WriteSent(const IDeviceApi &AApi);
    void WriteReplyReceived(const ITaggerApi &AClient);
    bool WriteUnanswered() const;
    // The writing sound was cancelled: the reply it is owed no longer
    // holds up the next upload (a tagger that stopped answering would
    // otherwise block every later one).
    void ForgetUnansweredWrite();
    // The last write got no reply in time: the writing sound fails and
    // the next waiting one may start.
    void WriteReplyTimeout();

private:
    TTagerSoundProcessor *fTagerSoundProcessor;
    TTagerSoundTimings fTimings;
    QList<TTagerSoundCustom *> fList;
    QTimer *fPullSendSoundInTagerTimer = nullptr;
    QTimer *fWriteReplyTimer = nullptr;  // null without a period
    std::weak_ptr<TTaggerApiWithDevice> fUnansweredWrite;
};

// One tagger: its number, whether it was online when the editor opened,
// whether its sound listing has arrived complete, and its sounds.
class TTagerSoundProcessor : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TTagerSoundProcessor *)>;

    explicit TTagerSoundProcessor(int ATagerID, TTagerSoundTimings ATimings = {});
    ~TTagerSoundProcessor() override;

    void Initialize() {}

    int TagerID() const { return fTagerID; }
    bool Online() const { return fOnline; }
    void SetOnline(bool AValue) { fOnline = AValue; }
    bool InitSoundList() const { return fInitSoundList; }
    void SetInitSoundList(bool AValue);
    TTagerSoundList *TagerSoundList() const { return fTagerSoundList.get(); }

    TNotifyEvent OnNeedUpdateTrees;
    TNotifyEvent OnBeginUpdateTrees;
    TNotifyEvent OnEndUpdateTrees;

private:
    int fTagerID;
    bool fOnline = false;
    bool fInitSoundList = false;
    std::unique_ptr<TTagerSoundList> fTagerSoundList;
};

// Index = tagger number 1..127 (index 0 unused).
using TTagerSoundProcessorArray = std::array<std::unique_ptr<TTagerSoundProcessor>, 128>;

// Converts ASourceFileName (".mp3" or ".wav") into ATargetFileName (".wav":
// unsigned 8-bit PCM, one channel, 22000 samples per second) with ffmpeg
// found on PATH, loads the result into AStream and deletes the target.
// Result codes: 0 done; 1 no source; 2 source of another type; 3 target not
// ".wav"; 4 target cannot be deleted; 5 converter failed, did not start or
// ran past ATimeoutMs (it is then killed); 6 result unreadable or without
// a data chunk. While it waits, the GUI's events are processed.
bool ConvertSoundWithFfmpeg(const QString &ASourceFileName, const QString &ATargetFileName, QByteArray &AStream,
                            int &AResultCode, int ATimeoutMs = 10000);

// The tagger's file-system commands; each does nothing for a tagger without
// a connection. AUsed (when given) receives the connection used, or null.
void SendWriteFileFirstBlock(int ATagerID, const QString &AFileName, const QByteArray &AData, int ASize,
                             quint32 AOffset, IDeviceApi *AUsed = nullptr);
void SendWriteFileNextBlock(int ATagerID, const QString &AFileName, const QByteArray &AData, int ASize,
                            IDeviceApi *AUsed = nullptr);
void SendWriteFileClose(int ATagerID, const QString &AFileName, IDeviceApi *AUsed = nullptr);
void SendUpdateResources(int ATagerID, bool AFinish);
// False when the tagger has no connection.
bool SendStmLsDirToTager(int ATagerID);
bool SendPlaySoundInTager(int ATagerID, const QString &ASoundName);
bool SendDeleteSoundFile(int ATagerID, int APageIx);

// The editor without its window: the 127 processors and their sounds, and
// the two reply handlers that act. Hook()/Unhook() assign the eight reply
// events of the device server's dispatcher.
class TSoundEditCore
{
public:
    explicit TSoundEditCore(TTagerSoundTimings ATimings = {});
    ~TSoundEditCore();
    TSoundEditCore(const TSoundEditCore &) = delete;
    TSoundEditCore &operator=(const TSoundEditCore &) = delete;

    // Makes the processors with their 27 sounds each (descriptions from the
    // active language), Online as the kit manager holds them, and the
    // three events of each bound to the given ones.
    void FillTagerList(const TTagerSoundProcessor::TNotifyEvent &ANeedUpdate,
                       const TTagerSoundProcessor::TNotifyEvent &ABeginUpdate,
                       const TTagerSoundProcessor::TNotifyEvent &AEndUpdate);
    // Asks every online tagger with a connection for its sound folder.
    void GetSoundFileInfoFromTagers();

    void Hook();
    void Unhook();

    void OnStmLsDirReplyReceivedEvent(const ITaggerApi &AClient, const IStmLsDirReplyMessage &AMsg);
    void OnStmWriteFileReplyReceivedEvent(const ITaggerApi &AClient, const IStmWriteFileReplyMessage &AMsg);

    TTagerSoundProcessor *Processor(int ATagerID) const;
    TTagerSoundProcessorArray &TagerList() { return fTagerList; }

    // The editor's Send on one sound: queues it unless it is busy or holds
    // no data. Cancel on one sound: marks a busy sound cancelled.
    static bool QueueSound(TTagerSoundCustom *ASound);
    static bool CancelSound(TTagerSoundCustom *ASound);
    // Delete on one sound: sends the delete when the sound is listed and
    // its tagger has a connection; only then is its page index cleared.
    static bool DeleteSound(TTagerSoundCustom *ASound);
    // True when any sound of a loaded tagger is busy.
    bool HasBusySound() const;
    void CancelAllSoundUploads();

private:
    TTagerSoundTimings fTimings;
    TTagerSoundProcessorArray fTagerList;
    bool fHooked = false;
};

} // namespace tlx

/*
 * Maps sound slots to files and plays them on four channels, with a timer tick that moves work
 * from one moment to the next. Naming a file on a slot only marks the music lists as out of date;
 * UpdateSoundFiles rebuilds them, so it must follow a batch of such changes. Every play request
 * ends in the PlaySound overload with a channel, which stops the channel, opens the file, sets the
 * volume and reports through DoSyncSoundState. A player's end comes back through StreamEnded to
 * the same function, which may ask for the next piece of music at the coming tick. The arrays
 * fSoundChannelTypeStream, fStreamOpen and fLastActiveSoundChannelType are indexed by channel and
 * together describe what each one is doing.
 */
#include "foundation/sound_tree_control.h"

#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tlx {

namespace {

// Indexed by the value of TTLXSoundType, so the order must follow the enum exactly. The array has
// a fixed size: an entry left out would shift the names after it and leave a null pointer at the
// end, which the search in SoundTypeByName would then compare against.
const char *const kSoundTypeNames[SoundTypeCount] = {
    "Fon1", "Fon2", "Fon3", "Fon4", "Fon5", "Fon6", "Fon7", "Fon8", "Fon9", "Fon10",
    "FonInGame1", "FonInGame2", "FonInGame3", "FonInGame4", "FonInGame5",
    "FonInGame6", "FonInGame7", "FonInGame8", "FonInGame9", "FonInGame10",
    "Otschet5sec", "Otschet10sec", "Otschet15sec", "Otschet20sec", "Otschet25sec", "Otschet30sec",
    "Otschet60sec", "Otschet90sec", "Otschet120sec", "Otschet150sec", "Otschet180sec",
    "StartGame", "StopGame", "PauseGame", "EndGame",
    "EndGameAfter2min", "EndGameAfter1min", "EndGameAfter30sec",
    "WinTeamRed", "WinTeamBlue", "WinTeamYellow", "WinTeamGrenn", "NotWinTeam", "MissionDone",
    "KTKCaptureRedTeam", "KTKCaptureBlueTeam", "KTKCaptureYellowTeam", "KTKCaptureGreenTeam",
    "DravikBaseRedTeamDestroy", "DravikBaseBlueTeamDestroy", "DravikBaseYellowTeamDestroy",
    "DravikBaseGreenTeamDestroy",
    "QVCaptureRedTeam", "QVCaptureBlueTeam", "QVCaptureYellowTeam", "QVCaptureGreenTeam",
    "QVBaseRedTeamDestroy", "QVBaseBlueTeamDestroy", "QVBaseYellowTeamDestroy", "QVBaseGreenTeamDestroy",
};

// Indexed by the value of TTLXSoundCategory. Here the count is taken from the array itself, so a
// new category needs its name added at the matching place, or SoundCategoryName gives an empty
// string for it.
const char *const kSoundCategoryNames[] = {
    "FonSound", "FonSoundInGame", "BeforeStartGameSound", "StateGame",
    "EventSoundKTKelmo", "EventSoundDravik", "EventSoundQV",
};
constexpr int kSoundCategoryCount = int(sizeof(kSoundCategoryNames) / sizeof(kSoundCategoryNames[0]));

// One entry per countdown slot, in enum order, because DefaultSoundFileName uses the distance from
// stOtschet5sec as the index.
const int kCountdownSeconds[] = {5, 10, 15, 20, 25, 30, 60, 90, 120, 150, 180};

// Percent. The test channel has this fixed loudness, so listening to a file does not depend on the
// volumes in the profile.
constexpr int kListeningVolume = 70;

TSoundPlatform &Platform()
{
    static TSoundPlatform platform;
    return platform;
}

// Returns a reference to the pointer itself, so GetManagerSounds can fill it and FreeManagerSounds
// can set it back to null.
TTLXManagerSounds *&Instance()
{
    static TTLXManagerSounds *manager = nullptr;
    return manager;
}

bool IsFile(const QString &APath) { return QFileInfo(APath).isFile(); }

bool IsAnnouncementChannel(TTLXSoundChannelType AChannel)
{
    return AChannel == sctChannelGameState || AChannel == sctChannelGameEvent;
}

// Copies through a temporary file, so a failed copy never leaves a cut
// file under the target's name.
bool CopyFileReplacing(const QString &ASource, const QString &ATarget, QString &AError)
{
    // The source is opened before the target, so an unreadable source ends the copy before
    // anything is created for the target.
    QFile in(ASource);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = in.errorString();
        return false;
    }
    QSaveFile out(ATarget);
    if (!out.open(QIODevice::WriteOnly)) {
        AError = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // Reads at most 65536 bytes at a time, so a long sound file is not held in memory whole.
        // An empty chunk counts as a failure only when the file reports an error; otherwise the
        // loop goes on to ask atEnd() again.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            AError = in.errorString();
            out.cancelWriting();
            return false;
        }
        // A short write counts as a failure too. Cancelling makes QSaveFile drop what was written,
        // so an existing file under the target's name keeps its old content.
        if (out.write(chunk) != chunk.size()) {
            AError = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!CommitSaveFile(out)) {
        AError = out.errorString();
        return false;
    }
    return true;
}

} // namespace

QString SoundTypeName(TTLXSoundType ASoundType)
{
    const int i = int(ASoundType);
    // A value outside the table, such as a number cast to the enum, gives an empty string instead
    // of a read past the end.
    return i >= 0 && i < SoundTypeCount ? QString::fromLatin1(kSoundTypeNames[i]) : QString();
}

QString SoundCategoryName(TTLXSoundCategory ASoundCategory)
{
    const int i = int(ASoundCategory);
    return i >= 0 && i < kSoundCategoryCount ? QString::fromLatin1(kSoundCategoryNames[i]) : QString();
}

// ASoundType is written only on a match; after false it still holds whatever the caller had in it.
bool SoundTypeByName(const QString &AName, TTLXSoundType &ASoundType)
{
    for (int i = 0; i < SoundTypeCount; ++i)
        if (AName.compare(QLatin1String(kSoundTypeNames[i]), Qt::CaseInsensitive) == 0) {
            ASoundType = TTLXSoundType(i);
            return true;
        }
    return false;
}

bool SoundCategoryByName(const QString &AName, TTLXSoundCategory &ASoundCategory)
{
    for (int i = 0; i < kSoundCategoryCount; ++i)
        if (AName.compare(QLatin1String(kSoundCategoryNames[i]), Qt::CaseInsensitive) == 0) {
            ASoundCategory = TTLXSoundCategory(i);
            return true;
        }
    return false;
}

bool IsCountdownSoundType(TTLXSoundType ASoundType)
{
    return ASoundType >= stOtschet5sec && ASoundType <= stOtschet180sec;
}

// Relies on both music groups standing first in the enum: values 0 to 9 before the game and 10 to
// 19 during it. A new type put in before stOtschet5sec would be treated as music, with its volume
// and its automatic move to the next entry.
bool IsFonSoundType(TTLXSoundType ASoundType) { return ASoundType < stOtschet5sec; }

QString DefaultSoundFileName(TTLXSoundType ASoundType)
{
    if (!IsCountdownSoundType(ASoundType))
        return QString();
    // For example stOtschet60sec has the value 26; less 20 for stOtschet5sec this gives index 6,
    // which holds 60, so the name is "otschet60sec.mp3".
    return QStringLiteral("otschet%1sec.mp3").arg(kCountdownSeconds[ASoundType - stOtschet5sec]);
}

void SetSoundPlatform(TSoundPlatform APlatform) { Platform() = std::move(APlatform); }

// --- TTLXSound -------------------------------------------------------------

TTLXSound::TTLXSound(TTLXManagerSounds *AManagerSounds, TTLXSoundCategory ASoundCategory, TTLXSoundType ASoundType,
                     TTLXSoundChannelType ASoundChannelType, int ASoundIndex)
    : fManagerSounds(AManagerSounds), fSoundCategory(ASoundCategory), fSoundType(ASoundType),
      fSoundChannelType(ASoundChannelType), fSoundIndex(ASoundIndex)
{
}

// The place of the file is looked up once, here, and kept in fSoundFileType. A file that appears
// or goes away later does not change it until a name is set again, which is why PlaySound checks
// the disk once more.
bool TTLXSound::SetSoundFileName(const QString &AValue)
{
    if (AValue.contains(u'/') || AValue.contains(u'\\') || AValue == QLatin1String(".")
        || AValue == QLatin1String(".."))
        return false;
    // The name is kept even when no file is found, so the profile entry survives a file that is
    // missing for the moment. The user's folder is asked first: a file there with the name of a
    // built-in countdown takes its place.
    fSoundFileName = AValue;
    // An empty name is no file (the folder itself is not one).
    if (!AValue.isEmpty() && IsFile(fManagerSounds->SoundPathFolder() + u'/' + AValue))
        fSoundFileType = sftUserFile;
    else if (!AValue.isEmpty() && IsCountdownSoundType(fSoundType)
             && IsFile(fManagerSounds->SoundDefaultPathFolder() + u'/' + AValue))
        fSoundFileType = sftDefaultFile;
    else
        fSoundFileType = sftNoFile;
    // Only sets a flag. The music lists still hold the old choice of slots until UpdateSoundFiles
    // runs.
    fManagerSounds->DoNeedUpdateSoundFiles();
    return true;
}

QString TTLXSound::FullSoundPathFile() const
{
    // A slot without a file also gets a path in "Sound", which the log lines use to show where the
    // file was expected. With an empty name the result is just the folder with a slash after it.
    const QString folder = fSoundFileType == sftDefaultFile ? fManagerSounds->SoundDefaultPathFolder()
                                                            : fManagerSounds->SoundPathFolder();
    return folder + u'/' + fSoundFileName;
}

QString TTLXSound::AsString() const
{
    return SoundCategoryName(fSoundCategory) + u'|' + SoundTypeName(fSoundType) + u'|' + fSoundFileName;
}

// --- TTLXSoundList ---------------------------------------------------------

TTLXSoundList::TTLXSoundList(TTLXManagerSounds *AManagerSounds) : fManagerSounds(AManagerSounds) {}

TTLXSoundList::~TTLXSoundList() = default;

// A linear search, which is enough for a catalogue of this size. AIndex becomes -1 when the type
// is absent, so it must not be passed to Items() without looking at the result.
bool TTLXSoundList::FindSound(TTLXSoundType ASoundType, int &AIndex) const
{
    for (int i = 0; i < ItemsCount(); ++i)
        if (fSoundList[size_t(i)]->SoundType() == ASoundType) {
            AIndex = i;
            return true;
        }
    AIndex = -1;
    return false;
}

bool TTLXSoundList::GetSound(TTLXSoundType ASoundType, TTLXSound *&ASound) const
{
    int index = -1;
    ASound = FindSound(ASoundType, index) ? Items(index) : nullptr;
    return ASound != nullptr;
}

// Adding a type twice gives back the first slot unchanged, with its old category and channel. The
// pointer stays valid while the list lives: the vector may move its unique_ptrs as it grows, but
// not the sounds they own.
TTLXSound *TTLXSoundList::AddSound(TTLXSoundCategory ASoundCategory, TTLXSoundType ASoundType,
                                   TTLXSoundChannelType ASoundChannelType)
{
    TTLXSound *existing = nullptr;
    if (GetSound(ASoundType, existing))
        return existing;
    // The new number is one above the highest so far, and the first slot gets 1. MixFonMusic sorts
    // by this number to bring back the catalogue order.
    int index = 0;
    for (const auto &s : fSoundList)
        index = std::max(index, s->SoundIndex());
    fSoundList.push_back(
        std::make_unique<TTLXSound>(fManagerSounds, ASoundCategory, ASoundType, ASoundChannelType, index + 1));
    TTLXSound *sound = fSoundList.back().get();
    // Only the countdowns come with a file; every other slot has none until
    // the operator assigns one.
    sound->SetSoundFileName(DefaultSoundFileName(ASoundType));
    return sound;
}

// --- TTLXManagerSounds -----------------------------------------------------

TTLXManagerSounds::TTLXManagerSounds(std::unique_ptr<ISoundOutput> AOutput, int ATimerInterval)
    : fOutput(std::move(AOutput))
{
    // A missing output and one that cannot play are treated alike: the catalogue and the lists are
    // still built, and PlaySound answers false.
    fBassInit = fOutput && fOutput->IsAvailable();
    if (!fBassInit)
        GetLogFile()->WriteError(QStringLiteral("Error initializing audio!"));
    if (fOutput)
        fOutput->OnAvailabilityChanged = [this] { AudioOutputsChanged(); };

    // The list must be stored in the member before slots are added, since UpdateSoundFiles below
    // reads it through fSoundList.
    fSoundList = std::make_unique<TTLXSoundList>(this);
    auto add = [this](TTLXSoundCategory ACategory, int AFrom, int ATo, TTLXSoundChannelType AChannel) {
        for (int t = AFrom; t <= ATo; ++t)
            fSoundList->AddSound(ACategory, TTLXSoundType(t), AChannel);
    };
    // The order of these calls sets the sound indices, which therefore differ from the enum
    // values: music before the game gets 1 to 10, countdowns 11 to 21, music during the game 22 to
    // 31, and the game states start at 32.
    add(scFonSound, stFon1, stFon10, sctChannelFonSound);
    add(scBeforeStartGameSound, stOtschet5sec, stOtschet180sec, sctChannelGameState);
    add(scFonSoundInGame, stFonInGame1, stFonInGame10, sctChannelFonSound);
    for (TTLXSoundType t : {stStartGame, stPauseGame, stStopGame, stEndGameAfter2min, stEndGameAfter1min,
                            stEndGameAfter30sec, stEndGame})
        fSoundList->AddSound(scStateGame, t, sctChannelGameState);
    add(scStateGame, stWinTeamRed, stMissionDone, sctChannelGameEvent);
    add(scEventSoundKTKelmo, stKTKCaptureRedTeam, stKTKCaptureGreenTeam, sctChannelGameEvent);
    add(scEventSoundDravik, stDravikBaseRedTeamDestroy, stDravikBaseGreenTeamDestroy, sctChannelGameEvent);
    add(scEventSoundQV, stQVCaptureRedTeam, stQVBaseGreenTeamDestroy, sctChannelGameEvent);
    fNeedUpdateSoundFiles = true;
    UpdateSoundFiles();

    if (ATimerInterval > 0) {
        fSoundTimer = std::make_unique<QTimer>();
        fSoundTimer->setInterval(ATimerInterval);
        QObject::connect(fSoundTimer.get(), &QTimer::timeout, [this] { SoundTimerTick(); });
        fSoundTimer->start();
    }
}

TTLXManagerSounds::~TTLXManagerSounds()
{
    // The timer and the handlers go first, so no tick and no event can reach a half-destroyed
    // manager or its users. The players are stopped directly and not through StopChannel, which
    // would report through DoSyncSoundState and touch the music again.
    fSoundTimer.reset();
    OnSoundState = nullptr;
    OnSoundPosition = nullptr;
    OnAudioOutputChanged = nullptr;
    if (fOutput)
        fOutput->OnAvailabilityChanged = nullptr;
    fBassInit = false;
    // A stream started before the output went away may still be open.
    for (int ch = 0; ch < SoundChannelCount; ++ch) {
        auto &player = fSoundChannelTypeStream[ch];
        if (player && fStreamOpen[ch] && !player->Failed())
            player->Stop();
        player.reset();
    }
    // Current and retired players are both gone before the output that created them is released.
    fSoundChannelTypeStream = {};
    fRetiredPlayers.clear();
    fOutput.reset();
}

void TTLXManagerSounds::AudioOutputsChanged()
{
    // The output may signal a change that leaves the answer as it was, such as a second device
    // plugged in. Comparing with the stored state keeps such signals out of the log and away from
    // the handler.
    const bool available = fOutput && fOutput->IsAvailable();
    if (available == fBassInit)
        return;
    // What plays now goes on to its end (or its error); only new sounds
    // depend on the output.
    fBassInit = available;
    if (available)
        GetLogFile()->WriteWarning(QStringLiteral("Audio output found: sound is on"));
    else
        GetLogFile()->WriteError(QStringLiteral("Audio output lost: sound is off"));
    if (OnAudioOutputChanged)
        OnAudioOutputChanged(this, available);
}

QString TTLXManagerSounds::SoundPathFolder() const { return GetExeDir() + QStringLiteral("Sound"); }

QString TTLXManagerSounds::SoundDefaultPathFolder() const { return GetExeDir() + QStringLiteral("DefaultSounds"); }

// Players are made on demand and then reused by their channel. The result is null when there is no
// output or it creates no player, so callers must check it.
ISoundPlayer *TTLXManagerSounds::ChannelPlayer(TTLXSoundChannelType AChannel)
{
    auto &player = fSoundChannelTypeStream[AChannel];
    // Stopping a player after an error blocks for a second: it is replaced.
    if (player && player->Failed())
        RetirePlayer(AChannel);
    if (!player && fOutput) {
        player = fOutput->CreatePlayer();
        if (player) {
            // The raw pointer only identifies the player to StreamEnded. A report from a player
            // that has since been replaced matches no channel there and is dropped.
            ISoundPlayer *raw = player.get();
            player->OnEnd = [this, raw](const QString &AError) { StreamEnded(raw, AError); };
        }
    }
    return player.get();
}

void TTLXManagerSounds::RetirePlayer(TTLXSoundChannelType AChannel)
{
    // The handler of this player's own end may be what replaces it: it is
    // freed at a tick, when no call of it is running.
    fRetiredPlayers.push_back(std::move(fSoundChannelTypeStream[AChannel]));
}

void TTLXManagerSounds::StreamEnded(ISoundPlayer *APlayer, const QString &AError)
{
    // Counts the reports now running, and lowers the count on every way out. Handlers called below
    // may run an event loop in which a tick fires; while the count is above zero the tick leaves
    // the retired players alone.
    struct TDepth
    {
        int &Depth;
        explicit TDepth(int &ADepth) : Depth(ADepth) { ++Depth; }
        ~TDepth() { --Depth; }
    } depth(fInPlayerReport);
    for (int ch = 0; ch < SoundChannelCount; ++ch) {
        // After an ordinary end fStreamOpen stays true, and the next StopChannel closes the
        // stream. After an error it is cleared, because a failed player must not be stopped or
        // have its volume set.
        if (fSoundChannelTypeStream[ch].get() != APlayer || !fStreamOpen[ch])
            continue;
        if (!AError.isEmpty()) {
            TTLXSound *sound = fLastActiveSoundChannelType[ch];
            GetLogFile()->WriteError(QStringLiteral("Sound error \"")
                                     + (sound ? sound->FullSoundPathFile() : QString()) + QStringLiteral("\": ")
                                     + AError);
            fStreamOpen[ch] = false;
            // The end below moves the music on: it must not come back to
            // this file in the same run.
            if (sound && ch == sctChannelFonSound && IsFonSoundType(sound->SoundType()))
                fFailedFonSounds.insert(sound);
        }
        // The end is reported after an error as well, so music still moves on, and the music
        // returns to its volume after an announcement that broke off.
        DoSyncSoundState(TTLXSoundChannelType(ch), sstEndSound);
        return;
    }
}

bool TTLXManagerSounds::PlaySound(TTLXSoundType ASoundType)
{
    TTLXSound *sound = nullptr;
    if (!fSoundList->GetSound(ASoundType, sound))
        return false;
    return PlaySound(sound);
}

bool TTLXManagerSounds::PlaySound(TTLXSound *ASound)
{
    if (!ASound)
        return false;
    return PlaySound(ASound, ASound->SoundChannelType());
}

bool TTLXManagerSounds::PlaySound(TTLXSound *ASound, TTLXSoundChannelType ASoundChannelType)
{
    // Without an output the call returns before StopChannel, so a stream that outlived its output
    // is not cut off by a request that cannot be met.
    if (!fBassInit || !ASound || int(ASoundChannelType) >= SoundChannelCount)
        return false;
    // Stopping comes before the file checks: asking for a slot with no file still silences the
    // channel and reports the stop of what was playing there.
    StopChannel(ASoundChannelType);
    if (ASound->SoundFileType() == sftNoFile)
        return false;
    const QString path = ASound->FullSoundPathFile();
    // A file that went away gives false now, not an error later.
    if (!IsFile(path))
        return false;
    ISoundPlayer *player = ChannelPlayer(ASoundChannelType);
    if (!player || !player->Play(path))
        return false;
    // Must be set before the volume, since SetSoundVolumeInPercent ignores a channel whose stream
    // is not open.
    fStreamOpen[ASoundChannelType] = true;

    TProfileSettingManager *profile = GetProfileSettingManager();
    int volume = profile->SoundVolumeEventGameInPercent();
    if (ASoundChannelType == scrChannelForTest)
        volume = kListeningVolume;
    else if (IsFonSoundType(ASound->SoundType()))
        volume = FonVolumeOfActiveList();
    SetSoundVolumeInPercent(ASoundChannelType, volume);

    // Recorded before the start is reported, because DoSyncSoundState takes the slot it passes to
    // the handler from here.
    fLastActiveSoundChannelType[ASoundChannelType] = ASound;
    DoSyncSoundState(ASoundChannelType, sstStartSound);
    return true;
}

void TTLXManagerSounds::DoPlaySound(TTLXSoundType ASoundType)
{
    // Only one request is kept. Starting an active timer again begins a full interval, so the
    // sound waits that long from the latest request. Inside a tick the timer is stopped, and the
    // tick itself starts it again at its end.
    fNeedPlaySoundType = ASoundType;
    fNeedPlaySound = true;
    if (fSoundTimer && fSoundTimer->isActive())
        fSoundTimer->start();
}

void TTLXManagerSounds::StopChannel(TTLXSoundChannelType ASoundChannelType)
{
    // Without an output only a stream started before it went away is open.
    if (int(ASoundChannelType) >= SoundChannelCount)
        return;
    auto &player = fSoundChannelTypeStream[ASoundChannelType];
    if (player) {
        if (player->Failed())
            RetirePlayer(ASoundChannelType);
        else if (fStreamOpen[ASoundChannelType])
            player->Stop();
    }
    fStreamOpen[ASoundChannelType] = false;
    // Called even when the channel was idle. No event fires without a recorded slot, but the music
    // is still resumed or given its volume back when the channel is one that affects it.
    DoSyncSoundState(ASoundChannelType, sstStopSound);
}

void TTLXManagerSounds::StopChannels(TTLXSoundChannelTypeSet ASoundChannelTypeSet)
{
    for (int ch = 0; ch < SoundChannelCount; ++ch)
        if (ASoundChannelTypeSet.Contains(TTLXSoundChannelType(ch)))
            StopChannel(TTLXSoundChannelType(ch));
}

// Pausing keeps the stream open and the slot recorded, so PlayChannel can resume it. No state
// event is sent for either.
void TTLXManagerSounds::PauseChannel(TTLXSoundChannelType ASoundChannelType)
{
    if (int(ASoundChannelType) >= SoundChannelCount)
        return;
    if (fStreamOpen[ASoundChannelType] && fSoundChannelTypeStream[ASoundChannelType])
        fSoundChannelTypeStream[ASoundChannelType]->Pause();
}

void TTLXManagerSounds::PlayChannel(TTLXSoundChannelType ASoundChannelType)
{
    if (int(ASoundChannelType) >= SoundChannelCount)
        return;
    if (fStreamOpen[ASoundChannelType] && fSoundChannelTypeStream[ASoundChannelType])
        fSoundChannelTypeStream[ASoundChannelType]->Resume();
}

// Any category other than scFonSoundInGame gives the list from before the game, so callers taking
// a category from outside check it first, as StartFonSound and MixFonMusic do.
QList<TTLXSound *> &TTLXManagerSounds::ListOf(TTLXSoundCategory ASoundCategory)
{
    return ASoundCategory == scFonSoundInGame ? fFonSoundInGameList : fFonSoundList;
}

int &TTLXManagerSounds::IndexOf(TTLXSoundCategory ASoundCategory)
{
    return ASoundCategory == scFonSoundInGame ? fFonSoundInGameIndex : fFonSoundIndex;
}

QList<TTLXSound *> TTLXManagerSounds::FonSoundList(TTLXSoundCategory ASoundCategory) const
{
    return ASoundCategory == scFonSoundInGame ? fFonSoundInGameList : fFonSoundList;
}

int TTLXManagerSounds::FonSoundIndex(TTLXSoundCategory ASoundCategory) const
{
    return ASoundCategory == scFonSoundInGame ? fFonSoundInGameIndex : fFonSoundIndex;
}

void TTLXManagerSounds::StartFonSound(TTLXSoundCategory AActiveFonSound)
{
    if (AActiveFonSound != scFonSound && AActiveFonSound != scFonSoundInGame)
        return;
    // The position is left as it is: starting again continues with the entry the list stands at,
    // not with the first one.
    fActiveFonSound = AActiveFonSound;
    ClearFonSoundFailures(AActiveFonSound);
    PlayFonEntry(0);
}

void TTLXManagerSounds::StopFonSound() { StopChannel(sctChannelFonSound); }

void TTLXManagerSounds::NextFonSound() { PlayFonEntry(1); }

void TTLXManagerSounds::PrevFonSound() { PlayFonEntry(-1); }

void TTLXManagerSounds::PlayFonEntry(int AStep)
{
    // The list and the index are references to members, so the position found below is remembered
    // for the next step, even when nothing could be played.
    const QList<TTLXSound *> &list = ListOf(fActiveFonSound);
    if (list.isEmpty())
        return;
    if (fActiveFonSound == scFonSound)
        fFonSoundPlayOn = true;
    int &index = IndexOf(fActiveFonSound);
    const int count = int(list.size());
    // Each entry is tried at most once per call. With 3 entries, position 1 and AStep 1 the order
    // is 2, 0, 1, so the present entry comes last; with AStep 0 it is 1, 2, 0. A list of one entry
    // repeats itself.
    for (int tried = 0; tried < count; ++tried) {
        // Stepping back adds count - 1 to avoid a negative remainder: from 0 of 3 entries, (0 + 2)
        // % 3 gives 2, the last one.
        if (tried > 0 || AStep != 0)
            index = (index + (AStep < 0 ? count - 1 : 1)) % count;
        TTLXSound *sound = list.at(index);
        if (fFailedFonSounds.contains(sound))
            continue;
        if (PlaySound(sound))
            return;
        // Without an output nothing plays: no file is to blame.
        if (!fBassInit)
            return;
        MarkFonSoundFailed(sound);
    }
    // Set once per run, so repeated calls after every entry has failed neither stop the channel
    // again nor log again. It is set before StopFonSound because that can fire OnSoundState, whose
    // handler may ask for music once more.
    bool &over = fFonRunOver[fActiveFonSound == scFonSoundInGame ? 1 : 0];
    if (over)
        return;
    over = true;
    StopFonSound();
    GetLogFile()->WriteError(QStringLiteral("Music \"") + SoundCategoryName(fActiveFonSound)
                             + QStringLiteral("\" stopped: none of its %1 files can be played").arg(count));
}

void TTLXManagerSounds::MarkFonSoundFailed(TTLXSound *ASound)
{
    GetLogFile()->WriteError(QStringLiteral("Sound error \"") + ASound->FullSoundPathFile()
                             + QStringLiteral("\": the file cannot be opened"));
    fFailedFonSounds.insert(ASound);
}

// Forgets only the failures of the given list; those of the other list stay until it is started
// itself or the files are updated.
void TTLXManagerSounds::ClearFonSoundFailures(TTLXSoundCategory ASoundCategory)
{
    for (TTLXSound *sound : std::as_const(ListOf(ASoundCategory)))
        fFailedFonSounds.remove(sound);
    fFonRunOver[ASoundCategory == scFonSoundInGame ? 1 : 0] = false;
}

void TTLXManagerSounds::MixFonMusic(TTLXSoundCategory ASoundCategory, TTLXMixFonSound AMixFonSound)
{
    if (ASoundCategory != scFonSound && ASoundCategory != scFonSoundInGame)
        return;
    // Only the order changes. The index keeps its number, so it may now point to another slot than
    // the one playing, and the next step counts from there. UpdateSoundFiles builds the lists in
    // catalogue order, which undoes a shuffle.
    QList<TTLXSound *> &list = ListOf(ASoundCategory);
    if (AMixFonSound == mfsSortIndex) {
        std::stable_sort(list.begin(), list.end(),
                         [](const TTLXSound *a, const TTLXSound *b) { return a->SoundIndex() < b->SoundIndex(); });
        return;
    }
    // A Fisher-Yates shuffle: going down from the last entry, each one is swapped with a random
    // one from 0 to i. bounded(i + 1) excludes its limit, so an entry may also stay where it is.
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = int(list.size()) - 1; i >= 1; --i)
        list.swapItemsAt(i, int(random->bounded(i + 1)));
}

int TTLXManagerSounds::FonVolumeOfActiveList() const
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    return fActiveFonSound == scFonSound ? profile->SoundVolumeFonInPercent()
                                         : profile->SoundVolumeFonGameInPercent();
}

void TTLXManagerSounds::SetSoundVolumeInPercent(TTLXSoundChannelType ASoundChannelType, int AVolumeValue)
{
    if (AVolumeValue < 0 || AVolumeValue > 100 || int(ASoundChannelType) >= SoundChannelCount)
        return;
    if (fStreamOpen[ASoundChannelType] && fSoundChannelTypeStream[ASoundChannelType])
        fSoundChannelTypeStream[ASoundChannelType]->SetVolume(float(AVolumeValue) / 100.0f);
}

int TTLXManagerSounds::GetSoundVolumeInPercent(TTLXSoundChannelType ASoundChannelType) const
{
    if (int(ASoundChannelType) >= SoundChannelCount || !fStreamOpen[ASoundChannelType]
        || !fSoundChannelTypeStream[ASoundChannelType])
        return 0;
    // Rounded, not cut off, so a float that lies a little below the percentage set does not read
    // as one percent less.
    return int(std::lround(fSoundChannelTypeStream[ASoundChannelType]->Volume() * 100.0f));
}

bool TTLXManagerSounds::AddSoundFile(TTLXSound *ASound, const QString &ASoundFileName, QString *AError)
{
    // Logs the text, hands it to the caller if wanted and returns false, so each failure below is
    // a single return. A null sound is refused without any text.
    auto fail = [AError](const QString &AText) {
        GetLogFile()->WriteError(AText);
        if (AError)
            *AError = AText;
        return false;
    };
    if (!ASound)
        return false;
    // Only the last part of the path is kept, with blanks replaced: "my song.mp3" from any folder
    // becomes "my_song.mp3". An existing file of that name in "Sound" is replaced, also for other
    // slots that use it.
    QString target = QFileInfo(ASoundFileName).fileName();
    target.replace(u' ', u'_');
    if (target.isEmpty() || !IsFile(ASoundFileName))
        return fail(QStringLiteral("Sound file \"") + ASoundFileName + QStringLiteral("\" not found"));
    if (!QDir().mkpath(SoundPathFolder()))
        return fail(QStringLiteral("MkDir: \"") + SoundPathFolder() + QStringLiteral("\" failed"));
    const QString targetPath = SoundPathFolder() + u'/' + target;
    // A file chosen in "Sound" itself is already in place: copying it onto
    // itself would only risk it.
    const QString sourceCanonical = QFileInfo(ASoundFileName).canonicalFilePath();
    // Canonical paths resolve links and relative parts, so the same file is recognised however it
    // was named. For a target that does not exist yet the canonical path is empty, which differs
    // from the source, and the copy goes ahead.
    if (sourceCanonical != QFileInfo(targetPath).canonicalFilePath()) {
        QString error;
        if (!CopyFileReplacing(ASoundFileName, targetPath, error))
            return fail(QStringLiteral("Copy sound file \"") + ASoundFileName + QStringLiteral("\" to \"")
                        + targetPath + QStringLiteral("\" failed: ") + error);
    }
    ASound->SetSoundFileName(target);
    UpdateSoundFiles();
    TProfileSettingManager *profile = GetProfileSettingManager();
    // By now the slot already has the new file. When the save fails the result is false, but the
    // assignment stays in effect for this run of the program.
    if (!profile->SaveSoundFilesPath())
        return fail(QStringLiteral("Save profile: ") + profile->ErrorString());
    return true;
}

void TTLXManagerSounds::DeleteSoundFile(TTLXSound *ASound)
{
    if (!ASound)
        return;
    const TSoundPlatform &platform = Platform();
    // Without a Confirm function nothing can be agreed to, so nothing is deleted.
    if (!platform.Confirm || !platform.Confirm(GetManagerLanguage()->ActiveLang()->Massage_DeleteSound))
        return;
    // The file must be removed before the name is cleared, since the path is built from the name.
    // The slot is cleared even if the removal failed.
    if (!QFile::remove(ASound->FullSoundPathFile()) && platform.Beep)
        platform.Beep();
    ASound->SetSoundFileName(QString());
    UpdateSoundFiles();
}

void TTLXManagerSounds::UpdateSoundFiles()
{
    if (!fNeedUpdateSoundFiles)
        return;
    // The music is stopped because the lists and positions it runs by are about to be replaced;
    // starting it again is left to the caller.
    StopFonSound();
    fFonSoundInGameList.clear();
    fFonSoundList.clear();
    // -1 stands for an empty list; a list with entries starts at 0.
    fFonSoundInGameIndex = -1;
    fFonSoundIndex = -1;
    for (int i = 0; i < fSoundList->ItemsCount(); ++i) {
        TTLXSound *sound = fSoundList->Items(i);
        if (sound->SoundFileType() == sftNoFile)
            continue;
        if (sound->SoundCategory() == scFonSoundInGame)
            fFonSoundInGameList.append(sound);
        else if (sound->SoundCategory() == scFonSound)
            fFonSoundList.append(sound);
    }
    if (!fFonSoundInGameList.isEmpty())
        fFonSoundInGameIndex = 0;
    if (!fFonSoundList.isEmpty())
        fFonSoundIndex = 0;
    // Other files, or the same ones mended: every entry may play again.
    fFailedFonSounds.clear();
    fFonRunOver = {};
    fNeedUpdateSoundFiles = false;
}

void TTLXManagerSounds::DoSyncSoundState(TTLXSoundChannelType ASoundChannelType, TTLXSoundStateType ASoundStateType)
{
    if (int(ASoundChannelType) >= SoundChannelCount)
        return;
    switch (ASoundStateType) {
    case sstStartSound: {
        if (ASoundChannelType == scrChannelForTest)
            PauseChannel(sctChannelFonSound);
        // Half the event volume, but never louder than the music already is.
        if (IsAnnouncementChannel(ASoundChannelType))
            SetSoundVolumeInPercent(sctChannelFonSound,
                                    std::min(GetProfileSettingManager()->SoundVolumeEventGameInPercent() / 2,
                                             FonVolumeOfActiveList()));
        if (TTLXSound *sound = fLastActiveSoundChannelType[ASoundChannelType]; sound && OnSoundState)
            OnSoundState(this, ASoundChannelType, sstStartSound, sound);
        break;
    }
    case sstStopSound:
    case sstEndSound: {
        if (ASoundChannelType == scrChannelForTest)
            PlayChannel(sctChannelFonSound);
        if (IsAnnouncementChannel(ASoundChannelType))
            SetSoundVolumeInPercent(sctChannelFonSound, FonVolumeOfActiveList());
        // The record goes before the handler runs: a sound it starts on this
        // channel (the game's start after a countdown) keeps its own.
        TTLXSound *sound = fLastActiveSoundChannelType[ASoundChannelType];
        fLastActiveSoundChannelType[ASoundChannelType] = nullptr;
        if (!sound)
            break;
        // Music that ended by itself asks for the next entry, which the tick then starts outside
        // the player's report. A stop does not ask, nor does a music file heard on the test
        // channel, so listening leaves the music's position alone.
        if (ASoundStateType == sstEndSound && IsFonSoundType(sound->SoundType())
            && ASoundChannelType != scrChannelForTest)
            fNeedNextFonSound = true;
        if (OnSoundState)
            OnSoundState(this, ASoundChannelType, ASoundStateType, sound);
        break;
    }
    case sstPauseSound:
        break;
    }
}

TTLXSound *TTLXManagerSounds::ActiveSound(TTLXSoundChannelType ASoundChannelType) const
{
    return int(ASoundChannelType) < SoundChannelCount ? fLastActiveSoundChannelType[ASoundChannelType] : nullptr;
}

void TTLXManagerSounds::SoundTimerTick()
{
    // Runs without an output too: a stream started before the output went
    // away still reports its time left, and its end is still handled.
    if (fInTick)
        return;
    // A handler that opens a dialog runs the event loop: no tick inside a
    // tick.
    fInTick = true;
    // The timer is stopped for the length of the tick and started again only if it was running, so
    // ticks made by hand do not set it going.
    const bool timerWasActive = fSoundTimer && fSoundTimer->isActive();
    if (timerWasActive)
        fSoundTimer->stop();
    // A dialog opened by a handler of a player's report runs the event loop:
    // that player is still in its call.
    if (fInPlayerReport == 0)
        fRetiredPlayers.clear();

    // Each flag is cleared before its call, so a request made by a handler during the call is not
    // lost. The next music comes before the requested sound: if that is an announcement, it then
    // lowers the music just started, which would otherwise begin at full volume over it.
    if (fNeedNextFonSound) {
        fNeedNextFonSound = false;
        NextFonSound();
    }
    if (fNeedPlaySound) {
        fNeedPlaySound = false;
        PlaySound(fNeedPlaySoundType);
    }
    for (int ch = 0; ch < SoundChannelCount; ++ch) {
        // Read afresh for each channel, because a position handler may have stopped or started
        // sounds on the channels still to come.
        ISoundPlayer *player = fSoundChannelTypeStream[ch].get();
        if (!player || !fStreamOpen[ch] || !player->IsPlaying())
            continue;
        // An MP3's length is not known at once; until it is, the time left
        // would be nonsense.
        const qint64 length = player->Duration();
        if (length <= 0)
            continue;
        TTLXSound *sound = fLastActiveSoundChannelType[ch];
        if (!OnSoundPosition || !sound)
            continue;
        // Clamped at zero in case the position runs past the length. With a length of 185000 ms
        // and a position of 60500 ms, 124500 ms are left, cut to 124 seconds and reported as 2
        // minutes 4 seconds.
        const qint64 left = std::max<qint64>(0, length - player->Position()) / 1000;
        OnSoundPosition(this, TTLXSoundChannelType(ch), sound->SoundType(), int(left / 60), int(left % 60));
    }

    if (timerWasActive && fSoundTimer)
        fSoundTimer->start();
    fInTick = false;
}

bool TTLXManagerSounds::AssignSoundFile(const QString &ACategory, const QString &ASoundName,
                                        const QString &AFileName)
{
    // Both names must be known, but the slot is found by its type alone. True means the name was
    // stored, not that the file exists. The lists are not rebuilt here; UpdateSoundFiles does that
    // after the last assignment.
    TTLXSoundCategory category;
    TTLXSoundType type;
    if (!SoundCategoryByName(ACategory, category) || !SoundTypeByName(ASoundName, type))
        return false;
    TTLXSound *sound = nullptr;
    if (!fSoundList->GetSound(type, sound))
        return false;
    if (!sound->SetSoundFileName(AFileName)) {
        GetLogFile()->WriteWarning(QStringLiteral("Sound file name with a folder refused: ") + ASoundName
                                   + QStringLiteral("=") + AFileName);
        return false;
    }
    return true;
}

QList<TSoundListEntry> TTLXManagerSounds::SoundListEntries() const
{
    QList<TSoundListEntry> entries;
    for (int i = 0; i < fSoundList->ItemsCount(); ++i) {
        const TTLXSound *sound = fSoundList->Items(i);
        // Slots on a built-in file are left out, since the constructor assigns those by itself.
        // Slots without a file are listed, so a name whose file is missing for now is kept, and a
        // cleared slot appears with an empty last part.
        if (sound->SoundFileType() != sftDefaultFile)
            entries.append({sound->SoundIndex(), sound->AsString()});
    }
    return entries;
}

TTLXManagerSounds *GetManagerSounds()
{
    TTLXManagerSounds *&manager = Instance();
    if (!manager) {
        // CreateOutput is asked only here, so a platform installed later does not change the
        // output of a living manager. Confirm and Beep are looked up at each deletion instead.
        const TSoundPlatform &platform = Platform();
        manager = new TTLXManagerSounds(platform.CreateOutput ? platform.CreateOutput() : nullptr);
    }
    return manager;
}

void FreeManagerSounds()
{
    TTLXManagerSounds *&manager = Instance();
    delete manager;
    // Resetting the pointer lets a later GetManagerSounds build a new manager instead of returning
    // the freed one. Pointers to slots or to the manager held elsewhere are invalid from here on.
    manager = nullptr;
}

} // namespace tlx

#pragma once
// The program's sounds: the catalogue of its 60 named slots (each with a
// group, a playback channel and a file), and the sound manager that plays
// them on four channels, keeps the two background-music lists, applies the
// profile's volumes, lowers the music under announcements and reports what
// the channels do and how long their sounds have left.
//
// The manager is a singleton made on first use (GetManagerSounds) and freed
// from RunProgram (FreeManagerSounds). It owns the catalogue and one player
// per channel, made by the sound output that SetSoundPlatform() installed
// before that first use; without one it lives on silent (BassInit false).
// GUI thread only: players report the end of a sound on the GUI thread,
// posted, never from inside one of the manager's calls, so the manager
// holds no lock. Its events fire on the GUI thread and may play, stop or
// pause channels again from the handler.

#include "foundation/settings_manager.h"
#include "foundation/types.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace tlx {

enum TTLXSoundCategory : std::uint8_t {
    scFonSound = 0,             // music before the game
    scFonSoundInGame = 1,       // music during the game
    scBeforeStartGameSound = 2, // pre-game countdowns
    scStateGame = 3,
    scEventSoundKTKelmo = 4,
    scEventSoundDravik = 5,
    scEventSoundQV = 6,
};

enum TTLXSoundChannelType : std::uint8_t {
    sctChannelFonSound = 0,
    sctChannelGameState = 1,
    sctChannelGameEvent = 2,
    scrChannelForTest = 3, // listening in the sound list
};
using TTLXSoundChannelTypeSet = TSmallSet<TTLXSoundChannelType, sctChannelFonSound, scrChannelForTest>;
constexpr int SoundChannelCount = 4;

enum TTLXSoundStateType : std::uint8_t { sstStartSound = 0, sstStopSound = 1, sstEndSound = 2, sstPauseSound = 3 };

enum TTLXSoundFileType : std::uint8_t {
    sftDefaultFile = 0, // built-in file in "DefaultSounds"
    sftUserFile = 1,    // file in "Sound"
    sftNoFile = 2,      // no such file
};

enum TTLXMixFonSound : std::uint8_t { mfsSortIndex = 0, mfsRandom = 1 };

enum TTLXSoundType : std::uint8_t {
    stFon1, stFon2, stFon3, stFon4, stFon5, stFon6, stFon7, stFon8, stFon9, stFon10,
    stFonInGame1, stFonInGame2, stFonInGame3, stFonInGame4, stFonInGame5,
    stFonInGame6, stFonInGame7, stFonInGame8, stFonInGame9, stFonInGame10,
    stOtschet5sec, stOtschet10sec, stOtschet15sec, stOtschet20sec, stOtschet25sec, stOtschet30sec,
    stOtschet60sec, stOtschet90sec, stOtschet120sec, stOtschet150sec, stOtschet180sec,
    stStartGame, stStopGame, stPauseGame, stEndGame,
    stEndGameAfter2min, stEndGameAfter1min, stEndGameAfter30sec,
    stWinTeamRed, stWinTeamBlue, stWinTeamYellow, stWinTeamGreen, stNotWinTeam, stMissionDone,
    stKTKCaptureRedTeam, stKTKCaptureBlueTeam, stKTKCaptureYellowTeam, stKTKCaptureGreenTeam,
    stDravikBaseRedTeamDestroy, stDravikBaseBlueTeamDestroy, stDravikBaseYellowTeamDestroy,
    stDravikBaseGreenTeamDestroy,
    stQVCaptureRedTeam, stQVCaptureBlueTeam, stQVCaptureYellowTeam, stQVCaptureGreenTeam,
    stQVBaseRedTeamDestroy, stQVBaseBlueTeamDestroy, stQVBaseYellowTeamDestroy, stQVBaseGreenTeamDestroy,
};
constexpr int SoundTypeCount = 60;

// The keys of the profile and of the language sections "SoundNames" and
// "SoundCategory".
QString SoundTypeName(TTLXSoundType ASoundType);
QString SoundCategoryName(TTLXSoundCategory ASoundCategory);
// Compared without regard to case.
bool SoundTypeByName(const QString &AName, TTLXSoundType &ASoundType);
bool SoundCategoryByName(const QString &AName, TTLXSoundCategory &ASoundCategory);
bool IsCountdownSoundType(TTLXSoundType ASoundType); // 20..30
bool IsFonSoundType(TTLXSoundType ASoundType);       // below 20
// "otschet5sec.mp3" .. "otschet180sec.mp3" for a countdown, else empty.
QString DefaultSoundFileName(TTLXSoundType ASoundType);

// One stream of the audio output. The manager owns it and calls it on the
// GUI thread only.
class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    // Opens the file and starts it from its beginning; false when it does
    // not start.
    virtual bool Play(const QString &AFileName) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Stops and releases the stream; no end is reported for it afterwards.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // True after an error while playing. A failed player is freed, never
    // stopped, and the channel gets a new one.
    virtual bool Failed() const = 0;
    virtual void SetVolume(float AVolume) = 0; // 0.0 .. 1.0
    virtual float Volume() const = 0;
    // Milliseconds; Duration() is 0 while not yet known.
    virtual qint64 Position() const = 0;
    virtual qint64 Duration() const = 0;

    // The stream played to its end (AError empty) or could not go on. Fired
    // on the GUI thread, after the call that started the stream returned.
    std::function<void(const QString &AError)> OnEnd;
};

class ISoundOutput
{
public:
    virtual ~ISoundOutput() = default;
    // Whether sound can be played at all (the manager's BassInit): the
    // backend works and the machine has an audio output to play into.
    virtual bool IsAvailable() = 0;
    virtual std::unique_ptr<ISoundPlayer> CreatePlayer() = 0;

    // An audio output appeared or went away, so IsAvailable() may answer
    // otherwise now. Fired on the GUI thread; set by the manager.
    std::function<void()> OnAvailabilityChanged;
};

// What the manager needs of the operator's machine: the audio output, a
// Yes/No question and a short beep. Installed by the start-up code (the
// widgets target) before the manager is first used.
struct TSoundPlatform
{
    std::function<std::unique_ptr<ISoundOutput>()> CreateOutput;
    std::function<bool(const QString &AQuestion)> Confirm;
    std::function<void()> Beep;
};
void SetSoundPlatform(TSoundPlatform APlatform);

class TTLXManagerSounds;

// One slot; owned by the catalogue.
class TTLXSound
{
public:
    TTLXSound(TTLXManagerSounds *AManagerSounds, TTLXSoundCategory ASoundCategory, TTLXSoundType ASoundType,
              TTLXSoundChannelType ASoundChannelType, int ASoundIndex);

    TTLXSoundCategory SoundCategory() const { return fSoundCategory; }
    TTLXSoundType SoundType() const { return fSoundType; }
    TTLXSoundChannelType SoundChannelType() const { return fSoundChannelType; }
    int SoundIndex() const { return fSoundIndex; }
    TTLXSoundFileType SoundFileType() const { return fSoundFileType; }
    QString SoundFileName() const { return fSoundFileName; }
    // Stores a name without folder and finds where its file is: "Sound",
    // for a countdown else "DefaultSounds", else none. A name with a folder
    // part is refused (false, nothing changes): the file must stay inside
    // the program's sound folders.
    bool SetSoundFileName(const QString &AValue);
    // The file in "DefaultSounds" for sftDefaultFile, else in "Sound".
    QString FullSoundPathFile() const;
    // "group|slot|file", the form stored in the profile.
    QString AsString() const;

private:
    TTLXManagerSounds *fManagerSounds;
    TTLXSoundCategory fSoundCategory;
    TTLXSoundType fSoundType;
    TTLXSoundChannelType fSoundChannelType;
    QString fSoundFileName;
    int fSoundIndex;
    TTLXSoundFileType fSoundFileType = sftNoFile;
};

// The catalogue; owned by the manager.
class TTLXSoundList
{
public:
    explicit TTLXSoundList(TTLXManagerSounds *AManagerSounds);
    ~TTLXSoundList();

    bool FindSound(TTLXSoundType ASoundType, int &AIndex) const;
    bool GetSound(TTLXSoundType ASoundType, TTLXSound *&ASound) const;
    TTLXSound *AddSound(TTLXSoundCategory ASoundCategory, TTLXSoundType ASoundType,
                        TTLXSoundChannelType ASoundChannelType);
    TTLXSound *Items(int AIndex) const { return fSoundList.at(size_t(AIndex)).get(); }
    int ItemsCount() const { return int(fSoundList.size()); }

private:
    TTLXManagerSounds *fManagerSounds;
    std::vector<std::unique_ptr<TTLXSound>> fSoundList;
};

using TTLXSoundStateEvent = std::function<void(TTLXManagerSounds *Sender, TTLXSoundChannelType ASoundChannelType,
                                               TTLXSoundStateType ASoundStateType, TTLXSound *ASound)>;
using TTLXSoundPositionEvent =
    std::function<void(TTLXManagerSounds *Sender, TTLXSoundChannelType ASoundChannelType, TTLXSoundType ASoundType,
                       int APositionMinute, int APositionSecund)>;
using TTLXAudioOutputEvent = std::function<void(TTLXManagerSounds *Sender, bool AAvailable)>;

class TTLXManagerSounds : public ISoundFileAssignment
{
public:
    // ATimerInterval 0 leaves the position timer out (tests tick by hand).
    explicit TTLXManagerSounds(std::unique_ptr<ISoundOutput> AOutput, int ATimerInterval = 30);
    ~TTLXManagerSounds() override;
    TTLXManagerSounds(const TTLXManagerSounds &) = delete;
    TTLXManagerSounds &operator=(const TTLXManagerSounds &) = delete;

    // Sound can be played: the output's backend works and an audio output
    // exists. Follows outputs that appear or go away (OnAudioOutputChanged).
    bool BassInit() const { return fBassInit; }
    TTLXSoundList *SoundList() const { return fSoundList.get(); }
    QString SoundPathFolder() const;        // program folder + "Sound"
    QString SoundDefaultPathFolder() const; // program folder + "DefaultSounds"

    bool PlaySound(TTLXSoundType ASoundType);
    bool PlaySound(TTLXSound *ASound);
    bool PlaySound(TTLXSound *ASound, TTLXSoundChannelType ASoundChannelType);
    // Plays the slot at the next tick; a later request before it replaces
    // this one.
    void DoPlaySound(TTLXSoundType ASoundType);
    void StopChannel(TTLXSoundChannelType ASoundChannelType);
    void StopChannels(TTLXSoundChannelTypeSet ASoundChannelTypeSet);
    void PauseChannel(TTLXSoundChannelType ASoundChannelType);
    void PlayChannel(TTLXSoundChannelType ASoundChannelType);

    // Starts a new run of the list: every entry may be tried again. In a
    // run an entry that fails (its file cannot be opened or decoded) is
    // logged once and skipped; when none can play, the music stops with
    // one log line until the list is started again.
    void StartFonSound(TTLXSoundCategory AActiveFonSound);
    void StopFonSound();
    void NextFonSound();
    void PrevFonSound();
    void MixFonMusic(TTLXSoundCategory ASoundCategory, TTLXMixFonSound AMixFonSound);
    TTLXSoundCategory ActiveFonSound() const { return fActiveFonSound; }
    bool FonSoundPlayOn() const { return fFonSoundPlayOn; }
    void SetFonSoundPlayOn(bool AValue) { fFonSoundPlayOn = AValue; }
    // The music list of scFonSound or scFonSoundInGame, in playing order.
    QList<TTLXSound *> FonSoundList(TTLXSoundCategory ASoundCategory) const;
    int FonSoundIndex(TTLXSoundCategory ASoundCategory) const;

    // 0..100; other values are ignored. Acts on the stream now on the
    // channel, if any.
    void SetSoundVolumeInPercent(TTLXSoundChannelType ASoundChannelType, int AVolumeValue);
    // 0 when no stream is on the channel.
    int GetSoundVolumeInPercent(TTLXSoundChannelType ASoundChannelType) const;

    // Copies the file into "Sound" (made when missing) under its name with
    // blanks as "_", assigns it to the slot and stores the sound list in the
    // profile. False, with AError and a log line, when the copy or the save
    // failed; a failed copy leaves the slot as it was.
    bool AddSoundFile(TTLXSound *ASound, const QString &ASoundFileName, QString *AError = nullptr);
    // After the operator's Yes, deletes the slot's file (a failure beeps)
    // and clears the assignment. The profile is not written here.
    void DeleteSoundFile(TTLXSound *ASound);
    void DoNeedUpdateSoundFiles() { fNeedUpdateSoundFiles = true; }
    void DoSyncSoundState(TTLXSoundChannelType ASoundChannelType, TTLXSoundStateType ASoundStateType);

    // The slot recorded as playing on the channel, or none.
    TTLXSound *ActiveSound(TTLXSoundChannelType ASoundChannelType) const;
    // One step of the position timer (public so that tests tick by hand).
    void SoundTimerTick();

    // ISoundFileAssignment
    bool AssignSoundFile(const QString &ACategory, const QString &ASoundName, const QString &AFileName) override;
    void UpdateSoundFiles() override;
    QList<TSoundListEntry> SoundListEntries() const override;

    TTLXSoundStateEvent OnSoundState;
    TTLXSoundPositionEvent OnSoundPosition;
    // BassInit changed: an audio output appeared or the last one went away.
    TTLXAudioOutputEvent OnAudioOutputChanged;

private:
    void AudioOutputsChanged();
    // Plays the active list's entry at its position (AStep 0) or the next
    // one in that direction, passing over the entries failed in this run.
    void PlayFonEntry(int AStep);
    void MarkFonSoundFailed(TTLXSound *ASound);
    void ClearFonSoundFailures(TTLXSoundCategory ASoundCategory);
    ISoundPlayer *ChannelPlayer(TTLXSoundChannelType AChannel);
    void RetirePlayer(TTLXSoundChannelType AChannel);
    void StreamEnded(ISoundPlayer *APlayer, const QString &AError);
    int FonVolumeOfActiveList() const;
    QList<TTLXSound *> &ListOf(TTLXSoundCategory ASoundCategory);
    int &IndexOf(TTLXSoundCategory ASoundCategory);

    std::unique_ptr<ISoundOutput> fOutput;
    bool fBassInit = false;
    std::unique_ptr<TTLXSoundList> fSoundList;
    std::array<std::unique_ptr<ISoundPlayer>, SoundChannelCount> fSoundChannelTypeStream;
    std::array<bool, SoundChannelCount> fStreamOpen{};
    std::array<TTLXSound *, SoundChannelCount> fLastActiveSoundChannelType{};
    std::unique_ptr<QTimer> fSoundTimer;
    QList<TTLXSound *> fFonSoundInGameList;
    QList<TTLXSound *> fFonSoundList;
    int fFonSoundInGameIndex = -1;
    int fFonSoundIndex = -1;
    bool fNeedUpdateSoundFiles = false;
    TTLXSoundCategory fActiveFonSound = scFonSound;
    bool fFonSoundPlayOn = false;
    bool fNeedNextFonSound = false;
    TTLXSoundType fNeedPlaySoundType = stFon1;
    bool fNeedPlaySound = false;
    bool fInTick = false;
    // Music slots that failed in the present run of their list, and the
    // lists (by category) whose run ended with no entry left to play.
    QSet<const TTLXSound *> fFailedFonSounds;
    std::array<bool, 2> fFonRunOver{};
    int fInPlayerReport = 0;
    std::vector<std::unique_ptr<ISoundPlayer>> fRetiredPlayers;
};

// The one manager, made on the first call with the installed platform.
TTLXManagerSounds *GetManagerSounds();
void FreeManagerSounds();

} // namespace tlx

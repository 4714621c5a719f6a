#pragma once
// The three settings files: the program mode ("config.ini"), the profile
// ("tulex.conf") and the fiscal log login
// ("FiscalStatisticServerManager/FiscalConfig.ini"). Each manager is a
// singleton made and loaded on first use and freed by FreeSettingManagers()
// from main(); all of them live on the GUI thread. A file is read once, at
// creation; nothing is saved unless a caller asks.

#include "foundation/ini_files.h"
#include "foundation/types.h"
#include "foundation/utils.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace tlx {

class TSettingManagerCustom
{
public:
    virtual ~TSettingManagerCustom();
    TSettingManagerCustom(const TSettingManagerCustom &) = delete;
    TSettingManagerCustom &operator=(const TSettingManagerCustom &) = delete;

    // Writes the whole file anew. False when it could not be written (the
    // old file is then untouched) or when the file could not be read at
    // start, which a save of defaults must not overwrite; ErrorString() says
    // why.
    virtual bool SaveSetting() = 0;
    // Sets every field from the file as read at creation.
    virtual void LoadSetting() = 0;

    QString IniFileName() const { return fFileName; }
    const TMemIniFileLoad *GetMemIniFile() const { return fMemIniFile.get(); }
    QString ErrorString() const { return fErrorString; }

protected:
    // Opens the file; a missing or unreadable file gives a warning in the
    // program log and an empty reader, so every value takes its default.
    explicit TSettingManagerCustom(const QString &AFileName);
    // Common end of every save: refuses to replace an unreadable file,
    // writes, and logs a failure.
    bool WriteFile(TMemIniFileSave &AIni);

    std::unique_ptr<TMemIniFileLoad> fMemIniFile;
    QString fFileName;
    QString fErrorString;
};

class TAppSettingManager : public TSettingManagerCustom
{
public:
    TAppSettingManager(); // GetExeDir() + "config.ini"

    bool SaveSetting() override;
    void LoadSetting() override;

    TAppType AppType() const { return fAppType; }

    // Section [ProtocolLogs]: the disk space of all protocol logs together
    // (MaxTotalSizeMB; the oldest go first once it is reached) and the free
    // disk space kept beside them for the statistics and the fiscal log
    // (MinFreeDiskSpaceMB), both in MB of 1048576 bytes. A value that is not a number, or
    // below 1 (below 0 for the free space), reads as the default.
    static constexpr int cDefaultProtoLogsMaxTotalSizeMB = 8192;
    static constexpr int cDefaultProtoLogsMinFreeDiskSpaceMB = 1024;
    int ProtoLogsMaxTotalSizeMB() const { return fProtoLogsMaxTotalSizeMB; }
    int ProtoLogsMinFreeDiskSpaceMB() const { return fProtoLogsMinFreeDiskSpaceMB; }

private:
    TAppType fAppType = AptTulex;
    int fProtoLogsMaxTotalSizeMB = cDefaultProtoLogsMaxTotalSizeMB;
    int fProtoLogsMinFreeDiskSpaceMB = cDefaultProtoLogsMinFreeDiskSpaceMB;
};

// One "Sound" entry of the profile: the slot's position in the sound list
// (1..60) and its text "group|slot|file".
struct TSoundListEntry
{
    int Position = 0;
    QString Text;
    friend bool operator==(const TSoundListEntry &, const TSoundListEntry &) = default;
};

// What the profile needs from the sound manager, which implements it: the
// profile hands it the files it read and asks it for the entries to store.
class ISoundFileAssignment
{
public:
    virtual ~ISoundFileAssignment() = default;
    // Gives the slot of that group and slot key (compared without regard
    // to case) the file; false, and nothing changes, when either key is
    // unknown.
    virtual bool AssignSoundFile(const QString &ACategory, const QString &ASoundName, const QString &AFileName) = 0;
    // Reloads the files after all entries were assigned.
    virtual void UpdateSoundFiles() = 0;
    // The entries of every slot whose file is not the built-in one, in the
    // order of the sound list.
    virtual QList<TSoundListEntry> SoundListEntries() const = 0;
};

// The sound manager registers how to reach it (creating it on the first
// call); without one the profile keeps the entries it read and writes them
// back unchanged.
using TSoundFileAssignmentProvider = std::function<ISoundFileAssignment *()>;
void SetSoundFileAssignmentProvider(TSoundFileAssignmentProvider AProvider);

class TProfileSettingManager : public TSettingManagerCustom
{
public:
    TProfileSettingManager(); // GetExeDir() + "tulex.conf"

    bool SaveSetting() override;
    void LoadSetting() override;
    // Stores the sound list entries; the whole profile is written, so every
    // other setting stays.
    bool SaveSoundFilesPath();

    // 1 Russian .. 6 Italian, the order of LanguageCodes.
    int fLanguage = 1;

    TRect AppBounds() const { return fAppBounds; }
    void SetAppBounds(const TRect &AValue) { fAppBounds = AValue; }
    bool WindowMaximized() const { return fWindowMaximized; }
    void SetWindowMaximized(bool AValue) { fWindowMaximized = AValue; }

    int tvout_server_port() const { return ftvout_server_port; }
    void Settvout_server_port(int AValue) { ftvout_server_port = AValue; }
    bool tvout_show_timer() const { return ftvout_show_timer; }
    void Settvout_show_timer(bool AValue) { ftvout_show_timer = AValue; }
    bool tvout_auto_connect() const { return ftvout_auto_connect; }
    void Settvout_auto_connect(bool AValue) { ftvout_auto_connect = AValue; }
    int tvout_TimeChanegPlayerBlock() const { return ftvout_TimeChanegPlayerBlock; }
    void Settvout_TimeChanegPlayerBlock(int AValue) { ftvout_TimeChanegPlayerBlock = AValue; }

    // The three volumes store a value outside 0..100 as the nearer end.
    int SoundVolumeFonInPercent() const { return fSoundVolumeFonInPercent; }
    void SetSoundVolumeFonInPercent(int AValue);
    int SoundVolumeFonGameInPercent() const { return fSoundVolumeFonGameInPercent; }
    void SetSoundVolumeFonGameInPercent(int AValue);
    int SoundVolumeEventGameInPercent() const { return fSoundVolumeEventGameInPercent; }
    void SetSoundVolumeEventGameInPercent(int AValue);
    bool MixFonSound() const { return fMixFonSound; }
    void SetMixFonSound(bool AValue) { fMixFonSound = AValue; }
    bool MixFonInGameSound() const { return fMixFonInGameSound; }
    void SetMixFonInGameSound(bool AValue) { fMixFonInGameSound = AValue; }
    bool SoundAutoPlay() const { return fSoundAutoPlay; }
    void SetSoundAutoPlay(bool AValue) { fSoundAutoPlay = AValue; }

    QString StatisticCompanyName() const { return fStatisticCompanyName; }
    void SetStatisticCompanyName(const QString &AValue) { fStatisticCompanyName = AValue; }
    QString StatisticCompanySite() const { return fStatisticCompanySite; }
    void SetStatisticCompanySite(const QString &AValue) { fStatisticCompanySite = AValue; }
    QString StatisticCompanyPhone() const { return fStatisticCompanyPhone; }
    void SetStatisticCompanyPhone(const QString &AValue) { fStatisticCompanyPhone = AValue; }
    QString StatisticCompanyLogo_Header() const { return fStatisticCompanyLogo_Header; }
    void SetStatisticCompanyLogo_Header(const QString &AValue) { fStatisticCompanyLogo_Header = AValue; }
    QString StatisticCompanyLogo_Bottom() const { return fStatisticCompanyLogo_Bottom; }
    void SetStatisticCompanyLogo_Bottom(const QString &AValue) { fStatisticCompanyLogo_Bottom = AValue; }

    TTLXRankCalcType CalculationRankType() const { return fCalculationRankType; }
    void SetCalculationRankType(TTLXRankCalcType AValue) { fCalculationRankType = AValue; }

    // The stored name of player 1..127, or the active language's default
    // name when none is stored; either way at most 16 characters.
    QString GetPlayerName(int APlayerID) const;
    // Stores the name unchanged (identifiers outside 1..127 are ignored).
    void SetPlayerName(int APlayerID, const QString &Value);
    void SetDefaultPlayerNames();

    static constexpr int MaxPlayerNameLength = 16;
    static constexpr int MaxSoundEntries = 200;

private:
    void WriteProfile(TMemIniFileSave &AIni) const;

    TRect fAppBounds;
    bool fWindowMaximized = true;
    int ftvout_server_port = 35690;
    bool ftvout_show_timer = true;
    bool ftvout_auto_connect = false;
    int ftvout_TimeChanegPlayerBlock = 5;
    int fSoundVolumeFonInPercent = 50;
    int fSoundVolumeFonGameInPercent = 50;
    int fSoundVolumeEventGameInPercent = 50;
    bool fMixFonSound = false;
    bool fMixFonInGameSound = false;
    bool fSoundAutoPlay = false;
    QString fStatisticCompanyName;
    QString fStatisticCompanySite;
    QString fStatisticCompanyPhone;
    QString fStatisticCompanyLogo_Header;
    QString fStatisticCompanyLogo_Bottom;
    std::array<QString, MaxPlayerId> FPlayerNames_Current; // index id - 1
    TTLXRankCalcType fCalculationRankType = rctSport;
    // The entries as read, written back when no sound manager is there.
    QList<TSoundListEntry> fReadSoundEntries;
};

// The file is read by the outside fiscal log manager program too, so the
// password stays a plain value; the file is written readable by its owner
// only, and the password is never logged.
class TFiscalSettingManager : public TSettingManagerCustom
{
public:
    TFiscalSettingManager(); // GetExeDir() + "FiscalStatisticServerManager/FiscalConfig.ini"

    bool SaveSetting() override;
    void LoadSetting() override;

    QString FiscalStatisticServerLogin() const { return fFiscalStatisticServerLogin; }
    void SetFiscalStatisticServerLogin(const QString &AValue) { fFiscalStatisticServerLogin = AValue; }
    QString FiscalStatisticServerPassword() const { return fFiscalStatisticServerPassword; }
    void SetFiscalStatisticServerPassword(const QString &AValue) { fFiscalStatisticServerPassword = AValue; }
    QString FiscalStatisticSystemLanguage() const { return fFiscalStatisticSystemLanguage; }
    void SetFiscalStatisticSystemLanguage(const QString &AValue) { fFiscalStatisticSystemLanguage = AValue; }

private:
    QString fFiscalStatisticServerLogin;
    QString fFiscalStatisticServerPassword;
    QString fFiscalStatisticSystemLanguage = QStringLiteral("ENG");
};

// Singletons: made on the first call, which also loads them.
TAppSettingManager *GetAppSettingManager();
TProfileSettingManager *GetProfileSettingManager();
TFiscalSettingManager *GetFiscalSettingManager();
// Frees the three, in the order application, profile, fiscal, without saving.
void FreeSettingManagers();

// Splits a sound list entry at "|"; double quotes group as in the old
// platform's delimited text, but a blank is part of its item, so a file
// name with blanks survives.
QStringList SplitSoundListEntry(const QString &AText);

} // namespace tlx

/*
 * Loads three settings files into typed fields and writes them back. The base constructor reads a
 * file into fMemIniFile, LoadSetting() copies values from that reader into the fields, and
 * SaveSetting() builds a complete new file from the fields and hands it to WriteFile(). The three
 * managers sit behind pointers that are filled on the first Get call and cleared by
 * FreeSettingManagers(). The profile also trades sound entries with the sound manager through a
 * registered provider, both when loading and when saving.
 */
#include "foundation/settings_manager.h"

#include "foundation/log_files.h"
#include "foundation/translate_language.h"

#include <QDir>
#include <QFileInfo>

namespace tlx {

namespace {

// LoadSetting() passes these as fallbacks for [Reports]. The matching members start empty, so the
// company getters return empty text until the profile is loaded.
const QString kDefaultLogo = QStringLiteral("<default>");
const QString kDefaultCompanyName = QStringLiteral("Laser Tag Club");
const QString kDefaultCompanySite = QStringLiteral("www.example.com");
const QString kDefaultCompanyPhone = QStringLiteral("+123456789");

// A static inside a function is built on the first call, so the provider can be registered without
// regard to the initialisation order of other files. Until then the std::function is empty and
// must be tested before it is called, as the profile does.
TSoundFileAssignmentProvider &SoundProvider()
{
    static TSoundFileAssignmentProvider provider;
    return provider;
}

// A null pointer means "not made yet"; the Get functions test for it. The struct owns the objects
// but has no destructor, so they are freed only by FreeSettingManagers().
struct TSettingManagers
{
    TAppSettingManager *App = nullptr;
    TProfileSettingManager *Profile = nullptr;
    TFiscalSettingManager *Fiscal = nullptr;
};

TSettingManagers &Managers()
{
    static TSettingManagers managers;
    return managers;
}

int ClampPercent(int AValue)
{
    return AValue > 100 ? 100 : (AValue < 0 ? 0 : AValue);
}

QString Latin(const char *AText)
{
    return QString::fromLatin1(AText);
}

} // namespace

// ---------------------------------------------------------------------------

TSettingManagerCustom::TSettingManagerCustom(const QString &AFileName)
    : fMemIniFile(std::make_unique<TMemIniFileLoad>(AFileName))
    , fFileName(AFileName)
{
    // The branches exclude each other, so one file gives at most one warning. Only the first case,
    // a failed load, also blocks later saves in WriteFile(); a missing or empty file may be
    // written.
    if (fMemIniFile->LoadFailed())
        GetLogFile()->WriteWarning(QStringLiteral("Settings file \"%1\" could not be read (%2); defaults are used")
                                       .arg(fFileName, fMemIniFile->LoadError()));
    else if (!QFileInfo::exists(fFileName))
        GetLogFile()->WriteWarning(QStringLiteral("Settings file \"%1\" not found; defaults are used").arg(fFileName));
    // The program never writes a settings file without sections: such a
    // file was cut short or damaged, and the operator should hear of it.
    else if (!fMemIniFile->HasSections())
        GetLogFile()->WriteWarning(QStringLiteral("Settings file \"%1\" holds no settings; defaults are used").arg(fFileName));
}

TSettingManagerCustom::~TSettingManagerCustom() = default;

// The reader is made once, in the constructor, so a failed load makes every save of this manager
// fail until the manager is made anew. The error text is cleared first, which leaves ErrorString()
// empty after a successful save.
bool TSettingManagerCustom::WriteFile(TMemIniFileSave &AIni)
{
    fErrorString.clear();
    if (fMemIniFile->LoadFailed()) {
        fErrorString = QStringLiteral("the file could not be read at start and is kept as it is");
    } else if (AIni.UpdateFile()) {
        return true;
    } else {
        fErrorString = AIni.ErrorString();
    }
    GetLogFile()->WriteError(QStringLiteral("Settings file \"%1\" not saved: %2").arg(fFileName, fErrorString));
    return false;
}

// ---------------------------------------------------------------------------

TAppSettingManager::TAppSettingManager()
    : TSettingManagerCustom(GetExeDir() + QStringLiteral("config.ini"))
{
}

void TAppSettingManager::LoadSetting()
{
    const QString text = fMemIniFile->ReadString(QStringLiteral("Config_Server"), QStringLiteral("version_type"), QString());
    // Set before the search so that a missing or unknown version_type ends as AptTulex instead of
    // keeping an earlier value.
    fAppType = AptTulex;
    for (int t = 0; t < AppTypeCount; ++t)
        if (text.compare(Latin(AppTypeNames[t]), Qt::CaseInsensitive) == 0)
            fAppType = static_cast<TAppType>(t);
    const QString logs = QStringLiteral("ProtocolLogs");
    fProtoLogsMaxTotalSizeMB =
        fMemIniFile->ReadInteger(logs, QStringLiteral("MaxTotalSizeMB"), cDefaultProtoLogsMaxTotalSizeMB);
    // The two limits differ: a total of 0 is replaced by 8192, while a free space of 0 is accepted
    // and only a negative one is replaced by 1024.
    if (fProtoLogsMaxTotalSizeMB < 1)
        fProtoLogsMaxTotalSizeMB = cDefaultProtoLogsMaxTotalSizeMB;
    fProtoLogsMinFreeDiskSpaceMB =
        fMemIniFile->ReadInteger(logs, QStringLiteral("MinFreeDiskSpaceMB"), cDefaultProtoLogsMinFreeDiskSpaceMB);
    if (fProtoLogsMinFreeDiskSpaceMB < 0)
        fProtoLogsMinFreeDiskSpaceMB = cDefaultProtoLogsMinFreeDiskSpaceMB;
}

bool TAppSettingManager::SaveSetting()
{
    TMemIniFileSave ini(fFileName);
    ini.BeginSection(QStringLiteral("Config_Server"));
    ini.WriteComment(QStringLiteral("\"%1\" or \"%2\"").arg(Latin(AppTypeNames[AptTulex]), Latin(AppTypeNames[AptNoTulex])));
    ini.WriteString(QStringLiteral("version_type"), Latin(AppTypeNames[fAppType]));
    ini.EndSection();
    ini.BeginSection(QStringLiteral("ProtocolLogs"));
    ini.WriteComment(QStringLiteral("All protocol logs together, in MB; the oldest are deleted first (Default - %1)")
                         .arg(cDefaultProtoLogsMaxTotalSizeMB));
    ini.WriteInteger(QStringLiteral("MaxTotalSizeMB"), fProtoLogsMaxTotalSizeMB);
    ini.WriteComment(QStringLiteral("Free disk space kept for the statistics and the fiscal log, in MB (Default - %1)")
                         .arg(cDefaultProtoLogsMinFreeDiskSpaceMB));
    ini.WriteInteger(QStringLiteral("MinFreeDiskSpaceMB"), fProtoLogsMinFreeDiskSpaceMB);
    ini.EndSection();
    return WriteFile(ini);
}

// ---------------------------------------------------------------------------

void SetSoundFileAssignmentProvider(TSoundFileAssignmentProvider AProvider)
{
    SoundProvider() = std::move(AProvider);
}

// Walks the text once, with "quoted" telling whether a "|" separates or belongs to the item. The
// text a|"b|c"|d gives a, b|c and d. Empty text gives no items at all, whereas a lone "|" gives
// two empty ones. A quote that is never closed makes the rest of the text one item.
QStringList SplitSoundListEntry(const QString &AText)
{
    QStringList items;
    if (AText.isEmpty())
        return items;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == u'"') {
            // A doubled quote inside quotes stands for one quote.
            if (quoted && i + 1 < AText.size() && AText.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u'|' && !quoted) {
            items.append(TrimIni(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item has no separator behind it, so it is added here. This also makes "a|b|" three
    // items, the last one empty.
    items.append(TrimIni(current));
    return items;
}

TProfileSettingManager::TProfileSettingManager()
    : TSettingManagerCustom(GetExeDir() + QStringLiteral("tulex.conf"))
{
    SetDefaultPlayerNames();
}

void TProfileSettingManager::SetSoundVolumeFonInPercent(int AValue)
{
    fSoundVolumeFonInPercent = ClampPercent(AValue);
}

void TProfileSettingManager::SetSoundVolumeFonGameInPercent(int AValue)
{
    fSoundVolumeFonGameInPercent = ClampPercent(AValue);
}

void TProfileSettingManager::SetSoundVolumeEventGameInPercent(int AValue)
{
    fSoundVolumeEventGameInPercent = ClampPercent(AValue);
}

// An empty stored name counts as none. An identifier outside the range skips the array and goes to
// the language object as it is, so that object decides what name it gets.
QString TProfileSettingManager::GetPlayerName(int APlayerID) const
{
    QString name;
    if (APlayerID >= 1 && APlayerID <= MaxPlayerId)
        name = FPlayerNames_Current[APlayerID - 1];
    if (name.isEmpty())
        name = GetManagerLanguage()->ActiveLang()->GetDefaultPlayerNames(APlayerID);
    return name.left(MaxPlayerNameLength);
}

// An empty Value brings back the language's default name and drops the key from the next save. A
// name of 20 characters is held and written whole; GetPlayerName() and the next load cut it to 16.
void TProfileSettingManager::SetPlayerName(int APlayerID, const QString &Value)
{
    if (APlayerID >= 1 && APlayerID <= MaxPlayerId)
        FPlayerNames_Current[APlayerID - 1] = Value;
}

void TProfileSettingManager::SetDefaultPlayerNames()
{
    for (QString &name : FPlayerNames_Current)
        name.clear();
}

// Reads the copy held in fMemIniFile, not the disk. A save does not refresh that copy, so a second
// call returns the fields to their values at creation, even after a successful SaveSetting(). It
// also assigns the sound files again.
void TProfileSettingManager::LoadSetting()
{
    const TMemIniFileLoad &ini = *fMemIniFile;
    fLanguage = 1;
    const QString code = ini.ReadString(QStringLiteral("Test"), QStringLiteral("Language"), QStringLiteral("RUS"));
    // An unknown code matches nothing and leaves language 1, set above; a missing key reads as
    // "RUS".
    for (int id = MinLanguageId; id <= MaxLanguageId; ++id)
        if (code.compare(Latin(LanguageCodes[id]), Qt::CaseInsensitive) == 0)
            fLanguage = id;
    // A profile edited by hand may name Italian by its usual code; it is
    // written back as our own.
    if (code.compare(QLatin1String("ITA"), Qt::CaseInsensitive) == 0)
        fLanguage = 6;

    fWindowMaximized = ini.ReadBool(QStringLiteral("WindowParams"), QStringLiteral("Maximized"), true);
    fAppBounds = TextToRect(ini.ReadString(QStringLiteral("WindowParams"), QStringLiteral("Bounds"), QString()));

    ftvout_server_port = ini.ReadInteger(QStringLiteral("TVOut"), QStringLiteral("server_port"), 35690);
    ftvout_show_timer = ini.ReadBool(QStringLiteral("TVOut"), QStringLiteral("show_timer"), true);
    ftvout_auto_connect = ini.ReadBool(QStringLiteral("TVOut"), QStringLiteral("auto_connect"), false);
    ftvout_TimeChanegPlayerBlock = ini.ReadInteger(QStringLiteral("TVOut"), QStringLiteral("TimeChanegPlayerBlock"), 5);

    // Sound files: handed to the sound manager, which knows the slots.
    fReadSoundEntries.clear();
    // The provider may be unset or may return null; both give null here and choose the path that
    // keeps the entries as text. The volumes, reports and player names are not loaded yet when the
    // sound manager is reached from here.
    ISoundFileAssignment *sounds = SoundProvider() ? SoundProvider()() : nullptr;
    // Entries are looked up by number, so gaps are allowed: Sound1 and Sound7 are both found with
    // nothing between them.
    for (int n = 1; n <= MaxSoundEntries; ++n) {
        const QString key = QStringLiteral("Sound") + QString::number(n);
        if (!ini.ValueExists(QStringLiteral("SoundList"), key))
            continue;
        const QString text = ini.ReadString(QStringLiteral("SoundList"), key, QString());
        QStringList items = SplitSoundListEntry(text);
        // An unquoted "|" in a file name makes a fourth item, and such an entry is neither
        // assigned nor kept. A shorter one, such as "group|slot", is padded with an empty file
        // name so that at(2) below is valid.
        if (items.size() > 3)
            continue;
        while (items.size() < 3)
            items.append(QString());
        if (sounds) {
            sounds->AssignSoundFile(items.at(0), items.at(1), items.at(2));
        } else if (!items.at(0).isEmpty() && !items.at(1).isEmpty()) {
            // Keeps the text as read, not the split items, so quotes and blanks go back to the
            // file unchanged under the same number.
            fReadSoundEntries.append({n, text});
        }
    }
    if (sounds)
        sounds->UpdateSoundFiles();

    // The volumes go through their setters for the clamping: 250 in the file becomes 100 and -5
    // becomes 0.
    SetSoundVolumeFonInPercent(ini.ReadInteger(QStringLiteral("SoundParam"), QStringLiteral("SoundVolumeFonInPercent"), 50));
    SetSoundVolumeFonGameInPercent(ini.ReadInteger(QStringLiteral("SoundParam"), QStringLiteral("SoundVolumeFonGameInPercent"), 50));
    SetSoundVolumeEventGameInPercent(ini.ReadInteger(QStringLiteral("SoundParam"), QStringLiteral("SoundVolumeEventGameInPercent"), 50));
    fMixFonSound = ini.ReadBool(QStringLiteral("SoundParam"), QStringLiteral("MixFonSound"), false);
    fMixFonInGameSound = ini.ReadBool(QStringLiteral("SoundParam"), QStringLiteral("MixFonInGameSound"), false);
    fSoundAutoPlay = ini.ReadBool(QStringLiteral("SoundParam"), QStringLiteral("SoundAutoPlay"), false);

    fStatisticCompanyName = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanyName"), kDefaultCompanyName);
    fStatisticCompanySite = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanySite"), kDefaultCompanySite);
    fStatisticCompanyPhone = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanyPhone"), kDefaultCompanyPhone);
    fStatisticCompanyLogo_Header = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanyLogo_Header"), kDefaultLogo);
    fStatisticCompanyLogo_Bottom = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanyLogo_Bottom"), kDefaultLogo);

    // Only 1 selects rctValue; every other number reads as rctSport.
    fCalculationRankType = ini.ReadInteger(QStringLiteral("CalculationRank"), QStringLiteral("CalculationRankType"), 0) == 1
        ? rctValue : rctSport;

    for (int n = 1; n <= MaxPlayerId; ++n)
        FPlayerNames_Current[n - 1] = ini.ReadString(QStringLiteral("PlayerName"), QStringLiteral("PlayerID") + QString::number(n), QString())
                                          .left(MaxPlayerNameLength);
}

// The file is built from the fields alone, so a key not written here is lost at the next save. A
// new setting therefore needs its line both here and in LoadSetting(), with the same section and
// key.
void TProfileSettingManager::WriteProfile(TMemIniFileSave &AIni) const
{
    QStringList codes;
    for (int id = MinLanguageId; id <= MaxLanguageId; ++id)
        codes.append(Latin(LanguageCodes[id]));
    // fLanguage is a public field that any caller can set, and it is used as an array index below.
    // A value outside the range is written as the first language; the field itself stays as it is.
    const int language = (fLanguage >= MinLanguageId && fLanguage <= MaxLanguageId) ? fLanguage : MinLanguageId;
    const QString yesNo = QStringLiteral("1 - yes, 0 - no");
    const QString percent = QStringLiteral("Value in percent 1..100%");

    AIni.BeginSection(QStringLiteral("Test"));
    AIni.WriteComment(codes.join(QStringLiteral(", ")));
    AIni.WriteString(QStringLiteral("Language"), Latin(LanguageCodes[language]));
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("WindowParams"));
    AIni.WriteComment(yesNo);
    AIni.WriteBool(QStringLiteral("Maximized"), fWindowMaximized);
    AIni.WriteComment(QStringLiteral("[Left, Top, Right, Bottom]"));
    AIni.WriteString(QStringLiteral("Bounds"), RectToText(fAppBounds));
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("TVOut"));
    AIni.WriteComment(QStringLiteral("port number (Default - 35690)"));
    AIni.WriteInteger(QStringLiteral("server_port"), ftvout_server_port);
    AIni.WriteComment(yesNo);
    AIni.WriteBool(QStringLiteral("show_timer"), ftvout_show_timer);
    AIni.WriteComment(yesNo);
    AIni.WriteBool(QStringLiteral("auto_connect"), ftvout_auto_connect);
    AIni.WriteComment(QStringLiteral("Time chaneg player block"));
    AIni.WriteInteger(QStringLiteral("TimeChanegPlayerBlock"), ftvout_TimeChanegPlayerBlock);
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("SoundList"));
    AIni.WriteComment(QStringLiteral("Sound info"));
    ISoundFileAssignment *sounds = SoundProvider() ? SoundProvider()() : nullptr;
    // With a sound manager its current list replaces whatever was read. Each entry keeps its own
    // position as the key number, so the numbers in the file may have gaps.
    const QList<TSoundListEntry> entries = sounds ? sounds->SoundListEntries() : fReadSoundEntries;
    for (const TSoundListEntry &e : entries)
        AIni.WriteString(QStringLiteral("Sound") + QString::number(e.Position), e.Text);
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("SoundParam"));
    AIni.WriteComment(percent);
    AIni.WriteInteger(QStringLiteral("SoundVolumeFonInPercent"), fSoundVolumeFonInPercent);
    AIni.WriteComment(percent);
    AIni.WriteInteger(QStringLiteral("SoundVolumeFonGameInPercent"), fSoundVolumeFonGameInPercent);
    AIni.WriteComment(percent);
    AIni.WriteInteger(QStringLiteral("SoundVolumeEventGameInPercent"), fSoundVolumeEventGameInPercent);
    AIni.WriteComment(QStringLiteral("MixFonSoundValue on - 1, off - 0"));
    AIni.WriteBool(QStringLiteral("MixFonSound"), fMixFonSound);
    AIni.WriteComment(QStringLiteral("MixFonInGameSoundValue on - 1, off - 0"));
    AIni.WriteBool(QStringLiteral("MixFonInGameSound"), fMixFonInGameSound);
    AIni.WriteComment(QStringLiteral("AutoPlayValue on - 1, off - 0"));
    AIni.WriteBool(QStringLiteral("SoundAutoPlay"), fSoundAutoPlay);
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("Reports"));
    AIni.WriteString(QStringLiteral("StatisticCompanyName"), fStatisticCompanyName);
    AIni.WriteString(QStringLiteral("StatisticCompanySite"), fStatisticCompanySite);
    AIni.WriteString(QStringLiteral("StatisticCompanyPhone"), fStatisticCompanyPhone);
    AIni.WriteString(QStringLiteral("StatisticCompanyLogo_Header"), fStatisticCompanyLogo_Header);
    AIni.WriteString(QStringLiteral("StatisticCompanyLogo_Bottom"), fStatisticCompanyLogo_Bottom);
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("CalculationRank"));
    AIni.WriteComment(QStringLiteral("CalculationRankType SportType - 0, ValueType - 1"));
    // Spelled out as 1 and 0, matching the test in LoadSetting(), so the file does not depend on
    // the enum's own values.
    AIni.WriteInteger(QStringLiteral("CalculationRankType"), fCalculationRankType == rctValue ? 1 : 0);
    AIni.EndSection();

    AIni.BeginSection(QStringLiteral("PlayerName"));
    // Names left empty are not written, so those players keep following the active language
    // instead of being fixed to one language's default.
    for (int n = 1; n <= MaxPlayerId; ++n)
        if (!FPlayerNames_Current[n - 1].isEmpty())
            AIni.WriteString(QStringLiteral("PlayerID") + QString::number(n), FPlayerNames_Current[n - 1]);
    AIni.EndSection();
}

bool TProfileSettingManager::SaveSetting()
{
    TMemIniFileSave ini(fFileName);
    WriteProfile(ini);
    return WriteFile(ini);
}

bool TProfileSettingManager::SaveSoundFilesPath()
{
    return SaveSetting();
}

// ---------------------------------------------------------------------------

TFiscalSettingManager::TFiscalSettingManager()
    : TSettingManagerCustom(GetExeDir() + QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini"))
{
}

void TFiscalSettingManager::LoadSetting()
{
    fFiscalStatisticServerLogin = fMemIniFile->ReadString(QStringLiteral("Fiscal"), QStringLiteral("Login"), QString());
    fFiscalStatisticServerPassword = fMemIniFile->ReadString(QStringLiteral("Fiscal"), QStringLiteral("Password"), QString());
    fFiscalStatisticSystemLanguage = fMemIniFile->ReadString(QStringLiteral("LanguageSystem"), QStringLiteral("Language"), QStringLiteral("ENG"));
}

bool TFiscalSettingManager::SaveSetting()
{
    // A fresh install has no folder for the file yet; a folder that cannot
    // be made fails the write, which says why.
    QDir().mkpath(QFileInfo(fFileName).absolutePath());
    TMemIniFileSave ini(fFileName);
    // The password is written as plain text below, so the permissions are set on the writer before
    // WriteFile() puts the file in place.
    ini.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.BeginSection(QStringLiteral("Fiscal"));
    ini.WriteString(QStringLiteral("Login"), fFiscalStatisticServerLogin);
    ini.WriteString(QStringLiteral("Password"), fFiscalStatisticServerPassword);
    ini.BeginSection(QStringLiteral("LanguageSystem"));
    ini.WriteString(QStringLiteral("Language"), fFiscalStatisticSystemLanguage);
    ini.EndSection();
    return WriteFile(ini);
}

// ---------------------------------------------------------------------------

TAppSettingManager *GetAppSettingManager()
{
    TSettingManagers &m = Managers();
    if (!m.App) {
        m.App = new TAppSettingManager();
        m.App->LoadSetting();
    }
    return m.App;
}

TProfileSettingManager *GetProfileSettingManager()
{
    TSettingManagers &m = Managers();
    if (!m.Profile) {
        // The pointer is stored before LoadSetting() runs. Loading calls out to the sound
        // provider, and a call back to this function from there gets this same, partly loaded
        // object instead of starting a second load without end.
        m.Profile = new TProfileSettingManager();
        m.Profile->LoadSetting();
    }
    return m.Profile;
}

TFiscalSettingManager *GetFiscalSettingManager()
{
    TSettingManagers &m = Managers();
    if (!m.Fiscal) {
        m.Fiscal = new TFiscalSettingManager();
        m.Fiscal->LoadSetting();
    }
    return m.Fiscal;
}

// Pointers handed out earlier are invalid afterwards. Clearing each pointer lets a later Get call
// make a new manager, which reads its file from the disk again; a manager that was never used is
// null, and deleting null does nothing.
void FreeSettingManagers()
{
    TSettingManagers &m = Managers();
    delete m.App;
    m.App = nullptr;
    delete m.Profile;
    m.Profile = nullptr;
    delete m.Fiscal;
    m.Fiscal = nullptr;
}

} // namespace tlx

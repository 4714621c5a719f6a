/*
 * Keeps the game scenarios in memory and converts each one to and from its ini file. The manager
 * holds a list of shared scenarios: a directory load creates one per matching file and reads only
 * its name, and a later full load fills in the remaining settings. A scenario reads and writes its
 * own general, team and device values, then passes the same ini object to its parameter lists,
 * score weights and end conditions. Small tables and text helpers keep reading and writing on the
 * same keys and formats. A file name must be set before a scenario is loaded, because without one
 * it counts as the built-in default and loading does nothing.
 */
#include "game/scenariy_manager.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/complect_params.h"
#include "game/condition_end_game.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tlx {

namespace {
const QString StatistikaEffectSection = QStringLiteral("StatistikaEffect");

// Key, field and reading default, in file order.
struct TEffectKey
{
    // Matched as it stands against the file, so changing the text cuts off values already saved
    // under the old key.
    const char *Key;
    // A pointer to member, which lets one loop reach a different weight in each row.
    int TScenariyStatistikaEffectParams::*Field;
    int ReadDefault;
};

// The single list behind Assign, Load and Save: a weight without a row here is neither copied,
// read nor written. The last column applies only to a key absent from the file and is separate
// from the member's initial value; ScoreOnFrag starts at 0 in a new object but becomes 1 when a
// file lacks its key.
const TEffectKey EffectKeys[] = {
    {"balli_nanes_yron", &TScenariyStatistikaEffectParams::balli_nanes_yron, 1},
    {"balli_polyh_yron", &TScenariyStatistikaEffectParams::balli_polyh_yron, 0},
    {"balli_vistrel", &TScenariyStatistikaEffectParams::balli_vistrel, 0},
    {"balli_porageniya", &TScenariyStatistikaEffectParams::balli_porageniya, 0},
    {"balli_zaxvat_KT", &TScenariyStatistikaEffectParams::balli_zaxvat_KT, 2},
    {"balli_zaxvat_Dravik", &TScenariyStatistikaEffectParams::balli_zaxvat_Dravik, 2},
    {"balli_popadaniy_Base", &TScenariyStatistikaEffectParams::balli_popadaniy_Base, 2},
    {"Score_on_frag", &TScenariyStatistikaEffectParams::ScoreOnFrag, 1},
    // The blank before "_my_team" is what existing files hold.
    {"Score_on_shot_player _my_team", &TScenariyStatistikaEffectParams::ScoreOnShotPlayerMyTeam, -1},
    {"Deleavery_Flag_Point", &TScenariyStatistikaEffectParams::DeleaveryFlagPoint, 1},
    {"Capture_Flag_Point", &TScenariyStatistikaEffectParams::CaptureFlagPoint, 1},
    {"Lose_Flag_Point", &TScenariyStatistikaEffectParams::LoseFlagPoint, -1},
};
} // namespace

void TScenariyStatistikaEffectParams::Assign(const TScenariyStatistikaEffectParams &Source)
{
    // The member access k.Field binds tighter than the ->* and .* operators, so no parentheses are
    // needed. FScenariy has no row in the table and therefore keeps pointing at this object's own
    // scenario.
    for (const TEffectKey &k : EffectKeys)
        this->*k.Field = Source.*k.Field;
}

void TScenariyStatistikaEffectParams::Load(const TMemIniFileLoad &AIni)
{
    // Every weight is overwritten, either from the file or with its reading default, so nothing of
    // the previous values survives a load.
    for (const TEffectKey &k : EffectKeys)
        this->*k.Field = AIni.ReadInteger(StatistikaEffectSection, QString::fromLatin1(k.Key), k.ReadDefault);
}

void TScenariyStatistikaEffectParams::Save(TMemIniFileSave &AIni) const
{
    for (const TEffectKey &k : EffectKeys)
        AIni.WriteInteger(QString::fromLatin1(k.Key), this->*k.Field);
}

// ---- TScenariy ------------------------------------------------------------------

namespace {

const QString GeneralSection = QStringLiteral("General");
const QString TypeGameSection = QStringLiteral("TypeGame");
const QString DevicesSection = QStringLiteral("Devices");

// The position of a text is the value of its TTypeComplectSetting: "Command" is at 1, which is
// tcsCommand. Loading casts the index to the enum and saving indexes with the enum, so both must
// be changed together.
const char *const TypeComplectSettingTexts[] = {"General", "Command", "Individual"};

// Ties a team to the two keys it has in the section "General".
struct TTeamKeys
{
    TTLXCommandType Team;
    const char *ActiveKey;
    const char *NameKey;
};

// LoadAll and SaveScenariy pair these rows by index with local arrays of the name fields in the
// order red, blue, yellow, green. Swapping the first two rows alone would store the red name under
// "CommandBlueName".
const TTeamKeys TeamKeys[] = {
    {CtRed, "CommandRedActive", "CommandRedName"},
    {CtBlue, "CommandBlueActive", "CommandBlueName"},
    {CtYellow, "CommandYellowActive", "CommandYellowName"},
    {CtGreen, "CommandGreenActive", "CommandGreenName"},
};

// The file's name without its last extension.
QString NameOfFile(const QString &AFileName) { return QFileInfo(AFileName).completeBaseName(); }

// A string list's comma text: entries joined by ",", quoted when they hold
// a blank, a comma or a quote.
QString ToCommaText(const QStringList &AItems)
{
    QStringList out;
    for (const QString &item : AItems) {
        // Quotes inside an entry are doubled before the outer pair is added, so FromCommaText can
        // tell them from the closing one: the entry a "b" is written as "a ""b""".
        if (item.contains(u' ') || item.contains(u',') || item.contains(u'"'))
            out << u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            out << item;
    }
    return out.join(u',');
}

// The entries of a comma text: separated by commas or blanks, a quoted
// entry taken whole (a doubled quote inside it is one quote).
QStringList FromCommaText(const QString &AText)
{
    // Worked example: the text Red, "a ""b""" gives the two entries Red and a "b". An empty text
    // gives an empty list.
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = AText.size();
    while (i < n) {
        // Runs of separators are skipped as one, so "QV1,,QV2" gives two entries and no empty one
        // between them. Any character up to the blank counts as a separator, tabs and line ends
        // included.
        while (i < n && (AText.at(i) == u',' || AText.at(i).unicode() <= u' '))
            ++i;
        // Only separators were left, as after a trailing comma; stopping here avoids adding an
        // empty entry.
        if (i >= n)
            break;
        QString item;
        if (AText.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (AText.at(i) == u'"') {
                    // A doubled quote is tested before the closing one; in the other order the
                    // first half of the pair would end the entry early. Without a closing quote
                    // the entry runs to the end of the text.
                    if (i + 1 < n && AText.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText.at(i++);
            }
        } else {
            // The current character is known not to be a separator, so at least one character is
            // consumed and the outer loop cannot stall.
            while (i < n && AText.at(i) != u',' && AText.at(i).unicode() > u' ')
                item += AText.at(i++);
        }
        items << item;
    }
    return items;
}

// Compares whole entries without regard to case, so "qv1" matches "QV1" while "QV10" does not.
bool ListHas(const QStringList &AItems, const QString &AName)
{
    return std::any_of(AItems.begin(), AItems.end(),
                       [&](const QString &item) { return item.compare(AName, Qt::CaseInsensitive) == 0; });
}

// Walks the teams from CtRed to CtGreen, so the text has a fixed order whatever order the teams
// were included in. The enum value also indexes CommandTypeNames.
QString TeamsToText(TTLXCommandTypeSet ATeams)
{
    QStringList names;
    for (int t = CtRed; t <= CtGreen; ++t)
        if (ATeams.Contains(TTLXCommandType(t)))
            names << QString::fromLatin1(CommandTypeNames[t]);
    return ToCommaText(names);
}

// Looks up each known team name in the list instead of interpreting the entries. Unknown entries
// are thus ignored, repeated ones have no further effect, and an empty text gives an empty set.
TTLXCommandTypeSet TextToTeams(const QString &AText)
{
    const QStringList items = FromCommaText(AText);
    TTLXCommandTypeSet teams;
    for (int t = CtRed; t <= CtGreen; ++t)
        if (ListHas(items, QString::fromLatin1(CommandTypeNames[t])))
            teams.Include(TTLXCommandType(t));
    return teams;
}

// The set type supplies the range of device numbers through Low and High. With the kind "QV" and
// devices 1 and 3 in the set, the result is "QV1,QV3".
template <class S>
QString DevicesToText(S ADevices, const char *AKind)
{
    QStringList names;
    for (int id = S::Low; id <= S::High; ++id)
        if (ADevices.Contains(id))
            names << QString::fromLatin1(AKind) + QString::number(id);
    return ToCommaText(names);
}

// The reverse of DevicesToText, and it needs the same kind text to find anything. Numbers outside
// Low to High are never looked up, so such entries in a file are dropped.
template <class S>
S TextToDevices(const QString &AText, const char *AKind)
{
    const QStringList items = FromCommaText(AText);
    S devices;
    for (int id = S::Low; id <= S::High; ++id)
        if (ListHas(items, QString::fromLatin1(AKind) + QString::number(id)))
            devices.Include(id);
    return devices;
}

} // namespace

// The parts that receive this get it while the scenario is still being constructed. The score
// weights keep it as their back reference, which is why a scenario must stay at one address;
// Assign therefore copies into the existing parts and never replaces them.
TScenariy::TScenariy()
    : FComplectParams(std::make_unique<TComplectParamsList>(this))
    , FScenariyStatistikaEffectParams(std::make_unique<TScenariyStatistikaEffectParams>(this))
    , FDravikParamsList(std::make_unique<TDravikParamsList>(this))
    , FKTKelmoParamsList(std::make_unique<TKTKelmoParamsList>(this))
    , FQVParamsList(std::make_unique<TQVParamsList>(this))
    , FConditionEndGameList(std::make_unique<TConditionEndGameList>())
{
}

TScenariy::TScenariy(const QString &AFileName)
    : TScenariy()
{
    // The file name has to come first: the empty name passed next is replaced by one derived from
    // it. For "Scenarios/night.v2.scna" the scenario is called "night.v2".
    SetFileName(AFileName);
    SetScenariyName(QString());
}

// Defined here rather than in the header, where the parameter lists are only forward declared:
// unique_ptr needs the complete types to delete them.
TScenariy::~TScenariy() = default;

void TScenariy::SetFileName(const QString &AFileName)
{
    FFileName = AFileName;
    FScenariyType = stUserScenariy;
}

void TScenariy::SetScenariyName(const QString &AName)
{
    FScenariyName = AName.isEmpty() ? NameOfFile(FFileName) : AName;
}

void TScenariy::SetCommandActive(TTLXCommandType ACommandType, bool AValue)
{
    if (AValue)
        FActiveCommands.Include(ACommandType);
    else
        FActiveCommands.Exclude(ACommandType);
}

// Changes one device in the set. The overload taking only a bool switches the whole kind and
// leaves this set alone, so the two states are independent.
void TScenariy::SetScenariyKTKelmoActive(int AID, bool AValue)
{
    AValue ? FKTKelmoDevices.Include(AID) : FKTKelmoDevices.Exclude(AID);
}

void TScenariy::SetScenariyQVActive(int AID, bool AValue)
{
    AValue ? FQVDevices.Include(AID) : FQVDevices.Exclude(AID);
}

void TScenariy::SetScenariyDravikActive(int AID, bool AValue)
{
    AValue ? FDravikDevices.Include(AID) : FDravikDevices.Exclude(AID);
}

// Individual sets are looked up by the kit's own number, while the shared ones use reserved
// numbers: 0 for the general set and -1 to -4 for the teams. The result refers to a set held by
// this scenario, so changes through it change the scenario, even though the method is const.
TComplectParams &TScenariy::ActiveComplectParamForPlayerID(int APlayerID, TTLXCommandType ACommandType) const
{
    TComplectParams *set = nullptr;
    switch (FScenariyTypeComplectSetting) {
    case tcsCommand:
        switch (ACommandType) {
        case CtRed: set = &FComplectParams->GetComplectParams(-1); break;
        case CtBlue: set = &FComplectParams->GetComplectParams(-2); break;
        // Yellow is -4 and green is -3, so the number does not follow the red, blue, yellow, green
        // order used elsewhere and cannot be computed from it.
        case CtYellow: set = &FComplectParams->GetComplectParams(-4); break;
        case CtGreen: set = &FComplectParams->GetComplectParams(-3); break;
        default: throw Exception(QStringLiteral("Not detected CommandType."));
        }
        break;
    case tcsIndividual:
        set = &FComplectParams->GetComplectParams(APlayerID);
        break;
    // A setting outside the enum is treated like the general one.
    case tcsGeneral:
    default:
        set = &FComplectParams->GetComplectParams(0);
        break;
    }
    if (!set)
        throw Exception(QStringLiteral("Not detected ComplectParams."));
    return *set;
}

TComplectParams &TScenariy::ActiveComplectParamForPlayerID(int APlayerID, int ATeamColor) const
{
    // A colour that stands for no team raises an exception only under the team-wise setting; the
    // other settings ignore the team.
    return ActiveComplectParamForPlayerID(APlayerID, CommandColorToCommandType(ATeamColor));
}

void TScenariy::Assign(const TScenariy &Source)
{
    FScenariyType = Source.FScenariyType;
    // Goes through the setter, so an empty source name becomes the name of this scenario's own
    // file.
    SetScenariyName(Source.FScenariyName);
    FActiveCommands = Source.FActiveCommands;
    FCommandRedName = Source.FCommandRedName;
    FCommandBlueName = Source.FCommandBlueName;
    FCommandYellowName = Source.FCommandYellowName;
    FCommandGreenName = Source.FCommandGreenName;
    // Takes the getter's value, not the field: a source holding 0 is copied as 1.
    FScenariyTime = Source.ScenariyTime();
    FScenariyTypeComplectSetting = Source.FScenariyTypeComplectSetting;
    FScenariyDrugOgon = Source.FScenariyDrugOgon;
    FCanScenariyVampir = Source.FCanScenariyVampir;
    FCommandAsVampir = Source.FCommandAsVampir;
    FCanScenariyZombi = Source.FCanScenariyZombi;
    FCommandAsZombi = Source.FCommandAsZombi;
    FScenariyKTKelmoActive = Source.FScenariyKTKelmoActive;
    FScenariyQVActive = Source.FScenariyQVActive;
    FScenariyDravikActive = Source.FScenariyDravikActive;
    FKTKelmoDevices = Source.FKTKelmoDevices;
    FQVDevices = Source.FQVDevices;
    FDravikDevices = Source.FDravikDevices;
    FComplectParams->Assign(*Source.FComplectParams);
    FDravikParamsList->Assign(*Source.FDravikParamsList);
    FKTKelmoParamsList->Assign(*Source.FKTKelmoParamsList);
    FQVParamsList->Assign(*Source.FQVParamsList);
    FConditionEndGameList->Assign(*Source.FConditionEndGameList);
    FScenariyStatistikaEffectParams->Assign(*Source.FScenariyStatistikaEffectParams);
}

void TScenariy::LoadScenariy(bool AFullLoad)
{
    // The type decides this, not the file name. SetFileName marks a scenario as a user one, which
    // is what lets it be read.
    if (FScenariyType == stDefault)
        return;
    const TMemIniFileLoad ini(FFileName);
    if (ini.LoadFailed())
        GetLogFile()->WriteWarning(QStringLiteral("Scenario file \"%1\" could not be read (%2); defaults are used")
                                       .arg(FFileName, ini.LoadError()));
    else if (!QFileInfo::exists(FFileName))
        GetLogFile()->WriteWarning(QStringLiteral("Scenario file \"%1\" not found; defaults are used").arg(FFileName));
    // A missing or empty name falls back to the file's name. Without the full load all other
    // values stay as they were before the call.
    SetScenariyName(ini.ReadString(GeneralSection, QStringLiteral("Name"), QString()));
    if (AFullLoad)
        LoadAll(ini);
}

void TScenariy::LoadAll(const TMemIniFileLoad &AIni)
{
    // Same order as TeamKeys, since the index i selects both the key and the field.
    QString *names[] = {&FCommandRedName, &FCommandBlueName, &FCommandYellowName, &FCommandGreenName};
    for (int i = 0; i < 4; ++i)
        SetCommandActive(TeamKeys[i].Team,
                         AIni.ReadBool(GeneralSection, QString::fromLatin1(TeamKeys[i].ActiveKey), false));
    for (int i = 0; i < 4; ++i)
        *names[i] = AIni.ReadString(GeneralSection, QString::fromLatin1(TeamKeys[i].NameKey), QString());
    FScenariyTime = AIni.ReadInteger(GeneralSection, QStringLiteral("Time"), 1);
    const QString setting = AIni.ReadString(GeneralSection, QStringLiteral("TypeComplectSetting"),
                                            QStringLiteral("General"));
    // Set before the search so that an unrecognised text leaves the general setting instead of the
    // value from an earlier load.
    FScenariyTypeComplectSetting = tcsGeneral;
    for (int i = 0; i < 3; ++i)
        if (setting.compare(QLatin1StringView(TypeComplectSettingTexts[i]), Qt::CaseInsensitive) == 0)
            FScenariyTypeComplectSetting = TTypeComplectSetting(i);

    FScenariyDrugOgon = AIni.ReadBool(TypeGameSection, QStringLiteral("DrugOgon"), false);
    FCanScenariyVampir = AIni.ReadBool(TypeGameSection, QStringLiteral("Vampir"), false);
    FCommandAsVampir = TextToTeams(AIni.ReadString(TypeGameSection, QStringLiteral("CommandAsVampir"), QString()));
    FCanScenariyZombi = AIni.ReadBool(TypeGameSection, QStringLiteral("Zombi"), false);
    FCommandAsZombi = TextToTeams(AIni.ReadString(TypeGameSection, QStringLiteral("CommandAsZombi"), QString()));

    FScenariyKTKelmoActive = AIni.ReadBool(DevicesSection, QStringLiteral("KTKelmoActive"), false);
    FScenariyQVActive = AIni.ReadBool(DevicesSection, QStringLiteral("QVActive"), false);
    FScenariyDravikActive = AIni.ReadBool(DevicesSection, QStringLiteral("DravikActive"), false);
    // The kind text must equal the one SaveScenariy passes to DevicesToText, or the saved devices
    // would not be found again.
    FKTKelmoDevices = TextToDevices<TTLXKTKelmoDeviceSet>(
        AIni.ReadString(DevicesSection, QStringLiteral("KTKelmo"), QString()), "KTKelmo");
    FQVDevices = TextToDevices<TTLXQVDeviceSet>(AIni.ReadString(DevicesSection, QStringLiteral("QV"), QString()), "QV");
    FDravikDevices = TextToDevices<TTLXDravikDeviceSet>(
        AIni.ReadString(DevicesSection, QStringLiteral("Dravik"), QString()), "Dravik");

    // Each part picks its own sections from the same ini object, so the file is opened once for
    // the whole scenario.
    FComplectParams->LoadAll(AIni);
    FScenariyStatistikaEffectParams->Load(AIni);
    FDravikParamsList->LoadAll(AIni);
    FKTKelmoParamsList->LoadAll(AIni);
    FQVParamsList->LoadAll(AIni);
    FConditionEndGameList->LoadFromFile(AIni);
}

bool TScenariy::SaveScenariy(QString *AErrorString) const
{
    TMemIniFileSave ini(FFileName);
    const QString *names[] = {&FCommandRedName, &FCommandBlueName, &FCommandYellowName, &FCommandGreenName};

    ini.BeginSection(GeneralSection);
    ini.WriteString(QStringLiteral("Name"), FScenariyName);
    for (const TTeamKeys &t : TeamKeys)
        ini.WriteBool(QString::fromLatin1(t.ActiveKey), GetCommandActive(t.Team));
    for (int i = 0; i < 4; ++i)
        ini.WriteString(QString::fromLatin1(TeamKeys[i].NameKey), *names[i]);
    ini.WriteInteger(QStringLiteral("Time"), ScenariyTime());
    const int setting = int(FScenariyTypeComplectSetting);
    // The range check keeps a value outside the enum from indexing past the three texts; it is
    // written as "General".
    ini.WriteString(QStringLiteral("TypeComplectSetting"),
                    QString::fromLatin1(TypeComplectSettingTexts[setting >= 0 && setting < 3 ? setting : 0]));
    ini.EndSection();

    ini.BeginSection(TypeGameSection);
    ini.WriteBool(QStringLiteral("DrugOgon"), FScenariyDrugOgon);
    ini.WriteBool(QStringLiteral("Vampir"), FCanScenariyVampir);
    ini.WriteString(QStringLiteral("CommandAsVampir"), TeamsToText(FCommandAsVampir));
    ini.WriteBool(QStringLiteral("Zombi"), FCanScenariyZombi);
    ini.WriteString(QStringLiteral("CommandAsZombi"), TeamsToText(FCommandAsZombi));
    ini.EndSection();

    ini.BeginSection(DevicesSection);
    ini.WriteBool(QStringLiteral("KTKelmoActive"), FScenariyKTKelmoActive);
    ini.WriteBool(QStringLiteral("QVActive"), FScenariyQVActive);
    ini.WriteBool(QStringLiteral("DravikActive"), FScenariyDravikActive);
    ini.WriteString(QStringLiteral("KTKelmo"), DevicesToText(FKTKelmoDevices, "KTKelmo"));
    ini.WriteString(QStringLiteral("QV"), DevicesToText(FQVDevices, "QV"));
    ini.WriteString(QStringLiteral("Dravik"), DevicesToText(FDravikDevices, "Dravik"));
    ini.EndSection();

    FConditionEndGameList->SaveToFile(ini);
    FComplectParams->SaveAll(ini);
    // The weights write bare keys, so the section is opened and closed around the call. The lists
    // before and after are called with no section open.
    ini.BeginSection(QStringLiteral("StatistikaEffect"));
    FScenariyStatistikaEffectParams->Save(ini);
    ini.EndSection();
    FDravikParamsList->SaveAll(ini);
    FKTKelmoParamsList->SaveAll(ini);
    FQVParamsList->SaveAll(ini);

    // A first save on a new installation finds no "Scenarios" yet.
    if (!FFileName.isEmpty()) {
        // Only the last folder of the path is created; mkdir does not make missing parents.
        const QFileInfo info(FFileName);
        if (!info.absoluteDir().exists())
            QDir().mkdir(info.absolutePath());
    }
    const bool ok = ini.UpdateFile();
    if (!ok && AErrorString)
        *AErrorString = ini.ErrorString();
    return ok;
}

// ---- TScenariyManager -------------------------------------------------------------

TScenariyManager::TScenariyManager() { AddDefaultScenariy(); }

TScenariyManager::~TScenariyManager() = default;

void TScenariyManager::AddDefaultScenariy()
{
    // Built without a file name, so it keeps the type stDefault: LoadScenariy skips it and sorting
    // puts it last. The name is taken from the language active at this moment, which must
    // therefore be set up before the manager is constructed.
    auto scenariy = std::make_shared<TScenariy>();
    scenariy->SetScenariyName(GetManagerLanguage()->ActiveLang()->ScenariyGame_ScenariyDefolt);
    scenariy->SetScenariyDrugOgon(true);
    for (TTLXCommandType team : {CtRed, CtBlue, CtYellow, CtGreen})
        scenariy->SetCommandActive(team, true);
    FList.append(scenariy);
}

std::shared_ptr<TScenariy> TScenariyManager::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EListError::IndexOutOfBounds(AIndex);
    return FList.at(AIndex);
}

QString TScenariyManager::GetScenariyDirectoryPath() { return GetExeDir() + QStringLiteral("Scenarios/"); }

QString TScenariyManager::GetScenariyFileExt()
{
    return GetAppSettingManager()->AppType() == AptNoTulex ? QStringLiteral(".scn") : QStringLiteral(".scna");
}

QString TScenariyManager::PrepareScenaroyFileName(const QString &AScenariyName)
{
    // The name is the operator's: it must not lead out of the folder, and a
    // control character (a NUL ends the name the system sees) must not make
    // it another file's.
    if (AScenariyName.isEmpty() || AScenariyName == u"." || AScenariyName == u".." || AScenariyName.contains(u'/')
        || std::any_of(AScenariyName.begin(), AScenariyName.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QString();
    // The name is used unchanged, so two names that differ only in case give two different paths.
    return GetScenariyDirectoryPath() + AScenariyName + GetScenariyFileExt();
}

std::shared_ptr<TScenariy> TScenariyManager::AddScenariy(const QString &AFileName)
{
    // The entry goes to the end of the list; the sorted order returns only with the next
    // UpdateScenariyList.
    auto scenariy = std::make_shared<TScenariy>(AFileName);
    FList.append(scenariy);
    return scenariy;
}

bool TScenariyManager::DeleteScenariy(const TScenariy *AScenariy)
{
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [AScenariy](const std::shared_ptr<TScenariy> &s) { return s.get() == AScenariy; });
    if (!AScenariy || it == FList.end())
        return false;
    const QString file = (*it)->FileName();
    const QFileInfo info(file);
    // exists() follows a symbolic link and is false when its target is gone, so isSymLink() is
    // asked as well to remove such a link. A file that has already vanished is no obstacle, and a
    // scenario without a file name skips the disk altogether.
    if (!file.isEmpty() && (info.exists() || info.isSymLink()) && !QFile::remove(file))
        return false;
    // Happens only after the file is gone, so a failed removal leaves list and folder in
    // agreement. If the list held the last reference, the scenario is destroyed here and the
    // caller's pointer must not be used again.
    FList.erase(it);
    UpdateScenariyList();
    return true;
}

bool TScenariyManager::RemoveScenariy(const TScenariy *AScenariy)
{
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [AScenariy](const std::shared_ptr<TScenariy> &s) { return s.get() == AScenariy; });
    if (!AScenariy || it == FList.end())
        return false;
    // The remaining entries keep their order, so no new sort is needed.
    FList.erase(it);
    return true;
}

void TScenariyManager::LoadScenariyDirectory()
{
    // Clearing first keeps a repeated load from listing the same file twice. The default stays,
    // while scenarios held elsewhere live on as objects separate from the newly loaded ones.
    ClearScenariyList(true);
    const QString folder = GetScenariyDirectoryPath();
    const QString ext = GetScenariyFileExt();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // The text from the last dot on must equal the extension exactly. With ".scn" as the
        // extension, "a.scna" and "a.SCN" are both passed over.
        if (dot < 0 || name.mid(dot) != ext)
            continue;
        // Reads just the name, enough for the list. Whoever uses the settings must first call
        // LoadScenariy(true) on the entry.
        AddScenariy(folder + name)->LoadScenariy(false);
    }
    UpdateScenariyList();
}

void TScenariyManager::UpdateScenariyList()
{
    // A strict order: a user scenario named like the default still sorts
    // before it.
    std::stable_sort(FList.begin(), FList.end(), [](const std::shared_ptr<TScenariy> &a, const std::shared_ptr<TScenariy> &b) {
        // With a default named "A" and user scenarios "b" and "C", the result is b, C, A. Names
        // equal but for case keep their previous relative order because the sort is stable.
        const bool aDefault = a->ScenariyType() == stDefault;
        const bool bDefault = b->ScenariyType() == stDefault;
        if (aDefault != bDefault)
            return bDefault;
        return a->ScenariyName().compare(b->ScenariyName(), Qt::CaseInsensitive) < 0;
    });
    // The sort above has been done by now, so the order of FList is right even without a listener.
    if (!OnUpdateScenariyList)
        return;
    // A separate list with its own references: the handler may change the manager's list without
    // disturbing the one it is reading.
    TScenariyNameList list;
    list.reserve(FList.size());
    for (const auto &s : std::as_const(FList))
        list.append({s->ScenariyName(), s});
    OnUpdateScenariyList(this, list);
}

void TScenariyManager::ClearScenariyList(bool AOnlyUser)
{
    if (!AOnlyUser) {
        // This drops the default as well, and nothing but the constructor adds it.
        FList.clear();
        return;
    }
    // Runs from the end, so removing an entry does not shift those still to be checked.
    for (qsizetype i = FList.size() - 1; i >= 0; --i)
        if (FList.at(i)->ScenariyType() == stUserScenariy)
            FList.removeAt(i);
}

} // namespace tlx

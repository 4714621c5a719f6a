#pragma once
// Scenarios: what the operator fixes before a game, and the files they are
// kept in. GUI thread only, except the score weights, which the statistics
// workers receive as a copy.

#include "foundation/ini_files.h"
#include "foundation/types.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tlx {

class TScenariy;
class TComplectParams;
class TComplectParamsList;
class TDravikParamsList;
class TKTKelmoParamsList;
class TQVParamsList;
class TConditionEndGameList;

// The twelve score weights of a scenario. A plain value: the statistics
// stores take a copy (a snapshot under their own lock), so a worker never
// reads the scene's scenario while the GUI thread changes it.
class TScenariyStatistikaEffectParams
{
public:
    explicit TScenariyStatistikaEffectParams(TScenariy *AScenariy = nullptr) : FScenariy(AScenariy) {}

    TScenariy *Scenariy() const { return FScenariy; }

    // Copies every weight; the back reference stays.
    void Assign(const TScenariyStatistikaEffectParams &Source);
    // Section "StatistikaEffect"; an absent key gives its reading default,
    // which differs from a new set's value for ScoreOnFrag and
    // ScoreOnShotPlayerMyTeam.
    void Load(const TMemIniFileLoad &AIni);
    // Writes the twelve keys; the caller begins and ends the section.
    void Save(TMemIniFileSave &AIni) const;

    int balli_nanes_yron = 1;
    int balli_polyh_yron = 0;
    int balli_vistrel = 0;
    int balli_porageniya = 0;
    int balli_zaxvat_KT = 2;
    int balli_zaxvat_Dravik = 2;
    int balli_popadaniy_Base = 2;
    int ScoreOnFrag = 0;
    int ScoreOnShotPlayerMyTeam = 0;
    int DeleaveryFlagPoint = 1;
    int CaptureFlagPoint = 1;
    int LoseFlagPoint = -1;

private:
    TScenariy *FScenariy = nullptr;
};

enum TScenariyType : int { stDefault = 0, stUserScenariy = 1 };

// Which kit parameter set applies to a kit: the general one, its team's or
// its own.
enum TTypeComplectSetting : int { tcsGeneral = 0, tcsCommand = 1, tcsIndividual = 2 };

// A scenario: everything the operator fixes before a game, kept in one
// file of the folder "Scenarios" (the built-in default has none). Owns its
// parameter sets, score weights and end-of-game conditions. Not copyable:
// Assign copies every value but the file name.
class TScenariy
{
public:
    // The built-in default: no file.
    TScenariy();
    // A user scenario of that file, named after it; nothing is read yet.
    explicit TScenariy(const QString &AFileName);
    ~TScenariy();
    TScenariy(const TScenariy &) = delete;
    TScenariy &operator=(const TScenariy &) = delete;

    QString FileName() const { return FFileName; }
    // Also makes the scenario a user scenario.
    void SetFileName(const QString &AFileName);
    QString ScenariyName() const { return FScenariyName; }
    // An empty name takes the file's name without its extension.
    void SetScenariyName(const QString &AName);
    TScenariyType ScenariyType() const { return FScenariyType; }
    void SetScenariyType(TScenariyType AType) { FScenariyType = AType; }
    // Minutes; anything below 1 reads as 1.
    int ScenariyTime() const { return FScenariyTime < 1 ? 1 : FScenariyTime; }
    void SetScenariyTime(int AMinutes) { FScenariyTime = AMinutes; }
    TTypeComplectSetting ScenariyTypeComplectSetting() const { return FScenariyTypeComplectSetting; }
    void SetScenariyTypeComplectSetting(TTypeComplectSetting AValue) { FScenariyTypeComplectSetting = AValue; }
    bool ScenariyDrugOgon() const { return FScenariyDrugOgon; }
    bool IsDrugOgon() const { return FScenariyDrugOgon; }
    void SetScenariyDrugOgon(bool AValue) { FScenariyDrugOgon = AValue; }
    bool CanScenariyVampir() const { return FCanScenariyVampir; }
    void SetCanScenariyVampir(bool AValue) { FCanScenariyVampir = AValue; }
    TTLXCommandTypeSet CommandAsVampir() const { return FCommandAsVampir; }
    void SetCommandAsVampir(TTLXCommandTypeSet AValue) { FCommandAsVampir = AValue; }
    bool CanScenariyZombi() const { return FCanScenariyZombi; }
    void SetCanScenariyZombi(bool AValue) { FCanScenariyZombi = AValue; }
    TTLXCommandTypeSet CommandAsZombi() const { return FCommandAsZombi; }
    void SetCommandAsZombi(TTLXCommandTypeSet AValue) { FCommandAsZombi = AValue; }
    QString CommandRedName() const { return FCommandRedName; }
    void SetCommandRedName(const QString &AName) { FCommandRedName = AName; }
    QString CommandBlueName() const { return FCommandBlueName; }
    void SetCommandBlueName(const QString &AName) { FCommandBlueName = AName; }
    QString CommandYellowName() const { return FCommandYellowName; }
    void SetCommandYellowName(const QString &AName) { FCommandYellowName = AName; }
    QString CommandGreenName() const { return FCommandGreenName; }
    void SetCommandGreenName(const QString &AName) { FCommandGreenName = AName; }
    // Whether the device kinds take part at all.
    bool ScenariyKTKelmoActive() const { return FScenariyKTKelmoActive; }
    void SetScenariyKTKelmoActive(bool AValue) { FScenariyKTKelmoActive = AValue; }
    bool ScenariyQVActive() const { return FScenariyQVActive; }
    void SetScenariyQVActive(bool AValue) { FScenariyQVActive = AValue; }
    bool ScenariyDravikActive() const { return FScenariyDravikActive; }
    void SetScenariyDravikActive(bool AValue) { FScenariyDravikActive = AValue; }

    bool GetCommandActive(TTLXCommandType ACommandType) const { return FActiveCommands.Contains(ACommandType); }
    void SetCommandActive(TTLXCommandType ACommandType, bool AValue);
    bool GetScenariyHasCommandVampir(TTLXCommandType ACommandType) const { return FCommandAsVampir.Contains(ACommandType); }
    bool GetScenariyHasCommandZombi(TTLXCommandType ACommandType) const { return FCommandAsZombi.Contains(ACommandType); }
    void SetScenariyHasCommandZombi(TTLXCommandType ACommandType, bool AValue)
    {
        if (AValue)
            FCommandAsZombi.Include(ACommandType);
        else
            FCommandAsZombi.Exclude(ACommandType);
    }
    // Which devices of a kind take part, by device number.
    bool GetScenariyKTKelmoActive(int AID) const { return FKTKelmoDevices.Contains(AID); }
    void SetScenariyKTKelmoActive(int AID, bool AValue);
    bool GetScenariyQVActive(int AID) const { return FQVDevices.Contains(AID); }
    void SetScenariyQVActive(int AID, bool AValue);
    bool GetScenariyDravikActive(int AID) const { return FDravikDevices.Contains(AID); }
    void SetScenariyDravikActive(int AID, bool AValue);

    // The kit parameter set that applies to a kit of that team. Raises
    // "Not detected CommandType." for a team-wise setting and no team, and
    // EAssertionFailed for a kit number without a set.
    TComplectParams &ActiveComplectParamForPlayerID(int APlayerID, TTLXCommandType ACommandType) const;
    // The same with the team as a device colour number (0 red .. 3 green,
    // anything else no team).
    TComplectParams &ActiveComplectParamForPlayerID(int APlayerID, int ATeamColor) const;

    // Reads the file (nothing for the built-in default): always the name,
    // with AFullLoad everything. A missing or unreadable file is logged as
    // a warning and read as empty, so every value takes its default.
    void LoadScenariy(bool AFullLoad);
    // Writes the whole file through a save file, making its folder when it
    // is missing. False, with the reason in AErrorString, when it could not
    // be written (no file name included); an old file then stays.
    bool SaveScenariy(QString *AErrorString = nullptr) const;
    // Every value but the file name.
    void Assign(const TScenariy &Source);

    TComplectParamsList &ComplectParams() const { return *FComplectParams; }
    TScenariyStatistikaEffectParams &ScenariyStatistikaEffectParams() const { return *FScenariyStatistikaEffectParams; }
    TDravikParamsList &DravikParamsList() const { return *FDravikParamsList; }
    TKTKelmoParamsList &KTKelmoParamsList() const { return *FKTKelmoParamsList; }
    TQVParamsList &QVParamsList() const { return *FQVParamsList; }
    TConditionEndGameList &ConditionEndGameList() const { return *FConditionEndGameList; }

private:
    void LoadAll(const TMemIniFileLoad &AIni);

    QString FFileName;
    QString FScenariyName;
    TScenariyType FScenariyType = stDefault;
    int FScenariyTime = 0;
    TTypeComplectSetting FScenariyTypeComplectSetting = tcsGeneral;
    bool FScenariyDrugOgon = false;
    bool FCanScenariyVampir = false;
    TTLXCommandTypeSet FCommandAsVampir;
    bool FCanScenariyZombi = false;
    TTLXCommandTypeSet FCommandAsZombi;
    QString FCommandRedName;
    QString FCommandBlueName;
    QString FCommandYellowName;
    QString FCommandGreenName;
    bool FScenariyKTKelmoActive = false;
    bool FScenariyQVActive = false;
    bool FScenariyDravikActive = false;
    TTLXCommandTypeSet FActiveCommands;
    TTLXKTKelmoDeviceSet FKTKelmoDevices;
    TTLXQVDeviceSet FQVDevices;
    TTLXDravikDeviceSet FDravikDevices;

    std::unique_ptr<TComplectParamsList> FComplectParams;
    std::unique_ptr<TScenariyStatistikaEffectParams> FScenariyStatistikaEffectParams;
    std::unique_ptr<TDravikParamsList> FDravikParamsList;
    std::unique_ptr<TKTKelmoParamsList> FKTKelmoParamsList;
    std::unique_ptr<TQVParamsList> FQVParamsList;
    std::unique_ptr<TConditionEndGameList> FConditionEndGameList;
};

class TScenariyManager;

// One line of the list the manager hands its listener: a name and its
// scenario.
struct TScenariyListItem
{
    QString Name;
    std::shared_ptr<TScenariy> Scenariy;
};
using TScenariyNameList = QList<TScenariyListItem>;
// The list is valid during the call only; the handler copies what it keeps.
using TOnUpdateScenariyListEvent = std::function<void(TScenariyManager *Sender, const TScenariyNameList &AList)>;

// The known scenarios: the built-in default and one user scenario per file
// of the current mode in "Scenarios". The scenarios are shared: one that a
// window, the scene or the TV output still holds lives on when the list
// forgets it. GUI thread only.
class TScenariyManager
{
public:
    // Holds the built-in default, named in the active language.
    TScenariyManager();
    ~TScenariyManager();
    TScenariyManager(const TScenariyManager &) = delete;
    TScenariyManager &operator=(const TScenariyManager &) = delete;

    int Count() const { return int(FList.size()); }
    // Raises EListError outside the list.
    std::shared_ptr<TScenariy> Items(int AIndex) const;
    const QList<std::shared_ptr<TScenariy>> &Scenariys() const { return FList; }

    // The program folder followed by "Scenarios/".
    static QString GetScenariyDirectoryPath();
    // ".scna" in the mode AptTulex, ".scn" in AptNoTulex.
    static QString GetScenariyFileExt();
    // Folder + name + extension; empty for a name that would leave the
    // folder or name none ("", ".", "..", anything with "/" or a control
    // character).
    static QString PrepareScenaroyFileName(const QString &AScenariyName);

    // A user scenario of that file, appended; nothing read, no event.
    std::shared_ptr<TScenariy> AddScenariy(const QString &AFileName);
    // For a scenario of the list: removes its file and the entry, then
    // fires the list event. False when it is not in the list, or when its
    // file exists and cannot be removed (the entry then stays).
    bool DeleteScenariy(const TScenariy *AScenariy);
    // Takes a scenario of the list out of it without touching its file and
    // without the list event (a new scenario whose first save failed).
    // False when it is not in the list.
    bool RemoveScenariy(const TScenariy *AScenariy);
    // Drops the user scenarios, lists the files of the mode's extension
    // (regular files only, extension matched with case) by their names,
    // then fires the list event. The caller shows the busy cursor.
    void LoadScenariyDirectory();
    // Sorts (user scenarios by name without regard to case, the default
    // last) and fires the list event.
    void UpdateScenariyList();
    // All entries, or only the user scenarios.
    void ClearScenariyList(bool AOnlyUser);

    TOnUpdateScenariyListEvent OnUpdateScenariyList;

private:
    void AddDefaultScenariy();

    QList<std::shared_ptr<TScenariy>> FList;
};

} // namespace tlx

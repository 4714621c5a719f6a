#pragma once
// The end-of-game conditions of a scenario: nine conditions, each with an
// on/off switch and its own limits, kept in a fixed order that is also the
// order of their file sections and of the tests during a game. The list
// is owned by its scenario and used on the GUI thread only.
//
// IsExecute, the test itself, is a virtual with a default that is never
// met; each condition overrides it with its test, which reaches the
// statistics stores, the device managers and the running scenario
// through MainForm() (game/main_form_services.h).

#include "foundation/ini_files.h"
#include "foundation/types.h"

#include <QString>

#include <memory>
#include <vector>

namespace tlx {

enum TConditionEndGameType : int {
    cegZahvatKT = 0,
    cegPopadanijInDravik = 1,
    cegOnePlayer = 2,
    cegOneCommand = 3,
    cegScoresMax = 4,
    cegBaseDestroy = 5,
    cegBombDetonation = 6,
    cegBombDeactivate = 7,
    cegCaptureFlag = 8
};
inline constexpr int ConditionEndGameTypeCount = 9;

// The section suffix of a type ("ZahvatKT" … "CaptureFlag"); empty outside
// the nine.
QString ConditionEndGameSectionSuffix(TConditionEndGameType AType);

class TConditionEndGameCustom
{
public:
    // AClassName goes into the name a condition has until its defaults are
    // set ("Condition not name: <class>").
    explicit TConditionEndGameCustom(TConditionEndGameType AConditionEndGameType,
                                     const char *AClassName = "TConditionEndGameCustom");
    virtual ~TConditionEndGameCustom() = default;
    TConditionEndGameCustom(const TConditionEndGameCustom &) = delete;
    TConditionEndGameCustom &operator=(const TConditionEndGameCustom &) = delete;

    // Switched off; a condition also sets its limits and its name in the
    // active language.
    virtual void SetDefaultParams();
    // Copies Enabled and the condition's limits (not the winner, not the
    // name). Source is a condition of the same type.
    virtual void Assing(const TConditionEndGameCustom &Source);
    // ASection is the prefix "ConditionsEndGame_"; the condition adds its
    // suffix. A missing key gives its reading default.
    virtual void LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection);
    // Writes Enabled; a condition with limits adds its keys. The section
    // ends with an empty line unless a condition says otherwise.
    virtual void SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const;
    // The test: true when the condition is met, which also names the
    // winner. Never met here.
    virtual bool IsExecute() { return false; }

    TConditionEndGameType ConditionEndGameType() const { return fConditionEndGameType; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool AValue) { fEnabled = AValue; }
    QString ConditionName() const { return fConditionName; }
    TTLXCommandType WinerCommand() const { return fWinerCommand; }
    void SetWinerCommand(TTLXCommandType ACommand) { fWinerCommand = ACommand; }
    void ResetData() { fWinerCommand = CtNone; }
    QString SectionIni() const { return ConditionEndGameSectionSuffix(fConditionEndGameType); }

protected:
    void SetConditionName(const QString &AName) { fConditionName = AName; }
    // A met test names its winner: the winner is set, then the line
    // "<Condition_Worked> <ALine>" goes into the game-event list, then the
    // team's taggers are asked to play sound 35.
    void DeclareWiner(TTLXCommandType ACommand, const QString &ALine);
    // Opens the section and writes Enabled; the caller writes its keys and
    // closes the section.
    void BeginSave(TMemIniFileSave &AIniFile, const QString &ASection) const;

private:
    TConditionEndGameType fConditionEndGameType;
    bool fEnabled = false;
    QString fConditionName;
    TTLXCommandType fWinerCommand = CtNone;
};

class TConditionEndGame_ZahvatKT : public TConditionEndGameCustom
{
public:
    TConditionEndGame_ZahvatKT();
    void SetDefaultParams() override;
    bool IsExecute() override;
    void Assing(const TConditionEndGameCustom &Source) override;
    void LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection) override;
    void SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const override;

    int CountZahvat = 0;  // captures a team needs
    int TimeZahvat = 0;   // hold time, minutes
    int ScoresZahvat = 0; // summed hold time, seconds
    bool CountZahvatEnabled = false;
    bool TimeZahvatEnabled = false;
    bool ScoresZahvatEnabled = false;
};

class TConditionEndGame_PopadanijInDravik : public TConditionEndGameCustom
{
public:
    TConditionEndGame_PopadanijInDravik();
    void SetDefaultParams() override;
    bool IsExecute() override;
    void Assing(const TConditionEndGameCustom &Source) override;
    void LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection) override;
    void SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const override;

    int SumPopadanijInDravik = 0; // hits a team needs
};

class TConditionEndGame_OnePlayer : public TConditionEndGameCustom
{
public:
    TConditionEndGame_OnePlayer();
    void SetDefaultParams() override;
    bool IsExecute() override;
};

class TConditionEndGame_OneCommand : public TConditionEndGameCustom
{
public:
    TConditionEndGame_OneCommand();
    void SetDefaultParams() override;
    bool IsExecute() override;
};

class TConditionEndGame_ScoresMax : public TConditionEndGameCustom
{
public:
    TConditionEndGame_ScoresMax();
    void SetDefaultParams() override;
    bool IsExecute() override;
    void Assing(const TConditionEndGameCustom &Source) override;
    void LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection) override;
    void SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const override;

    int ScoresPlayer = 0;
    int ScoresCommand = 0;
    bool ScoresPlayerEnabled = false;
    bool ScoresCommandEnabled = false;
};

class TConditionEndGame_BaseDestroy : public TConditionEndGameCustom
{
public:
    TConditionEndGame_BaseDestroy();
    void SetDefaultParams() override;
    bool IsExecute() override;
};

class TConditionEndGame_BombDetonation : public TConditionEndGameCustom
{
public:
    TConditionEndGame_BombDetonation();
    void SetDefaultParams() override;
    bool IsExecute() override;
};

class TConditionEndGame_BombDeactivate : public TConditionEndGameCustom
{
public:
    TConditionEndGame_BombDeactivate();
    void SetDefaultParams() override;
    bool IsExecute() override;
};

class TConditionEndGame_CaptureFlag : public TConditionEndGameCustom
{
public:
    TConditionEndGame_CaptureFlag();
    void SetDefaultParams() override;
    bool IsExecute() override;
    void Assing(const TConditionEndGameCustom &Source) override;
    void LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection) override;
    // No empty line follows this section.
    void SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const override;

    bool AllFlagCapture = false;
    bool BringNeedFlagCount = false;
    bool MaxFlagsForRound = false; // edited and stored; no test reads it
    int FlagCount = 0;             // flags a team must deliver
};

// The nine conditions of a scenario in type order, each made with its
// defaults. Owns them.
class TConditionEndGameList
{
public:
    TConditionEndGameList();
    ~TConditionEndGameList();
    TConditionEndGameList(const TConditionEndGameList &) = delete;
    TConditionEndGameList &operator=(const TConditionEndGameList &) = delete;

    static inline const QString SectionPrefix = QStringLiteral("ConditionsEndGame_");

    // A new condition of a type with its defaults; a type outside the nine
    // gives the plain base class.
    static std::unique_ptr<TConditionEndGameCustom> CreateCondition(TConditionEndGameType AType);

    int ConditionsCount() const { return int(fList.size()); }
    // Raises EListError outside 0..8.
    TConditionEndGameCustom *GetConditionsByIndex(int AIndex) const;
    // The first condition of the type, or none.
    TConditionEndGameCustom *GetConditionsByName(TConditionEndGameType AType) const;
    // The winner of the last condition in list order that named one.
    TTLXCommandType LastWinerCommand() const;

    void ResetData();
    void Assign(const TConditionEndGameList &Source);
    void LoadFromFile(const TMemIniFileLoad &AIniFile);
    void SaveToFile(TMemIniFileSave &AIniFile) const;

private:
    std::vector<std::unique_ptr<TConditionEndGameCustom>> fList;
};

} // namespace tlx

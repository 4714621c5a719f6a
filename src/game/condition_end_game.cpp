#include "game/condition_end_game.h"

#include "foundation/exception.h"
#include "foundation/translate_language.h"

#include <array>

namespace tlx {

namespace {

const std::array<const char *, ConditionEndGameTypeCount> SectionSuffixes = {
    "ZahvatKT",    "PopadanijInDravik", "OnePlayer",      "OneCommand",  "ScoresMax",
    "BaseDestroy", "BombDetonation",    "BombDeactivate", "CaptureFlag"};

const QString EnabledKey = QStringLiteral("Enabled");

TCustomLang *Lang() { return GetManagerLanguage()->ActiveLang(); }

// Source is the condition of the same index in another list, so of the
// same type; anything else copies only the switch.
template <class C>
const C *Same(const TConditionEndGameCustom &ASource)
{
    return dynamic_cast<const C *>(&ASource);
}

} // namespace

QString ConditionEndGameSectionSuffix(TConditionEndGameType AType)
{
    const int i = int(AType);
    return i >= 0 && i < ConditionEndGameTypeCount ? QString::fromLatin1(SectionSuffixes[i]) : QString();
}

// ---- TConditionEndGameCustom ----------------------------------------------------

TConditionEndGameCustom::TConditionEndGameCustom(TConditionEndGameType AConditionEndGameType, const char *AClassName)
    : fConditionEndGameType(AConditionEndGameType)
    , fConditionName(QStringLiteral("Condition not name: ") + QString::fromLatin1(AClassName))
{
}

void TConditionEndGameCustom::SetDefaultParams() { fEnabled = false; }

void TConditionEndGameCustom::Assing(const TConditionEndGameCustom &Source) { fEnabled = Source.fEnabled; }

void TConditionEndGameCustom::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    fEnabled = AIniFile.ReadBool(ASection + SectionIni(), EnabledKey, false);
}

void TConditionEndGameCustom::BeginSave(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    AIniFile.BeginSection(ASection + SectionIni());
    AIniFile.WriteBool(EnabledKey, fEnabled);
}

void TConditionEndGameCustom::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.EndSection();
}

// ---- Capture of control points ---------------------------------------------------

TConditionEndGame_ZahvatKT::TConditionEndGame_ZahvatKT()
    : TConditionEndGameCustom(cegZahvatKT, "TConditionEndGame_ZahvatKT")
{
}

void TConditionEndGame_ZahvatKT::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionZahvatKT_DiscriptionText);
    CountZahvat = 1;
    TimeZahvat = 10;
    ScoresZahvat = 50;
    CountZahvatEnabled = false;
    TimeZahvatEnabled = false;
    ScoresZahvatEnabled = false;
}

void TConditionEndGame_ZahvatKT::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_ZahvatKT>(Source)) {
        CountZahvat = s->CountZahvat;
        TimeZahvat = s->TimeZahvat;
        ScoresZahvat = s->ScoresZahvat;
        CountZahvatEnabled = s->CountZahvatEnabled;
        TimeZahvatEnabled = s->TimeZahvatEnabled;
        ScoresZahvatEnabled = s->ScoresZahvatEnabled;
    }
}

void TConditionEndGame_ZahvatKT::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    CountZahvat = AIniFile.ReadInteger(section, QStringLiteral("CountZahvat"), 1);
    TimeZahvat = AIniFile.ReadInteger(section, QStringLiteral("TimeZahvat"), 1);
    ScoresZahvat = AIniFile.ReadInteger(section, QStringLiteral("ScoresZahvat"), 1);
    CountZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("CountZahvatEnabled"), false);
    TimeZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("TimeZahvatEnabled"), false);
    ScoresZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresZahvatEnabled"), false);
}

void TConditionEndGame_ZahvatKT::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("CountZahvat"), CountZahvat);
    AIniFile.WriteInteger(QStringLiteral("TimeZahvat"), TimeZahvat);
    AIniFile.WriteInteger(QStringLiteral("ScoresZahvat"), ScoresZahvat);
    AIniFile.WriteBool(QStringLiteral("CountZahvatEnabled"), CountZahvatEnabled);
    AIniFile.WriteBool(QStringLiteral("TimeZahvatEnabled"), TimeZahvatEnabled);
    AIniFile.WriteBool(QStringLiteral("ScoresZahvatEnabled"), ScoresZahvatEnabled);
    AIniFile.EndSection();
}

// ---- Hits on the multi-function devices ---------------------------------------------

TConditionEndGame_PopadanijInDravik::TConditionEndGame_PopadanijInDravik()
    : TConditionEndGameCustom(cegPopadanijInDravik, "TConditionEndGame_PopadanijInDravik")
{
}

void TConditionEndGame_PopadanijInDravik::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionPopadanijInDravik_DiscriptionText);
    SumPopadanijInDravik = 1;
}

void TConditionEndGame_PopadanijInDravik::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_PopadanijInDravik>(Source))
        SumPopadanijInDravik = s->SumPopadanijInDravik;
}

void TConditionEndGame_PopadanijInDravik::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    SumPopadanijInDravik = AIniFile.ReadInteger(ASection + SectionIni(), QStringLiteral("SumPopadanijInDravik"), 1);
}

void TConditionEndGame_PopadanijInDravik::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("SumPopadanijInDravik"), SumPopadanijInDravik);
    AIniFile.EndSection();
}

// ---- The switch-only conditions -------------------------------------------------------

TConditionEndGame_OnePlayer::TConditionEndGame_OnePlayer()
    : TConditionEndGameCustom(cegOnePlayer, "TConditionEndGame_OnePlayer")
{
}

void TConditionEndGame_OnePlayer::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionOnePlayer_DiscriptionText);
}

TConditionEndGame_OneCommand::TConditionEndGame_OneCommand()
    : TConditionEndGameCustom(cegOneCommand, "TConditionEndGame_OneCommand")
{
}

void TConditionEndGame_OneCommand::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionOneCommand_DiscriptionText);
}

TConditionEndGame_BaseDestroy::TConditionEndGame_BaseDestroy()
    : TConditionEndGameCustom(cegBaseDestroy, "TConditionEndGame_BaseDestroy")
{
}

void TConditionEndGame_BaseDestroy::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBaseDestroy_DiscriptionText);
}

TConditionEndGame_BombDetonation::TConditionEndGame_BombDetonation()
    : TConditionEndGameCustom(cegBombDetonation, "TConditionEndGame_BombDetonation")
{
}

void TConditionEndGame_BombDetonation::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBombeDetonation_ConditionBaseDestroyText);
}

TConditionEndGame_BombDeactivate::TConditionEndGame_BombDeactivate()
    : TConditionEndGameCustom(cegBombDeactivate, "TConditionEndGame_BombDeactivate")
{
}

void TConditionEndGame_BombDeactivate::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBombeDeactivate_ConditionBaseDestroyText);
}

// ---- Score ------------------------------------------------------------------------------

TConditionEndGame_ScoresMax::TConditionEndGame_ScoresMax()
    : TConditionEndGameCustom(cegScoresMax, "TConditionEndGame_ScoresMax")
{
}

void TConditionEndGame_ScoresMax::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionScoreMax_DiscriptionText);
    ScoresPlayer = 1;
    ScoresCommand = 1;
    ScoresPlayerEnabled = false;
    ScoresCommandEnabled = false;
}

void TConditionEndGame_ScoresMax::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_ScoresMax>(Source)) {
        ScoresPlayer = s->ScoresPlayer;
        ScoresCommand = s->ScoresCommand;
        ScoresPlayerEnabled = s->ScoresPlayerEnabled;
        ScoresCommandEnabled = s->ScoresCommandEnabled;
    }
}

void TConditionEndGame_ScoresMax::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    ScoresPlayer = AIniFile.ReadInteger(section, QStringLiteral("ScoresPlayer"), 1);
    ScoresCommand = AIniFile.ReadInteger(section, QStringLiteral("ScoresCommand"), 1);
    ScoresPlayerEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresPlayerEnabled"), false);
    ScoresCommandEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresCommandEnabled"), false);
}

void TConditionEndGame_ScoresMax::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("ScoresPlayer"), ScoresPlayer);
    AIniFile.WriteInteger(QStringLiteral("ScoresCommand"), ScoresCommand);
    AIniFile.WriteBool(QStringLiteral("ScoresPlayerEnabled"), ScoresPlayerEnabled);
    AIniFile.WriteBool(QStringLiteral("ScoresCommandEnabled"), ScoresCommandEnabled);
    AIniFile.EndSection();
}

// ---- Flags --------------------------------------------------------------------------------

TConditionEndGame_CaptureFlag::TConditionEndGame_CaptureFlag()
    : TConditionEndGameCustom(cegCaptureFlag, "TConditionEndGame_CaptureFlag")
{
}

void TConditionEndGame_CaptureFlag::SetDefaultParams()
{
    // The name stays the one the constructor gave.
    TConditionEndGameCustom::SetDefaultParams();
    AllFlagCapture = false;
    BringNeedFlagCount = false;
    MaxFlagsForRound = false;
    FlagCount = 0;
}

void TConditionEndGame_CaptureFlag::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_CaptureFlag>(Source)) {
        AllFlagCapture = s->AllFlagCapture;
        BringNeedFlagCount = s->BringNeedFlagCount;
        MaxFlagsForRound = s->MaxFlagsForRound;
        FlagCount = s->FlagCount;
    }
}

void TConditionEndGame_CaptureFlag::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    AllFlagCapture = AIniFile.ReadBool(section, QStringLiteral("AllFlagCaptureEnabled"), false);
    BringNeedFlagCount = AIniFile.ReadBool(section, QStringLiteral("BringNeedFlagCountEnabled"), false);
    MaxFlagsForRound = AIniFile.ReadBool(section, QStringLiteral("MaxFlagsForRoundEnabled"), false);
    FlagCount = AIniFile.ReadInteger(section, QStringLiteral("FlagCount"), 1);
}

void TConditionEndGame_CaptureFlag::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteBool(QStringLiteral("AllFlagCaptureEnabled"), AllFlagCapture);
    AIniFile.WriteBool(QStringLiteral("BringNeedFlagCountEnabled"), BringNeedFlagCount);
    AIniFile.WriteBool(QStringLiteral("MaxFlagsForRoundEnabled"), MaxFlagsForRound);
    AIniFile.WriteInteger(QStringLiteral("FlagCount"), FlagCount);
    // The next section follows at once: existing files are laid out so.
}

// ---- TConditionEndGameList ------------------------------------------------------------------

TConditionEndGameList::TConditionEndGameList()
{
    fList.reserve(ConditionEndGameTypeCount);
    for (int t = 0; t < ConditionEndGameTypeCount; ++t)
        fList.push_back(CreateCondition(TConditionEndGameType(t)));
}

TConditionEndGameList::~TConditionEndGameList() = default;

std::unique_ptr<TConditionEndGameCustom> TConditionEndGameList::CreateCondition(TConditionEndGameType AType)
{
    std::unique_ptr<TConditionEndGameCustom> c;
    switch (AType) {
    case cegZahvatKT: c = std::make_unique<TConditionEndGame_ZahvatKT>(); break;
    case cegPopadanijInDravik: c = std::make_unique<TConditionEndGame_PopadanijInDravik>(); break;
    case cegOnePlayer: c = std::make_unique<TConditionEndGame_OnePlayer>(); break;
    case cegOneCommand: c = std::make_unique<TConditionEndGame_OneCommand>(); break;
    case cegScoresMax: c = std::make_unique<TConditionEndGame_ScoresMax>(); break;
    case cegBaseDestroy: c = std::make_unique<TConditionEndGame_BaseDestroy>(); break;
    case cegBombDetonation: c = std::make_unique<TConditionEndGame_BombDetonation>(); break;
    case cegBombDeactivate: c = std::make_unique<TConditionEndGame_BombDeactivate>(); break;
    case cegCaptureFlag: c = std::make_unique<TConditionEndGame_CaptureFlag>(); break;
    }
    if (!c)
        c = std::make_unique<TConditionEndGameCustom>(AType);
    // Set after construction, so that each condition's own defaults run.
    c->SetDefaultParams();
    return c;
}

TConditionEndGameCustom *TConditionEndGameList::GetConditionsByIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(fList.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    return fList[AIndex].get();
}

TConditionEndGameCustom *TConditionEndGameList::GetConditionsByName(TConditionEndGameType AType) const
{
    for (const auto &c : fList)
        if (c->ConditionEndGameType() == AType)
            return c.get();
    return nullptr;
}

TTLXCommandType TConditionEndGameList::LastWinerCommand() const
{
    TTLXCommandType result = CtNone;
    for (const auto &c : fList)
        if (c->WinerCommand() != CtNone)
            result = c->WinerCommand();
    return result;
}

void TConditionEndGameList::ResetData()
{
    for (const auto &c : fList)
        c->ResetData();
}

void TConditionEndGameList::Assign(const TConditionEndGameList &Source)
{
    for (size_t i = 0; i < fList.size() && i < Source.fList.size(); ++i)
        fList[i]->Assing(*Source.fList[i]);
}

void TConditionEndGameList::LoadFromFile(const TMemIniFileLoad &AIniFile)
{
    for (const auto &c : fList)
        c->LoadFromIni(AIniFile, SectionPrefix);
}

void TConditionEndGameList::SaveToFile(TMemIniFileSave &AIniFile) const
{
    for (const auto &c : fList)
        c->SaveToIni(AIniFile, SectionPrefix);
}

} // namespace tlx

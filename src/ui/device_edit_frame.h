#pragma once
// What the three add-on device settings editors share without widgets: the
// damage list and the device team code rows, the tables that say which
// control of a page shows which field of a device's parameter set, and the
// two walks over a table, Load (parameters -> shown values) and Apply
// (shown values -> parameters).
//
// The shown values are a plain record keyed by the control's object name,
// which the editor's widgets mirror, so every rule of what a control shows
// and what it stores runs headless. Record values by kind of control:
// a spin edit its number, a list its item index, a button row the index of
// its checked button (-1: none), a check box 1 or 0. GUI thread only.

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "ui/adaptor_controls.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace tlx {

// ---- Shared code tables --------------------------------------------------

// The damage list: item i stands for damage code i (DamageCodeCount items).
QStringList DamageListItems(); // "1", "2", "4", ... "100"
// The item a stored code shows: the code itself, the first item ("1") for a
// code outside the list.
int DamageCodeToIndex(int ACode);

// A device team code row: its buttons stand for 0 red, 1 blue, 2 yellow,
// 3 green and, in five-button rows, 4 all. With none checked a five-button
// row stores 4 and a four-button row 0.
QList<int> TeamRowCodes(int AButtonCount);
int TeamRowNoneValue(int AButtonCount);

// ---- Devices ---------------------------------------------------------------

// The devices of one add-on kind as the editors' lists show them, read from
// the main window's manager of that kind; no devices while there is no
// window or manager.
class TKTKelmoOnlineList : public IAdaptorOnlineList
{
public:
    int Count() const override;
    int NumberAt(int AIndex) const override;
    bool Online(int ANumber) const override;
};
class TDravikOnlineList : public IAdaptorOnlineList
{
public:
    int Count() const override;
    int NumberAt(int AIndex) const override;
    bool Online(int ANumber) const override;
};
class TQVOnlineList : public IAdaptorOnlineList
{
public:
    int Count() const override;
    int NumberAt(int AIndex) const override;
    bool Online(int ANumber) const override;
};

// ---- Shown values ----------------------------------------------------------

struct TDeviceEditValues
{
    QMap<QString, int> Values;

    int Get(const QString &AControl, int ADefault = 0) const { return Values.value(AControl, ADefault); }
    void Set(const QString &AControl, int AValue) { Values.insert(AControl, AValue); }
    bool operator==(const TDeviceEditValues &) const = default;
};

// ---- Tables ----------------------------------------------------------------

enum class TSettingsControlKind {
    SpinEdit,   // Min..Max
    NumberList, // Items hold the numbers stored; unknown numbers show item 0
    DamageList, // the damage list
    BoolList,   // item 0 False, item 1 True
    ButtonRow,  // radio buttons Buttons, standing for Codes; NoneValue stored with none checked
    CheckBox,   // checked stores Codes[0], clear Codes[1]; another stored code leaves the box as it is
    TrackBar    // 0..100
};

using TLangText = QString TCustomLang::*;

// One control of a page as the form builds it.
struct TSettingsControl
{
    TSettingsControlKind Kind = TSettingsControlKind::SpinEdit;
    QString Name;
    QString LabelName;          // empty: no label of its own
    TLangText LabelText = nullptr;
    int Min = 0;
    int Max = 0;
    int Digits = 3;             // spin edits: typed digits at most
    int Initial = 0;            // spin edits: value before the first load
    QStringList Items;          // NumberList
    QList<TLangText> ItemTexts; // BoolList: the False and True texts
    QStringList Buttons;        // ButtonRow, CheckBox (one)
    QList<TLangText> ButtonTexts;
    QStringList ButtonLabels;   // ButtonRow: labels beside the buttons that carry their texts; empty: the buttons do
    QList<int> Codes;           // ButtonRow, CheckBox
    int NoneValue = 0;          // ButtonRow
    bool Hidden = false;        // built, never shown
    bool SameRow = false;       // stands beside the control before it (the seconds of a time)
    QStringList EnabledWhileChecked; // CheckBox: controls enabled only while it is checked
};

// A control with the field it shows. Read null: the control is not loaded;
// Write null: the table does not store it (a special write may).
template <class P> struct TSettingsRow : TSettingsControl
{
    std::function<int(const P &)> Read;
    std::function<void(P &, int)> Write;
};

struct TModeItem
{
    int Code = 0;
    TLangText Text = nullptr;
    QString Page;
};

template <class P> struct TSettingsPage
{
    QString Name;
    // Non-zero: the page is stored only while the device's mode is this code
    // (the radiation and medicine pages share one message); the editor's
    // special write does it.
    int OwnMode = 0;
    QList<TSettingsRow<P>> Rows;
};

template <class P> struct TDeviceEditorTable
{
    QString ModeControl;
    QList<TModeItem> Modes;
    TSettingsRow<P> Mode;      // reads and writes the code of the active mode
    TSettingsRow<P> IRStrength;
    TSettingsRow<P> Volume;    // Name empty: the kind has no volume
    QList<TSettingsPage<P>> Pages;

    const TSettingsPage<P> *FindPage(const QString &AName) const
    {
        for (const TSettingsPage<P> &page : Pages)
            if (page.Name == AName)
                return &page;
        return nullptr;
    }
};

// ---- Conversions of one control ------------------------------------------

// What a control shows for a stored value; APrevious is what it showed
// before (a check box keeps it for a code it does not know).
int StoredToShown(const TSettingsControl &AControl, int AStored, int APrevious);
// What a control stores for what it shows.
int ShownToStored(const TSettingsControl &AControl, int AShown);
// A value a spin edit or track bar can show.
int ClampToControl(const TSettingsControl &AControl, int AValue);

// The list index of a mode code; 0 (the first item) when the list does not
// offer it.
int ModeToIndex(const QList<TModeItem> &AModes, int ACode);
// The mode code of a list index; the first item's for an index outside.
int IndexToMode(const QList<TModeItem> &AModes, int AIndex);

// ---- Walks -------------------------------------------------------------------

// Loads every control of every page, the track bars and, unless
// AKeepSelectedMode, the mode list from AParams into AValues.
template <class P>
void LoadDeviceSettings(const TDeviceEditorTable<P> &ATable, const P &AParams, TDeviceEditValues &AValues,
                        bool AKeepSelectedMode)
{
    if (!AKeepSelectedMode)
        AValues.Set(ATable.ModeControl, ModeToIndex(ATable.Modes, ATable.Mode.Read(AParams)));
    auto load = [&](const TSettingsRow<P> &ARow) {
        if (ARow.Name.isEmpty() || !ARow.Read)
            return;
        AValues.Set(ARow.Name, StoredToShown(ARow, ARow.Read(AParams), AValues.Get(ARow.Name, ARow.Initial)));
    };
    load(ATable.IRStrength);
    load(ATable.Volume);
    for (const TSettingsPage<P> &page : ATable.Pages)
        for (const TSettingsRow<P> &row : page.Rows)
            load(row);
}

// Writes one page's controls that the table stores.
template <class P> void ApplyPage(const TSettingsPage<P> &APage, const TDeviceEditValues &AValues, P &AParams)
{
    for (const TSettingsRow<P> &row : APage.Rows)
        if (row.Write && !row.Name.isEmpty())
            row.Write(AParams, ShownToStored(row, AValues.Get(row.Name, row.Initial)));
}

// Writes the mode, the track bars and every page that is not bound to its
// own mode, in table order. Returns the mode code written.
template <class P> int ApplyDeviceSettings(const TDeviceEditorTable<P> &ATable, const TDeviceEditValues &AValues, P &AParams)
{
    const int mode = IndexToMode(ATable.Modes, AValues.Get(ATable.ModeControl));
    ATable.Mode.Write(AParams, mode);
    if (ATable.IRStrength.Write)
        ATable.IRStrength.Write(AParams, ShownToStored(ATable.IRStrength, AValues.Get(ATable.IRStrength.Name)));
    if (!ATable.Volume.Name.isEmpty() && ATable.Volume.Write)
        ATable.Volume.Write(AParams, ShownToStored(ATable.Volume, AValues.Get(ATable.Volume.Name)));
    for (const TSettingsPage<P> &page : ATable.Pages)
        if (page.OwnMode == 0)
            ApplyPage(page, AValues, AParams);
    return mode;
}

// The shared radiation-or-medicine message: only the page of the active
// mode is stored, with that mode's code in the message's Mode; in any other
// mode the message stays as it is. Returns whether it was written.
template <class P, class M>
bool ApplyRadiationOrMedicine(const TDeviceEditorTable<P> &ATable, const TDeviceEditValues &AValues, P &AParams,
                              const M &AMessage, int AActiveMode)
{
    for (const TSettingsPage<P> &page : ATable.Pages) {
        if (page.OwnMode == 0 || page.OwnMode != AActiveMode)
            continue;
        AMessage->SetMode(AActiveMode);
        ApplyPage(page, AValues, AParams);
        return true;
    }
    return false;
}

// ---- Row makers ------------------------------------------------------------

template <class P>
TSettingsRow<P> SpinRow(const QString &AName, int AMin, int AMax, TLangText ALabel, std::function<int(const P &)> ARead,
                        std::function<void(P &, int)> AWrite)
{
    TSettingsRow<P> row;
    row.Kind = TSettingsControlKind::SpinEdit;
    row.Name = AName;
    row.LabelName = AName.isEmpty() ? QString() : QStringLiteral("lbl") + AName.mid(3);
    row.LabelText = ALabel;
    row.Min = AMin;
    row.Max = AMax;
    row.Digits = QString::number(AMax).size();
    row.Initial = AMin;
    row.Read = std::move(ARead);
    row.Write = std::move(AWrite);
    return row;
}

template <class P>
TSettingsRow<P> DamageRow(const QString &AName, TLangText ALabel, std::function<int(const P &)> ARead,
                          std::function<void(P &, int)> AWrite)
{
    TSettingsRow<P> row;
    row.Kind = TSettingsControlKind::DamageList;
    row.Name = AName;
    row.LabelName = QStringLiteral("lbl") + AName.mid(AName.startsWith(QLatin1String("cbx")) ? 3 : 2);
    row.LabelText = ALabel;
    row.Items = DamageListItems();
    row.Read = std::move(ARead);
    row.Write = std::move(AWrite);
    return row;
}

template <class P>
TSettingsRow<P> ButtonRow(const QString &ALabelName, TLangText ALabel, const QStringList &AButtons,
                          const QList<TLangText> &AButtonTexts, const QList<int> &ACodes, int ANoneValue,
                          std::function<int(const P &)> ARead, std::function<void(P &, int)> AWrite)
{
    TSettingsRow<P> row;
    row.Kind = TSettingsControlKind::ButtonRow;
    // The record keeps a row under its first button's name.
    row.Name = AButtons.value(0);
    row.LabelName = ALabelName;
    row.LabelText = ALabel;
    row.Buttons = AButtons;
    row.ButtonTexts = AButtonTexts;
    row.Codes = ACodes;
    row.NoneValue = ANoneValue;
    row.Read = std::move(ARead);
    row.Write = std::move(AWrite);
    return row;
}

// A device team code row named <prefix>Red, ... or as the caller lists them.
template <class P>
TSettingsRow<P> TeamRow(const QString &ALabelName, TLangText ALabel, const QStringList &AButtons,
                        std::function<int(const P &)> ARead, std::function<void(P &, int)> AWrite)
{
    const int count = int(AButtons.size());
    QList<TLangText> texts{&TCustomLang::Dravik_Edit_Deystvie_Red, &TCustomLang::Dravik_Edit_Deystvie_Blue,
                           &TCustomLang::Dravik_Edit_Deystvie_Yellow, &TCustomLang::Dravik_Edit_Deystvie_Green,
                           &TCustomLang::Dravik_Edit_Deystvie_All};
    texts = texts.mid(0, count);
    return ButtonRow<P>(ALabelName, ALabel, AButtons, texts, TeamRowCodes(count), TeamRowNoneValue(count),
                        std::move(ARead), std::move(AWrite));
}

// The names of a team row's buttons: AColourFirst puts the colour before
// the stem (rbRedBazeMode_TeamColorOperate), otherwise after it
// (rbFlagMode_OwnerTeamColorRed).
QStringList TeamButtons(const QString &AStem, bool AColourFirst, bool AWithAll, const QString &ASeparator = QString());

} // namespace tlx

/*
 * Supplies the settings editors with device lookups and with the conversions between stored
 * settings and what a control shows. The three online lists fetch their manager through MainForm()
 * at each call and share the templates below, so a missing form or manager reads as an empty list.
 * StoredToShown and ShownToStored are a pair driven by the control's Kind; a change to one case
 * usually needs its counterpart changed too. Values that fit no entry fall back to a default
 * instead of raising an error.
 */
#include "ui/device_edit_frame.h"

#include "foundation/exception.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/main_form_services.h"
#include "game/qv_adaptor.h"

namespace tlx {

namespace {

template <class M> int ManagerCount(M *AManager)
{
    return AManager ? AManager->Count() : 0;
}

// Gives -1 for a missing manager or a position outside the list, checked before GetItems is
// called.
template <class M> int ManagerNumberAt(M *AManager, int AIndex)
{
    if (!AManager || AIndex < 0 || AIndex >= AManager->Count())
        return -1;
    return AManager->GetItems(AIndex)->DeviceID();
}

template <class M, class F> bool ManagerOnline(M *AManager, F AGet)
{
    if (!AManager)
        return false;
    // Both the lookup and the reading of the flag are covered; exceptions of types not derived
    // from Exception still pass through.
    try {
        return AGet(AManager)->Online();
    } catch (const Exception &) {
        return false; // a number the kind does not hold
    }
}

} // namespace

// The null branch keeps the manager's pointer type, from which the template parameter is deduced,
// so a missing form needs no separate case.
int TKTKelmoOnlineList::Count() const { return ManagerCount(MainForm() ? MainForm()->ManagerKTKelmo() : nullptr); }
int TKTKelmoOnlineList::NumberAt(int AIndex) const
{
    return ManagerNumberAt(MainForm() ? MainForm()->ManagerKTKelmo() : nullptr, AIndex);
}
bool TKTKelmoOnlineList::Online(int ANumber) const
{
    return ManagerOnline(MainForm() ? MainForm()->ManagerKTKelmo() : nullptr,
                         [ANumber](TManagerKTKelmo *m) { return m->GetKTKelmoAdaptor(ANumber); });
}

int TDravikOnlineList::Count() const { return ManagerCount(MainForm() ? MainForm()->ManagerDravik() : nullptr); }
int TDravikOnlineList::NumberAt(int AIndex) const
{
    return ManagerNumberAt(MainForm() ? MainForm()->ManagerDravik() : nullptr, AIndex);
}
bool TDravikOnlineList::Online(int ANumber) const
{
    return ManagerOnline(MainForm() ? MainForm()->ManagerDravik() : nullptr,
                         [ANumber](TManagerDravik *m) { return m->GetDravikAdaptor(ANumber); });
}

int TQVOnlineList::Count() const { return ManagerCount(MainForm() ? MainForm()->ManagerQV() : nullptr); }
int TQVOnlineList::NumberAt(int AIndex) const
{
    return ManagerNumberAt(MainForm() ? MainForm()->ManagerQV() : nullptr, AIndex);
}
bool TQVOnlineList::Online(int ANumber) const
{
    return ManagerOnline(MainForm() ? MainForm()->ManagerQV() : nullptr,
                         [ANumber](TManagerQV *m) { return m->GetQVAdaptor(ANumber); });
}

// An item's position is its damage code, the text only its caption: code 5 shows "10". Reordering
// or inserting items would change the meaning of stored codes.
QStringList DamageListItems()
{
    return {QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("4"),  QStringLiteral("5"),
            QStringLiteral("7"),  QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17"),
            QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("35"),
            QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100")};
}

int DamageCodeToIndex(int ACode)
{
    // Code and index are the same number, so this check serves both directions; anything out of
    // range becomes 0, the first item.
    return ACode >= 0 && ACode < DamageCodeCount ? ACode : 0;
}

QList<int> TeamRowCodes(int AButtonCount)
{
    QList<int> codes;
    for (int i = 0; i < AButtonCount; ++i)
        codes.append(i);
    return codes;
}

int TeamRowNoneValue(int AButtonCount)
{
    // Five buttons or more give 4, the fifth code of TeamRowCodes; a shorter row gives 0, its
    // first.
    return AButtonCount >= 5 ? 4 : 0;
}

int ClampToControl(const TSettingsControl &AControl, int AValue)
{
    if (AControl.Kind == TSettingsControlKind::TrackBar)
        return std::clamp(AValue, 0, 100);
    // std::clamp requires its upper bound not to be below the lower one. With Min 10 and Max 0 the
    // upper bound becomes 10, and every value yields 10.
    return std::clamp(AValue, AControl.Min, std::max(AControl.Min, AControl.Max));
}

int StoredToShown(const TSettingsControl &AControl, int AStored, int APrevious)
{
    switch (AControl.Kind) {
    case TSettingsControlKind::SpinEdit:
    case TSettingsControlKind::TrackBar:
        return ClampToControl(AControl, AStored);
    case TSettingsControlKind::NumberList:
        // Searches by text, and a number not listed shows the first item: with items 5, 10, 15 a
        // stored 10 gives index 1, while 12 gives -1, raised to 0.
        return std::max(0, int(AControl.Items.indexOf(QString::number(AStored))));
    case TSettingsControlKind::DamageList:
        return DamageCodeToIndex(AStored);
    case TSettingsControlKind::BoolList:
        return AStored != 0 ? 1 : 0;
    case TSettingsControlKind::ButtonRow:
        // An unknown code stays -1, meaning no button is down; ShownToStored turns that into
        // NoneValue.
        return int(AControl.Codes.indexOf(AStored));
    case TSettingsControlKind::CheckBox:
        // Codes holds the ticked value first and the cleared one second. Any other stored value,
        // or a list of another size, leaves the box as it was.
        if (AControl.Codes.size() == 2) {
            if (AStored == AControl.Codes[0])
                return 1;
            if (AStored == AControl.Codes[1])
                return 0;
        }
        return APrevious;
    }
    return APrevious;
}

int ShownToStored(const TSettingsControl &AControl, int AShown)
{
    switch (AControl.Kind) {
    case TSettingsControlKind::SpinEdit:
    case TSettingsControlKind::TrackBar:
        return AShown;
    case TSettingsControlKind::NumberList:
        // The item's text is the stored number. An index outside the list takes the first item,
        // and an empty list gives 0.
        return AControl.Items.value(AShown, AControl.Items.value(0)).toInt();
    case TSettingsControlKind::DamageList:
        return DamageCodeToIndex(AShown);
    case TSettingsControlKind::BoolList:
        return AShown != 0 ? 1 : 0;
    case TSettingsControlKind::ButtonRow:
        return AShown >= 0 && AShown < AControl.Codes.size() ? AControl.Codes[AShown] : AControl.NoneValue;
    case TSettingsControlKind::CheckBox:
        // Ticked takes the first code, cleared the second, mirroring StoredToShown; a missing code
        // gives 0.
        return AControl.Codes.value(AShown != 0 ? 0 : 1);
    }
    return AShown;
}

int ModeToIndex(const QList<TModeItem> &AModes, int ACode)
{
    // The first match wins if a code occurs twice; an unknown code selects the first mode.
    for (int i = 0; i < AModes.size(); ++i)
        if (AModes[i].Code == ACode)
            return i;
    return 0;
}

int IndexToMode(const QList<TModeItem> &AModes, int AIndex)
{
    if (AModes.isEmpty())
        return 0;
    // An index of -1, as a combo box without a selection reports, gives the first mode's code.
    return AIndex >= 0 && AIndex < AModes.size() ? AModes[AIndex].Code : AModes[0].Code;
}

// The stem "Team" gives "rbRedTeam" with the colour first, otherwise "rbTeam_Red" with "_" as
// separator; the separator is unused in the first form. The colours' order fixes each button's
// position, with "All" last.
QStringList TeamButtons(const QString &AStem, bool AColourFirst, bool AWithAll, const QString &ASeparator)
{
    QStringList colours{QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Yellow"),
                        QStringLiteral("Green")};
    if (AWithAll)
        colours.append(QStringLiteral("All"));
    QStringList names;
    for (const QString &colour : colours)
        names.append(AColourFirst ? QStringLiteral("rb") + colour + AStem
                                  : QStringLiteral("rb") + AStem + ASeparator + colour);
    return names;
}

} // namespace tlx

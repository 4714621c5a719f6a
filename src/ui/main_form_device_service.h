#pragma once
// The device service commands of the main window's change-ID tab without
// its widgets: renumbering a kit or an add-on device, sending devices into
// their firmware boot mode and giving a tagger its weapon type. The window
// (ui/widgets/main_form.*) reads its combos and hands their texts here.
// GUI thread only.

#include "foundation/types.h"
#include "protocol/manager_proto_server.h"

#include <QString>
#include <QStringList>

namespace tlx {

class TManagerKTKelmo;
class TManagerQV;
class TManagerDravik;

enum TServiceDeviceKind : int { sdkKit, sdkKTKelmo, sdkDravik, sdkQV };

// The device type whose number range a kind shares (DeviceRange).
TDevType ServiceDeviceType(TServiceDeviceKind AKind);

// The add-on device managers the change of an add-on device's number looks
// its adaptor up in; null ones find nothing.
struct TServiceManagers
{
    TManagerKTKelmo *KTKelmo = nullptr;
    TManagerQV *QV = nullptr;
    TManagerDravik *Dravik = nullptr;
};

enum TServiceResult : int {
    srSent,          // the command went out
    srSameIds,       // "from" equals "to": Config_T1vibodif
    srBadId,         // a typed number that is none or out of its kind's range
    srNoConnection,  // nothing connected under that number: nothing shown
    srNoType,        // no weapon type chosen
};

// Parses a typed device number and checks it against the kind's range.
bool ParseServiceDeviceId(TServiceDeviceKind AKind, const QString &AText, int &AID);
// The text shown for a bad number: the language's text with the range.
QString BadServiceDeviceIdText(TServiceDeviceKind AKind, const QString &AText);

// Sends command 12 with ATo to the device numbered AFrom. A kit's connection
// is found by its number, an add-on device's by the serial number its
// adaptor reported. AError receives the text to show (empty for none).
TServiceResult ChangeDeviceId(TServiceDeviceKind AKind, const QString &AFrom, const QString &ATo,
                              const TServiceManagers &AManagers, QString &AError);

// Items of a boot target combo: the language's "all", then the numbers.
QStringList BootModeItems(TServiceDeviceKind AKind);
// Command 25 to the device of item AItemIndex of BootModeItems, or to every
// connected device of the kind for item 0; the number of devices sent to.
int SetDeviceBootMode(TServiceDeviceKind AKind, int AItemIndex, const QString &AItemText);

// The weapon types of the tagger type combo, in item order.
QStringList TagerWeaponTypeItems();
// Throws Exception "Not defined TagerType." for an item outside the table.
TDevType TagerWeaponType(int AItemIndex);
// Command 34 with the weapon type of item ATypeIndex (-1: none chosen) to
// the kit numbered AIdText.
TServiceResult ChangeTagerWeaponType(const QString &AIdText, int ATypeIndex, QString &AError);

} // namespace tlx

/*
 * Turns the texts and item indexes of the service combos into commands for single devices. A typed
 * number is parsed and checked against its kind's range, then a connection is looked up through
 * the proto server, and the message goes out inside a guard that logs failures. Nothing is kept
 * between calls: ranges, connections and the active language are fetched anew each time. Outcomes
 * come back as a result code or a count, with any text to show in AError.
 */
#include "ui/main_form_device_service.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/translate_language.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"

namespace tlx {

namespace {

TCustomLang *Lang()
{
    TManagerLanguage *m = GetManagerLanguage();
    return m ? m->ActiveLang() : nullptr;
}

void Range(TServiceDeviceKind AKind, int &AMin, int &AMax)
{
    // 1..0 is an empty range: as long as DeviceRange leaves the two values alone, no number passes
    // the check lo <= id <= hi and loops from lo to hi run zero times.
    AMin = 1;
    AMax = 0;
    TManagerProtoServer::DeviceRange(ServiceDeviceType(AKind), AMin, AMax);
}

IDeviceApi ConnectionOf(TServiceDeviceKind AKind, int AID)
{
    TManagerProtoServer *server = GetManagerProtoServer();
    switch (AKind) {
    case sdkKit: return server->GetTaggerConnection(AID);
    case sdkKTKelmo: return server->GetKTKelmoConnection(AID);
    case sdkDravik: return server->GetDravikConnection(AID);
    case sdkQV: return server->GetQVConnection(AID);
    }
    return nullptr;
}

// An add-on device is renumbered on the connection of the serial number its
// adaptor reported; one that has reported none (0) gets nothing.
IDeviceApi ChangeIdConnection(TServiceDeviceKind AKind, int AID, const TServiceManagers &AManagers)
{
    TManagerProtoServer *server = GetManagerProtoServer();
    const TTLXAdaptorProto *adaptor = nullptr;
    switch (AKind) {
    // A kit is addressed by its number directly, so the managers matter only for the other three
    // kinds.
    case sdkKit: return server->GetTaggerConnection(AID);
    case sdkKTKelmo: adaptor = AManagers.KTKelmo ? AManagers.KTKelmo->GetKTKelmoAdaptor(AID) : nullptr; break;
    case sdkDravik: adaptor = AManagers.Dravik ? AManagers.Dravik->GetDravikAdaptor(AID) : nullptr; break;
    case sdkQV: adaptor = AManagers.QV ? AManagers.QV->GetQVAdaptor(AID) : nullptr; break;
    }
    if (!adaptor || adaptor->SerialNumber() == 0)
        return nullptr;
    return server->GetCleintBySerialNumber(adaptor->SerialNumber());
}

// Runs one send and turns an Exception into a log entry, prefixed with AWhat, and false. Other
// exception types pass through to the caller.
template <class F>
bool Guarded(const char *AWhat, F ASend)
{
    try {
        ASend();
        return true;
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("%1: %2").arg(QString::fromLatin1(AWhat), e.Message()));
        return false;
    }
}

} // namespace

TDevType ServiceDeviceType(TServiceDeviceKind AKind)
{
    switch (AKind) {
    case sdkKit: return TAGER;
    case sdkKTKelmo: return KTK;
    case sdkDravik: return miniQV;
    case sdkQV: return QV;
    }
    return UNKNOWN;
}

bool ParseServiceDeviceId(TServiceDeviceKind AKind, const QString &AText, int &AID)
{
    bool ok = false;
    // Surrounding blanks are dropped and base 10 is fixed, so " 7 " gives 7. AID is written even
    // when the result is false: "abc" leaves 0 in it, and an out-of-range number stays there as
    // typed, so callers must test the result first.
    AID = AText.trimmed().toInt(&ok, 10);
    int lo = 1;
    int hi = 0;
    Range(AKind, lo, hi);
    return ok && AID >= lo && AID <= hi;
}

QString BadServiceDeviceIdText(TServiceDeviceKind AKind, const QString &AText)
{
    int lo = 1;
    int hi = 0;
    Range(AKind, lo, hi);
    TCustomLang *lang = Lang();
    // Markers are filled in the order typed text, lowest, highest; a translated text has to number
    // its markers the same way.
    const QString text = lang ? lang->Config_T1badID : QStringLiteral("Неверный ID \"%1\": допустимы ID от %2 до %3");
    return text.arg(AText).arg(lo).arg(hi);
}

TServiceResult ChangeDeviceId(TServiceDeviceKind AKind, const QString &AFrom, const QString &ATo,
                              const TServiceManagers &AManagers, QString &AError)
{
    AError.clear();
    // The raw texts are compared before any parsing, so two equal but invalid entries give
    // srSameIds, not srBadId.
    if (AFrom == ATo) {
        TCustomLang *lang = Lang();
        AError = lang ? lang->Config_T1vibodif : QStringLiteral("Выбраны одинаковые ID");
        return srSameIds;
    }
    int from = 0;
    int to = 0;
    // Checks "from" before "to" and stops at the first bad one, so AError names a single entry.
    // Comparing the pointer with &AFrom tells which variable receives the number.
    for (const QString *text : {&AFrom, &ATo}) {
        int id = 0;
        if (!ParseServiceDeviceId(AKind, *text, id)) {
            AError = BadServiceDeviceIdText(AKind, *text);
            GetLogFile()->WriteWarning(QStringLiteral("Change ID: ") + AError);
            return srBadId;
        }
        (text == &AFrom ? from : to) = id;
    }
    // The device still answers under its old number, so the lookup uses from; to travels only
    // inside the message.
    const IDeviceApi api = ChangeIdConnection(AKind, from, AManagers);
    if (!api)
        return srNoConnection;
    IChangeIdMessage msg = NewChangeIdMessage();
    msg->SetNextId(to);
    // A send that throws is reported as srNoConnection too. AError stays empty then, and only the
    // log tells the two cases apart.
    return Guarded("ChangeId", [&] { api->SendChangeId(msg); }) ? srSent : srNoConnection;
}

QStringList BootModeItems(TServiceDeviceKind AKind)
{
    int lo = 1;
    int hi = 0;
    Range(AKind, lo, hi);
    TCustomLang *lang = Lang();
    // "All" has to stay at index 0, because SetDeviceBootMode treats that index as the whole
    // range.
    QStringList items{lang ? lang->BootMode_All : QStringLiteral("Все")};
    for (int i = lo; i <= hi; ++i)
        items << QString::number(i);
    return items;
}

// Outside item 0 the number comes from the item's text, not its index. With nothing selected
// (index -1, empty text) parsing fails and 0 is returned.
int SetDeviceBootMode(TServiceDeviceKind AKind, int AItemIndex, const QString &AItemText)
{
    QList<int> ids;
    if (AItemIndex == 0) {
        int lo = 1;
        int hi = 0;
        Range(AKind, lo, hi);
        for (int i = lo; i <= hi; ++i)
            ids << i;
    } else {
        int id = 0;
        if (!ParseServiceDeviceId(AKind, AItemText, id))
            return 0;
        ids << id;
    }
    int sent = 0;
    // Numbers without a connection are skipped, and a failed send does not stop the loop. With
    // three devices connected and one send throwing, the result is 2.
    for (int id : ids)
        if (const IDeviceApi api = ConnectionOf(AKind, id))
            sent += Guarded("UpdateDev", [&] { api->SendUpdateDev(); }) ? 1 : 0;
    return sent;
}

QStringList TagerWeaponTypeItems()
{
    // The order must match the cases of TagerWeaponType, which maps the index back to a type.
    return {QStringLiteral("Tager"), QStringLiteral("RK_7"), QStringLiteral("VANTO"), QStringLiteral("SKR")};
}

TDevType TagerWeaponType(int AItemIndex)
{
    switch (AItemIndex) {
    case 0: return TAGER;
    case 1: return RK_7;
    case 2: return VANTO;
    case 3: return SKR;
    default: throw Exception(QStringLiteral("Not defined TagerType."));
    }
}

TServiceResult ChangeTagerWeaponType(const QString &AIdText, int ATypeIndex, QString &AError)
{
    AError.clear();
    // Has to come before TagerWeaponType, which throws for -1. An index above 3 still throws out
    // of this function, since that call is not inside Guarded.
    if (ATypeIndex < 0) {
        AError = QStringLiteral("Выберите режим оружия");
        return srNoType;
    }
    ISendDevTypeMessage msg = NewSendDevTypeMessage();
    msg->SetDevType(TagerWeaponType(ATypeIndex));
    int id = 0;
    if (!ParseServiceDeviceId(sdkKit, AIdText, id)) {
        AError = BadServiceDeviceIdText(sdkKit, AIdText);
        GetLogFile()->WriteWarning(QStringLiteral("Weapon type: ") + AError);
        return srBadId;
    }
    const IDeviceApi api = GetManagerProtoServer()->GetTaggerConnection(id);
    if (!api)
        return srNoConnection;
    return Guarded("SendDevType", [&] { api->SendSendDevType(msg); }) ? srSent : srNoConnection;
}

} // namespace tlx

/*
 * Tracks whether an add-on device is alive and brings its reports into the current game's
 * statistics. A hello sets version, online state and serial number; pings then keep the watchdog
 * from running out, and when they stop it closes the connection of an online device. Each concrete
 * kind supplies Connection() and its own online text. The free functions are steps the kinds
 * share, and the statistics writers change nothing without a main form and its statistic box.
 */
#include "game/custom_adaptor.h"

#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "game/main_form_services.h"
#include "game/control_statistic_box.h"

namespace tlx {

TTLXAdaptorProto::TTLXAdaptorProto(TDevicesProtoClient *AOwner, int ADeviceID, int APingIntervalMs)
    : FOwner(AOwner)
    , FDeviceID(ADeviceID)
{
    if (APingIntervalMs > 0) {
        FPingTimer = std::make_unique<QTimer>();
        FPingTimer->setInterval(APingIntervalMs);
        // The timer is also the context object, so the connection ends with it and the lambda
        // cannot run after the adaptor's timer is gone.
        QObject::connect(FPingTimer.get(), &QTimer::timeout, FPingTimer.get(), [this] { PingTimerTimer(); });
        FPingTimer->start();
    }
}

TTLXAdaptorProto::~TTLXAdaptorProto()
{
    if (FPingTimer)
        FPingTimer->stop();
}

void TTLXAdaptorProto::SetOnline(bool Value) { FOnline = Value; }

TManagerProtoServer *TTLXAdaptorProto::Server() const { return FOwner ? FOwner->Server() : nullptr; }

void TTLXAdaptorProto::DoPing() { FPingCounter = PingTicks; }

// At the default 1000 ms tick, the last ping sets 60 and the 60th tick after it reaches 0, about a
// minute later. A ping in between starts the count again.
void TTLXAdaptorProto::PingTimerTimer()
{
    // Not armed until the device has pinged once.
    if (FPingCounter <= 0)
        return;
    if (--FPingCounter > 0)
        return;
    if (FOnline) {
        // By this kind's table, not by serial number: devices that report
        // none share serial number 0, and that lookup could close another.
        if (const IDeviceApi connection = Connection())
            connection->Close();
    }
    // Armed again even after a close. Left at 0 the counter would stay idle until another ping;
    // this way a device still marked online is closed again after 60 more ticks.
    FPingCounter = PingTicks;
}

void TTLXAdaptorProto::ChangeOnline(bool Value, const QString &APrefix)
{
    // The flag goes first because the panel reads it back from the adaptor. The former value is
    // not compared, so a repeated call logs another line.
    FOnline = Value;
    if (IMainForm *form = MainForm())
        if (IEventLog *log = form->TLXSystemEventListBox())
            log->AddEvent(APrefix + QString::number(FDeviceID)
                          + (Value ? QStringLiteral(" connected. Ver. ") : QStringLiteral(" disconnected. Ver. "))
                          + FDeviceVersion);
    if (FPanel)
        FPanel->ChangeOnline();
}

QString HelloVersionText(const IHelloFromDevMessage &AMsg)
{
    return QString::number(AMsg->GetFirmwareVersion()) + u'.' + QString::number(AMsg->GetGlobalChanges()) + u'.'
           + QString::number(AMsg->GetMinorChanges());
}

int DeviceIdOf(const ITaggerApi &AClient)
{
    const IDeviceApi api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
    return api ? api->GetDeviceID() : 0;
}

void AdaptorHelloAccepted(TTLXAdaptorProto &AAdaptor, const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    // Version before online: the online change writes the version into its log line, which would
    // otherwise show the former one.
    AAdaptor.SetDeviceVersion(HelloVersionText(AMsg));
    AAdaptor.SetOnline(true);
    const IDeviceApi api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
    AAdaptor.SetSerialNumber(api ? api->GetSerialNumber() : AMsg->GetSerialNumber());
    if (IOtherDevicePanel *panel = AAdaptor.Panel())
        panel->HelloFromDevReceived(AClient, AMsg);
}

void AdaptorDisconnected(TTLXAdaptorProto &AAdaptor, const ITaggerApi &AClient)
{
    const IDeviceApi current = AAdaptor.Connection();
    // Example: device 3 reconnects and the close of its old socket arrives late. The server
    // already returns the new connection, the two differ, and the adaptor stays online. With no
    // current connection it goes offline.
    if (current && current != AClient)
        return;
    AAdaptor.SetOnline(false);
    AAdaptor.SetSerialNumber(0);
}

// These overloads copy values and not pointers, so the kept message stays the same object for
// whoever holds it. A value added to a message must be added here too, or the kept one goes stale.
void CopyKept(TGameStatusDevMessage &ATo, const TGameStatusDevMessage &AFrom)
{
    ATo.SetMode(AFrom.GetMode());
    ATo.SetGameStatus(AFrom.GetGameStatus());
    ATo.SetCrashedInMode(AFrom.GetCrashedInMode());
}

void CopyKept(TCurrentCaptureColorTeamMessage &ATo, const TCurrentCaptureColorTeamMessage &AFrom)
{
    ATo.SetCaptureTeamColor(AFrom.GetCaptureTeamColor());
}

void CopyKept(TCaptureRateInPercentMessage &ATo, const TCaptureRateInPercentMessage &AFrom)
{
    ATo.SetCapturePercentRedTeam(AFrom.GetCapturePercentRedTeam());
    ATo.SetCapturePercentBlueTeam(AFrom.GetCapturePercentBlueTeam());
    ATo.SetCapturePercentYellowTeam(AFrom.GetCapturePercentYellowTeam());
    ATo.SetCapturePercentGreenTeam(AFrom.GetCapturePercentGreenTeam());
}

void CopyKept(TTimeHoldByTeamMessage &ATo, const TTimeHoldByTeamMessage &AFrom)
{
    ATo.SetHoldTimeRedTeam(AFrom.GetHoldTimeRedTeam());
    ATo.SetHoldTimeBlueTeam(AFrom.GetHoldTimeBlueTeam());
    ATo.SetHoldTimeYelowTeam(AFrom.GetHoldTimeYelowTeam());
    ATo.SetHoldTimeGreenTeam(AFrom.GetHoldTimeGreenTeam());
}

void CopyKept(TRemainTimeToWinMessage &ATo, const TRemainTimeToWinMessage &AFrom)
{
    ATo.SetRemainTimeRedTeam(AFrom.GetRemainTimeRedTeam());
    ATo.SetRemainTimeBlueTeam(AFrom.GetRemainTimeBlueTeam());
    ATo.SetRemainTimeYellowTeam(AFrom.GetRemainTimeYellowTeam());
    ATo.SetRemainTimeGreenTeam(AFrom.GetRemainTimeGreenTeam());
}

void CopyKept(TCurrentHealthMessage &ATo, const TCurrentHealthMessage &AFrom)
{
    ATo.SetCurrentHealthRedTeam(AFrom.GetCurrentHealthRedTeam());
    ATo.SetCurrentHealthBlueTeam(AFrom.GetCurrentHealthBlueTeam());
    ATo.SetCurrentHealthYellowTeam(AFrom.GetCurrentHealthYellowTeam());
    ATo.SetCurrentHealthGreenTeam(AFrom.GetCurrentHealthGreenTeam());
}

void AddTeamStatistic(int AColour, TTLXCommandStatisticParamType AType, int ADelta)
{
    const TTLXCommandType team = TeamColorToCommandType(AColour);
    if (team == CtNone)
        return;
    IMainForm *form = MainForm();
    TTLXCurrStatisticBox *box = form ? form->CurrGameStatisticBox() : nullptr;
    if (!box)
        return;
    TStatisticCommandsLocker lock(*box);
    box->GetCommandStatisticParam(team, AType).IncIntegerValue(ADelta);
}

void SetPlayerStatistic(int APlayerID, TTLXPlayerStatisticParamType AType, int AValue)
{
    if (APlayerID < 1 || APlayerID > MaxPlayerId) {
        GetLogFile()->WriteWarning(
            QStringLiteral("Device report for player %1 dropped: no such player number").arg(APlayerID));
        return;
    }
    IMainForm *form = MainForm();
    TTLXCurrStatisticBox *box = form ? form->CurrGameStatisticBox() : nullptr;
    if (!box)
        return;
    TStatisticPlayersLocker lock(*box);
    // Replaces the value, unlike the increment above, so a device's total reported twice does not
    // count twice.
    box->GetPlayerStatisticParam(APlayerID, AType).SetAsInteger(AValue);
}

} // namespace tlx

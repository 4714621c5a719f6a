#pragma once
// What the add-on device tests share: a connection without a network, a
// status panel that records every call, and a device server (never
// started) whose dispatcher the tests feed as the network would.

#include "game/custom_adaptor.h"
#include "protocol/manager_proto_server.h"

#include <QStringList>

#include <memory>

namespace tlx::testing {

// Sends are taken; a close is reported to the dispatcher at once or, like
// the reliable-UDP transport, only when the test says so.
class TFakeDeviceConnection : public TProtoConnection
{
public:
    TFakeDeviceConnection()
        : TProtoConnection(QHostAddress(QHostAddress::LocalHost), 1)
    {
    }
    bool DeferClose = false;
    int Closes = 0;

    void ReportClose()
    {
        if (auto d = GetDispatcher())
            d->HandleClose(shared_from_this());
    }

protected:
    bool Flush() override
    {
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override
    {
        ++Closes;
        if (!DeferClose)
            ReportClose();
    }
};

// Records "<device> <call> [value]" into a list that outlives it (the
// control-point and multi-function adaptors delete their panels).
class TRecordingPanel : public IOtherDevicePanel
{
public:
    TRecordingPanel(QStringList *ALog, int ADeviceID, TTLXAdaptorProto *AAdaptor = nullptr)
        : FLog(ALog), FDeviceID(ADeviceID), FAdaptor(AAdaptor)
    {
    }
    ~TRecordingPanel() override { Add(QStringLiteral("freed")); }

    void ChangeOnline() override
    {
        Add(QStringLiteral("ChangeOnline ") + (FAdaptor && FAdaptor->Online() ? "1" : "0"));
    }
    void ResetFrameData() override
    {
        fLastStateInGame = false;
        Add(QStringLiteral("ResetFrameData"));
    }
    void SetLastStateInGame(bool AInGame) override
    {
        fLastStateInGame = AInGame;
        Add(QStringLiteral("SetLastStateInGame %1").arg(int(AInGame)));
    }
    bool LastStateInGame() const override { return fLastStateInGame; }

    void HelloFromDevReceived(const ITaggerApi &, const IHelloFromDevMessage &) override { Add("Hello"); }
    void ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &M) override
    {
        Add(QStringLiteral("Battery %1").arg(M->GetBatteryLevel()));
    }
    void GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &M) override
    {
        Add(QStringLiteral("GameStatus %1").arg(M->GetMode()));
    }
    void WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &M) override
    {
        Add(QStringLiteral("WinTeam %1").arg(M->GetWinTeam()));
    }
    void CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &M) override
    {
        Add(QStringLiteral("CaptureColor %1").arg(M->GetCaptureTeamColor()));
    }
    void CaptureRateInPercentReceived(const ITaggerApi &, const ICaptureRateInPercentMessage &M) override
    {
        Add(QStringLiteral("CaptureRate %1").arg(M->GetCapturePercentRedTeam()));
    }
    void TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &M) override
    {
        Add(QStringLiteral("TimeHold %1").arg(M->GetHoldTimeRedTeam()));
    }
    void RemainTimeToWinReceived(const ITaggerApi &, const IRemainTimeToWinMessage &M) override
    {
        Add(QStringLiteral("RemainTime %1").arg(M->GetRemainTimeRedTeam()));
    }
    void CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &M) override
    {
        Add(QStringLiteral("Health %1").arg(M->GetCurrentHealthRedTeam()));
    }
    void StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &M) override
    {
        Add(QStringLiteral("StatById %1").arg(M->GetId()));
    }
    void BombStatusReceived(const ITaggerApi &, const IBombStatusMessage &M) override
    {
        Add(QStringLiteral("BombStatus %1").arg(M->GetBombStatus()));
    }
    void FlagTakenReceived(const ITaggerApi &, const IFlagTakenMessage &M) override
    {
        Add(QStringLiteral("FlagTaken %1").arg(M->GetIdTag()));
    }
    void FlagReceivedReceived(const ITaggerApi &, const IFlagReceivedMessage &M) override
    {
        Add(QStringLiteral("FlagReceived %1").arg(M->GetIdTag()));
    }

private:
    void Add(const QString &AText)
    {
        if (FLog)
            FLog->append(QString::number(FDeviceID) + u' ' + AText);
    }

    QStringList *FLog;
    int FDeviceID;
    TTLXAdaptorProto *FAdaptor;
    bool fLastStateInGame = false;
};

struct TFakeDevice
{
    std::shared_ptr<TFakeDeviceConnection> Conn;
    IDeviceApi Api;
};

inline IHelloFromDevMessage DeviceHello(TDevType AType, int AId, int ASerial, int AVersion = 1, int AGlobal = 2,
                                        int AMinor = 3)
{
    IHelloFromDevMessage msg = NewHelloFromDevMessage();
    msg->SetDevtype(AType);
    msg->SetDeviceId(AId);
    msg->SetSerialNumber(ASerial);
    msg->SetFirmwareVersion(AVersion);
    msg->SetGlobalChanges(AGlobal);
    msg->SetMinorChanges(AMinor);
    return msg;
}

// The device server as the network drives it; receive command numbers are
// those of the command table (1 hello, 7 ping, 6 hits, 52.. the add-on
// device reports).
class TDeviceServerFixture
{
public:
    TManagerProtoServer Server;

    TFakeDevice Connect()
    {
        TFakeDevice d;
        d.Conn = std::make_shared<TFakeDeviceConnection>();
        d.Conn->SetApi(TTaggerApiWithDevice::ApiClass()(*d.Conn));
        d.Conn->SetDispatcher(std::shared_ptr<IDispatcher>(&Server.Events(), [](IDispatcher *) {}));
        d.Api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(d.Conn->GetApi());
        return d;
    }
    void Receive(const TFakeDevice &ADevice, uint32_t ACmd, const IMessage &AMsg = nullptr)
    {
        Server.Events().HandleMessage(ADevice.Conn, ACmd, AMsg);
    }
    TFakeDevice Say(TDevType AType, int AId, int ASerial)
    {
        TFakeDevice d = Connect();
        Receive(d, 1, DeviceHello(AType, AId, ASerial));
        return d;
    }
};

} // namespace tlx::testing

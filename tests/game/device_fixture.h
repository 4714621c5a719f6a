/*
 * Drives a device server as the network would: a test opens a fake connection, passes messages
 * straight to the server's dispatcher, then reads the effects from the panel log or the statistics
 * store. Connect builds the link, Say adds the hello that names the device, and Receive delivers
 * later commands. The builders at the end only fill messages; Receive takes the command number
 * separately, and nothing here checks that number and message belong together. A panel appends to
 * a list it doesn't own, so that list has to outlive it.
 */
#pragma once
// What the add-on device tests share: a connection without a network, a
// status panel that records every call, and a device server (never
// started) whose dispatcher the tests feed as the network would.

#include "fake_main_form.h"
#include "game/control_statistic_box.h"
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
    // Set this before the close under test; DoClose reads it once, at the moment of closing.
    bool DeferClose = false;
    int Closes = 0;

    // Completes a close that DeferClose held back. The connection must be owned by a shared_ptr,
    // as Connect makes it, because shared_from_this needs an owner; without a dispatcher the call
    // does nothing.
    void ReportClose()
    {
        if (auto d = GetDispatcher())
            d->HandleClose(shared_from_this());
    }

protected:
    bool Flush() override
    {
        // Dropping the pending bytes empties the buffer for the next send, and returning true
        // reports the send as successful.
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override
    {
        // Counted before the report, so code run by HandleClose already sees the new value, and a
        // deferred close counts too.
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
    // Writes to the list during destruction, so a test can see when the panel was deleted, for
    // example "5 freed" for device 5.
    ~TRecordingPanel() override { Add(QStringLiteral("freed")); }

    void ChangeOnline() override
    {
        // Asks the adaptor at the time of the call, so the line shows the state the panel would
        // see then; without an adaptor it is 0.
        Add(QStringLiteral("ChangeOnline ") + (FAdaptor && FAdaptor->Online() ? "1" : "0"));
    }
    void ResetFrameData() override
    {
        // Cleared directly, not through SetLastStateInGame, so a reset leaves one line in the log
        // and not two.
        fLastStateInGame = false;
        Add(QStringLiteral("ResetFrameData"));
    }
    void SetLastStateInGame(bool AInGame) override
    {
        fLastStateInGame = AInGame;
        Add(QStringLiteral("SetLastStateInGame %1").arg(int(AInGame)));
    }
    // A query, so it leaves no line in the log.
    bool LastStateInGame() const override { return fLastStateInGame; }

    void HelloFromDevReceived(const ITaggerApi &, const IHelloFromDevMessage &) override { Add("Hello"); }
    void ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &M) override
    {
        Add(QStringLiteral("Battery %1").arg(M->GetBatteryLevel()));
    }
    void GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &M) override
    {
        // Only the mode is kept: GameStatus(3, 0, true) and GameStatus(3) both log "GameStatus 3".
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
        // Only the red value is logged here, and likewise for hold times, remaining times and
        // health. CapturePercents(10, 20, 30, 40) gives "CaptureRate 10", so the other colours
        // must be checked elsewhere, such as in the store.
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
        // Logs the player's id and leaves out the shots: Hits(7, 3) gives "StatById 7".
        Add(QStringLiteral("StatById %1").arg(M->GetId()));
    }
    void BombStatusReceived(const ITaggerApi &, const IBombStatusMessage &M) override
    {
        Add(QStringLiteral("BombStatus %1").arg(M->GetBombStatus()));
    }
    void FlagTakenReceived(const ITaggerApi &, const IFlagTakenMessage &M) override
    {
        // The logged number is the tag, not the flag: FlagTaken(2, 5) gives "FlagTaken 5".
        Add(QStringLiteral("FlagTaken %1").arg(M->GetIdTag()));
    }
    void FlagReceivedReceived(const ITaggerApi &, const IFlagReceivedMessage &M) override
    {
        Add(QStringLiteral("FlagReceived %1").arg(M->GetIdTag()));
    }

private:
    void Add(const QString &AText)
    {
        // A null list switches recording off. Otherwise the device id comes first, so several
        // panels can share one list and still be told apart, with lines in call order.
        if (FLog)
            FLog->append(QString::number(FDeviceID) + u' ' + AText);
    }

    QStringList *FLog;
    int FDeviceID;
    TTLXAdaptorProto *FAdaptor;
    bool fLastStateInGame = false;
};

// Copies share the same connection, so a copy passed around still refers to the one device.
struct TFakeDevice
{
    std::shared_ptr<TFakeDeviceConnection> Conn;
    IDeviceApi Api;
};

// The default versions 1, 2 and 3 differ, so swapped version fields would show in a test.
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
// those of the command table (1 hello, 6 hits, 7 ping, 22 battery, 52 win
// team, 53 capture colour, 54 percentages, 55 hold times, 56 remaining
// times, 57 health, 58 game status, 59 flag taken, 60 flag delivered, 62
// bomb status).
class TDeviceServerFixture
{
public:
    TManagerProtoServer Server;

    // Gives a connected device that hasn't said hello yet, for tests of what happens before the
    // server knows its id.
    TFakeDevice Connect()
    {
        TFakeDevice d;
        d.Conn = std::make_shared<TFakeDeviceConnection>();
        d.Conn->SetApi(TTaggerApiWithDevice::ApiClass()(*d.Conn));
        // The empty deleter leaves the dispatcher owned by Server, so a device must not be used or
        // closed after the fixture is gone.
        d.Conn->SetDispatcher(std::shared_ptr<IDispatcher>(&Server.Events(), [](IDispatcher *) {}));
        // Must follow SetApi, since it fetches that same object; the cast gives null if the object
        // is of another class.
        d.Api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(d.Conn->GetApi());
        return d;
    }
    // Calls the dispatcher directly on the test's thread. Leave AMsg out for a command without a
    // payload.
    void Receive(const TFakeDevice &ADevice, uint32_t ACmd, const IMessage &AMsg = nullptr)
    {
        Server.Events().HandleMessage(ADevice.Conn, ACmd, AMsg);
    }
    // The hello is handed to the dispatcher before the device is returned, so later Receive calls
    // come after it.
    TFakeDevice Say(TDevType AType, int AId, int ASerial)
    {
        TFakeDevice d = Connect();
        Receive(d, 1, DeviceHello(AType, AId, ASerial));
        return d;
    }
};

// A main window with a current-game store (no calculation thread) for the
// device tests.
class TDeviceGameFixture : public TDeviceServerFixture
{
public:
    // Members are destroyed in reverse order, PanelLog first and the inherited Server last. A
    // panel that writes to PanelLog must therefore be freed before the fixture ends, or its
    // "freed" line goes to a dead list.
    TFakeMainForm Form;
    TTLXCurrStatisticBox Box{QuietStatistics()};
    QStringList PanelLog;

    // The form starts without a store; Box is already built when this body runs, so its address
    // can be handed over.
    TDeviceGameFixture() { Form.CurrGameStatistic = &Box; }

    // Static, because it supplies the initial value of Box before the fixture is fully built.
    static TStatisticCalcSettings QuietStatistics()
    {
        TStatisticCalcSettings s;
        s.StartCalcThread = false;
        return s;
    }
    // Reads without taking a lock, as does Player; this relies on the store having no calculation
    // thread.
    int Team(TTLXCommandType ATeam, TTLXCommandStatisticParamType AType)
    {
        return Box.GetCommandStatisticParam(ATeam, AType).AsInteger();
    }
    int Player(int AID, TTLXPlayerStatisticParamType AType)
    {
        return Box.GetPlayerStatisticParam(AID, AType).AsInteger();
    }
    // Team values of every team, "red blue yellow green" (team 0 left out).
    QString Teams(TTLXCommandStatisticParamType AType)
    {
        // The order matches the R, B, Y, G parameters of the builders below, so red 10 and green 5
        // alone read "10 0 0 5".
        return QStringLiteral("%1 %2 %3 %4")
            .arg(Team(CtRed, AType))
            .arg(Team(CtBlue, AType))
            .arg(Team(CtYellow, AType))
            .arg(Team(CtGreen, AType));
    }
};

// With the mode alone it describes a device with status 1 that hasn't crashed.
inline IGameStatusDevMessage GameStatus(int AMode, int AStatus = 1, bool ACrashed = false)
{
    IGameStatusDevMessage m = NewGameStatusDevMessage();
    m->SetMode(AMode);
    m->SetGameStatus(AStatus);
    m->SetCrashedInMode(ACrashed);
    return m;
}
inline IWinTeamColorMessage WinTeam(int AColour)
{
    IWinTeamColorMessage m = NewWinTeamColorMessage();
    m->SetWinTeam(AColour);
    return m;
}
inline IStatByIdMessage Hits(int APlayer, int AShots)
{
    IStatByIdMessage m = NewStatByIdMessage();
    m->SetId(APlayer);
    m->SetShotsNumber(AShots);
    return m;
}
// Use four different values to catch a mix-up of colours further on.
inline ITimeHoldByTeamMessage HoldTimes(int R, int B, int Y, int G)
{
    ITimeHoldByTeamMessage m = NewTimeHoldByTeamMessage();
    m->SetHoldTimeRedTeam(R);
    m->SetHoldTimeBlueTeam(B);
    m->SetHoldTimeYelowTeam(Y);
    m->SetHoldTimeGreenTeam(G);
    return m;
}
inline IRemainTimeToWinMessage RemainTimes(int R, int B, int Y, int G)
{
    IRemainTimeToWinMessage m = NewRemainTimeToWinMessage();
    m->SetRemainTimeRedTeam(R);
    m->SetRemainTimeBlueTeam(B);
    m->SetRemainTimeYellowTeam(Y);
    m->SetRemainTimeGreenTeam(G);
    return m;
}
// The values go in as given; they aren't checked for range or for adding up to 100.
inline ICaptureRateInPercentMessage CapturePercents(int R, int B, int Y, int G)
{
    ICaptureRateInPercentMessage m = NewCaptureRateInPercentMessage();
    m->SetCapturePercentRedTeam(R);
    m->SetCapturePercentBlueTeam(B);
    m->SetCapturePercentYellowTeam(Y);
    m->SetCapturePercentGreenTeam(G);
    return m;
}
inline ICurrentHealthMessage Health(int R, int B, int Y, int G)
{
    ICurrentHealthMessage m = NewCurrentHealthMessage();
    m->SetCurrentHealthRedTeam(R);
    m->SetCurrentHealthBlueTeam(B);
    m->SetCurrentHealthYellowTeam(Y);
    m->SetCurrentHealthGreenTeam(G);
    return m;
}
inline ICurrentCaptureColorTeamMessage CaptureColour(int AColour)
{
    ICurrentCaptureColorTeamMessage m = NewCurrentCaptureColorTeamMessage();
    m->SetCaptureTeamColor(AColour);
    return m;
}
inline IBombStatusMessage Bomb(int AStatus)
{
    IBombStatusMessage m = NewBombStatusMessage();
    m->SetBombStatus(AStatus);
    return m;
}
// AKit travels as the tag id and AFlag as the flag id. Both are plain ints, so the compiler won't
// catch a swap; FlagDelivered takes them in the same order.
inline IFlagTakenMessage FlagTaken(int AFlag, int AKit)
{
    IFlagTakenMessage m = NewFlagTakenMessage();
    m->SetIdFlag(AFlag);
    m->SetIdTag(AKit);
    return m;
}
inline IFlagReceivedMessage FlagDelivered(int AFlag, int AKit)
{
    IFlagReceivedMessage m = NewFlagReceivedMessage();
    m->SetIdFlag(AFlag);
    m->SetIdTag(AKit);
    return m;
}

} // namespace tlx::testing

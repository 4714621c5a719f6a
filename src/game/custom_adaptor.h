#pragma once
// The program's picture of one add-on device (control point, game station,
// multi-function device): its number, the serial number of its current
// connection, whether it is online, its firmware version and a liveness
// watchdog. One adaptor per possible device number, made by the kind's
// manager, which owns it; what each kind keeps of its reports is in its own
// unit. GUI thread only.
//
// The adaptor's status panel is a widget of a higher layer; the adaptor
// sees it only as IOtherDevicePanel, which the panel implements.

#include "foundation/types.h"
#include "protocol/manager_proto_server.h"

#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tlx {

class TTLXAdaptorProto;
enum TTLXCommandStatisticParamType : int;
enum TTLXPlayerStatisticParamType : int;

// What an adaptor and its manager call on the device's status panel. Every
// device event reaches the panel of the device that reported it; a panel
// overrides the events its kind shows, the others do nothing.
class IOtherDevicePanel
{
public:
    virtual ~IOtherDevicePanel() = default;

    // The adaptor's Online changed (read it from the adaptor).
    virtual void ChangeOnline() = 0;
    // Clears what the panel shows of a game, and its in-game mark.
    virtual void ResetFrameData() = 0;
    // The device was started in the running game (set by the start dispatch,
    // cleared at a game's start and, for control points, at its end).
    virtual void SetLastStateInGame(bool AInGame) = 0;
    virtual bool LastStateInGame() const = 0;

    virtual void HelloFromDevReceived(const ITaggerApi &, const IHelloFromDevMessage &) {}
    virtual void ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &) {}
    virtual void GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &) {}
    virtual void WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &) {}
    virtual void CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &) {}
    virtual void CaptureRateInPercentReceived(const ITaggerApi &, const ICaptureRateInPercentMessage &) {}
    virtual void TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &) {}
    virtual void RemainTimeToWinReceived(const ITaggerApi &, const IRemainTimeToWinMessage &) {}
    virtual void CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &) {}
    virtual void StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &) {}
    virtual void BombStatusReceived(const ITaggerApi &, const IBombStatusMessage &) {}
    virtual void FlagTakenReceived(const ITaggerApi &, const IFlagTakenMessage &) {}
    virtual void FlagReceivedReceived(const ITaggerApi &, const IFlagReceivedMessage &) {}
};

// The manager fires this once per adaptor while it makes them; the main
// window creates the adaptor's panel in it.
using TAddAdaptorEvent = std::function<void(TTLXAdaptorProto *Sender)>;

class TTLXAdaptorProto
{
public:
    // Ticks of the watchdog between the last ping and the close.
    static constexpr int PingTicks = 60;

    // APingIntervalMs: the watchdog's tick (1000 ms); 0 leaves the timer
    // out, so a test ticks with PingTimerTimer() itself.
    TTLXAdaptorProto(TDevicesProtoClient *AOwner, int ADeviceID, int APingIntervalMs = 1000);
    virtual ~TTLXAdaptorProto();
    TTLXAdaptorProto(const TTLXAdaptorProto &) = delete;
    TTLXAdaptorProto &operator=(const TTLXAdaptorProto &) = delete;

    TDevicesProtoClient *Owner() const { return FOwner; }
    int DeviceID() const { return FDeviceID; }
    int SerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(int AValue) { FSerialNumber = AValue; }
    QString DeviceVersion() const { return FDeviceVersion; }
    void SetDeviceVersion(const QString &AValue) { FDeviceVersion = AValue; }
    bool Online() const { return FOnline; }
    virtual void SetOnline(bool Value);
    IOtherDevicePanel *Panel() const { return FPanel; }
    // The control-point and multi-function adaptors own their panel (they
    // delete it when they go); the game-station adaptor does not.
    void SetPanel(IOtherDevicePanel *AValue) { FPanel = AValue; }

    // The device's current connection: the one the device server holds
    // under this number for this kind; null when there is none. The
    // watchdog and the start dispatch reach the device through it.
    virtual IDeviceApi Connection() const = 0;

    // A ping arrived: the watchdog is armed for another PingTicks ticks.
    void DoPing();
    // One tick of the watchdog (its timer calls it every second).
    void PingTimerTimer();
    int PingCounter() const { return FPingCounter; }

protected:
    // The online change every kind makes: the flag, the system-event line
    // "<APrefix><number> connected. Ver. <version>" (or " disconnected"),
    // then the panel.
    void ChangeOnline(bool Value, const QString &APrefix);
    TManagerProtoServer *Server() const;

    TDevicesProtoClient *FOwner;
    int FDeviceID;
    int FSerialNumber = 0;
    bool FOnline = false;
    IOtherDevicePanel *FPanel = nullptr;
    QString FDeviceVersion;
    std::unique_ptr<QTimer> FPingTimer;
    int FPingCounter = 0;
};

// The hello's three version numbers joined with ".".
QString HelloVersionText(const IHelloFromDevMessage &AMsg);
// The device number the connection said hello with; 0 for none.
int DeviceIdOf(const ITaggerApi &AClient);
// What every kind does with its own hello once the server has registered
// the connection: version, online (a "connected" line each time), serial
// number, then the panel.
void AdaptorHelloAccepted(TTLXAdaptorProto &AAdaptor, const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg);
// A closed connection takes its adaptor offline, unless the server already
// holds a newer connection under the adaptor's number: that one is the
// device now, and it is online.
void AdaptorDisconnected(TTLXAdaptorProto &AAdaptor, const ITaggerApi &AClient);

// Copies every value of a state report into a kept message.
void CopyKept(TGameStatusDevMessage &ATo, const TGameStatusDevMessage &AFrom);
void CopyKept(TCurrentCaptureColorTeamMessage &ATo, const TCurrentCaptureColorTeamMessage &AFrom);
void CopyKept(TCaptureRateInPercentMessage &ATo, const TCaptureRateInPercentMessage &AFrom);
void CopyKept(TTimeHoldByTeamMessage &ATo, const TTimeHoldByTeamMessage &AFrom);
void CopyKept(TRemainTimeToWinMessage &ATo, const TRemainTimeToWinMessage &AFrom);
void CopyKept(TCurrentHealthMessage &ATo, const TCurrentHealthMessage &AFrom);

// The writes the adaptors make into the current game's statistics, each
// under the store's lock for that one write. AColour is a device colour
// code: anything but 0..3 changes nothing. A player number outside 1..127
// is logged and dropped. Nothing happens while there is no store.
void AddTeamStatistic(int AColour, TTLXCommandStatisticParamType AType, int ADelta = 1);
void SetPlayerStatistic(int APlayerID, TTLXPlayerStatisticParamType AType, int AValue);
// The AIndex-th (0-based) of a family of consecutive player values.
inline TTLXPlayerStatisticParamType PlayerStatisticOf(TTLXPlayerStatisticParamType AFirst, int AIndex)
{
    return TTLXPlayerStatisticParamType(int(AFirst) + AIndex);
}

// The adaptors of one kind, sorted by device number; what the three
// managers share. Owns the adaptors.
template <class TAdaptor>
class TAdaptorList
{
public:
    int Count() const { return int(FList.size()); }
    TAdaptor *GetItems(int AIndex) const { return FList.at(size_t(AIndex)).get(); }

    // Binary search: true when found; AIndex the position found or the
    // position where the number would be inserted.
    bool IndexOfID(int ADeviceID, int &AIndex) const
    {
        int low = 0;
        int high = Count() - 1;
        bool found = false;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const int c = FList[size_t(middle)]->DeviceID() - ADeviceID;
            if (c < 0) {
                low = middle + 1;
            } else {
                high = middle - 1;
                if (c == 0) {
                    found = true;
                    low = middle;
                }
            }
        }
        AIndex = low;
        return found;
    }

    // Throws Exception "Not found DeviceID = "<n>"" for a number without
    // adaptor.
    TAdaptor *Get(int ADeviceID) const
    {
        int index = 0;
        if (!IndexOfID(ADeviceID, index))
            throw Exception(QStringLiteral("Not found DeviceID = \"%1\"").arg(ADeviceID));
        return FList[size_t(index)].get();
    }

    // Makes the adaptors 1..ACount with AMake, sorts them and fires AOnAdd
    // for each in list order.
    template <class F>
    void Init(int ACount, F AMake, const TAddAdaptorEvent &AOnAdd)
    {
        for (int id = 1; id <= ACount; ++id)
            FList.push_back(AMake(id));
        std::stable_sort(FList.begin(), FList.end(),
                         [](const auto &A, const auto &B) { return A->DeviceID() - B->DeviceID() < 0; });
        if (AOnAdd)
            for (const auto &adaptor : FList)
                AOnAdd(adaptor.get());
    }

    // Frees the adaptors in list order.
    void Clear()
    {
        for (auto &adaptor : FList)
            adaptor.reset();
        FList.clear();
    }

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    std::vector<std::unique_ptr<TAdaptor>> FList;
};

} // namespace tlx

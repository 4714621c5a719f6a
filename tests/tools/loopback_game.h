// The program's side of a game on 127.0.0.1 for tests that play one
// against simulated kits: the device server on ports the system picks
// (its protocol logs off) and a window stand-in with a scene and a
// current-game store, in a game that is going.
#pragma once

#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/fake_main_form.h"
#include "protocol/manager_proto_server.h"
#include "tools/loopback_fleet.h"

namespace tlx::testing {

class TLoopbackGame
{
public:
    explicit TLoopbackGame(quint32 AGameID) : Store(CalcSettings())
    {
        FreeManagerProtoServer();
        Server = ServeOnLoopback();
        Server->UDPListener().SetUDPLogEnabled(false);
        Form.FScene = &Scene;
        Form.CurrGameStatistic = &Store;
        Form.FGameID = AGameID;
        Form.FIsGamePlay = true;
        Form.FGameIsGoing = true;
        Form.FActiveTimerGame = true;
    }

    void AddPlayer(int AID, TTLXCommandType ATeam)
    {
        TTLXPlayer *player = nullptr;
        Scene.PlayerList()->AddPlayer(AID, ATeam, player);
    }

    TManagerProtoServer *Server = nullptr;
    TFakeMainForm Form;
    TTLXScene Scene;
    TTLXCurrStatisticBox Store;

private:
    static TStatisticCalcSettings CalcSettings()
    {
        TStatisticCalcSettings calc;
        calc.StartCalcThread = false;
        return calc;
    }
};

} // namespace tlx::testing

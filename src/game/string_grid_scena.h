#pragma once
// The start dispatch: what the program sends when the operator starts a
// game (every kit of the scene its settings and the start, then every
// add-on device the scenario uses), and the start of an add-on device that
// connects while a game is played. It keeps no state: everything it uses
// belongs to the scene, its scenario, the kit manager, the device managers
// and the current game's statistics, all reached through MainForm() and
// GetManagerTagers(). A kit or device without a connection is skipped.
// GUI thread only; it takes the statistics store's players lock around
// each single write.

#include "foundation/types.h"

namespace tlx {

class TStringGridScena
{
public:
    // True when any kit 1..127 is online.
    bool Proverka_online() const;
    // The game start. Both start types send the same.
    void Start_game_sc_ex(TTLXTypeStartGame ATypeStartGame);
    // ADeviceID -1: every device of the kind, in list order. ASilent goes
    // into the start message of multi-function devices and game stations;
    // a control point's start is silent exactly when it rejoins the game.
    void StartInGameDravik(int ADeviceID, bool ASilent);
    void StartInGameKTKelmo(int ADeviceID, bool ASilent);
    void StartInGameQV(int ADeviceID, bool ASilent);
};

// Made on first use; freed at shut-down.
TStringGridScena *GetStringGridScena();
void FreeStringGridScena();

} // namespace tlx

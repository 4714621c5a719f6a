#pragma once
// The game session's start dispatch is the program's start dispatch
// (GetStringGridScena): the window hands one of these to TMainFormCore.
// GUI thread only.

#include "game/string_grid_scena.h"
#include "ui/main_form_core.h"

namespace tlx {

class TStartDispatch : public IStartDispatch
{
public:
    bool Proverka_online() override { return GetStringGridScena()->Proverka_online(); }
    void Start_game_sc_ex(TTLXTypeStartGame ATypeStartGame) override
    {
        GetStringGridScena()->Start_game_sc_ex(ATypeStartGame);
    }
};

} // namespace tlx

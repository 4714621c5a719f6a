#pragma once
// Stand-ins for the main window's tests: a sound output whose sounds play
// until the test ends (a countdown then never ends by itself), and a start
// dispatch that finds every kit online and sends nothing.

#include "foundation/sound_tree_control.h"
#include "ui/main_form_core.h"

#include <memory>

namespace tlx::testing {

class TEndlessPlayer : public ISoundPlayer
{
public:
    bool Play(const QString &) override { return true; }
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    bool IsPlaying() const override { return true; }
    bool Failed() const override { return false; }
    void SetVolume(float) override {}
    float Volume() const override { return 1.0f; }
    qint64 Position() const override { return 0; }
    qint64 Duration() const override { return 0; }
};

class TEndlessOutput : public ISoundOutput
{
public:
    bool IsAvailable() override { return true; }
    std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<TEndlessPlayer>(); }
};

class TStartsOnly : public IStartDispatch
{
public:
    bool Proverka_online() override { return true; }
    void Start_game_sc_ex(TTLXTypeStartGame) override {}
};

} // namespace tlx::testing

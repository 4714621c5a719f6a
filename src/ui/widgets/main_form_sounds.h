#pragma once
// The player part of the main window's sounds page (on Panel9, below the
// sound list): the background music's buttons and track, its three volumes
// and its play options. The handlers are ui/main_form_sounds.h over the
// program's sound manager and profile. GUI thread only.

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace tlx {

class TAdaptorCheckBoxControl;
class TSpriteButton;

class TMainFormSoundsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TMainFormSoundsPage(QWidget *AParent = nullptr);
    ~TMainFormSoundsPage() override;

    // True while a game is in play (the countdown included).
    std::function<bool()> IsGamePlay;

    // The volumes and options from the profile. The controls report a
    // change made here too, so the two mixing choices reach the sound
    // manager.
    void LoadProfileSettings();
    void TranslateLang();
    // Not while a sound is listened to on the sound list's test channel.
    void SetMusicControlsEnabled(bool AValue);

    void BtnSoundPlayClick();
    void BtnSoundStopClick();
    void BtnSoundNextClick();
    void BtnSoundPrevClick();

    TSpriteButton *btnSoundPrev = nullptr;
    TSpriteButton *btnSoundPlay = nullptr;
    TSpriteButton *btnSoundStop = nullptr;
    TSpriteButton *btnSoundNext = nullptr;
    QLabel *lblTrack = nullptr;
    QSlider *VolumeFonSound = nullptr;
    QSlider *VolumeFonSoundInGame = nullptr;
    QSlider *VolumeEventInGame = nullptr;
    TAdaptorCheckBoxControl *cbMixFon = nullptr;
    TAdaptorCheckBoxControl *cbMixFonInGame = nullptr;
    TAdaptorCheckBoxControl *cbxEnabledFonMusic = nullptr;

private:
    bool GamePlay() const { return IsGamePlay && IsGamePlay(); }
};

} // namespace tlx

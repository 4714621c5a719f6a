#pragma once
// The handlers of the main window's sounds page without its widgets: the
// background music player and its volumes and play options. The window's
// buttons, track bars and check boxes call these with their values. GUI
// thread only.

#include "foundation/sound_tree_control.h"

namespace tlx {

class TProfileSettingManager;

// The in-game list while a game is in play, else the pre-game list.
void BtnSoundPlayClick(TTLXManagerSounds &ASounds, bool AIsGamePlay);
void BtnSoundNextClick(TTLXManagerSounds &ASounds);
void BtnSoundPrevClick(TTLXManagerSounds &ASounds);
// Stopping the pre-game music also clears FonSoundPlayOn, so it does not
// come back after the next game; stopping the in-game music leaves it.
void BtnSoundStopClick(TTLXManagerSounds &ASounds);
// Stored in the profile; applied to the music channel at once only when
// its list is the one playing now (pre-game outside a game, in-game during).
void VolumeFonSoundChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition,
                          bool AIsGamePlay);
void VolumeFonSoundInGameChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition,
                                bool AIsGamePlay);
void VolumeEventInGameChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition);
void CbMixFonChanged(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, bool AChecked);
void CbMixFonInGameChanged(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, bool AChecked);
void CbxEnabledFonMusicChanged(TProfileSettingManager &AProfile, bool AChecked);

} // namespace tlx

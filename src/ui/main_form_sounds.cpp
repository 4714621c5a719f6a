/*
 * Passes what the user sets on the sounds page to two places: the profile, which keeps the choice,
 * and the sound manager, which plays it. Where a handler touches both, it writes the profile
 * first; the volume handlers then read the value back from there, so the channel gets what the
 * profile holds.
 */
#include "ui/main_form_sounds.h"

#include "foundation/settings_manager.h"

namespace tlx {

void BtnSoundPlayClick(TTLXManagerSounds &ASounds, bool AIsGamePlay)
{
    ASounds.StartFonSound(AIsGamePlay ? scFonSoundInGame : scFonSound);
}

void BtnSoundNextClick(TTLXManagerSounds &ASounds) { ASounds.NextFonSound(); }

void BtnSoundPrevClick(TTLXManagerSounds &ASounds) { ASounds.PrevFonSound(); }

void BtnSoundStopClick(TTLXManagerSounds &ASounds)
{
    // Asked before StopFonSound, so the answer concerns the music that is about to be stopped.
    if (ASounds.ActiveFonSound() == scFonSound)
        ASounds.SetFonSoundPlayOn(false);
    ASounds.StopFonSound();
}

void VolumeFonSoundChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition,
                          bool AIsGamePlay)
{
    AProfile.SetSoundVolumeFonInPercent(APosition);
    // Both music lists play on sctChannelFonSound. Without this test, moving the pre-game bar
    // during a game would change the volume of the in-game music.
    if (!AIsGamePlay)
        ASounds.SetSoundVolumeInPercent(sctChannelFonSound, AProfile.SoundVolumeFonInPercent());
}

void VolumeFonSoundInGameChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition,
                                bool AIsGamePlay)
{
    AProfile.SetSoundVolumeFonGameInPercent(APosition);
    if (AIsGamePlay)
        ASounds.SetSoundVolumeInPercent(sctChannelFonSound, AProfile.SoundVolumeFonGameInPercent());
}

void VolumeEventInGameChange(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, int APosition)
{
    AProfile.SetSoundVolumeEventGameInPercent(APosition);
    // One setting drives two channels; set both, or they would differ in loudness.
    ASounds.SetSoundVolumeInPercent(sctChannelGameState, AProfile.SoundVolumeEventGameInPercent());
    ASounds.SetSoundVolumeInPercent(sctChannelGameEvent, AProfile.SoundVolumeEventGameInPercent());
}

void CbMixFonChanged(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, bool AChecked)
{
    AProfile.SetMixFonSound(AChecked);
    ASounds.MixFonMusic(scFonSound, AChecked ? mfsRandom : mfsSortIndex);
}

void CbMixFonInGameChanged(TProfileSettingManager &AProfile, TTLXManagerSounds &ASounds, bool AChecked)
{
    AProfile.SetMixFonInGameSound(AChecked);
    ASounds.MixFonMusic(scFonSoundInGame, AChecked ? mfsRandom : mfsSortIndex);
}

void CbxEnabledFonMusicChanged(TProfileSettingManager &AProfile, bool AChecked)
{
    // Stored only: music that is playing goes on, and none is started.
    AProfile.SetSoundAutoPlay(AChecked);
}

} // namespace tlx

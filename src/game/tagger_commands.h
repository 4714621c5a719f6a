#pragma once
// Commands to one tagger kit, to the players of one team or to every
// player of the scene. Each routine builds its message, finds the kit's
// connection in the device server by the kit's number and sends it. A kit
// without a connection, or a number the kit manager holds no kit for,
// gets nothing; no routine waits for an answer or reports a failure (a
// send the transport refuses is already in the protocol log).
//
// The stored-message routines send the kit object's message itself, so the
// kit receives whatever the kit manager last built or received. Scene
// players are walked in list order without taking the list's lock. The
// PlaySound routines act only in AptNoTulex. GUI thread only.

#include "foundation/types.h"

#include <cstdint>

namespace tlx {

void SendPlaySoundToTagger(int ATaggerID, std::uint8_t ASound);
void SendPlaySoundToTeam(TTLXCommandType ACommandType, std::uint8_t ASound);
void SendPlaySoundToAllPlayers(std::uint8_t ASound);
void SendAddHealthToTagger(std::uint8_t ATaggerID, std::uint8_t AHealthNumber);
void SendMedkitToTagger(int ATaggerID);
void SendStartGameToTagger(int ATaggerID, bool ASilent);
// A start without game number, silent.
void SendResumeGameToTagger(int ATaggerID);
void SendPauseGameToTagger(int ATaggerID);
// Only while the kit is marked in game.
void SendStopGameToTagger(int ATaggerID);
// Every connection of the device server, add-on devices included.
void SendStopGameToAll();
// The main window's remaining game time.
void SendPlayTimeToTagger(int ATaggerID);
void SendSettingsTulex25ToTagger(int ATaggerID);
void SendDiffDamageToTagger(int ATaggerID);
void SendWeaponSettingsToTagger(int ATaggerID);
void SendAdditionalFunctionalityToTagger(int ATaggerID);
// Only the display brightness; the diodes' field stays 0.
void SendDisplayBrightnessToTagger(int ATaggerID);
void SendVolumeToTagger(std::uint8_t ATaggerID, std::uint16_t AVolume);
// Also tells the TV output that the player is back, when it was sent.
void SendRespawnToTagger(int ATaggerID);
void SendKillPlayerToTagger(int ATaggerID);
void SendRadiationToTagger(int ATaggerID);
void SendDoubleHealthToTagger(int ATaggerID);
void SendScoreAndPlaceToTagger(int ATaggerID, int AScore, int APlace);
// ATeamColor: 0 red, 1 blue, 2 yellow, 3 green. Rebuilds the kit's settings
// from the scene's scenario for that colour, then sends the colour, the
// settings and the damage table, and in AptNoTulex the weapon settings,
// the additional functionality and the display brightness.
void SendColorAndSettingsToTagger(int ATaggerID, int ATeamColor);

} // namespace tlx

/*
 * Holds the fixed table that maps a device kind and mode number to a settings command and message
 * class, and searches it from front to back.
 */
#include "protocol/additional_device_proto.h"

#include <array>

#define TLX_MESSAGE_UNIT "protocol/additional_device_proto.def"
#include "protocol/proto_define.h"

namespace tlx {

namespace {

// Each pair of device and mode occurs once, so the first match is the only one. The size is
// written out and must grow with a new row; a size too large would add zeroed entries, which match
// UNKNOWN with mode 0.
const std::array<TModeSettingsEntry, 20> Table = {{
    {miniQV, 1, 52, "TSettingsRespawnModeMessage"},
    {miniQV, 2, 51, "TSettingsRadiationOrMedicineModeMessage"},
    {miniQV, 3, 51, "TSettingsRadiationOrMedicineModeMessage"},
    {miniQV, 4, 56, "TSettingsRandomModeMessage"},
    {miniQV, 5, 55, "TSettingsBazeModeMessage"},
    {miniQV, 6, 53, "TSettingsAmmoModeMessage"},
    {miniQV, 7, 68, "TSettingsCtfModeMessage"},
    {miniQV, 8, 57, "TSettingsBonusModeMessage"},
    {KTK, 1, 58, "TSettingsTimeCaptureMessage"},
    {KTK, 2, 59, "TSettingsCaptureByShotMessage"},
    {KTK, 3, 60, "TSettingsTugOfWarMessage"},
    {KTK, 4, 61, "TSettingsThreePersonMessage"},
    {KTK, 5, 62, "TSettingsCaptureFlagMessage"},
    {QV, 1, 54, "TSettingsControlPointMessage"},
    {QV, 2, 71, "TSettingsBombModeMessage"},
    {QV, 3, 51, "TSettingsRadiationOrMedicineModeMessage"},
    {QV, 4, 53, "TSettingsAmmoModeMessage"},
    {QV, 5, 52, "TSettingsRespawnModeMessage"},
    {QV, 6, 51, "TSettingsRadiationOrMedicineModeMessage"},
    {QV, 7, 55, "TSettingsBazeModeMessage"},
}};

} // namespace

std::span<const TModeSettingsEntry> ModeSettingsTable()
{
    return Table;
}

// QV with mode 6 gives command 51, for example, while QV with mode 8 gives null.
const TModeSettingsEntry *FindModeSettings(TDevType ADevice, int32_t AMode)
{
    for (const auto &e : Table)
        if (e.Device == ADevice && e.Mode == AMode)
            return &e;
    return nullptr;
}

} // namespace tlx

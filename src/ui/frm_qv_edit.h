#pragma once
// The game station settings editor without widgets: its seven modes and
// pages (four of them built as the multi-function device's), the bomb times
// in minutes and seconds, and the Load and Apply of one station's
// parameters. The window is ui/widgets/frm_qv_edit.h.

#include "game/additional_device_params.h"
#include "ui/device_edit_frame.h"

namespace tlx {

const TDeviceEditorTable<TQVParams> &QVEditorTable();

void LoadQVSettings(const TQVParams &AParams, TDeviceEditValues &AValues, bool AKeepSelectedMode);
// Stores the mode, both track bars, the radiation-or-medicine message in
// its own two modes only, every other page whatever the mode, the hidden
// rows' values and the bomb times.
void ApplyQVSettings(const TDeviceEditValues &AValues, TQVParams &AParams);

// What the hidden rows always store: the arsenal's shots to deactivate and
// inactivity 1 and 1, the control point's inactivity 0.
void ApplyQVHiddenRows(TQVParams &AParams);

// A time of minutes and seconds in seconds. A total below ALowest (1 for
// the explosion timer and the inactivity, 0 for the delay) is taken as
// 0:ALowest, and AMin and ASec are set to what is stored.
int BombTimeToSeconds(int &AMin, int &ASec, int ALowest);
// The bomb message's three totals from the minute and second fields.
void ApplyQVBombTimes(TQVParams &AParams);

} // namespace tlx

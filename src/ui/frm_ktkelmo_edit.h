#pragma once
// The control-point settings editor without widgets: its mode list, its five
// pages (one settings message each, five rows a page) and the Load and
// Apply of one control point's parameters. The window is
// ui/widgets/frm_ktkelmo_edit.h.

#include "game/additional_device_params.h"
#include "ui/device_edit_frame.h"

namespace tlx {

// The capture times (minutes) and shot counts that the first row of a page
// offers.
QStringList KTKelmoCaptureTimeItems();
QStringList KTKelmoCaptureShotsItems();

const TDeviceEditorTable<TKTKelmoParams> &KTKelmoEditorTable();

// Shows the control point's parameters (the mode too, unless kept).
void LoadKTKelmoSettings(const TKTKelmoParams &AParams, TDeviceEditValues &AValues, bool AKeepSelectedMode);
// Stores the mode, the track bars and all five messages, whatever the mode.
void ApplyKTKelmoSettings(const TDeviceEditValues &AValues, TKTKelmoParams &AParams);

} // namespace tlx

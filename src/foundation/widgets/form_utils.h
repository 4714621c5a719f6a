#pragma once
// The widget half of the shared routines: what needs Qt Widgets or Gui and
// so cannot live beside the core ones.

#include <QColor>

#include <cstdint>

class QCheckBox;

namespace tlx {

// Enables or disables a check box without firing its handlers; disabling
// also unchecks it. The XP-style variant of the forms is the same box here.
void SetCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled);
void SetXPCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled);

// A colour value 0x00BBGGRR (as CommandTypeToColor gives it) as a QColor.
QColor ColorFromTColor(std::uint32_t AColor);

} // namespace tlx

#pragma once
// The widget half of the shared routines: what needs Qt Widgets or Gui and
// so cannot live beside the core ones.

#include <QColor>
#include <QString>

#include <cstdint>

class QCheckBox;
class QObject;
class QWidget;

namespace tlx {

// Enables or disables a check box without firing its handlers; disabling
// also unchecks it. The XP-style variant of the forms is the same box here.
void SetCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled);
void SetXPCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled);

// Sets the text of AParent's label or button named AName; nothing when it
// has no such child.
void SetChildText(QObject *AParent, const char *AName, const QString &AText);

// Names a control that shows a value, for screen readers and checks from
// outside: AName (a language text) says what it shows, ADescription the
// value it shows now. Each is set, and its change announced, only when it
// differs, so a clock may call it every second.
void SetAccessibleTexts(QWidget *AControl, const QString &AName, const QString &ADescription);

// A colour value 0x00BBGGRR (as CommandTypeToColor gives it) as a QColor.
QColor ColorFromTColor(std::uint32_t AColor);

} // namespace tlx

/*
 * Small stateless helpers that change a control's state, text or accessible texts through the
 * pointer or parent they are given, and turn a packed colour number into a QColor.
 */
#include "foundation/widgets/form_utils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QWidget>

namespace tlx {

void SetCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled)
{
    if (!ACheckBox)
        return;
    // The handlers must not see these changes: they would re-run the very
    // logic that is enabling or disabling the box.
    const QSignalBlocker blocker(ACheckBox);
    ACheckBox->setEnabled(AEnabled);
    // Unchecking happens under the same blocker, so a box that loses its tick here sends no
    // toggled signal either.
    if (!AEnabled && ACheckBox->isChecked())
        ACheckBox->setChecked(false);
}

void SetXPCheckBoxEnabled(QCheckBox *ACheckBox, bool AEnabled) { SetCheckBoxEnabled(ACheckBox, AEnabled); }

QColor ColorFromTColor(std::uint32_t AColor)
{
    // Red sits in the lowest byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The top byte
    // is dropped.
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}

void SetChildText(QObject *AParent, const char *AName, const QString &AText)
{
    const QLatin1StringView name(AName);
    // The search covers nested children too, and a label wins over a button of the same name.
    if (auto *label = AParent->findChild<QLabel *>(name))
        label->setText(AText);
    else if (auto *button = AParent->findChild<QAbstractButton *>(name))
        button->setText(AText);
}

void SetAccessibleTexts(QWidget *AControl, const QString &AName, const QString &ADescription)
{
    if (!AControl)
        return;
    if (AControl->accessibleName() != AName)
        AControl->setAccessibleName(AName);
    if (AControl->accessibleDescription() != ADescription)
        AControl->setAccessibleDescription(ADescription);
}

} // namespace tlx

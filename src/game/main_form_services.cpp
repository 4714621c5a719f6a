/*
 * Holds the one main window pointer that SetMainForm() writes and MainForm() reads, null at first.
 */
#include "game/main_form_services.h"

namespace tlx {

namespace {
IMainForm *&installed()
{
    static IMainForm *form = nullptr;
    return form;
}
} // namespace

IMainForm *MainForm() { return installed(); }
void SetMainForm(IMainForm *AMainForm) { installed() = AMainForm; }

} // namespace tlx

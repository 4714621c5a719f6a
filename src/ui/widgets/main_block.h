#pragma once
// The program's shell: what runs before the main window exists and after it
// is gone. RunProgram() initialises the program's own units, runs the main
// block (log, single-instance lock, language, login, main window) and
// finalises the units in reverse order. The caller owns the application
// object and has set the program folder. GUI thread only.

#include "foundation/widgets/sound_tree_control.h"

#include <QString>

#include <functional>

namespace tlx {

class TMainForm;

struct TProgramHooks
{
    // Called right after the main window is made, before Initialize (the
    // start-up wires the device server's start here; tests replace it).
    std::function<void(TMainForm *)> OnMainFormCreated;
    // The machine's audio outputs; empty asks the system (tests name one,
    // so that the real backend plays on a machine without a sound card).
    TAudioOutputList AudioOutputs;
};

// The lock that keeps a second copy from running, in the user's runtime
// folder (never a folder every user can write).
QString InstanceLockFileName();

// The main block alone (the units already initialised). 0 when the program
// ended normally, also for a second instance or a cancelled login; 1 after
// a fatal start-up failure of the main window.
int RunMainBlock(const TProgramHooks &AHooks = {});

// Initialisation, main block, finalisation.
int RunProgram(const TProgramHooks &AHooks = {});

} // namespace tlx

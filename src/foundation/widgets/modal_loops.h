#pragma once
// The end of the desktop session reaches a program that waits in a modal
// loop (a question, a file dialog, the print preview, an open menu): the
// loop must end, or the program outlives the session and is killed before
// it saves. GUI thread only.

namespace tlx {

// Ends every modal loop for good: each dialog shown is answered Cancel, each
// open menu is closed, and every dialog shown from now on is answered Cancel
// as soon as its loop runs.
void EndModalLoops();
// Dialogs wait for their answer again (for a test that ended the loops).
void ResumeModalLoops();

} // namespace tlx

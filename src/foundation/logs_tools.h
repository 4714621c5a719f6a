#pragma once
// Routines on the log folder, shared by the program log and the protocol
// logs. No state; any thread.

#include <QString>

namespace tlx {

// GetExeDir() + "Logs/".
QString GetLogDir();

// Deletes every "*.log" file of the log folder last written more than ADays
// days ago (strictly, with fractions). Folders, even ones named "*.log", are
// never touched; a file that cannot be deleted stays; nothing is reported.
void DeleteOldLogFiles(int ADays);

} // namespace tlx

#pragma once
// Class-less routines shared by many units.

#include <QString>

namespace tlx {

// The program's folder, with a trailing '/'. It is the folder of the
// executable unless SetExeDir() was called (the --home option) first.
QString GetExeDir();
void SetExeDir(const QString &dir);

} // namespace tlx

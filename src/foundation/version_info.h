#pragma once
// The program's version, read once at start-up and kept to the end. The
// version of the program file is the build's project version; the caption
// shows its first three numbers. GUI thread only.

#include <QString>

namespace tlx {

// The internal name and file version of a file's version information; only
// the program's own file carries one (compiled in). False otherwise or when
// either string is empty.
bool ReadFileVersionStrings(const QString &AFileName, QString &AInternalName, QString &AFileVersion);

// Keeps the program file's path and its two version strings; throws when
// they cannot be read.
void ReadVersionInfo();
void ClearVersionInfo();

QString ProgramFileName();
QString ProgramInternalName();
QString ProgramFileVersion();

// Splits a file version at "." into up to four decimal numbers, 0 for a part
// that is missing or does not convert; True when any of them is not 0.
bool VersionNumbersOf(const QString &AFileVersion, int &AMajor, int &AMinor, int &ARelease, int &ABuild);
// "a.b.c" of a file version; empty when all four numbers are 0.
QString VersionTextOf(const QString &AFileVersion);

bool GetProgramVersionNumbers(int &AMajor, int &AMinor, int &ARelease, int &ABuild);
QString GetProgramVersionText();

} // namespace tlx

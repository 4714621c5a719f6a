/*
 * Keeps the running program's file name, internal name and version text in one static record and
 * derives version numbers from it. ReadVersionInfo fills the record and needs the application
 * object first; before that, or after ClearVersionInfo, the getters return empty texts. The name
 * and version are compiled in, so they are given out only for the program's own file. The record
 * has no lock.
 */
#include "foundation/version_info.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "foundation/exception.h"

namespace tlx {

namespace {
struct VersionStrings
{
    QString FileName;
    QString InternalName;
    QString FileVersion;
};
VersionStrings &kept()
{
    static VersionStrings v;
    return v;
}

QString ownProgramFile()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
} // namespace

bool ReadFileVersionStrings(const QString &AFileName, QString &AInternalName, QString &AFileVersion)
{
    const QString own = ownProgramFile();
    // Canonical paths make a link to the program match as well. The empty test comes first, since
    // two empty paths would compare equal.
    if (own.isEmpty() || QFileInfo(AFileName).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        return false;
    AInternalName = QStringLiteral("Tulex").trimmed();
    AFileVersion = QStringLiteral(TLX_VERSION_TEXT).trimmed();
    return !AInternalName.isEmpty() && !AFileVersion.isEmpty();
}

void ReadVersionInfo()
{
    // Filled locally and stored only on success, so a throw leaves the kept record as it was.
    VersionStrings v;
    v.FileName = ownProgramFile();
    if (!ReadFileVersionStrings(v.FileName, v.InternalName, v.FileVersion))
        throw Exception(QStringLiteral("The program file carries no version information"));
    kept() = v;
}

void ClearVersionInfo() { kept() = VersionStrings(); }

QString ProgramFileName() { return kept().FileName; }
QString ProgramInternalName() { return kept().InternalName; }
QString ProgramFileVersion() { return kept().FileVersion; }

bool VersionNumbersOf(const QString &AFileVersion, int &AMajor, int &AMinor, int &ARelease, int &ABuild)
{
    const QStringList parts = AFileVersion.split(u'.');
    int numbers[4] = {0, 0, 0, 0};
    // Missing or unreadable parts count as 0 and parts after the fourth are ignored: "2.5" gives
    // 2, 5, 0, 0. All zeros returns false, the same as no version.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok, 10);
        numbers[i] = ok ? n : 0;
    }
    AMajor = numbers[0];
    AMinor = numbers[1];
    ARelease = numbers[2];
    ABuild = numbers[3];
    return AMajor != 0 || AMinor != 0 || ARelease != 0 || ABuild != 0;
}

QString VersionTextOf(const QString &AFileVersion)
{
    int a = 0, b = 0, c = 0, d = 0;
    if (!VersionNumbersOf(AFileVersion, a, b, c, d))
        return QString();
    return QStringLiteral("%1.%2.%3").arg(a).arg(b).arg(c);
}

bool GetProgramVersionNumbers(int &AMajor, int &AMinor, int &ARelease, int &ABuild)
{
    return VersionNumbersOf(kept().FileVersion, AMajor, AMinor, ARelease, ABuild);
}

QString GetProgramVersionText() { return VersionTextOf(kept().FileVersion); }

} // namespace tlx

// The access password file: any bytes in its place, read as the program
// reads it at start-up, then every level's password checked.

#include "fuzz_support.h"

#include "foundation/access_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

using namespace tlx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    fuzz::ProgramDir();
    const QString name = TTLXAccessManager::PasswordFileName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(AData), qint64(ASize));
    }
    TTLXAccessManager access;
    access.LoadPasswordFile();
    for (TTLXAccessMode mode : {amOff, amOperator, amSupervisor, amAdmin}) {
        access.HasPassword(mode);
        access.HasValidatePass(mode, QString());
        access.HasValidatePass(mode, QStringLiteral("op"));
    }
    return 0;
}

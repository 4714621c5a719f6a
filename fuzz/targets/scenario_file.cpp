// The scenario reader over any file content: the file is read whole, every
// kit's parameter set is looked up for each team, and the scenario is
// written back, read again and written once more, which must give the
// same bytes.

#include "fuzz_support.h"

#include "foundation/utils.h"
#include "game/scenariy_manager.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace tlx;

namespace {

QByteArray BytesOf(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString dir = fuzz::ProgramDir() + QStringLiteral("Scenarios/");
    QDir().mkpath(dir);
    const QString name = dir + QStringLiteral("input.scna");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(AData), qint64(ASize));
    }
    TScenariy s(name);
    s.LoadScenariy(true);
    for (int id = 1; id <= 127; id += 9)
        for (int team = -1; team <= 4; ++team) {
            try {
                s.ActiveComplectParamForPlayerID(id, team);
            } catch (const std::exception &) {
                // A team-wise setting without a team is refused by design.
            }
        }
    const QString copy = dir + QStringLiteral("copy.scna");
    s.SetFileName(copy);
    if (!s.SaveScenariy())
        std::abort();
    const QByteArray once = BytesOf(copy);
    TScenariy back(copy);
    back.LoadScenariy(true);
    if (!back.SaveScenariy() || BytesOf(copy) != once)
        std::abort();
    return 0;
}

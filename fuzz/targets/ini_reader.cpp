// The INI reader over any file content, every value of every section read
// in each form the settings use (text, integer, flag, number, window
// bounds), and then the whole profile read from the same bytes.

#include "fuzz_support.h"

#include "foundation/ini_files.h"
#include "foundation/settings_manager.h"

#include <QFile>

using namespace tlx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString dir = fuzz::ProgramDir();
    const QString name = dir + QStringLiteral("tulex.conf");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(AData), qint64(ASize));
    }
    {
        TMemIniFileLoad ini(name);
        // The section names this reader finds, from the lines that open one.
        QStringList sections{QStringLiteral("WindowParams"), QStringLiteral("Test"), QStringLiteral("Sound")};
        const QByteArray raw(reinterpret_cast<const char *>(AData), qsizetype(ASize));
        for (const QByteArray &line : raw.split('\n')) {
            const qsizetype open = line.indexOf('['), close = line.indexOf(']');
            if (open >= 0 && close > open && sections.size() < 16)
                sections << QString::fromUtf8(line.mid(open + 1, close - open - 1));
        }
        for (const QString &section : std::as_const(sections)) {
            for (const QString &key : ini.ReadSection(section)) {
                const QString value = ini.ReadString(section, key, QString());
                TextToRect(value);
                ini.ReadInteger(section, key, 0);
                ini.ReadBool(section, key, false);
                ini.ReadFloat(section, key, 0.0);
                ini.ValueExists(section, key);
            }
            ini.SectionExists(section);
        }
    }
    // The profile reads its own file from the program folder.
    GetProfileSettingManager();
    FreeSettingManagers();
    return 0;
}

/*
 * Holds at most one installed QTranslator in a function-local static. A language change takes the
 * old translator out of the application before freeing it, then loads and installs the new one.
 */
#include "foundation/platform_language.h"

#include "foundation/log_files.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace tlx {

namespace {

std::unique_ptr<QTranslator> &Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString PlatformTranslationFile(int ALangID)
{
    static const char *const Codes[] = {"ru", "en", "es", "fr", "de", "it"};
    // 5 picks Codes[4], "de"; 0 or 7 falls back to 1, "ru".
    const int id = ALangID >= 1 && ALangID <= 6 ? ALangID : 1;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_")
           + QLatin1String(Codes[id - 1]) + QStringLiteral(".qm");
}

void SetPlatformLanguage(int ALangID)
{
    std::unique_ptr<QTranslator> &installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString file = PlatformTranslationFile(ALangID);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        GetLogFile()->WriteWarning(QStringLiteral("Qt translation \"") + file + QStringLiteral("\" not loaded"));
        return;
    }
    // The application keeps only the pointer, so the object moves into the static to stay alive
    // while installed.
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

} // namespace tlx

/*
 * Supplies the font families the controls ask for by using DejaVu Sans in their place.
 * InstallFonts writes a copy for each expected font file where none exists, registers the files
 * with Qt and maps the requested families to the one it found. The ids Qt returns are kept in one
 * list, which RemoveFonts uses to unregister them. The list has no lock, so these calls belong on
 * one thread.
 */
#include "foundation/widgets/fonts_manager.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QSaveFile>

namespace tlx {

namespace {

// Holds only ids of accepted files, so its size is also the installed count.
QList<int> &registeredIds()
{
    static QList<int> ids;
    return ids;
}

const QString kDejaVuDir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// The family names the controls use, all served by the substitute.
const QStringList kFamilies = {
    QStringLiteral("Gotham Pro"),       QStringLiteral("Gotham Pro Medium"),
    QStringLiteral("Gotham Pro Black"), QStringLiteral("Gotham Pro Light"),
    QStringLiteral("Gotham Pro Narrow"),
};

// Qt consults these substitutions when a requested family is not available. Adding the same pair
// again has no effect, so a repeated InstallFonts does no harm.
void substituteFamilies(const QString &AFamily)
{
    for (const QString &family : kFamilies)
        QFont::insertSubstitution(family, AFamily);
}

} // namespace

const QStringList &FontFileNames()
{
    static const QStringList names = {
        QStringLiteral("GothaProBla.otf"),    QStringLiteral("GothaProBlaIta.otf"),
        QStringLiteral("GothaProBol.otf"),    QStringLiteral("GothaProBolIta.otf"),
        QStringLiteral("GothaProIta.otf"),    QStringLiteral("GothaProLig.otf"),
        QStringLiteral("GothaProLigIta.otf"), QStringLiteral("GothaProMed.otf"),
        QStringLiteral("GothaProMedIta.otf"), QStringLiteral("GothaProNarBol.otf"),
        QStringLiteral("GothaProNarMed.otf"), QStringLiteral("GothaProReg.otf"),
    };
    return names;
}

// The comparison ignores case, and an unknown name gives an empty path. "GothaProNarBol.otf" gets
// the bold face, "GothaProMed.otf" the regular one.
QString FontSubstituteFile(const QString &AFontFileName)
{
    // The core package has a regular and a bold face; the heavy cuts take
    // the bold one.
    static const QStringList bold = {QStringLiteral("GothaProBla.otf"), QStringLiteral("GothaProBlaIta.otf"),
                                     QStringLiteral("GothaProBol.otf"), QStringLiteral("GothaProBolIta.otf"),
                                     QStringLiteral("GothaProNarBol.otf")};
    if (!FontFileNames().contains(AFontFileName, Qt::CaseInsensitive))
        return QString();
    return kDejaVuDir
           + (bold.contains(AFontFileName, Qt::CaseInsensitive) ? QStringLiteral("DejaVuSans-Bold.ttf")
                                                                : QStringLiteral("DejaVuSans.ttf"));
}

// Throws both for a name outside the list and for an unreadable DejaVu file, so a caller never
// mistakes a missing font for empty data.
QByteArray DefaultFontSource(const QString &AFontFileName)
{
    const QString path = FontSubstituteFile(AFontFileName);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Font resource not found: ") + AFontFileName);
    return f.readAll();
}

void InstallFonts() { InstallFonts(DefaultFontSource, GetExeDir() + QStringLiteral("Fonts")); }

// No exception of the two caught kinds leaves this function: it is logged, the remaining files are
// skipped, and the substitution at the end still runs. Fonts registered before the failure stay
// registered.
void InstallFonts(const TFontSource &ASource, const QString &AFontsDir)
{
    QString family;
    try {
        if (!QDir().mkpath(AFontsDir))
            throw Exception(QStringLiteral("cannot create the folder \"%1\"").arg(AFontsDir));
        for (const QString &name : FontFileNames()) {
            // The source is asked even when the file already exists, so a throw from it ends the
            // loop in that case too.
            const QByteArray bytes = ASource(name);
            const QString path = AFontsDir + u'/' + name;
            if (!QFile::exists(path)) {
                // Written whole or not at all: a present file is never
                // rewritten, so a cut-off one would stay broken for good.
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file))
                    throw Exception(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
            }
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                GetLogFile()->WriteError(QStringLiteral("AddFontResource: ")
                                         + QStringLiteral("the font file \"%1\" was not accepted").arg(path));
                // A rejected file costs only itself; it has no id to keep, and the next one is
                // tried.
                continue;
            }
            registeredIds().append(id);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // The first family name reported by an accepted file wins, and later files do not
            // change it.
            if (family.isEmpty() && !families.isEmpty())
                family = families.first();
        }
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Add fonts: ") + e.Message());
    } catch (const std::exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Add fonts: ") + QString::fromUtf8(e.what()));
    }
    // Even without our copies the system's DejaVu Sans serves the family.
    substituteFamilies(family.isEmpty() ? QStringLiteral("DejaVu Sans") : family);
}

// The first id Qt refuses ends the loop and is logged. The list is emptied in either case, so
// InstalledFontCount returns 0 afterwards and a second call does nothing.
void RemoveFonts()
{
    try {
        for (int id : std::as_const(registeredIds()))
            if (!QFontDatabase::removeApplicationFont(id))
                throw Exception(QStringLiteral("font %1 could not be removed").arg(id));
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Remove fonts: ") + e.Message());
    }
    registeredIds().clear();
}

int InstalledFontCount() { return int(registeredIds().size()); }

} // namespace tlx

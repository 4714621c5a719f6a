#pragma once
// The program's fonts. The controls name the "Gotham Pro" family; that
// commercial family is not shipped, so each of its twelve files is taken
// from the free DejaVu Sans of the system's fonts-dejavu-core package,
// copied into the program's "Fonts" folder under the family's file name,
// registered with the application's font table, and the family names are
// substituted by the registered family. GUI thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tlx {

// The twelve font file names, in installation order.
const QStringList &FontFileNames();

// The bytes of one font file; throws when the font is not available.
using TFontSource = std::function<QByteArray(const QString &AFontFileName)>;
// The system font file that stands in for a font file name.
QString FontSubstituteFile(const QString &AFontFileName);
QByteArray DefaultFontSource(const QString &AFontFileName);

// Writes every missing font file into AFontsDir ("Fonts" of the program
// folder by default) and registers every file again. A font the font table
// refuses logs "AddFontResource: ..." and the next is tried; any other
// failure ends the step with "Add fonts: ...".
void InstallFonts();
void InstallFonts(const TFontSource &ASource, const QString &AFontsDir);
// Unregisters what InstallFonts registered; the files stay.
void RemoveFonts();
// The number of fonts registered by InstallFonts and not yet removed.
int InstalledFontCount();

} // namespace tlx

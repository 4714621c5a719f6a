#pragma once
// Qt's own texts in the interface language: the standard buttons, the file
// dialogs, the print dialog and the print preview. They come from Qt's
// translations ("qtbase_<code>.qm" in Qt's translations folder, Debian's
// qt6-translations-l10n). GUI thread only.

#include <QString>

namespace tlx {

// The file of Qt's texts for a language (1 Russian, 2 English, 3 Spanish,
// 4 French, 5 German, 6 Italian; anything else Russian).
QString PlatformTranslationFile(int ALangID);
// Installs Qt's texts of the language in place of the previous ones. A
// missing file leaves Qt's English texts and writes a warning to the log.
void SetPlatformLanguage(int ALangID);

} // namespace tlx

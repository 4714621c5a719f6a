/*
 * Loads the operator texts, hints and default player names of six languages from their files and
 * hands out the active set through one lazily made manager. A descendant's constructor picks the
 * id and path, sets its word for a player and then loads; the lookups afterwards read the filled
 * fields or the two readers kept by the object. Switching language only changes which of the
 * already loaded objects is returned.
 */
#include "foundation/translate_language.h"

#include "foundation/utils.h"

namespace tlx {

namespace {

// The .def list is expanded twice with different macros: in the header each entry becomes a
// QString field, here a row with a pointer to that same field. One new entry therefore extends
// both, and they cannot drift apart.
const TCustomLang::TTextEntry kTextTable[] = {
#define TLX_LANG_TEXT(section, key, field, ru) {section, key, #field, &TCustomLang::field, ru},
#include "foundation/translate_language_texts.def"
#undef TLX_LANG_TEXT
};

const QString kPlayerNamesSection = QStringLiteral("Player_Names_Default");

TManagerLanguage *&ManagerInstance()
{
    static TManagerLanguage *instance = nullptr;
    return instance;
}

} // namespace

QString LanguageFilePath(int ALangID)
{
    // The id indexes LanguageFileNames directly, so one out of range falls back to MinLanguageId
    // before the lookup.
    const int id = (ALangID >= MinLanguageId && ALangID <= MaxLanguageId) ? ALangID : MinLanguageId;
    return GetExeDir() + QStringLiteral("Languages/") + QString::fromLatin1(LanguageFileNames[id]);
}

std::span<const TCustomLang::TTextEntry> TCustomLang::TextTable()
{
    return kTextTable;
}

// Fills no texts: a descendant must still call ReloadLanguageFromIniFile, after setting its own
// EmptyPlayerName.
TCustomLang::TCustomLang(int ALangID, const QString &AFileName)
    : EmptyPlayerName(QStringLiteral("<no init"))
    , FLangID(ALangID)
    , FFileName(AFileName)
    , FIniHints(std::make_unique<THintMemIniFileLoad>(AFileName))
    , FIniTagerSoundName(std::make_unique<TTagerSoundNameMemIniFileLoad>(AFileName))
{
}

TCustomLang::~TCustomLang() = default;

void TCustomLang::ReloadLanguageFromIniFile()
{
    // Numbered names go in first, so a missing section or an empty entry leaves a usable name.
    // With "Player", identifier 7 gets "Player 7" in slot 6, and a non-empty ID7 in the file then
    // replaces it.
    for (int n = 1; n <= MaxPlayerId; ++n)
        FPlayerNames_Default[n - 1] = EmptyPlayerName + u' ' + QString::number(n);

    const TMemIniFileLoad ini(FFileName);
    if (ini.SectionExists(kPlayerNamesSection)) {
        for (int n = 1; n <= MaxPlayerId; ++n) {
            const QString name = ini.ReadString(kPlayerNamesSection, QStringLiteral("ID") + QString::number(n), QString());
            if (!name.isEmpty())
                FPlayerNames_Default[n - 1] = name;
        }
    }

    for (const TTextEntry &e : kTextTable)
        this->*e.Field = ini.ReadString(QString::fromLatin1(e.Section), QString::fromLatin1(e.Key),
                                        QString::fromUtf8(e.RussianDefault));
}

QString TCustomLang::GetHints(const QString &AFormName, const QString &AComponentName) const
{
    return FIniHints->ReadString(QStringLiteral("Hint.") + AFormName, AComponentName, QString());
}

QString TCustomLang::GetSoundNameTranslate(const QString &ASoundName) const
{
    // Sound names and categories come through the hint reader; only "TagerSoundName" uses the
    // other one. Both were made with the same file name.
    return FIniHints->ReadString(QStringLiteral("SoundNames"), ASoundName, ASoundName);
}

QString TCustomLang::GetSoundCategoryTranslate(const QString &ASoundCategory) const
{
    return FIniHints->ReadString(QStringLiteral("SoundCategory"), ASoundCategory, ASoundCategory);
}

QString TCustomLang::GetTagerSound(const QString &ATagerSoundName) const
{
    return FIniTagerSoundName->ReadString(QStringLiteral("TagerSoundName"), ATagerSoundName, ATagerSoundName);
}

QString TCustomLang::GetDefaultPlayerNames(int APlayerID) const
{
    // Identifiers come from devices and files: anything outside 1..127 gets
    // the plain word rather than an index out of range.
    if (APlayerID < 1 || APlayerID > MaxPlayerId)
        return EmptyPlayerName;
    return FPlayerNames_Default[APlayerID - 1];
}

// ---------------------------------------------------------------------------

TRUSLang::TRUSLang()
    : TCustomLang(1, LanguageFilePath(1))
{
    // Must precede the load, which builds the numbered names from this word. The other five
    // constructors keep the same order.
    EmptyPlayerName = QStringLiteral("Игрок");
    ReloadLanguageFromIniFile();
}

TENGLang::TENGLang()
    : TCustomLang(2, LanguageFilePath(2))
{
    EmptyPlayerName = QStringLiteral("Player");
    ReloadLanguageFromIniFile();
}

TESPLang::TESPLang()
    : TCustomLang(3, LanguageFilePath(3))
{
    EmptyPlayerName = QStringLiteral("Nombre");
    ReloadLanguageFromIniFile();
}

TFRNLang::TFRNLang()
    : TCustomLang(4, LanguageFilePath(4))
{
    EmptyPlayerName = QStringLiteral("Joueur");
    ReloadLanguageFromIniFile();
}

TDEULang::TDEULang()
    : TCustomLang(5, LanguageFilePath(5))
{
    EmptyPlayerName = QStringLiteral("Spieler");
    ReloadLanguageFromIniFile();
}

TITLLang::TITLLang()
    : TCustomLang(6, LanguageFilePath(6))
{
    EmptyPlayerName = QStringLiteral("Giocatore");
    ReloadLanguageFromIniFile();
}

// ---------------------------------------------------------------------------

TManagerLanguage::TManagerLanguage()
    : FRUSLang(std::make_unique<TRUSLang>())
    , FESPLang(std::make_unique<TESPLang>())
    , FENGLang(std::make_unique<TENGLang>())
    , FFRNLang(std::make_unique<TFRNLang>())
    , FDEULang(std::make_unique<TDEULang>())
    , FITLLang(std::make_unique<TITLLang>())
{
}

TManagerLanguage::~TManagerLanguage() = default;

TCustomLang *TManagerLanguage::ActiveLang() const
{
    // SetActiveLang stores its argument unchecked, so the default branch catches 1 and every
    // unknown id.
    switch (FLangID) {
    case 2: return FENGLang.get();
    case 3: return FESPLang.get();
    case 4: return FFRNLang.get();
    case 5: return FDEULang.get();
    case 6: return FITLLang.get();
    default: return FRUSLang.get();
    }
}

TManagerLanguage *GetManagerLanguage()
{
    // Bound by reference, so the assignment below reaches the shared static that
    // FreeManagerLanguage clears.
    TManagerLanguage *&instance = ManagerInstance();
    if (!instance)
        instance = new TManagerLanguage();
    return instance;
}

void FreeManagerLanguage()
{
    TManagerLanguage *&instance = ManagerInstance();
    delete instance;
    // With the pointer reset, a second call deletes null, which does nothing, and a later
    // GetManagerLanguage builds a new manager with id 1 active. Pointers obtained earlier from
    // ActiveLang are dangling by now.
    instance = nullptr;
}

} // namespace tlx

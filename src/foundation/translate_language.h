#pragma once
// The interface languages. Each TCustomLang holds every operator text of one
// language as a public field, read once from its file in "Languages" when
// the object is made; a text the file lacks keeps its built-in Russian
// default, in every language. TManagerLanguage owns the six objects and
// answers with the active one. Made and used on the GUI thread only; the
// texts never change after creation, so a worker may read a field it was
// handed.
//
// The language files' reader trims the ends of values: a built-in text that
// ends in a blank loses it when a file supplies the text, so callers that
// append to a text write the separator themselves.

#include "foundation/ini_files.h"
#include "foundation/types.h"

#include <QString>

#include <array>
#include <memory>
#include <span>

namespace tlx {

class TCustomLang
{
public:
    virtual ~TCustomLang();
    TCustomLang(const TCustomLang &) = delete;
    TCustomLang &operator=(const TCustomLang &) = delete;

    int LangID() const { return FLangID; }

    // The value of AComponentName in section "Hint." + AFormName; empty when
    // either is absent.
    QString GetHints(const QString &AFormName, const QString &AComponentName) const;
    // The value of the key in "SoundNames", "SoundCategory" or
    // "TagerSoundName"; the key itself when absent.
    QString GetSoundNameTranslate(const QString &ASoundName) const;
    QString GetSoundCategoryTranslate(const QString &ASoundCategory) const;
    QString GetTagerSound(const QString &ATagerSoundName) const;
    // The default name of player identifier 1..127; EmptyPlayerName for any
    // other identifier.
    QString GetDefaultPlayerNames(int APlayerID) const;

    // Fills the default player names and every text field from the file.
    void ReloadLanguageFromIniFile();

    QString FileName() const { return FFileName; }

    QString EmptyPlayerName;

#define TLX_LANG_TEXT(section, key, field, ru) QString field;
#include "foundation/translate_language_texts.def"
#undef TLX_LANG_TEXT

    // One row per text: where the file keeps it and which field it fills.
    struct TTextEntry
    {
        const char *Section;
        const char *Key;
        const char *FieldName;
        QString TCustomLang::*Field;
        const char *RussianDefault; // UTF-8
    };
    static std::span<const TTextEntry> TextTable();

protected:
    // AFileName: the language file (it need not exist).
    TCustomLang(int ALangID, const QString &AFileName);

private:
    int FLangID;
    QString FFileName;
    std::array<QString, MaxPlayerId> FPlayerNames_Default; // index id - 1
    std::unique_ptr<THintMemIniFileLoad> FIniHints;
    std::unique_ptr<TTagerSoundNameMemIniFileLoad> FIniTagerSoundName;
};

// The six languages; each takes its file from GetExeDir() + "Languages/".
class TRUSLang : public TCustomLang { public: TRUSLang(); };
class TENGLang : public TCustomLang { public: TENGLang(); };
class TESPLang : public TCustomLang { public: TESPLang(); };
class TFRNLang : public TCustomLang { public: TFRNLang(); };
class TDEULang : public TCustomLang { public: TDEULang(); };
class TITLLang : public TCustomLang { public: TITLLang(); };

// The path of a language's file: GetExeDir() + "Languages/" + its file name.
QString LanguageFilePath(int ALangID);

class TManagerLanguage
{
public:
    // Reads all six files (Russian, Spanish, English, French, German,
    // Italian); the active id is 1.
    TManagerLanguage();
    ~TManagerLanguage();
    TManagerLanguage(const TManagerLanguage &) = delete;
    TManagerLanguage &operator=(const TManagerLanguage &) = delete;

    // 2 English, 3 Spanish, 4 French, 5 German, 6 Italian; anything else
    // Russian.
    TCustomLang *ActiveLang() const;
    // Only changes which object answers; nothing is read again.
    void SetActiveLang(int ALangID) { FLangID = ALangID; }
    int LangID() const { return FLangID; }

private:
    std::unique_ptr<TCustomLang> FRUSLang;
    std::unique_ptr<TCustomLang> FESPLang;
    std::unique_ptr<TCustomLang> FENGLang;
    std::unique_ptr<TCustomLang> FFRNLang;
    std::unique_ptr<TCustomLang> FDEULang;
    std::unique_ptr<TCustomLang> FITLLang;
    int FLangID = 1;
};

// The singleton, made on the first call (which reads the six files). The
// program frees it last of its own objects, from main().
TManagerLanguage *GetManagerLanguage();
void FreeManagerLanguage();

} // namespace tlx

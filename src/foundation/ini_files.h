#pragma once
// The program's own INI files. TMemIniFileSave writes a file from scratch,
// line by line in call order; TMemIniFileLoad reads a whole file into memory
// and answers every read from there. Neither is shared between threads: each
// object belongs to the code that made it.

#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tlx {

// Text of an INI file as read: a UTF-8 (or UTF-16) byte-order mark decides
// the encoding; without one the bytes are UTF-8 when they are valid UTF-8
// and Windows-1251 otherwise (files edited by hand on the old platform).
QString DecodeIniText(const QByteArray &ABytes);

// Removes the characters with codes below 33 from both ends.
QString TrimIni(const QString &AText);

// Writes UTF-8 with a byte-order mark, every line ending in CR LF. Values,
// keys, section names and comments are written as given except that every
// CR and LF becomes a blank: a name typed by the operator can never start a
// line of its own, and so never a key or a section.
class TMemIniFileSave
{
public:
    explicit TMemIniFileSave(const QString &AFileName);

    void BeginSection(const QString &ASection);
    void EndSection();
    void WriteComment(const QString &AComment);
    void WriteString(const QString &Ident, const QString &Value);
    void WriteInteger(const QString &Ident, int Value);
    void WriteBool(const QString &Ident, bool Value);

    // Writes all lines collected so far through QSaveFile, replacing the
    // file; the lines stay collected. On failure the old file is untouched,
    // the result is false and ErrorString() says why.
    bool UpdateFile();
    // Permissions the file gets from its first byte on (for files that hold
    // a secret); by default the system's usual ones.
    void SetPermissions(QFileDevice::Permissions APermissions) { FPermissions = APermissions; FHasPermissions = true; }

    QString FileName() const { return FFileName; }
    QString ErrorString() const { return FErrorString; }
    const QStringList &Lines() const { return FParamList; }

private:
    void AddLine(const QString &ALine);

    QString FFileName;
    QStringList FParamList;
    QString FErrorString;
    QFileDevice::Permissions FPermissions;
    bool FHasPermissions = false;
};

// The reader. Section names and keys are compared without regard to case;
// of two sections or two keys with the same name the first one wins. A
// missing file is an empty reader; a file that exists but cannot be read is
// an empty reader too, and LoadFailed() tells the two apart.
class TMemIniFileLoad
{
public:
    explicit TMemIniFileLoad(const QString &FileName);
    virtual ~TMemIniFileLoad();
    TMemIniFileLoad(const TMemIniFileLoad &) = delete;
    TMemIniFileLoad &operator=(const TMemIniFileLoad &) = delete;

    QString FileName() const { return FFileName; }
    bool LoadFailed() const { return !FLoadError.isEmpty(); }
    QString LoadError() const { return FLoadError; }
    // False when the file held no section heading at all (missing, empty
    // or damaged beyond use).
    bool HasSections() const { return !FSections.isEmpty(); }

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    // Decimal, or hexadecimal after "$" or "0x"; Default when it does not convert.
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    // True when the value is an integer other than 0.
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    // Accepts "." or "," as the decimal separator.
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
    // The key of every line of the section in file order; a line without
    // "=" gives the whole line.
    void ReadSection(const QString &Section, QStringList &Strings) const;
    QStringList ReadSection(const QString &Section) const;
    // A section exists when it holds at least one line.
    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;

protected:
    struct DeferLoad {};
    // For descendants: they call Reload() from their own constructor, so
    // that their ParseLines is the one that runs.
    TMemIniFileLoad(const QString &FileName, DeferLoad);

    void Reload();
    virtual void ParseLines(const QStringList &ALines);
    // The shared parser; AAccept decides whether a section heading is kept.
    void ParseLinesFiltered(const QStringList &ALines, bool (*AAccept)(const QString &));

private:
    struct TIniLine
    {
        QString Key;   // empty and HasKey false for a line without "="
        QString Value;
        QString Text;  // the whole stored line
        bool HasKey = false;
    };
    struct TIniSection
    {
        QString Name;
        QList<TIniLine> Lines;
        QHash<QString, qsizetype> KeyIndex; // folded key -> first line
    };

    const TIniSection *FindSection(const QString &Section) const;

    QString FFileName;
    QString FLoadError;
    QList<TIniSection> FSections;
    QHash<QString, qsizetype> FSectionIndex; // folded name -> first section
};

// Keeps only the hint sections (names containing "Hint.", case-sensitive)
// and the sections "SoundNames" and "SoundCategory".
class THintMemIniFileLoad : public TMemIniFileLoad
{
public:
    explicit THintMemIniFileLoad(const QString &FileName);

protected:
    void ParseLines(const QStringList &ALines) override;
};

// Keeps only the section "TagerSoundName".
class TTagerSoundNameMemIniFileLoad : public TMemIniFileLoad
{
public:
    explicit TTagerSoundNameMemIniFileLoad(const QString &FileName);

protected:
    void ParseLines(const QStringList &ALines) override;
};

} // namespace tlx

/*
 * Writes and reads ini files. The writer collects finished lines in memory and puts them out in
 * one go as UTF-8. The reader decodes the bytes, splits them into lines and parses these into
 * sections, with case-folded indexes for lookup; the typed reads all start from the string read
 * and fall back to the caller's default. Derived readers keep selected sections by passing their
 * own filter to the shared parser, and must start the load from their own constructors.
 */
#include "foundation/ini_files.h"

#include "foundation/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tlx {

namespace {

// Windows-1251, bytes 0x80 to 0xFF. 0x98 is unassigned there and is kept
// as the C1 control of the same number.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Each byte gives one character, so this cannot fail and suits as the last resort. Byte 0xC0 takes
// entry 0x40 of the table, which is U+0410.
QString DecodeCp1251(QByteArrayView ABytes)
{
    QString out;
    out.reserve(ABytes.size());
    for (char c : ABytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b < 0x80 ? QChar(b) : QChar(kCp1251High[b - 0x80]));
    }
    return out;
}

QString DecodeWith(QStringConverter::Encoding AEncoding, QByteArrayView ABytes)
{
    QStringDecoder decoder(AEncoding, QStringConverter::Flag::Stateless);
    return decoder.decode(ABytes);
}

// Splits like the old platform's string list: at CR LF, at a lone CR and at
// a lone LF; a last line without an end is still a line.
QStringList SplitLines(const QString &AText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(AText.mid(start, i - start));
            // The LF of a CR LF pair is skipped, or it would add an empty line: "a\r\nb" gives "a"
            // and "b".
            if (c == u'\r' && i + 1 < n && AText.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text that ends with a line end yields no extra empty line.
    if (start < n)
        lines.append(AText.mid(start));
    return lines;
}

QString Fold(const QString &AText)
{
    // Index keys are stored and looked up through this same folding; a lookup without it would
    // miss names with capitals.
    return AText.toCaseFolded();
}

QString NoLineBreaks(QString AText)
{
    // A break inside a value would be read back as a separate line, even as a heading. Each
    // character becomes a space, so CR LF leaves two.
    AText.replace(u'\r', u' ');
    AText.replace(u'\n', u' ');
    return AText;
}

bool AcceptAll(const QString &)
{
    return true;
}

bool AcceptHintSection(const QString &AName)
{
    // "Hint." may stand anywhere in the name but in this exact case, while the other two names
    // must match whole in any case: "MainHint.Left" passes, "hint.Left" does not.
    return AName.contains(QLatin1String("Hint."), Qt::CaseSensitive)
        || AName.compare(QLatin1String("SoundNames"), Qt::CaseInsensitive) == 0
        || AName.compare(QLatin1String("SoundCategory"), Qt::CaseInsensitive) == 0;
}

bool AcceptTagerSoundSection(const QString &AName)
{
    return AName.compare(QLatin1String("TagerSoundName"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString DecodeIniText(const QByteArray &ABytes)
{
    // A byte order mark decides the encoding and is cut off, so that it does not become part of
    // the first line. Without one, strict UTF-8 is tried before the single-byte table, which would
    // accept anything.
    QByteArrayView bytes(ABytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeWith(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeWith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeWith(QStringConverter::Utf16BE, bytes.sliced(2));

    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. Bytes CF F0 fail here, as F0 cannot follow CF, and are then read as two Cyrillic
    // letters.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp1251(bytes);
}

QString TrimIni(const QString &AText)
{
    // Strips spaces and all control characters below 33, but not a no-break space. A blank text
    // ends with both positions equal and gives an empty string.
    qsizetype b = 0;
    qsizetype e = AText.size();
    while (b < e && AText.at(b).unicode() < 33)
        ++b;
    while (e > b && AText.at(e - 1).unicode() < 33)
        --e;
    return AText.mid(b, e - b);
}

// ---------------------------------------------------------------------------

TMemIniFileSave::TMemIniFileSave(const QString &AFileName)
    : FFileName(AFileName)
{
}

void TMemIniFileSave::AddLine(const QString &ALine)
{
    // All the writing methods end here, so no item can spread over two lines. Nothing reaches the
    // disk before UpdateFile.
    FParamList.append(NoLineBreaks(ALine));
}

void TMemIniFileSave::BeginSection(const QString &ASection)
{
    // A section is no more than its heading: whatever is added next belongs to it until another
    // heading follows.
    AddLine(u'[' + ASection + u']');
}

void TMemIniFileSave::EndSection()
{
    // The blank line is for the human reader; the parser skips it.
    AddLine(QString());
}

void TMemIniFileSave::WriteComment(const QString &AComment)
{
    // The parser skips lines that begin with ';', not these: inside a section a comment comes back
    // among the entries of ReadSection.
    AddLine(QLatin1String("// ") + AComment);
}

void TMemIniFileSave::WriteString(const QString &Ident, const QString &Value)
{
    // Reading splits at the first '=', so a value may contain one but a name may not: "a=b=c" is
    // name "a" and value "b=c". Spaces around either are lost on reading.
    AddLine(Ident + u'=' + Value);
}

void TMemIniFileSave::WriteInteger(const QString &Ident, int Value)
{
    WriteString(Ident, QString::number(Value));
}

void TMemIniFileSave::WriteBool(const QString &Ident, bool Value)
{
    WriteString(Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFileSave::UpdateFile()
{
    FErrorString.clear();
    // The mark lets DecodeIniText take the file as UTF-8 without a trial.
    QByteArray data("\xEF\xBB\xBF");
    for (const QString &line : std::as_const(FParamList)) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // The target is replaced at the commit, so the failures below leave the old file. The
    // collected lines are kept, and a further call writes them all again.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FErrorString = file.errorString();
        return false;
    }
    // Set on the temporary file before anything is written, so the final
    // file is never readable by others, not even for a moment.
    if (FHasPermissions && !file.setPermissions(FPermissions)) {
        FErrorString = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A short write counts as a failure. The error text is taken before the writing is cancelled.
    if (file.write(data) != data.size() || !CommitSaveFile(file)) {
        FErrorString = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

TMemIniFileLoad::TMemIniFileLoad(const QString &FileName)
    : FFileName(FileName)
{
    // While this constructor runs, ParseLines means this class's version. A derived class with its
    // own filter therefore uses the deferring constructor and reloads by itself.
    Reload();
}

TMemIniFileLoad::TMemIniFileLoad(const QString &FileName, DeferLoad)
    : FFileName(FileName)
{
}

TMemIniFileLoad::~TMemIniFileLoad() = default;

void TMemIniFileLoad::Reload()
{
    // Old content goes first, so after a failed reload the reads give defaults, not stale values.
    FSections.clear();
    FSectionIndex.clear();
    FLoadError.clear();
    // An empty name or a missing file is no error: FLoadError stays empty and there are simply no
    // sections.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return;
    QFile file(FFileName);
    if (!QFileInfo(FFileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        FLoadError = file.errorString().isEmpty() ? QStringLiteral("not a file") : file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    // After a failed read nothing is parsed, so half a file is not taken for the whole.
    if (file.error() != QFileDevice::NoError) {
        FLoadError = file.errorString();
        return;
    }
    ParseLines(SplitLines(DecodeIniText(bytes)));
}

void TMemIniFileLoad::ParseLines(const QStringList &ALines)
{
    ParseLinesFiltered(ALines, AcceptAll);
}

void TMemIniFileLoad::ParseLinesFiltered(const QStringList &ALines, bool (*AAccept)(const QString &))
{
    // Null while no accepted section is open; lines before the first heading are dropped that way.
    TIniSection *current = nullptr;
    for (const QString &raw : ALines) {
        const QString line = TrimIni(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = TrimIni(line.mid(1, line.size() - 2));
            if (!AAccept(name)) {
                // Without this, the lines of a refused section would be added to the accepted one
                // before it.
                current = nullptr;
                continue;
            }
            // A second heading of the same name gets its own section; the
            // first one keeps answering the reads.
            FSections.append(TIniSection{name, {}, {}});
            const QString folded = Fold(name);
            if (!FSectionIndex.contains(folded))
                FSectionIndex.insert(folded, FSections.size() - 1);
            // Appending to FSections may move its elements, so the pointer is taken afresh after
            // each append.
            current = &FSections.last();
            continue;
        }
        if (!current)
            continue;
        TIniLine entry;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            // A line without '=' has no key, so ReadString cannot find it, but ReadSection still
            // lists it.
            entry.Text = line;
        } else {
            entry.HasKey = true;
            entry.Key = TrimIni(line.left(eq));
            entry.Value = TrimIni(line.mid(eq + 1));
            entry.Text = entry.Key + u'=' + entry.Value;
            // The first of equal keys answers the reads; later ones stay in the list. The index
            // takes the list's size before the entry is appended, which is the position it is
            // about to get.
            const QString folded = Fold(entry.Key);
            if (!current->KeyIndex.contains(folded))
                current->KeyIndex.insert(folded, current->Lines.size());
        }
        current->Lines.append(entry);
    }
}

const TMemIniFileLoad::TIniSection *TMemIniFileLoad::FindSection(const QString &Section) const
{
    const auto it = FSectionIndex.constFind(Fold(Section));
    // Points into the section list and is valid until the next reload.
    return it == FSectionIndex.constEnd() ? nullptr : &FSections.at(it.value());
}

QString TMemIniFileLoad::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const TIniSection *s = FindSection(Section);
    if (!s)
        return Default;
    const auto it = s->KeyIndex.constFind(Fold(Ident));
    if (it == s->KeyIndex.constEnd())
        return Default;
    // A key with nothing after '=' gives an empty string, not the default.
    return s->Lines.at(it.value()).Value;
}

int TMemIniFileLoad::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    // A missing key gives empty text, which ends at the default below. Accepted forms are decimal,
    // "$1F" (31) and "0x1F", each with an optional sign in front, so "-$10" is -16.
    QString text = ReadString(Section, Ident, QString());
    int base = 10;
    QString digits = text;
    QString sign;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        sign = digits.left(1);
        digits = digits.mid(1);
    }
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.size() > 2 && digits.at(0) == u'0' && (digits.at(1) == u'x' || digits.at(1) == u'X')) {
        base = 16;
        digits = digits.mid(2);
    }
    // The sign has already been taken off; toLongLong would accept another, and "--5" would turn
    // into 5.
    if (digits.isEmpty() || digits.at(0) == u'+' || digits.at(0) == u'-')
        return Default;
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, base);
    if (!ok)
        return Default;
    const qlonglong signedValue = sign == u"-" ? -v : v;
    // Unsigned hexadecimal is taken as a 32-bit pattern. With a sign or more digits it must pass
    // the range check below, as decimals do: "3000000000" gives the default.
    if (base == 16 && sign.isEmpty() && v <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(v)); // "$FFFFFFFF" is -1
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return Default;
    return static_cast<int>(signedValue);
}

bool TMemIniFileLoad::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Any number but 0 is true. A word such as "true" is no number and gives the default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TMemIniFileLoad::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    QString text = ReadString(Section, Ident, QString());
    // Both decimal marks are accepted, "1,5" as well as "1.5". With a thousands mark, "1,234.5"
    // gets two points, fails to convert and gives the default.
    text.replace(u',', u'.');
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : Default;
}

void TMemIniFileLoad::ReadSection(const QString &Section, QStringList &Strings) const
{
    // Cleared even when the section is missing, so the caller's old entries never remain.
    Strings.clear();
    const TIniSection *s = FindSection(Section);
    if (!s)
        return;
    for (const TIniLine &l : s->Lines)
        Strings.append(l.HasKey ? l.Key : l.Text);
}

QStringList TMemIniFileLoad::ReadSection(const QString &Section) const
{
    QStringList keys;
    ReadSection(Section, keys);
    return keys;
}

bool TMemIniFileLoad::SectionExists(const QString &Section) const
{
    // A heading without any lines below it counts as absent.
    return !ReadSection(Section).isEmpty();
}

bool TMemIniFileLoad::ValueExists(const QString &Section, const QString &Ident) const
{
    // Searches the listed entries, so a line without '=' counts by its whole text, although
    // ReadString would return the default for it.
    return ReadSection(Section).contains(Ident, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------

THintMemIniFileLoad::THintMemIniFileLoad(const QString &FileName)
    : TMemIniFileLoad(FileName, DeferLoad{})
{
    // Here the object is already of this class, so the load runs through its own ParseLines and
    // filter.
    Reload();
}

void THintMemIniFileLoad::ParseLines(const QStringList &ALines)
{
    ParseLinesFiltered(ALines, AcceptHintSection);
}

TTagerSoundNameMemIniFileLoad::TTagerSoundNameMemIniFileLoad(const QString &FileName)
    : TMemIniFileLoad(FileName, DeferLoad{})
{
    Reload();
}

void TTagerSoundNameMemIniFileLoad::ParseLines(const QStringList &ALines)
{
    // Other sections are dropped while parsing, so reading from them gives the defaults as if the
    // file lacked them.
    ParseLinesFiltered(ALines, AcceptTagerSoundSection);
}

} // namespace tlx

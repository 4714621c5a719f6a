/*
 * Turns an .xlsx file into a plain structure that tests can compare with what they expect.
 * ReadXlsxSheet has ReadZip unpack all members into memory, then parses the workbook name, the
 * shared strings and the styles before the sheet itself, because cells refer to strings and styles
 * by index. Rows and columns count from 0 in the result, while the file counts from 1. A missing
 * sheet member leaves Ok false, so tests should check it first.
 */
#pragma once
// Reads back an ".xlsx" file the way a spreadsheet program would see it, for
// tests: the zip members (inflated with zlib) and, of the first sheet, its
// name, column widths, cell texts and which cells are bold.

#include <QFile>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tlx::testing {

// Reads an n-byte little-endian number, n up to 4, starting from the highest byte: 34 12 gives
// 0x1234. The caller keeps at + n inside the array. The quint8 cast stops bytes above 0x7F from
// being sign-extended.
inline quint32 ZipLe(const QByteArray &b, qsizetype at, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Member name -> contents; empty on a broken file.
inline QMap<QString, QByteArray> ReadZip(const QString &APath)
{
    QMap<QString, QByteArray> members;
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return members;
    const QByteArray zip = f.readAll();
    // The end record sits at the tail of the archive, so the search runs backwards. Its fixed part
    // is 22 bytes, with the entry count at offset 10 and the start of the central directory at 16.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > zip.size())
        return members;
    const int count = int(ZipLe(zip, eocd + 10, 2));
    qsizetype at = qsizetype(ZipLe(zip, eocd + 16, 4));
    for (int i = 0; i < count; ++i) {
        // Each central entry has 46 fixed bytes and must open with its signature. A bad entry
        // discards the members read so far, so the caller gets an empty map instead of half an
        // archive.
        if (at + 46 > zip.size() || ZipLe(zip, at, 4) != 0x02014b50)
            return {};
        const int method = int(ZipLe(zip, at + 10, 2));
        // Sizes come from the central directory because a local header may carry zeros when the
        // archive was written as a stream.
        const quint32 csize = ZipLe(zip, at + 20, 4);
        const quint32 usize = ZipLe(zip, at + 24, 4);
        const int nameLen = int(ZipLe(zip, at + 28, 2));
        const int extraLen = int(ZipLe(zip, at + 30, 2));
        const int commentLen = int(ZipLe(zip, at + 32, 2));
        const qsizetype local = qsizetype(ZipLe(zip, at + 42, 4));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Moves to the next entry before the data is handled, so the continue for stored members
        // can't skip the step.
        at += 46 + nameLen + extraLen + commentLen;
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the central one. With local 0, an 11-byte name and no extra, the data starts at 41.
        const qsizetype data = local + 30 + qsizetype(ZipLe(zip, local + 26, 2)) + qsizetype(ZipLe(zip, local + 28, 2));
        const QByteArray packed = zip.mid(data, csize);
        if (method == 0) {
            members.insert(name, packed);
            continue;
        }
        QByteArray out(qsizetype(usize), '\0');
        z_stream zs;
        std::memset(&zs, 0, sizeof zs);
        // Negative window bits select raw deflate, as zip members have no zlib header. The output
        // already has its full size, so one inflate call with Z_FINISH is enough.
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        zs.avail_in = uInt(packed.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        members.insert(name, out);
    }
    return members;
}

struct TXlsxSheet
{
    bool Ok = false;
    QString Name;
    QMap<int, double> ColumnWidths; // from 0
    // Sorted by row and then column, an order Row depends on.
    QMap<QPair<int, int>, QString> Cells; // (row, column) from 0
    QSet<QPair<int, int>> BoldCells;
    QSet<int> BoldRows; // rows whose own style is bold
    QByteArray SheetXml;

    QString Text(int ARow, int ACol) const { return Cells.value({ARow, ACol}); }
    // The texts of one row, column 0 up to the last filled one.
    QStringList Row(int ARow) const
    {
        QStringList r;
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it)
            if (it.key().first == ARow) {
                // Fills gaps with empty texts so that list index equals column: cells in columns 0
                // and 2 give three entries. A row without cells gives an empty list.
                while (r.size() < it.key().second)
                    r << QString();
                r << it.value();
            }
        return r;
    }
    // The highest filled row plus one, not the number of filled rows: cells in rows 0 and 4 give
    // 5.
    int RowCount() const
    {
        int n = 0;
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it)
            n = std::max(n, it.key().first + 1);
        return n;
    }
};

// "B3" -> (2, 1)
inline QPair<int, int> XlsxCellRef(const QString &ARef)
{
    // Letters are base-26 digits from 1 to 26, so "AA10" gives 1 * 26 + 1 = 27 and the result (9,
    // 26).
    int col = 0, i = 0;
    while (i < ARef.size() && ARef[i].isLetter())
        col = col * 26 + (ARef[i++].toUpper().unicode() - 'A' + 1);
    return {ARef.mid(i).toInt() - 1, col - 1};
}

inline TXlsxSheet ReadXlsxSheet(const QString &APath)
{
    TXlsxSheet s;
    const QMap<QString, QByteArray> zip = ReadZip(APath);
    if (!zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        return s;
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet") {
                s.Name = x.attributes().value(QLatin1String("name")).toString();
                break;
            }
        }
    }
    // Each si adds one entry, even an empty one, to keep the indexes right; the several t runs of
    // a rich text are joined into it.
    QStringList shared;
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                shared << QString();
            else if (x.isStartElement() && x.name() == u"t" && !shared.isEmpty())
                shared.last() += x.readElementText();
        }
    }
    // Style index -> bold, through cellXfs' fontId into fonts.
    QList<bool> fontBold;
    QList<int> xfFont;
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/styles.xml")));
        // font and xf elements also occur in other parts of the styles, such as dxfs and
        // cellStyleXfs. Counting those would shift the indexes.
        bool inFonts = false, inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"fonts")
                    inFonts = true;
                else if (x.name() == u"cellXfs")
                    inXfs = true;
                else if (inFonts && x.name() == u"font")
                    fontBold << false;
                else if (inFonts && x.name() == u"b" && !fontBold.isEmpty())
                    fontBold.last() = true;
                else if (inXfs && x.name() == u"xf")
                    xfFont << x.attributes().value(QLatin1String("fontId")).toInt();
            } else if (x.isEndElement()) {
                if (x.name() == u"fonts")
                    inFonts = false;
                else if (x.name() == u"cellXfs")
                    inXfs = false;
            }
        }
    }
    // With xfFont[2] = 1 and fontBold[1] true, style 2 is bold. An index past either list counts
    // as not bold.
    auto styleBold = [&](int AStyle) {
        return AStyle >= 0 && AStyle < xfFont.size() && xfFont[AStyle] < fontBold.size() && fontBold[xfFont[AStyle]];
    };
    s.SheetXml = zip.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader x(s.SheetXml);
    // Both carry over from a c element to the v inside it.
    QPair<int, int> cell;
    QString cellType;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == u"col") {
            // One col element covers an inclusive range: min 2 and max 4 set keys 1, 2 and 3.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                s.ColumnWidths.insert(c - 1, a.value(QLatin1String("width")).toDouble());
        } else if (x.name() == u"row") {
            if (a.hasAttribute(QLatin1String("s")) && styleBold(a.value(QLatin1String("s")).toInt()))
                s.BoldRows.insert(a.value(QLatin1String("r")).toInt() - 1);
        } else if (x.name() == u"c") {
            cell = XlsxCellRef(a.value(QLatin1String("r")).toString());
            cellType = a.value(QLatin1String("t")).toString();
            if (a.hasAttribute(QLatin1String("s")) && styleBold(a.value(QLatin1String("s")).toInt()))
                s.BoldCells.insert(cell);
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // Type "s" means the value is an index into the shared strings; other values are kept
            // as written. A styled cell without a v can be in BoldCells but not in Cells.
            s.Cells.insert(cell, cellType == u"s" ? shared.value(v.toInt()) : v);
        }
    }
    s.Ok = true;
    return s;
}

} // namespace tlx::testing

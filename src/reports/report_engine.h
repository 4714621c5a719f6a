#pragma once
// The program's report layer: a template of our own (JSON) read into pages,
// bands and named objects; run-time changes by name (find, clone, create,
// set); datasets bound by user name; preparation into QPicture pages; the
// same pages rendered into a PDF file.
//
// Template (all lengths in units of 1/96 inch):
//   { "pages": [ { "name", "width", "height", "margins": {left, top, right,
//     bottom}, "visible", "dataset" (optional: the page prints once per row),
//     "bands": [ { "type": pageHeader | pageFooter | static | header |
//     masterData, "name", "height", "dataset" (masterData), "objects": [...] }
//     ] } ] }
//   object: { "type": rect | memo | picture | line, "name", "left", "top",
//     "width", "height", "visible", "fill": "#rrggbb", "frame": { "color",
//     "width" }, "text" (memo; "[Dataset."Field"]" is replaced by the
//     value), "font": { "family", "size" (points), "bold", "italic" },
//     "fontColor", "hAlign": left | center | right, "vAlign": top | center |
//     bottom, "wordWrap", "picture" (base64 PNG), "field" ("Dataset.Field",
//     a blob), "children": [...] }
//   A child has the same coordinates as its parent (relative to the band)
//   and is drawn after it. A line goes from the box's top left to its
//   bottom right. A band flows down the sheet in template order; the page
//   header starts and the page footer ends every sheet; a header band is
//   repeated on a new sheet that its master data continues on.
//
// Threads: a TReport with its datasets belongs to one thread at a time; it
// paints only on QPicture, so the preparation may run on a worker. The
// pages it makes are implicitly shared values that any thread may read.

#include "reports/report_dataset.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QJsonObject;
class QPainter;

namespace tlx {

enum class TReportObjectKind { Rect, Memo, Picture, Line };
enum class TReportBandKind { PageHeader, PageFooter, Static, Header, MasterData };

struct TReportFont
{
    QString Family = QStringLiteral("Gotham Pro");
    qreal Size = 10; // points
    bool Bold = false;
    bool Italic = false;
};

class TReportBand;

class TReportObject
{
public:
    TReportObject(TReportObjectKind AKind, const QString &AName) : Kind(AKind), Name(AName) {}

    TReportObjectKind Kind;
    QString Name;
    QRectF Box;
    bool Visible = true;
    // No fill, no frame while invalid.
    QColor FillColor;
    QColor FrameColor;
    qreal FrameWidth = 1;
    QString Text;
    // False: the text is printed as it stands, "[...]" included (names that
    // come from operators or players).
    bool AllowExpressions = true;
    TReportFont Font;
    QColor FontColor = Qt::black;
    Qt::Alignment HAlign = Qt::AlignLeft;
    Qt::Alignment VAlign = Qt::AlignTop;
    bool WordWrap = true;
    QImage Picture;
    // "Dataset.Field" of a blob with the picture; it wins over Picture.
    QString PictureField;

    TReportBand *Band() const { return FBand; }
    TReportObject *ParentObject() const { return FParent; }
    const std::vector<std::unique_ptr<TReportObject>> &Children() const { return FChildren; }

    // Every property but the name, the place and the children.
    void AssignProperties(const TReportObject &ASource);

private:
    friend class TReport;
    TReportBand *FBand = nullptr;
    TReportObject *FParent = nullptr;
    std::vector<std::unique_ptr<TReportObject>> FChildren;
};

class TReportPage;

class TReportBand
{
public:
    TReportBandKind Kind = TReportBandKind::Static;
    QString Name;
    qreal Height = 0;
    QString Dataset;
    TReportPage *Page() const { return FPage; }
    const std::vector<std::unique_ptr<TReportObject>> &Objects() const { return FObjects; }

private:
    friend class TReport;
    TReportPage *FPage = nullptr;
    std::vector<std::unique_ptr<TReportObject>> FObjects;
};

class TReportPage
{
public:
    QString Name;
    QSizeF Size{794, 1123}; // A4
    QMarginsF Margins{38, 38, 38, 38};
    bool Visible = true;
    QString Dataset;
    const std::vector<std::unique_ptr<TReportBand>> &Bands() const { return FBands; }

private:
    friend class TReport;
    std::vector<std::unique_ptr<TReportBand>> FBands;
};

// One prepared sheet, painted in units of 1/96 inch.
struct TPreparedPage
{
    QPicture Picture;
    QSizeF Size;
};
using TPreparedReport = QList<TPreparedPage>;

class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // The template and the prepared pages go; bound datasets stay bound.
    void Clear();
    // A file that cannot be read or a template that is not valid raises
    // EReportError naming the file (and the JSON path of the fault).
    void LoadFromFile(const QString &AFileName);
    void LoadFromJson(const QByteArray &AJson, const QString &AFileName);
    QString FileName() const { return FFileName; }

    const std::vector<std::unique_ptr<TReportPage>> &Pages() const { return FPages; }
    TReportPage *FindPage(const QString &AName) const;
    // Any object of any page, children included; null when none.
    TReportObject *FindObject(const QString &AName) const;
    // The same, raising EReportError when there is none.
    TReportObject &ObjectByName(const QString &AName) const;
    // A copy of every property of ASource under ANewName, in the same
    // parent, moved by (ADx, ADy). A name in use raises EReportError.
    TReportObject &CloneObject(const TReportObject &ASource, const QString &ANewName, qreal ADx, qreal ADy = 0);
    // A new object with the defaults of its kind, the last child of AParent.
    TReportObject &CreateObject(TReportObjectKind AKind, const QString &AName, TReportObject &AParent);

    // The report reads the dataset when it prepares; the caller owns it.
    void BindDataset(TReportDataset *ADataset);
    TReportDataset *FindDataset(const QString &AUserName) const;

    // Asked between sheets; true stops the preparation (EReportError).
    std::function<bool()> Terminated;

    // Prepares the visible pages, replacing an earlier result. A missing
    // dataset or field raises EReportError naming the object.
    void PrepareReport();
    const TPreparedReport &PreparedPages() const { return FPrepared; }

private:
    class TPreparation;
    void checkNameFree(const QString &AName) const;

    QString FFileName;
    std::vector<std::unique_ptr<TReportPage>> FPages;
    QList<TReportDataset *> FDatasets;
    TPreparedReport FPrepared;
};

// Paints one prepared page with its top left at the painter's origin. The
// painter's device is expected at 96 dots per inch (the pages' unit): the
// text of a QPicture follows the device's resolution, not the painter's
// scale.
void RenderPreparedPage(QPainter &APainter, const TPreparedPage &APage);
// All pages into a PDF file of their sizes. False with the reason when the
// file cannot be written or there is no page.
bool RenderToPdf(const TPreparedReport &APages, const QString &AFileName, QString *AError = nullptr);

// A colour value 0x00BBGGRR as a QColor.
QColor ReportColor(quint32 AColor);

} // namespace tlx

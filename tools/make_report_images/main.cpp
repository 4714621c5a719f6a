// Draws the report pictures of our own: the default company logos, the
// team block medals, the cup and destroyed-base icons (Qt resources of
// src/reports) and the nomination badges (resources/Images/Statistics).
// The same Qt version gives the same files.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <QtMath>
#include <cstdio>

namespace {

// A new QImage has undefined pixels, so the fill is what makes the background transparent. The
// format keeps an alpha channel, which the PNG then carries.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A failed write is reported on stderr and the run goes on with the next picture.
void save(const QImage &AImage, const QString &APath)
{
    if (!AImage.save(APath, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(APath));
}

// The size is in pixels, not points, so the text keeps its proportion to the canvas whatever the
// screen resolution.
QFont font(int APixels, bool ABold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(APixels);
    f.setBold(ABold);
    return f;
}

// The bars and the left edge of the text scale with the height, while AText is a separate pixel
// size that must be chosen to fit. With h = 100 the bars lie at y = 30, 50 and 70 and end at x =
// 100, 85 and 70; the text starts at x = 115.
void logo(const QString &APath, int w, int h, int AText)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(230, 40, 40);
    p.setPen(QPen(red, h / 12.0));
    for (int i = 0; i < 3; ++i) {
        const qreal y = h * (0.3 + 0.2 * i);
        p.drawLine(QPointF(h * 0.1, y), QPointF(h * (1.0 - 0.15 * i), y));
    }
    p.setPen(QColor(60, 60, 60));
    p.setFont(font(AText));
    p.drawText(QRectF(h * 1.15, 0, w - h * 1.15, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TULEX"));
    // Painting ends before the image is written; otherwise the painter would stay active on it
    // until the function returns.
    p.end();
    save(image, APath);
}

// ANumber is both the printed digit and a one-based index into the four colours, so it must be 1
// to 4. A fifth medal needs a fifth colour first.
void medal(const QString &APath, int ANumber)
{
    static const QColor colours[] = {QColor(222, 176, 36), QColor(170, 170, 180), QColor(196, 120, 60),
                                     QColor(90, 130, 170)};
    QImage image = canvas(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colours[ANumber - 1];
    QPainterPath ribbon;
    ribbon.moveTo(40, 0);
    ribbon.lineTo(64, 50);
    ribbon.lineTo(88, 0);
    p.fillPath(ribbon, c.darker(140));
    p.setBrush(c);
    p.setPen(QPen(c.darker(160), 5));
    // Drawn after the ribbon so that the disc, whose top is at y = 36, covers the ribbon's tip at
    // y = 50.
    p.drawEllipse(QPointF(64, 80), 44, 44);
    p.setPen(Qt::white);
    p.setFont(font(56));
    // The rectangle is centred on (64, 80), the same point as the disc, so the digit sits in its
    // middle.
    p.drawText(QRectF(20, 36, 88, 88), Qt::AlignCenter, QString::number(ANumber));
    p.end();
    save(image, APath);
}

void cup(const QString &APath)
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor gold(222, 176, 36);
    p.setPen(QPen(gold, 4));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 and spanning 180 gives the left half of the ellipse; the next call starts at -90 and
    // gives the right half.
    p.drawArc(QRectF(4, 10, 18, 20), 90 * 16, 180 * 16);
    p.drawArc(QRectF(42, 10, 18, 20), -90 * 16, 180 * 16);
    QPainterPath bowl;
    // The bowl, stem and foot are all symmetric about x = 32, the middle of the canvas. They also
    // meet edge to edge: the bowl ends at y = 40, the stem runs from 40 to 50 and the foot from 50
    // to 58.
    bowl.moveTo(14, 6);
    bowl.lineTo(50, 6);
    bowl.cubicTo(50, 34, 40, 40, 32, 40);
    bowl.cubicTo(24, 40, 14, 34, 14, 6);
    p.setPen(Qt::NoPen);
    p.fillPath(bowl, gold);
    p.fillRect(QRectF(29, 40, 6, 10), gold);
    p.fillRect(QRectF(18, 50, 28, 8), gold.darker(130));
    p.end();
    save(image, APath);
}

void baseDestroy(const QString &APath)
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(90, 90, 90);
    QPainterPath tower;
    tower.moveTo(14, 60);
    tower.lineTo(14, 22);
    tower.lineTo(22, 22);
    tower.lineTo(22, 14);
    tower.lineTo(30, 14);
    // This point and the next cut a jagged notch between the two battlements, down to y = 30.
    tower.lineTo(26, 30);
    tower.lineTo(36, 24);
    tower.lineTo(34, 14);
    tower.lineTo(42, 14);
    tower.lineTo(42, 22);
    tower.lineTo(50, 22);
    tower.lineTo(50, 60);
    tower.closeSubpath();
    p.fillPath(tower, grey);
    p.setPen(QPen(QColor(230, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
    // The cross goes on last to lie over the tower. Its round caps reach 2.5 pixels past the end
    // points, still inside the canvas.
    p.drawLine(QPointF(8, 8), QPointF(56, 56));
    p.drawLine(QPointF(56, 8), QPointF(8, 56));
    p.end();
    save(image, APath);
}

// A round badge with a symbol of its own for each nomination.
void badge(const QString &APath, const QString &ASymbol, const QColor &AColour)
{
    QImage image = canvas(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and to the left of the disc's, which puts the highlight there.
    // Beyond the radius of 70 the darker end colour simply continues.
    QRadialGradient g(QPointF(50, 44), 70);
    g.setColorAt(0, AColour.lighter(140));
    g.setColorAt(1, AColour.darker(130));
    p.setBrush(g);
    p.setPen(QPen(QColor(51, 49, 50), 6));
    p.drawEllipse(QPointF(64, 64), 58, 58);
    p.setPen(Qt::white);
    // Two-letter symbols such as "TG" get 40 pixels instead of 60 so that they fit inside the
    // ring.
    p.setFont(font(ASymbol.size() > 1 ? 40 : 60));
    p.drawText(QRectF(6, 6, 116, 116), Qt::AlignCenter, ASymbol);
    p.end();
    save(image, APath);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before fonts and text drawing can be used, so it comes ahead
    // of all painting.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_report_images SOURCE_DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString images = root + QStringLiteral("/src/reports/images/");
    const QString badges = root + QStringLiteral("/resources/Images/Statistics/");
    // Creates missing parent directories too and succeeds if the path already exists; saving an
    // image would not create them.
    QDir().mkpath(images);
    QDir().mkpath(badges);
    logo(images + QStringLiteral("image_company_logo_default_header.png"), 400, 100, 64);
    logo(images + QStringLiteral("image_company_logo_default_bottom.png"), 240, 60, 38);
    // The loop bounds match medal's range, and the number also goes into the file name.
    for (int i = 1; i <= 4; ++i)
        medal(images + QStringLiteral("TemplateCommandBlock_Logo%1.png").arg(i), i);
    cup(images + QStringLiteral("TemplateCup.png"));
    baseDestroy(images + QStringLiteral("TemplateBaseDestroy.png"));
    // Name becomes part of the file name, so "Kombo" gives imgKombo.png and a changed spelling
    // gives a different file. Both strings are read as Latin-1. A new row is enough to add a
    // badge.
    const struct {
        const char *Name;
        const char *Symbol;
        QColor Colour;
    } nominations[] = {
        {"Professional", "P", QColor(200, 60, 60)}, {"Neudergimiy", "U", QColor(220, 120, 40)},
        {"Dominator", "D", QColor(150, 70, 170)},   {"Deactivator", "X", QColor(70, 110, 190)},
        {"Snaiper", "S", QColor(40, 150, 120)},     {"Hturmovik", "A", QColor(170, 150, 40)},
        {"Kombo", "K", QColor(200, 80, 140)},       {"Bistrij", "F", QColor(60, 160, 200)},
        {"Neujazvimiy", "I", QColor(110, 110, 120)}, {"Economist", "E", QColor(90, 160, 60)},
        {"TeamGamer", "TG", QColor(60, 90, 150)},   {"TeamSupport", "TS", QColor(150, 100, 60)},
    };
    for (const auto &n : nominations)
        badge(badges + QStringLiteral("img%1.png").arg(QLatin1String(n.Name)), QString::fromLatin1(n.Symbol), n.Colour);
    return 0;
}

/*
 * Paints a device's status panel as one fixed-size widget: header, battery and current page are
 * drawn from what Core() reports, not held in child controls. A derived form initializes its core
 * and then calls InitializeFrame, which connects the settings menu and does the first Redraw.
 * Later changes come in through Redraw, which only asks for a repaint; paintEvent then reads the
 * core afresh and hands pages other than the version page to DrawPage. Panels lower than 100
 * pixels get smaller fonts, icons and columns.
 */
#include "game/widgets/other_device_custom_panel.h"

#include "foundation/widgets/form_utils.h"
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/game_pictures.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tlx {

namespace {

QFont PanelFont(int APointSize, bool ABold)
{
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPointSize(APointSize);
    font.setBold(ABold);
    return font;
}

// A cup: the team's wins at a point.
void DrawCup(QPainter &APainter, const QRect &ARect, const QColor &AColour)
{
    // The parts are fractions of ARect so that they meet at any size. In a cup 14 by 16 the bowl
    // reaches down to 10.4, the stem runs from 9.6 to 13.6, overlapping the bowl a little, and the
    // foot fills 13.6 to 16.
    QPainterPath cup;
    const QRectF r(ARect);
    cup.moveTo(r.left() + r.width() * 0.15, r.top());
    cup.lineTo(r.right() - r.width() * 0.15, r.top());
    cup.quadTo(r.right() - r.width() * 0.15, r.top() + r.height() * 0.65, r.center().x(), r.top() + r.height() * 0.65);
    cup.quadTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.65, r.left() + r.width() * 0.15, r.top());
    // The painter is left without a pen and with this brush, so a caller must set its pen again
    // before drawing text.
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColour);
    APainter.drawPath(cup);
    APainter.drawRect(QRectF(r.center().x() - 1, r.top() + r.height() * 0.6, 2, r.height() * 0.25));
    APainter.drawRect(QRectF(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.15, r.width() * 0.4,
                             r.height() * 0.15));
}

} // namespace

TfrmOtherDeviceCustomPanel::TfrmOtherDeviceCustomPanel(const QSize &AClientSize, QWidget *AParent)
    : QFrame(AParent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedSize(AClientSize);
    // Without this a child widget would not fill itself with the palette's Window colour set
    // below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromTColor(PanelBackground));
    setPalette(pal);
    FPopupMenuDevise = new QMenu(this);
    FPopupMenuDevise->setObjectName(QStringLiteral("PopupMenuDevise"));
    // The caption stays empty until InitializeFrame, because Core() is virtual and cannot reach
    // the derived form from this constructor.
    FPmitemSettings = FPopupMenuDevise->addAction(QString());
    FPmitemSettings->setObjectName(QStringLiteral("pmitemSettings"));
}

TfrmOtherDeviceCustomPanel::~TfrmOtherDeviceCustomPanel() = default;

// To be called once, after the core is ready: a second call would connect the menu again, and one
// click would then run SettingsItemClick twice.
void TfrmOtherDeviceCustomPanel::InitializeFrame()
{
    connect(FPopupMenuDevise, &QMenu::aboutToShow, this, [this] {
        // Goes before the three reads below, so that the item shows whatever this call changes in
        // the core.
        Core().PopupMenuDevisePopup();
        FPmitemSettings->setText(Core().SettingsItemCaption());
        FPmitemSettings->setVisible(Core().SettingsItemVisible());
        FPmitemSettings->setEnabled(Core().SettingsItemEnabled());
    });
    connect(FPmitemSettings, &QAction::triggered, this, [this] { Core().SettingsItemClick(); });
    // The walk reaches only controls that exist now; one added later needs its menu assigned
    // separately.
    AssignPopupMenus(this, FPopupMenuDevise);
    Redraw();
}

void TfrmOtherDeviceCustomPanel::Redraw()
{
    const TOtherDeviceCustomPanel &core = Core();
    // The texts are painted, not held in labels, so a screen reader learns them only from these
    // two properties.
    setAccessibleName(core.Name());
    setAccessibleDescription(core.Description());
    FPmitemSettings->setText(core.SettingsItemCaption());
    // Only queues a paint, so several changes in a row can end in a single repaint.
    update();
}

void TfrmOtherDeviceCustomPanel::paintEvent(QPaintEvent *AEvent)
{
    QFrame::paintEvent(AEvent);
    const TOtherDeviceCustomPanel &core = Core();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // DrawPage repeats this test; the two limits must stay equal, or header and page would be
    // drawn in different sizes.
    const bool small = height() < 100;
    const QColor grey = ColorFromTColor(PanelTextGrey);

    // Header: name, description, state, battery.
    p.setPen(grey);
    p.setFont(PanelFont(small ? 8 : 10, true));
    p.drawText(QRect(8, 4, width() - 90, 18), Qt::AlignLeft | Qt::AlignVCenter, core.Name());
    p.setFont(PanelFont(small ? 7 : 8, false));
    p.drawText(QRect(8, small ? 20 : 22, width() - 50, 16), Qt::AlignLeft | Qt::AlignVCenter, core.Description());
    const int stateSize = small ? 20 : 26;
    p.drawPixmap(width() - stateSize - 6, 6, GamePicture(core.StatePicture(), QSize(stateSize, stateSize)));
    // A negative level means no battery is drawn at all, while 0 draws the empty outline. In a
    // panel 305 by 143 the state picture starts at x 273 and the bar at 223, which leaves room
    // between them for the battery's tip.
    if (core.Battery() >= 0) {
        const QRect bar(width() - stateSize - 56, 12, 40, 12);
        p.setPen(grey);
        p.setBrush(Qt::NoBrush);
        p.drawRect(bar);
        p.drawRect(QRect(bar.right() + 1, bar.top() + 3, 3, 6));
        // Clamped so that the fill cannot leave the outline. Multiplying before dividing keeps the
        // whole-number result useful: 50 percent of the 37 inner pixels gives 18. The colour turns
        // at 20, which is already red; 21 is still green.
        const int level = qBound(0, core.Battery(), 100);
        p.fillRect(QRect(bar.left() + 2, bar.top() + 2, (bar.width() - 3) * level / 100, bar.height() - 3),
                   level > 20 ? QColor(0x3c, 0xcf, 0x5a) : QColor(0xf0, 0x5a, 0x4a));
    }

    // The panels stand one below the other: a rule at the foot parts them.
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawLine(4, height() - 1, width() - 5, height() - 1);

    const int top = small ? 40 : 46;
    // Index 0 is the version page, and an index out of range falls back to it, so Page() is asked
    // only for 1 to PageCount - 1. With four pages, 1 to 3 go to DrawPage.
    if (core.PageIndex() <= 0 || core.PageIndex() >= core.PageCount()) {
        p.setPen(grey);
        p.setFont(PanelFont(small ? 7 : 8, false));
        p.drawText(QRect(8, top, width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Ver. ") + core.Version());
        return;
    }
    DrawPage(p, core.Page(core.PageIndex()), top);
}

void TfrmOtherDeviceCustomPanel::DrawPage(QPainter &APainter, const TDevicePanelPage &APage, int ATop)
{
    const bool small = height() < 100;
    const int icon = small ? 28 : 36;
    int x = 8;
    // An empty name takes no place and the next picture moves left. With two names in a high panel
    // x goes from 8 to 88, and the texts start at 92.
    for (const QString &picture : {APage.ModePicture, APage.TeamPicture, APage.CapturePicture, APage.ExtraPicture}) {
        if (picture.isEmpty())
            continue;
        APainter.drawPixmap(x, ATop, GamePicture(picture, QSize(icon, icon)));
        x += icon + 4;
    }
    x += 4;
    const int column = small ? 34 : 40;
    // Moves down only past rows that are shown. From a top of 46, team texts push it to 64 and
    // wins to 84; without both, the life and value texts stay at 46.
    int textTop = ATop;
    if (APage.ShowTeamTexts) {
        APainter.setFont(PanelFont(small ? 8 : 10, true));
        for (int i = 0; i < 4; ++i) {
            APainter.setPen(ColorFromTColor(PanelTeamColour(i)));
            APainter.drawText(QRect(x + i * column, textTop, column, 18), Qt::AlignCenter, APage.TeamTexts[size_t(i)]);
        }
        textTop += 18;
    }
    if (APage.ShowWins) {
        APainter.setFont(PanelFont(small ? 7 : 8, true));
        for (int i = 0; i < 4; ++i) {
            // A skipped team keeps its column, so each cup stays under the text of its own team.
            if (!APage.CupShown[size_t(i)])
                continue;
            const QColor colour = ColorFromTColor(PanelTeamColour(i));
            DrawCup(APainter, QRect(x + i * column + 4, textTop + 2, 14, 16), colour);
            APainter.setPen(colour);
            APainter.drawText(QRect(x + i * column + 20, textTop, column - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
                              QString::number(APage.WinCount[size_t(i)]));
        }
        textTop += 20;
    }
    // The value stands 74 pixels to the right of the life text, or takes its place when there is
    // none.
    int valueX = x;
    if (!APage.LifeText.isEmpty()) {
        APainter.setPen(ColorFromTColor(APage.LifeColour));
        APainter.setFont(PanelFont(small ? 11 : 14, true));
        APainter.drawText(QRect(valueX, textTop, 70, 24), Qt::AlignLeft | Qt::AlignVCenter, APage.LifeText);
        valueX += 74;
    }
    if (!APage.ValueText.isEmpty()) {
        APainter.setPen(ColorFromTColor(PanelTextGrey));
        APainter.setFont(PanelFont(small ? 10 : 12, true));
        APainter.drawText(QRect(valueX, textTop, 60, 24), Qt::AlignLeft | Qt::AlignVCenter, APage.ValueText);
    }
    if (APage.RadiationShown) {
        // Tied to the lower right corner, not to textTop, so the mark stays put whichever rows are
        // shown.
        const QRect mark(width() - 64, height() - 22, 16, 16);
        APainter.drawPixmap(mark, GamePicture(QStringLiteral("imege_Dravik_Radiation"), mark.size()));
        APainter.setPen(ColorFromTColor(0x0026C6E6));
        APainter.setFont(PanelFont(8, true));
        APainter.drawText(QRect(mark.right() + 4, mark.top(), 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                          APage.RadiationText);
    }
}

} // namespace tlx

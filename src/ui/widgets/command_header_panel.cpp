/*
 * Lays out four centred labels in a fixed-size row and shows numbers in them. The setters go
 * through ShowNumber, which keeps the visible text and the accessible description equal. The
 * accessible names come from TranslateLang, which the constructor runs once and which has to be
 * called again after a change of language.
 */
#include "ui/widgets/command_header_panel.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/form_utils.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tlx {

namespace {

QLabel *label(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(AName);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TCommandPanel::TCommandPanel(QWidget *AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("PanelBackground"));
    setFixedSize(210, 55);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x33, 0x31, 0x32));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    lblPlace = label(QStringLiteral("lblPlace"), QString(), this);
    QFont bold(QStringLiteral("Gotham Pro"));
    bold.setBold(true);
    lblPlace->setFont(bold);
    // Hidden until SetPlace gets a number other than 0; the layout reserves no room for a hidden
    // label.
    lblPlace->setVisible(false);
    lblPlace->setMinimumWidth(30);
    lblCommandScore = label(QStringLiteral("lblCommandScore"), QStringLiteral("0"), this);
    QFont score(QStringLiteral("Tahoma"));
    score.setBold(true);
    score.setPixelSize(24);
    lblCommandScore->setFont(score);
    lblWinCommand = label(QStringLiteral("lblWinCommand"), QStringLiteral("00"), this);
    lblBaseCapture = label(QStringLiteral("lblBaseCapture"), QStringLiteral("00"), this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblPlace);
    // The stretch of 1 gives the spare width to the score.
    layout->addWidget(lblCommandScore, 1);
    layout->addWidget(lblWinCommand);
    layout->addWidget(lblBaseCapture);
    // Last, because it reads the text of all four labels.
    TranslateLang();
}

void TCommandPanel::TranslateLang()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const std::pair<QLabel *, QString> names[] = {{lblPlace, lang->PlayerTableControlManager_HeaderPlace},
                                                  {lblCommandScore, lang->PlayerTableControlManager_HeaderScore},
                                                  {lblWinCommand, lang->PlayerTableControlManager_HeaderKTWins},
                                                  {lblBaseCapture, lang->PlayerTableControlManager_HeaderBasesDestroyed}};
    for (const auto &[l, name] : names) {
        // Passes the number now shown as the description, so a change of language replaces the
        // names and keeps the values.
        SetAccessibleTexts(l, name, l->text());
        // The two counters stand for the cup and the flag pictures.
        if (l == lblWinCommand || l == lblBaseCapture)
            l->setToolTip(name);
    }
}

void TCommandPanel::ShowNumber(QLabel *ALabel, int AValue)
{
    ALabel->setText(QString::number(AValue));
    // Hands the current name back unchanged, so a new number does not wipe what TranslateLang set.
    SetAccessibleTexts(ALabel, ALabel->accessibleName(), ALabel->text());
}

void TCommandPanel::SetPlace(int AValue)
{
    ShowNumber(lblPlace, AValue);
    // SetPlace(2) shows "2"; SetPlace(0) writes "0" and hides the label.
    lblPlace->setVisible(AValue != 0);
}

void TCommandPanel::SetScore(int AValue) { ShowNumber(lblCommandScore, AValue); }
// Numbers are not padded: the counters start as "00", but a value of 7 shows as "7".
void TCommandPanel::SetKTKelmoCountWin(int AValue) { ShowNumber(lblWinCommand, AValue); }
void TCommandPanel::SetCountDestroyBase(int AValue) { ShowNumber(lblBaseCapture, AValue); }

} // namespace tlx

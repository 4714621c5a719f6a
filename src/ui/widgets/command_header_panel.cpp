#include "ui/widgets/command_header_panel.h"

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
    lblPlace->setVisible(false);
    lblPlace->setMinimumWidth(30);
    lblCommandScore = label(QStringLiteral("lblCommandScore"), QStringLiteral("0"), this);
    QFont score(QStringLiteral("Tahoma"));
    score.setBold(true);
    score.setPixelSize(24);
    lblCommandScore->setFont(score);
    lblWinCommand = label(QStringLiteral("lblWinCommand"), QStringLiteral("00"), this);
    lblWinCommand->setToolTip(QStringLiteral("imgCupCommand"));
    lblBaseCapture = label(QStringLiteral("lblBaseCapture"), QStringLiteral("00"), this);
    lblBaseCapture->setToolTip(QStringLiteral("imgBaseFlag"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblPlace);
    layout->addWidget(lblCommandScore, 1);
    layout->addWidget(lblWinCommand);
    layout->addWidget(lblBaseCapture);
}

void TCommandPanel::SetPlace(int AValue)
{
    lblPlace->setText(QString::number(AValue));
    lblPlace->setVisible(AValue != 0);
}

void TCommandPanel::SetScore(int AValue) { lblCommandScore->setText(QString::number(AValue)); }
void TCommandPanel::SetKTKelmoCountWin(int AValue) { lblWinCommand->setText(QString::number(AValue)); }
void TCommandPanel::SetCountDestroyBase(int AValue) { lblBaseCapture->setText(QString::number(AValue)); }

} // namespace tlx

#include "foundation/widgets/forms.h"

#include "foundation/translate_language.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace tlx {

QString LanguageHint(const QString &AFormName, const QString &AComponentName)
{
    if (AComponentName.isEmpty())
        return {};
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    return lang ? lang->GetHints(AFormName, AComponentName) : QString();
}

TForm::TForm(QWidget *AOwner) : QDialog(AOwner), FKeyPreview(true)
{
    // Keys go to the control with the focus first; the form sees them on
    // their way there.
    if (qApp)
        qApp->installEventFilter(this);
}

TForm::~TForm()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TForm::FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (fOldKeyDown)
        fOldKeyDown(Sender, Key, Shift);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (FKeyPreview && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // A key that no control takes travels on to the parents; only its
        // first delivery, to the focused control (or to the form when none
        // has the focus), is the form's to preview.
        const bool firstDelivery = focus ? w == focus : w == this;
        if (firstDelivery && w->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            int code = key->key();
            FormKeyDown(this, code, key->modifiers());
            if (code == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm::TranslateHint()
{
    const QString formName = objectName();
    const QList<QObject *> owned = findChildren<QObject *>();
    for (QObject *component : owned) {
        if (!component->isWidgetType() && !qobject_cast<QAction *>(component))
            continue;
        const QString hint = LanguageHint(formName, component->objectName());
        if (!hint.isEmpty())
            component->setProperty("toolTip", hint);
    }
}

void TForm::showEvent(QShowEvent *e)
{
    TranslateHint();
    if (OnShow)
        OnShow(this);
    QDialog::showEvent(e);
}

void TForm::keyPressEvent(QKeyEvent *e)
{
    // The program's windows are not dialogs that Escape closes; a form that
    // wants that binds the key itself.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

namespace {
// The drop-down list asks its items for their height through this.
class TComboBoxItemDelegate : public QStyledItemDelegate
{
public:
    explicit TComboBoxItemDelegate(TComboBox *ABox) : QStyledItemDelegate(ABox), FBox(ABox) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (FBox->ItemHeight() > 0)
            s.setHeight(FBox->ItemHeight());
        return s;
    }

private:
    TComboBox *FBox;
};
} // namespace

TComboBox::TComboBox(QWidget *AParent) : QComboBox(AParent)
{
    setItemDelegate(new TComboBoxItemDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
}

void TComboBox::SetItemHeight(int AHeight)
{
    if (AHeight == FItemHeight)
        return;
    FItemHeight = AHeight;
    if (view())
        view()->doItemsLayout();
}

void TComboBox::FitItemHeight()
{
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int height = fontMetrics().height() + 2 * border + 4;
    if (height != FItemHeight)
        SetItemHeight(height);
}

void TComboBox::showEvent(QShowEvent *e)
{
    FitItemHeight();
    QComboBox::showEvent(e);
}

void TComboBox::wheelEvent(QWheelEvent *e)
{
    // A wheel turn meant for the scrolling page must not change the choice.
    e->accept();
}

} // namespace tlx

// The main window's settings pages (report form block, access passwords,
// fiscal server login), its access rules and its fiscal page.

#include "ui/widgets/main_form.h"
#include "ui/widgets/main_form_sounds.h"
#include "ui/widgets/main_form_change_id.h"

#include "foundation/access_manager.h"
#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/widgets/office_calc.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "ui/widgets/adaptor_check_box_control.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside tlx.
// Inside the namespace the declared symbol would not match the one the resource file defines.
static void InitSettingsPagesResources() { Q_INIT_RESOURCE(settings_pages); }

namespace tlx {

namespace {

const QColor kFiscalAllowedColor(0x00, 0x80, 0x00); // clGreen
const QColor kFiscalDeniedColor(0xFF, 0x00, 0x00);  // clRed
const QSize kLogoHeaderSize(45, 45);
const QSize kLogoBottomSize(340, 60);
// Name of the dynamic property in which a logo label records where its current picture came from:
// a file path, or a path starting with ":/" for a built-in default.
const QString kLogoSource = QStringLiteral("LogoSource");

// The initializer of the local static runs on the first call only, so callers can ask for the
// resources as often as they like before using a picture.
void ensurePagesResources()
{
    static const bool done = [] {
        InitSettingsPagesResources();
        return true;
    }();
    Q_UNUSED(done);
}

QLineEdit *passwordField(const QString &AName, int AMaxLength, QWidget *AParent)
{
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(AMaxLength);
    return edit;
}

// Picture and button get the same size. Clicks arrive through the button's OnClick member, which
// the caller has to assign, not through a Qt connection.
TSpriteButton *imageButton(const QString &AName, const QString &APicture, QSize ASize, QWidget *AParent)
{
    auto *button = new TSpriteButton(AParent);
    button->setObjectName(AName);
    button->SetPictureNormal(ResourcePicture(APicture, ASize));
    button->setFixedSize(ASize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A stored password is never shown: the field stays empty and says that
// one is set.
void showPasswordState(QLineEdit *AField, bool AHasPassword)
{
    // Clearing comes with the placeholder because Qt shows a placeholder only in an empty field.
    // It also removes a password that has just been typed and saved.
    AField->clear();
    AField->setPlaceholderText(AHasPassword ? TMainForm::StoredPasswordMask() : QString());
}

// An empty field keeps what is stored.
TTLXAccessManager::TPasswordChange typedPassword(const QLineEdit *AField)
{
    // The default-constructed value stands for no change, so an empty string is not handed over as
    // a new password.
    return AField->text().isEmpty() ? TTLXAccessManager::TPasswordChange() : AField->text();
}

// The pages keep the window's dark look over the tab pane's own.
void darkPage(QWidget *APage)
{
    QPalette pal = APage->palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    pal.setColor(QPalette::WindowText, QColor(211, 211, 211));
    APage->setPalette(pal);
    // A plain child widget does not paint its own background by default, so without this the
    // Window colour set above would have no effect.
    APage->setAutoFillBackground(true);
}

void setTabShown(QTabWidget *ATabs, QWidget *APage, bool AShown)
{
    // indexOf gives -1 for a page that is not in this tab widget, and the call then does nothing.
    // A hidden tab keeps its place and its controls, so it can be shown again later.
    const int index = ATabs->indexOf(APage);
    if (index >= 0)
        ATabs->setTabVisible(index, AShown);
}

} // namespace

void TMainForm::SetFiscalStatisticLog(std::unique_ptr<TFiscalStatisticLog> ALog)
{
    // The form takes over the log passed in and lets go of the one it held before.
    FFiscalStatisticLog = std::move(ALog);
}

// Adds the controls to pages that already exist. Each page must already have a QVBoxLayout, since
// the casts are unchecked, and both page containers must exist for the connections. It has to run
// once, before the methods that load, translate or apply access rights, because they use most of
// these controls without a null test.
void TMainForm::BuildSettingsPages()
{
    ensurePagesResources();
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();

    // The fiscal page: its header, the workspace with the list and the
    // three buttons.
    auto *fiscal = static_cast<QVBoxLayout *>(tbsFiscalStatistic->layout());
    Panel15 = new QLabel(tbsFiscalStatistic);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->setFixedHeight(41);
    Panel15->setAlignment(Qt::AlignCenter);
    Panel15->setAutoFillBackground(true);
    QFont headerFont = Panel15->font();
    headerFont.setBold(true);
    headerFont.setPointSize(12);
    Panel15->setFont(headerFont);
    fiscal->addWidget(Panel15);
    pnlFiscalStatisticWorkspace = new QWidget(tbsFiscalStatistic);
    pnlFiscalStatisticWorkspace->setObjectName(QStringLiteral("pnlFiscalStatisticWorkspace"));
    // The workspace starts hidden, and ApplyFiscalAccess shows it once the manager grants the
    // right.
    pnlFiscalStatisticWorkspace->hide();
    auto *workspace = new QVBoxLayout(pnlFiscalStatisticWorkspace);
    workspace->setContentsMargins(0, 0, 0, 0);
    // This box is created empty and takes all spare height. No list is made here, so code that
    // uses FTLXFiscalStatisticListBox tests it for null first.
    pnlFiscalStatisticBox = new QWidget(pnlFiscalStatisticWorkspace);
    pnlFiscalStatisticBox->setObjectName(QStringLiteral("pnlFiscalStatisticBox"));
    auto *box = new QVBoxLayout(pnlFiscalStatisticBox);
    box->setContentsMargins(0, 0, 0, 0);
    workspace->addWidget(pnlFiscalStatisticBox, 1);
    // The layout has no parent until workspace->addLayout takes it over below. The buttons
    // themselves already belong to the workspace panel.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    btnExportFiscalStatistic = imageButton(QStringLiteral("btnExportFiscalStatistic"),
                                           QStringLiteral("button_export_fiscal"), QSize(60, 60),
                                           pnlFiscalStatisticWorkspace);
    btnExportFiscalStatistic->OnClick = [this](QObject *) { btnExportFiscalStatisticClick(); };
    btnExportToExcelFiscal = imageButton(QStringLiteral("btnExportToExcelFiscal"),
                                         QStringLiteral("button_export_excel"), QSize(60, 60),
                                         pnlFiscalStatisticWorkspace);
    btnExportToExcelFiscal->OnClick = [this](QObject *) { BtnExportToExcelFiscalClick(); };
    btnDeleteFiscalStatistic = imageButton(QStringLiteral("btnDeleteFiscalStatistic"),
                                           QStringLiteral("button_delete"), QSize(60, 60),
                                           pnlFiscalStatisticWorkspace);
    btnDeleteFiscalStatistic->OnClick = [this](QObject *) { btnDeleteFiscalStatisticClick(); };
    buttons->addWidget(btnExportFiscalStatistic);
    buttons->addStretch(1);
    buttons->addWidget(btnExportToExcelFiscal);
    buttons->addWidget(btnDeleteFiscalStatistic);
    workspace->addLayout(buttons);
    fiscal->addWidget(pnlFiscalStatisticWorkspace, 1);
    pmenuExportToExelFiscal = new QMenu(this);
    pmenuExportToExelFiscal->setObjectName(QStringLiteral("pmenuExportToExelFiscal"));
    // Qt menus do not show the tooltips of their items unless this is switched on.
    pmenuExportToExelFiscal->setToolTipsVisible(true);
    miExcelFiscal = pmenuExportToExelFiscal->addAction(QStringLiteral("Excel"));
    miExcelFiscal->setObjectName(QStringLiteral("miExcelFiscal"));
    connect(miExcelFiscal, &QAction::triggered, this, [this] { MiExcelFiscalClick(); });
    miOpenOfficeFiscal = pmenuExportToExelFiscal->addAction(QStringLiteral("OpenOffice"));
    miOpenOfficeFiscal->setObjectName(QStringLiteral("miOpenOfficeFiscal"));
    connect(miOpenOfficeFiscal, &QAction::triggered, this, [this] { MiOpenOfficeFiscalClick(); });
    // aboutToShow comes before the menu is drawn, so the items already have their right state when
    // the user sees them.
    connect(pmenuExportToExelFiscal, &QMenu::aboutToShow, this, [this] { PmenuExportToExelFiscalPopup(); });
    darkPage(tbsFiscalStatistic);
    // Showing the fiscal page reloads its list.
    connect(pgcGeneralCenterControl, &QStackedWidget::currentChanged, this, [this](int) {
        // The signal comes for every page switch, hence the test for the fiscal page. The list may
        // not exist yet.
        if (pgcGeneralCenterControl->currentWidget() == tbsFiscalStatistic && FTLXFiscalStatisticListBox)
            FTLXFiscalStatisticListBox->ReloadFiscalStatistic();
    });

    // Other settings: the TV-output block (its delay here), the report form.
    auto *other = static_cast<QVBoxLayout *>(tbsSettings_OtheSettings->layout());
    auto *panel30 = new QWidget(tbsSettings_OtheSettings);
    panel30->setObjectName(QStringLiteral("Panel30"));
    auto *tv = new QHBoxLayout(panel30);
    spCorrectTimeChanegPlayerBlock = new TSpinEdit(panel30);
    spCorrectTimeChanegPlayerBlock->setObjectName(QStringLiteral("spCorrectTimeChanegPlayerBlock"));
    // The range and the starting 5 are set before the change signal is connected. Connected
    // earlier, the default could be written to the profile in place of the stored delay.
    spCorrectTimeChanegPlayerBlock->SetMinValue(0);
    spCorrectTimeChanegPlayerBlock->SetMaxValue(10);
    spCorrectTimeChanegPlayerBlock->SetValue(5);
    connect(spCorrectTimeChanegPlayerBlock, &QSpinBox::valueChanged, this,
            [this](int) { SpCorrectTimeChanegPlayerBlockChange(); });
    tv->addWidget(spCorrectTimeChanegPlayerBlock);
    tv->addStretch(1);
    other->addWidget(panel30);

    auto *panel1 = new QGroupBox(lang->MainForm_Settings_TextCorrectBlancWriteStatistic, tbsSettings_OtheSettings);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QFormLayout(panel1);
    const auto edit = [panel1](const QString &AName) {
        auto *e = new QLineEdit(panel1);
        e->setObjectName(AName);
        return e;
    };
    lblCompanyNameText = edit(QStringLiteral("lblCompanyNameText"));
    lblCompanyPhoneText = edit(QStringLiteral("lblCompanyPhoneText"));
    lblCompanySiteText = edit(QStringLiteral("lblCompanySiteText"));
    form->addRow(lang->MainForm_Settings_TextCompanyName, lblCompanyNameText);
    form->addRow(lang->MainForm_Settings_TextCompanyPhone, lblCompanyPhoneText);
    form->addRow(lang->MainForm_Settings_TextCompanySite, lblCompanySiteText);
    // Builds one logo row and hands its three widgets back through the reference parameters: the
    // preview, the button and a hidden path label. Both logos use it with different names and
    // sizes.
    const auto logoRow = [this, panel1, form, lang](const QString &ACaption, const QString &AImage, QSize ASize,
                                                    const QString &AButton, const QString &APath, QLabel *&AImageOut,
                                                    TSpriteButton *&AButtonOut, QLabel *&APathOut) {
        auto *row = new QWidget(panel1);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        AImageOut = new QLabel(row);
        AImageOut->setObjectName(AImage);
        AImageOut->setFixedSize(ASize);
        AImageOut->setAlignment(Qt::AlignCenter);
        AButtonOut = new TSpriteButton(row);
        AButtonOut->setObjectName(AButton);
        AButtonOut->SetCaption(lang->MainForm_settings_TextButtonOverview);
        AButtonOut->setFixedSize(100, 30);
        AButtonOut->setCursor(Qt::PointingHandCursor);
        APathOut = new QLabel(row);
        APathOut->setObjectName(APath);
        // The hidden label's text is the pending choice: ChooseCompanyLogo writes the picked path
        // into it, and BtnSaveProfileSettingClick reads it. Empty means the logo has not been
        // changed.
        APathOut->hide();
        h->addWidget(AImageOut);
        h->addWidget(AButtonOut);
        h->addStretch(1);
        // The form's field is the row widget, not the image. TranslateSettingsPages therefore
        // reaches the caption through the image's parent.
        form->addRow(ACaption, row);
        Q_UNUSED(this);
    };
    logoRow(lang->MainForm_Settings_TextTopLogo, QStringLiteral("imgCompanyLogoHeader"), kLogoHeaderSize,
            QStringLiteral("btnCompanyLogoHeader"), QStringLiteral("lblTempCompanyLogoHeaderFileName"),
            imgCompanyLogoHeader, btnCompanyLogoHeader, lblTempCompanyLogoHeaderFileName);
    logoRow(lang->MainForm_Settings_TextBottomLogo, QStringLiteral("imgCompanyLogoBottom"), kLogoBottomSize,
            QStringLiteral("btnCompanyLogoBottom"), QStringLiteral("lblTempCompanyLogoBottomFileName"),
            imgCompanyLogoBottom, btnCompanyLogoBottom, lblTempCompanyLogoBottomFileName);
    // The handlers can be assigned only now, since the button pointers are filled by the logoRow
    // calls above.
    btnCompanyLogoHeader->OnClick = [this](QObject *) { BtnCompanyLogoHeaderClick(); };
    btnCompanyLogoBottom->OnClick = [this](QObject *) { BtnCompanyLogoBottomClick(); };
    btnSaveProfileSetting =
        imageButton(QStringLiteral("btnSaveProfileSetting"), QStringLiteral("button_save"), QSize(40, 40), panel1);
    btnSaveProfileSetting->OnClick = [this](QObject *) { BtnSaveProfileSettingClick(); };
    form->addRow(QString(), btnSaveProfileSetting);
    other->addWidget(panel1);
    other->addStretch(1);
    darkPage(tbsSettings_OtheSettings);

    // Access: the three levels' passwords and the fiscal server's login.
    auto *access = static_cast<QVBoxLayout *>(tbsSettings_Access->layout());
    auto *pnlAccess = new QGroupBox(lang->Settings_AccessPanelHeader, tbsSettings_Access);
    pnlAccess->setObjectName(QStringLiteral("pnlAccess"));
    auto *accessForm = new QFormLayout(pnlAccess);
    cbxAccessActive = new QCheckBox(lang->Settings_ActivationAccess, pnlAccess);
    cbxAccessActive->setObjectName(QStringLiteral("cbxAccessActive"));
    accessForm->addRow(cbxAccessActive);
    // A QLineEdit accepts no more than its maximum length, so an access password typed here has at
    // most 10 characters.
    edtOwnerParol = passwordField(QStringLiteral("edtOwnerParol"), 10, pnlAccess);
    edtSupervisorParol = passwordField(QStringLiteral("edtSupervisorParol"), 10, pnlAccess);
    edtOperatorParol = passwordField(QStringLiteral("edtOperatorParol"), 10, pnlAccess);
    accessForm->addRow(lang->Settings_OwnerParol, edtOwnerParol);
    accessForm->addRow(lang->Settings_SupervisorParol, edtSupervisorParol);
    accessForm->addRow(lang->Settings_OperatorParol, edtOperatorParol);
    sbtSettingSaveParol =
        imageButton(QStringLiteral("sbtSettingSaveParol"), QStringLiteral("button_save"), QSize(40, 40), pnlAccess);
    sbtSettingSaveParol->OnClick = [this](QObject *) { SbtSettingSaveParolClick(); };
    accessForm->addRow(QString(), sbtSettingSaveParol);
    access->addWidget(pnlAccess);
    auto *pnlServer = new QGroupBox(lang->ServerStatisticData, tbsSettings_Access);
    pnlServer->setObjectName(QStringLiteral("pnlServerCtatisticData"));
    auto *serverForm = new QFormLayout(pnlServer);
    edtLoginFiscal = new QLineEdit(pnlServer);
    edtLoginFiscal->setObjectName(QStringLiteral("edtLoginFiscal"));
    edtLoginFiscal->setMaxLength(30);
    edtPasswordFiscal = passwordField(QStringLiteral("edtPasswordFiscal"), 20, pnlServer);
    serverForm->addRow(lang->LoginServerFiscal, edtLoginFiscal);
    serverForm->addRow(lang->PasswordServerFiscal, edtPasswordFiscal);
    btnSaveLoginPass_FiscalStat = imageButton(QStringLiteral("btnSaveLoginPass_FiscalStat"),
                                              QStringLiteral("button_save"), QSize(40, 40), pnlServer);
    btnSaveLoginPass_FiscalStat->OnClick = [this](QObject *) { btnSaveLoginPass_FiscalStatClick(); };
    serverForm->addRow(QString(), btnSaveLoginPass_FiscalStat);
    access->addWidget(pnlServer);
    access->addStretch(1);
    darkPage(tbsSettings_Access);
    // The report form is not filled here; AdvPageControl4Change does that when its tab is opened.
    connect(AdvPageControl4, &QTabWidget::currentChanged, this, [this](int) { AdvPageControl4Change(); });
}

// Reads only whether each level has a password, not the password itself. SbtSettingSaveParolClick
// calls it after a successful save to empty the fields. Text typed but not yet saved is lost here.
void TMainForm::FillAccessSettings()
{
    TTLXAccessManager *manager = GetAccessManager();
    cbxAccessActive->setChecked(manager->HasAccessActive());
    showPasswordState(edtOwnerParol, manager->HasPassword(amAdmin));
    showPasswordState(edtSupervisorParol, manager->HasPassword(amSupervisor));
    showPasswordState(edtOperatorParol, manager->HasPassword(amOperator));
}

void TMainForm::LoadProfileSettingsToControls()
{
    LoadWindowBounds();
    TFiscalSettingManager *fiscal = GetFiscalSettingManager();
    edtLoginFiscal->setText(fiscal->FiscalStatisticServerLogin());
    // The stored password is only tested for being empty and does not reach the field.
    showPasswordState(edtPasswordFiscal, !fiscal->FiscalStatisticServerPassword().isEmpty());
    // A value that differs from the one on display can fire the change signal, and
    // SpCorrectTimeChanegPlayerBlockChange then hands the same setting back to the profile
    // manager.
    spCorrectTimeChanegPlayerBlock->SetValue(GetProfileSettingManager()->tvout_TimeChanegPlayerBlock());
    if (fSoundsPage)
        fSoundsPage->LoadProfileSettings();
    // The TV-output port and switches, the sound volumes and mixing, and
    // the rank calculation are filled here by the parts that build their
    // controls.
}

void TMainForm::SpCorrectTimeChanegPlayerBlockChange()
{
    // The new delay goes to the profile manager at every change, without a SaveSetting call here.
    // BtnSaveProfileSettingClick makes that call on the same manager.
    GetProfileSettingManager()->Settvout_TimeChanegPlayerBlock(spCorrectTimeChanegPlayerBlock->Value());
}

void TMainForm::AdvPageControl4Change()
{
    // Only the report form is loaded on a tab switch. It is loaded anew each time its tab is
    // opened, so edits that were not saved are replaced by the profile's values.
    if (AdvPageControl4->currentWidget() != tbsSettings_OtheSettings)
        return;
    TProfileSettingManager *profile = GetProfileSettingManager();
    lblCompanyNameText->setText(profile->StatisticCompanyName());
    lblCompanyPhoneText->setText(profile->StatisticCompanyPhone());
    lblCompanySiteText->setText(profile->StatisticCompanySite());
    // Pending logo choices are dropped together with their previews. If the paths stayed, a later
    // save would store a picture that is no longer on display.
    lblTempCompanyLogoHeaderFileName->clear();
    lblTempCompanyLogoBottomFileName->clear();
    ShowCompanyLogo(imgCompanyLogoHeader, profile->StatisticCompanyLogo_Header(),
                    QStringLiteral("image_company_logo_default_header"));
    ShowCompanyLogo(imgCompanyLogoBottom, profile->StatisticCompanyLogo_Bottom(),
                    QStringLiteral("image_company_logo_default_bottom"));
}

// Shows the stored logo, or the built-in one when there is no name or the file cannot be read. The
// source variable doubles as the success flag: it stays empty until a file has been read.
void TMainForm::ShowCompanyLogo(QLabel *AImage, const QString &AFileName, const QString &AResourceName)
{
    ensurePagesResources();
    QImage picture;
    QString source;
    if (!AFileName.isEmpty()) {
        // The stored name is a file name in "Images"; a folder in it is not
        // followed.
        const QString file = GetExeDir() + QStringLiteral("Images/") + QFileInfo(AFileName).fileName();
        // By now the name has lost any folder: "../other/logo.png" is looked up as
        // "Images/logo.png" under the program folder.
        QImageReader reader(file, "png");
        if (reader.read(&picture))
            source = file;
    }
    // An empty stored name and a failed read both end up here. For the header logo the source
    // becomes ":/image_company_logo_default_header".
    if (source.isEmpty()) {
        picture = QImage(QStringLiteral(":/") + AResourceName);
        source = QStringLiteral(":/") + AResourceName;
    }
    // The label's fixed size bounds the picture and its proportions are kept: a 680 x 60 image in
    // the 340 x 60 bottom label is drawn as 340 x 30.
    AImage->setPixmap(QPixmap::fromImage(picture.scaled(AImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    AImage->setProperty(kLogoSource.toLatin1().constData(), source);
}

// Lets the user pick a logo and previews it; nothing is copied or stored until
// BtnSaveProfileSettingClick. An OnChooseProfilePicture callback, when set, takes the place of the
// file dialog.
void TMainForm::ChooseCompanyLogo(QLabel *AImage, QLabel *APathLabel)
{
    const QString file = OnChooseProfilePicture
                             ? OnChooseProfilePicture()
                             : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("PNG (*.png)"));
    // An empty path means the choice was cancelled, so an earlier pending choice and its preview
    // stay.
    if (file.isEmpty())
        return;
    // The path is kept even if the preview below cannot be read. The picture shown then stays as
    // it was, and StoreCompanyLogo reports the read error on saving.
    APathLabel->setText(QFileInfo(file).absoluteFilePath());
    QImage picture;
    QImageReader reader(file, "png");
    if (reader.read(&picture)) {
        AImage->setPixmap(
            QPixmap::fromImage(picture.scaled(AImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        AImage->setProperty(kLogoSource.toLatin1().constData(), APathLabel->text());
    }
}

void TMainForm::BtnCompanyLogoHeaderClick() { ChooseCompanyLogo(imgCompanyLogoHeader, lblTempCompanyLogoHeaderFileName); }

void TMainForm::BtnCompanyLogoBottomClick() { ChooseCompanyLogo(imgCompanyLogoBottom, lblTempCompanyLogoBottomFileName); }

// Copies a chosen picture into the "Images" folder by decoding it and writing it again as PNG.
// Returns the bare file name for the profile, or an empty string with AError filled. The bare name
// is enough because ShowCompanyLogo looks in the same folder.
QString TMainForm::StoreCompanyLogo(const QString &AChosenFile, QString &AError)
{
    QImage picture;
    QImageReader reader(AChosenFile, "png");
    // The picture is read completely before the target is opened, so a file that already lies in
    // "Images" can be chosen as well.
    if (!reader.read(&picture)) {
        AError = QStringLiteral("Error load picture \"") + QDir::toNativeSeparators(AChosenFile)
                 + QStringLiteral("\": ") + reader.errorString();
        return QString();
    }
    // "D:/Art/Logo.png" gives "Logo.png", which is both the target's name and the value returned.
    const QString name = QFileInfo(AChosenFile).fileName();
    const QString folder = GetExeDir() + QStringLiteral("Images");
    const QString target = folder + u'/' + name;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing logo of that name as it was.
    QSaveFile file(target);
    // The order matters and the first failure ends the chain: the folder must exist before the
    // file can be opened, the picture needs an open file, and the commit comes last.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !CommitSaveFile(file)) {
        AError = QStringLiteral("Error save picture \"") + QDir::toNativeSeparators(target) + QStringLiteral("\": ")
                 + file.errorString();
        return QString();
    }
    return name;
}

// Saves the texts and any newly chosen logos, then the profile itself. Errors are collected
// instead of ending the method, so one bad logo does not keep the rest from being saved. Returns
// true only when no step failed.
bool TMainForm::BtnSaveProfileSettingClick()
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    profile->SetStatisticCompanyName(lblCompanyNameText->text());
    profile->SetStatisticCompanyPhone(lblCompanyPhoneText->text());
    profile->SetStatisticCompanySite(lblCompanySiteText->text());
    QStringList errors;
    // Stores one pending logo and passes its new name to the given setter. The profile's setters
    // differ for header and bottom, so each comes in as a function.
    const auto storeLogo = [this, &errors](QLabel *APathLabel, const std::function<void(const QString &)> &ASet) {
        if (APathLabel->text().isEmpty())
            return;
        QString error;
        const QString name = StoreCompanyLogo(APathLabel->text(), error);
        // On failure the setter is not called and the path label keeps its text. The profile goes
        // on naming the old logo, and the next save tries the chosen one again.
        if (name.isEmpty()) {
            errors << error;
            return;
        }
        ASet(name);
        // Once stored, the choice is no longer pending, so another save does not copy the file
        // again.
        APathLabel->clear();
    };
    storeLogo(lblTempCompanyLogoHeaderFileName,
              [profile](const QString &AName) { profile->SetStatisticCompanyLogo_Header(AName); });
    storeLogo(lblTempCompanyLogoBottomFileName,
              [profile](const QString &AName) { profile->SetStatisticCompanyLogo_Bottom(AName); });
    // This runs even after a logo has failed, so the company texts are still written.
    if (!profile->SaveSetting())
        errors << QStringLiteral("Error save settings \"") + QDir::toNativeSeparators(profile->IniFileName())
                      + QStringLiteral("\": ") + profile->ErrorString();
    if (errors.isEmpty())
        return true;
    // Each error gets its own log entry, while the user sees them all in one dialog, one per line.
    for (const QString &e : std::as_const(errors))
        GetLogFile()->WriteError(e);
    ShowMessageDialog(errors.join(u'\n'), mtError, mbOK);
    return false;
}

// The activation flag and the three passwords go to the manager in one call, with untouched fields
// passed as no change. On failure the typed passwords stay in their fields for another attempt.
bool TMainForm::SbtSettingSaveParolClick()
{
    TTLXAccessManager *manager = GetAccessManager();
    if (!manager->SetPasswords(cbxAccessActive->isChecked(), typedPassword(edtOwnerParol),
                               typedPassword(edtSupervisorParol), typedPassword(edtOperatorParol))) {
        const QString text = QStringLiteral("Error save \"") + QDir::toNativeSeparators(TTLXAccessManager::PasswordFileName())
                             + QStringLiteral("\": ") + manager->SaveError();
        GetLogFile()->WriteError(text);
        ShowMessageDialog(text, mtError, mbOK);
        return false;
    }
    // After success the fields are emptied, and the mask tells which levels now have a password.
    FillAccessSettings();
    return true;
}

bool TMainForm::btnSaveLoginPass_FiscalStatClick()
{
    TFiscalSettingManager *fiscal = GetFiscalSettingManager();
    // The login is taken as it stands, even when empty, because its field shows the stored value.
    // The password field does not, so below an empty one is skipped.
    fiscal->SetFiscalStatisticServerLogin(edtLoginFiscal->text());
    if (!edtPasswordFiscal->text().isEmpty())
        fiscal->SetFiscalStatisticServerPassword(edtPasswordFiscal->text());
    // When saving fails, the method returns before the password field is cleared, so the typed
    // text is still there for a retry.
    if (!fiscal->SaveSetting()) {
        const QString text = QStringLiteral("Error save settings \"") + QDir::toNativeSeparators(fiscal->IniFileName())
                             + QStringLiteral("\": ") + fiscal->ErrorString();
        GetLogFile()->WriteError(text);
        ShowMessageDialog(text, mtError, mbOK);
        return false;
    }
    showPasswordState(edtPasswordFiscal, !fiscal->FiscalStatisticServerPassword().isEmpty());
    return true;
}

// Sets the visibility of the pages and buttons that depend on access rights. It can be called
// again after each change of mode, since every control is set to shown or hidden from the
// manager's current answer.
void TMainForm::ApplyAccessMode(TTLXAccessMode)
{
    // The mode handed in is not consulted: every rule asks the manager.
    TTLXAccessManager *manager = GetAccessManager();
    ApplyFiscalAccess();
    // The button may not have been created, so the rule is skipped while the pointer is null.
    if (btnScenariySettings)
        btnScenariySettings->setVisible(manager->HasAccessMode(aatScenariyEditor));
    setTabShown(AdvPageControl4, tbsSettings_Access, manager->HasAccessMode(aatTbsSetting_Access));
    setTabShown(AdvPageControl4, tbsSettings_OtheSettings, manager->HasAccessMode(aatTbsSetting_OtheSettings));
    // The casts give the braced list a single element type, which the loop needs to go over both
    // buttons. Either of them may be null.
    for (QWidget *button : {static_cast<QWidget *>(BtnTake_TimeGame), static_cast<QWidget *>(BtnAdd_TimeGame)})
        if (button)
            button->setVisible(manager->HasAccessMode(aatCorrectGameTime));
    // Exporting to a spreadsheet and deleting need the right to the access page, not just the one
    // that opens the fiscal page. A user can thus see the list without these two buttons.
    // btnExportFiscalStatistic has no rule of its own here and follows the workspace.
    btnExportToExcelFiscal->setVisible(manager->HasAccessMode(aatTbsSetting_Access));
    btnDeleteFiscalStatistic->setVisible(manager->HasAccessMode(aatTbsSetting_Access));
    // The kit menu's settings item follows aatPopupMenuSettingComplect each
    // time the menu opens.
}

// Switches the fiscal page between its open and its denied state. Text, header colours and
// workspace change together, so the green header goes with a visible list and the red one with a
// hidden list.
void TMainForm::ApplyFiscalAccess()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    QPalette pal = Panel15->palette();
    if (GetAccessManager()->HasAccessMode(aatFiscalStatistic)) {
        pnlFiscalStatisticWorkspace->setVisible(true);
        pnlFiscalStatisticBox->setVisible(true);
        pal.setColor(QPalette::Window, kFiscalAllowedColor);
        pal.setColor(QPalette::WindowText, Qt::white);
        Panel15->setPalette(pal);
        Panel15->setText(lang->Config_F1sPanel15Fis);
        // The list is read again only when access is granted; the denied branch leaves its content
        // alone and just hides it.
        if (FTLXFiscalStatisticListBox)
            FTLXFiscalStatisticListBox->ReloadFiscalStatistic();
        return;
    }
    // Hiding the workspace hides everything inside it, so the list and its buttons need no calls
    // of their own.
    pnlFiscalStatisticWorkspace->setVisible(false);
    pal.setColor(QPalette::Window, kFiscalDeniedColor);
    pal.setColor(QPalette::WindowText, Qt::white);
    Panel15->setPalette(pal);
    Panel15->setText(lang->Config_F1sLabel3 + u' ' + lang->Config_F1sLabel4);
}

void TMainForm::btnDeleteFiscalStatisticClick()
{
    // Only an explicit Yes goes on to the deletion; any other result leaves the events as they
    // are.
    if (ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Message_DeleteStatistic, mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    if (FTLXFiscalStatisticListBox)
        FTLXFiscalStatisticListBox->ClearFiscalEvents();
}

void TMainForm::BtnExportToExcelFiscalClick()
{
    // The menu opens at the button's lower right corner: for a 60 x 60 button that is the local
    // point (60, 60), turned into screen coordinates. popup returns at once, and the chosen item
    // arrives through its triggered signal.
    pmenuExportToExelFiscal->popup(
        btnExportToExcelFiscal->mapToGlobal(QPoint(btnExportToExcelFiscal->width(), btnExportToExcelFiscal->height())));
}

void TMainForm::PmenuExportToExelFiscalPopup()
{
    // Both items are brought up to date on every opening rather than once when the menu is built.
    miExcelFiscal->setEnabled(IsExcelInstalled());
    ShowOpenOfficeItemState(miOpenOfficeFiscal);
}

void TMainForm::MiExcelFiscalClick()
{
    // The sheet name is made from today's date in the system's locale, not in the language chosen
    // in the program.
    if (FTLXFiscalStatisticListBox)
        FTLXFiscalStatisticListBox->ExportToExcel(FiscalExportSheetName(QDate::currentDate(), QLocale::system()));
}

void TMainForm::MiOpenOfficeFiscalClick()
{
    if (FTLXFiscalStatisticListBox)
        FTLXFiscalStatisticListBox->ExportToOpenOffice(FiscalExportSheetName(QDate::currentDate(), QLocale::system()));
}

QString TMainForm::FiscalStatisticManagerFileName()
{
    // The folder is appended without a slash in between, as in the logo code, so GetExeDir has to
    // return a path that ends with one.
    return GetExeDir() + QStringLiteral("FiscalStatisticServerManager/FiscalStatisticManager");
}

// Starts the separate fiscal manager program. Failures go to the log only, without a dialog, and
// the return value tells the caller whether the start succeeded.
bool TMainForm::btnExportFiscalStatisticClick()
{
    // With an absolute path the check below and the start refer to the same file, whatever the
    // working directory is, and the system does not search PATH for the name.
    const QString program = QFileInfo(FiscalStatisticManagerFileName()).absoluteFilePath();
    const QFileInfo info(program);
    // A folder of that name fails isFile, and a file without execute permission fails the second
    // test. Both are logged as not found.
    if (!info.isFile() || !info.isExecutable()) {
        GetLogFile()->WriteWarning(QStringLiteral("Fiscal statistic manager not found: \"") + program + u'"');
        return false;
    }
    // A detached process keeps running when this program closes. Success here means only that it
    // was started, not that it finished its work.
    if (!QProcess::startDetached(program, {})) {
        GetLogFile()->WriteError(QStringLiteral("Fiscal statistic manager not started: \"") + program + u'"');
        return false;
    }
    GetLogFile()->Trace(QStringLiteral("Fiscal statistic manager started: \"") + program + u'"');
    return true;
}

// Puts the active language's texts into the existing controls without rebuilding them, so typed
// values are kept. The fiscal header gets only its text here; its colours are left to
// ApplyFiscalAccess.
void TMainForm::TranslateSettingsPages()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // A form row's caption is the label the layout keeps for its field.
    const auto caption = [](QWidget *AField, const QString &AText) {
        // A missing field or one without a parent is skipped.
        if (!AField || !AField->parentWidget())
            return;
        // Both casts give null when the type does not fit, so a field outside a form layout, or
        // one whose row has no label, is left alone.
        if (auto *form = qobject_cast<QFormLayout *>(AField->parentWidget()->layout()))
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(AField)))
                label->setText(AText);
    };
    // The group boxes are not kept as members, so they are found by the object names given in
    // BuildSettingsPages. A name changed there but not here would leave the old language in the
    // title.
    if (auto *panel1 = findChild<QGroupBox *>(QStringLiteral("Panel1")))
        panel1->setTitle(lang->MainForm_Settings_TextCorrectBlancWriteStatistic);
    caption(lblCompanyNameText, lang->MainForm_Settings_TextCompanyName);
    caption(lblCompanyPhoneText, lang->MainForm_Settings_TextCompanyPhone);
    caption(lblCompanySiteText, lang->MainForm_Settings_TextCompanySite);
    // The caption belongs to the whole logo row, which is the image's parent widget and the field
    // the form layout knows.
    caption(imgCompanyLogoHeader->parentWidget(), lang->MainForm_Settings_TextTopLogo);
    caption(imgCompanyLogoBottom->parentWidget(), lang->MainForm_Settings_TextBottomLogo);
    btnCompanyLogoHeader->SetCaption(lang->MainForm_settings_TextButtonOverview);
    btnCompanyLogoBottom->SetCaption(lang->MainForm_settings_TextButtonOverview);
    if (auto *access = findChild<QGroupBox *>(QStringLiteral("pnlAccess")))
        access->setTitle(lang->Settings_AccessPanelHeader);
    cbxAccessActive->setText(lang->Settings_ActivationAccess);
    caption(edtOwnerParol, lang->Settings_OwnerParol);
    caption(edtSupervisorParol, lang->Settings_SupervisorParol);
    caption(edtOperatorParol, lang->Settings_OperatorParol);
    if (auto *server = findChild<QGroupBox *>(QStringLiteral("pnlServerCtatisticData")))
        server->setTitle(lang->ServerStatisticData);
    caption(edtLoginFiscal, lang->LoginServerFiscal);
    caption(edtPasswordFiscal, lang->PasswordServerFiscal);
    // The change-ID tab's lists ("all" is a text).
    if (fChangeIdPage)
        fChangeIdPage->TranslateLang();
    // The TV-output block.
    if (BtnTVOutConnect)
        BtnTVOutConnect->setText(lang->Config_TVOUT_ConnectLabel);
    if (BtnTVOutDisconnect)
        BtnTVOutDisconnect->setText(lang->Config_TVOUT_DisconnectLabel);
    if (LblTVOutLocalIP)
        LblTVOutLocalIP->setText(lang->Config_TVOUT_LocalIPLabel);
    if (LblTVOutPort)
        LblTVOutPort->setText(lang->Config_TVOUT_PortLabel);
    if (CbxTVOUTAutoConnect)
        CbxTVOUTAutoConnect->setText(lang->Config_TVOUT_AutoConnect);
    if (CbxTVOutShowTimer)
        CbxTVOutShowTimer->setText(lang->Config_TVOUT_TimerShow);
    // This panel is looked up by name and skipped when it is absent, like the TV-output controls
    // above that are tested for null.
    if (auto *panel = findChild<QGroupBox *>(QStringLiteral("pnlTVOutServer")))
        panel->setTitle(lang->Config_TVOUT_Caption);
    if (auto *delay = findChild<QLabel *>(QStringLiteral("lblCorrectTimeChanegPlayerBlock")))
        delay->setText(lang->Config_TVOUT_TimeChangePlayers);
    if (FTLXFiscalStatisticListBox)
        FTLXFiscalStatisticListBox->TranslateLang();
    // The fiscal header's text follows the access rights.
    Panel15->setText(GetAccessManager()->HasAccessMode(aatFiscalStatistic)
                         ? lang->Config_F1sPanel15Fis
                         : lang->Config_F1sLabel3 + u' ' + lang->Config_F1sLabel4);
}

} // namespace tlx

/*
 * Loads a report template, fills the dataset of company texts and logos, and takes one print
 * through four steps: begin handler, preparation, end handler, preview. Each step runs from a
 * queued call and queues the next, so the event loop turns between them. A pass number travels
 * with each call; Finish and Print move it on, which turns calls still waiting into no-ops. A
 * failed preparation is kept as text and shown after the end handler, in place of the preview.
 */
#include "reports/report_general_data_module.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "reports/report_platform.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

// Stays outside the namespace: Q_INIT_RESOURCE declares an external function, which inside tlx
// would get the wrong scope and fail to link.
static void InitReportImagesResources() { Q_INIT_RESOURCE(report_images); }

namespace tlx {

QByteArray ReportResourcePicture(const QString &AResourceName)
{
    // The function-local static runs the registration once, on the first call, before a ":/" path
    // is opened.
    static const bool initialised = (InitReportImagesResources(), true);
    Q_UNUSED(initialised);
    QFile f(QStringLiteral(":/") + AResourceName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Picture resource \"%1\" not found").arg(AResourceName));
    return f.readAll();
}

// A file in Images wins over the built-in resource; an empty name or a missing file falls through
// to the resource. With AAnyFormat a file that does not decode is logged and replaced by the
// resource, without it the same file raises EReportError.
QByteArray CompanyLogoPicture(const QString &AFileName, const QString &AResourceName, bool AAnyFormat)
{
    const QString path = GetExeDir() + QStringLiteral("Images/") + AFileName;
    if (!AFileName.isEmpty() && QFileInfo(path).isFile()) {
        QFile f(path);
        // A file that cannot be opened gives empty bytes, which fail to decode below, so it is
        // handled like a bad picture.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        QImage image;
        if (AAnyFormat) {
            if (image.loadFromData(bytes)) {
                // Kept as PNG, the one picture format of the datasets.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                return png;
            }
            GetLogFile()->WriteWarning(QStringLiteral("Logo \"%1\" is no picture: the built-in one is used").arg(path));
        } else {
            // The decoding only checks the format; the file's own bytes are returned unchanged.
            if (!image.loadFromData(bytes, "PNG"))
                throw EReportError(QStringLiteral("Logo \"%1\" is not a PNG picture").arg(path));
            return bytes;
        }
    }
    return ReportResourcePicture(AResourceName);
}

// ---- TReportGeneralDataModule ----------------------------------------------------

TReportGeneralDataModule::TReportGeneralDataModule(TManagerReports *AManagerReports)
    : FManagerReports(AManagerReports)
{
    // Once is enough: the report's Clear keeps bound datasets. The report holds only a pointer to
    // this member.
    frxReportWorkspace.BindDataset(&ADOGeneralDataset);
}

TReportGeneralDataModule::~TReportGeneralDataModule() = default;

QString TReportGeneralDataModule::ReportFilePath() const
{
    return GetExeDir() + QStringLiteral("Reports/") + GetReportFileName();
}

void TReportGeneralDataModule::FillDatasets()
{
    // Drops the earlier template and pages first, so a failure below leaves no old result to show.
    frxReportWorkspace.Clear();
    const QString path = ReportFilePath();
    if (!QFileInfo(path).isFile())
        throw EReportError(QStringLiteral("Report file not found \"") + path + u'"');
    frxReportWorkspace.LoadFromFile(path);

    TProfileSettingManager *profile = GetProfileSettingManager();
    ADOGeneralDataset.Clear();
    ADOGeneralDataset.AddStringField(QStringLiteral("CompanyName"), 50);
    ADOGeneralDataset.AddStringField(QStringLiteral("CompanySite"), 50);
    ADOGeneralDataset.AddStringField(QStringLiteral("CompanyPhone"), 50);
    ADOGeneralDataset.AddBlobField(QStringLiteral("HeaderCompanyLogo"));
    ADOGeneralDataset.AddBlobField(QStringLiteral("FooterCompanyLogo"));
    ADOGeneralDataset.Append();
    ADOGeneralDataset.SetString(QStringLiteral("CompanyName"), profile->StatisticCompanyName());
    ADOGeneralDataset.SetString(QStringLiteral("CompanySite"), profile->StatisticCompanySite());
    ADOGeneralDataset.SetString(QStringLiteral("CompanyPhone"), profile->StatisticCompanyPhone());
    ADOGeneralDataset.SetBlob(QStringLiteral("HeaderCompanyLogo"),
                              CompanyLogoPicture(profile->StatisticCompanyLogo_Header(),
                                                 QStringLiteral("image_company_logo_default_header"), false));
    ADOGeneralDataset.SetBlob(QStringLiteral("FooterCompanyLogo"),
                              CompanyLogoPicture(profile->StatisticCompanyLogo_Bottom(),
                                                 QStringLiteral("image_company_logo_default_bottom"), false));
}

// The datasets must be filled first, because the report reads them while it prepares. Errors from
// either call go up to the caller.
void TReportGeneralDataModule::ReportPrepare()
{
    FillDatasets();
    frxReportWorkspace.PrepareReport();
}

void TReportGeneralDataModule::ReportPrint()
{
    ReportShowPreview(frxReportWorkspace.PreparedPages(), GetReportFileName());
}

// ---- TManagerReports -------------------------------------------------------------

TManagerReports::TManagerReports(QObject *AParent)
    : QObject(AParent)
{
}

TManagerReports::~TManagerReports() { Finish(); }

void TManagerReports::Finish()
{
    // Makes queued steps stale: one queued under pass 3 finds FPass at 4 and returns. During a
    // preview the module is kept, since its ReportPrint is still running on it.
    ++FPass;
    FBusy = false;
    FFailure.clear();
    if (!FInPreview)
        FReportGeneralDataModule.reset();
}

void TManagerReports::Print()
{
    // Going on would replace the module whose ReportPrint is still running. A print that has not
    // reached its preview is instead cancelled by Finish below.
    if (FInPreview) {
        GetLogFile()->WriteWarning(QStringLiteral("Report print refused: a preview is open"));
        return;
    }
    Finish();
    FReportGeneralDataModule = CreateReportDataModule();
    if (OnPreparePrint)
        OnPreparePrint(this, FReportGeneralDataModule.get());
    FBusy = true;
    queueStep(1);
}

void TManagerReports::queueStep(int AStep)
{
    const int pass = FPass;
    // With this as the context, the call runs in this object's thread and is dropped if the object
    // is destroyed first.
    QMetaObject::invokeMethod(this, [this, pass, AStep] { runStep(pass, AStep); }, Qt::QueuedConnection);
}

void TManagerReports::runStep(int APass, int AStep)
{
    if (APass != FPass || !FReportGeneralDataModule)
        return;
    switch (AStep) {
    case 1:
        if (OnBeginReportPrepare)
            OnBeginReportPrepare(this);
        break;
    case 2:
        // The exception must not escape into the event loop. Its text waits for step 3, which is
        // still queued, so the end handler runs after a failure too.
        try {
            FReportGeneralDataModule->ReportPrepare();
        } catch (const Exception &e) {
            FFailure = e.Message();
        } catch (const std::exception &e) {
            FFailure = QString::fromLocal8Bit(e.what());
        }
        break;
    case 3: {
        const QString failure = FFailure;
        if (OnEndReportPrepare)
            OnEndReportPrepare(this);
        // The handler may have called Finish or Print; this pass then shows neither error nor
        // preview.
        if (APass != FPass)
            return;
        if (!failure.isEmpty()) {
            FBusy = false;
            ReportShowError(failure);
            return;
        }
        break;
    }
    case 4: {
        FInPreview = true;
        // Resets both flags even when ReportPrint throws; otherwise later prints would stay
        // refused.
        const auto done = qScopeGuard([this] {
            FInPreview = false;
            FBusy = false;
        });
        FReportGeneralDataModule->ReportPrint();
        return;
    }
    }
    // A begin handler that called Print has already queued step 1 of a new pass, so the old chain
    // must end here.
    if (APass == FPass)
        queueStep(AStep + 1);
}

} // namespace tlx

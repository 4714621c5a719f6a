#pragma once
// The printed report of a template file and the runner that takes one
// report through its steps.
//
// TReportGeneralDataModule: the base of such a report: the report object,
// the template "Reports/" + GetReportFileName() of the program folder and
// the company dataset "frxGeneralDataset" that every report carries.
// Descendants add their datasets in FillDatasets.
//
// TManagerReports: takes a new data module through four steps, each a
// queued call on the GUI thread after the one before: the begin event, the
// preparation, the end event, the preview. No thread is involved and none
// waits, so the windows (the please-wait window first of all) paint between
// the steps. A failing preparation shows its text as an error; the end event
// still comes, the preview does not open, and the next Print works.
// GUI thread only.

#include "reports/report_engine.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tlx {

class TManagerReports;

// The picture bytes of a company logo: the file AFileName of the program's
// "Images" folder when it is one, else the built-in PNG resource.
// AAnyFormat false: the file must be a PNG picture (else EReportError);
// true: any picture format is taken and a file that is no picture falls
// back to the resource.
QByteArray CompanyLogoPicture(const QString &AFileName, const QString &AResourceName, bool AAnyFormat);
// The bytes of one of the report layer's built-in pictures.
QByteArray ReportResourcePicture(const QString &AResourceName);

class TReportGeneralDataModule
{
public:
    explicit TReportGeneralDataModule(TManagerReports *AManagerReports);
    virtual ~TReportGeneralDataModule();
    TReportGeneralDataModule(const TReportGeneralDataModule &) = delete;
    TReportGeneralDataModule &operator=(const TReportGeneralDataModule &) = delete;

    TManagerReports *ManagerReports() const { return FManagerReports; }
    TReport &ReportWorkspace() { return frxReportWorkspace; }
    TReportDataset &GeneralDataset() { return ADOGeneralDataset; }

    // FillDatasets, then the pages. Raises what they raise.
    void ReportPrepare();
    // The modal preview of the prepared pages.
    void ReportPrint();

    // The template's file name without folder.
    virtual QString GetReportFileName() const = 0;
    QString ReportFilePath() const;

protected:
    // Loads the template and fills the company dataset; descendants call
    // this first.
    virtual void FillDatasets();

private:
    TManagerReports *FManagerReports;
    TReport frxReportWorkspace;
    TReportDataset ADOGeneralDataset{QStringLiteral("frxGeneralDataset")};
};

class TManagerReports : public QObject
{
    Q_OBJECT
public:
    explicit TManagerReports(QObject *AParent = nullptr);
    ~TManagerReports() override;

    using TNotifyEvent = std::function<void(TManagerReports *Sender)>;
    using TPreparePrintEvent = std::function<void(TManagerReports *Sender, TReportGeneralDataModule *AModule)>;
    TNotifyEvent OnBeginReportPrepare;
    TNotifyEvent OnEndReportPrepare;
    TPreparePrintEvent OnPreparePrint;

    // Frees the previous data module (a pass under way is dropped), makes a
    // new one, fires OnPreparePrint, and queues the first step. Refused
    // while the preview is open.
    void Print();
    // Drops a pass under way and frees the data module; later Prints work.
    void Finish();

    TReportGeneralDataModule *ReportGeneralDataModule() const { return FReportGeneralDataModule.get(); }
    // A pass has begun and not ended.
    bool Busy() const { return FBusy; }

protected:
    virtual std::unique_ptr<TReportGeneralDataModule> CreateReportDataModule() = 0;

private:
    void queueStep(int AStep);
    void runStep(int APass, int AStep);

    std::unique_ptr<TReportGeneralDataModule> FReportGeneralDataModule;
    int FPass = 0;
    bool FBusy = false;
    bool FInPreview = false;
    QString FFailure;
};

} // namespace tlx

#pragma once
// The exception report. The unit keeps the program caption and the message
// and call stack of the last exception reported to it; the report window
// shows them with a description of the computer, the running processes,
// the program's own visible windows and a screenshot, and saves all of it
// as an ".exr" file. ExceptionNotifier may be called from any thread (it
// only replaces the kept texts under a lock); everything else is GUI thread.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

class QLabel;
class QTabWidget;
class QTextEdit;

namespace tlx {

// ---- kept texts and tracking -------------------------------------------

void SetExceptionProgramCaption(const QString &ACaption);
QString ExceptionProgramCaption();
QString LastExceptionMessage();
QStringList LastExceptionCallStack();
void ClearExceptionTexts();

// Starts keeping exceptions; False when tracking already ran.
bool InitExceptionTracking();
void DoneExceptionTracking();
bool ExceptionTrackingActive();

// A call stack's lines without the module names in front of their offsets
// and addresses ("/lib/x.so(f+0x1a) [0x7f..]" becomes "(f+0x1a) [0x7f..]").
QStringList StackLinesWithoutModules(const QStringList &ALines);

// Keeps the message and stack of an exception (its lines without module
// names); during shut-down it shows the report at once.
void ExceptionNotifier(const QString &AMessage, const QStringList &ACallStack);

// Shows the report of the last exception modally, owned by AOwner.
void ShowExceptionReport(QWidget *AOwner);

// ---- report content ----------------------------------------------------

// Below 1 GiB in MiB as "%.2f МБ", from 1 GiB up in GiB as "%.2f ГБ", with
// the locale's decimal separator.
QString FormatMemorySize(quint64 ABytes, const QLocale &ALocale);

struct TSystemInfo
{
    QString ProductName;
    bool Is64Bit = false;
    QString CpuName;
    int LogicalCore = 0;
    int PhysicalCore = 0;
    int ProcessorCount = 0;
    quint64 FreePhysicalMemory = 0;
    quint64 FreeVirtualMemory = 0;
    quint64 TotalPhysicalMemory = 0;
    quint64 TotalVirtualMemory = 0;
    QString DomainName;
    QString IPAddress;
    QString LocalComputerName;
    QString LocalUserName;
    QString LocalWorkgroup;
    int BitsPerPixel = 0;
    int ScreenHeight = 0;
    int ScreenWidth = 0;
};

TSystemInfo CollectSystemInfo();
QStringList SystemInfoLines(const TSystemInfo &AInfo, const QLocale &ALocale);
// One line per running process: name, two tabs, owning account.
QStringList ProcessListLines();
// The titles of the program's own visible top-level windows without owner.
QStringList WindowListLines();
// The whole screen with a black one-pixel frame.
QImage TakeScreenshot();

// A rich-text document of plain lines, as the report pages are saved.
QByteArray RtfOfLines(const QStringList &ALines);

struct TExceptionReport
{
    QString Caption;
    QString MessageLine;
    QStringList CallStack;
    QStringList SysInfo;
    QStringList ProcessList;
    QStringList AppList;
    QImage Screenshot;
};

// The ".exr" bytes: two length-prefixed UTF-16LE strings (4-byte length in
// code units), then four rich-text pages and the screenshot as BMP, each
// with an 8-byte length in bytes; all little-endian.
QByteArray ExceptionReportBytes(const TExceptionReport &AReport);
bool SaveExceptionReport(const TExceptionReport &AReport, const QString &AFileName, QString *AError = nullptr);

// ---- window ------------------------------------------------------------

class TfrmExceptManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExceptManager(QWidget *AOwner = nullptr);

    // Fills every page from the kept texts and the computer as it is now.
    void FillReport();
    const TExceptionReport &Report() const { return FReport; }
    // A failed save is shown to the operator as an error.
    bool SaveToFile(const QString &AFileName);

    QLabel *lblExceptionName = nullptr;
    QTabWidget *Pages = nullptr;

private:
    void SaveClick();

    TExceptionReport FReport;
    QTextEdit *FCallStack = nullptr;
    QTextEdit *FSysInfo = nullptr;
    QTextEdit *FProcessList = nullptr;
    QTextEdit *FAppList = nullptr;
    QLabel *FScreenShot = nullptr;
};

} // namespace tlx

/*
 * Gathers, shows and saves reports about exceptions. ExceptionNotifier puts a message and stack
 * into one process-wide record guarded by a mutex, and only while tracking is on.
 * ShowExceptionReport builds the window, lets FillReport copy the stored texts and the state of
 * the computer into FReport, and then runs the window modally. Saving serialises that same
 * FReport, so the file holds what the pages showed and not a newer state. FillReport therefore has
 * to run before the window is shown or saved.
 */
#include "foundation/widgets/except_manager.h"

#include "foundation/save_file.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QtEndian>

#include <pwd.h>
#include <unistd.h>

namespace tlx {

namespace {

// Lock guards the other fields. It is not recursive, so a function that holds it must not call
// another one here that takes it.
struct KeptTexts
{
    QMutex Lock;
    QString ProgramCaption;
    QString LastMessage;
    QStringList LastCallStack;
    bool Tracking = false;
};
// The local static is built on first use, which C++ makes thread-safe. The reference comes back
// unlocked, so each caller takes Lock before it touches a field.
KeptTexts &kept()
{
    static KeptTexts k;
    return k;
}

// The reentrant lookup keeps its strings in buf, so the name has to be copied into a QString
// before returning. An unknown uid gives success with a null result, hence the two tests; both
// cases return an empty name.
QString accountName(uint uid)
{
    passwd pw{};
    passwd *result = nullptr;
    char buf[1024];
    if (getpwuid_r(uid_t(uid), &pw, buf, sizeof buf, &result) != 0 || !result)
        return QString();
    return QString::fromLocal8Bit(pw.pw_name);
}

// An unreadable file gives an empty string, which callers treat like an empty file. That matters
// for /proc, where a process can end between listing and reading.
QString readSmallFile(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Values of /proc/meminfo in bytes.
QHash<QString, quint64> memInfo()
{
    QHash<QString, quint64> out;
    for (const QString &line : readSmallFile(QStringLiteral("/proc/meminfo")).split(u'\n')) {
        const int colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        // The line "MemTotal:   16384 kB" is reduced to "16384" and "kB" and stored as 16777216
        // bytes under "MemTotal". Entries without a unit keep their plain number.
        const QStringList value = line.mid(colon + 1).simplified().split(u' ');
        quint64 n = value.value(0).toULongLong();
        if (value.value(1) == QStringLiteral("kB"))
            n *= 1024;
        out.insert(line.left(colon), n);
    }
    return out;
}

void appendInt32(QByteArray &AOut, qint32 AValue)
{
    char b[4];
    qToLittleEndian(AValue, b);
    AOut.append(b, 4);
}

void appendInt64(QByteArray &AOut, qint64 AValue)
{
    char b[8];
    qToLittleEndian(AValue, b);
    AOut.append(b, 8);
}

// The length counts UTF-16 code units, not bytes, and each unit goes out low byte first. "AB"
// becomes 02 00 00 00 41 00 42 00.
void appendString(QByteArray &AOut, const QString &AText)
{
    appendInt32(AOut, qint32(AText.size()));
    for (QChar c : AText) {
        AOut.append(char(c.unicode() & 0xFF));
        AOut.append(char(c.unicode() >> 8));
    }
}

// Unlike appendString, the length here is 8 bytes wide and counts bytes. A reader needs it to find
// the next block, as nothing else separates them.
void appendBlock(QByteArray &AOut, const QByteArray &ABlock)
{
    appendInt64(AOut, ABlock.size());
    AOut.append(ABlock);
}

// The page is created without a parent; addTab hands it to the tab widget, which then deletes it.
QTextEdit *newPage(QTabWidget *APages, const QString &AName)
{
    auto *edit = new QTextEdit;
    edit->setObjectName(AName);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    // Lets Qt pick another fixed-width font where Courier New is not installed, so that columns
    // stay aligned.
    font.setStyleHint(QFont::Monospace);
    edit->setFont(font);
    APages->addTab(edit, AName);
    return edit;
}

} // namespace

// ---- kept texts and tracking -------------------------------------------

void SetExceptionProgramCaption(const QString &ACaption)
{
    QMutexLocker guard(&kept().Lock);
    kept().ProgramCaption = ACaption;
}

QString ExceptionProgramCaption()
{
    QMutexLocker guard(&kept().Lock);
    return kept().ProgramCaption;
}

// The copy is made while the lock is held, so the caller's string does not change when another
// thread reports an exception.
QString LastExceptionMessage()
{
    QMutexLocker guard(&kept().Lock);
    return kept().LastMessage;
}

QStringList LastExceptionCallStack()
{
    QMutexLocker guard(&kept().Lock);
    return kept().LastCallStack;
}

// Leaves Tracking as it is: clearing the texts does not stop later exceptions from being kept.
void ClearExceptionTexts()
{
    QMutexLocker guard(&kept().Lock);
    kept().ProgramCaption.clear();
    kept().LastMessage.clear();
    kept().LastCallStack.clear();
}

// Test and set happen under one lock, so of two threads calling at once exactly one gets true.
bool InitExceptionTracking()
{
    QMutexLocker guard(&kept().Lock);
    if (kept().Tracking)
        return false;
    kept().Tracking = true;
    return true;
}

// The last message and stack stay readable afterwards; only new exceptions are ignored.
void DoneExceptionTracking()
{
    QMutexLocker guard(&kept().Lock);
    kept().Tracking = false;
}

bool ExceptionTrackingActive()
{
    QMutexLocker guard(&kept().Lock);
    return kept().Tracking;
}

QStringList StackLinesWithoutModules(const QStringList &ALines)
{
    QStringList out;
    out.reserve(ALines.size());
    for (const QString &line : ALines) {
        const qsizetype open = line.indexOf(u'(');
        const qsizetype address = line.indexOf(QStringLiteral(" [0x"));
        // Cuts only at a parenthesis that has text in front of it and comes before the address. A
        // line that starts with "(" or has no "(" passes unchanged, so running the function on its
        // own result alters nothing.
        out.append(open > 0 && (address < 0 || open < address) ? line.mid(open) : line);
    }
    return out;
}

void ExceptionNotifier(const QString &AMessage, const QStringList &ACallStack)
{
    const QStringList stack = StackLinesWithoutModules(ACallStack);
    {
        // The inner scope releases the lock before the report opens. FillReport reads the kept
        // texts through functions that take the same lock, and holding it here would deadlock.
        QMutexLocker guard(&kept().Lock);
        if (!kept().Tracking)
            return;
        kept().LastMessage = AMessage;
        kept().LastCallStack = stack;
    }
    // Widgets may be used only on the GUI thread, so an exception from another thread is just
    // kept, even during shut-down.
    if (ApplicationTerminated() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        ShowExceptionReport(nullptr);
}

void ShowExceptionReport(QWidget *AOwner)
{
    TfrmExceptManager form(AOwner);
    form.FillReport();
    form.exec();
}

// ---- report content ----------------------------------------------------

QString FormatMemorySize(quint64 ABytes, const QLocale &ALocale)
{
    // The unit is chosen before rounding: 1536 MiB gives "1.50 ГБ", while one byte less than 1 GiB
    // gives "1024.00 МБ".
    constexpr quint64 GiB = 1024ull * 1024 * 1024;
    const bool giga = ABytes >= GiB;
    const double value = giga ? double(ABytes) / double(GiB) : double(ABytes) / (1024.0 * 1024.0);
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', ALocale.decimalPoint());
    return text + (giga ? QStringLiteral(" ГБ") : QStringLiteral(" МБ"));
}

// Missing sources leave the defaults of TSystemInfo or fall back to a simpler value, so a report
// can still be built on a computer that offers less information.
TSystemInfo CollectSystemInfo()
{
    TSystemInfo info;
    info.ProductName = QSysInfo::prettyProductName();
    info.Is64Bit = QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));

    QSet<QString> cores;
    QSet<QString> packages;
    QString physical, core;
    // /proc/cpuinfo has one block per logical processor, closed by a blank line. The ids are
    // collected in a block and entered into the sets at its end.
    for (const QString &line : readSmallFile(QStringLiteral("/proc/cpuinfo")).split(u'\n')) {
        const QString key = line.section(u':', 0, 0).trimmed();
        const QString value = line.section(u':', 1).trimmed();
        if (key == QStringLiteral("model name") && info.CpuName.isEmpty())
            info.CpuName = value;
        else if (key == QStringLiteral("physical id"))
            physical = value;
        else if (key == QStringLiteral("core id"))
            core = value;
        else if (key.isEmpty() && !physical.isEmpty()) {
            packages.insert(physical);
            // Core ids repeat between packages, so the package is part of the key. Two threads of
            // one core both give "0/3" and count once, while "1/3" is a different core.
            cores.insert(physical + u'/' + core);
            physical.clear();
            core.clear();
        }
    }
    info.LogicalCore = QThread::idealThreadCount();
    // Some processors list no "physical id". The sets then stay empty, and the logical count and a
    // single package are reported.
    info.PhysicalCore = cores.isEmpty() ? info.LogicalCore : int(cores.size());
    info.ProcessorCount = packages.isEmpty() ? 1 : int(packages.size());

    const auto mem = memInfo();
    info.TotalPhysicalMemory = mem.value(QStringLiteral("MemTotal"));
    // MemAvailable includes cache the kernel can reclaim; kernels that do not report it fall back
    // to MemFree.
    info.FreePhysicalMemory = mem.value(QStringLiteral("MemAvailable"), mem.value(QStringLiteral("MemFree")));
    info.TotalVirtualMemory = mem.value(QStringLiteral("CommitLimit"));
    const quint64 committed = mem.value(QStringLiteral("Committed_AS"));
    // Committed memory can exceed the limit when the kernel overcommits. The values are unsigned,
    // so without the comparison the difference would wrap to a huge number.
    info.FreeVirtualMemory = info.TotalVirtualMemory > committed ? info.TotalVirtualMemory - committed : 0;

    info.DomainName = QHostInfo::localDomainName();
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            info.IPAddress = a.toString();
            break;
        }
    info.LocalComputerName = QSysInfo::machineHostName();
    info.LocalUserName = accountName(uint(getuid()));

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        info.BitsPerPixel = screen->depth();
        info.ScreenHeight = screen->geometry().height();
        info.ScreenWidth = screen->geometry().width();
    }
    return info;
}

QStringList SystemInfoLines(const TSystemInfo &AInfo, const QLocale &ALocale)
{
    const auto mem = [&ALocale](quint64 n) { return FormatMemorySize(n, ALocale); };
    return {
        QStringLiteral("[OS]"),
        QStringLiteral("ProductName: ") + AInfo.ProductName,
        QStringLiteral("ProductType: ") + (AInfo.Is64Bit ? QStringLiteral("64-bit") : QStringLiteral("32-bit")),
        QString(),
        QStringLiteral("[CPU]"),
        QStringLiteral("Name: ") + AInfo.CpuName,
        QStringLiteral("LogicalCore: ") + QString::number(AInfo.LogicalCore),
        QStringLiteral("PhysicalCore: ") + QString::number(AInfo.PhysicalCore),
        QStringLiteral("ProcessorCount: ") + QString::number(AInfo.ProcessorCount),
        QString(),
        QStringLiteral("[Memory]"),
        QStringLiteral("FreePhysicalMemory: ") + mem(AInfo.FreePhysicalMemory),
        QStringLiteral("FreeVirtualMemory: ") + mem(AInfo.FreeVirtualMemory),
        QStringLiteral("TotalPhysicalMemory: ") + mem(AInfo.TotalPhysicalMemory),
        QStringLiteral("TotalVirtualMemory: ") + mem(AInfo.TotalVirtualMemory),
        QString(),
        QStringLiteral("[Identification]"),
        QStringLiteral("DomainName: ") + AInfo.DomainName,
        QStringLiteral("IPAddress: ") + AInfo.IPAddress,
        QStringLiteral("LocalComputerName: ") + AInfo.LocalComputerName,
        QStringLiteral("LocalUserName: ") + AInfo.LocalUserName,
        QStringLiteral("LocalWorkgroup: ") + AInfo.LocalWorkgroup,
        QString(),
        QStringLiteral("[Screen]"),
        QStringLiteral("BitsPerPixel: ") + QString::number(AInfo.BitsPerPixel),
        QStringLiteral("Height: ") + QString::number(AInfo.ScreenHeight),
        QStringLiteral("Width: ") + QString::number(AInfo.ScreenWidth),
    };
}

QStringList ProcessListLines()
{
    // Only the entries of /proc with numeric names are processes. They are sorted as numbers
    // because in text order 10 would come before 2.
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    QStringList lines;
    for (qint64 pid : pids) {
        const QString dir = QStringLiteral("/proc/%1/").arg(pid);
        const QString name = readSmallFile(dir + QStringLiteral("comm")).trimmed();
        if (name.isEmpty())
            continue; // ended meanwhile
        QString user;
        for (const QString &line : readSmallFile(dir + QStringLiteral("status")).split(u'\n'))
            if (line.startsWith(QStringLiteral("Uid:"))) {
                bool ok = false;
                // The line holds several ids, "Uid: 1000 1001 1001 1001" for instance, and the
                // first, here 1000, is the real user. If it cannot be read or has no account, the
                // process is still listed with an empty name.
                const uint uid = line.mid(4).simplified().section(u' ', 0, 0).toUInt(&ok);
                if (ok)
                    user = accountName(uid);
                break;
            }
        lines.append(name + QStringLiteral("\t\t") + user);
    }
    return lines;
}

QStringList WindowListLines()
{
    QStringList lines;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // A dialog with a parent widget is left out, as is a report window that has not been shown
        // yet.
        if (!w->isWindow() || !w->isVisible() || w->parentWidget())
            continue;
        const QString title = w->windowTitle().left(256);
        if (!title.isEmpty())
            lines.append(title);
    }
    return lines;
}

QImage TakeScreenshot()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1, 1);
    QImage image;
    if (screen)
        image = screen->grabWindow(0).toImage();
    // Covers a missing screen, a refused grab and a picture of unexpected size. The result is
    // never null: without a screen it is a single pixel.
    if (image.isNull() || image.size() != size) {
        // The platform may not let us copy the screen: keep its size.
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one column and one row more than its size, so the minus
    // one keeps the right and bottom edges inside the image.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

// The output is pure ASCII apart from no exceptions: braces and backslashes are escaped, tabs
// become a control word, and other control characters below 0x20 are dropped.
QByteArray RtfOfLines(const QStringList &ALines)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (const QString &line : ALines) {
        for (QChar c : line) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out.append('\\').append(char(u));
            } else if (u == '\t') {
                out.append("\\tab ");
            } else if (u >= 0x20 && u < 0x80) {
                out.append(char(u));
            } else if (u >= 0x80) {
                out.append("\\u").append(QByteArray::number(qint16(u))).append('?');
            }
        }
        out.append("\\par\r\n");
    }
    out.append("}\r\n");
    return out;
}

// The blocks carry no names, so their order is the file format; moving a line here makes existing
// files unreadable to anything that expects the old order.
QByteArray ExceptionReportBytes(const TExceptionReport &AReport)
{
    QByteArray out;
    appendString(out, AReport.Caption);
    appendString(out, AReport.MessageLine);
    appendBlock(out, RtfOfLines(AReport.CallStack));
    appendBlock(out, RtfOfLines(AReport.SysInfo));
    appendBlock(out, RtfOfLines(AReport.ProcessList));
    appendBlock(out, RtfOfLines(AReport.AppList));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    writer.write(AReport.Screenshot);
    appendBlock(out, bmp);
    return out;
}

bool SaveExceptionReport(const TExceptionReport &AReport, const QString &AFileName, QString *AError)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. After a failed
    // open, a short write or a failed commit, an earlier report of that name is still there.
    QSaveFile file(AFileName);
    const QByteArray bytes = ExceptionReportBytes(AReport);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && CommitSaveFile(file))
        return true;
    if (AError)
        *AError = file.errorString();
    return false;
}

// ---- window ------------------------------------------------------------

TfrmExceptManager::TfrmExceptManager(QWidget *AOwner)
    : QDialog(AOwner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmExceptManager"));
    setWindowTitle(QStringLiteral("Exception notification"));
    setMinimumSize(650, 450);
    resize(650, 450);

    lblExceptionName = new QLabel(this);
    lblExceptionName->setObjectName(QStringLiteral("lblExceptionName"));
    lblExceptionName->setAlignment(Qt::AlignCenter);
    lblExceptionName->setWordWrap(true);
    // Without this, QLabel would guess the format, and a message containing something like tags
    // could be shown as rich text.
    lblExceptionName->setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    setPalette(pal);
    setAutoFillBackground(true);
    QPalette white = lblExceptionName->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblExceptionName->setPalette(white);

    Pages = new QTabWidget(this);
    FCallStack = newPage(Pages, QStringLiteral("CallStack"));
    FSysInfo = newPage(Pages, QStringLiteral("SysInfo"));
    FProcessList = newPage(Pages, QStringLiteral("ProcessList"));
    FAppList = newPage(Pages, QStringLiteral("AppList"));
    FScreenShot = new QLabel;
    FScreenShot->setObjectName(QStringLiteral("ScreenShot"));
    FScreenShot->setAlignment(Qt::AlignCenter);
    // An explicit minimum replaces the one QLabel takes from its picture, so a large screenshot
    // does not limit how small the window can be made.
    FScreenShot->setMinimumSize(1, 1);
    Pages->addTab(FScreenShot, QStringLiteral("ScreenShot"));

    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(save, &QPushButton::clicked, this, &TfrmExceptManager::SaveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblExceptionName);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    if (AOwner)
        move(AOwner->frameGeometry().center() - rect().center());
}

// Meant for one call per window, before it is shown. The caption is built from the current window
// title and then becomes that title, and an unshown report window appears neither in AppList nor
// in the screenshot.
void TfrmExceptManager::FillReport()
{
    FReport.Caption = windowTitle() + QStringLiteral(": ") + ExceptionProgramCaption();
    setWindowTitle(FReport.Caption);
    FReport.MessageLine = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)
                          + QStringLiteral(": ") + LastExceptionMessage();
    lblExceptionName->setText(FReport.MessageLine);
    FReport.CallStack = LastExceptionCallStack();
    FReport.SysInfo = SystemInfoLines(CollectSystemInfo(), QLocale::system());
    FReport.ProcessList = ProcessListLines();
    FReport.AppList = WindowListLines();
    FReport.Screenshot = TakeScreenshot();

    FCallStack->setPlainText(FReport.CallStack.join(u'\n'));
    FSysInfo->setPlainText(FReport.SysInfo.join(u'\n'));
    FProcessList->setPlainText(FReport.ProcessList.join(u'\n'));
    FAppList->setPlainText(FReport.AppList.join(u'\n'));
    // Only the label gets the reduced copy, and FReport keeps the full size for saving. A screen
    // of 1920 by 1080 is shown as 600 by 337.
    FScreenShot->setPixmap(QPixmap::fromImage(FReport.Screenshot.scaled(600, 340, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation)));
}

bool TfrmExceptManager::SaveToFile(const QString &AFileName)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = SaveExceptionReport(FReport, AFileName, &error);
    // Restored before the error dialog opens, so the operator does not get a wait cursor over it.
    QGuiApplication::restoreOverrideCursor();
    // The operator must not leave believing the report was kept.
    if (!ok)
        ShowMessageDialog(QStringLiteral("The exception report \"%1\" could not be saved: %2").arg(AFileName, error),
                          mtError, mbOK);
    return ok;
}

void TfrmExceptManager::SaveClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Exception report (*.exr)"));
    dialog.setDefaultSuffix(QStringLiteral("exr"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The result needs no handling here, because SaveToFile has already told the operator about a
    // failure.
    SaveToFile(dialog.selectedFiles().first());
}

} // namespace tlx

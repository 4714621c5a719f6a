// Entry point. Start-up and shut-down order live in the application shell;
// until it exists this opens a placeholder main window.

#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tulex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TLX_VERSION_TEXT));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);
    if (parser.isSet(homeOption))
        tlx::SetExeDir(parser.value(homeOption));

    tlx::GetLogFile()->Trace(QStringLiteral("Run application"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Tulex v 1.0.0 mode: \"Indoor\""));
    w.setCentralWidget(new QLabel(QStringLiteral("Tulex")));
    w.resize(1024, 700);
    w.show();
    const int rc = app.exec();
    tlx::GetLogFile()->Trace(QStringLiteral("Exit application"));
    tlx::FreeLogFile();
    return rc;
}

// Entry point: the application object and the program folder; the rest of
// the start-up and shut-down order is the program shell's.

#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "ui/main_block.h"

#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    tlx::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tulex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TLX_VERSION_TEXT));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);
    if (parser.isSet(homeOption))
        tlx::SetExeDir(parser.value(homeOption));

    tlx::TProgramHooks hooks;
    // The device server's listeners start last in the main window's
    // initialisation:
    //   hooks.OnMainFormCreated = [](tlx::TMainForm *f) {
    //       f->SetDeviceServerStart([] { GetManagerProtoServer()->Start(); }, <UDP data port>);
    //   };
    return tlx::RunProgram(hooks);
}

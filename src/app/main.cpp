// Entry point: the application object and the program folder; the rest of
// the start-up and shut-down order is the program shell's.

#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "protocol/manager_proto_server.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"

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
    // initialisation. The failure's own text names the port that failed
    // (the data, discovery or TCP port); the main window then reports it.
    hooks.OnMainFormCreated = [](tlx::TMainForm *AForm) {
        AForm->SetDeviceServerStart(
            [] {
                try {
                    tlx::GetManagerProtoServer()->Start();
                } catch (const tlx::Exception &e) {
                    tlx::GetLogFile()->WriteError(e.Message());
                    throw;
                }
            },
            tlx::GetManagerProtoServer()->UDPDataPort());
    };
    return tlx::RunProgram(hooks);
}

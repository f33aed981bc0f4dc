#include "app_loader.h"
#include "host_application.h"
#include "host_platform.h"
#include "host_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
namespace {

// Every message of the toolkit and of the application (the guard's "an
// action was stopped" line among them) goes where the application's own
// diagnostic lines go.
void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    pelmar_host::writeDiagnosticLine(qFormatLogMessage(type, context, message).toStdString());
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace
#endif

int main(int argc, char* argv[])
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();

#ifdef _WIN32
    pelmar_host::attachConsole();
    qInstallMessageHandler(writeMessage);
    const pelmar_host::ComApartment com;
    // Read again from the process's command line: the runtime's argv is in
    // the ANSI code page, which cannot hold every name a user may pass.
    const std::vector<std::string> arguments = pelmar_host::commandLineArguments();
#else
    // Taken before the toolkit removes the options it knows: every argument
    // after the program's name reaches the application as it was given.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Before the toolkit starts: it reads the runtime folder while starting
    // and again each time one is asked for, with a warning every time the
    // variable is unset.
    pelmar_host::providePrivateRuntimeFolder();
#endif

    HostApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(pelmar_host::kWindowTitle));
    QApplication::setApplicationVersion(QStringLiteral("2.1.10+84"));

    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::owner:
        break;
    case SingleInstance::Claim::anotherRuns:
        instance.askRunningInstanceToComeForward();
        return pelmar_host::kExitNormal;
    case SingleInstance::Claim::failed:
        std::fprintf(stderr, "pelmar: %s\n", qPrintable(instance.error()));
        return pelmar_host::kExitFailure;
    }

    AppLoader loader(QApplication::applicationDirPath());
    QWidget* root = loader.createRootView(arguments);
    if (!root) {
        std::fprintf(stderr, "pelmar: %s\n", qPrintable(loader.error()));
        return pelmar_host::kExitFailure;
    }

    const auto window = std::make_unique<HostWindow>(root);
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, window.get(), &HostWindow::comeForward);
    QObject::connect(window.get(), &HostWindow::firstFrameDrawn, window.get(), [&sinceLaunch] {
        qInfo().noquote() << QStringLiteral("pelmar: first frame drawn after %1 ms").arg(sinceLaunch.elapsed());
    });
    window->showFirstTime();
    application.exec();
    return pelmar_host::kExitNormal;
}

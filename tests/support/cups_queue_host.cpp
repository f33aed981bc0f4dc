// cups_queue_host QUEUE PROGRAM [ARGUMENT...]
//
// Starts a private CUPS scheduler with one raw queue whose backend captures
// each job, runs PROGRAM with CUPS_SERVER pointing at the scheduler,
// PELMAR_CUPS_QUEUE naming the queue and PELMAR_CUPS_JOBS naming the folder
// the captured jobs land in, and exits with the program's exit code. The
// scheduler is stopped by its own process id afterwards. The Windows check
// runs a program under wine this way: wine's spooler hands jobs to CUPS.

#include "support/cups_scheduler.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: cups_queue_host QUEUE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const QString queue = arguments.at(1);

    pelmar_test::CupsScheduler cups;
    if (!cups.running()) {
        std::fprintf(stderr, "cups_queue_host: %s\n", cups.problem().c_str());
        return 1;
    }
    cups.addRawQueue(queue.toStdString());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(cups.server()));
    environment.insert(QStringLiteral("PELMAR_CUPS_QUEUE"), queue);
    environment.insert(QStringLiteral("PELMAR_CUPS_JOBS"),
                       QString::fromStdString(cups.jobFolder(queue.toStdString()).string()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    program.start(arguments.at(2), arguments.mid(3));
    if (!program.waitForStarted(-1)) {
        std::fprintf(stderr, "cups_queue_host: %s\n", qPrintable(program.errorString()));
        return 1;
    }
    program.waitForFinished(-1);
    if (program.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "cups_queue_host: the program crashed\n");
        return 1;
    }
    return program.exitCode();
}

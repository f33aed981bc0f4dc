/*
 * Forwards token printing to the shared PrinterService and moves the print jobs to a worker
 * thread, while printer choice, access and connection checks run directly on the calling thread.
 * Both print methods ask checkPrinterConnected first, then start their job through waitForJob,
 * which keeps a local event loop turning until the job is done. Because events run during that
 * wait, the calling widget may be deleted meanwhile, so it is held in a QPointer and tested before
 * a message is shown on it.
 */
#include "screens/token/printer_service_token_printer.h"

#include "components/printer_access.h"
#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/long_work_pool.h"
#include "services/windows_print_service/print_debug_log.h"

#include <QEventLoop>
#include <QWidget>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>


PrinterServiceTokenPrinter::PrinterServiceTokenPrinter(PrinterService& service) : service_(service) {}

std::optional<std::string> PrinterServiceTokenPrinter::selectedPrinter() const
{
    if (const std::optional<PrinterDevice> device = service_.selectedPrinter())
        return device->name;
    return std::nullopt;
}

bool PrinterServiceTokenPrinter::ensurePrinterAccess(QWidget* context)
{
    // The leading :: picks the free function; without it the name would resolve to this method,
    // which takes only the context.
    return ::ensurePrinterAccess(service_, context);
}

bool PrinterServiceTokenPrinter::verifyPrinterConnection()
{
    return service_.verifyPrinterConnection();
}

void PrinterServiceTokenPrinter::selectPrinter(QWidget* context)
{
    ::selectPrinter(service_, context);
}

namespace {

// Runs a blocking print job off the UI thread and waits for it without
// freezing the screen.
template <class T, class Job>
T waitForJob(Job job)
{
    QFuture<T> future = QtConcurrent::run(longWorkPool(), std::move(job));
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    // Connected before the watcher is given its future, so that its finished signal has a receiver
    // from the start.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A job that is already done needs no loop. Otherwise the watcher's signal arrives as an event
    // in this thread, so it cannot slip by between this test and exec().
    if (!future.isFinished())
        loop.exec();
    // Throws here when the job let an exception out, which is how a failed audit print reaches its
    // caller.
    return future.result();
}

} // namespace

bool PrinterServiceTokenPrinter::printAuditToken(QWidget* context, const TokenEntry& entry, const std::string& title,
                                                 const std::string& frameWord)
{
    QPointer<QWidget> target(context);
    if (!checkPrinterConnected(service_, context))
        return false;
    if (entry.voided) {
        if (target && target->isVisible())
            showSnackBar(target, QStringLiteral("Voided tokens cannot be printed again"));
        return false;
    }
    PrinterService* service = &service_;
    // The job holds its own copies of the entry and the texts, since other events run during the
    // wait and could change the caller's token.
    return waitForJob<bool>([service, entry, title, frameWord] { return service->printAuditToken(entry, title, frameWord); });
}

void PrinterServiceTokenPrinter::printSummary(QWidget* context,
                                              const std::vector<std::pair<std::string, int>>& itemQuantities,
                                              const std::string& scopeLabel, int tokenCount, double totalAmount)
{
    QPointer<QWidget> target(context);
    if (!checkPrinterConnected(service_, context))
        return;
    PrinterService* service = &service_;
    // The summary screen adds no message of its own, so a failed job is
    // told here rather than left to end the event loop.
    const std::optional<std::string> failure =
        waitForJob<std::optional<std::string>>([=]() -> std::optional<std::string> {
            // Caught inside the job, so the failure comes back as a plain text value; an empty
            // optional stands for success.
            try {
                service->printSummary(itemQuantities, nullptr, scopeLabel, tokenCount, totalAmount);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        });
    if (!failure)
        return;
    print_debug_log::write("Token summary print failed: " + *failure);
    // The service is marked as not connected even when the screen has gone; only the message needs
    // the widget.
    service_.setConnected(false);
    if (target && target->isVisible())
        showSnackBar(target, QString::fromStdString(*failure));
}

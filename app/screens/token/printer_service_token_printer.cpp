#include "screens/token/printer_service_token_printer.h"

#include "components/printer_access.h"
#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/store_service.h"
#include "services/token/token_print_lines.h"

#include <QEventLoop>
#include <QWidget>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <iostream>

PrinterServiceTokenPrinter::PrinterServiceTokenPrinter(PrinterService& service) : service_(service) {}

std::optional<std::string> PrinterServiceTokenPrinter::selectedPrinter() const
{
    if (const std::optional<PrinterDevice> device = service_.selectedPrinter())
        return device->name;
    return std::nullopt;
}

bool PrinterServiceTokenPrinter::ensurePrinterAccess(QWidget* context)
{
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

std::optional<std::string> PrinterServiceTokenPrinter::send(std::vector<PrintLine> lines,
                                                            const BillingPrintProfile& profile)
{
    PrinterService* service = &service_;
    QFuture<std::optional<std::string>> job = QtConcurrent::run([service, profile, lines = std::move(lines)]()
                                                                    -> std::optional<std::string> {
        try {
            service->printReceiptLines(lines, &profile);
            return std::nullopt;
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    QFutureWatcher<std::optional<std::string>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(job);
    if (!job.isFinished())
        loop.exec();
    return job.result();
}

bool PrinterServiceTokenPrinter::printAuditToken(QWidget* context, const TokenEntry& entry, const std::string& title,
                                                 const std::string& frameWord)
{
    QPointer<QWidget> target(context);
    if (entry.voided) {
        if (target)
            showSnackBar(target, QStringLiteral("Voided tokens cannot be printed again"));
        return false;
    }
    if (!service_.verifyPrinterConnection()) {
        if (target)
            showSnackBar(target, QStringLiteral("Printer not connected"));
        return false;
    }
    const BillingPrintProfile profile = printer_detail::resolveActivePrintProfile(nullptr);
    const std::optional<std::string> failure =
        send(token_print_lines::auditToken(entry, title, frameWord, StoreService::getStoreName().value_or(""),
                                           printer_detail::billingLineWidth(&profile)),
             profile);
    if (failure) {
        std::cerr << "Token audit print failed: " << *failure << '\n';
        return false;
    }
    return true;
}

void PrinterServiceTokenPrinter::printSummary(QWidget* context,
                                              const std::vector<std::pair<std::string, int>>& itemQuantities,
                                              const std::string& scopeLabel, int tokenCount, double totalAmount)
{
    QPointer<QWidget> target(context);
    if (!service_.verifyPrinterConnection()) {
        if (target)
            showSnackBar(target, QStringLiteral("Printer not connected"));
        return;
    }
    const BillingPrintProfile profile = printer_detail::resolveActivePrintProfile(nullptr);
    const std::optional<std::string> failure =
        send(token_print_lines::summary(itemQuantities, scopeLabel, tokenCount, totalAmount,
                                        StoreService::getStoreName().value_or(""), BillingDateTime::now(),
                                        printer_detail::billingLineWidth(&profile)),
             profile);
    if (failure) {
        std::cerr << "Token summary print failed: " << *failure << '\n';
        if (target)
            showSnackBar(target, QString::fromStdString(*failure));
    }
}

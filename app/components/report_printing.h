#pragma once

#include "services/printer_service/billing_party_print_row.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/billing_report_print_rows.h"
#include "services/printer_service/report_print_lines.h"
#include "services/printer_service/billing_sales_print_row.h"

#include <QFuture>

#include <string>
#include <vector>

class PrinterService;
class QWidget;

// The report prints of the print service. Each first checks that a printer
// is chosen (else the snack bar "Printer not connected" while `context` is
// shown, and false); an empty row list gives false with no message. The job
// then runs off the UI thread and the future answers whether it went out;
// failures never reach the caller, they are written to the debug output.

// The stock report: the designed page of the profile's stock layout first,
// the text table when that fails; both with the smaller-font stock profile.
QFuture<bool> printBillingStockReport(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                      const std::string& rangeLabel, const std::vector<BillingStockPrintRow>& rows,
                                      const std::string& title);

// A ledger as receipt lines with the profile given.
QFuture<bool> printBillingLedger(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                 const printer_detail::BillingLedgerDocument& ledger);

// The party list under its title and filter label, as receipt lines with
// the profile given.
QFuture<bool> printBillingPartyList(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                    const std::vector<BillingPartyPrintRow>& rows, const std::string& filterLabel,
                                    const std::string& title);

// The sold items report: every row of the ranking with its period, totals
// and demand order, as receipt lines with the profile given.
QFuture<bool> printBillingSoldItemsReport(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                          const std::string& periodLabel, const std::vector<BillingSalesPrintRow>& rows,
                                          double totalAmount, double totalQuantity);

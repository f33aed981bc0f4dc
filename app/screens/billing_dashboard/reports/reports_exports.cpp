// The reports page's exports: the report bundle and the accountant's tax
// files, written into the user's export folder and handed to the share sheet.

#include "screens/billing_dashboard/reports/reports_section.h"

#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/reports/logic/report_export_files.h"
#include "screens/billing_dashboard/reports/logic/report_store_changes.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_guides.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "services/billing_reports/billing_report_export_service.h"
#include "services/billing_reports/billing_tax_export_service.h"
#include "services/billing_store/billing_backup_service.h"
#include "utils/utf8_path.h"

#include <QPointer>
#include <QStringList>

#include <exception>

namespace billing_reports {

namespace {

// Goes through UTF-8 because QString::fromStdString reads UTF-8, while the path's own narrow
// string on Windows may be in another code page and would garble names with other letters.
QStringList pathList(const std::vector<std::filesystem::path>& paths)
{
    QStringList list;
    for (const std::filesystem::path& path : paths)
        list << QString::fromStdString(utf8_path::utf8FromPath(path));
    return list;
}

} // namespace

// Runs in a fixed order: guide sheet, permission, bundle, files on disk, share sheet. Each step
// can end the export before the next begins, so nothing is written unless the permission was
// granted. The records come from data_, as the last compute() left it, so the files cover the same
// range as the boards on screen.
void ReportsSection::exportReportBundle()
{
    if (showGuide(guides::exportReports()))
        return;
    // The permission check may keep the user waiting in a dialog, and the page can be destroyed
    // meanwhile. The pointer then turns null, and the test after the call returns before any
    // member is touched.
    QPointer<ReportsSection> self(this);
    if (!inputs_.requireStaffPermission(kPrintReportsPermissionKey, QStringLiteral("export reports")) || !self)
        return;
    try {
        // The shifts opened in the range, newest first, as the staff report
        // lists their drawers.
        std::vector<BillingRecordPtr<BillingStaffShift>> shifts;
        const BillingStaffShiftReportSummary report = buildStaffReport(
            inputs_.store, data_.range,
            openShiftsCountUpTo(inputs_.store, billing_dashboard_screen::dateWithCurrentTime(inputs_.activeDate),
                                BillingDateTime::now()));
        // Each shift is copied into a record of its own, because the rows belong to a report that
        // lives only inside this block.
        for (const BillingShiftCashDrawerRow& row : report.shiftRows())
            shifts.push_back(std::make_shared<const BillingStaffShift>(row.shift));
        // The records are those already selected for the range, but the products are the store's
        // full current list. The product pointer is dereferenced without a test, so the store must
        // have one.
        const BillingReportExportBundle bundle =
            BillingReportExportService::buildBundle({.bills = data_.selection.bills,
                                                     .collections = data_.selection.collections,
                                                     .expenses = data_.selection.expenses,
                                                     .products = *inputs_.store.products,
                                                     .purchaseReturns = data_.selection.purchaseReturns,
                                                     .purchases = data_.selection.purchases,
                                                     .rangeLabel = data_.range.label,
                                                     .salesReturns = data_.selection.salesReturns,
                                                     .staffShifts = shifts,
                                                     .supplierPayments = data_.selection.supplierPayments});
        // The clock is read once, so all files of one export share the same stamp even if writing
        // them runs into the next second.
        const std::string stamp = exportTimeStamp(BillingDateTime::now());
        std::vector<NamedExportFile> files;
        for (const BillingReportExportFile& file : bundle.files())
            files.push_back({reportBundleFileName(stamp, file.fileName), file.bytes});
        const QStringList paths = pathList(writeExportFiles(BillingBackupService::temporaryDirectory(), files));
        shareFiles(this, paths, QStringLiteral("PELMAR reports - ") + qs(data_.range.label));
    } catch (const std::exception&) {
        if (self)
            showSnackBar(this, QStringLiteral("Failed to export reports."));
    }
}

// Differs from exportReportBundle in looking for data before it asks for permission, so a user is
// not asked to unlock an export that would have nothing in it.
void ReportsSection::exportTaxReport()
{
    if (showGuide(guides::exportTaxReport()))
        return;
    // Tests the same three lists that the tax files are built from. A range with nothing but
    // expenses or collections therefore counts as empty here, although the report bundle could
    // still be exported.
    if (data_.selection.bills.empty() && data_.selection.purchases.empty() && data_.selection.purchaseReturns.empty()) {
        showSnackBar(this, QStringLiteral("No tax data to export."));
        return;
    }
    QPointer<ReportsSection> self(this);
    if (!inputs_.requireStaffPermission(kPrintReportsPermissionKey, QStringLiteral("export tax report")) || !self)
        return;
    try {
        const BillingTaxCsvBundle csv = BillingTaxExportService::buildCsvBundle({.bills = data_.selection.bills,
                                                                                .purchaseReturns = data_.selection.purchaseReturns,
                                                                                .purchases = data_.selection.purchases,
                                                                                .rangeLabel = data_.range.label});
        const std::string stamp = exportTimeStamp(BillingDateTime::now());
        // Names and contents are paired by hand, so each suffix has to stay beside its own CSV
        // text.
        const QStringList paths = pathList(writeExportFiles(BillingBackupService::temporaryDirectory(),
                                                            {{taxReportFileName(stamp, "summary"), csv.summaryCsv},
                                                             {taxReportFileName(stamp, "sales"), csv.salesCsv},
                                                             {taxReportFileName(stamp, "purchases"), csv.purchasesCsv}}));
        shareFiles(this, paths, QStringLiteral("PELMAR tax report - ") + qs(data_.range.label));
    } catch (const std::exception&) {
        if (self)
            showSnackBar(this, QStringLiteral("Failed to export tax report."));
    }
}

} // namespace billing_reports

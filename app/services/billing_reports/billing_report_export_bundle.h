#pragma once

#include "services/billing_reports/billing_report_export_file.h"

#include <utility>
#include <vector>

// The files the reports page exports for a range, in their fixed order.
class BillingReportExportBundle
{
public:
    BillingReportExportBundle() = default;
    explicit BillingReportExportBundle(std::vector<BillingReportExportFile> files) : files_(std::move(files)) {}

    const std::vector<BillingReportExportFile>& files() const { return files_; }

private:
    std::vector<BillingReportExportFile> files_;
};

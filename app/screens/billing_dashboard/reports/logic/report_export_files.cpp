#include "screens/billing_dashboard/reports/logic/report_export_files.h"

#include "utils/atomic_file.h"
#include "utils/private_export_folder.h"

namespace billing_reports {

std::string reportBundleFileName(const std::string& stamp, const std::string& bundleFileName)
{
    return "pelmar_" + stamp + "_" + bundleFileName;
}

std::string taxReportFileName(const std::string& stamp, const std::string& part)
{
    return "pelmar_tax_" + stamp + "_" + part + ".csv";
}

std::vector<std::filesystem::path> writeExportFiles(const std::filesystem::path& temporaryFolder,
                                                    const std::vector<NamedExportFile>& files)
{
    // Reports hold the shop's takings and tax figures: they go into the
    // user's own folder, never straight into a temporary folder others share.
    const std::filesystem::path folder = private_export_folder::privateExportFolder(temporaryFolder);
    std::vector<std::filesystem::path> written;
    written.reserve(files.size());
    for (const NamedExportFile& file : files) {
        const std::filesystem::path target = folder / file.fileName;
        atomic_file::writeFileAtomically(target, file.contents);
        written.push_back(target);
    }
    return written;
}

} // namespace billing_reports

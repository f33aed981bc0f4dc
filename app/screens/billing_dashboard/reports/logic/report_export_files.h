#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the report and tax exports put their files and what they call them.
namespace billing_reports {

struct NamedExportFile
{
    // The name the file is written under.
    std::string fileName;
    std::string contents;
};

// "pelmar_<stamp>_<name>" for a file of the report bundle.
std::string reportBundleFileName(const std::string& stamp, const std::string& bundleFileName);
// "pelmar_tax_<stamp>_summary.csv", "..._sales.csv", "..._purchases.csv".
std::string taxReportFileName(const std::string& stamp, const std::string& part);

// Writes the files one after the other, in order, into the user's own export
// folder inside `temporaryFolder`, and gives their paths. A file of the same
// name is replaced; a failure throws and leaves the files written before it.
std::vector<std::filesystem::path> writeExportFiles(const std::filesystem::path& temporaryFolder,
                                                    const std::vector<NamedExportFile>& files);

} // namespace billing_reports

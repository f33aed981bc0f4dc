/*
 * Stands in for a real printer: each send function stores its job in the list of its kind and then
 * answers through the shared helper. The job is stored before the answer is formed, so a job told
 * to fail is recorded too. The failure texts are read at each call, so a test may change them
 * between two jobs.
 */
#include "support/recording_print_service.h"

#include <algorithm>

namespace pelmar_test {

namespace {

WindowsPrintResult answer(const std::string& failure, const std::string& printerName)
{
    if (failure.empty())
        return {true, "Sent to " + printerName};
    return {false, failure};
}

} // namespace

// Compares the whole name, case included, and looks at rawQueues alone; a name need not stand in
// `printers`.
bool RecordingPrintService::isRawQueue(const std::string& printerName)
{
    return std::find(rawQueues.begin(), rawQueues.end(), printerName) != rawQueues.end();
}

WindowsPrintResult RecordingPrintService::sendRawBytes(const std::vector<std::uint8_t>& bytes,
                                                       const std::string& jobName, const std::string& printerName)
{
    rawJobs.push_back({bytes, jobName, printerName});
    return answer(rawFailure, printerName);
}

WindowsPrintResult RecordingPrintService::sendText(const std::string& text, const std::string& jobName,
                                                   const WindowsPrintOptions& options, const std::string& printerName)
{
    textJobs.push_back({text, jobName, options, printerName});
    return answer(textFailure, printerName);
}

WindowsPrintResult RecordingPrintService::sendDesignJson(const std::string& json, const std::string& jobName,
                                                         const WindowsPrintOptions& options,
                                                         const std::string& printerName)
{
    designJobs.push_back({json, jobName, options, printerName});
    return answer(designFailure, printerName);
}

} // namespace pelmar_test

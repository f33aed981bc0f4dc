#pragma once

#include "support/hang_limit.h"
#include "support/temp_dir.h"

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pelmar_test {

// A private CUPS scheduler for one test: its own configuration folder, a
// free port on 127.0.0.1, and raw queues whose backend is a capture script
// that writes each job's data to a file. CUPS_SERVER points this process at
// it. The scheduler is stopped by its own process id when the object goes.
class CupsScheduler
{
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // False (with the reason) when cupsd could not be started here.
    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }
    std::string server() const;

    void addRawQueue(const std::string& name);
    // A queue with a driver, as an office printer is set up: CUPS reports
    // it as no raw queue, and its driver passes PDF jobs to the capture
    // backend unchanged.
    void addPageQueue(const std::string& name);
    void stopQueue(const std::string& name);
    // The folder a queue's captured jobs go to (job-N.bin), made for the backend.
    std::filesystem::path jobFolder(const std::string& queue);
    // The captured jobs of a queue, oldest first, once `count` have arrived
    // (or the wait ran out: by default only a hang runs it out).
    std::vector<std::string> waitForJobs(const std::string& queue, std::size_t count,
                                         std::chrono::milliseconds limit = kHangLimit);

private:
    bool runTool(const std::string& program, const std::vector<std::string>& arguments);

    TempDir dir_;
    int port_ = 0;
    QProcess cupsd_;
    bool running_ = false;
    std::string problem_;
};

// The text of a PDF file as pdftotext reads it.
std::string pdfText(const std::string& pdfBytes);

} // namespace pelmar_test

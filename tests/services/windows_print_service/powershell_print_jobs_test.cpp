/*
 * Checks how print jobs become PowerShell runs, without starting PowerShell. The fixture gives the
 * job object a runner that records the program, arguments, time limit and, for a `-File` run, the
 * contents of the script's folder, then returns whatever result the test has set. Tests start a
 * job, then compare the recorded call, the returned result and the debug lines gathered through a
 * sink. Job files exist only while the runner is being called, so they are checked from its copy,
 * and the temporary folder itself must be empty afterwards. The last test looks at the script
 * texts directly.
 */
#include "services/preferences/preference_store.h"
#include "services/windows_print_service/design_qr_assets.h"
#include "services/windows_print_service/powershell_print_jobs.h"
#include "services/windows_print_service/powershell_print_scripts.h"
#include "services/windows_print_service/print_debug_log.h"
#include "support/qr_matrix_decoder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace powershell_print_jobs_test {

using pelmar_test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPowerShell = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

// Keeps each call and, while the "process" runs, what its folder holds.
class RecordingRunner : public ProcessRunner
{
public:
    struct Call
    {
        std::string program;
        std::vector<std::string> arguments;
        std::chrono::milliseconds limit{};
        // File name to contents, read during the run; stays empty for a `-Command` run, which
        // names no script file.
        std::map<std::string, std::string> files;
    };

    // A test that sets no answer gets a clean exit with code 0, so it can look at the arguments
    // alone.
    std::function<Result(const Call&)> answer = [](const Call&) {
        Result result;
        result.started = true;
        result.exitCode = 0;
        return result;
    };
    // A reference into this vector holds only until the next run, because `push_back` may move the
    // elements.
    std::vector<Call> calls;

    Result run(const std::string& program, const std::vector<std::string>& arguments,
               std::chrono::milliseconds limit) override
    {
        Call call{program, arguments, limit, {}};
        // The folder is found from the value after `-File`, hence the bound `i + 1`: a `-File` in
        // last place has no value to read. Copying has to happen here, since the job removes its
        // folder before it returns.
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "-File")
                for (const auto& entry : fs::directory_iterator(fs::path(arguments[i + 1]).parent_path()))
                    call.files[entry.path().filename().string()] = pelmar_test::readFile(entry.path());
        calls.push_back(call);
        return answer(calls.back());
    }
};

class PowerShellJobsTest : public ::testing::Test
{
protected:
    // The temporary folder must exist before a test calls `tempIsEmpty()`, as `fs::is_empty`
    // throws for a missing path.
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        fs::create_directories(temp());
        print_debug_log::setSink([this](const std::string& line) { debug_.push_back(line); });
    }
    // The sink captures `this`, so it has to go before the fixture is destroyed; a later debug
    // line would otherwise write to a dead `debug_`.
    void TearDown() override { print_debug_log::setSink({}); }

    fs::path temp() const { return dir_.path() / "tmp"; }
    bool tempIsEmpty() const { return fs::is_empty(temp()); }

    // Order matters: `jobs_` is initialised from `runner_` and from `temp()`, which reads `dir_`,
    // so both must be declared before it. The runner is shared so that a test can change its
    // answer after `jobs_` was built.
    TempDir dir_;
    std::shared_ptr<RecordingRunner> runner_ = std::make_shared<RecordingRunner>();
    PowerShellPrintJobs jobs_{runner_, kPowerShell, temp()};
    std::vector<std::string> debug_;
};

// A run that started and ended by itself; a timeout is built by hand in the tests, with `timedOut`
// set and no exit code.
ProcessRunner::Result exited(int code, std::string out = {}, std::string err = {})
{
    ProcessRunner::Result result;
    result.started = true;
    result.exitCode = code;
    result.standardOutput = std::move(out);
    result.standardError = std::move(err);
    return result;
}

TEST_F(PowerShellJobsTest, PrinterListIsTrimmedDedupedAndSorted)
{
    // Five lines with one blank and one repeated "A" leave three names. "B" and "b" differ only in
    // case and both stay.
    runner_->answer = [](const RecordingRunner::Call&) { return exited(0, "B\r\nA\r\n\r\nb\r\nA\r\n"); };
    const std::vector<std::string> names = jobs_.listPrinters();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "A");
    // Compared as a set, so either order of "B" and "b" passes; only "A" has a fixed place.
    EXPECT_EQ((std::set<std::string>{names[1], names[2]}), (std::set<std::string>{"B", "b"}));
    const auto& call = runner_->calls.at(0);
    EXPECT_EQ(call.program, kPowerShell);
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                                                        powershell_print_scripts::printerList()}));
    EXPECT_EQ(call.limit, std::chrono::seconds(8));
}

TEST_F(PowerShellJobsTest, PrinterListFailuresGiveAnEmptyList)
{
    runner_->answer = [](const RecordingRunner::Call&) { return exited(1, "", "Access denied"); };
    EXPECT_TRUE(jobs_.listPrinters().empty());
    runner_->answer = [](const RecordingRunner::Call&) {
        ProcessRunner::Result result;
        result.started = true;
        result.timedOut = true;
        return result;
    };
    EXPECT_TRUE(jobs_.listPrinters().empty());
    // Both failures give the caller the same empty list, so the debug lines are the only place
    // where the cause can be told apart.
    EXPECT_EQ(debug_, (std::vector<std::string>{"Windows printer list failed: Access denied",
                                                "Windows printer list timed out."}));
}

TEST_F(PowerShellJobsTest, TextJobArgumentsFilesAndCleanUp)
{
    WindowsPrintOptions options;
    // Out-of-range values are pulled to the nearest limit: font size 3 becomes "5.0", left margin
    // -4 becomes "0", top margin 200 becomes "80" and logo width 10 becomes "40". The right and
    // bottom margins are not set and come out as "12".
    options.fontSize = 3;
    options.marginLeft = -4;
    options.marginTop = 200;
    // With the logo off, `-LogoPath` is still passed but with an empty value, so the path below
    // must not show up and the count stays at 25.
    options.logoEnabled = false;
    options.logoPath = "C:/logo.png";
    options.logoWidth = 10;
    const WindowsPrintResult result = jobs_.printText("Tea  10\nTOTAL 10\n", "Pelmar Receipt", options, "Office Laser");
    EXPECT_EQ(result, (WindowsPrintResult{true, "Sent to Office Laser"}));
    const auto& call = runner_->calls.at(0);
    ASSERT_EQ(call.arguments.size(), 25u);
    // Only the prefix of the folder's name is fixed, so the expected paths are built from the
    // folder the call itself named, at index 4 after `-File`.
    const fs::path folder = fs::path(call.arguments[4]).parent_path();
    EXPECT_EQ(folder.parent_path(), temp());
    EXPECT_EQ(folder.filename().string().rfind("pelmar_print_", 0), 0u);
    EXPECT_EQ(call.arguments,
              (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File",
                                        (folder / "print_text.ps1").string(), "-PrinterName", "Office Laser",
                                        "-InputPath", (folder / "receipt.txt").string(), "-JobName", "Pelmar Receipt",
                                        "-FontSize", "5.0", "-MarginLeft", "0", "-MarginRight", "12", "-MarginTop",
                                        "80", "-MarginBottom", "12", "-LogoPath", "", "-LogoWidth", "40"}));
    EXPECT_EQ(call.limit, std::chrono::seconds(20));
    EXPECT_EQ(call.files.at("receipt.txt"), "Tea  10\nTOTAL 10\n");
    EXPECT_EQ(call.files.at("print_text.ps1"), powershell_print_scripts::printText());
    EXPECT_TRUE(tempIsEmpty());
}

TEST_F(PowerShellJobsTest, LogoReachesTheScriptOnlyAsALocalFile)
{
    // The file has to exist: the last case below shows that a local path with no file behind it is
    // passed as empty.
    const fs::path logo = dir_.path() / "logo.png";
    pelmar_test::writeFile(logo, "png");
    WindowsPrintOptions options;
    options.logoEnabled = true;
    struct Case
    {
        std::string path;
        std::string passed;
    };
    // The first case also shows that outer spaces are trimmed. Network shares with either kind of
    // slash, a device path and a web address all come through as an empty value.
    for (const Case& c : {Case{"  " + logo.string() + " ", logo.string()}, Case{"\\\\server\\share\\logo.png", ""},
                          Case{"//server/share/logo.png", ""}, Case{"\\\\?\\C:\\logo.png", ""},
                          Case{"https://example.com/logo.png", ""}, Case{(dir_.path() / "none.png").string(), ""}}) {
        options.logoPath = c.path;
        jobs_.printText("x", "job", options, "P");
        // Index 22 is the value after `-LogoPath` in the 25 arguments of a text job.
        EXPECT_EQ(runner_->calls.back().arguments.at(22), c.passed) << c.path;
    }
}

TEST_F(PowerShellJobsTest, ScriptFailuresAndTimeOuts)
{
    // The script's error output becomes the message, trimmed. When it is empty, as in the next
    // answer, a fixed text for the kind of job takes its place.
    runner_->answer = [](const RecordingRunner::Call&) { return exited(1, "", "  Printer not valid: X \r\n"); };
    EXPECT_EQ(jobs_.printText("x", "job", {}, "X"), (WindowsPrintResult{false, "Printer not valid: X"}));
    runner_->answer = [](const RecordingRunner::Call&) { return exited(1); };
    EXPECT_EQ(jobs_.printText("x", "job", {}, "X").message, "Windows print failed.");
    EXPECT_EQ(jobs_.printDesignJson("{}", "job", {}, "X").message, "Windows design print failed.");
    runner_->answer = [](const RecordingRunner::Call&) {
        ProcessRunner::Result result;
        result.started = true;
        result.timedOut = true;
        return result;
    };
    EXPECT_EQ(jobs_.printText("x", "job", {}, "X").message, "Windows print timed out.");
    EXPECT_EQ(jobs_.printDesignJson("{}", "job", {}, "X").message, "Windows design print timed out.");
    EXPECT_TRUE(tempIsEmpty());
}

TEST_F(PowerShellJobsTest, DesignJobArgumentsAndQrMatrices)
{
    WindowsPrintOptions options;
    options.paperSize = "80mm";
    // Clamped to 80 like the text job's margins. The font size and logo set below have no
    // counterpart among a design job's arguments.
    options.marginRight = 95;
    options.fontSize = 14;
    options.logoEnabled = true;
    // The raw string leaves the backslashes to the JSON parser, which reads the image path as
    // `\\server\share\logo.png`.
    const std::string json = R"({"pageWidth":384,"pageHeight":680,"extra":"kept","elements":[
        {"type":"qrcode","text":"  upi://pay?pa=shop%40bank  ","x":10},
        {"type":"qrcode","text":"   "},
        {"type":"image","imagePath":"\\\\server\\share\\logo.png"},
        {"type":"text","text":"Hello"}]})";
    EXPECT_TRUE(jobs_.printDesignJson(json, "Pelmar Designed Receipt", options, "POS-80").success);
    const auto& call = runner_->calls.at(0);
    const fs::path folder = fs::path(call.arguments[4]).parent_path();
    EXPECT_EQ(folder.filename().string().rfind("pelmar_design_print_", 0), 0u);
    EXPECT_EQ(call.arguments,
              (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File",
                                        (folder / "print_design.ps1").string(), "-PrinterName", "POS-80",
                                        "-DesignPath", (folder / "receipt_design.json").string(), "-JobName",
                                        "Pelmar Designed Receipt", "-PaperSize", "80mm", "-MarginLeft", "12",
                                        "-MarginRight", "80", "-MarginTop", "12", "-MarginBottom", "12"}));
    EXPECT_EQ(call.limit, std::chrono::seconds(25));
    const std::string& written = call.files.at("receipt_design.json");
    const BillingJson design = BillingJson::parse(written);
    // The file must equal its own parse dumped again with an indent of 2, which pins the layout as
    // well as the values.
    EXPECT_EQ(written, design.dump(2));
    EXPECT_EQ(design["extra"], "kept");
    const BillingJson& qr = design["elements"][0];
    EXPECT_EQ(qr["qrQuietZone"], 4);
    const int count = qr["qrModuleCount"].get<int>();
    // Flattens the rows into one list, row by row, with 1 meaning dark, as the decoder takes it
    // together with the side length.
    std::vector<bool> dark;
    for (const auto& row : qr["qrModules"])
        for (const auto& cell : row)
            dark.push_back(cell.get<int>() == 1);
    // Decoding the matrix checks what a scanner would read rather than one exact pattern. The
    // outer spaces are gone and `%40` is left as written.
    EXPECT_EQ(pelmar_test::decodeQrMatrixLevelM(dark, count), "upi://pay?pa=shop%40bank");
    // Text of spaces alone gets no matrix, and the job still succeeds.
    EXPECT_FALSE(design["elements"][1].contains("qrModules"));
    EXPECT_EQ(design["elements"][2]["imagePath"], "");
    EXPECT_EQ(call.files.at("print_design.ps1"), powershell_print_scripts::printDesign());
    EXPECT_TRUE(tempIsEmpty());
}

TEST_F(PowerShellJobsTest, ADesignThatIsNotJsonLeavesNoFolderBehind)
{
    const WindowsPrintResult result = jobs_.printDesignJson("not json", "job", {}, "P");
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("parse error"), std::string::npos) << result.message;
    EXPECT_TRUE(runner_->calls.empty());
    EXPECT_TRUE(tempIsEmpty());
    // Valid JSON of the wrong shape fails too: a list at the top, or an element that is not an
    // object.
    EXPECT_FALSE(jobs_.printDesignJson("[1]", "job", {}, "P").success);
    EXPECT_FALSE(jobs_.printDesignJson(R"({"elements":[3]})", "job", {}, "P").success);
    // 3000 lower-case letters exceed the 2953 bytes that the largest QR code holds at its lowest
    // error correction.
    EXPECT_EQ(jobs_.printDesignJson(R"({"elements":[{"type":"qrcode","text":")" + std::string(3000, 'x') + "\"}]}",
                                    "job", {}, "P")
                  .message,
              "QR text is too long for a QR code.");
    EXPECT_TRUE(tempIsEmpty());
}

// No folder can be made for a job's files (a file holds the temporary
// folder's name): the job fails with its message and a debug line, and no
// script runs; with the name free the same job is sent.
TEST_F(PowerShellJobsTest, AJobWhoseFilesCannotBeWrittenFailsWithItsMessage)
{
    fs::remove_all(temp());
    pelmar_test::writeFile(temp(), "another program's file");
    // Kept as callables so that the same two jobs run twice, first with the folder blocked and
    // then with it free.
    const struct
    {
        const char* name;
        std::function<WindowsPrintResult()> job;
    } jobs[] = {
        {"text", [this] { return jobs_.printText("x", "job", {}, "POS-58"); }},
        {"design", [this] { return jobs_.printDesignJson("{}", "job", {}, "POS-58"); }},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        EXPECT_EQ(job.job(), (WindowsPrintResult{false, "A temporary print folder could not be made."}));
    }
    EXPECT_TRUE(runner_->calls.empty());
    ASSERT_EQ(debug_.size(), 2u);
    EXPECT_EQ(debug_[0], "Windows print failed: A temporary print folder could not be made.");

    // The file must go first, because a directory cannot be created where a regular file has the
    // name.
    fs::remove(temp());
    fs::create_directories(temp());
    for (const auto& job : jobs)
        EXPECT_TRUE(job.job().success) << job.name;
    EXPECT_EQ(runner_->calls.size(), 2u);
}

TEST(PowerShellScripts, TakeEveryValueAsAParameter)
{
    for (const std::string* script : {&powershell_print_scripts::printText(), &powershell_print_scripts::printDesign()}) {
        // PowerShell accepts a script's `param` block only ahead of its other statements, and the
        // named arguments of the jobs bind to it.
        EXPECT_EQ(script->rfind("param(", 0), 0u);
        EXPECT_NE(script->find("Printer not valid: $PrinterName"), std::string::npos);
        EXPECT_NE(script->find("-LiteralPath"), std::string::npos);
    }
    EXPECT_NE(powershell_print_scripts::printText().find("[string]$LogoPath = ''"), std::string::npos);
    EXPECT_NE(powershell_print_scripts::printDesign().find("'PelmarReceipt'"), std::string::npos);
    // One decimal is written even for whole sizes, and 20 is cut to the upper limit of 16.
    EXPECT_EQ(PowerShellPrintJobs::fontSizeArgument(9), "9.0");
    EXPECT_EQ(PowerShellPrintJobs::fontSizeArgument(20), "16.0");
}

} // namespace

} // namespace powershell_print_jobs_test

// A busy shop's backup beside its load: the store's load, one backup of it
// (the text the daily, manual and restore-safety backups share), the
// reading of that file for a restore and the refusal of two damaged copies
// of it (cut by its last byte, and with one byte flipped at 95 %), each with
// its wall time and peak memory, beside two floors: the same number of bytes
// written from one prepared buffer, and simdjson's parse of the file.
//
// Each phase runs in a child process of its own, so its peak memory is its
// own: a phase's peak is the child's highest resident size over the phase,
// less nothing (the loaded store counts in the backup's peak, as it does in
// the program).
//
//   billing_backup_bench [bills]      (default 550000)
//
// The store file of each size is built once and cached (see store_files.h);
// the backup is written into a fresh temporary folder, removed at the end.

#include "services/billing_store/billing_backup_service.h"
#include "utils/atomic_file.h"

#include "store_files.h"

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using namespace pelmar_bench;

namespace {

struct Phase
{
    double milliseconds = 0;
    // Resident when the phase began, and the highest resident size over it.
    double startMiB = 0;
    double peakMiB = 0;
    // What stays resident at the end of the phase, above where it began.
    double heldMiB = 0;
};

// Starts the peak over from the present resident size, where the system
// allows it.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// `prepare` then `measured` in a child process; the child's figures for
// `measured` come back through a pipe.
Phase runInChild(const std::function<void()>& prepare, const std::function<void()>& measured)
{
#if defined(__unix__)
    return figuresFromChild<Phase>([&] {
        prepare();
        const double before = statusMiB("VmRSS");
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        measured();
        Phase phase;
        phase.startMiB = before;
        phase.milliseconds = millisecondsSince(start);
        phase.peakMiB = statusMiB("VmHWM");
        phase.heldMiB = statusMiB("VmRSS") - before;
        return phase;
    });
#else
    prepare();
    const auto start = std::chrono::steady_clock::now();
    measured();
    return {millisecondsSince(start), 0, 0, 0};
#endif
}

void printRow(const char* name, const Phase& phase, const Phase& load, const Phase& reading)
{
    std::printf("| %-44s | %9.0f ms | %5.2fx | %5.2fx | %8.0f MiB | %5.2fx | %5.2fx |\n", name, phase.milliseconds,
                phase.milliseconds / load.milliseconds, phase.milliseconds / reading.milliseconds, phase.peakMiB,
                phase.peakMiB / load.peakMiB, phase.peakMiB / reading.peakMiB);
}

// The reading of a damaged file, which must be refused with a message for
// the user; the message goes to the error output (unbuffered, so nothing of
// the parent's output is written twice by the child).
void refuse(const char* name, const fs::path& file)
{
    try {
        BillingBackupService::previewFile(file).get();
    } catch (const BillingBackupFormatError& error) {
        std::fprintf(stderr, "%s: refused with \"%s\"\n", name, error.what());
        return;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: failed otherwise: %s\n", name, error.what());
        std::exit(1);
    }
    std::fprintf(stderr, "%s: read as a backup\n", name);
    std::exit(1);
}

// A copy of `file` beside it, `spoil`ed.
fs::path damagedCopy(const fs::path& file, const char* name, const std::function<void(const fs::path&)>& spoil)
{
    const fs::path copy = file.parent_path() / name;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    spoil(copy);
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 550'000;
    if (bills <= 0) {
        std::fprintf(stderr, "usage: %s [bills]\n", argv[0]);
        return 1;
    }
    const fs::path store = copiedStoreFile(bills);
    const fs::path output = makeTemporaryFolder("pelmar-backup-bench-");
    BillingBackupService::setTemporaryDirectory(output);
    const auto loadStore = [&] {
        useStoreFolder(store);
        BillingBackupService::setTemporaryDirectory(output);
    };

    const Phase load = runInChild(loadStore, [] { BillingStoreService::load(); });

    BillingStoreSnapshot loaded;
    const Phase backup = runInChild(
        [&] {
            loadStore();
            loaded = BillingStoreService::load();
            // The check of a large store's file runs on after the load; it
            // is let finish so that its reading is not counted as the
            // backup's.
            if (const std::shared_future<void> check = BillingStoreService::fileCheck(); check.valid())
                check.wait();
        },
        [&] {
            const fs::path file = BillingBackupService::createManualBackup(loaded);
            fs::rename(file, output / "backup.json");
        });
    const fs::path file = output / "backup.json";
    const std::uintmax_t bytes = fs::file_size(file);

    const Phase reading = runInChild([] {}, [&] { BillingBackupService::previewFile(file).get(); });

    const fs::path cut =
        damagedCopy(file, "cut.json", [&](const fs::path& copy) { fs::resize_file(copy, bytes - 1); });
    const Phase cutRefusal = runInChild([] {}, [&] { refuse("cut by its last byte", cut); });
    fs::remove(cut);
    const std::uintmax_t flippedAt = bytes / 100 * 95;
    const fs::path flipped = damagedCopy(file, "flipped.json", [&](const fs::path& copy) {
        std::fstream text(copy, std::ios::in | std::ios::out | std::ios::binary);
        text.seekg(std::streamoff(flippedAt));
        const char byte = char(text.get() ^ 0xff);
        text.seekp(std::streamoff(flippedAt));
        text.put(byte);
    });
    const Phase flipRefusal = runInChild([] {}, [&] { refuse("one byte flipped at 95 %", flipped); });
    fs::remove(flipped);

    const Phase writeFloor = runInChild([] {}, [&] {
        const std::string buffer(bytes, ' ');
        atomic_file::writeFileAtomically(output / "floor.json", buffer);
    });
    fs::remove(output / "floor.json");

    const Phase parseFloor = runInChild([] {}, [&] {
        simdjson::dom::parser parser;
        simdjson::padded_string text;
        if (simdjson::padded_string::load(file.string()).get(text) != simdjson::SUCCESS)
            std::exit(1);
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS)
            std::exit(1);
    });

    std::printf("%d bills, backup file %.0f MiB; the load added %.0f MiB; resident with the store loaded (and its "
                "file checked) before the backup: %.0f MiB\n\n",
                bills, double(bytes) / (1024.0 * 1024.0), load.heldMiB, backup.startMiB);
    std::printf("| %-44s | %12s | %6s | %6s | %12s | %6s | %6s |\n", "phase", "wall", "/load", "/read", "peak",
                "/load", "/read");
    const std::string wide(46, '-');
    const std::string figure(14, '-');
    const std::string ratio(8, '-');
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", wide.c_str(), figure.c_str(), ratio.c_str(), ratio.c_str(),
                figure.c_str(), ratio.c_str(), ratio.c_str());
    printRow("load of the store", load, load, reading);
    printRow("one backup (createManualBackup)", backup, load, reading);
    printRow("its reading (previewFile)", reading, load, reading);
    printRow("refused: cut by its last byte", cutRefusal, load, reading);
    printRow("refused: one byte flipped at 95 %", flipRefusal, load, reading);
    printRow("floor: the same bytes from one buffer", writeFloor, load, reading);
    printRow("floor: simdjson parse of the file", parseFloor, load, reading);
    std::printf("\nbackup peak / resident with the store loaded: %.2fx (goal <= 1.5x)\n",
                backup.peakMiB / backup.startMiB);
    std::printf("backup time / load: %.2fx (goal <= 3x)\n", backup.milliseconds / load.milliseconds);
    std::printf("reading time / load: %.2fx (goal <= 3x)\n", reading.milliseconds / load.milliseconds);
    std::printf("reading peak / load peak: %.2fx (goal <= 2x)\n", reading.peakMiB / load.peakMiB);
    // A damaged file costs at most the reading of a whole one, noise aside.
    for (const auto& [name, refusal] : {std::pair{"cut", cutRefusal}, std::pair{"flipped", flipRefusal}})
        std::printf("refusal (%s) time / reading: %.2fx, peak / reading: %.2fx (goal <= 1.1x each)\n", name,
                    refusal.milliseconds / reading.milliseconds, refusal.peakMiB / reading.peakMiB);

    fs::remove_all(output);
    fs::remove_all(store);
    return 0;
}

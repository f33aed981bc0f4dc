// Files and answers that someone else wrote: nested too deeply, far too wide,
// planted links and leftovers of killed writes. Each is refused the way any
// unreadable input is, or read in full; nothing stored is lost and no file
// of the program is readable by other users.

#include "services/app_start_up.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/billing_store_folder.h"
#include "utils/atomic_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <set>

namespace hostile_files_test {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

namespace {

// Gives `depth` brackets, the number 1 and the closing brackets, so a depth of 2 gives [[1]] and
// the length is 2 * depth + 1. The text is well-formed JSON, which leaves its depth as the one
// reason a parser has to refuse it.
std::string deepArrays(std::size_t depth)
{
    return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// A typed backup whose data holds one product and, beside the lists, an
// object of `keys` members.
std::string wideBackup(std::size_t keys)
{
    std::string wide = "{";
    // A size hint, not a limit: with the comma, a member with a six-digit index takes 21
    // characters, so a million keys come to about 20.8 million and the string still grows past the
    // reservation.
    wide.reserve(keys * 20);
    for (std::size_t i = 0; i < keys; ++i) {
        // The comma goes before each member but the first, so 0 keys give {} and 2 keys give
        // {"extra0":0,"extra1":1}.
        if (i)
            wide += ',';
        wide += "\"extra" + std::to_string(i) + "\":" + std::to_string(i);
    }
    wide += '}';
    // The raw text leaves both the data object and the root open; the two braces at the end close
    // them after the wide object.
    return R"({"type": "pelmar_billing_backup", "version": 1, "source": "manual", "data": {"products": [{"id": "p1", "name": "Tea"}], "bills": [{"id": "b1", "billNumber": 4}], "wide": )"
           + wide + "}}";
}

#ifndef _WIN32
// Uses lstat, so a link is judged by itself and not by the file it points to. A path that cannot
// be examined gives 07777, a value the 0777 mask below cannot produce, so a missing file fails the
// comparison instead of passing for a private one.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 07777;
    return info.st_mode & 0777;
}

#endif

// Lists one level of the folder, hidden names and links included. The sorted set lets a test
// compare the whole content at once, whatever order the file system gives the entries in.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

#ifndef _WIN32
// The number of a process that has ended.
long long endedProcess()
{
    // The child leaves by _exit, which skips exit handlers and does not flush the output buffers
    // it shares a copy of with the test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // The wait is needed, not just tidy: until its parent collects it, an ended child stays in the
    // process table and its number still looks taken.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
#endif

// Gives each test a billing store folder of its own and points the backup service's documents and
// temporary folders inside it. These settings, like the test hooks, belong to the whole process
// and not to the fixture, so SetUp sets the folders anew and TearDown empties the hooks.
class HostileFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The documents folder is named here but not made: the folder mode test relies on the
        // first backup creating it.
        BillingBackupService::setDocumentsDirectory(dir_.file("documents"));
        BillingBackupService::setTemporaryDirectory(dir_.file("shared-tmp"));
        // Made in advance because it stands for a folder that was there before the program, shared
        // with others.
        fs::create_directories(dir_.file("shared-tmp"));
    }

    void TearDown() override
    {
        // Emptied here and not at the end of a test, so that it happens after a failed assertion
        // or an exception too. A source left behind would hand later tests its fixed suffixes, and
        // the one in the planted link test refers to a local vector that is gone by then.
        atomic_file::detail::setTemporarySuffixSourceForTesting({});
        billing_backup_service::detail::setClockForTesting({});
    }

    // Must stay declared before dir_, which is bound from it; members are initialized in the order
    // of their declaration.
    pelmar_test::BillingStoreFolder folder_;
    const TempDir& dir_ = folder_.dir();
};

} // namespace

// ---- nesting and width ---------------------------------------------------------

TEST_F(HostileFilesTest, ABackupNestedTooDeeplyIsRefusedInItsPreview)
{
    // The deep value stands where a product's id belongs, inside a correct backup frame, so the
    // type check alone cannot be what refuses it.
    const std::string deep = R"({"type": "pelmar_billing_backup", "data": {"products": [{"id": )" + deepArrays(100'000)
                             + "}]}}";
    EXPECT_THROW(BillingBackupService::previewRaw(deep, "deep.json"), BillingBackupFormatError);

    // Above 8 MiB the preview runs on a worker thread, where a stack overflow
    // would end the whole program.
    const fs::path large = dir_.file("large.json");
    // 2 * 4,300,000 + 1 is 8,600,001 bytes, just over the 8,388,608 of 8 MiB.
    writeFile(large, deepArrays(4'300'000));
    // Holds the test to its premise: if the limit for background parsing is raised above this
    // file's size, the test stops here instead of passing without the worker thread.
    ASSERT_TRUE(billing_backup_service::detail::parsesInBackground(fs::file_size(large)));
    auto preview = BillingBackupService::previewFile(large);
    // The refusal is expected from get(), so the error has to be carried from the worker to the
    // thread that asks for the result.
    EXPECT_THROW(preview.get(), BillingBackupFormatError);
}

TEST_F(HostileFilesTest, ABackupHoldingAnObjectOfAMillionKeysIsReadWhole)
{
    const fs::path file = dir_.file("wide.json");
    writeFile(file, wideBackup(1'000'000));
    const BillingBackupPreview preview = BillingBackupService::previewFile(file).get();
    // The counts come from the two lists; the million members of the wide object beside them must
    // neither add to the counts nor make the read fail.
    EXPECT_EQ(preview.summary.products, 1);
    EXPECT_EQ(preview.summary.bills, 1);
    EXPECT_EQ(preview.source, "manual");
}

TEST_F(HostileFilesTest, ALegacyStoreNestedTooDeeplyIsKeptAndBillingOpens)
{
    const std::string legacy = R"({"bills": [{"id": )" + deepArrays(100'000) + "}]}";
    // Stored before the first load, which is where the old store's text is looked for and taken
    // over.
    EXPECT_TRUE(PreferenceStore::instance()->setString(BillingStoreService::kLegacyStoreKey, legacy));

    const BillingStoreSnapshot loaded = BillingStoreService::load();
    EXPECT_FALSE(loaded.hasBusinessData());
    // The text it could not read is kept as it was, and every later start
    // opens the same way.
    EXPECT_EQ(PreferenceStore::instance()->getString(BillingStoreService::kLegacyStoreBackupKey), legacy);
    // Drops the open store, so that the next load goes through the opening steps again as a new
    // start would.
    billing_store_service::detail::resetForTesting();
    EXPECT_NO_THROW(BillingStoreService::load());
    // Saving shows that the store is open for work and not merely readable after the failed
    // takeover.
    EXPECT_NO_THROW(BillingStoreService::save(loaded));
}

// An unreadable preference file counts as empty, so the first write would replace the sole copy of
// its text. The test reads first, then writes, and looks for the old text in a file beside the new
// one.
TEST_F(HostileFilesTest, APreferenceFileNestedTooDeeplyIsCopiedAsideBeforeTheFirstWrite)
{
    const fs::path file = dir_.file("prefs") / "shared_preferences.json";
    fs::create_directories(file.parent_path());
    const std::string deep = R"({"flutter.billingSlotNames": )" + deepArrays(100'000) + "}";
    writeFile(file, deep);

    EXPECT_EQ(app_start_up::readPreferenceFile(file.string()), BillingJson::object());
    PreferenceStore store(file.string());
    EXPECT_TRUE(store.keys().empty());
    ASSERT_TRUE(store.setString("storeName", "Asha Tiffins"));

    // The end of the copy's name varies, so it is found by its beginning.
    std::string copy;
    for (const auto& name : namesIn(file.parent_path()))
        if (name.starts_with("shared_preferences.json.corrupt-"))
            copy = name;
    // Has to stop the test: with an empty name, the path below would be the folder itself.
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(readFile(file.parent_path() / copy), deep);
    // A second store object reads the file anew, so the value is known to have reached the disk
    // and not just the first object's memory.
    EXPECT_EQ(PreferenceStore(file.string()).getString("storeName"), "Asha Tiffins");
}

// ---- file modes -------------------------------------------------------------------

#ifndef _WIN32
// File modes, links and process ids of other programs are POSIX matters.
TEST_F(HostileFilesTest, TheDatabaseAndItsLogFilesAreTheOwnersAlone)
{
    // With this mask a file made with the usual 0666 ends as 0644, readable by others. The 0600
    // expected below must therefore come from the program and not from a strict mask in the
    // environment running the tests.
    const mode_t previous = ::umask(022);
    BillingStoreService::save(BillingStoreSnapshot::empty());
    ::umask(previous);
    const fs::path database = dir_.file(std::string(BillingStoreService::kDatabaseFileName));
    // The store is left open on purpose: SQLite removes the -wal and -shm files when the last
    // connection closes cleanly.
    for (const fs::path& file : {database, fs::path(database.string() + "-wal"), fs::path(database.string() + "-shm")}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(modeOf(file), 0600u);
    }
}

TEST_F(HostileFilesTest, FoldersTheProgramCreatesAreTheOwnersAlone)
{
    const mode_t previous = ::umask(022);
    const fs::path data = dir_.file("local") / "Pelmar Billing" / "databases";
    atomic_file::createPrivateDirectories(data);
    PreferenceStore store((dir_.file("roaming") / "Pelmar" / "Pelmar Billing" / "shared_preferences.json").string());
    // The result is kept and asserted further down, since a failed ASSERT returns at once and
    // would leave the changed mask to the tests that follow.
    const bool written = store.setString("storeName", "Asha Tiffins");
    const fs::path backup = BillingBackupService::createRestoreSafetyBackup(BillingStoreSnapshot::empty());
    ::umask(previous);

    ASSERT_TRUE(written);
    // Names the folders in between as well as the last ones: each level the program had to make
    // must be private, not just the one that holds the file.
    for (const fs::path& folder :
         {dir_.file("local"), dir_.file("local") / "Pelmar Billing", data, dir_.file("roaming") / "Pelmar",
          dir_.file("roaming") / "Pelmar" / "Pelmar Billing", dir_.file("documents"), backup.parent_path()}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(modeOf(folder), 0700u);
    }
    EXPECT_EQ(modeOf(dir_.file("roaming") / "Pelmar" / "Pelmar Billing" / "shared_preferences.json"), 0600u);
    EXPECT_EQ(modeOf(backup), 0600u);
    // A folder that was there already keeps its rights.
    fs::permissions(dir_.file("shared-tmp"), fs::perms(0755));
    // The folder was made in SetUp and set to 0755 above; a call that tightened it to 0700 would
    // take a shared folder from its other users.
    atomic_file::createPrivateDirectories(dir_.file("shared-tmp"));
    EXPECT_EQ(modeOf(dir_.file("shared-tmp")), 0755u);
}

// ---- the atomic writer in a shared folder --------------------------------------------

TEST_F(HostileFilesTest, APlantedLinkUnderTheTemporaryNameIsNeverFollowed)
{
    const fs::path shared = dir_.file("shared-tmp");
    const fs::path victim = dir_.file("victim.txt");
    writeFile(victim, "the other user's file");
    const fs::path target = shared / "pelmar_billing_backup_20250131_142530.json";
    // Spells the writer's temporary name: a dot, the target's name, ".tmp-", this process's number
    // and then a suffix. If the writer's naming changes, this must follow, or the link no longer
    // stands in its way.
    const std::string planted = ".pelmar_billing_backup_20250131_142530.json.tmp-" + std::to_string(::getpid());
    fs::create_symlink(victim, shared / (planted + "-0000000000000000"));

    // The first suffix meets the planted link and the second is free, so the write succeeds at its
    // second try.
    std::vector<std::string> suffixes = {"0000000000000000", "1111111111111111"};
    atomic_file::detail::setTemporarySuffixSourceForTesting([&] {
        std::string next = suffixes.front();
        // The last suffix is kept and repeated, so the list never runs empty however often the
        // writer asks.
        if (suffixes.size() > 1)
            suffixes.erase(suffixes.begin());
        return next;
    });
    atomic_file::writeFileAtomically(target, "backup");

    EXPECT_EQ(readFile(victim), "the other user's file");
    EXPECT_EQ(readFile(target), "backup");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_TRUE(fs::is_symlink(shared / (planted + "-0000000000000000")));
    EXPECT_FALSE(fs::exists(shared / (planted + "-1111111111111111")));

    // A name taken at every try fails the write; the file there stays as it
    // was and the target is untouched.
    atomic_file::detail::setTemporarySuffixSourceForTesting([] { return std::string("0000000000000000"); });
    // Every try now meets the link, so this also shows that the writer gives up after a limited
    // number of tries instead of looping.
    EXPECT_THROW(atomic_file::writeFileAtomically(target, "other"), fs::filesystem_error);
    EXPECT_EQ(readFile(victim), "the other user's file");
    EXPECT_EQ(readFile(target), "backup");
}

// A move that must not replace anything leaves whatever is under the name
// alone, a link that leads nowhere too, and moves onto a free name only.
TEST_F(HostileFilesTest, AMoveThatMustNotReplaceLeavesWhatIsUnderTheNameAlone)
{
    const fs::path victim = dir_.file("victim.txt");
    const struct
    {
        const char* name;
        // Puts the row's obstacle under the name the move is aimed at.
        std::function<void(const fs::path& to)> lay;
    } taken[] = {
        {"a file", [](const fs::path& to) { writeFile(to, "an earlier copy"); }},
        {"a folder", [](const fs::path& to) { fs::create_directory(to); }},
        {"a link to a file", [&](const fs::path& to) { fs::create_symlink(victim, to); }},
        {"a link that leads nowhere", [&](const fs::path& to) { fs::create_symlink(dir_.file("gone"), to); }},
    };
    for (const auto& row : taken) {
        SCOPED_TRACE(row.name);
        const fs::path from = dir_.file("moving.db");
        const fs::path to = dir_.file("kept.db");
        // Clears the row before. For a link, remove_all deletes the link and not what it leads to,
        // and it takes a folder as well as a file.
        fs::remove_all(to);
        writeFile(victim, "the other user's file");
        writeFile(from, "the store");
        row.lay(to);
        // symlink_status does not follow links, so a link that leads nowhere is seen as a link and
        // not as nothing there.
        const fs::file_type before = fs::symlink_status(to).type();
        try {
            atomic_file::renameDurablyWithoutReplacing(from, to);
            ADD_FAILURE() << "moved onto a taken name";
        } catch (const fs::filesystem_error& error) {
            // The code is checked because a move can fail for other reasons, which would leave the
            // files alone just the same.
            EXPECT_EQ(error.code(), std::errc::file_exists);
        }
        EXPECT_EQ(readFile(from), "the store");
        EXPECT_EQ(fs::symlink_status(to).type(), before);
        EXPECT_EQ(readFile(victim), "the other user's file");
    }
    // The last row left its link here, while moving.db still holds the store because each move was
    // refused. With the name cleared, the same move must go through.
    fs::remove_all(dir_.file("kept.db"));
    atomic_file::renameDurablyWithoutReplacing(dir_.file("moving.db"), dir_.file("kept.db"));
    EXPECT_EQ(readFile(dir_.file("kept.db")), "the store");
    EXPECT_FALSE(fs::exists(dir_.file("moving.db")));
}

// A leftover's name carries the number of the process that wrote it, and that decides its fate:
// the same kind of name goes if the process has ended and stays if it runs.
TEST_F(HostileFilesTest, TemporaryFilesOfKilledWritesAreRemovedAtTheNextStart)
{
    const fs::path folder = dir_.file("data");
    fs::create_directories(folder);
    const std::string ended = std::to_string(endedProcess());
    const std::string mine = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    // The suffixes differ in length, 16 digits and 1, and both must be recognized.
    const std::vector<std::string> stale = {
        ".pelmar_billing.db.json.tmp-" + ended + "-0123456789abcdef",
        ".shared_preferences.json.tmp-" + ended + "-7",
    };
    const std::vector<std::string> kept = {
        ".shared_preferences.json.tmp-" + mine + "-0123456789abcdef",   // this process is writing it
        ".shared_preferences.json.tmp-" + parent + "-0123456789abcdef", // a process that runs
        "shared_preferences.json",
        "notes.tmp-" + ended + "-1",                                     // not a hidden name of ours
        ".notes.tmp-" + ended + "-xyz",
        "shared_preferences.json.corrupt-2025-01-31T142530123",
    };
    for (const auto& name : stale)
        writeFile(folder / name, std::string(1000, 'x'));
    for (const auto& name : kept)
        writeFile(folder / name, "keep");
    // Apart from being a link, this has the form of a leftover from an ended process, with a
    // suffix that is accepted in the shared folder below. It must stay all the same.
    const std::string link = ".link.json.tmp-" + ended + "-abc";
    fs::create_symlink(dir_.file("elsewhere"), folder / link);

    EXPECT_EQ(atomic_file::removeStaleTemporaryFiles(folder), stale.size());
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(link);
    EXPECT_EQ(namesIn(folder), expected);

    // In a folder shared with other programs only the backups' leftovers go.
    const fs::path shared = dir_.file("shared-tmp");
    writeFile(shared / (".pelmar_billing_backup_20250131_142530.json.tmp-" + ended + "-abc"), "x");
    writeFile(shared / (".other_program.json.tmp-" + ended + "-abc"), "x");
    // The prefix is given without the leading dot of the hidden names it selects.
    EXPECT_EQ(atomic_file::removeStaleTemporaryFiles(shared, "pelmar_billing_backup_"), 1u);
    EXPECT_EQ(namesIn(shared), std::set<std::string>{".other_program.json.tmp-" + ended + "-abc"});
}
#endif

// With the clock standing still, all three backups ask for the same name; the second and third
// must get _2 and _3 instead of replacing the first.
TEST_F(HostileFilesTest, RestoreSafetyBackupsOfOneSecondKeepNamesOfTheirOwn)
{
    billing_backup_service::detail::setClockForTesting([] { return BillingDateTime::local(2025, 1, 31, 14, 25, 30); });
    // One bill here and two in the next, so the previews at the end can tell which content each
    // file holds.
    const BillingStoreSnapshot first = BillingStoreSnapshot::fromJson(BillingJson::parse(R"({"bills": [{"id": "a"}]})"));
    const BillingStoreSnapshot second = BillingStoreSnapshot::fromJson(BillingJson::parse(R"({"bills": [{"id": "b"}, {"id": "c"}]})"));

    const fs::path a = BillingBackupService::createRestoreSafetyBackup(first);
    const fs::path b = BillingBackupService::createRestoreSafetyBackup(second);
    // The same content as the first backup still gets a file of its own.
    const fs::path c = BillingBackupService::createRestoreSafetyBackup(first);

    EXPECT_EQ(a.filename(), "pelmar_restore_safety_20250131_142530.json");
    EXPECT_EQ(b.filename(), "pelmar_restore_safety_20250131_142530_2.json");
    EXPECT_EQ(c.filename(), "pelmar_restore_safety_20250131_142530_3.json");
    // Read after all three are written, so a later backup that had overwritten the first would
    // show here.
    EXPECT_EQ(BillingBackupService::previewFile(a).get().summary.bills, 1);
    EXPECT_EQ(BillingBackupService::previewFile(b).get().summary.bills, 2);
}

} // namespace hostile_files_test

/*
 * Checks the key-value store against real SQLite files in a temporary folder. A write changes the
 * copy in memory at once and reaches the database on CommitFrame, Save or Close. The tests
 * therefore look from two sides: through Prefs, reopened when the disk has to answer, and through
 * RawDb, a separate connection. Later tests bring in locks, odd rows, damaged files, unwritable
 * folders, a full disk and a killed process. A problem with the file is expected to be logged once
 * while the store goes on working, in memory or on a fresh file.
 */
#include "platform/storage/prefs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/temp_dir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// Replaces the whole content; binary mode and the explicit length keep NUL bytes and line ends as
// they are.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The iterator gives entries in no fixed order, so the result is sorted to make indexes into it
// repeatable. The prefix is compared with the file name only, not with the folder.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// A second, independent connection, to see what has really reached the database.
class RawDb {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. With SQLITE_OPEN_READONLY the file must already exist.
    explicit RawDb(const fs::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, flags, nullptr), SQLITE_OK);
        // Waits up to two seconds for a lock held by the store instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
    }
    ~RawDb() { sqlite3_close_v2(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Returns the first column of the first row, or -1 when there is no row, so a missing key
    // shows up as a wrong value. Expected results must therefore not be -1.
    std::int64_t Int(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        std::int64_t v = -1;
        if (s && sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    }

private:
    sqlite3* db = nullptr;
};

class PrefsTest : public ::testing::Test {
protected:
    // Prefs is one store for the whole process. Closing it on both sides of a test keeps values
    // and an open file from passing into the next one.
    void SetUp() override { Prefs::Close(); }
    void TearDown() override { Prefs::Close(); }
    // Drops the copy in memory and loads from disk, so reads after this prove what was stored. The
    // ASSERT leaves only this function; the calling test carries on.
    void Reopen() {
        Prefs::Close();
        Prefs::Open(db);
        ASSERT_TRUE(Prefs::IsOpen());
    }

    TempDir dir{"prefs"};
    // Built from dir, so it has to stay declared after it. The file does not exist until a test
    // opens or writes it.
    fs::path db = dir / "prefs.sqlite";
};

// Bit-exact float comparison: NaN equals NaN, -0 differs from 0.
bool SameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(PrefsTest, EveryKindRoundTripsExactlyThroughTheDatabase) {
    const std::vector<std::pair<std::string, std::int32_t>> ints = {
        {"Zero", 0},
        {"Minus", -1},
        {"Min", std::numeric_limits<std::int32_t>::min()},
        {"Max", std::numeric_limits<std::int32_t>::max()},
        {"Song12", 1}};
    // These values are easily lost on the way: the sign of zero, the smallest denormal, infinity
    // and NaN. SQLite turns a bound NaN into NULL, so a plain REAL value would not bring it back.
    const std::vector<std::pair<std::string, float>> floats = {
        {"F0", 0.f},          {"FNegZero", -0.f},      {"Sensitive", 2.5925925f}, {"SoundVolume", -10.f},
        {"FMax", FLT_MAX},    {"FTiny", FLT_TRUE_MIN}, {"FInf", -INFINITY},       {"FNaN", NAN},
        {"FThird", 1.f / 3.f}};
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Empty", ""},
        {"LastDayPlay", "2024-02-29"},
        {"Unicode", "\xC3\xA9t\xC3\xA9 \xE2\x99\xAA"},
        {"WithNul", std::string("a\0b", 3)},
        {"Long", std::string(100000, 'x')}};
    // Keys are data too: quotes and SQL must be stored as plain text.
    const std::vector<std::string> oddKeys = {"",      "it's",          "Robert'); DROP TABLE prefs;--",
                                              "\"q\"", "k\xE2\x99\xAA", std::string("nul\0key", 7)};

    Prefs::Open(db);
    ASSERT_TRUE(Prefs::IsOpen());
    for (const auto& [k, v] : ints) Prefs::SetInt(k, v);
    for (const auto& [k, v] : floats) Prefs::SetFloat(k, v);
    for (const auto& [k, v] : strings) Prefs::SetString(k, v);
    // Each odd key gets its own number, from 100 to 105, so two keys that were cut or merged into
    // one would show a wrong value.
    for (std::size_t i = 0; i < oddKeys.size(); ++i)
        Prefs::SetInt(oddKeys[i], static_cast<std::int32_t>(i) + 100);

    // The first pass reads what was just set, and the Reopen at its end makes the second pass read
    // from the database. The defaults differ from the stored values, so a lost key cannot pass by
    // chance.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
        for (const auto& [k, v] : ints) EXPECT_EQ(Prefs::GetInt(k, 7), v) << k;
        for (const auto& [k, v] : floats)
            EXPECT_TRUE(SameFloat(Prefs::GetFloat(k, 7.f), v))
                << k << ": " << Prefs::GetFloat(k) << " vs " << v;
        for (const auto& [k, v] : strings) EXPECT_EQ(Prefs::GetString(k, "default"), v) << k;
        for (std::size_t i = 0; i < oddKeys.size(); ++i)
            EXPECT_EQ(Prefs::GetInt(oddKeys[i]), static_cast<std::int32_t>(i) + 100) << oddKeys[i];
        Reopen();
    }
    RawDb raw(db);
    // 5 ints, 9 floats, 5 strings and 6 odd keys make 25 rows. One more or one less would mean a
    // key was split or overwritten.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM prefs"),
              static_cast<std::int64_t>(ints.size() + floats.size() + strings.size() + oddKeys.size()));
}

TEST_F(PrefsTest, AbsentKeysAndKindMismatchesReadTheDefault) {
    Prefs::Open(db);
    EXPECT_EQ(Prefs::GetInt("Coins"), 0);
    EXPECT_EQ(Prefs::GetFloat("Sensitive"), 0.f);
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "");
    EXPECT_EQ(Prefs::GetInt("Coins", -5), -5);
    EXPECT_FALSE(Prefs::HasKey("Coins"));

    Prefs::SetInt("I", 5);
    Prefs::SetFloat("F", 2.5f);
    // Text that looks like a number must still not be readable as one.
    Prefs::SetString("S", "7");
    // The kind has to survive the trip to disk as well, so the same mismatches are tried again
    // after reopening.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
        EXPECT_EQ(Prefs::GetFloat("I", -1.f), -1.f);
        EXPECT_EQ(Prefs::GetString("I", "d"), "d");
        EXPECT_EQ(Prefs::GetInt("F", -1), -1);
        EXPECT_EQ(Prefs::GetString("F", "d"), "d");
        EXPECT_EQ(Prefs::GetInt("S", -1), -1);
        EXPECT_EQ(Prefs::GetFloat("S", -1.f), -1.f);
        EXPECT_TRUE(Prefs::HasKey("I") && Prefs::HasKey("F") && Prefs::HasKey("S"));
        Reopen();
    }

    // Writing another kind replaces the key's kind, also on disk.
    Prefs::SetFloat("I", 0.5f);
    // Reopening proves that the stored row changed its kind too, and not only the entry in memory.
    Reopen();
    EXPECT_EQ(Prefs::GetInt("I", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("I"), 0.5f);
}

TEST_F(PrefsTest, OverwritesAndCloseWithoutCommitPersist) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 10);
    Prefs::CommitFrame();
    Prefs::SetInt("Coins", 250);
    Prefs::SetString("LastDayPlay", "x");
    // No CommitFrame: closing commits.
    Reopen();
    EXPECT_EQ(Prefs::GetInt("Coins"), 250);
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "x");
}

TEST_F(PrefsTest, AFrameIsOneTransactionAndIsInvisibleUntilCommitted) {
    Prefs::Open(db);
    Prefs::SetInt("Old", 1);
    Prefs::CommitFrame();
    // Opened after the first commit, since a read-only connection cannot create the file and the
    // table has to be there.
    RawDb raw(db, SQLITE_OPEN_READONLY);
    // The counter is compared with this starting value, so commits made while opening or by the
    // first frame do not matter.
    const std::uint64_t before = Prefs::CommittedTransactions();

    for (int i = 0; i < 200; ++i) Prefs::SetInt("Song" + std::to_string(i), 1);
    Prefs::SetFloat("Sensitive", 2.1f);
    Prefs::DeleteKey("Old");
    EXPECT_TRUE(Prefs::HasPendingWrites());
    // The only row is still Old, although it has already been deleted in memory.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM prefs"), 1)
        << "writes reached the database before the frame ended";

    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::CommittedTransactions(), before + 1);
    EXPECT_FALSE(Prefs::HasPendingWrites());
    // 200 songs and Sensitive make 201, with Old gone in the same transaction.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM prefs"), 201);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM prefs WHERE key = 'Old'"), 0);

    // Frames without changes commit nothing, and writing a value a key already holds is no change.
    Prefs::CommitFrame();
    Prefs::SetInt("Song3", 1);
    Prefs::SetFloat("Sensitive", 2.1f);
    Prefs::DeleteKey("NeverThere");
    Prefs::CommitFrame();
    // None of the three calls changed anything: two wrote the value already held and one deleted a
    // key that was not there. The count therefore stays at one above the start.
    EXPECT_EQ(Prefs::CommittedTransactions(), before + 1);

    // Song3 goes from 1 to 0, a real change, so this frame does cost a transaction.
    Prefs::SetInt("Song3", 0);
    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::CommittedTransactions(), before + 2);
    EXPECT_EQ(raw.Int("SELECT value FROM prefs WHERE key = 'Song3'"), 0);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::Open(db);
    Prefs::SetInt("A", 1);
    Prefs::SetInt("B", 2);
    Prefs::SetString("C", "c");
    Prefs::CommitFrame();

    Prefs::DeleteKey("B");
    EXPECT_FALSE(Prefs::HasKey("B"));
    // A deleted key reads as absent right away, before the deletion has been committed.
    EXPECT_EQ(Prefs::GetInt("B", -1), -1);
    // Deleted and written again in the same frame: the write wins.
    Prefs::DeleteKey("C");
    Prefs::SetString("C", "again");
    Reopen();
    EXPECT_TRUE(Prefs::HasKey("A"));
    EXPECT_FALSE(Prefs::HasKey("B"));
    EXPECT_EQ(Prefs::GetString("C"), "again");

    // Erase everything, then write in the same frame: only the later write survives.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("A"));
    Prefs::SetInt("IsStart", 1);
    // Taken with the erase and the write both still pending, to show that they go out together in
    // one transaction. Split in two, a crash between them could leave an empty profile.
    const std::uint64_t before = Prefs::CommittedTransactions();
    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::CommittedTransactions(), before + 1);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("IsStart"), 1);
    EXPECT_FALSE(Prefs::HasKey("A") || Prefs::HasKey("C"));

    // An erase that is never followed by a frame still reaches the disk on close.
    Prefs::DeleteAll();
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("IsStart"));
    RawDb raw(db, SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM prefs"), 0);
}

TEST_F(PrefsTest, SaveCheckpointsIntoTheDatabaseFile) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 60);
    Prefs::Save();
    EXPECT_FALSE(Prefs::HasPendingWrites());
    // The main file alone, without its write-ahead log, must already hold the value.
    const fs::path copy = dir / "copy.sqlite";
    // Copied while the store is still open, because closing it could move the log into the main
    // file and hide a Save that did not.
    fs::copy_file(db, copy);
    RawDb raw(copy, SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.Int("SELECT value FROM prefs WHERE key = 'Coins'"), 60);
}

TEST_F(PrefsTest, WithoutADatabaseItWorksInMemoryAndLogsNothing) {
    LogCapture log;
    EXPECT_FALSE(Prefs::IsOpen());
    Prefs::SetInt("Coins", 3);
    Prefs::SetFloat("Sensitive", 2.1f);
    Prefs::SetString("LastDayPlay", "d");
    Prefs::CommitFrame();
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("Coins"), 3);
    EXPECT_EQ(Prefs::GetFloat("Sensitive"), 2.1f);
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "d");
    EXPECT_EQ(Prefs::GetFloat("Coins", 9.f), 9.f);
    Prefs::DeleteKey("Coins");
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Sensitive"));
    // With no database there is nothing for a write to wait for, so neither pending changes nor
    // transactions are counted.
    EXPECT_FALSE(Prefs::HasPendingWrites());
    EXPECT_EQ(Prefs::CommittedTransactions(), 0u);
    // The message after << is evaluated only when the check fails, that is when a first line
    // exists, so front is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(PrefsTest, ResetListClosesTheStoreAfterCommitting) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 42);
    ResetList::ResetAll();
    EXPECT_FALSE(Prefs::IsOpen());
    // The reset clears the memory as well; the value comes back only once the file is opened
    // again.
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    Prefs::Open(db);
    EXPECT_EQ(Prefs::GetInt("Coins"), 42);
}

TEST_F(PrefsTest, AFailedCommitKeepsTheChangesAndRetries) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 1);
    Prefs::CommitFrame();

    RawDb other(db);
    // An immediate transaction takes the write lock at once without changing a row, so the commits
    // below fail while reads go on.
    other.Exec("BEGIN IMMEDIATE");  // holds the write lock, like a second copy of the game would
    LogCapture log;
    Prefs::SetInt("Coins", 2);
    Prefs::CommitFrame();
    // The second attempt fails in the same way and is there to show that the message is not
    // repeated.
    Prefs::CommitFrame();
    EXPECT_TRUE(Prefs::HasPendingWrites());
    EXPECT_EQ(Prefs::GetInt("Coins"), 2);
    EXPECT_EQ(log.Count("cannot write"), 1) << "a failing store should be reported once, not every frame";

    // Ends the empty transaction and frees the lock. The next frame has no new writes and still
    // has to store the 2 kept from before.
    other.Exec("COMMIT");
    Prefs::CommitFrame();
    EXPECT_FALSE(Prefs::HasPendingWrites());
    EXPECT_EQ(other.Int("SELECT value FROM prefs WHERE key = 'Coins'"), 2);
}

TEST_F(PrefsTest, RowsOfUnknownKindAreSkippedWithAWarning) {
    Prefs::Open(db);
    Prefs::SetInt("Good", 1);
    // The rows below are added behind the store's back, so it must be closed first and load them
    // on the next Open.
    Prefs::Close();
    {
        RawDb raw(db);
        raw.Exec(
            "INSERT INTO prefs VALUES ('Kind7', 7, 1), ('IntAsText', 0, 'one'), ('Huge', 0, 1099511627776),"
            " ('FloatAsText', 1, 'x'), ('Wide', 1, 0.1)");
    }
    LogCapture log;
    Prefs::Open(db);
    ASSERT_TRUE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::GetInt("Good"), 1);
    // The column holds 0.1 as a double, which is narrowed to the nearest float instead of being
    // refused.
    EXPECT_EQ(Prefs::GetFloat("Wide"), 0.1f);
    // Kind 7 is not known, two rows hold text under a number's kind, and 1099511627776 is 2 to the
    // 40th, too large for 32 bits. These are the 4 in the warning, which comes once for the whole
    // load.
    for (const char* k : {"Kind7", "IntAsText", "Huge", "FloatAsText"}) EXPECT_FALSE(Prefs::HasKey(k)) << k;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("ignored 4 stored values"));
}

// Ways a file can fail to be our store. Each must be moved aside intact and replaced by a fresh one.
struct Damage {
    const char* name;
    // Must leave the file on disk with no connection open, because the test reads its bytes and
    // then opens it as the store.
    void (*make)(const fs::path& db);
};

// A fixed pattern of 10000 bytes, the same on each run. It starts with 0, 138 and 25, so it cannot
// be taken for the text that opens an SQLite file.
void Garbage(const fs::path& db) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    WriteBytes(db, bytes);
}

// 15 bytes, shorter than the 100 byte header of a database, so this covers a file that ends too
// early.
void ShortText(const fs::path& db) {
    WriteBytes(db, "not a database\n");
}

// Lets the store build a valid file of its own first, then ruins pages that hold its data. Opening
// such a file works, and the damage shows only when the tree is read.
void BrokenPage(const fs::path& db) {
    Prefs::Open(db);
    for (int i = 0; i < 500; ++i) Prefs::SetString("Key" + std::to_string(i), std::string(50, 'v'));
    Prefs::Close();
    std::string bytes = ReadBytes(db);
    // 500 values of 50 characters are at least 25000 bytes, well past the 12288 needed. The check
    // guards the loop below, which would otherwise write beyond the end of the string.
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // Leave the header page alone so the file still looks like SQLite; wreck the tree below it.
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(db, bytes);
}

// A healthy database with a table of the right name but other columns, so only a look at the
// schema can tell that it is not the store's own.
void ForeignSchema(const fs::path& db) {
    RawDb raw(db);
    raw.Exec("CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')");
}

// A log file beside the damaged one must move with it; left behind, it would sit next to the fresh
// database under the name SQLite looks for.
void GarbageWithLog(const fs::path& db) {
    Garbage(db);
    WriteBytes(db.string() + "-wal", std::string(5000, 'w'));
}

TEST_F(PrefsTest, ADamagedDatabaseIsMovedAsideAndAFreshStoreStarts) {
    const Damage cases[] = {{"garbage", Garbage},
                            {"short text", ShortText},
                            {"broken page", BrokenPage},
                            {"foreign schema", ForeignSchema},
                            {"garbage with a log file", GarbageWithLog}};
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so files moved aside by one are not found by the next.
        TempDir caseDir("prefs-damage");
        const fs::path file = caseDir / "prefs.sqlite";
        c.make(file);
        // A failed ASSERT inside make returns only from make, so the test has to stop here itself.
        if (HasFatalFailure()) return;
        // Both files are read before Open, which moves them away.
        const std::string original = ReadBytes(file);
        const bool hadLog = fs::exists(file.string() + "-wal");
        const std::string originalLog = hadLog ? ReadBytes(file.string() + "-wal") : "";

        LogCapture log;
        Prefs::Open(file);
        ASSERT_TRUE(Prefs::IsOpen());
        // Key1 was stored by the broken page case; a fresh store must not carry over parts of the
        // old one.
        EXPECT_FALSE(Prefs::HasKey("Key1"));

        const auto moved = FilesStartingWith(caseDir.Path(), "prefs.sqlite.corrupt-");
        // The log and index files share the prefix, so the main file is the one without either
        // ending.
        const auto movedMain = std::find_if(moved.begin(), moved.end(), [](const fs::path& p) {
            return !p.string().ends_with("-wal") && !p.string().ends_with("-shm");
        });
        ASSERT_NE(movedMain, moved.end());
        EXPECT_EQ(ReadBytes(*movedMain), original) << "the damaged file must be kept as it was";
        if (hadLog) {
            EXPECT_TRUE(fs::exists(movedMain->string() + "-wal"));
            EXPECT_EQ(ReadBytes(movedMain->string() + "-wal"), originalLog);
        }

        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // The single message must name both the old and the new place, so that a player can find
        // the file again.
        EXPECT_NE(log.Lines()[0].text.find(file.string()), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(movedMain->string()), std::string::npos) << log.Lines()[0].text;

        // The fresh store is a working one.
        Prefs::SetInt("Coins", 5);
        Prefs::Close();
        // Clears the first message, so the empty log below proves that the fresh file opens
        // normally and is not moved aside in its turn.
        log.Clear();
        Prefs::Open(file);
        EXPECT_EQ(Prefs::GetInt("Coins"), 5);
        EXPECT_TRUE(log.Lines().empty());
        Prefs::Close();
    }
}

// Two damaged files appear under the same name in quick succession and need two different names
// when moved. Comparing their bytes shows that the short text and the long pattern were both kept.
TEST_F(PrefsTest, ASecondDamagedFileNeverReplacesTheFirstMovedAside) {
    ShortText(db);
    Prefs::Open(db);
    Prefs::Close();
    Garbage(db);
    Prefs::Open(db);
    ASSERT_TRUE(Prefs::IsOpen());
    const auto moved = FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NE(ReadBytes(moved[0]), ReadBytes(moved[1]));
}

TEST_F(PrefsTest, AMissingFolderKeepsTheStoreInMemory) {
    WriteBytes(dir / "plain-file", "x");
    // One parent folder does not exist and the other is a plain file. Neither can hold a database,
    // and the message has to name that parent.
    for (const fs::path& file : {dir / "missing" / "prefs.sqlite", dir / "plain-file" / "prefs.sqlite"}) {
        SCOPED_TRACE(file.string());
        LogCapture log;
        Prefs::Open(file);
        EXPECT_FALSE(Prefs::IsOpen());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains(file.parent_path().string()));
        Prefs::SetInt("Coins", 4);
        Prefs::CommitFrame();
        EXPECT_EQ(Prefs::GetInt("Coins"), 4);
        Prefs::Close();
    }
    // Open must not create the folder to help itself.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(PrefsTest, AFileThatCannotBeOpenedIsLeftWhereItIs) {
    // A folder where the database should be: unusable, but not ours to move.
    fs::create_directories(db / "inside");
    LogCapture log;
    Prefs::Open(db);
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(log.Count("kept in memory"), 1);
    EXPECT_TRUE(fs::is_directory(db / "inside"));
    // Only a damaged database may be renamed; a path that does not open as a file stays as it is.
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-").empty());
    Prefs::SetInt("Coins", 4);
    EXPECT_EQ(Prefs::GetInt("Coins"), 4);
}

// A folder the player cannot write: the real profile is read and nothing is ever written. Root
// ignores file modes, so there the same path is taken through the test hook.
TEST_F(PrefsTest, AReadOnlyStoreShowsTheRealProfileAndNeverWrites) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 500);
    Prefs::SetString("LastDayPlay", "2026-12-24");
    Prefs::Close();
    // Read after Close, when the store no longer has the file open, as the reference for the
    // comparison at the end.
    const std::string before = ReadBytes(db);

    const bool root = geteuid() == 0;
    if (root)
        Prefs::SetForceReadOnlyForTest(true);
    else
        fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    Prefs::Open(db);
    EXPECT_TRUE(Prefs::IsReadOnly());
    EXPECT_EQ(Prefs::WriteProblem(), PrefsWriteProblem::ReadOnly);
    EXPECT_EQ(log.Count("cannot be written"), 1);
    EXPECT_EQ(Prefs::GetInt("Coins"), 500);
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "2026-12-24");
    // Being read-only does not count as unsaved by itself; the answer turns false only once a
    // value has changed, as below.
    EXPECT_TRUE(Prefs::AllSaved());
    Prefs::SetInt("Coins", 510);
    Prefs::CommitFrame();
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("Coins"), 510);
    EXPECT_FALSE(Prefs::AllSaved());
    // Closed while writing is still impossible, so the final commit is covered too. Only then are
    // the hook and the folder's mode put back, which the reopening below and the removal of the
    // folder need.
    Prefs::Close();
    Prefs::SetForceReadOnlyForTest(false);
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(db), before);
    // The prefix also matches names ending in -wal and -shm, so a count of one means the main file
    // is alone.
    EXPECT_EQ(FilesStartingWith(dir.Path(), "prefs.sqlite").size(), 1u) << "no log or index file beside it";

    Reopen();
    // The 510 lived only in memory and is gone; the profile on disk still says 500.
    EXPECT_EQ(Prefs::GetInt("Coins"), 500);
}

// A full disk, injected where the store commits: the values wait in memory, the problem is
// reported until a commit goes through, and that commit carries every change since.
TEST_F(PrefsTest, AFullDiskKeepsTheValuesUntilAWriteSucceeds) {
    Prefs::Open(db);
    Prefs::SetInt("Coins", 100);
    Prefs::CommitFrame();
    // From here on a commit reports a full disk, until the fault is set back to SQLITE_OK below.
    Prefs::SetWriteFaultForTest(SQLITE_FULL);
    LogCapture log;
    Prefs::SetInt("Coins", 160);
    Prefs::SetInt("SongNormalScore3", 4200);
    Prefs::CommitFrame();
    // A second failing frame, to show that the problem stays set while the log line comes only
    // once.
    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::WriteProblem(), PrefsWriteProblem::DiskFull);
    EXPECT_FALSE(Prefs::AllSaved());
    EXPECT_EQ(log.Count("disk is full"), 1);
    {
        RawDb other(db);
        // The other connection still sees the last good commit, so nothing of the failed frames
        // leaked out.
        EXPECT_EQ(other.Int("SELECT value FROM prefs WHERE key = 'Coins'"), 100);
    }
    Prefs::SetWriteFaultForTest(SQLITE_OK);
    // No value is set after the fault is lifted, so this commit has only the kept changes to
    // write: Coins at 160 and the score at 4200.
    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::WriteProblem(), PrefsWriteProblem::None);
    EXPECT_TRUE(Prefs::AllSaved());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("Coins"), 160);
    EXPECT_EQ(Prefs::GetInt("SongNormalScore3"), 4200);
}

// Looks beside the running test binary, so the working directory does not matter. If the link
// cannot be read, the result is the bare name, and the caller's check for existence is left to
// report it.
fs::path HelperProgram(const char* name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / name;
}

TEST_F(PrefsTest, AKilledWriterLosesNoCommittedFrameAndLeavesASoundDatabase) {
    const fs::path helper = HelperProgram("prefs_writer");
    ASSERT_TRUE(fs::exists(helper)) << helper << " is not built";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output becomes the pipe. The original descriptors are closed
        // afterwards, since the copy is enough.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(helper.c_str(), helper.c_str(), db.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // test process, which would otherwise run or print twice.
        _exit(127);
    }
    // The parent has to give up its write end; while it stayed open, read would not report the end
    // after the child's death.
    close(pipeFds[1]);

    // Read what the child reports; kill it once it has committed a few hundred frames, then drain
    // whatever it printed before it died.
    constexpr long kKillAfter = 400;
    std::string pending;
    long lastReported = 0;
    bool killed = false;
    for (;;) {
        // Waits up to 60 seconds for output. The child's death also wakes poll, and read then
        // returns 0 and ends the loop.
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;  // a hung child; reported below
        char chunk[4096];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // A chunk can end in the middle of a number. From "12\n13\n1" this takes 12 and 13 and
        // keeps the 1 until the rest arrives.
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            lastReported = std::stol(pending.substr(0, nl));
        // The loop goes on after the kill, because reports still in the pipe are of frames already
        // committed and raise the number to be checked.
        if (!killed && lastReported >= kKillAfter) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    // Covers a child that hung or stopped early, so that waitpid does not block. One that has
    // already ended keeps its process id until waitpid, so the signal cannot hit another process.
    if (!killed) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(killed) << "the writer stopped after frame " << lastReported;
    // The child must have died from the signal; an ordinary exit would have given it time to close
    // its store.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    LogCapture log;
    Prefs::Open(db);
    ASSERT_TRUE(Prefs::IsOpen());
    // A silent Open means the file was taken as it was, neither moved aside nor stripped of rows.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    {
        sqlite3* check = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &check, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        char** rows = nullptr;
        int nRows = 0, nCols = 0;
        ASSERT_EQ(sqlite3_get_table(check, "PRAGMA integrity_check", &rows, &nRows, &nCols, nullptr),
                  SQLITE_OK);
        // The check gives a single row saying ok for a sound database and a list of problems
        // otherwise. In the result table, entry 0 is the column's name, so the answer is entry 1.
        ASSERT_EQ(nRows, 1);
        EXPECT_STREQ(rows[1], "ok");
        sqlite3_free_table(rows);
        sqlite3_close(check);
    }

    long missing = 0, firstMissing = 0;
    for (long i = 1; i <= lastReported; ++i) {
        // Frame i stores i under its own key, so a lost frame can be named. The default -1 matches
        // no frame, since counting starts at 1.
        if (Prefs::GetInt("K" + std::to_string(i), -1) != i) {
            if (missing++ == 0) firstMissing = i;
        }
    }
    EXPECT_EQ(missing, 0) << "first lost frame: " << firstMissing << " of " << lastReported;
    // The child may have committed one frame it had no time to report, but frames are all or nothing.
    const std::int32_t last = Prefs::GetInt("Last");
    // If 412 was the last report, Last may be 412 or 413. With 413, LastText must say 413 too,
    // K413 must exist and K414 must not; any other mix would be half a frame.
    EXPECT_GE(last, lastReported);
    EXPECT_LE(last, lastReported + 1);
    EXPECT_EQ(Prefs::GetString("LastText"), std::to_string(last));
    EXPECT_TRUE(Prefs::HasKey("K" + std::to_string(last)));
    EXPECT_FALSE(Prefs::HasKey("K" + std::to_string(last + 1)));
}

}  // namespace
}  // namespace Engine

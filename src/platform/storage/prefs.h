#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The preference store: 32-bit ints, 32-bit floats and strings under string keys.
// Reads come from memory and writes land in memory at once; CommitFrame, called by the frame loop
// at the end of every frame, writes everything changed since the last commit to SQLite in a single
// transaction. Without an open database (never opened, closed, or the file could not be used) the
// store lives in memory only. Main thread only.
// Why values written since Open may not be on disk.
enum class PrefsWriteProblem {
    None,
    // The last commit failed because the disk is full; the values wait in memory for the next.
    DiskFull,
    // The store was opened read-only (a folder or file the player cannot write): nothing is written.
    ReadOnly,
    // The last commit failed for another reason, or the store could not be opened for writing at all.
    CannotWrite,
};

class Prefs {
public:
    // Loads the store from dbFile, replacing whatever is in memory. A file that is not a sound
    // database is moved aside to "<name>.corrupt-<UTC time>" and a fresh store is started; a folder
    // that is missing or cannot be written leaves the store in memory only. Either way one log line.
    static void Open(const std::filesystem::path& dbFile);
    // Commits pending writes, closes the database and empties the store.
    static void Close();
    static bool IsOpen();
    static const std::filesystem::path& File();

    // A key read with another kind than it was written with reads as the default.
    static std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
    static void SetInt(std::string_view key, std::int32_t value);
    static float GetFloat(std::string_view key, float def = 0.f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Commits pending writes now and checkpoints the log into the database file, so that what is
    // stored so far also survives a power loss, not only a crash.
    static void Save();
    // End of frame: commits every write since the last commit in one transaction, if there is any.
    static void CommitFrame();

    // Transactions committed to the database since Open, counted by SQLite itself (commit hook).
    static std::uint64_t CommittedTransactions();
    // Whether writes are waiting for the next commit.
    static bool HasPendingWrites();

    static PrefsWriteProblem WriteProblem();
    static bool IsReadOnly();
    // True when every value written since Open has reached the database: false while writes wait
    // after a failed commit, after a write to a read-only store, or when the store was meant to be
    // opened and could not be.
    static bool AllSaved();

    // Test hooks on the real paths, for where file modes cannot make them happen (root ignores
    // them). Every commit fails with this SQLite result code (SQLITE_FULL for a full disk) until
    // set back to 0. The environment variable TAMBORO_STORE_FAULT=full does the same for a whole
    // run.
    static void SetWriteFaultForTest(int sqliteResult);
    // The next Opens open read-only as for a folder the player cannot write;
    // TAMBORO_STORE_FAULT=readonly does the same for a whole run.
    static void SetForceReadOnlyForTest(bool readOnly);
};

}  // namespace Engine

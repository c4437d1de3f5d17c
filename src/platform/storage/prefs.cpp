#include "platform/storage/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <type_traits>
#include <variant>

#include "platform/core/log.h"
#include <fmt/format.h>
#include "platform/core/reset_list.h"
#include "platform/core/world.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Stored in the kind column; the variant's alternatives are in the same order.
enum class Kind : int { Int = 0, Float = 1, String = 2 };
using Value = std::variant<std::int32_t, float, std::string>;

constexpr int kSchemaVersion = 1;
// A second copy of the game holding the write lock should stall a frame briefly, not fail it.
constexpr int kBusyTimeoutMs = 250;

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct Connection {
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, remove, removeAll;
    std::uint64_t commits = 0;

    ~Connection() {
        begin.reset();
        commit.reset();
        rollback.reset();
        upsert.reset();
        remove.reset();
        removeAll.reset();
        if (db) sqlite3_close_v2(db);
    }
};

struct State {
    std::map<std::string, Value, std::less<>> values;
    // Keys written or deleted since the last commit; a key no longer in `values` is a delete.
    std::set<std::string, std::less<>> dirty;
    bool clearPending = false;
    std::unique_ptr<Connection> conn;
    fs::path file;
    bool commitFailing = false;
    int lastFailure = SQLITE_OK;
    // Opened read-only: values come from the file, writes stay in memory.
    bool readOnly = false;
    bool changedWhileReadOnly = false;
    // Open was asked for a file and none could be used (the store lives in memory only).
    bool openFailed = false;
};

// Test hooks; they outlive Close so that a hook set before a run's Open holds for the run.
struct Faults {
    int writeFault = SQLITE_OK;
    bool forceReadOnly = false;
    bool envRead = false;
};

Faults& F() {
    static Faults f;
    if (!f.envRead) {
        f.envRead = true;
        if (const char* v = std::getenv("TAMBORO_STORE_FAULT")) {
            if (std::strcmp(v, "full") == 0) f.writeFault = SQLITE_FULL;
            if (std::strcmp(v, "readonly") == 0) f.forceReadOnly = true;
        }
    }
    return f;
}

State& S() {
    static State s;
    return s;
}

// Everything written in a frame lands in one transaction at its end.
[[maybe_unused]] const bool bootStep = World::AddBootStep([] {
    World::AddHook(World::Stage::Commit, [] { Prefs::CommitFrame(); });
});
[[maybe_unused]] const bool registered = ResetList::Add([] { Prefs::Close(); });

enum class OpenResult { Ok, Corrupt, Failed };

struct OpenError {
    OpenResult result = OpenResult::Ok;
    std::string reason;
};

bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenError Fail(sqlite3* db, int rc, std::string_view what) {
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed, reason};
}

Statement Prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Statement(s);
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a pragma that answers with one text row.
int PragmaText(sqlite3* db, const char* sql, std::string& out) {
    int rc = SQLITE_OK;
    Statement s = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(s.get(), 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    return rc;
}

std::optional<Value> ReadRow(sqlite3_stmt* s) {
    const int kind = sqlite3_column_int(s, 1);
    const int type = sqlite3_column_type(s, 2);
    switch (static_cast<Kind>(kind)) {
        case Kind::Int: {
            if (type != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return Value(static_cast<std::int32_t>(v));
        }
        case Kind::Float:
            // SQLite stores a NaN as NULL.
            if (type == SQLITE_NULL) return Value(std::numeric_limits<float>::quiet_NaN());
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
            return Value(static_cast<float>(sqlite3_column_double(s, 2)));
        case Kind::String: {
            if (type != SQLITE_TEXT) return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            return Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2))));
        }
    }
    return std::nullopt;
}

OpenError TryOpen(const fs::path& file, std::unique_ptr<Connection>& out,
                  std::map<std::string, Value, std::less<>>& values, int& skippedRows) {
    auto conn = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(conn->db, rc, "cannot open");
    sqlite3* const db = conn->db;
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_db_readonly(db, "main") == 1) return {OpenResult::Failed, "the file is read-only"};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has proved to be a sound store, nothing may change it: on close SQLite would
    // delete a log file it could not use, and that log may hold the newest data of a damaged store.
    int persistLog = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog);

    // The first read is where a file that is not a database shows itself.
    std::string check;
    rc = PragmaText(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return Fail(db, rc, "integrity check failed");
    if (check != "ok") return {OpenResult::Corrupt, "integrity check: " + check};

    std::string versionText;
    rc = PragmaText(db, "PRAGMA user_version", versionText);
    if (rc != SQLITE_OK) return Fail(db, rc, "cannot read the schema version");
    const int version = std::atoi(versionText.c_str());
    if (version > kSchemaVersion)
        return {OpenResult::Failed, "written by a newer version (schema " + versionText + ")"};
    std::string tableCount;
    rc = PragmaText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                    tableCount);
    if (rc != SQLITE_OK) return Fail(db, rc, "cannot read the schema");
    const bool hasTable = tableCount == "1";
    if (!hasTable && version != 0) return {OpenResult::Corrupt, "the table of values is missing"};

    values.clear();
    skippedRows = 0;
    if (hasTable) {
        Statement select = Prepare(db, "SELECT key, kind, value FROM prefs", rc);
        if (rc != SQLITE_OK) {
            // A table of that name with other columns: not a store we can read.
            OpenError e = Fail(db, rc, "unexpected schema");
            e.result = OpenResult::Corrupt;
            return e;
        }
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            const std::string keyText(key ? key : "",
                                      static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
            if (auto v = ReadRow(select.get()))
                values.insert_or_assign(keyText, std::move(*v));
            else
                ++skippedRows;
        }
        if (rc != SQLITE_DONE) {
            values.clear();
            return Fail(db, rc, "cannot read the stored values");
        }
    }
    persistLog = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog);

    // Write-ahead logging with synchronous=NORMAL: a commit has been written to the log file by the
    // time COMMIT returns, so once it returns it survives the process being killed (the data is in
    // the kernel's cache), and WAL recovery never leaves a half-applied transaction. What NORMAL
    // gives up against FULL is only durability of the last commits on power loss or an OS crash,
    // which is not worth an fsync on every frame that writes; Save() checkpoints (with fsync) at the
    // moments the game asks for a flush.
    std::string mode;
    rc = PragmaText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return Fail(db, rc, "cannot set the journal mode");
    if (mode != "wal")
        return {OpenResult::Failed, "write-ahead logging is not available (mode " + mode + ")"};
    rc = Exec(db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return Fail(db, rc, "cannot set synchronous mode");
    if (!hasTable) {
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) +
            ";"
            "COMMIT;";
        rc = Exec(db, create.c_str());
        if (rc != SQLITE_OK) {
            const OpenError e = Fail(db, rc, "cannot create the table");
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            return e;
        }
    }

    struct {
        Statement* target;
        const char* sql;
    } const statements[] = {
        {&conn->begin, "BEGIN IMMEDIATE"},
        {&conn->commit, "COMMIT"},
        {&conn->rollback, "ROLLBACK"},
        {&conn->upsert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"},
        {&conn->remove, "DELETE FROM prefs WHERE key = ?1"},
        {&conn->removeAll, "DELETE FROM prefs"},
    };
    for (const auto& st : statements) {
        *st.target = Prepare(db, st.sql, rc);
        if (rc != SQLITE_OK) return Fail(db, rc, "cannot prepare statements");
    }
    Connection* raw = conn.get();
    sqlite3_commit_hook(
        db,
        [](void* c) {
            ++static_cast<Connection*>(c)->commits;
            return 0;
        },
        raw);
    out = std::move(conn);
    return {};
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves the file and its log files aside, keeping them together under the new name so the old
// database can still be opened for a look. Nothing is deleted.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::error_code ec;
    moved = base;
    for (int n = 1; fs::exists(moved, ec) || fs::exists(moved.string() + "-wal", ec); ++n)
        moved = base + "-" + std::to_string(n);
    fs::rename(file, moved, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A stale log beside a fresh database would be replayed into it.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path from = file.string() + suffix;
        if (fs::exists(from, ec)) fs::rename(from, moved.string() + suffix, ec);
        if (ec) {
            error = "cannot move " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void MarkDirty(std::string_view key) {
    State& s = S();
    if (s.conn) s.dirty.emplace(key);
    if (s.readOnly) s.changedWhileReadOnly = true;
}

template <class T>
void Set(std::string_view key, T value) {
    State& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), Value(std::move(value)));
    } else {
        const T* old = std::get_if<T>(&it->second);
        if constexpr (std::is_same_v<T, float>) {
            // Compare bits: a NaN must not count as a change each time, and -0 differs from 0.
            if (old && std::memcmp(old, &value, sizeof value) == 0) return;
        } else {
            if (old && *old == value) return;
        }
        it->second = Value(std::move(value));
    }
    MarkDirty(key);
}

template <class T>
const T* Get(std::string_view key) {
    const State& s = S();
    const auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

int Bind(Connection& c, const std::string& key, const Value& v) {
    sqlite3_stmt* st = c.upsert.get();
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (const auto* i = std::get_if<std::int32_t>(&v))
        sqlite3_bind_int(st, 3, *i);
    else if (const auto* f = std::get_if<float>(&v))
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
    else {
        const auto& text = std::get<std::string>(v);
        sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Remove(Connection& c, const std::string& key) {
    sqlite3_stmt* st = c.remove.get();
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Step(sqlite3_stmt* st) {
    sqlite3_reset(st);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes the pending changes in one transaction. On failure nothing is dropped: the changes stay
// pending and the next frame tries again.
void Commit() {
    State& s = S();
    if (!s.conn || (s.dirty.empty() && !s.clearPending)) return;
    Connection& c = *s.conn;
    int rc = Step(c.begin.get());
    if (rc == SQLITE_OK && s.clearPending) rc = Step(c.removeAll.get());
    for (auto it = s.dirty.begin(); rc == SQLITE_OK && it != s.dirty.end(); ++it) {
        const auto v = s.values.find(*it);
        rc = v == s.values.end() ? Remove(c, *it) : Bind(c, *it, v->second);
    }
    // An injected failure strikes where a full disk does: the transaction's writes are made and
    // the commit does not happen.
    const int fault = F().writeFault;
    if (rc == SQLITE_OK && fault != SQLITE_OK) rc = fault;
    if (rc == SQLITE_OK) rc = Step(c.commit.get());
    if (rc != SQLITE_OK) {
        const std::string message = fault != SQLITE_OK ? sqlite3_errstr(fault) : sqlite3_errmsg(c.db);
        if (!sqlite3_get_autocommit(c.db)) Step(c.rollback.get());
        if (!s.commitFailing || (s.lastFailure & 0xff) != (rc & 0xff))
            Log::Error("Prefs: cannot write to " + s.file.string() + " (" + message +
                       "); changes are kept and retried every frame");
        s.commitFailing = true;
        s.lastFailure = rc;
        return;
    }
    if (s.commitFailing) Log::Info("Prefs: writing to " + s.file.string() + " works again");
    s.commitFailing = false;
    s.lastFailure = SQLITE_OK;
    s.dirty.clear();
    s.clearPending = false;
}

}  // namespace

namespace {

std::string UriPath(const fs::path& file) {
    std::string out;
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#')
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// The values of a store the player cannot write, read without changing anything on disk: no
// integrity repair, no moving aside, no journal mode switch. A store left with a write-ahead log
// whose index cannot be made in a read-only folder is read as it stands in the main file.
OpenError ReadOnlyLoad(const fs::path& file, std::map<std::string, Value, std::less<>>& values, int& skippedRows) {
    values.clear();
    skippedRows = 0;
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};  // never played here: an empty profile
    OpenError last;
    // A store closed cleanly has no log: read as immutable, SQLite creates no lock or index file
    // beside it. A log left by a crash holds the newest commits and is read through ("mode=ro").
    const bool hasLog = fs::exists(file.string() + "-wal", ec);
    const char* const ways[2] = {hasLog ? "?mode=ro" : "?immutable=1", hasLog ? "?immutable=1" : "?mode=ro"};
    for (const char* query : ways) {
        Connection conn;
        const std::string uri = "file:" + UriPath(file) + query;
        int rc = sqlite3_open_v2(uri.c_str(), &conn.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            last = Fail(conn.db, rc, "cannot open read-only");
            continue;
        }
        sqlite3_extended_result_codes(conn.db, 1);
        std::string tableCount;
        rc = PragmaText(conn.db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                        tableCount);
        if (rc != SQLITE_OK) {
            last = Fail(conn.db, rc, "cannot read the schema");
            continue;
        }
        if (tableCount != "1") return {};
        Statement select = Prepare(conn.db, "SELECT key, kind, value FROM prefs", rc);
        if (rc != SQLITE_OK) return Fail(conn.db, rc, "unexpected schema");
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            const std::string keyText(key ? key : "",
                                      static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
            if (auto v = ReadRow(select.get()))
                values.insert_or_assign(keyText, std::move(*v));
            else
                ++skippedRows;
        }
        if (rc == SQLITE_DONE) return {};
        values.clear();
        last = Fail(conn.db, rc, "cannot read the stored values");
    }
    return last;
}

bool Writable(const fs::path& folder, const fs::path& file) {
    if (F().forceReadOnly) return false;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
    std::error_code ec;
    return !fs::exists(file, ec) || access(file.c_str(), W_OK) == 0;
}

}  // namespace

void Prefs::Open(const fs::path& dbFile) {
    Close();
    State& s = S();
    std::error_code ec;
    const fs::path folder = dbFile.has_parent_path() ? dbFile.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        Log::Error("Prefs: folder " + folder.string() +
                   " does not exist; preferences are kept in memory only");
        s.openFailed = true;
        return;
    }
    if (!Writable(folder, dbFile)) {
        // The player's real profile, shown as it is; nothing of this run reaches the disk.
        int skipped = 0;
        const OpenError e = ReadOnlyLoad(dbFile, s.values, skipped);
        s.readOnly = true;
        s.file = dbFile;
        if (e.result != OpenResult::Ok)
            Log::Error("Prefs: " + dbFile.string() + " cannot be written and cannot be read (" + e.reason +
                       "); preferences are kept in memory only");
        else
            Log::Error("Prefs: " + dbFile.string() +
                       " cannot be written; the stored values are read and nothing is saved");
        return;
    }

    int skipped = 0;
    OpenError e = TryOpen(dbFile, s.conn, s.values, skipped);
    if (e.result == OpenResult::Corrupt) {
        s.conn.reset();
        s.values.clear();
        fs::path moved;
        std::string moveError;
        if (!MoveAside(dbFile, moved, moveError)) {
            Log::Error("Prefs: " + dbFile.string() + " is damaged (" + e.reason +
                       ") and could not be moved aside (" + moveError +
                       "); preferences are kept in memory only");
            return;
        }
        const std::string damage = e.reason;
        e = TryOpen(dbFile, s.conn, s.values, skipped);
        if (e.result == OpenResult::Ok)
            Log::Error("Prefs: " + dbFile.string() + " is damaged (" + damage + "); moved it to " +
                       moved.string() + " and started a fresh store");
        else
            Log::Error("Prefs: " + dbFile.string() + " was damaged and moved to " + moved.string() +
                       "; a fresh store cannot be created either (" + e.reason +
                       "); preferences are kept in memory only");
    } else if (e.result == OpenResult::Failed) {
        Log::Error("Prefs: cannot use " + dbFile.string() + " (" + e.reason +
                   "); preferences are kept in memory only");
    }
    if (e.result != OpenResult::Ok) {
        s.conn.reset();
        s.values.clear();
        s.openFailed = true;
        return;
    }
    s.file = dbFile;
    if (skipped > 0)
        Log::Warning("Prefs: ignored " + std::to_string(skipped) + " stored values of unknown kind in " +
                     dbFile.string());
}

void Prefs::Close() {
    State& s = S();
    Commit();
    if (s.conn && s.commitFailing)
        Log::Error("Prefs: closing " + s.file.string() + " with changes that could not be written");
    s.conn.reset();
    s.values.clear();
    s.dirty.clear();
    s.clearPending = false;
    s.commitFailing = false;
    s.lastFailure = SQLITE_OK;
    s.readOnly = false;
    s.changedWhileReadOnly = false;
    s.openFailed = false;
    s.file.clear();
}

bool Prefs::IsOpen() {
    return S().conn != nullptr;
}
const fs::path& Prefs::File() {
    return S().file;
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t def) {
    const auto* v = Get<std::int32_t>(key);
    return v ? *v : def;
}
void Prefs::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}

float Prefs::GetFloat(std::string_view key, float def) {
    const auto* v = Get<float>(key);
    return v ? *v : def;
}
void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    const auto* v = Get<std::string>(key);
    return v ? *v : std::string(def);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool Prefs::HasKey(std::string_view key) {
    return S().values.contains(key);
}

void Prefs::DeleteKey(std::string_view key) {
    State& s = S();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    MarkDirty(key);
}

void Prefs::DeleteAll() {
    State& s = S();
    s.values.clear();
    s.dirty.clear();
    if (s.conn) s.clearPending = true;
}

void Prefs::Save() {
    State& s = S();
    if (!s.conn) return;
    Commit();
    int logFrames = 0, checkpointed = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(s.conn->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &checkpointed);
    if (rc != SQLITE_OK)
        Log::Warning("Prefs: cannot checkpoint " + s.file.string() + " (" + sqlite3_errmsg(s.conn->db) + ")");
}

void Prefs::CommitFrame() {
    Commit();
}

std::uint64_t Prefs::CommittedTransactions() {
    const State& s = S();
    return s.conn ? s.conn->commits : 0;
}

bool Prefs::HasPendingWrites() {
    const State& s = S();
    return !s.dirty.empty() || s.clearPending;
}

PrefsWriteProblem Prefs::WriteProblem() {
    const State& s = S();
    if (s.readOnly) return PrefsWriteProblem::ReadOnly;
    if (s.commitFailing) return (s.lastFailure & 0xff) == SQLITE_FULL ? PrefsWriteProblem::DiskFull
                                                                       : PrefsWriteProblem::CannotWrite;
    if (s.openFailed) return PrefsWriteProblem::CannotWrite;
    return PrefsWriteProblem::None;
}

bool Prefs::IsReadOnly() {
    return S().readOnly;
}

bool Prefs::AllSaved() {
    const State& s = S();
    if (s.readOnly) return !s.changedWhileReadOnly;
    if (s.openFailed) return false;
    return !HasPendingWrites();
}

void Prefs::SetWriteFaultForTest(int sqliteResult) {
    F().writeFault = sqliteResult;
}

void Prefs::SetForceReadOnlyForTest(bool readOnly) {
    F().forceReadOnly = readOnly;
}

}  // namespace Engine

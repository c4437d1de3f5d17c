/*
 * Turns a fatal signal or an unhandled exception into a text file, then lets the process die by
 * that signal's default action. Install fills fixed global buffers, keeps the previous handlers
 * and taps the log, whose lines Tap copies into a ring. At a crash Handler calls WriteReport,
 * which reads those buffers and the ring; OnTerminate reaches it through abort. On a later run
 * AnnouncePrevious collects the files, moves them aside and logs the newest.
 */
#include "platform/sdk/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>
#include <vector>

#include "platform/core/log.h"

namespace Engine {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handler reads lives in fixed storage made before any crash.
constexpr size_t kPathMax = 1024;
constexpr size_t kLines = 24;
constexpr size_t kLineMax = 240;

// next counts the lines written so far and is not wrapped to a slot, so it gives both the slot to
// fill (next % kLines) and how many slots hold a line. The text has no closing null; readers must
// go by length.
struct Ring {
    char text[kLines][kLineMax];
    unsigned short length[kLines];
    std::atomic<unsigned> next{0};
};

char g_folder[kPathMax];
char g_version[128];
Ring g_ring;
std::atomic<bool> g_installed{false};
std::atomic<int> g_inHandler{0};
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
alignas(16) char g_altStack[64 * 1024];

// Under the log's lock: one writer at a time.
void Tap(LogLevel, const char* text, size_t length) {
    const unsigned count = g_ring.next.load(std::memory_order_relaxed);
    const unsigned slot = count % kLines;
    const size_t n = std::min(length, kLineMax - 1);
    std::memcpy(g_ring.text[slot], text, n);
    g_ring.length[slot] = static_cast<unsigned short>(n);
    // Pairs with the acquire load in WriteReport: a new line is counted only once its text and
    // length are in place.
    g_ring.next.store(count + 1, std::memory_order_release);
}

// ---- Async-signal-safe writing

void Put(int fd, const char* s, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the rest is sent again from where it stopped;
        // an error drops the remainder.
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}
void Put(int fd, const char* s) { Put(fd, s, std::strlen(s)); }
// Decimal into buf; returns the length.
size_t Decimal(unsigned long long v, char* buf) {
    char tmp[24];
    size_t n = 0;
    // Digits come out lowest first: 42 is held as "24" and turned round below. The do-while gives
    // "0" for zero, and the 20 digits of the largest 64-bit value fit the 24 bytes with the null.
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    for (size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return n;
}
void PutNumber(int fd, unsigned long long v) {
    char buf[24];
    Put(fd, buf, Decimal(v, buf));
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGABRT: return "SIGABRT (abort)";
        case SIGFPE: return "SIGFPE (arithmetic error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGBUS: return "SIGBUS (bus error)";
        default: return "signal";
    }
}

std::atomic<bool> g_fromTerminate{false};

void WriteReport(int sig) {
    // Install keeps the folder below kPathMax. The 64 extra bytes hold "/crash-" (7), two numbers
    // of at most 20 digits, the dash and ".txt" with its null (5): 53 at most.
    char path[kPathMax + 64];
    size_t n = std::strlen(g_folder);
    std::memcpy(path, g_folder, n);
    const char* prefix = "/crash-";
    std::memcpy(path + n, prefix, 7);
    n += 7;
    n += Decimal(static_cast<unsigned long long>(::time(nullptr)), path + n);
    path[n++] = '-';
    n += Decimal(static_cast<unsigned long long>(::getpid()), path + n);
    std::memcpy(path + n, ".txt", 5);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    Put(fd, "Tamboro crash report\nversion: ");
    Put(fd, g_version);
    Put(fd, "\nsignal: ");
    PutNumber(fd, static_cast<unsigned long long>(sig));
    Put(fd, " ");
    Put(fd, SignalName(sig));
    if (g_fromTerminate.load()) Put(fd, ", from an unhandled exception (std::terminate)");
    Put(fd, "\ntime: ");
    PutNumber(fd, static_cast<unsigned long long>(::time(nullptr)));
    Put(fd, "\npid: ");
    PutNumber(fd, static_cast<unsigned long long>(::getpid()));
    Put(fd, "\n\nbacktrace:\n");
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, depth, fd);
    Put(fd, "\nlast log lines:\n");
    const unsigned next = g_ring.next.load(std::memory_order_acquire);
    const unsigned count = std::min<unsigned>(next, kLines);
    for (unsigned i = 0; i < count; ++i) {
        // Goes from the oldest line to the newest. With next at 30, count is 24 and the slots run
        // 6 to 23, then 0 to 5; with next at 5 only slots 0 to 4 are read.
        const unsigned slot = (next - count + i) % kLines;
        Put(fd, g_ring.text[slot], g_ring.length[slot]);
        Put(fd, "\n");
    }
    ::fsync(fd);
    ::close(fd);
}

void Handler(int sig) {
    // A second fault while writing (or another thread's) goes straight to the default action.
    if (g_inHandler.fetch_add(1) == 0) WriteReport(sig);
    // The signal is blocked while its own handler runs, so the raise below takes effect on return
    // and the process ends with the original signal as its exit status.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void OnTerminate() {
    // Set before abort, whose SIGABRT runs Handler, so that the report can tell an exception from
    // a plain abort.
    g_fromTerminate = true;
    ::abort();
}

}  // namespace

bool CrashReporter::Install(const std::filesystem::path& folder, const std::string& version) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string dir = folder.string();
    if (ec || dir.size() >= kPathMax) {
        Log::Errorf("crash reports: cannot use the folder {}", dir);
        return false;
    }
    std::memset(g_folder, 0, sizeof g_folder);
    std::memcpy(g_folder, dir.data(), dir.size());
    std::memset(g_version, 0, sizeof g_version);
    // A longer version is cut to 127 bytes; the cleared buffer supplies the null that Put's strlen
    // needs.
    std::memcpy(g_version, version.data(), std::min(version.size(), sizeof g_version - 1));
    // A repeat call stops here with only the folder and version replaced. Going on would save
    // Handler itself into g_previous, and Uninstall could then no longer restore the real ones.
    if (g_installed.exchange(true)) return true;

    // backtrace() loads its unwinder on first use, which allocates: do it now, not in a crash.
    void* warm[4];
    (void)::backtrace(warm, 4);
    Log::SetTap(&Tap);
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = &Handler;
    sigemptyset(&sa.sa_mask);
    // Runs the handler on g_altStack, so a thread that set it up can still report a fault caused
    // by running out of its normal stack.
    sa.sa_flags = SA_ONSTACK;
    for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_previousTerminate = std::set_terminate(&OnTerminate);
    return true;
}

bool CrashReporter::Installed() {
    return g_installed.load();
}

void CrashReporter::Uninstall() {
    if (!g_installed.exchange(false)) return;
    for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    Log::SetTap(nullptr);
}

std::optional<std::filesystem::path> CrashReporter::AnnouncePrevious(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> reports;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const auto& p = it->path();
        if (it->is_regular_file() && p.filename().string().rfind("crash-", 0) == 0 && p.extension() == ".txt")
            reports.push_back(p);
    }
    if (reports.empty()) return std::nullopt;
    // Names hold the time in seconds first, so while the times have equally many digits, path
    // order is time order and the last entry is the newest.
    std::sort(reports.begin(), reports.end());
    const std::filesystem::path seen = folder / "seen";
    std::filesystem::create_directories(seen, ec);
    std::optional<std::filesystem::path> newest;
    for (const auto& r : reports) {
        std::filesystem::path moved = seen / r.filename();
        std::filesystem::rename(r, moved, ec);
        // A report that could not be moved keeps its old path, and the next launch will find and
        // announce it again.
        newest = ec ? r : moved;
    }
    if (reports.size() == 1)
        Log::Warningf("The last run crashed; its report is {}", newest->string());
    else
        Log::Warningf("Earlier runs crashed {} times; the latest report is {}", reports.size(), newest->string());
    return newest;
}

}  // namespace Engine

/*
 * Starts child processes and collects their exit status on one background thread. Start prepares
 * clean signals and descriptors, spawns the program and hands its id to the reaper, which checks
 * its list until the child has ended. Running and WaitAll read that same list under the same
 * mutex, so a child counts as running until it has been reaped.
 */
#include "platform/sdk/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/backend/display.h"
#include "platform/core/log.h"

extern char** environ;

namespace Engine {
namespace {

using namespace std::chrono_literals;

// One thread collects every child started here, by its own id (never waitpid(-1): other parts of
// the process have children of their own). It sleeps while there are none.
class Reaper {
public:
    // Children still running are neither killed nor waited for; only the thread is joined. The
    // flag is set under the lock so that Loop cannot miss it between its test and its wait.
    ~Reaper() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Add(pid_t pid, std::string name) {
        {
            std::lock_guard lock(mutex);
            children.push_back({pid, std::move(name)});
            // Started with the first child and under the lock, so two callers cannot both create
            // it.
            if (!thread.joinable()) thread = std::thread([this] { Loop(); });
        }
        wake.notify_all();
    }

    int Running() {
        std::lock_guard lock(mutex);
        return static_cast<int>(children.size());
    }

    // True at once when the list is empty, false if children remain when the time is up.
    bool WaitAll(double seconds) {
        std::unique_lock lock(mutex);
        return reaped.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return children.empty(); });
    }

private:
    struct Child {
        pid_t pid;
        std::string name;
    };

    void Loop() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (children.empty()) {
                wake.wait(lock);
                continue;
            }
            std::erase_if(children, [](const Child& c) {
                int status = 0;
                // Must not block: the mutex is held here, and Add and Running would stall behind
                // it. Zero means the child is still running.
                const pid_t r = waitpid(c.pid, &status, WNOHANG);
                if (r == 0) return false;
                if (r == c.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
                    Log::Infof("{} ended with status {}", c.name, WEXITSTATUS(status));
                else if (r == c.pid && WIFSIGNALED(status))
                    Log::Infof("{} ended by signal {}", c.name, WTERMSIG(status));
                return true;  // reaped, or no longer ours to wait for (ECHILD)
            });
            if (children.empty()) reaped.notify_all();
            // Helpers such as xdg-open hand over and end within moments; a quarter second keeps
            // a zombie short-lived without a busy thread.
            wake.wait_for(lock, 250ms);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable reaped;
    std::vector<Child> children;
    std::thread thread;
    bool stopping = false;
};

Reaper& TheReaper() {
    static Reaper reaper;
    return reaper;
}

}  // namespace

pid_t ProcessSpawn::Start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp wants non-const pointers. They point into argv's own strings, which outlive the
    // call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of sharing the game's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Closes everything from descriptor 3 up, so the child holds none of the game's files or
    // sockets; output and errors still go where the game's go.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A blocked or ignored signal stays so across exec, so the child gets an empty mask and
    // default handling for these five.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // Searches PATH for a bare name, and returns the error number itself rather than setting
    // errno.
    const int err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::Warningf("cannot start {}: {}", argv[0], std::strerror(err));
        return -1;
    }
    TheReaper().Add(pid, argv[0]);
    return pid;
}

int ProcessSpawn::Running() { return TheReaper().Running(); }

bool ProcessSpawn::WaitAll(double seconds) { return TheReaper().WaitAll(seconds); }

bool ProcessSpawn::OpenOnDesktop(const std::string& target) {
    if (!Display::IsOpen() || Display::Mode() != DisplayMode::Windowed) {
        Log::Infof("no desktop to open {} on (no window)", target);
        return false;
    }
    // True means that xdg-open was started, not that the target was opened.
    return Start({"xdg-open", target}) > 0;
}

}  // namespace Engine

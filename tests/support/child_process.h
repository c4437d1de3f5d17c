#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The game binary run as a child process, as a player or a script would run it: its own exit
// code, stdout and stderr, and signals sent to it.
namespace Testing {

class Child {
public:
    // env: variables to set (a value of std::nullopt removes one from the inherited environment).
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env = {}) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
            for (const auto& [name, value] : env) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        outFd = out[0];
        errFd = err[0];
    }
    ~Child() {
        if (pid > 0 && !finished) {
            kill(pid, SIGKILL);
            Wait(10.0);
        }
        if (outFd >= 0) close(outFd);
        if (errFd >= 0) close(errFd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid > 0; }
    void Signal(int sig) const {
        if (pid > 0 && !finished) kill(pid, sig);
    }

    // Reads output until stderr holds fragment or the child ends; false on timeout or end.
    bool WaitForStderr(const std::string& fragment, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (err.find(fragment) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !Pump(100)) return err.find(fragment) != std::string::npos;
        }
        return true;
    }

    // Waits for the end (killing the child after the timeout). The exit code, or 128 + the
    // signal that ended it, or -1 when it had to be killed.
    int Wait(double seconds = 120.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Pump(100) || !Reaped(false)) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                Reaped(true);
                return -1;
            }
        }
        while (Pump(0)) {
        }
        return code;
    }

    const std::string& Stdout() const { return out; }
    const std::string& Stderr() const { return err; }

private:
    // One round of reading; false once both pipes are closed.
    bool Pump(int timeoutMs) {
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        const int open = (outFd >= 0) + (errFd >= 0);
        if (open == 0) {
            if (timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return false;
        }
        if (poll(fds, 2, timeoutMs) <= 0) return true;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            int& fd = i == 0 ? outFd : errFd;
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
            }
        }
        return outFd >= 0 || errFd >= 0;
    }
    bool Reaped(bool block) {
        if (finished) return true;
        int status = 0;
        const pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
        if (r != pid) return false;
        finished = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        return true;
    }

    pid_t pid = -1;
    int outFd = -1, errFd = -1;
    bool finished = false;
    int code = -1;
    std::string out, err;
};

inline std::string GameBinary() {
    return TB_GAME_BINARY;
}

}  // namespace Testing

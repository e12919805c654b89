#pragma once
// Starting the game's binary from a test without a shell, and waiting for it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sdl_test {

class Child {
  public:
    // env entries ("NAME=value") replace or add to this process's environment, and a bare
    // "NAME" leaves that variable out; with an output file, the child's standard output and error
    // go there, or its errors to a file of their own. With `withInput` its standard input is a
    // pipe that send() writes to. pid() is -1 on failure.
    explicit Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                   const std::string& output = "", const std::string& errors = "",
                   bool withInput = false) {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (const auto& mine : env) {
                const std::string name = mine.substr(0, mine.find('=')) + "=";
                replaced = replaced || entry.compare(0, name.size(), name) == 0;
            }
            if (!replaced) envText.push_back(entry);
        }
        for (const auto& mine : env) {
            if (mine.find('=') != std::string::npos) envText.push_back(mine);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int in[2] = {-1, -1};
        if (withInput && pipe2(in, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
            // A child that ends before it has read all it was sent must not end the test.
            ::signal(SIGPIPE, SIG_IGN);
        }
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child starts with the signals' defaults, whatever this process ignores.
        posix_spawnattr_t attrs;
        posix_spawnattr_init(&attrs);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attrs, &defaults);
        posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawnp(&pid_, args[0], &actions, &attrs, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attrs);
        posix_spawn_file_actions_destroy(&actions);
        if (in[0] >= 0) ::close(in[0]);
        input_ = in[1];
    }
    ~Child() {
        closeInput();
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Writes to the child's standard input; a child that has ended takes nothing more.
    void send(const std::string& text) {
        if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
    }
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    // The exit status, -2 if it ended by a signal, -1 if it did not end within the time.
    int wait(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool done_ = false;
};

}  // namespace sdl_test

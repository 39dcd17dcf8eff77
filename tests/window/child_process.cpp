#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace wintest {
namespace {

std::string VariableName(std::string_view entry) {
  return std::string(entry.substr(0, entry.find('=')));
}

bool Named(const std::vector<std::string>& names, std::string_view entry) {
  const std::string name = VariableName(entry);
  for (const auto& candidate : names) {
    if (VariableName(candidate) == name) return true;
  }
  return false;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& unset,
                           const std::vector<std::string>& set) {
  if (argv.empty()) throw std::runtime_error("ChildProcess: no program");

  // Everything the child needs is built before fork: between fork and exec
  // only async-signal-safe calls are allowed.
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!Named(unset, *entry) && !Named(set, *entry)) env.emplace_back(*entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  // A memory file rather than a pipe: the child can never block on a full
  // pipe that nobody drains, and the text stays readable after it exits.
  stderrFd_ = memfd_create("child-stderr", MFD_CLOEXEC);
  if (stderrFd_ < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) {
    const int error = errno;
    close(devNull);
    close(stderrFd_);
    throw std::runtime_error(std::string("fork: ") + std::strerror(error));
  }
  if (pid_ == 0) {
    // If the test process dies without its destructors (a crash, SIGKILL
    // from a test driver's time-out), the viewer must not spin on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // A shell starts background commands with SIGINT and SIGQUIT ignored,
    // and ignored signals stay ignored across exec. The program must meet
    // the signals as a terminal would send them, with their default actions.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
      if (number != SIGKILL && number != SIGSTOP) sigaction(number, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    dup2(stderrFd_, STDERR_FILENO);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  if (devNull >= 0) close(devNull);
}

ChildProcess::~ChildProcess() {
  Kill();
  if (stderrFd_ >= 0) close(stderrFd_);
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (!Running()) return status_;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::Running() {
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == pid_) {
    status_ = status;
    return false;
  }
  return result == 0;
}

std::string ChildProcess::Stderr() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(stderrFd_, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

void ChildProcess::Kill() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) status_ = status;
}

std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    std::string text = "killed by signal " + std::to_string(WTERMSIG(status));
    if (WCOREDUMP(status)) text += " (core dumped)";
    return text;
  }
  return "ended with wait status " + std::to_string(status);
}

}  // namespace wintest

// SPDX-License-Identifier: MIT
// The handlers that put the terminal back on every way out, and the resize pipe.
#include "terminal/term_guard.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

namespace tagger {
namespace {

// Everything the handlers touch is plain static data: no allocation, no locks.
int g_tty_fd = -1;
int g_out_fd = -1;
bool g_have_termios = false;
struct termios g_termios;
char g_exit_bytes[256];
volatile sig_atomic_t g_exit_len = 0;
std::atomic<bool> g_restored{false};
int g_pipe[2] = {-1, -1};
std::terminate_handler g_prev_terminate = nullptr;

constexpr int kFatalSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT};
constexpr int kCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction g_prev_fatal[kCount];
struct sigaction g_prev_winch;
bool g_installed[kCount];

// A stack of its own for the crash handler, so a stack overflow still restores.
alignas(16) char g_alt_stack[64 * 1024];

void OnFatal(int sig) {
  TerminalGuard::RestoreNow();
  // SA_RESETHAND has put the default action back: the signal raised here is
  // delivered as soon as the handler returns, and ends the program as it would
  // have without us.
  raise(sig);
}

void OnResize(int) {
  int saved = errno;
  if (g_pipe[1] >= 0) {
    ssize_t n = write(g_pipe[1], "w", 1);  // a full pipe already says "resized"
    (void)n;
  }
  errno = saved;
}

void OnTerminate() {
  TerminalGuard::RestoreNow();
  if (g_prev_terminate) g_prev_terminate();
  abort();
}

}  // namespace

TerminalGuard::TerminalGuard(int tty_fd, int out_fd) {
  g_tty_fd = tty_fd;
  g_out_fd = out_fd;
  g_have_termios = tcgetattr(tty_fd, &g_termios) == 0;
  g_exit_len = 0;
  g_restored = false;
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;

  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof(g_alt_stack);
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sa.sa_handler = OnFatal;
  sigfillset(&sa.sa_mask);  // one restore at a time
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int i = 0; i < kCount; ++i) {
    int sig = kFatalSignals[i];
    sigaction(sig, nullptr, &g_prev_fatal[i]);
    // A signal ignored at start (nohup, a background job) stays ignored.
    bool ignored = g_prev_fatal[i].sa_handler == SIG_IGN &&
                   (sig == SIGHUP || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM);
    g_installed[i] = !ignored;
    if (!ignored) sigaction(sig, &sa, nullptr);
  }

  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_prev_winch);

  g_prev_terminate = std::set_terminate(OnTerminate);
}

TerminalGuard::~TerminalGuard() {
  std::set_terminate(g_prev_terminate);
  sigaction(SIGWINCH, &g_prev_winch, nullptr);
  for (int i = 0; i < kCount; ++i)
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_prev_fatal[i], nullptr);
  if (g_have_termios) tcsetattr(g_tty_fd, TCSANOW, &g_termios);
  stack_t ss{};
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_exit_len = 0;
  g_tty_fd = g_out_fd = -1;
}

void TerminalGuard::SetExitBytes(std::string_view bytes) {
  g_exit_len = 0;
  std::size_t n = std::min(bytes.size(), sizeof(g_exit_bytes));
  std::memcpy(g_exit_bytes, bytes.data(), n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_exit_len = static_cast<sig_atomic_t>(n);
}

int TerminalGuard::ResizeFd() const { return g_pipe[0]; }

bool TerminalGuard::TakeResize() {
  bool any = false;
  char buf[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buf, sizeof buf) > 0) any = true;
  return any;
}

void TerminalGuard::RestoreNow() {
  if (g_restored.exchange(true)) return;
  int saved = errno;
  for (sig_atomic_t done = 0; g_out_fd >= 0 && done < g_exit_len;) {
    ssize_t n = write(g_out_fd, g_exit_bytes + done, static_cast<size_t>(g_exit_len - done));
    if (n > 0) {
      done += static_cast<sig_atomic_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (g_have_termios) tcsetattr(g_tty_fd, TCSANOW, &g_termios);
  errno = saved;
}

}  // namespace tagger

// SPDX-License-Identifier: MIT
// The terminal is put back on every way out: a child on a pseudo-terminal sets it
// raw, then ends in each way; the parent checks the modes and the exit bytes.
#include "terminal/term_guard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <exception>
#include <string>

namespace tagger {
namespace {

enum class End { kReturn, kSignal, kFault, kThrow };

void (*volatile thrower)() = [] { throw 42; };

struct Outcome {
  int status = 0;
  std::string output;
  bool cooked = false;  // canonical input and echo are back
};

Outcome RunChild(End how, int sig) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "no pty";
  pid_t pid = fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(slave, 0);
    dup2(slave, 1);
    {
      TerminalGuard guard(0, 1);
      guard.SetExitBytes("<bye>");
      termios t;
      tcgetattr(0, &t);
      cfmakeraw(&t);
      tcsetattr(0, TCSANOW, &t);
      if (write(1, "ready|", 6) != 6) _exit(90);
      switch (how) {
        case End::kReturn:
          break;
        case End::kSignal:
          raise(sig);
          break;
        case End::kFault:
          *static_cast<volatile int*>(nullptr) = 1;
          break;
        case End::kThrow:
          // As if out of main: a throw through noexcept goes to std::terminate.
          []() noexcept { thrower(); }();
      }
    }
    _exit(0);
  }
  Outcome out;
  waitpid(pid, &out.status, 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[256];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.output.append(buf, n);
  termios t;
  tcgetattr(slave, &t);
  out.cooked = (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  close(master);
  close(slave);
  return out;
}

TEST(TerminalGuard, RestoresOnEveryWayOut) {
  const struct {
    const char* what;
    End how;
    int sig;       // sent, or expected to end the child
    int want_sig;  // 0: a normal exit
  } cases[] = {
      {"SIGTERM", End::kSignal, SIGTERM, SIGTERM},
      {"SIGINT", End::kSignal, SIGINT, SIGINT},
      {"SIGHUP", End::kSignal, SIGHUP, SIGHUP},
      {"SIGQUIT", End::kSignal, SIGQUIT, SIGQUIT},
      {"SIGBUS", End::kSignal, SIGBUS, SIGBUS},
      {"SIGFPE", End::kSignal, SIGFPE, SIGFPE},
      {"SIGILL", End::kSignal, SIGILL, SIGILL},
      {"SIGABRT", End::kSignal, SIGABRT, SIGABRT},
      {"a real fault", End::kFault, 0, SIGSEGV},
      {"an escaping exception", End::kThrow, 0, SIGABRT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome out = RunChild(c.how, c.sig);
    ASSERT_TRUE(WIFSIGNALED(out.status)) << "status " << out.status;
    EXPECT_EQ(WTERMSIG(out.status), c.want_sig);  // ended by the signal, as without us
    EXPECT_NE(out.output.find("ready|<bye>"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("<bye><bye>"), std::string::npos) << "restored twice";
    EXPECT_TRUE(out.cooked);
  }
}

// The normal end leaves the screen to curses (endwin): modes back, no exit bytes.
TEST(TerminalGuard, NormalEndRestoresModesOnly) {
  Outcome out = RunChild(End::kReturn, 0);
  ASSERT_TRUE(WIFEXITED(out.status));
  EXPECT_EQ(WEXITSTATUS(out.status), 0);
  EXPECT_EQ(out.output, "ready|");
  EXPECT_TRUE(out.cooked);
}

TEST(TerminalGuard, ResizeWakesThePipeAndSigpipeIsIgnored) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct sigaction before;
  sigaction(SIGPIPE, nullptr, &before);
  {
    TerminalGuard guard(slave, slave);
    EXPECT_FALSE(guard.TakeResize());
    raise(SIGWINCH);
    raise(SIGWINCH);
    EXPECT_TRUE(guard.TakeResize());
    EXPECT_FALSE(guard.TakeResize());
    struct sigaction sa;
    sigaction(SIGPIPE, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_IGN);
  }
  struct sigaction sa;
  sigaction(SIGPIPE, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, before.sa_handler);  // handlers are given back
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tagger

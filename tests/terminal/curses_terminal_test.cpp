// SPDX-License-Identifier: MIT
// The curses backend on a pseudo-terminal: byte sequences as terminals send them
// come out as keys, for several terminal types.
#include "terminal/curses_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "terminal/screen.hpp"

namespace tagger {
namespace {

class PtyTerminal {
 public:
  explicit PtyTerminal(const char* type) {
    winsize ws{25, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("pty");
    fcntl(master_, F_SETFL, O_NONBLOCK);
    term_.emplace(slave_, slave_, type);
  }
  ~PtyTerminal() {
    term_.reset();
    Drain();
    close(slave_);
    close(master_);
  }
  CursesTerminal& term() { return *term_; }
  void Type(const std::string& bytes) {
    Drain();
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the program sent, so its writes never block on a full pty.
  std::string Drain() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) out.append(buf, n);
    return out;
  }
  void Resize(unsigned short rows, unsigned short cols) {
    winsize ws{rows, cols, 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    raise(SIGWINCH);
  }
  std::optional<Key> Next() {
    return term_->ReadKey(std::chrono::steady_clock::now() + Millis(2000));
  }

 private:
  int master_ = -1, slave_ = -1;
  std::optional<CursesTerminal> term_;
};

TEST(CursesTerminal, SequencesBecomeKeys) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const struct {
    const char* type;
    std::string bytes;
    Key want;
  } cases[] = {
      {"xterm-256color", "\x1bOA", key::kUp},
      {"xterm-256color", "\x1b[A", key::kUp},
      {"xterm-256color", "\x1bOH", key::kHome},
      {"xterm-256color", "\x1b[1~", key::kHome},
      {"xterm-256color", "\x1b[4~", key::kEnd},
      {"xterm-256color", "\x1b[F", key::kEnd},
      {"xterm-256color", "\x1b[11~", key::kF1},
      {"xterm-256color", "\x1bOQ", key::kF2},
      {"xterm-256color", "\x1b[13~", key::kF3},
      {"xterm-256color", "\x1b[21~", key::kF10},
      {"xterm-256color", "\x1b[3~", key::kDel},
      {"xterm-256color", "\x1b[6~", key::kPgDn},
      {"xterm-256color", "\x7f", key::kBackspace},
      {"xterm-256color", "\r", key::kEnter},
      {"xterm-256color", "\x03", 3},
      {"xterm-256color", "\xc3\xa9", 130},  // é
      {"xterm-256color", "\x1b", key::kEsc},
      {"linux", "\x1b[[A", key::kF1},
      {"linux", "\x1bOP", key::kF1},
      {"linux", "\x1b[1~", key::kHome},
      {"screen", "\x1bOH", key::kHome},
      {"screen", "\x1b[H", key::kHome},
      {"vt220", "\x1b[1~", key::kHome},
      {"vt220", "\x1b[4~", key::kEnd},
      {"vt220", "\x08", key::kBackspace},
      {"vt220", "\x1bOS", key::kF4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.bytes.substr(c.bytes[0] == 27));
    PtyTerminal t(c.type);
    t.Type(c.bytes + "z");  // a following key shows the sequence was taken whole
    EXPECT_EQ(t.Next(), c.want);
    EXPECT_EQ(t.Next(), Key{'z'});
  }
  ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

// A deadline that has passed only checks; a resize meanwhile is taken in and the
// typed keys stay queued.
TEST(CursesTerminal, PastDeadlineOnlyChecks) {
  PtyTerminal t("xterm-256color");
  Screen s;
  s.Print(1, 1, "ab");
  t.term().Present(s);
  EXPECT_EQ(t.term().ReadKey(std::chrono::steady_clock::now() - Millis(1)), std::nullopt);
  raise(SIGWINCH);
  t.term().SleepUntil(std::chrono::steady_clock::now());
  t.Type("q");
  EXPECT_EQ(t.Next(), Key{'q'});
}

// Keys typed ahead will change the screen again: the picture before a wait
// for a key is left out while one is waiting, and goes out once none is.
TEST(CursesTerminal, NoPictureWhileKeysAreWaiting) {
  PtyTerminal t("xterm-256color");
  Screen s;
  s.Print(1, 1, "ab");
  t.term().Present(s);
  t.Type("xy");
  s.Print(1, 1, "cd");
  t.term().PresentBeforeKey(s);
  EXPECT_EQ(t.Drain(), "");
  EXPECT_EQ(t.Next(), Key{'x'});
  EXPECT_EQ(t.Next(), Key{'y'});
  t.term().PresentBeforeKey(s);
  EXPECT_NE(t.Drain().find("cd"), std::string::npos);
  // Input that is no key (the keypad centre, B2) still leaves
  // the screen shown before the wait goes on.
  t.Type("\x1bOu");
  s.Print(1, 1, "ef");
  t.term().PresentBeforeKey(s);
  EXPECT_EQ(t.term().ReadKey(std::chrono::steady_clock::now() + Millis(100)), std::nullopt);
  EXPECT_NE(t.Drain().find("ef"), std::string::npos);
}

// A resize signal that leaves the size as it was repaints nothing; a real
// resize repaints all. Under the too-small notice keys are dropped with a beep.
TEST(CursesTerminal, ResizesAndTheTooSmallNotice) {
  PtyTerminal t("xterm-256color");
  Screen s;
  s.Print(1, 1, "ab");
  t.term().Present(s);
  t.Drain();
  t.Resize(25, 80);
  EXPECT_EQ(t.term().ReadKey(std::chrono::steady_clock::now() - Millis(1)), std::nullopt);
  EXPECT_EQ(t.Drain(), "");
  t.Resize(20, 70);
  t.Type("q");
  EXPECT_EQ(t.term().ReadKey(std::chrono::steady_clock::now() + Millis(200)), std::nullopt);
  std::string shown = t.Drain();
  EXPECT_NE(shown.find("Please make the terminal at least 80 x 25 (it is 70 x 20)"),
            std::string::npos);
  EXPECT_NE(shown.find('\a'), std::string::npos) << "the dropped key's beep";
  t.Resize(25, 80);
  t.Type("r");
  EXPECT_EQ(t.Next(), Key{'r'});
  EXPECT_NE(t.Drain().find("ab"), std::string::npos) << "the screen again";
}

}  // namespace
}  // namespace tagger

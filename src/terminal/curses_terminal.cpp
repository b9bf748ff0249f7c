// SPDX-License-Identifier: MIT
// The curses backend: setting the terminal up and back, reading and decoding its
// keys, and painting the screen through TermPainter.
#include "terminal/curses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "terminal/cp437.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/screen.hpp"
#include "terminal/term_caps.hpp"
#include "terminal/term_cells.hpp"
#include "terminal/term_guard.hpp"
#include "terminal/term_painter.hpp"

namespace tagger {

static_assert(termkey::kDown == KEY_DOWN && termkey::kUp == KEY_UP && termkey::kLeft == KEY_LEFT &&
              termkey::kRight == KEY_RIGHT && termkey::kHome == KEY_HOME &&
              termkey::kBackspace == KEY_BACKSPACE && termkey::F(1) == KEY_F(1) &&
              termkey::kDc == KEY_DC && termkey::kIc == KEY_IC && termkey::kNpage == KEY_NPAGE &&
              termkey::kPpage == KEY_PPAGE && termkey::kEnter == KEY_ENTER &&
              termkey::kA1 == KEY_A1 && termkey::kA3 == KEY_A3 && termkey::kB2 == KEY_B2 &&
              termkey::kC1 == KEY_C1 && termkey::kC3 == KEY_C3 && termkey::kBtab == KEY_BTAB &&
              termkey::kEnd == KEY_END && termkey::kFind == KEY_FIND &&
              termkey::kSelect == KEY_SELECT && termkey::kResize == KEY_RESIZE);

namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;

bool Utf8Locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The byte of a character in the locale's own character set, where that set
// is one of single bytes and has it (ß in Latin-1); else -1.
int LocalByte(char32_t c) {
  if (MB_CUR_MAX != 1) return -1;
  char out[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t n = std::wcrtomb(out, static_cast<wchar_t>(c), &state);
  return n == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

// The terminal's own strings for leaving the program, for the signal path,
// without their padding: written raw, "$<2>" would show as text.
std::string ExitBytes() {
  std::string out;
  for (const char* cap : {"rmacs", "sgr0", "cnorm", "rmkx", "rmcup"}) out += TermString(cap);
  return out;
}

// NO_COLOR, set and not empty, asks every program for its look without colours.
bool NoColorAsked() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

// The colour mode for the terminal: its own, or the monochrome look where
// NO_COLOR asks for it and the terminal can show it (reverse video).
ColorMode ModeFor(const TermCaps& caps, bool has_colors) {
  if (NoColorAsked() && TermPainter::CannotDraw(caps, ColorMode::kMono).empty())
    return ColorMode::kMono;
  return ChooseColorMode(has_colors, caps.colors, caps.pairs);
}

struct CloseFile {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;

File OpenStream(int fd, const char* mode) {
  int copy = dup(fd);
  File f(copy < 0 ? nullptr : fdopen(copy, mode));
  if (!f) {
    if (copy >= 0) close(copy);
    throw std::runtime_error("cannot use the terminal");
  }
  return f;
}

// The terminal line turns a newline into CR LF.
bool OutputAddsCr(int fd) {
  struct termios t {};
  if (tcgetattr(fd, &t) != 0) return true;
  return (t.c_oflag & OPOST) && (t.c_oflag & ONLCR);
}

// ncurses keeps three windows of the terminal's size (stdscr, curscr and
// newscr, about 170 KiB at 80 x 25) that this program never draws in: the
// painter writes the screen and keys come through a 1 x 1 pad. ncurses sizes
// them by LINES and COLUMNS when those are set, so while newterm() runs
// COLUMNS is 1 and LINES the terminal's own rows (ncurses sets the scrolling
// region from it), and both are put back after; ncurses never grows the
// windows, since the guard's SIGWINCH handler, not ncurses', sees resizes.
// Only when the terminal's size can be read: otherwise ncurses' LINES and
// COLS stand in for it.
class NarrowCursesWindows {
 public:
  explicit NarrowCursesWindows(int out_fd) {
    struct winsize ws {};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
    const std::string rows = std::to_string(ws.ws_row);
    for (Saved& v : saved_) {
      if (const char* old = std::getenv(v.name)) v.value = old;
    }
    setenv("LINES", rows.c_str(), 1);
    setenv("COLUMNS", "1", 1);
    active_ = true;
  }
  ~NarrowCursesWindows() {
    if (!active_) return;
    for (const Saved& v : saved_) v.value ? setenv(v.name, v.value->c_str(), 1) : unsetenv(v.name);
  }
  NarrowCursesWindows(const NarrowCursesWindows&) = delete;
  NarrowCursesWindows& operator=(const NarrowCursesWindows&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::array<Saved, 2> saved_{{{"LINES", {}}, {"COLUMNS", {}}}};
  bool active_ = false;
};

}  // namespace

struct CursesTerminal::Impl {
  // First member: it is up before curses starts and restores after curses ends.
  TerminalGuard guard;
  int in_fd, out_fd;
  File in, out;
  // ncurses reads and decodes the keys; the screen goes out through the painter.
  SCREEN* scr = nullptr;
  WINDOW* keys = nullptr;                        // a pad: reading from it never makes ncurses draw
  std::optional<std::pair<int, wint_t>> primed;  // a key read while starting up
  bool utf8 = false;
  ColorMode mode = ColorMode::kMono;
  TermCaps caps;
  std::optional<TermPainter> painter;
  std::string buf;

  // The screen as last presented; the terminal is redrawn from it after a resize.
  Screen last;
  bool presented = false;
  std::uint64_t generation = 0;
  int rows = kRows, cols = kCols;
  bool small = false;  // the terminal is smaller than the screen
  bool notice_shown = false;
  // A screen left out because a key was waiting: shown after all should the
  // key turn out to be none the program takes, before anything blocks.
  std::optional<Screen> deferred;

  Impl(int in_fd_, int out_fd_, const char* type);
  ~Impl();

  void Flush();
  void Bell();
  // Whether a key is waiting to be read (it is then held in `primed`).
  bool KeyWaiting();
  void Redraw();
  void Resize();
  [[noreturn]] void HangUp();
};

CursesTerminal::Impl::Impl(int in_fd_, int out_fd_, const char* type)
    : guard(in_fd_, out_fd_), in_fd(in_fd_), out_fd(out_fd_) {
  std::setlocale(LC_ALL, "");
  utf8 = Utf8Locale();
  if (!isatty(in_fd)) throw std::runtime_error("standard input is not a terminal");
  // The screen's bytes would only garble a file or a pipe.
  if (!isatty(out_fd)) throw std::runtime_error("standard output is not a terminal");
  const char* name = type ? type : std::getenv("TERM");
  if (!name || !*name)
    throw std::runtime_error(
        "TERM is not set; set it to this terminal's type (such as xterm-256color)");
  const std::string what_to_set = "; set TERM to this terminal's type";
  // The entry is checked before curses starts: curses writes its set-up
  // strings as it starts and ends, and a refused terminal gets nothing.
  if (auto peek = PeekTermCaps(name, out_fd, OutputAddsCr(out_fd))) {
    if (std::string missing = TermPainter::CannotDraw(*peek, ModeFor(*peek, HasColors(*peek)));
        !missing.empty())
      throw std::runtime_error("terminal type " + std::string(name) + " lacks " + missing +
                               what_to_set);
  }
  in = OpenStream(in_fd, "r");
  out = OpenStream(out_fd, "w");
  {
    NarrowCursesWindows narrow_windows(out_fd);
    scr = newterm(name, out.get(), in.get());
  }
  if (!scr) {
    if (IsPrintingTerminal(name, out_fd))
      throw std::runtime_error("terminal type " + std::string(name) + " is a printing terminal" +
                               what_to_set);
    throw std::runtime_error("unknown terminal type " + std::string(name) + what_to_set +
                             " (toe -a lists the known ones)");
  }
  set_term(scr);
  caps = LoadTermCaps(OutputAddsCr(out_fd));
  mode = ModeFor(caps, has_colors());
  if (std::string missing = TermPainter::CannotDraw(caps, mode); !missing.empty()) {
    delscreen(scr);
    throw std::runtime_error("terminal type " + std::string(name) + " lacks " + missing +
                             what_to_set);
  }
  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z ... are keys, not signals or flow control
  noecho();
  nonl();
  keys = newpad(1, 1);
  keypad(keys, TRUE);
  nodelay(keys, TRUE);  // reads only after poll(2) says input is there
  set_escdelay(25);     // a lone Esc arrives 25 ms after it was pressed

  for (const KeySequence& k : ExtraKeySequences()) {
    std::string seq(k.bytes);
    if (key_defined(seq.c_str()) == 0) define_key(seq.c_str(), k.code);
  }

  std::array<TermGlyph, 256> glyphs{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    TermGlyph g = utf8 ? CellGlyph(byte, true) : LocaleGlyph(byte, LocalByte(Cp437Glyph(byte)));
    // A glyph the locale does not know as one column wide would shift the row.
    if (g.kind == TermGlyph::Kind::kUnicode && wcwidth(static_cast<wchar_t>(g.ch)) != 1)
      g = CellGlyph(byte, false);
    glyphs[b] = g;
  }
  painter.emplace(caps, mode, glyphs);
  guard.SetExitBytes(ExitBytes());

  // ncurses sets the terminal up (the alternate screen, keypad mode) on its
  // first read: done here, so that it comes before the first picture.
  wint_t wch = 0;
  int r = wget_wch(keys, &wch);
  if (r != ERR) primed.emplace(r, wch);

  struct winsize ws {};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = LINES;
    cols = COLS;
  }
  small = rows < kRows || cols < kCols;
}

CursesTerminal::Impl::~Impl() {
  painter->Leave(buf);
  Flush();
  endwin();
  delwin(keys);
  delscreen(scr);
}

void CursesTerminal::Impl::Flush() {
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = write(out_fd, buf.data() + done, buf.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{out_fd, POLLOUT, 0};
      poll(&fd, 1, -1);
    } else {
      break;  // the terminal is gone; reading from it will tell
    }
  }
  buf.clear();
}

void CursesTerminal::Impl::Redraw() {
  small = rows < kRows || cols < kCols;
  painter->Forget();
  if (small) {
    const std::string notice[] = {"Please",
                                  "make",
                                  "the",
                                  "terminal",
                                  "at",
                                  "least",
                                  std::to_string(kCols) + " x " + std::to_string(kRows),
                                  "(it is",
                                  std::to_string(cols) + " x " + std::to_string(rows) + ")"};
    painter->PaintNotice(notice, rows, cols, buf);
    notice_shown = true;
  } else if (presented) {
    painter->Paint(last, rows, cols, buf);
  }
  Flush();
}

void CursesTerminal::Impl::Resize() {
  struct winsize ws {};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    // A resize signal that leaves the size as it was (a window manager's
    // touch, a multiplexer attaching) changes nothing on the terminal.
    if (ws.ws_row == rows && ws.ws_col == cols) return;
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  Redraw();  // the emulator may have moved things about: paint it all
}

void CursesTerminal::Impl::HangUp() {
  // The terminal is gone: end as a hang-up ends a program, even when SIGHUP is
  // ignored, rather than wait on a descriptor that is always "ready".
  TerminalGuard::RestoreNow();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGHUP, &dfl, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

CursesTerminal::CursesTerminal() : CursesTerminal(STDIN_FILENO, STDOUT_FILENO, nullptr) {}

CursesTerminal::CursesTerminal(int in_fd, int out_fd, const char* type)
    : impl_(std::make_unique<Impl>(in_fd, out_fd, type)) {}

CursesTerminal::~CursesTerminal() = default;

void CursesTerminal::Present(const Screen& s) {
  Impl& m = *impl_;
  m.deferred.reset();
  if (m.presented && s.Generation() == m.generation) return;
  m.presented = true;
  m.generation = s.Generation();
  m.last = s;
  if (m.small) {
    if (!m.notice_shown) m.Redraw();
    return;
  }
  m.painter->Paint(s, m.rows, m.cols, m.buf);
  m.Flush();
}

std::optional<Key> CursesTerminal::ReadKey(std::optional<TimePoint> deadline) {
  Impl& m = *impl_;
  for (;;) {
    if (m.guard.TakeResize()) m.Resize();
    // Keys ncurses holds already (the rest of a burst) come first: poll(2) does
    // not see them.
    wint_t wch = 0;
    int r = ERR;
    if (m.primed) {
      std::tie(r, wch) = *m.primed;
      m.primed.reset();
    } else {
      r = wget_wch(m.keys, &wch);
    }
    if (r != ERR) {
      bool function_key = r == KEY_CODE_YES;
      if (function_key && wch == KEY_RESIZE) {
        m.Resize();
        continue;
      }
      std::optional<Key> k = DecodeKey(function_key, static_cast<int>(wch));
      if (!k) continue;  // input the program has no key for
      // While the notice stands in for the screen, a key would act on a
      // screen the user cannot see (Enter at "Save This Entry?"): dropped.
      if (m.small) {
        m.Bell();
        continue;
      }
      return k;
    }
    int ms = -1;
    if (deadline) {
      auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
      ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    if (m.deferred) {
      const Screen s = *m.deferred;
      Present(s);
    }
    pollfd fds[2] = {{m.in_fd, POLLIN, 0}, {m.guard.ResizeFd(), POLLIN, 0}};
    int n = poll(fds, 2, ms);
    if (n < 0 && errno != EINTR) m.HangUp();
    if (n <= 0) continue;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // Gone, once what was typed before has been read.
      int pending = 0;
      if (ioctl(m.in_fd, FIONREAD, &pending) != 0 || pending == 0) m.HangUp();
    }
  }
}

void CursesTerminal::SleepUntil(TimePoint t) {
  Impl& m = *impl_;
  for (;;) {
    if (m.guard.TakeResize()) m.Resize();
    auto left = t - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    pollfd fd{m.guard.ResizeFd(), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

void CursesTerminal::Beep() { impl_->Bell(); }

void CursesTerminal::Impl::Bell() {
  buf += caps.bel.empty() ? std::string("\a") : caps.bel;
  Flush();
}

bool CursesTerminal::Impl::KeyWaiting() {
  if (primed) return true;
  wint_t wch = 0;
  int r = wget_wch(keys, &wch);
  if (r == ERR) return false;
  primed.emplace(r, wch);
  return true;
}

void CursesTerminal::PresentBeforeKey(const Screen& s) {
  // Keys already typed will change the screen again: the picture goes out
  // once they are read (as curses' typeahead check does), so a held key
  // costs the line only what the last screen needs.
  if (impl_->presented && impl_->KeyWaiting()) {
    impl_->deferred = s;
    return;
  }
  Present(s);
}

}  // namespace tagger

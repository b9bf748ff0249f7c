/*
 * Draws a fixed grid of character cells on a terminal with wide-character ncurses and turns
 * terminal input into keys. Present copies changed cells into a shadow grid and from there into
 * stdscr; a resize repaints from the shadow, so it needs no Screen at that moment. Resizes are
 * acted on inside ReadKey and SleepUntil, which wait in poll on the guard's resize descriptor. The
 * curses state and Impl are shared by every call without locking, so the calls must not overlap.
 */
#include "platform/curses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "platform/key_decoder.hpp"
#include "platform/screen.hpp"
#include "platform/term_cells.hpp"
#include "platform/term_guard.hpp"

namespace tagger {

// ReadKey passes curses key codes to DecodeKey unconverted, so these constants must equal the
// curses ones. A curses with other values stops the build here instead of mixing up keys.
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

// Reads the codeset of the current locale, so the answer means something only after setlocale has
// run.
bool Utf8Locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The terminal's own strings for leaving the program, for the signal path.
std::string ExitBytes() {
  std::string out;
  // tigetstr needs the terminal description that newterm loads. Leaving the alternate screen comes
  // last, after attributes, cursor and keypad mode are reset.
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    // A capability the terminal lacks gives null, and a name that is no string capability gives
    // -1; neither may be appended.
    if (s && s != reinterpret_cast<const char*>(-1)) out += s;
  }
  return out;
}

// The stream gets its own duplicate, so closing it later leaves the caller's descriptor open.
FILE* OpenStream(int fd, const char* mode) {
  int copy = dup(fd);
  FILE* f = copy < 0 ? nullptr : fdopen(copy, mode);
  if (!f) {
    if (copy >= 0) close(copy);
    throw std::runtime_error("cannot use the terminal");
  }
  return f;
}

}  // namespace

struct CursesTerminal::Impl {
  // First member: it is up before curses starts and restores after curses ends.
  TerminalGuard guard;
  int in_fd, out_fd;
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* scr = nullptr;
  bool utf8 = false;
  ColorMode mode = ColorMode::kMono;
  std::array<TermGlyph, 256> glyphs{};
  // Indexed by pair number: 1 + 16 * 8 = 129 flags, 0 to 128. A pair is set up with init_pair the
  // first time a cell or the border uses it.
  std::array<bool, 1 + 16 * 8> pair_ready{};

  // The cells, cursor and border as last presented; the terminal is redrawn from
  // them after a resize.
  std::array<std::array<Cell, kCols>, kRows> shadow{};
  bool presented = false;
  std::uint64_t generation = 0;
  int border = 0;
  bool cursor_visible = false;
  int cursor_row = 1, cursor_col = 1;
  // -1 matches neither 0 nor 1, so the first PlaceCursor always calls curs_set.
  int cursor_shown = -1;  // what curs_set was last told
  bool small = false;     // the terminal is smaller than the screen

  Impl(int in_fd_, int out_fd_, const char* type);
  ~Impl();

  void DrawCell(int r, int c);
  void PaintBorder();
  void PlaceCursor();
  void Redraw();
  void Resize();
  [[noreturn]] void HangUp();
};

CursesTerminal::Impl::Impl(int in_fd_, int out_fd_, const char* type)
    : guard(in_fd_, out_fd_), in_fd(in_fd_), out_fd(out_fd_) {
  // Must come before Utf8Locale, newterm and wcwidth, which all depend on the locale in force.
  std::setlocale(LC_ALL, "");
  utf8 = Utf8Locale();
  if (!isatty(in_fd)) throw std::runtime_error("standard input is not a terminal");
  in = OpenStream(in_fd, "r");
  out = OpenStream(out_fd, "w");
  scr = newterm(type, out, in);
  if (!scr) {
    // The destructor does not run when a constructor throws, so both streams are closed by hand
    // here.
    std::fclose(in);
    std::fclose(out);
    throw std::runtime_error(std::string("unknown terminal type ") + (type ? type
                                                                      : std::getenv("TERM")
                                                                          ? std::getenv("TERM")
                                                                          : ""));
  }
  set_term(scr);
  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z ... are keys, not signals or flow control
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // reads only after poll(2) says input is there
  set_escdelay(25);       // a lone Esc arrives 25 ms after it was pressed
  if (has_colors()) start_color();
  // COLORS and COLOR_PAIRS get their values from start_color, so the mode is chosen after it.
  mode = ChooseColorMode(has_colors(), COLORS, COLOR_PAIRS);

  for (const KeySequence& k : ExtraKeySequences()) {
    std::string seq(k.bytes);
    // 0 means the sequence is still unbound. One the terminal description already binds, or one
    // that conflicts with a longer binding, is left alone.
    if (key_defined(seq.c_str()) == 0) define_key(seq.c_str(), k.code);
  }

  for (int b = 0; b < 256; ++b) {
    TermGlyph g = CellGlyph(static_cast<std::uint8_t>(b), utf8);
    // A glyph the locale does not know as one column wide would shift the row.
    if (g.kind == TermGlyph::Kind::kUnicode && wcwidth(static_cast<wchar_t>(g.ch)) != 1)
      g = CellGlyph(static_cast<std::uint8_t>(b), false);
    glyphs[b] = g;
  }
  guard.SetExitBytes(ExitBytes());
  small = LINES < kRows || COLS < kCols;
  for (auto& row : shadow) row.fill(Cell{});
}

// curses still writes through the streams in endwin, so they are closed after it and delscreen.
// The guard, as the first member, is destroyed last.
CursesTerminal::Impl::~Impl() {
  curs_set(1);
  endwin();
  delscreen(scr);
  std::fclose(in);
  std::fclose(out);
}

// Takes zero-based positions and changes stdscr only; the caller's wrefresh sends the result to
// the terminal.
void CursesTerminal::Impl::DrawCell(int r, int c) {
  const Cell& cell = shadow[r][c];
  const TermGlyph& g = glyphs[cell.ch];
  CellStyle st = StyleFor(cell.fg, cell.bg, mode);
  if (st.pair > 0 && !pair_ready[st.pair]) {
    init_pair(static_cast<short>(st.pair), static_cast<short>(st.fg), static_cast<short>(st.bg));
    pair_ready[st.pair] = true;
  }
  attr_t a = A_NORMAL;
  if (st.bold) a |= A_BOLD;
  if (st.reverse) a |= A_REVERSE;
  if (st.underline) a |= A_UNDERLINE;
  wchar_t w[2] = {static_cast<wchar_t>(g.ch), 0};
  if (g.kind == TermGlyph::Kind::kAcs) {
    // The looked-up value holds a character and the attribute that selects the line-drawing set.
    // setcchar takes these apart, so they are split.
    chtype acs = NCURSES_ACS(static_cast<unsigned char>(g.ch));
    w[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
    a |= acs & A_ATTRIBUTES;
  }
  cchar_t cc;
  setcchar(&cc, w, a, static_cast<short>(st.pair), nullptr);
  // Puts the cell as it is: no control character processing, no wrapping.
  mvwadd_wchnstr(stdscr, r, c, &cc, 1);
}

void CursesTerminal::Impl::PaintBorder() {
  // Foreground and background are the same colour, so a blank shows as a solid block. The mask
  // keeps the low three bits: 9 becomes 1.
  CellStyle st = StyleFor(border & 7, border & 7, mode);
  if (st.pair > 0 && !pair_ready[st.pair]) {
    init_pair(static_cast<short>(st.pair), static_cast<short>(st.fg), static_cast<short>(st.bg));
    pair_ready[st.pair] = true;
  }
  cchar_t blank;
  wchar_t w[2] = {L' ', 0};
  setcchar(&blank, w, st.reverse ? A_REVERSE : A_NORMAL, static_cast<short>(st.pair), nullptr);
  for (int r = 0; r < LINES; ++r) {
    // The screen sits at the top left: beside it the border starts at column kCols, below it at
    // column 0.
    int from = r < kRows ? kCols : 0;
    if (from < COLS) mvwhline_set(stdscr, r, from, &blank, COLS - from);
  }
}

void CursesTerminal::Impl::PlaceCursor() {
  int want = cursor_visible ? 1 : 0;
  if (want != cursor_shown) {
    curs_set(want);
    cursor_shown = want;
  }
  // A hidden cursor may be left wherever costs the fewest bytes.
  leaveok(stdscr, cursor_visible ? FALSE : TRUE);
  wmove(stdscr, cursor_row - 1, cursor_col - 1);
}

void CursesTerminal::Impl::Redraw() {
  small = LINES < kRows || COLS < kCols;
  if (small) {
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    std::string notice = "Please make the terminal at least " + std::to_string(kCols) + " x " +
                         std::to_string(kRows) + " (it is " + std::to_string(COLS) + " x " +
                         std::to_string(LINES) + ")";
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), COLS);
    if (cursor_shown != 0) curs_set(0);
    // Recorded so that PlaceCursor turns a visible cursor on again once the terminal is large
    // enough.
    cursor_shown = 0;
    leaveok(stdscr, TRUE);
    wrefresh(stdscr);
    return;
  }
  // Before the first Present the shadow holds only default cells, so there is nothing to draw.
  if (!presented) return;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) DrawCell(r, c);
  PaintBorder();
  PlaceCursor();
  wrefresh(stdscr);
}

void CursesTerminal::Impl::Resize() {
  struct winsize ws {};
  // A terminal that reports 0 rows or columns does not know its size, so the current one is kept.
  // Unlike resizeterm, resize_term queues no KEY_RESIZE, which would bring ReadKey back here.
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);  // the emulator may have moved things about: paint it all
  Redraw();
}

void CursesTerminal::Impl::HangUp() {
  // The terminal is gone: end as a hang-up ends a program, even when SIGHUP is
  // ignored, rather than wait on a descriptor that is always "ready".
  TerminalGuard::RestoreNow();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGHUP, &dfl, nullptr);
  raise(SIGHUP);
  // Reached if the raised signal did not end the process, for instance because it is blocked; the
  // status is then 128 + 1 = 129.
  _exit(128 + SIGHUP);
}

// With a null type newterm takes the terminal type from TERM.
CursesTerminal::CursesTerminal() : CursesTerminal(STDIN_FILENO, STDOUT_FILENO, nullptr) {}

CursesTerminal::CursesTerminal(int in_fd, int out_fd, const char* type)
    : impl_(std::make_unique<Impl>(in_fd, out_fd, type)) {}

CursesTerminal::~CursesTerminal() = default;

void CursesTerminal::Present(const Screen& s) {
  Impl& m = *impl_;
  if (m.presented && s.Generation() == m.generation) return;
  // The first call draws every cell: one equal to the shadow's default would otherwise be skipped
  // though it was never drawn.
  bool all = !m.presented;
  m.presented = true;
  m.generation = s.Generation();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = s.At(r + 1, c + 1);
      if (!all && cell == m.shadow[r][c]) continue;
      m.shadow[r][c] = cell;
      // On a terminal that is too small the shadow is still updated, so Redraw shows the latest
      // cells once it grows.
      if (!m.small) m.DrawCell(r, c);
    }
  }
  m.cursor_visible = s.CursorVisible();
  m.cursor_row = s.CursorRow();
  m.cursor_col = s.CursorCol();
  // Compared before m.border is overwritten in the next statement.
  bool border_changed = all || s.BorderColor() != m.border;
  m.border = s.BorderColor();
  if (m.small) {
    if (all) m.Redraw();
    return;
  }
  if (border_changed) m.PaintBorder();
  m.PlaceCursor();
  wrefresh(stdscr);
}

// Returns nullopt only when the deadline has passed; without one it waits until a key comes.
// Waiting input is read before the clock is checked, so an expired deadline still yields a key
// already typed.
std::optional<Key> CursesTerminal::ReadKey(std::optional<TimePoint> deadline) {
  Impl& m = *impl_;
  for (;;) {
    if (m.guard.TakeResize()) m.Resize();
    // Keys ncurses holds already (the rest of a burst) come first: poll(2) does
    // not see them.
    wint_t wch = 0;
    int r = wget_wch(stdscr, &wch);
    if (r != ERR) {
      bool function_key = r == KEY_CODE_YES;
      if (function_key && wch == KEY_RESIZE) {
        m.Resize();
        continue;
      }
      if (auto k = DecodeKey(function_key, static_cast<int>(wch))) return k;
      continue;  // input the program has no key for
    }
    int ms = -1;
    if (deadline) {
      auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
      // Rounded up: with 0.4 ms left poll waits 1 ms. Rounding down would give 0 and spin until
      // the deadline.
      ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    pollfd fds[2] = {{m.in_fd, POLLIN, 0}, {m.guard.ResizeFd(), POLLIN, 0}};
    int n = poll(fds, 2, ms);
    // An interrupted poll just goes round again, which also picks up a resize; any other error
    // counts as a lost terminal.
    if (n < 0 && errno != EINTR) m.HangUp();
    if (n <= 0) continue;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // Gone, once what was typed before has been read.
      int pending = 0;
      // A hang-up can be flagged while typed bytes are still unread. While FIONREAD counts some,
      // the loop goes on to read them.
      if (ioctl(m.in_fd, FIONREAD, &pending) != 0 || pending == 0) m.HangUp();
    }
  }
}

// Input is not read here, so keys typed meanwhile wait for the next ReadKey. The result of poll
// does not matter, because each pass checks for a resize and the time left again.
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

void CursesTerminal::Beep() {
  beep();
}

}  // namespace tagger

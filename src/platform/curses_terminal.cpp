#include "platform/curses_terminal.hpp"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <thread>

#include "platform/cp437.hpp"
#include "platform/screen.hpp"

namespace tagger {

struct CursesTerminal::Impl {
  bool utf8 = false;
};

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  start_color();
  curs_set(0);
}

CursesTerminal::~CursesTerminal() {
  curs_set(1);
  endwin();
}

static int CursesColor(int pc) {
  static const int map[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return map[pc & 7];
}

void CursesTerminal::Present(const Screen& s) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = s.At(r, c);
      int pair = 1 + (cell.fg & 7) + 8 * cell.bg;
      init_pair(pair, CursesColor(cell.fg), CursesColor(cell.bg));
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437Glyph(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, wc, cell.fg >= 8 ? A_BOLD : A_NORMAL, pair, nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  if (s.CursorVisible()) {
    curs_set(1);
    move(s.CursorRow() - 1, s.CursorCol() - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

std::optional<Key> CursesTerminal::ReadKey(std::optional<TimePoint> deadline) {
  int ms = -1;
  if (deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    ms = left.count() < 0 ? 0 : static_cast<int>(left.count());
  }
  timeout(ms);
  wint_t wch;
  int r = get_wch(&wch);
  if (r == ERR) return std::nullopt;
  if (r == KEY_CODE_YES) {
    switch (wch) {
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      case KEY_HOME: return key::kHome;
      case KEY_END: return key::kEnd;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_ENTER: return key::kEnter;
      default:
        if (wch >= KEY_F(1) && wch <= KEY_F(10)) return key::Ext(59 + static_cast<int>(wch - KEY_F(1)));
        return std::nullopt;
    }
  }
  if (wch == 127) return key::kBackspace;
  if (wch == '\n') return key::kEnter;
  if (wch < 128) return static_cast<Key>(wch);
  int b = Cp437FromUnicode(static_cast<char32_t>(wch));
  return b < 0 ? std::nullopt : std::optional<Key>(b);
}

void CursesTerminal::SleepUntil(TimePoint t) { std::this_thread::sleep_until(t); }

void CursesTerminal::Beep() { beep(); }

}  // namespace tagger

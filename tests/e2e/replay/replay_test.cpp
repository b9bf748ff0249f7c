// SPDX-License-Identifier: MIT
// The whole program on the real terminal backend, on a pseudo-terminal of each
// terminal type, with its output fed to libvterm, a terminal emulator from
// outside this project. After every update the emulator's screen must look
// like the program's own cells, cell by cell and colours included: fewer bytes
// must never mean a wrong screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "shell/shell.hpp"
#include "support/case_name.hpp"
#include "terminal/cp437.hpp"
#include "terminal/curses_terminal.hpp"
#include "terminal/screen.hpp"
#include "terminal/term_caps.hpp"
#include "terminal/term_cells.hpp"

namespace tagger {
namespace {

// Written to the terminal after each update, so the reader knows where the
// update's bytes end.
constexpr std::string_view kMark = "\x1d<replay-mark>\x1d";

// The DEC line-drawing set as the emulator shows it.
char32_t DecGraphic(char c) {
  switch (c) {
    case 'j':
      return U'┘';
    case 'k':
      return U'┐';
    case 'l':
      return U'┌';
    case 'm':
      return U'└';
    case 'n':
      return U'┼';
    case 'q':
      return U'─';
    case 't':
      return U'├';
    case 'u':
      return U'┤';
    case 'v':
      return U'┴';
    case 'w':
      return U'┬';
    case 'x':
      return U'│';
    case 'a':
      return U'▒';
    case '`':
      return U'◆';
    default:
      return static_cast<unsigned char>(c);
  }
}

// What a line letter shows as where the terminal has no such character.
char32_t LineFallback(char letter) {
  switch (letter) {
    case 'q':
      return U'-';
    case 'x':
      return U'|';
    case '+':
      return U'>';
    case ',':
      return U'<';
    case '-':
      return U'^';
    case '.':
      return U'v';
    default:
      return U'+';
  }
}

// How a cell looks to a person: the glyph, and the colours and attributes that
// show (the foreground and bold only on a glyph that is not blank).
struct Seen {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // terminal colour numbers, -1 the terminal's default
  bool bold = false, underline = false, reverse = false;
  bool operator==(const Seen& o) const {
    if (ch != o.ch || bg != o.bg || underline != o.underline || reverse != o.reverse) return false;
    return ch == U' ' || (fg == o.fg && bold == o.bold);
  }
};

std::string Describe(const Seen& s) {
  std::ostringstream os;
  os << "U+" << std::hex << static_cast<unsigned>(s.ch) << std::dec << " " << s.fg << "/" << s.bg
     << (s.bold ? " bold" : "") << (s.underline ? " underline" : "")
     << (s.reverse ? " reverse" : "");
  return os.str();
}

class Emulator {
 public:
  Emulator(int rows, int cols, bool utf8) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The cursor's place, 0-based.
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  void Resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

  Seen At(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    Seen s;
    s.ch = cell.chars[0] ? cell.chars[0] : U' ';
    s.fg = Index(cell.fg, true);
    s.bg = Index(cell.bg, false);
    s.bold = cell.attrs.bold;
    s.underline = cell.attrs.underline != 0;
    s.reverse = cell.attrs.reverse;
    return s;
  }

 private:
  static int Index(const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 1000;  // a colour the program never sends
  }

  VTerm* vt_;
  VTermScreen* screen_;
};

struct Case {
  const char* term;
  const char* lang;
  // terminfo source of a type made for the test (compiled with tic), or null
  // for a type of the system's database.
  const char* source = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "TERM=" << c.term << " LC_ALL=" << c.lang; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return tagger::testing::CaseNameOf(std::string(info.param.term) + "_" + info.param.lang);
}

// A terminal that is the real backend on a pseudo-terminal: keys come from a
// script and are typed into the pseudo-terminal as bytes; after every update
// the emulator's screen is held against the program's cells.
class ReplayTerminal final : public Terminal {
 public:
  using Step = std::variant<std::string, std::function<void()>>;

  ReplayTerminal(const Case& c, VirtualClock& clock) : clock_(clock) {
    winsize ws{static_cast<unsigned short>(rows_), static_cast<unsigned short>(cols_), 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("pty");
    real_.emplace(slave_, slave_, c.term);
    utf8_ = std::string_view(c.lang) != "C";
    caps_ = LoadTermCaps(false);
    bool colors = caps_.colors >= 8 && ((!caps_.setaf.empty() && !caps_.setab.empty()) ||
                                        (!caps_.setf.empty() && !caps_.setb.empty()));
    mode_ = ChooseColorMode(colors, caps_.colors, caps_.pairs);
    emulator_ = std::make_unique<Emulator>(rows_, cols_, utf8_);
    Take();  // what the backend sent while starting
  }
  ~ReplayTerminal() override {
    real_.reset();
    close(slave_);
    close(master_);
  }

  void Add(Step s) { script_.push_back(std::move(s)); }
  // Resizes the terminal and the emulator; the backend notices at its next read.
  void Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    emulator_->Resize(rows, cols);
    raise(SIGWINCH);
  }

  void Present(const Screen& s) override {
    real_->Present(s);
    last_ = s;
    presented_ = true;
    Take();
    Compare();
  }

  std::optional<Key> ReadKey(std::optional<TimePoint> deadline) override {
    while (!script_.empty()) {
      Step step = std::move(script_.front());
      script_.pop_front();
      if (auto* action = std::get_if<std::function<void()>>(&step)) {
        (*action)();
        continue;
      }
      const std::string& bytes = std::get<std::string>(step);
      if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("typing");
      std::optional<Key> k = real_->ReadKey(std::chrono::steady_clock::now() + Millis(3000));
      Take();  // a resize is drawn while the key is read
      if (presented_) Compare();
      if (!k) ADD_FAILURE() << "the backend read no key for a typed " << Hex(bytes);
      return k;
    }
    if (!deadline) throw End{};
    clock_.AdvanceTo(*deadline);
    return std::nullopt;
  }
  // Types a key the backend must drop (the terminal is too small): it reads
  // none before a short deadline.
  void TypeDropped(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("typing");
    std::optional<Key> k = real_->ReadKey(std::chrono::steady_clock::now() + Millis(300));
    Take();
    if (presented_) Compare();
    if (k) ADD_FAILURE() << "the backend read a key for " << Hex(bytes) << " under the notice";
  }
  void SleepUntil(TimePoint t) override { clock_.AdvanceTo(t); }
  void Beep() override { real_->Beep(); }
  // Keys are typed only when the program reads: none are ever ahead.
  void DiscardTypeAhead() override { real_->DiscardTypeAhead(); }

  struct End {};
  int updates() const { return updates_; }
  int mismatched() const { return mismatched_; }
  const std::string& first_mismatch() const { return first_; }

 private:
  static std::string Hex(const std::string& bytes) {
    std::ostringstream os;
    for (unsigned char b : bytes) os << std::hex << static_cast<int>(b) << ' ';
    return os.str();
  }

  // Reads what the backend sent, up to a mark written after it, into the emulator.
  void Take() {
    if (write(slave_, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size()))
      throw std::runtime_error("mark");
    std::string got;
    while (got.find(kMark) == std::string::npos) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) throw std::runtime_error("the terminal went quiet");
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error("read");
      got.append(buf, static_cast<std::size_t>(n));
    }
    got.erase(got.find(kMark));
    emulator_->Feed(got);
  }

  Seen Expected(const Cell& cell) const {
    Seen s;
    TermGlyph g = CellGlyph(cell.ch, utf8_);
    if (g.kind == TermGlyph::Kind::kAcs) {
      char letter = static_cast<char>(g.ch);
      char sent = caps_.smacs.empty() ? 0 : caps_.acs[static_cast<unsigned char>(letter)];
      s.ch = sent ? DecGraphic(sent) : LineFallback(letter);
    } else {
      s.ch = g.ch;
    }
    CellStyle st = StyleFor(cell.fg, cell.bg, mode_);
    if (mode_ != ColorMode::kMono) {
      s.fg = st.fg;
      s.bg = st.bg;
    }
    s.bold = st.bold;
    s.underline = st.underline;
    s.reverse = st.reverse;
    return s;
  }

  void Compare() {
    ++updates_;
    auto check = [&](int r, int c, const Seen& want) {
      Seen got = emulator_->At(r, c);
      if (got == want) return;
      if (mismatched_++ == 0) {
        std::ostringstream os;
        os << "update " << updates_ << ", row " << r + 1 << ", column " << c + 1 << ": shows "
           << Describe(got) << ", the cell is " << Describe(want);
        first_ = os.str();
      }
    };
    if (rows_ < Screen::kRows || cols_ < Screen::kCols) {
      std::string notice = "Please make the terminal at least 80 x 25";
      for (int c = 0; c < static_cast<int>(notice.size()) && c < cols_; ++c)
        check(0, c, Seen{static_cast<char32_t>(notice[c])});
      return;
    }
    for (int r = 0; r < Screen::kRows; ++r)
      for (int c = 0; c < Screen::kCols; ++c) check(r, c, Expected(last_.At(r + 1, c + 1)));
    // The cursor rests where the screen has it, shown or not.
    VTermPos at = emulator_->Cursor();
    if ((at.row != last_.CursorRow() - 1 || at.col != last_.CursorCol() - 1) &&
        mismatched_++ == 0) {
      first_ = "update " + std::to_string(updates_) + ": the cursor is at row " +
               std::to_string(at.row + 1) + ", column " + std::to_string(at.col + 1) +
               ", the screen has it at " + std::to_string(last_.CursorRow()) + ", " +
               std::to_string(last_.CursorCol());
    }
    int b = last_.BorderColor() & 7;
    Seen border = Expected(Cell{' ', static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)});
    for (int r = 0; r < rows_; ++r)
      for (int c = r < Screen::kRows ? Screen::kCols : 0; c < cols_; ++c) check(r, c, border);
  }

  VirtualClock& clock_;
  int master_ = -1, slave_ = -1;
  int rows_ = 25, cols_ = 80;
  std::optional<CursesTerminal> real_;
  bool utf8_ = true;
  TermCaps caps_;
  ColorMode mode_ = ColorMode::kMono;
  std::unique_ptr<Emulator> emulator_;
  std::deque<Step> script_;
  Screen last_;
  bool presented_ = false;
  int updates_ = 0, mismatched_ = 0;
  std::string first_;
};

class Replay : public ::testing::TestWithParam<Case> {};

// A session through start-up, the main menu, a whole Personal label with its
// questions, a larger and a too small terminal, and the way out.
TEST_P(Replay, EveryUpdateShowsTheProgramsCells) {
  const Case& c = GetParam();
  char tmpl[] = "/tmp/tagger-replay-XXXXXX";
  std::filesystem::path dir = ::mkdtemp(tmpl);
  if (c.source) {
    std::ofstream(dir / "entry.src") << c.source;
    std::string tic = "tic -x -o '" + (dir / "terminfo").string() + "' '" +
                      (dir / "entry.src").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(tic.c_str()), 0) << "tic could not compile " << c.source;
    ::setenv("TERMINFO", (dir / "terminfo").c_str(), 1);
  }
  std::string probe = std::string("infocmp ") + c.term + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "no terminfo entry for " << c.term << " (apt-get install ncurses-term)";
  }
  ::setenv("LC_ALL", c.lang, 1);
  ::unsetenv("NO_COLOR");  // the terminal's own colours are the ones compared
  std::ofstream(dir / "printer.out").flush();

  Screen screen;
  VirtualClock clock;
  ReplayTerminal t(c, clock);
  const std::string esc = "\x1b", enter = "\r", down = "\x1b[B", up = "\x1b[A";
  auto type = [&](std::string_view text) {
    for (char ch : text) t.Add(std::string(1, ch));
  };
  for (const std::string& k : {esc, enter, esc}) t.Add(k);  // the start-up questions
  for (int i = 0; i < 8; ++i) t.Add(down);
  for (int i = 0; i < 3; ++i) t.Add(up);
  t.Add(std::string("a"));
  t.Add(enter);
  t.Add(enter);  // Personal
  for (std::string_view field :
       {"Pat Example", "123 Imaginary Lane", "", "Nowhere", "ZZ", "00000"}) {
    type(field);
    t.Add(enter);
  }
  t.Add(enter);  // Save This Entry? Yes
  t.Add(esc);    // Print Label Now? No
  t.Add(esc);    // Revise This Entry? Exit
  t.Add([&] { t.Resize(30, 100); });
  t.Add(down);
  t.Add([&] { t.Resize(20, 70); });
  t.Add([&] { t.TypeDropped(down); });  // keys act only on a screen the user sees
  t.Add([&] { t.Resize(25, 80); });
  t.Add(up);
  t.Add(esc);    // Kill Temp File?
  t.Add(enter);  // No
  t.Add(std::string("y"));
  t.Add(enter);  // Exit Program? Yes

  int status = -1;
  try {
    status = RunProgram(screen, t, clock, PortTable::AllTo((dir / "printer.out").string()), dir);
  } catch (const ReplayTerminal::End&) {
  }
  EXPECT_EQ(status, 0) << "the session did not reach its end";
  EXPECT_GT(t.updates(), 40);
  EXPECT_EQ(t.mismatched(), 0) << t.first_mismatch();
  std::ifstream saved(dir / "PERSONAL.DB");
  std::string record;
  std::getline(saved, record);
  EXPECT_EQ(record, "\"Pat Example\",\"123 Imaginary Lane\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r");
  ::unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

constexpr Case kCases[] = {
    {"xterm-256color", "C.UTF-8"},
    {"xterm-256color", "C"},
    {"xterm", "C.UTF-8"},
    {"xterm", "C"},
    {"xterm-16color", "C.UTF-8"},
    {"xterm-16color", "C"},
    {"tmux-256color", "C.UTF-8"},
    {"tmux-256color", "C"},
    {"screen", "C.UTF-8"},
    {"screen", "C"},
    {"linux", "C.UTF-8"},
    {"linux", "C"},
    {"vt220", "C.UTF-8"},
    {"vt220", "C"},
    // Autowrap without xenl: the bottom-right cell goes in by insertion.
    {"ansi", "C.UTF-8"},
    {"ansi", "C"},
    // No cup: the cursor is placed by vpa and hpa, or from home.
    {"tagger-nocup", "C.UTF-8",
     "tagger-nocup|xterm-256color without cup,\n\tcup@, use=xterm-256color,\n"},
    {"tagger-homeonly", "C.UTF-8",
     "tagger-homeonly|xterm-256color moving from home,\n\tcup@, hpa@, vpa@, use=xterm-256color,\n"},
};
INSTANTIATE_TEST_SUITE_P(Terminals, Replay, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace tagger

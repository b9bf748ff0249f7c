// SPDX-License-Identifier: MIT
// The output layer's work: the cells that changed, the attributes, colours and
// cursor moves that reach them in the fewest bytes, and the erasing.
#include "terminal/term_painter.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "terminal/cp437.hpp"

namespace tagger {
namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;

// How far ahead on a row rewriting unchanged cells may beat a cursor motion.
constexpr int kMaxBridge = 8;

// What ncurses shows for a line-drawing letter on a terminal that lacks it.
char AcsFallback(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case '+':
      return '>';
    case ',':
      return '<';
    case '-':
      return '^';
    case '.':
      return 'v';
    case 'a':
      return ':';
    case '0':
    case 'h':
      return '#';
    default:
      return '+';  // corners, tees and crossings
  }
}

// The VT100 line-drawing letter of a single-line box character, or 0.
char UnicodeLineLetter(char32_t c) {
  switch (c) {
    case U'─':
      return 'q';
    case U'│':
      return 'x';
    case U'┌':
      return 'l';
    case U'┐':
      return 'k';
    case U'└':
      return 'm';
    case U'┘':
      return 'j';
    case U'├':
      return 't';
    case U'┤':
      return 'u';
    case U'┬':
      return 'w';
    case U'┴':
      return 'v';
    case U'┼':
      return 'n';
    default:
      return 0;
  }
}

// Whether `s` is one "ESC [ params m" sequence (params digits and semicolons,
// perhaps none); its parameters then go in `params`.
bool IsSgr(std::string_view s, std::string_view& params) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  std::string_view p = s.substr(2, s.size() - 3);
  for (char ch : p)
    if ((ch < '0' || ch > '9') && ch != ';') return false;
  params = p;
  return true;
}

// Appends a terminal string. An "ESC [ params m" sequence right after another
// goes into it: one sequence for the whole change ("ESC[0;1;7m",
// "ESC[30;47m"), as the terminal does the same for both. Nothing sent for a
// cell is a control character, so a sequence at the end of `out` is one of
// the terminal's own strings.
void AppendSgr(std::string& out, std::string_view s) {
  std::string_view now;
  if (!IsSgr(s, now) || out.empty() || out.back() != 'm') {
    out += s;
    return;
  }
  std::size_t start = out.rfind("\x1b[");
  std::string_view before;
  if (start == std::string::npos || !IsSgr(std::string_view(out).substr(start), before)) {
    out += s;
    return;
  }
  // No parameters means 0, which must stay a parameter of its own.
  std::string merged = before.empty() ? "0" : std::string(before);
  merged += ';';
  merged += now.empty() ? std::string_view("0") : now;
  out.resize(start);
  out += "\x1b[";
  out += merged;
  out += 'm';
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Keeps the candidate when it is shorter than the best so far ("" marks one
// that is not possible).
void Keep(std::string& best, bool& found, std::string candidate) {
  if (candidate.empty()) return;
  if (!found || candidate.size() < best.size()) {
    best = std::move(candidate);
    found = true;
  }
}

// The shortest relative move of `d` steps along one axis (forward when
// positive): single steps repeated while few (or however many where the
// terminal has no counted step), or one counted step; nothing when the
// terminal has neither.
std::optional<std::string> Step(int d, const std::string& fwd1, const std::string& fwd,
                                const std::string& back1, const std::string& back) {
  if (d == 0) return std::string();
  int n = d > 0 ? d : -d;
  const std::string& one = d > 0 ? fwd1 : back1;
  const std::string& counted = d > 0 ? fwd : back;
  std::string best;
  bool found = false;
  if (!one.empty() && (n <= kMaxBridge || counted.empty())) Keep(best, found, Repeat(one, n));
  Keep(best, found, Expand(counted, n));
  if (!found) return std::nullopt;
  return best;
}

}  // namespace

TermPainter::TermPainter(TermCaps caps, ColorMode mode, const std::array<TermGlyph, 256>& glyphs)
    : caps_(std::move(caps)), mode_(mode), glyphs_(glyphs) {
  for (int c = 0; c < 16; ++c) {
    // setf/setb number colours as the PC does; swapping 1/4 and 3/6 turns
    // ANSI order into that (and back).
    static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int pc = (c & 8) | kSwap[c & 7];
    fg_str_[c] = caps_.setaf.empty() ? Expand(caps_.setf, pc) : Expand(caps_.setaf, c);
    if (c < 8) bg_str_[c] = caps_.setab.empty() ? Expand(caps_.setb, pc) : Expand(caps_.setab, c);
  }
  for (auto& row : shown_) row.fill(Look{kUnknown});
  lines_in_acs_ = !caps_.smacs.empty() && !caps_.rmacs.empty() && !caps_.u8;
}

std::string TermPainter::CannotDraw(const TermCaps& c, ColorMode mode) {
  // From an unknown place: cup; or vpa for the row and hpa (or cr and moves
  // right) for the column; or home and moves down and right.
  bool right = !c.cuf.empty() || !c.cuf1.empty();
  bool down = !c.cud.empty() || !c.cud1.empty();
  bool address = !c.cup.empty() ||
                 (!c.vpa.empty() && (!c.hpa.empty() || (!c.cr.empty() && right))) ||
                 (!c.home.empty() && down && right);
  std::string missing;
  auto lacks = [&](const char* what) {
    if (!missing.empty()) missing += ", ";
    missing += what;
  };
  if (!address) lacks("cursor addressing (cup, or hpa and vpa, or home and cursor moves)");
  if (c.clear.empty()) lacks("clearing the screen (clear)");
  if (mode == ColorMode::kMono && (c.rev.empty() || c.sgr0.empty()))
    lacks("colours or reverse video (rev and sgr0)");
  return missing;
}

TermPainter::Look TermPainter::LookOf(const Cell& cell) const {
  const TermGlyph& g = glyphs_[cell.ch];
  Look l;
  if (g.kind == TermGlyph::Kind::kAcs) {
    char letter = static_cast<char>(g.ch);
    if (!caps_.smacs.empty() && caps_.acs[static_cast<unsigned char>(letter)] != 0)
      l.ch = kAcsFlag | static_cast<unsigned char>(letter);
    else
      l.ch = static_cast<unsigned char>(AcsFallback(letter));
  } else if (g.kind == TermGlyph::Kind::kLocal) {
    l.ch = kLocalFlag | (g.ch & 0xff);
  } else {
    l.ch = g.ch;
  }
  CellStyle st = StyleFor(cell.fg, cell.bg, mode_);
  if (mode_ != ColorMode::kMono) {
    l.fg = static_cast<std::uint8_t>(st.fg);
    l.bg = static_cast<std::uint8_t>(st.bg);
  }
  l.attrs = static_cast<std::uint8_t>((st.bold ? kBold : 0) | (st.reverse ? kReverse : 0) |
                                      (st.underline ? kUnderline : 0));
  if (Blank(l)) {
    // The foreground does not show on a blank, nor bold, unless the blank is
    // reversed: then bold brightens it.
    l.fg = 0;
    if (!(l.attrs & kReverse)) l.attrs &= static_cast<std::uint8_t>(~kBold);
  }
  return l;
}

TermPainter::Look TermPainter::BorderLook(int border) const {
  return LookOf(
      Cell{' ', static_cast<std::uint8_t>(border & 7), static_cast<std::uint8_t>(border & 7)});
}

bool TermPainter::CanErase(const Look& blank) const {
  if (blank.attrs & (kReverse | kUnderline)) return false;  // erased cells have none
  if (mode_ == ColorMode::kMono) return true;               // a plain blank is what erasing leaves
  return caps_.bce;
}

void TermPainter::Forget() {
  valid_ = false;
  pen_.known = false;
  cur_r_ = cur_c_ = -1;
  border_shown_ = Look{kUnknown};
}

void TermPainter::Sgr0(std::string& out) {
  AppendSgr(out, caps_.sgr0);
  int acs = pen_.acs == 0 ? 0 : -1;  // sgr0 may or may not end the alternate set
  pen_ = Pen{};
  pen_.known = true;
  pen_.acs = acs;
}

void TermPainter::SetColors(int fg, int bg, std::string& out) {
  if (fg != pen_.fg) AppendSgr(out, fg_str_[fg & 15]);
  if (bg != pen_.bg) AppendSgr(out, bg_str_[bg & 7]);
  pen_.fg = fg;
  pen_.bg = bg;
}

void TermPainter::SetPen(const Look& look, std::string& out, int next_fg) {
  bool blank = Blank(look);
  // Bold shows on a reversed blank (as the bright background it becomes).
  std::uint8_t matters = blank ? (kReverse | kUnderline | (look.attrs & kReverse ? kBold : 0))
                               : (kBold | kReverse | kUnderline);
  if (!pen_.known || (pen_.attrs & ~look.attrs & matters)) Sgr0(out);
  if ((look.attrs & kBold) && !(pen_.attrs & kBold)) AppendSgr(out, caps_.bold);
  if ((look.attrs & kReverse) && !(pen_.attrs & kReverse)) AppendSgr(out, caps_.rev);
  if ((look.attrs & kUnderline) && !(pen_.attrs & kUnderline)) AppendSgr(out, caps_.smul);
  pen_.attrs |= look.attrs;
  if (mode_ == ColorMode::kMono) return;
  int fg = look.fg;
  if (blank) {
    // A blank's foreground does not show: it keeps the one in force, or takes
    // the next letter's when the background changes anyway, so that one
    // sequence does for both.
    fg = pen_.fg >= 0 ? pen_.fg : look.fg;
    if (next_fg >= 0 && look.bg != pen_.bg) fg = next_fg;
  }
  SetColors(fg, look.bg, out);
}

void TermPainter::Charset(bool acs, std::string& out) {
  if (acs && pen_.acs != 1) {
    if (!acs_enabled_) {
      out += caps_.enacs;
      acs_enabled_ = true;
    }
    out += caps_.smacs;
    pen_.acs = 1;
  } else if (!acs && pen_.acs != 0) {
    out += caps_.rmacs;
    pen_.acs = 0;
  }
}

char TermPainter::LineLetter(const Look& look) const {
  if (!lines_in_acs_ || (look.ch & kAcsFlag)) return 0;
  char letter = UnicodeLineLetter(static_cast<char32_t>(look.ch));
  return letter && caps_.acs[static_cast<unsigned char>(letter)] == letter ? letter : '\0';
}

void TermPainter::AppendGlyph(const Look& look, std::string& out) const {
  if (look.ch == kUnknown) return;
  if (look.ch & kAcsFlag)
    out += caps_.acs[look.ch & 0x7f];
  else if (look.ch & kLocalFlag)
    out += static_cast<char>(look.ch & 0xff);
  else
    AppendUtf8(out, static_cast<char32_t>(look.ch));
}

void TermPainter::Advance(int n) {
  if (cur_c_ < 0) return;
  cur_c_ += n;
  // At the last column the cursor waits to wrap; where it is then differs
  // between terminals.
  if (cur_c_ >= cols_) cur_r_ = cur_c_ = -1;
}

void TermPainter::PutCell(const std::array<Look, kCols>& row, int i, std::string& out) {
  const Look& look = row[i];
  // The foreground of the first letter after blanks of the same look.
  int next_fg = -1;
  if (Blank(look)) {
    int j = i + 1;
    while (j < kCols && row[j] == look) ++j;
    if (j < kCols && !Blank(row[j]) && row[j].bg == look.bg && row[j].attrs == look.attrs)
      next_fg = row[j].fg;
  }
  SetPen(look, out, next_fg);
  if (char letter = LineLetter(look)) {
    // A line character of a UTF-8 screen costs three bytes; in the alternate
    // set one, once the switch there and back (about six) has paid off.
    bool acs = pen_.acs == 1;
    if (!acs) {
      int run = 0;
      while (i + run < kCols && run < 4 && LineLetter(row[i + run])) ++run;
      acs = run >= 4;
    }
    if (acs) {
      Charset(true, out);
      out += caps_.acs[static_cast<unsigned char>(letter)];
      Advance(1);
      return;
    }
  }
  Charset((look.ch & kAcsFlag) && look.ch != kUnknown, out);
  AppendGlyph(look, out);
  Advance(1);
}

std::size_t TermPainter::CostOfCells(const std::array<Look, kCols>& want, int from, int to) {
  Pen pen = pen_;
  int r = cur_r_, c = cur_c_;
  bool enabled = acs_enabled_;
  std::string scratch;
  for (int i = from; i < to; ++i) PutCell(want, i, scratch);
  pen_ = pen;
  cur_r_ = r;
  cur_c_ = c;
  acs_enabled_ = enabled;
  return scratch.size();
}

std::size_t TermPainter::CostOfPen(const Look& look) {
  Pen pen = pen_;
  bool enabled = acs_enabled_;
  std::string scratch;
  SetPen(look, scratch);
  pen_ = pen;
  acs_enabled_ = enabled;
  return scratch.size();
}

std::optional<std::string> TermPainter::RowMotion(int from, int to) const {
  if (from == to) return std::string();
  std::string best;
  bool found = false;
  if (from >= 0) {
    if (auto step = Step(to - from, caps_.cud1, caps_.cud, caps_.cuu1, caps_.cuu))
      Keep(best, found, *step);
  }
  Keep(best, found, Expand(caps_.vpa, to));
  if (!found) return std::nullopt;
  return best;
}

std::optional<std::string> TermPainter::ColumnMotion(int from, int to) const {
  if (from == to) return std::string();
  std::string best;
  bool found = false;
  if (from >= 0) {
    if (auto step = Step(to - from, caps_.cuf1, caps_.cuf, caps_.cub1, caps_.cub))
      Keep(best, found, *step);
  }
  Keep(best, found, Expand(caps_.hpa, to));
  if (!caps_.cr.empty()) {
    if (auto right = Step(to, caps_.cuf1, caps_.cuf, {}, {})) Keep(best, found, caps_.cr + *right);
  }
  if (!found) return std::nullopt;
  return best;
}

std::string TermPainter::Motion(int r, int c) const {
  if (r == cur_r_ && c == cur_c_) return {};
  std::string best = Expand(caps_.cup, r, c);
  bool found = !best.empty();
  if (r == 0 && c == 0) Keep(best, found, caps_.home);
  // Along each axis from where the cursor is, or to an absolute row and column.
  auto v = RowMotion(cur_r_, r);
  auto h = ColumnMotion(cur_c_, c);
  if (v && h) Keep(best, found, *v + *h);
  // From the top left corner (the way on a terminal with neither cup nor vpa).
  if (!caps_.home.empty()) {
    v = RowMotion(0, r);
    h = ColumnMotion(0, c);
    if (v && h) Keep(best, found, caps_.home + *v + *h);
  }
  return best;
}

void TermPainter::MoveTo(int r, int c, std::string& out) {
  std::string m = Motion(r, c);
  if (m.empty()) return;
  // Some terminals move badly with attributes on.
  if (!caps_.msgr && pen_.attrs) Sgr0(out);
  out += m;
  cur_r_ = r;
  cur_c_ = c;
}

void TermPainter::PaintRow(int r, const std::array<Look, kCols>& want, std::string& out) {
  auto& shown = shown_[r];
  int last = -1;
  for (int c = 0; c < kCols; ++c)
    if (want[c] != shown[c]) last = c;
  // A terminal that scrolls when its last cell is written gets that cell by
  // insertion, after the rest of the row.
  int end = last + 1;
  bool last_scrolls = caps_.am && !caps_.xenl && r == rows_ - 1 && cols_ == kCols;
  if (last_scrolls) {
    // The cell before it goes in with it.
    bool inserted = want[kCols - 1] != shown[kCols - 1] && CanInsert();
    end = std::min(end, inserted ? kCols - 2 : kCols - 1);
  }
  int c = 0;
  while (c < end) {
    if (want[c] == shown[c]) {
      ++c;
      continue;
    }
    // To c: by a motion, or by sending the unchanged cells before it again.
    if (cur_r_ == r && cur_c_ >= 0 && cur_c_ < c && c - cur_c_ <= kMaxBridge &&
        CostOfCells(want, cur_c_, c) <= Motion(r, c).size()) {
      for (int i = cur_c_; i < c; ++i) PutCell(want, i, out);
    } else {
      MoveTo(r, c, out);
    }
    const Look& look = want[c];
    int run = 1;
    while (c + run < kCols && want[c + run] == look) ++run;
    int needed = std::min(c + run, end) - c;  // the run up to the last change
    int done = 0;
    // Only a run of blanks that erasing can paint has a cheaper way than writing.
    if (needed >= 2 && Blank(look) && CanErase(look)) {
      std::size_t write = CostOfCells(want, c, c + needed);
      std::size_t pen = CostOfPen(look);
      // Erasing to the end of the line reaches into the border area.
      if (c + run == kCols && !caps_.el.empty() && (cols_ == kCols || border_want_ == look) &&
          pen + caps_.el.size() < write) {
        SetPen(look, out);
        out += caps_.el;
        done = kCols - c;
      } else if (std::string ech = Expand(caps_.ech, needed);
                 !ech.empty() && pen + ech.size() + 4 < write) {
        // The cursor stays; the next motion is counted as about 4 bytes.
        SetPen(look, out);
        out += ech;
        done = needed;
      }
    }
    if (done > 0) {
      for (int i = c; i < c + done; ++i) shown[i] = look;
      c += done;
    } else {
      PutCell(want, c, out);
      shown[c] = look;
      ++c;
    }
  }
  if (last_scrolls && want[kCols - 1] != shown[kCols - 1] &&
      PaintLastCell(want[kCols - 2], want[kCols - 1], out)) {
    shown[kCols - 2] = want[kCols - 2];
    shown[kCols - 1] = want[kCols - 1];
  }
}

bool TermPainter::CanInsert() const {
  return !caps_.ich1.empty() || !caps_.ich.empty() || (!caps_.smir.empty() && !caps_.rmir.empty());
}

bool TermPainter::PaintLastCell(const Look& left, const Look& last, std::string& out) {
  if (!CanInsert()) return false;
  // One blank inserted (the shortest), else insert mode around the cell.
  std::string insert = caps_.ich1.empty() ? Expand(caps_.ich, 1) : caps_.ich1;
  bool insert_mode = insert.empty();
  std::array<Look, kCols> pair{};
  pair[0] = left;
  pair[1] = last;
  MoveTo(rows_ - 1, cols_ - 2, out);
  PutCell(pair, 1, out);
  MoveTo(rows_ - 1, cols_ - 2, out);
  if (insert_mode) {
    out += caps_.smir;
    PutCell(pair, 0, out);
    out += caps_.rmir;
  } else {
    out += insert;
    PutCell(pair, 0, out);
  }
  return true;
}

void TermPainter::PaintBorder(const Look& look, std::string& out) {
  int top = std::min(rows_, kRows);
  bool erase = CanErase(look) && !caps_.el.empty();
  auto fill = [&](int r, int from) {
    MoveTo(r, from, out);
    SetPen(look, out);
    Charset(false, out);
    if (erase) {
      out += caps_.el;
      return;
    }
    int n = cols_ - from;
    bool last_scrolls = caps_.am && !caps_.xenl && r == rows_ - 1;
    if (last_scrolls) --n;
    out.append(static_cast<std::size_t>(n), ' ');
    Advance(n);
    if (last_scrolls) PaintLastCell(n > 0 ? look : want_[r][kCols - 1], look, out);
  };
  if (cols_ > kCols)
    for (int r = 0; r < top; ++r) fill(r, kCols);
  if (rows_ > kRows) {
    if (erase && !caps_.ed.empty()) {
      MoveTo(kRows, 0, out);
      SetPen(look, out);
      out += caps_.ed;
    } else {
      for (int r = kRows; r < rows_; ++r) fill(r, 0);
    }
  }
  border_shown_ = look;
}

void TermPainter::Redraw(std::string& out) {
  // Clear to the blank most cells have, when erasing can paint it.
  int counts[16 * 8] = {};
  Look best{kUnknown};
  int most = 0;
  for (const auto& row : want_)
    for (const Look& l : row) {
      if (!Blank(l) || !CanErase(l)) continue;
      int& n = counts[(l.bg & 15) * 8 + (l.attrs & 7)];
      if (++n > most) {
        most = n;
        best = l;
      }
    }
  if (best.ch != kUnknown && !caps_.clear.empty()) {
    SetPen(best, out);
    out += caps_.clear;
    for (auto& row : shown_) row.fill(best);
    border_shown_ = best;
  } else {
    Sgr0(out);
    out += caps_.clear;
    for (auto& row : shown_) row.fill(Look{kUnknown});
    border_shown_ = Look{kUnknown};
  }
  cur_r_ = cur_c_ = 0;
}

void TermPainter::Paint(const Screen& screen, int rows, int cols, std::string& out) {
  if (rows != rows_ || cols != cols_) {
    Forget();
    rows_ = rows;
    cols_ = cols;
  }
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = screen.At(r + 1, c + 1);
      if (looks_ready_ && cell == cells_[r][c]) continue;
      cells_[r][c] = cell;
      want_[r][c] = LookOf(cell);
    }
  looks_ready_ = true;
  border_want_ = BorderLook(screen.BorderColor());
  bool visible = screen.CursorVisible();
  // A cursor about to be hidden goes before the drawing, so it is not seen moving.
  if (!visible && cursor_visible_ != 0) {
    out += caps_.civis;
    cursor_visible_ = 0;
  }
  if (!valid_) {
    Redraw(out);
    valid_ = true;
  }
  for (int r = 0; r < kRows; ++r) PaintRow(r, want_[r], out);
  if ((rows_ > kRows || cols_ > kCols) && border_shown_ != border_want_)
    PaintBorder(border_want_, out);
  MoveTo(std::clamp(screen.CursorRow(), 1, kRows) - 1, std::clamp(screen.CursorCol(), 1, kCols) - 1,
         out);
  if (visible && cursor_visible_ != 1) {
    out += caps_.cnorm;
    cursor_visible_ = 1;
  }
}

void TermPainter::PaintNotice(std::span<const std::string> pieces, int rows, int cols,
                              std::string& out) {
  Sgr0(out);
  if (pen_.acs != 0) {
    out += caps_.rmacs;
    pen_.acs = 0;
  }
  out += caps_.clear;
  rows_ = rows;
  cols_ = cols;
  cur_r_ = cur_c_ = 0;
  std::vector<std::string> lines(1);
  for (const std::string& piece : pieces) {
    std::string& line = lines.back();
    if (!line.empty() && line.size() + 1 + piece.size() > static_cast<std::size_t>(cols))
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += piece;
  }
  for (int r = 0; r < static_cast<int>(lines.size()) && r < rows; ++r) {
    MoveTo(r, 0, out);
    std::string_view text = std::string_view(lines[r]).substr(0, static_cast<std::size_t>(cols));
    out += text;
    Advance(static_cast<int>(text.size()));
  }
  if (cursor_visible_ != 0) out += caps_.civis;
  cursor_visible_ = 0;
  Forget();
}

void TermPainter::Leave(std::string& out) {
  if (pen_.acs != 0) out += caps_.rmacs;
  if (!pen_.known || pen_.attrs || pen_.fg >= 0 || pen_.bg >= 0) {
    AppendSgr(out, caps_.sgr0);
    if (mode_ != ColorMode::kMono) AppendSgr(out, caps_.op);
  }
  if (cursor_visible_ != 1) out += caps_.cnorm;
  pen_ = Pen{};
  pen_.known = true;
  cursor_visible_ = 1;
}

}  // namespace tagger

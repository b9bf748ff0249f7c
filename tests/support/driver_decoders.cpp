// SPDX-License-Identifier: MIT
// The printer stream decoders and PDF readers of driver_decoders.hpp.
#include "support/driver_decoders.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace tagger::testing {
namespace {

// Turns what a printer driver sent into bitmaps, so tests can compare dots instead of bytes. The
// two raster decoders walk the stream command by command, gather rows in PageRows and close a page
// at each print command; the ZPL decoder unpacks hex graphics and places them on pages instead.
// They stop at the first thing they cannot read, leaving a message in error and the pages finished
// so far. PDFs go through the poppler command line tools, whose text or PBM output is parsed here.
// Mismatch then scores two bitmaps against each other.
constexpr unsigned char kEsc = 0x1b, kSyn = 0x16, kEtb = 0x17, kFf = 0x0c, kSub = 0x1a;

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// The cast keeps bytes from 0x80 up positive where char is signed, so they compare properly with
// the command codes.
unsigned Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Rows of dots of any width gathered into a page as wide as its widest row.
class PageRows {
 public:
  // A row holds one element per dot, 0 or 1; an empty row is a blank line that still counts in the
  // page's height.
  void Add(std::vector<std::uint8_t> row) { rows_.push_back(std::move(row)); }
  bool empty() const { return rows_.empty(); }
  // Rows of 16, 0 and 24 dots make a page 24 wide and 3 high, the short ones blank at their right.
  // With no rows nothing is added, so a second form feed in a row makes no empty page.
  void EndPage(Decoded& into) {
    if (rows_.empty()) return;
    std::size_t width = 0;
    for (const auto& r : rows_) width = std::max(width, r.size());
    Bitmap page(static_cast<int>(width), static_cast<int>(rows_.size()));
    for (std::size_t y = 0; y < rows_.size(); ++y)
      for (std::size_t x = 0; x < rows_[y].size(); ++x)
        if (rows_[y][x]) page.Set(static_cast<int>(x), static_cast<int>(y));
    into.pages.push_back(std::move(page));
    rows_.clear();
  }

 private:
  std::vector<std::vector<std::uint8_t>> rows_;
};

// The highest bit is the leftmost dot: 0xA0 gives 1 0 1 0 0 0 0 0.
void AppendBits(std::vector<std::uint8_t>& row, std::string_view bytes) {
  for (char c : bytes)
    for (int bit = 7; bit >= 0; --bit) row.push_back((static_cast<unsigned char>(c) >> bit) & 1);
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What a command wrote on its standard output; `ok` false when it failed.
std::string Output(const std::string& command, bool& ok) {
  std::string out;
  // popen runs the command through the shell, so callers quote the paths in it. The tools' own
  // messages are dropped.
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    ok = false;
    return out;
  }
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // pclose gives the command's exit status, so a missing tool or a failed one both make ok false;
  // whatever was read is returned all the same.
  ok = ::pclose(p) == 0;
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The number is read up to the closing quote, where strtod stops: xMin="56.7" gives 56.7. A
// missing attribute gives 0, the same as a real zero.
double Attribute(std::string_view tag, std::string_view name) {
  const std::string key = std::string(name) + "=\"";
  std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return 0;
  return std::strtod(std::string(tag.substr(at + key.size())).c_str(), nullptr);
}

}  // namespace

// Only the value 1 counts as ink, so dots must not be stored as other non-zero values.
int Bitmap::InkCount() const {
  return static_cast<int>(std::count(dots.begin(), dots.end(), std::uint8_t{1}));
}

Bitmap Bitmap::Cropped() const {
  // The box starts inside out, so the first inked dot sets all four sides, and x1 still at -1
  // means there was no ink.
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Ink(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  // Both ends belong to the box, hence the one added: ink in columns 3 to 7 gives a width of 5.
  Bitmap part(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Ink(x, y)) part.Set(x - x0, y - y0);
  return part;
}

// Width and height change places, and the old top row becomes the right column: in a bitmap 2
// high, the dot at (0, 0) moves to (1, 0).
Bitmap Bitmap::TurnedClockwise() const {
  Bitmap turned(height, width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Ink(x, y)) turned.Set(height - 1 - y, x);
  return turned;
}

std::string Bitmap::Picture() const {
  std::string s;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s += Ink(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The reverse of Picture. Any character but '#' is blank, and shorter rows are filled with blanks
// to the longest.
Bitmap Bitmap::FromPicture(const std::vector<std::string>& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  Bitmap b(static_cast<int>(width), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') b.Set(static_cast<int>(x), static_cast<int>(y));
  return b;
}

// The left margin and the bytes per line stay in force for the rows that follow until a command
// changes them, across pages too. An unknown command ends the decoding, because without its length
// the next one cannot be found.
Decoded DecodeLabelWriter(std::string_view s) {
  Decoded d;
  PageRows rows;
  std::size_t tab = 0, per_line = 0, i = 0;
  // The arguments each ESC command takes; a command not here is an error.
  static const std::map<char, std::size_t> kArgs{
      {'@', 0}, {'A', 0}, {'*', 0}, {'Q', 2}, {'B', 1}, {'D', 1}, {'L', 2}, {'E', 0}, {'G', 0},
      {'h', 0}, {'i', 0}, {'c', 0}, {'d', 0}, {'e', 0}, {'g', 0}, {'y', 1}, {'q', 1}, {'f', 2}};
  while (i < s.size()) {
    const unsigned c = Byte(s, i);
    if (c == kEsc) {
      if (i + 1 >= s.size()) {
        d.error = "ESC without a command" + At(i);
        break;
      }
      const char cmd = s[i + 1];
      // Steps on by one ESC only, since the last of the run may begin a real command.
      if (Byte(s, i + 1) == kEsc) {  // the run of ESC that brings the printer into step
        ++i;
        continue;
      }
      auto args = kArgs.find(cmd);
      if (args == kArgs.end()) {
        d.error = std::string("unknown command ESC ") + cmd + At(i);
        break;
      }
      // Checked before the arguments are cut out, so that the reads of arg below stay within the
      // stream.
      if (i + 2 + args->second > s.size()) {
        d.error = std::string("ESC ") + cmd + " cut short" + At(i);
        break;
      }
      const std::string_view arg = s.substr(i + 2, args->second);
      // The margin is counted in bytes: 2 puts 16 blank dots before each row.
      if (cmd == 'B') tab = static_cast<unsigned char>(arg[0]);
      if (cmd == 'D') per_line = static_cast<unsigned char>(arg[0]);
      // The second argument is the number of blank rows to feed; the first is not looked at.
      if (cmd == 'f')
        for (unsigned n = 0; n < static_cast<unsigned char>(arg[1]); ++n) rows.Add({});
      // Both feed commands close the page.
      if (cmd == 'E' || cmd == 'G') rows.EndPage(d);
      i += 2 + args->second;
    } else if (c == kSyn) {
      if (i + 1 + per_line > s.size()) {
        d.error = "row cut short" + At(i);
        break;
      }
      std::vector<std::uint8_t> row(tab * 8, 0);
      AppendBits(row, s.substr(i + 1, per_line));
      rows.Add(std::move(row));
      i += 1 + per_line;
    } else if (c == kEtb) {
      // Runs: the top bit is the colour, the rest the run's length less one.
      std::vector<std::uint8_t> row(tab * 8, 0);
      // A compressed row carries no length of its own, so it ends when its runs have filled the
      // margin and the line's dots. With 84 bytes per line and no margin that is 672 dots.
      const std::size_t want = row.size() + per_line * 8;
      std::size_t j = i + 1;
      while (row.size() < want && j < s.size()) {
        // 0x83 adds four black dots, 0x03 four blank ones.
        const unsigned run = Byte(s, j++);
        row.insert(row.end(), (run & 0x7f) + 1, static_cast<std::uint8_t>(run >> 7));
      }
      // Wrong either way: the stream ended too early, or the last run went past the row's end.
      if (row.size() != want) {
        d.error = "compressed row of the wrong length" + At(i);
        break;
      }
      rows.Add(std::move(row));
      i = j;
    } else {
      d.error = "unexpected byte " + std::to_string(c) + At(i);
      break;
    }
  }
  // Rows still held were never printed, so a stream without its closing feed is an error rather
  // than a lost page.
  if (d.error.empty() && !rows.empty()) d.error = "rows after the last form feed";
  return d;
}

// The compression mode holds from one row to the next until another M command. A command cut off
// at the very end matches none of the branches that need its later bytes, and so ends as an
// unexpected byte.
Decoded DecodeBrotherQl(std::string_view s) {
  Decoded d;
  PageRows rows;
  bool packed = false;
  std::size_t i = 0;
  // How many argument bytes follow each ESC i command; they are skipped, not interpreted, as only
  // the rows matter here.
  static const std::map<char, std::size_t> kInfoArgs{{'a', 1}, {'!', 1}, {'M', 1},  {'K', 1},
                                                     {'A', 1}, {'d', 2}, {'z', 10}, {'S', 0}};
  while (i < s.size()) {
    const unsigned c = Byte(s, i);
    if (c == 0) {  // the nulls that clear a half-sent command
      ++i;
    } else if (c == kEsc && i + 1 < s.size() && s[i + 1] == '@') {
      i += 2;
    } else if (c == kEsc && i + 2 < s.size() && s[i + 1] == 'i') {
      auto args = kInfoArgs.find(s[i + 2]);
      if (args == kInfoArgs.end()) {
        d.error = std::string("unknown command ESC i ") + s[i + 2] + At(i);
        break;
      }
      i += 3 + args->second;
    } else if (c == 'M' && i + 1 < s.size()) {
      packed = Byte(s, i + 1) == 2;
      i += 2;
    } else if (c == 'g' && i + 2 < s.size()) {
      // The byte after g is passed over; the one after that is the length of the data as sent,
      // before any unpacking.
      const std::size_t n = Byte(s, i + 2);
      if (i + 3 + n > s.size()) {
        d.error = "row cut short" + At(i);
        break;
      }
      const std::string_view data = s.substr(i + 3, n);
      std::string bytes;
      if (!packed) {
        bytes = data;
      } else {
        for (std::size_t j = 0; j < data.size();) {
          // PackBits, with a signed count: 2 copies the next three bytes, -2 (0xFE) repeats the
          // next byte three times, and -128 does nothing.
          const int h = static_cast<signed char>(data[j++]);
          if (h >= 0) {
            bytes += data.substr(j, static_cast<std::size_t>(h) + 1);
            j += static_cast<std::size_t>(h) + 1;
          } else if (h != -128 && j < data.size()) {
            bytes.append(static_cast<std::size_t>(1 - h), data[j++]);
          }
        }
      }
      std::vector<std::uint8_t> row;
      AppendBits(row, bytes);
      rows.Add(std::move(row));
      i += 3 + n;
    } else if (c == 'Z') {
      // A blank row in one byte; PageRows widens it to the page.
      rows.Add({});
      ++i;
    } else if (c == kFf || c == kSub) {
      // Either code prints the page gathered so far.
      rows.EndPage(d);
      ++i;
    } else {
      d.error = "unexpected byte " + std::to_string(c) + At(i);
      break;
    }
  }
  if (d.error.empty() && !rows.empty()) d.error = "rows after the last print command";
  return d;
}

namespace {

// -1 marks a character that is no hex digit, which ZplHex uses to tell digits from its other
// codes.
int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ZPL's ASCII hex: G-Y repeat the next digit 1-19 times, g-z 20-400 times
// (counts add up), ',' fills the row with 0, '!' with F, ':' repeats the row
// before.
Bitmap ZplHex(std::string_view data, std::size_t total, std::size_t per_row, std::string& error) {
  if (per_row == 0) {
    error = "graphic of no width";
    return {};
  }
  // Two hex digits to a byte, and as many rows as the announced total holds.
  const std::size_t height = total / per_row, nibbles = per_row * 2;
  std::vector<std::vector<int>> rows;
  std::vector<int> row;
  int count = 0;
  // Fills the rest of the row with one digit and starts the next. With four digits to a row, "F,"
  // gives F000, and a comma on its own a whole blank row.
  auto finish = [&](int fill) {
    row.resize(nibbles, fill);
    rows.push_back(row);
    row.clear();
  };
  for (char c : data) {
    if (c >= 'G' && c <= 'Y') {
      // Counts add up until a digit uses them: "gHF" is 20 + 2, so 22 times F.
      count += c - 'G' + 1;
    } else if (c >= 'g' && c <= 'z') {
      count += (c - 'g' + 1) * 20;
    } else if (Nibble(c) >= 0) {
      // A digit without a count stands for itself once.
      row.insert(row.end(), static_cast<std::size_t>(std::max(count, 1)), Nibble(c));
      count = 0;
      if (row.size() > nibbles) {
        error = "graphic row too long";
        return {};
      }
      // A full row closes itself, so a comma straight after it fills a new row instead of ending
      // this one.
      if (row.size() == nibbles) finish(0);
    } else if (c == ',') {
      finish(0);
    } else if (c == '!') {
      finish(15);
    } else if (c == ':') {
      // Repeating makes sense only between rows and after at least one.
      if (!row.empty() || rows.empty()) {
        error = "':' with no row to repeat";
        return {};
      }
      rows.push_back(rows.back());
    }
  }
  if (!row.empty()) finish(0);
  // Characters with no meaning here, such as line ends, were skipped, so a damaged graphic shows
  // up as a wrong number of rows.
  if (rows.size() != height) {
    error = "graphic of " + std::to_string(rows.size()) + " rows, " + std::to_string(height) +
            " announced";
    return {};
  }
  Bitmap b(static_cast<int>(nibbles * 4), static_cast<int>(height));
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t n = 0; n < nibbles; ++n)
      for (int bit = 0; bit < 4; ++bit)
        if ((rows[y][n] >> (3 - bit)) & 1)
          b.Set(static_cast<int>(n * 4 + static_cast<std::size_t>(bit)), static_cast<int>(y));
  return b;
}

// The end of the text counts as a last comma, and empty fields are kept. Even empty text gives one
// field, so f[0] can be read without a check.
std::vector<std::string> Fields(std::string_view params) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= params.size(); ++i)
    if (i == params.size() || params[i] == ',') {
      f.emplace_back(params.substr(start, i - start));
      start = i + 1;
    }
  return f;
}

// Empty text or text without leading digits gives 0.
std::size_t Number(const std::string& s) { return std::strtoul(s.c_str(), nullptr, 10); }

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

// Every command is three characters with its parameters up to the next '^' or '~'. Stored graphics
// outlast a format, so one download can serve several labels. Commands not handled here, text
// fields among them, are passed over without an error, so a page shows its graphics only.
Decoded DecodeZpl(std::string_view s) {
  Decoded d;
  std::map<std::string, Bitmap> stored;
  struct Placed {
    int x, y;
    Bitmap graphic;
  };
  std::vector<Placed> drawn;
  bool in_format = false;
  std::size_t copies = 1;
  int fo_x = 0, fo_y = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '^' && s[i] != '~') {
      ++i;
      continue;
    }
    if (i + 2 >= s.size()) break;
    const std::string cmd(s.substr(i, 3));
    std::size_t end = s.find_first_of("^~", i + 3);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view params = s.substr(i + 3, end - i - 3);
    std::vector<std::string> f = Fields(params);
    if (cmd == "~DG") {
      // ~DGname,total,per_row,data
      if (f.size() < 4) {
        d.error = "~DG without its sizes" + At(i);
        return d;
      }
      // The data starts after the third comma and is cut from the raw parameters, because commas
      // within it are row fillers that Fields would have split on.
      const std::size_t data_at = params.find(',', params.find(',', params.find(',') + 1) + 1) + 1;
      Bitmap g = ZplHex(params.substr(data_at), Number(f[1]), Number(f[2]), d.error);
      if (!d.error.empty()) return d;
      // Names are trimmed here and where they are recalled, so a line end after the name does not
      // hide the graphic.
      stored[Trimmed(f[0])] = std::move(g);
    } else if (cmd == "^XA") {
      // A new format starts with nothing drawn, one copy and the origin at 0, 0.
      in_format = true, drawn.clear(), copies = 1, fo_x = fo_y = 0;
    } else if (cmd == "^FO" && f.size() >= 2) {
      fo_x = static_cast<int>(Number(f[0])), fo_y = static_cast<int>(Number(f[1]));
    } else if (cmd == "^XG") {
      auto g = stored.find(Trimmed(f[0]));
      if (g == stored.end()) {
        d.error = "^XG of a graphic never stored: " + f[0] + At(i);
        return d;
      }
      drawn.push_back({fo_x, fo_y, g->second});
    } else if (cmd == "^GF") {
      // ^GFA,total,field,per_row,data
      if (f.size() < 5 || f[0] != "A") {
        d.error = "^GF not in ASCII hex" + At(i);
        return d;
      }
      // Here the data follows the fourth comma, and its own commas must again stay in it.
      std::size_t data_at = 0;
      for (int k = 0; k < 4; ++k) data_at = params.find(',', data_at) + 1;
      Bitmap g = ZplHex(params.substr(data_at), Number(f[1]), Number(f[3]), d.error);
      if (!d.error.empty()) return d;
      drawn.push_back({fo_x, fo_y, std::move(g)});
    } else if (cmd == "^PQ") {
      // A count of 0 or none at all still prints one label.
      copies = std::max<std::size_t>(1, Number(f[0]));
    } else if (cmd == "^XZ") {
      // A format that only sets the printer up draws nothing and makes no page.
      if (in_format && !drawn.empty()) {
        // The page runs from 0, 0 to the farthest edge of any graphic: one 100 dots wide at x 20
        // makes it 120 wide. Overlapping graphics add their ink together.
        int w = 0, h = 0;
        for (const Placed& p : drawn)
          w = std::max(w, p.x + p.graphic.width), h = std::max(h, p.y + p.graphic.height);
        Bitmap page(w, h);
        for (const Placed& p : drawn)
          for (int y = 0; y < p.graphic.height; ++y)
            for (int x = 0; x < p.graphic.width; ++x)
              if (p.graphic.Ink(x, y)) page.Set(p.x + x, p.y + y);
        for (std::size_t k = 0; k < copies; ++k) d.pages.push_back(page);
      }
      in_format = false;
    }
    i = end;
  }
  // The last format was never closed, so its graphics are on no page.
  if (in_format) d.error = "^XA without its ^XZ";
  return d;
}

// The share of inked dots in either bitmap with no ink within `slack` dots in the other, from 0 to
// 1. Two bitmaps of 10 dots with one stray dot each give 2 / 20 = 0.1. Two blank ones give 0, a
// blank one against an inked one 1.
double Mismatch(const Bitmap& a, const Bitmap& b, int slack) {
  auto misses = [slack](const Bitmap& from, const Bitmap& in) {
    int n = 0;
    for (int y = 0; y < from.height; ++y)
      for (int x = 0; x < from.width; ++x) {
        if (!from.Ink(x, y)) continue;
        bool near = false;
        // A square around the dot, 3 by 3 for a slack of 1, left at the first ink found. It
        // reaches past the edges, also when the sizes differ, so Ink has to answer for such
        // places.
        for (int dy = -slack; dy <= slack && !near; ++dy)
          for (int dx = -slack; dx <= slack && !near; ++dx) near = in.Ink(x + dx, y + dy);
        n += !near;
      }
    return n;
  };
  const int ink = a.InkCount() + b.InkCount();
  if (ink == 0) return 0;
  return static_cast<double>(misses(a, b) + misses(b, a)) / ink;
}

PdfPages ReadPdf(std::string_view bytes, const std::filesystem::path& scratch) {
  PdfPages p;
  const std::size_t begin = bytes.find("%PDF-");
  // The last end mark is taken, since a PDF updated in place has several; bytes of a job wrapper
  // around the PDF are cut off.
  const std::size_t eof = bytes.rfind("%%EOF");
  if (begin == std::string_view::npos || eof == std::string_view::npos || eof < begin) {
    p.error = "no PDF in the stream";
    return p;
  }
  const std::filesystem::path pdf = scratch / "read.pdf", text = scratch / "read.html";
  // Fixed names in scratch, so each call overwrites the files of the one before; the folder must
  // exist.
  std::ofstream(pdf, std::ios::binary) << bytes.substr(begin, eof + 5 - begin) << '\n';
  bool ok = false;
  std::string info = Output("pdfinfo " + Quoted(pdf.string()), ok);
  if (!ok) {
    p.error = "pdfinfo could not read it";
    return p;
  }
  if (std::size_t at = info.find("Pages:"); at != std::string::npos)
    p.count = std::atoi(info.c_str() + at + 6);
  // With a page range, pdfinfo tells the size of each page instead of the first one's alone.
  info = Output("pdfinfo -f 1 -l " + std::to_string(p.count) + " " + Quoted(pdf.string()), ok);
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    double w = 0, h = 0;
    int n = 0;
    // A space in the format matches any run of spaces, so padded page numbers are read too; other
    // lines fail to match and are skipped.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3)
      p.sizes.emplace_back(w, h);
  }
  Output("pdftotext -bbox " + Quoted(pdf.string()) + " " + Quoted(text.string()), ok);
  if (!ok) {
    p.error = "pdftotext could not read it";
    return p;
  }
  const std::string html = ReadFile(text);
  int page = 0;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    // Words come after the opening tag of their page, so counting those tags gives each word its
    // page, from 1.
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    const std::size_t close = html.find('>', at), stop = html.find("</word>", at);
    if (close == std::string::npos || stop == std::string::npos) break;
    const std::string_view tag(html.data() + at, close - at);
    // The text is taken as it stands in the HTML, so an ampersand remains &amp;.
    p.words.push_back({page, Attribute(tag, "xMin"), Attribute(tag, "yMin"), Attribute(tag, "xMax"),
                       Attribute(tag, "yMax"), html.substr(close + 1, stop - close - 1)});
  }
  return p;
}

Bitmap ReadPbm(std::string_view s) {
  std::size_t i = 2;
  // Reads the next number of the header, passing over white space and '#' comments that run to the
  // end of their line.
  auto number = [&]() {
    while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '#')) {
      if (s[i] == '#')
        while (i < s.size() && s[i] != '\n') ++i;
      else
        ++i;
    }
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      n = n * 10 + (s[i++] - '0');
    return n;
  };
  if (s.substr(0, 2) != "P4") return {};
  const int w = number(), h = number();
  ++i;  // the one white space before the dots
  // Each row is filled up to whole bytes: 10 dots take 2.
  const std::size_t per_row = (static_cast<std::size_t>(w) + 7) / 8;
  // Dots cut short give an empty bitmap, as a wrong magic number does.
  if (i + per_row * static_cast<std::size_t>(h) > s.size()) return {};
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((Byte(s, i + static_cast<std::size_t>(y) * per_row + static_cast<std::size_t>(x) / 8) >>
           (7 - x % 8)) &
          1)
        b.Set(x, y);
  return b;
}

Bitmap RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
  // The picture is written beside the PDF, so that folder must be writable. -singlefile keeps
  // pdftoppm from adding a page number of its own, which makes the name known: page 2 is
  // page-2.pbm.
  const std::filesystem::path out = pdf.parent_path() / ("page-" + std::to_string(page));
  bool ok = false;
  Output("pdftoppm -mono -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
             std::to_string(page) + " -singlefile " + Quoted(pdf.string()) + " " +
             Quoted(out.string()),
         ok);
  if (!ok) return {};
  return ReadPbm(ReadFile(out.string() + ".pbm"));
}

}  // namespace tagger::testing

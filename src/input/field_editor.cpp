// SPDX-License-Identifier: MIT
// The field editor: an overtype editor that keeps its text in the screen cells,
// and the number check of the copy count.
#include "input/field_editor.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cmath>

#include "terminal/keys.hpp"

namespace tagger {
namespace {

// The character the editor writes into cells it erases; it shows as a blank and
// never becomes part of a text.
constexpr std::uint8_t kErase = 0;

bool EndsField(Key k) { return k < 32 && k != key::kBackspace && k != key::kEsc; }

// Refused keys: extended keys and the double quote, which would end the field
// early when its record is read back. Every code page 437 byte from 32 to 255
// is a character the field takes (é is 130).
bool Refused(Key k) { return key::IsExtended(k) || k < 0 || k > 255 || k == '"'; }

}  // namespace

std::string EditField(App& app, int row, int col, int width) {
  Screen& s = app.scr;
  s.Color(0, 3);
  const int last = col + width - 1;
  s.Locate(row, col);

  // The text already shown: the cells with trailing blanks and erase
  // characters dropped.
  int end = last;
  while (end >= col && (s.CellChar(row, end) == ' ' || s.CellChar(row, end) == kErase)) --end;
  int cursor = col;
  bool emptied = false;  // Esc emptied the field and nothing was typed since
  auto place = [&](int c) { s.Locate(row, c); };
  auto put = [&](int c, std::uint8_t ch) {
    s.Put(row, c, std::string_view(reinterpret_cast<const char*>(&ch), 1));
  };
  s.ShowCursor();
  place(col);

  for (;;) {
    Key k = app.con.WaitKey();
    if (k == key::kNoCharacter) {
      // A letter the record files and the printer cannot carry.
      app.con.Beep();
      continue;
    }
    if (Refused(k)) continue;
    if (k == key::kBackspace) {
      if (emptied || end < col) {
        app.con.Beep();
      } else if (cursor > col) {
        // Close up: everything from the cursor to the end moves one cell left.
        for (int c = cursor; c <= end; ++c) put(c - 1, s.CellChar(row, c));
        put(end, kErase);
        --cursor;
        --end;
        place(cursor);
      }
    } else if (k == key::kEsc) {
      s.Put(row, col, std::string(width, ' '));
      s.Put(row, col, std::string(width, static_cast<char>(kErase)));
      end = col - 1;
      emptied = true;
      cursor = col;
      place(cursor);
    } else if (k == key::kEnter || EndsField(k)) {
      break;
    } else {
      put(cursor, static_cast<std::uint8_t>(k));
      if (end < cursor) end = cursor;
      emptied = false;
      // On the last column the cursor stays, so the next key replaces this one.
      if (cursor < last) ++cursor;
      place(cursor);
    }
  }

  std::string text;
  for (int c = col; c <= end; ++c) {
    std::uint8_t ch = s.CellChar(row, c);
    text += static_cast<char>(ch == kErase ? ' ' : ch);
  }
  place(end < last ? end + 1 : last);
  if (emptied) s.HideCursor();
  return text;
}

float NumberValue(std::string_view text) {
  // The leading numeric part: an optional sign, digits with at most one point,
  // then an optional exponent of "E", an optional sign and digits.
  std::size_t i = 0;
  std::string part;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') part += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    part += c;
  }
  if (!digits) return 0.0f;
  if (i < text.size() && text[i] == 'E') {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    std::size_t start = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exp += text[j++];
    if (j > start) part += exp;
  }
  // strtod rather than from_chars, which leaves the value alone (0) beyond the
  // range of a double: a huge value reads as infinite, a tiny one as 0. The C
  // locale keeps the point the decimal point whatever the user's locale says.
  static const locale_t c_numeric = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return static_cast<float>(::strtod_l(part.c_str(), nullptr, c_numeric));
}

NumberCheck CheckNumber(std::string_view field_text) {
  NumberCheck n{"", -1, std::string(field_text)};
  bool point = false, exponent = false;
  if (field_text.empty()) return n;
  if (std::string_view("1234567890.").find(field_text[0]) == std::string_view::npos) {
    n.kind = 0;
    return n;
  }
  for (char c : field_text) {
    if (c == ' ') continue;
    if (c == '+' || c == '-') {
      if (!n.text.empty() && n.text.back() == 'E')
        n.text += c;
      else
        n.kind = 0;
    } else if (c == '.') {
      if (!point && !exponent) {
        n.text += c;
        point = true;
      } else {
        n.kind = 0;
      }
    } else if (c == 'E') {
      if (!exponent) {
        n.text += c;
        exponent = point = true;
      } else {
        n.kind = 0;
      }
    } else {
      n.text += c;
    }
  }

  std::size_t e = n.text.find('E');
  if (e != std::string::npos) {
    float m = NumberValue(std::string_view(n.text).substr(0, e));
    float magnitude = 0.0f;
    // Single precision throughout, log10 taken as ln / ln 10.
    if (m != 0.0f) magnitude = std::floor(std::log(std::fabs(m)) / std::log(10.0f));
    if (e + 1 < n.text.size()) magnitude += NumberValue(std::string_view(n.text).substr(e + 1));
    if (magnitude < -37.0f || magnitude > 37.0f) n.kind = 0;
  }

  if (n.kind == -1) {
    float v = NumberValue(n.text);
    if (v == std::floor(v)) n.kind = -2;
    if (n.kind == -2 && v >= -32768.0f && v <= 32768.0f) n.kind = -3;
  }
  n.field = n.text;
  return n;
}

}  // namespace tagger

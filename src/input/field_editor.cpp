// The field editor: an overtype editor that keeps its text in the screen cells,
// and the number check of the copy count.
#include "input/field_editor.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cmath>

#include "platform/keys.hpp"

namespace tagger {
namespace {

// The character the editor writes into cells it erases; it shows as a blank and
// never becomes part of a text.
constexpr std::uint8_t kErase = 0;

bool EndsField(Key k) {
  return k < 32 && k != key::kBackspace && k != key::kEsc;
}

// Refused keys: extended keys, codes above 127, and the double quote, which
// would end the field early when its record is read back.
bool Refused(Key k) {
  return key::IsExtended(k) || k < 0 || k > 127 || k == '"';
}

}  // namespace

void EditField(App& app, int row, int col, int width) {
  Screen& s = app.scr;
  s.Color(0, 3);
  const int last = col + width - 1;
  s.Locate(row, col);
  app.st.FieldText.clear();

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
  app.st.FieldText = text;
  place(end < last ? end + 1 : last);
  if (emptied) s.HideCursor();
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

void CheckNumber(State& st) {
  st.NumberText.clear();
  st.NumberKind = -1;
  bool point = false, exponent = false;
  if (st.FieldText.empty()) return;
  if (std::string_view("1234567890.").find(st.FieldText[0]) == std::string_view::npos) {
    st.NumberKind = 0;
    return;
  }
  std::string rest;
  rest.swap(st.FieldText);
  for (char c : rest) {
    if (c == ' ') continue;
    if (c == '+' || c == '-') {
      if (!st.NumberText.empty() && st.NumberText.back() == 'E')
        st.NumberText += c;
      else
        st.NumberKind = 0;
    } else if (c == '.') {
      if (!point && !exponent) {
        st.NumberText += c;
        point = true;
      } else {
        st.NumberKind = 0;
      }
    } else if (c == 'E') {
      if (!exponent) {
        st.NumberText += c;
        exponent = point = true;
      } else {
        st.NumberKind = 0;
      }
    } else {
      st.NumberText += c;
    }
  }

  std::size_t e = st.NumberText.find('E');
  if (e != std::string::npos) {
    std::string mantissa = st.NumberText.substr(0, e);
    std::string exp_text = st.NumberText.substr(e + 1);
    st.FieldText = mantissa;
    float m = NumberValue(mantissa);
    float magnitude = 0.0f;
    // Single precision throughout, log10 taken as ln / ln 10.
    if (m != 0.0f) magnitude = std::floor(std::log(std::fabs(m)) / std::log(10.0f));
    if (!exp_text.empty()) magnitude += NumberValue(exp_text);
    if (magnitude < -37.0f || magnitude > 37.0f) st.NumberKind = 0;
  }

  if (st.NumberKind == -1) {
    float v = NumberValue(st.NumberText);
    if (v == std::floor(v)) st.NumberKind = -2;
    if (st.NumberKind == -2 && v >= -32768.0f && v <= 32768.0f) st.NumberKind = -3;
  }
  st.FieldText = st.NumberText;
}

}  // namespace tagger

// SPDX-License-Identifier: MIT
// A list's characters: decoding, the code page 437 stand-ins, and text made
// safe to show.
#include "lists/characters.hpp"

#include <array>
#include <cstdio>

#include "base/utf8.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

// Windows-1252 bytes 0x80-0x9F; the five it leaves undefined stay C1 controls,
// as Windows reads them.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What a character code page 437 lacks becomes: the blanks a spreadsheet or a
// word processor puts in (a no-break blank, the fixed-width ones) a blank, the
// zero-width ones nothing, dashes and the minus sign a hyphen, typographic
// quotes an apostrophe (a record cannot hold the double quote), the ellipsis
// three dots.
struct StandIn {
  char32_t c;
  std::string_view with;
};
constexpr StandIn kStandIns[] = {
    {0x00A0, " "}, {0x00AD, ""},  {0x2002, " "}, {0x2003, " "}, {0x2004, " "},   {0x2005, " "},
    {0x2006, " "}, {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},   {0x200B, ""},
    {0x200C, ""},  {0x200D, ""},  {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"},   {0x2013, "-"},
    {0x2014, "-"}, {0x2015, "-"}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"},   {0x201B, "'"},
    {0x201C, "'"}, {0x201D, "'"}, {0x201E, "'"}, {0x201F, "'"}, {0x2026, "..."}, {0x202F, " "},
    {0x2032, "'"}, {0x205F, " "}, {0x2060, ""},  {0x2212, "-"}, {0xFEFF, ""},
};

const StandIn* StandInFor(long c) {
  for (const StandIn& s : kStandIns)
    if (s.c == static_cast<char32_t>(c)) return &s;
  return nullptr;
}

// A letter and a combining accent that code page 437 has as one letter.
struct Composed {
  char base;
  char16_t mark;
  char16_t letter;
};
constexpr Composed kComposed[] = {
    {'C', 0x327, u'Ç'}, {'u', 0x308, u'ü'}, {'e', 0x301, u'é'}, {'a', 0x302, u'â'},
    {'a', 0x308, u'ä'}, {'a', 0x300, u'à'}, {'a', 0x30A, u'å'}, {'c', 0x327, u'ç'},
    {'e', 0x302, u'ê'}, {'e', 0x308, u'ë'}, {'e', 0x300, u'è'}, {'i', 0x308, u'ï'},
    {'i', 0x302, u'î'}, {'i', 0x300, u'ì'}, {'A', 0x308, u'Ä'}, {'A', 0x30A, u'Å'},
    {'E', 0x301, u'É'}, {'o', 0x302, u'ô'}, {'o', 0x308, u'ö'}, {'o', 0x300, u'ò'},
    {'u', 0x302, u'û'}, {'u', 0x300, u'ù'}, {'y', 0x308, u'ÿ'}, {'O', 0x308, u'Ö'},
    {'U', 0x308, u'Ü'}, {'a', 0x301, u'á'}, {'i', 0x301, u'í'}, {'o', 0x301, u'ó'},
    {'u', 0x301, u'ú'}, {'n', 0x303, u'ñ'}, {'N', 0x303, u'Ñ'},
};

bool Combining(long c) { return c >= 0x300 && c <= 0x36F; }

}  // namespace

bool Invisible(long c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || c == 0xAD || Combining(c) ||
         c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || (c >= 0x180B && c <= 0x180E) ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

namespace {

std::string Hex(const char* format, long value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned>(value));
  return buf;
}

// "U+20AC '€'", or "U+200B" for a character that would not show.
std::string Named(long c) {
  std::string out = Hex("U+%04X", c);
  if (Invisible(c)) return out;
  out += " '";
  AppendUtf8(out, static_cast<char32_t>(c));
  return out + "'";
}

// "’ by '", "U+200B left out": a replacement as the count line names it.
std::string Replacement(std::string_view from, std::string_view with) {
  std::string shown = Shown(from);
  if (with.empty()) return shown + " left out";
  return shown + " by " + std::string(with);
}

}  // namespace

std::string_view EncodingName(Encoding e) {
  switch (e) {
    case Encoding::kCp1252:
      return "Windows-1252";
    case Encoding::kLatin1:
      return "Latin-1";
    case Encoding::kUtf8:
      break;
  }
  return "UTF-8";
}

void ToUtf8(std::string_view bytes, Encoding e, std::string& out) {
  out.clear();
  if (e == Encoding::kUtf8) {
    out.assign(bytes);
    return;
  }
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    const char32_t c = e == Encoding::kCp1252 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
    AppendUtf8(out, c);
  }
}

std::string Shown(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const long c = DecodeUtf8(utf8, i);
    if (c < 0)
      out += "<" + Hex("0x%02X", static_cast<unsigned char>(utf8[start])) + ">";
    else if (Invisible(c))
      out += "<" + Hex("U+%04X", c) + ">";
    else
      out.append(utf8, start, i - start);
  }
  return out;
}

void ToRecordBytes(std::string_view text, std::string& out, std::vector<std::string>& faults,
                   const std::string& name, bool strict, Replacements& replaced) {
  out.clear();
  bool bad_utf8 = false, missing = false, control = false, quote = false, refused = false;
  auto fault = [&](bool& seen, const std::string& what) {
    if (!seen) faults.push_back("column '" + name + "': " + what);
    seen = true;
  };
  // `bytes` in the record for `from`, which shows as `with`.
  auto stand_in = [&](std::string_view from, std::string_view with, std::string_view bytes,
                      const std::string& what) {
    if (strict) {
      fault(refused, what + " is not in code page 437 (without --strict: " +
                         (with.empty() ? std::string("left out") : "'" + std::string(with) + "'") +
                         ")");
      return;
    }
    if (replaced.count++ == 0) replaced.first = Replacement(from, with);
    out.append(bytes);
  };
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII but the double quote is the same byte in code page 437:
    // copied a run at a time.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"')
      ++plain;
    if (plain > i) {
      // A letter with a combining accent after it is taken with the accent below.
      const bool accent_next =
          plain < text.size() && (text[plain] == '\xCC' || text[plain] == '\xCD');
      const std::size_t copy = accent_next ? plain - 1 : plain;
      out.append(text, i, copy - i);
      i = copy;
      if (!accent_next) continue;
    }
    const std::size_t start = i;
    const long c = DecodeUtf8(text, i);
    if (c < 0) {
      fault(bad_utf8, "byte " + Hex("0x%02X", static_cast<unsigned char>(text[start])) +
                          " is not UTF-8 (--encoding cp1252 reads a Windows list)");
      continue;
    }
    if (i < text.size() && c < 0x80) {
      std::size_t after = i;
      const long mark = DecodeUtf8(text, after);
      if (Combining(mark)) {
        const Composed* found = nullptr;
        for (const Composed& k : kComposed)
          if (k.base == c && k.mark == mark) found = &k;
        if (found) {
          std::string letter;
          AppendUtf8(letter, found->letter);
          const char byte = static_cast<char>(Cp437FromUnicode(found->letter));
          stand_in(text.substr(start, after - start), letter, std::string_view(&byte, 1),
                   "'" + std::string(1, static_cast<char>(c)) + "' and " + Named(mark));
          i = after;
          continue;
        }
      }
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      fault(control, "a control character (" + Hex("U+%04X", c) + ")");
      continue;
    }
    if (c == '"') {
      fault(quote, "a double quote, which a record cannot hold");
      continue;
    }
    if (const StandIn* s = StandInFor(c)) {
      stand_in(text.substr(start, i - start), s->with, s->with, Named(c));
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const int b = Invisible(c) ? -1 : Cp437FromUnicode(static_cast<char32_t>(c));
    if (b < 0) {
      fault(missing, Named(c) + " is not in code page 437");
    } else if (b < 0x20 || b == 0x7F) {
      fault(control, "'" + std::string(text.substr(start, i - start)) + "' is control code " +
                         std::to_string(b) + " in code page 437");
    } else {
      out += static_cast<char>(b);
    }
  }
}

}  // namespace tagger

// SPDX-License-Identifier: MIT
// The columns of a kind's list, and a row's fields checked as the form checks them.
#include "lists/columns.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "labels/record.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

// Lower case, blanks left out: how header names are compared.
std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '\t') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The caption of a form field: the text before the "►", without its blanks.
std::string_view Caption(const FormField& f) {
  std::string_view c = f.caption.substr(0, f.caption.find("►"));
  while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
  return c;
}

// Decodes one UTF-8 character at s[i], advancing i; -1 for a byte that does
// not begin a well-formed character (overlong forms and surrogates included).
long NextChar(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return s[i++];
  const int extra = b >= 0xC2 && b <= 0xDF   ? 1
                    : b >= 0xE0 && b <= 0xEF ? 2
                    : b >= 0xF0 && b <= 0xF4 ? 3
                                             : 0;
  if (extra == 0 || i + extra >= s.size()) return -1;
  long c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return -1;
    c = (c << 6) | (t & 0x3F);
  }
  constexpr long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  i += extra + 1;
  return c;
}

std::string Hex(const char* format, long value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned>(value));
  return buf;
}

// The code page 437 bytes of a UTF-8 field; a fault a kind into `faults`
// (the first character of each kind is named).
void ToRecordBytes(std::string_view text, std::string& out, std::vector<std::string>& faults,
                   const std::string& name) {
  out.clear();
  bool bad_utf8 = false, missing = false, control = false, quote = false;
  auto fault = [&](bool& seen, const std::string& what) {
    if (!seen) faults.push_back("column '" + name + "': " + what);
    seen = true;
  };
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII but the double quote is the same byte in code page 437:
    // copied a run at a time.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"')
      ++plain;
    if (plain > i) {
      out.append(text, i, plain - i);
      i = plain;
      continue;
    }
    const std::size_t start = i;
    const long c = NextChar(text, i);
    if (c < 0) {
      fault(bad_utf8,
            "byte " + Hex("0x%02X", static_cast<unsigned char>(text[i])) + " is not UTF-8");
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      fault(control, "a control character (" + Hex("U+%04X", c) + ")");
      continue;
    }
    if (c == '"') {
      fault(quote, "a double quote, which a record cannot hold");
      continue;
    }
    const int b = Cp437FromUnicode(static_cast<char32_t>(c));
    const std::string shown(text.substr(start, i - start));
    if (b < 0) {
      fault(missing, "'" + shown + "' is not in code page 437");
    } else if (b < 0x20 || b == 0x7F) {
      fault(control, "'" + shown + "' is control code " + std::to_string(b) + " in code page 437");
    } else {
      out += static_cast<char>(b);
    }
  }
}

}  // namespace

const KindInfo* KindNamed(std::string_view name) {
  for (const KindInfo& k : kKinds)
    if (Folded(name) == Folded(k.name)) return &k;
  return nullptr;
}

std::string KindWord(const KindInfo& kind) { return Folded(kind.name); }

std::vector<std::string> ColumnNames(const KindInfo& kind) {
  std::vector<std::string> names;
  for (const FormField& f : kind.form) {
    const std::string_view caption = Caption(f);
    const auto same = [&](const FormField& g) { return Caption(g) == caption; };
    const auto count = std::count_if(kind.form.begin(), kind.form.end(), same);
    std::string name(caption);
    if (count > 1)
      name += " " + std::to_string(std::count_if(
                        kind.form.begin(), kind.form.begin() + static_cast<long>(names.size()) + 1,
                        same));
    names.push_back(name);
  }
  return names;
}

ColumnMap MapHeader(const KindInfo& kind, const std::vector<std::string>& header,
                    std::vector<std::string>& faults) {
  ColumnMap map{{}, ColumnNames(kind)};
  const std::vector<std::string>& names = map.names;
  const std::size_t before = faults.size();
  std::vector<bool> taken(names.size());
  for (const std::string& h : header) {
    const auto it = std::find_if(names.begin(), names.end(),
                                 [&](const std::string& n) { return Folded(n) == Folded(h); });
    if (it == names.end()) {
      std::string fault = "unknown column '" + h + "' (" + KindWord(kind) + " columns: ";
      for (std::size_t n = 0; n < names.size(); ++n) fault.append(n ? ", " : "").append(names[n]);
      faults.push_back(fault + ")");
      map.field_of.push_back(-1);
      continue;
    }
    const int field = static_cast<int>(it - names.begin());
    if (taken[field]) faults.push_back("column '" + *it + "' comes twice");
    taken[field] = true;
    map.field_of.push_back(field);
  }
  // Not one column known: most likely a first row of labels.
  if (std::none_of(taken.begin(), taken.end(), [](bool t) { return t; })) {
    faults.resize(before);
    faults.push_back("the first row names no column of " + KindWord(kind) +
                     " labels; a list without a header row needs --no-header");
  }
  return map;
}

ColumnMap RecordOrder(const KindInfo& kind) {
  ColumnMap map{std::vector<int>(kind.field_count), ColumnNames(kind)};
  for (int i = 0; i < kind.field_count; ++i) map.field_of[i] = i;
  return map;
}

bool RowFields(const KindInfo& kind, const ColumnMap& columns, const CsvRow& row, Fields& out,
               std::vector<std::string>& faults) {
  const std::vector<std::string>& names = columns.names;
  const std::size_t before = faults.size();
  for (std::string& f : out) f.clear();
  const std::size_t n = std::min(row.fields.size(), columns.field_of.size());
  std::array<bool, 7> given{};
  for (std::size_t i = 0; i < n; ++i) {
    const int field = columns.field_of[i];
    if (field < 0) continue;
    given[field] = !row.fields[i].empty();
    const auto column = [&] { return "column '" + names[field] + "': "; };
    for (const CsvFault& f : row.faults)
      if (f.column == static_cast<int>(i)) faults.push_back(column() + f.text);
    ToRecordBytes(row.fields[i], out[field], faults, names[field]);
    const int width = kind.form[field].width;
    if (static_cast<int>(out[field].size()) > width)
      faults.push_back(column() + std::to_string(out[field].size()) +
                       " characters, the field holds " + std::to_string(width));
  }
  if (row.fields.size() > columns.field_of.size())
    faults.push_back(std::to_string(row.fields.size()) + " fields, the list has " +
                     std::to_string(columns.field_of.size()) + " columns");
  // The form's check: a required field left empty (absent from the row, or
  // an empty cell; a cell that held only refused characters was named above).
  for (int field : kind.required)
    if (!given[field])
      faults.push_back("column '" + names[field] + "': empty, and the form requires it");
  return faults.size() == before;
}

std::string ListRecords(const KindInfo& kind, std::string_view name, std::string_view text,
                        bool header, std::vector<std::string>& faults, long& count) {
  std::string lines;
  count = 0;
  CsvReader reader(text);
  CsvRow row;
  ColumnMap columns = RecordOrder(kind);
  std::vector<std::string> row_faults;
  const auto report = [&](int line) {
    for (const std::string& f : row_faults)
      faults.push_back(std::string(name) + ":" + std::to_string(line) + ": " + f);
    row_faults.clear();
  };
  if (header && reader.Next(row)) {
    for (const CsvFault& f : row.faults) row_faults.push_back(f.text);
    columns = MapHeader(kind, row.fields, row_faults);
    const bool bad = !row_faults.empty();
    report(row.line);
    if (bad) return "";  // the rows cannot be told apart without their columns
  }
  Fields f;
  while (reader.Next(row)) {
    if (!RowFields(kind, columns, row, f, row_faults)) {
      report(row.line);
      continue;
    }
    lines += RecordLine(f, kind.field_count);
    ++count;
  }
  return lines;
}

std::string CsvHeader(const KindInfo& kind) {
  std::string out;
  for (const std::string& n : ColumnNames(kind)) {
    if (!out.empty()) out += ',';
    AppendCsvField(out, n);
  }
  return out + "\r\n";
}

void AppendCsvRecord(std::string& out, const Fields& f, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, Cp437ToUtf8(f[i]));
  }
  out += "\r\n";
}

}  // namespace tagger

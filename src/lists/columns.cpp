// SPDX-License-Identifier: MIT
// The columns of a kind's list, a header's and the maps' names for them, and
// which columns fill which field.
#include "lists/columns.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"
#include "labels/record.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

// The caption of a form field: the text before the "►", without its blanks.
std::string_view Caption(const FormField& f) {
  // Without a "►", find gives npos and the whole caption is taken. The result is a view into the
  // caption's text, not a copy.
  std::string_view c = f.caption.substr(0, f.caption.find("►"));
  while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
  return c;
}

// Each name passes through Shown, so an invisible character in a header cell appears in the
// message as its code.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out.append(out.empty() ? "" : ", ").append(Shown(n));
  return out;
}

std::string Quoted(std::string_view s) { return "'" + Shown(s) + "'"; }

}  // namespace

std::string Folded(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    // ASCII letters are lowered one by one; a letter outside ASCII keeps its case, so "É" and "é"
    // stay different names.
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      if (c == ' ' || c == '\t' || c == '.' || c == '_') continue;
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      continue;
    }
    const std::size_t start = i;
    const long u = DecodeUtf8(name, i);
    // Drops a no-break blank or a byte order mark that came along with a header cell. A byte that
    // is not UTF-8 gives a negative u and is kept raw, so such names match when their bytes do.
    if (u >= 0 && Invisible(u)) continue;
    out.append(name, start, i - start);
  }
  return out;
}

const KindInfo* KindNamed(std::string_view name) {
  for (const KindInfo& k : kKinds)
    if (Folded(name) == Folded(k.name)) return &k;
  return nullptr;
}

std::vector<std::string> ColumnNames(const KindInfo& kind) {
  std::vector<std::string> names;
  for (const FormField& f : kind.form) {
    const std::string_view caption = Caption(f);
    const auto same = [&](const FormField& g) { return Caption(g) == caption; };
    const auto count = std::count_if(kind.form.begin(), kind.form.end(), same);
    std::string name(caption);
    // One name is pushed per field, so names.size() is the index of the field in hand. Counting
    // the equal captions up to and including it gives its number: captions Title, Title, Length
    // become "Title 1", "Title 2" and "Length".
    if (count > 1)
      name += " " + std::to_string(std::count_if(
                        kind.form.begin(), kind.form.begin() + static_cast<long>(names.size()) + 1,
                        same));
    names.push_back(name);
  }
  return names;
}

std::vector<int> FieldsNamed(const KindInfo& kind, std::string_view name) {
  const std::string folded = Folded(name);
  std::vector<int> fields;
  // A blank header cell names no field, rather than matching a caption or alias that folds to
  // nothing.
  if (folded.empty()) return fields;
  // An unnumbered caption matches in both of the first two loops. Keeping each field once leaves
  // one entry for it, which matters because MapHeader takes more than one entry as a name shared
  // by several fields.
  const auto add = [&](int f) {
    if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
  };
  const std::vector<std::string> names = ColumnNames(kind);
  for (int f = 0; f < kind.field_count; ++f)
    if (Folded(names[f]) == folded) add(f);
  for (int f = 0; f < kind.field_count; ++f)
    if (Folded(Caption(kind.form[f])) == folded) add(f);
  for (const ColumnAlias& a : kind.column_aliases)
    if (Folded(a.name) == folded) add(a.field);
  return fields;
}

std::string ParseMap(const KindInfo& kind, std::string_view text, ColumnJoin& out) {
  out = {};
  out.text = text;
  // Splits at the first '=', so a column name may itself contain one.
  const std::size_t eq = text.find('=');
  const std::string given = "--map " + Quoted(text);
  if (eq == std::string_view::npos) return given + ": give it as 'CAPTION=COLUMN'";
  const std::string_view caption = text.substr(0, eq);
  const std::vector<int> fields = FieldsNamed(kind, caption);
  if (fields.empty())
    return given + ": " + KindWord(kind) + " labels have no field " + Quoted(caption) + " (" +
           Joined(ColumnNames(kind)) + ")";
  // A caption of several fields means the first of them here: "Address" maps to "Address 1".
  out.field = fields.front();
  out.whole = text.substr(eq + 1);
  for (std::size_t at = 0;;) {
    const std::size_t plus = out.whole.find('+', at);
    // For "First Name+Last Name", plus is 10 and the first ten characters are taken; at then
    // becomes 11, no further '+' is found, and the rest is the last column.
    out.columns.push_back(out.whole.substr(at, plus == std::string::npos ? plus : plus - at));
    if (Folded(out.columns.back()).empty()) return given + ": a column name is empty";
    if (plus == std::string::npos) break;
    at = plus + 1;
  }
  return "";
}

ColumnMap MapHeader(const KindInfo& kind, const std::vector<std::string>& header,
                    const std::vector<ColumnJoin>& maps, std::vector<std::string>& faults,
                    std::string& usage) {
  ColumnMap map{ColumnNames(kind), std::vector<std::vector<int>>(kind.field_count), header,
                std::vector<bool>(header.size()), header.size()};
  const std::vector<std::string>& names = map.names;
  std::vector<std::string> folded;
  folded.reserve(header.size());
  for (const std::string& h : header) folded.push_back(Folded(h));
  // Gives -1 for a name the header lacks; of cells that fold alike, the first is found.
  const auto column = [&](std::string_view name) {
    const auto it = std::find(folded.begin(), folded.end(), Folded(name));
    return it == folded.end() ? -1 : static_cast<int>(it - folded.begin());
  };
  // The maps first: what they name is theirs.
  std::vector<int> named_by(kind.field_count, -1);  // the header cell a field came from
  std::vector<bool> mapped(kind.field_count);
  for (const ColumnJoin& m : maps) {
    std::vector<int> cols;
    // A header cell whose own name holds the '+' wins over joining the parts. With a single column
    // the whole text is that column, so the loop below covers it.
    if (const int whole = column(m.whole); whole >= 0 && m.columns.size() > 1) {
      cols.push_back(whole);
    } else {
      for (const std::string& c : m.columns) {
        const int at = column(c);
        if (at < 0) {
          // Returns at once with the map partly filled, so a caller must look at usage before
          // relying on the sources.
          usage = "--map " + Quoted(m.text) + ": the list has no column " + Quoted(c) +
                  " (its columns: " + Joined(header) + ")";
          return map;
        }
        cols.push_back(at);
      }
    }
    // The passes below skip marked cells, so a mapped column does not also fill the field its own
    // name stands for.
    for (int c : cols) map.used[c] = true;
    map.sources[m.field] = cols;
    mapped[m.field] = true;
  }
  // A name of one field first, then a caption of several ("Address"), which
  // takes the first of them left, whatever order the columns come in.
  for (const bool generic : {false, true}) {
    for (std::size_t h = 0; h < header.size(); ++h) {
      if (map.used[h]) continue;
      std::vector<int> fields = FieldsNamed(kind, header[h]);
      if (fields.empty() || (fields.size() > 1) != generic) continue;
      // The column a map has taken the place of is left out.
      if (mapped[fields.front()]) continue;
      // The test above showed that the front field has no map, so at least that one stays and
      // fields.front() below is valid.
      std::erase_if(fields, [&](int f) { return mapped[f]; });
      const auto free =
          std::find_if(fields.begin(), fields.end(), [&](int f) { return map.sources[f].empty(); });
      if (free == fields.end()) {
        // Mapped fields were erased, so this one was filled from a header cell and named_by holds
        // that cell's index, not -1.
        const int f = fields.front();
        const std::string& first = header[named_by[f]];
        if (folded[named_by[f]] == folded[h])
          faults.push_back("column '" + names[f] + "' comes twice");
        else
          faults.push_back("columns " + Quoted(first) + " and " + Quoted(header[h]) + " are both " +
                           names[f] + "; choose one with --map " +
                           Quoted(names[f] + "=" + header[h]));
        continue;
      }
      map.sources[*free] = {static_cast<int>(h)};
      named_by[*free] = static_cast<int>(h);
      map.used[h] = true;
    }
  }
  // Stops before the checks below, so a clash is not followed by complaints about lacking columns.
  // A fault already in the vector before the call ends the work here too.
  if (!faults.empty()) return map;
  // Not one column known: a first row of labels, or a spreadsheet's own names.
  if (std::none_of(map.used.begin(), map.used.end(), [](bool u) { return u; })) {
    faults.push_back("the first row names no column of " + KindWord(kind) + " labels (" +
                     Joined(names) +
                     "): name them with --map 'CAPTION=COLUMN', or give --no-header for a list "
                     "without a header row");
    return map;
  }
  std::vector<std::string> lacking;
  for (int field : kind.required)
    if (map.sources[field].empty()) lacking.push_back(names[field]);
  if (!lacking.empty()) {
    std::string which;
    // Three names read "A, B or C", two read "A or B".
    for (std::size_t i = 0; i < lacking.size(); ++i)
      which.append(i == 0 ? "" : i + 1 == lacking.size() ? " or " : ", ").append(lacking[i]);
    const std::string example = lacking.size() == 1 ? lacking[0] : "CAPTION";
    faults.push_back("no column for " + which + ", which the form requires: name " +
                     (lacking.size() == 1 ? "it" : "them") + " with --map '" + example +
                     "=COLUMN' (or '" + example +
                     "=COLUMN+COLUMN' to join several); the list's "
                     "columns: " +
                     Joined(header));
  }
  return map;
}

ColumnMap RecordOrder(const KindInfo& kind) {
  ColumnMap map{ColumnNames(kind),
                std::vector<std::vector<int>>(kind.field_count),
                {},
                {},
                static_cast<std::size_t>(kind.field_count)};
  // Field i reads column i. Both header and used stay empty, so they must not be indexed by column
  // for this map.
  for (int i = 0; i < kind.field_count; ++i) map.sources[i] = {i};
  return map;
}

}  // namespace tagger

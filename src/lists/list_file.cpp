// SPDX-License-Identifier: MIT
// A list checked in one pass and written in a second.
#include "lists/list_file.hpp"

#include <algorithm>
#include <cstring>

#include "base/utf8.hpp"
#include "labels/record.hpp"
#include "lists/row_fields.hpp"

namespace tagger {
namespace {

// Turns a CSV list into record lines in two passes over a source that is opened afresh for each.
// Check runs first: it settles the encoding, collects faults, warnings and notes, and counts the
// good rows. Records then repeats the same pass with that encoding and joins the rows into pieces
// for a writer. Both go through Pass, which leaves its column map, row faults and replacement
// counts in members that the callbacks and Check read afterwards.
constexpr std::size_t kPiece = std::size_t{64} * 1024;

bool AllEmpty(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(),
                     [](const std::string& f) { return f.empty(); });
}

}  // namespace

// The kind is held by reference, so it must outlive this object.
ListFile::ListFile(const KindInfo& kind, std::string name, std::function<CsvReader::Source()> open,
                   const ListOptions& options)
    : kind_(kind), name_(std::move(name)), open_(std::move(open)), options_(options) {}

// True means only that no other encoding needs trying; faults and usage errors, even an unreadable
// list, also end in true and are found in check_.
bool ListFile::Pass(const std::function<void(const Fields&, bool, int)>& each) {
  CsvReader reader(open_());
  const auto file_fault = [&](const std::string& text) {
    // The count runs on past the cap while the text stops: 25 faults give a fault_count of 25 and
    // 20 lines.
    if (++check_.fault_count <= kFaultLines) check_.faults.push_back(name_ + ": " + text);
  };
  if (reader.Utf16Bom()) {
    file_fault("UTF-16 text (a spreadsheet's \"Unicode text\"); save the list as CSV in UTF-8");
    return true;
  }
  separator_ = options_.separator != 0 ? options_.separator : reader.FindSeparator();
  reader.SetSeparator(separator_);
  // A byte-order mark says UTF-8, unless --encoding says otherwise.
  if (reader.Utf8Bom() && !options_.encoding) {
    encoding_ = Encoding::kUtf8;
    guessing_ = false;
  }
  CsvRow raw, decoded;
  // Set by decode for every row, so it has to be read again after each call.
  CsvRow* in = &raw;  // the row as UTF-8: the raw one itself, or `decoded`
  // The raw row's cells as UTF-8 into `row`; false when they are not UTF-8
  // while that is only a guess.
  const auto decode = [&] {
    if (encoding_ == Encoding::kUtf8) {
      // Once the encoding is settled the bytes are no longer tested here, so decode cannot fail
      // and ask for another pass.
      if (guessing_)
        for (const std::string& f : raw.fields)
          if (!IsUtf8(f)) return false;
      in = &raw;
      return true;
    }
    decoded.line = raw.line;
    decoded.faults = raw.faults;
    decoded.fields.resize(raw.fields.size());
    for (std::size_t i = 0; i < raw.fields.size(); ++i)
      ToUtf8(raw.fields[i], encoding_, decoded.fields[i]);
    in = &decoded;
    return true;
  };
  columns_ = RecordOrder(kind_);
  // Stays empty for a list without a header, which makes the loop that marks unnamed columns do
  // nothing.
  unnamed_data_.clear();
  header_refused_ = false;
  if (options_.header) {
    if (!reader.Next(raw)) return true;
    if (!decode()) return false;
    const CsvRow& row = *in;
    for (const CsvFault& f : row.faults) row_faults_.push_back(f.text);
    columns_ = MapHeader(kind_, row.fields, options_.maps, row_faults_, check_.usage);
    unnamed_data_.assign(columns_.header.size(), false);
    if (!check_.usage.empty()) return true;
    if (!row_faults_.empty()) {
      header_refused_ = true;
      // The header's faults go out as one refused row under the header's own line, and no data row
      // is read after it.
      each({}, false, row.line);
      return true;
    }
  }
  Fields f;
  while (reader.Next(raw)) {
    if (!decode()) return false;
    const CsvRow& row = *in;
    // A spreadsheet's empty row is no label (a freestyle label may be all
    // empty, as the form saves it).
    if (AllEmpty(row) && !kind_.required.empty()) continue;
    // Bounded by both sizes, as a row may be shorter or longer than the header.
    for (std::size_t h = 0; h < unnamed_data_.size() && h < row.fields.size(); ++h)
      if (!columns_.used[h] && !row.fields[h].empty()) unnamed_data_[h] = true;
    row_faults_.clear();
    const bool ok = RowFields(kind_, columns_, row, f, row_faults_, options_.strict, replaced_);
    each(f, ok, row.line);
  }
  if (reader.Error() != 0) file_fault(std::strerror(reader.Error()));
  return true;
}

const ListCheck& ListFile::Check() {
  encoding_ = options_.encoding.value_or(Encoding::kUtf8);
  guessing_ = !options_.encoding.has_value();
  const auto names = ColumnNames(kind_);
  const auto zip_at = std::find(names.begin(), names.end(), "Zip");
  // The position among the column names also serves as the index into a row's fields; -1 turns the
  // ZIP warning off for a kind without that column.
  const int zip = zip_at == names.end() ? -1 : static_cast<int>(zip_at - names.begin());
  const auto each = [&](const Fields& f, bool ok, int line) {
    const std::string at = name_ + ":" + std::to_string(line) + ": ";
    if (!ok) {
      for (const std::string& fault : row_faults_)
        if (++check_.fault_count <= kFaultLines) check_.faults.push_back(at + fault);
      row_faults_.clear();
      return;
    }
    ++check_.records;
    // A spreadsheet reads a ZIP as a number and drops its leading zeros.
    if (zip >= 0 && (f[zip].size() == 3 || f[zip].size() == 4) &&
        std::all_of(f[zip].begin(), f[zip].end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        ++check_.warning_count <= kFaultLines)
      check_.warnings.push_back(at + "warning: Zip '" + f[zip] + "' has " +
                                std::to_string(f[zip].size()) +
                                " digits; a spreadsheet may have dropped its leading zero "
                                "(added as it is)");
  };
  bool guessed = false;
  // Runs twice at most, because the second round no longer guesses. Everything gathered is reset
  // first: if row 501 is the first that is not UTF-8, the 500 records already counted would
  // otherwise be counted again.
  for (;;) {
    check_ = {};
    replaced_ = {};
    row_faults_.clear();
    if (Pass(each)) break;
    encoding_ = Encoding::kCp1252;
    guessing_ = false;
    guessed = true;
  }
  if (!check_.usage.empty()) return check_;
  if (guessed)
    check_.notes.push_back(name_ + ": not UTF-8, read as Windows-1252 (--encoding says which)");
  std::vector<std::string> unused;
  for (std::size_t h = 0; h < columns_.header.size() && !header_refused_; ++h) {
    if (columns_.used[h]) continue;
    // A column without a name is reported only if some row filled it, by its position from 1:
    // index 2 becomes "column 3 (no name)".
    if (!Folded(columns_.header[h]).empty())
      unused.push_back(Shown(columns_.header[h]));
    else if (unnamed_data_[h])
      unused.push_back("column " + std::to_string(h + 1) + " (no name)");
  }
  if (!unused.empty()) {
    std::string line =
        name_ + (unused.size() == 1 ? ": column not used: " : ": columns not used: ");
    for (std::size_t i = 0; i < unused.size(); ++i) line.append(i ? ", " : "").append(unused[i]);
    check_.notes.push_back(line);
  }
  if (replaced_.count > 0)
    check_.notes.push_back(name_ + ": " + std::to_string(replaced_.count) +
                           (replaced_.count == 1 ? " character" : " characters") +
                           " replaced by the nearest code page 437 has (" + replaced_.first +
                           (replaced_.count == 1 ? "" : ", ...") + "); --strict refuses them");
  return check_;
}

// Relies on the encoding and the empty fault list that Check leaves behind.
long ListFile::Records(const std::function<bool(std::string_view)>& write) {
  std::string piece;
  long count = 0;
  bool going = true;
  guessing_ = false;  // the check found the encoding
  replaced_ = {};
  Pass([&](const Fields& f, bool ok, int) {
    row_faults_.clear();
    // A refusal from the writer does not stop the pass; the remaining rows are read and dropped
    // uncounted.
    if (!going || !ok) return;
    piece += RecordLine(f, kind_.field_count);
    ++count;
    // Tested after a whole record is added, so no record is split and a piece may run over: 65,500
    // bytes plus a 100-byte line go out as 65,600.
    if (piece.size() >= kPiece) {
      going = write(piece);
      piece.clear();
    }
  });
  if (going && !piece.empty()) write(piece);
  return count;
}

std::string ListRecords(const KindInfo& kind, std::string_view name, std::string_view text,
                        bool header, std::vector<std::string>& faults, long& count) {
  ListOptions options;
  options.header = header;
  // The source views the caller's text without a copy, which is enough since both passes end
  // before this function returns.
  ListFile list(
      kind, std::string(name), [text] { return TextSource(text); }, options);
  const ListCheck& check = list.Check();
  faults.insert(faults.end(), check.faults.begin(), check.faults.end());
  count = 0;
  // One fault anywhere yields no lines and a count of 0, even if other rows were good.
  if (check.fault_count > 0) return "";
  std::string lines;
  count = list.Records([&](std::string_view piece) {
    lines += piece;
    return true;
  });
  return lines;
}

}  // namespace tagger

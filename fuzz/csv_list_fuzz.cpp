// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to tagger-import's list check as a list of any kind,
// with or without a header, its separator and encoding found or given, with
// --strict or not and up to three --map options: it must never crash, and a
// list it takes must make records the program reads back field for field, each
// field one the form could hold, which tagger-export's list (its byte-order
// mark and header first) turns into the same records again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lists/columns.hpp"
#include "lists/export_lines.hpp"
#include "lists/list_file.hpp"
#include "read_back.hpp"
#include "records/field_reader.hpp"

namespace {

using tagger::fuzz::ReadBack;

// The list's record lines, or false when it is refused.
bool Take(const tagger::KindInfo& kind, const std::string& text, const tagger::ListOptions& options,
          std::string& lines, long& count) {
  tagger::ListFile list(
      kind, "f", [&text] { return tagger::TextSource(text); }, options);
  const tagger::ListCheck& check = list.Check();
  if (!check.usage.empty() || check.fault_count > 0) return false;
  if (static_cast<long>(check.faults.size()) != 0) __builtin_trap();
  lines.clear();
  // Pieces of whole records, the same however often they are asked for.
  count = list.Records([&](std::string_view piece) {
    if (!piece.ends_with("\r\n")) __builtin_trap();
    lines += piece;
    return true;
  });
  if (count != check.records) __builtin_trap();
  std::string again;
  list.Records([&](std::string_view piece) {
    again += piece;
    return true;
  });
  if (again != lines) __builtin_trap();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const tagger::KindInfo& kind = tagger::kKinds[(data[0] & 7) % tagger::kKinds.size()];
  tagger::ListOptions options;
  options.header = data[0] & 0x80;
  options.strict = data[0] & 0x40;
  constexpr char kSeparators[] = {0, ',', ';', '\t'};
  options.separator = kSeparators[(data[0] >> 3) & 3];
  switch (data[1] & 3) {
    case 1:
      options.encoding = tagger::Encoding::kUtf8;
      break;
    case 2:
      options.encoding = tagger::Encoding::kCp1252;
      break;
    case 3:
      options.encoding = tagger::Encoding::kLatin1;
      break;
    default:
      break;
  }
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  // Up to three lines before the list are --map options (the header's names).
  for (int maps = (data[1] >> 2) & 3; maps > 0 && options.header; --maps) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) break;
    tagger::ColumnJoin join;
    if (tagger::ParseMap(kind, text.substr(0, end), join).empty()) options.maps.push_back(join);
    text.erase(0, end + 1);
  }
  std::string lines;
  long count = 0;
  if (!Take(kind, text, options, lines, count)) return 0;
  const std::vector<tagger::Fields> records = ReadBack(lines, kind.field_count);
  // A freestyle record of empty fields is "","","","","": read back, it is one record too.
  if (static_cast<long>(records.size()) != count) __builtin_trap();
  std::string csv = "\xEF\xBB\xBF" + tagger::CsvHeader(kind);
  for (const tagger::Fields& f : records) {
    for (int i = 0; i < kind.field_count; ++i) {
      if (static_cast<int>(f[i].size()) > kind.form[i].width) __builtin_trap();
      for (unsigned char c : f[i])
        if (c < 0x20 || c == 0x7F || c == '"') __builtin_trap();
    }
    tagger::AppendCsvRecord(csv, f, kind.field_count);
  }
  // Out as a list and in again, as the commands do by default: the same records.
  std::string again;
  long again_count = 0;
  if (!Take(kind, csv, tagger::ListOptions{}, again, again_count)) __builtin_trap();
  if (again != lines || again_count != count) __builtin_trap();
  return 0;
}

// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to tagger-import's list check as a list of any kind,
// with or without a header: it must never crash, and a list it takes must make
// records the program reads back field for field, each field one the form
// could hold, which tagger-export's rows turn into the same records again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lists/columns.hpp"
#include "lists/list_file.hpp"
#include "records/field_reader.hpp"

namespace {

std::vector<tagger::Fields> ReadBack(const std::string& lines, int count) {
  std::size_t pos = 0;
  tagger::FieldReader reader([&](char* buf, std::size_t cap) -> ssize_t {
    const std::size_t n = std::min(cap, lines.size() - pos);
    std::memcpy(buf, lines.data() + pos, n);
    pos += n;
    return static_cast<ssize_t>(n);
  });
  std::vector<tagger::Fields> records;
  while (!reader.AtEnd()) {
    tagger::Fields f;
    for (int i = 0; i < count; ++i) f[i] = reader.ReadField();
    records.push_back(f);
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const tagger::KindInfo& kind = tagger::kKinds[data[0] % tagger::kKinds.size()];
  const bool header = data[0] & 0x80;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> faults;
  long count = 0;
  const std::string lines = tagger::ListRecords(kind, "f", text, header, faults, count);
  if (!faults.empty()) return 0;
  const std::vector<tagger::Fields> records = ReadBack(lines, kind.field_count);
  // A freestyle record of empty fields is "","","","","": read back, it is one record too.
  if (static_cast<long>(records.size()) != count) __builtin_trap();
  std::string csv = tagger::CsvHeader(kind);
  for (const tagger::Fields& f : records) {
    for (int i = 0; i < kind.field_count; ++i) {
      if (static_cast<int>(f[i].size()) > kind.form[i].width) __builtin_trap();
      for (unsigned char c : f[i])
        if (c < 0x20 || c == 0x7F || c == '"') __builtin_trap();
    }
    tagger::AppendCsvRecord(csv, f, kind.field_count);
  }
  // Out as a list and in again: the same records.
  std::vector<std::string> again_faults;
  long again = 0;
  if (tagger::ListRecords(kind, "f", csv, true, again_faults, again) != lines) __builtin_trap();
  if (!again_faults.empty() || again != count) __builtin_trap();
  return 0;
}

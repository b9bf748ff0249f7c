// SPDX-License-Identifier: MIT
// Appends records of any kind, in any number of pieces, onto a record file that
// already holds arbitrary bytes (whole records, a torn tail, or anything else a
// file written by other means may hold), as tagger-import and the form save do:
// the file must keep every byte it had, read back as before followed by exactly
// the records appended, and the session file must hold the same records.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "labels/record.hpp"
#include "lists/record_store.hpp"
#include "read_back.hpp"
#include "records/field_reader.hpp"
#include "records/save_journal.hpp"

namespace {

using tagger::fuzz::ReadBack;

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One directory for the run, on a memory file system where there is one.
const std::filesystem::path& Dir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl =
        (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm")
                                             : std::filesystem::temp_directory_path().string()) +
        "/tagger-append-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    std::atexit([] { std::filesystem::remove_all(Dir()); });
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const tagger::KindInfo& kind = tagger::kKinds[data[0] % tagger::kKinds.size()];
  const int count = data[1] % 8;  // records appended
  const int pieces = 1 + data[2] % 3;
  const std::string before(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::filesystem::path& dir = Dir();
  for (const auto& name : {kind.master, kind.session})
    std::ofstream(dir / std::string(name), std::ios::binary | std::ios::trunc) << before;

  std::vector<std::string> lines;
  for (int r = 0; r < count; ++r) {
    tagger::Fields f;
    for (int i = 0; i < kind.field_count; ++i)
      f[i] = "r" + std::to_string(r) + "f" + std::to_string(i);
    lines.push_back(tagger::RecordLine(f, kind.field_count));
  }
  tagger::RecordStore store(dir);
  const std::string why = store.Append(kind, true, [&](const tagger::RecordStore::Writer& write) {
    for (int p = 0; p < pieces; ++p) {
      std::string piece;
      for (int r = p; r < count; r += pieces) piece += lines[r];
      if (!write(piece)) return;
    }
  });
  if (!why.empty()) __builtin_trap();

  const std::vector<tagger::Fields> old = ReadBack(before, kind.field_count);
  for (const auto& name : {kind.master, kind.session}) {
    const std::string after = Slurp(dir / std::string(name));
    if (after.compare(0, before.size(), before) != 0) __builtin_trap();
    const std::vector<tagger::Fields> got = ReadBack(after, kind.field_count);
    if (got.size() != old.size() + lines.size()) __builtin_trap();
    for (std::size_t i = 0; i < old.size(); ++i)
      if (got[i] != old[i] && i + 1 != old.size()) __builtin_trap();  // a torn last may grow
    std::string appended;
    for (std::size_t i = old.size(); i < got.size(); ++i)
      appended += tagger::RecordLine(got[i], kind.field_count);
    std::string expected;
    for (int p = 0; p < pieces; ++p)
      for (int r = p; r < count; r += pieces) expected += lines[r];
    if (appended != expected) __builtin_trap();
  }
  if (std::filesystem::exists(dir / tagger::JournalName(kind.master))) __builtin_trap();
  return 0;
}

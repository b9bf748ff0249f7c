// SPDX-License-Identifier: MIT
// What the record viewer and batch printer targets share: an App on a virtual
// screen with scripted keys, its files in a private temporary directory and every
// port pointed at a plain file there, and the fuzzed bytes as a record file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys_calls.hpp"
#include "errors/error_handler.hpp"
#include "labels/record.hpp"
#include "printer/printer.hpp"
#include "records/field_reader.hpp"
#include "records/record_files.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "terminal/console.hpp"

namespace fuzzrig {

using namespace tagger;
using testing::ScriptedTerminal;

[[noreturn]] inline void Fail() { __builtin_trap(); }

// A cell no routine writes: the screen starts filled with it, so whatever still
// shows it afterwards was left alone.
inline constexpr Cell kUntouched{0xB1, 13, 5};

// The harness's own checks are left out of the coverage the fuzzer steers by.
#define FUZZ_CHECK __attribute__((no_sanitize("coverage")))

// The directory of the run, made once and removed at exit.
inline const std::filesystem::path& Dir() {
  static const testing::TempDir dir{"tagger-fuzz"};
  return dir.path();
}

inline std::string PrinterPath() { return (Dir() / "printer.out").string(); }

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(Dir() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The records of the bytes as the program reads them, `count` fields each.
FUZZ_CHECK inline std::vector<Fields> Records(std::string_view bytes, int count) {
  std::size_t pos = 0;
  FieldReader reader([&](char* buf, std::size_t cap) -> ssize_t {
    std::size_t n = std::min(cap, bytes.size() - pos);
    std::copy_n(bytes.data() + pos, n, buf);
    pos += n;
    return static_cast<ssize_t>(n);
  });
  std::vector<Fields> out;
  while (!reader.AtEnd()) {
    Fields f;
    for (int i = 0; i < count; ++i) f[i] = reader.ReadField();
    out.push_back(std::move(f));
  }
  return out;
}

FUZZ_CHECK inline const Screen& Filled() {
  static const Screen filled = [] {
    Screen s;
    s.Color(kUntouched.fg, kUntouched.bg);
    for (int r = 1; r <= Screen::kRows; ++r)
      s.Put(r, 1, std::string(Screen::kCols, static_cast<char>(kUntouched.ch)));
    return s;
  }();
  return filled;
}

// The tests' App rig, on the filled screen, its ports and files in Dir().
struct Rig : testing::AppRig {
  Rig() : AppRig(PortTable::AllTo(PrinterPath()), Dir()) {
    sys::IgnoreBrokenPipes();  // as the program's main does
    scr = Filled();
    term.recording = false;
  }
  // Every cell outside rows top..bottom, columns left..right (and outside the
  // extra span on one row, when given) still shows the filler.
  FUZZ_CHECK bool UntouchedOutside(int top, int bottom, int left, int right, int span_row = 0,
                                   int span_from = 0, int span_to = -1) const {
    for (int r = 1; r <= Screen::kRows; ++r) {
      const Cell* row = &scr.At(r, 1);
      const Cell* filled = &Filled().At(r, 1);
      if (r < top || r > bottom) {
        if (r != span_row && std::memcmp(row, filled, sizeof(Cell) * Screen::kCols) != 0)
          return false;
        if (r != span_row) continue;
      }
      for (int c = 1; c <= Screen::kCols; ++c) {
        if (r >= top && r <= bottom && c >= left && c <= right) continue;
        if (r == span_row && c >= span_from && c <= span_to) continue;
        if (!(row[c - 1] == kUntouched)) return false;
      }
    }
    return true;
  }
};

}  // namespace fuzzrig

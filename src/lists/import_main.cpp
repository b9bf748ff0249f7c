// SPDX-License-Identifier: MIT
// tagger-import: appends the rows of CSV lists to a kind's record files, each
// row checked as the label form checks what is typed into it. A list with any
// fault adds nothing.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lists/columns.hpp"
#include "lists/command.hpp"
#include "lists/record_store.hpp"

namespace tagger {
namespace {

constexpr std::string_view kProgram = "tagger-import";

constexpr const char* kHelp =
    "usage: tagger-import --kind KIND [--session] [--no-header] FILE.csv...\n"
    "\n"
    "Adds one label a row of each CSV list (UTF-8) to the kind's master file in\n"
    "the working directory, as if each had been typed into the form and saved.\n"
    "\n"
    "  --kind KIND    personal, business, freestyle, software or video\n"
    "  --session      add them to the session file as well (Today's Session)\n"
    "  --no-header    the lists have no header row: columns in record order\n"
    "  -h, --help, -V, --version\n"
    "\n"
    "The header names the columns by the form's captions (case and blanks\n"
    "ignored; Address 1, Address 2 where a caption repeats), in any order; a\n"
    "missing column is an empty field. Every row is checked first; when any\n"
    "fails, each fault is shown as FILE:LINE: ... and nothing is added.\n"
    "FILE - is standard input.\n"
    "\n"
    "Exit status: 0 added, 1 a fault in a list or a file, 2 wrong usage.\n"
    "See tagger-import(1).\n";

int Run(int argc, char** argv) {
  std::string kind_name;
  bool session = false, header = true, options_done = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (options_done || a == "-" || !a.starts_with("-")) {
      files.emplace_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      return PrintAnswer(kProgram, kHelp);
    } else if (a == "--version" || a == "-V") {
      return PrintVersion(kProgram);
    } else if (a == "--session") {
      session = true;
    } else if (a == "--no-header") {
      header = false;
    } else if (a.starts_with("--kind=")) {
      kind_name = a.substr(7);
    } else if (a == "--kind") {
      if (i + 1 == argc) return UsageError(kProgram, "--kind needs a value");
      kind_name = argv[++i];
    } else {
      return UsageError(kProgram, "unknown option '" + std::string(a) + "'");
    }
  }
  if (kind_name.empty()) return UsageError(kProgram, "no --kind given");
  const KindInfo* kind = KindNamed(kind_name);
  if (!kind)
    return UsageError(kProgram, "unknown kind '" + kind_name +
                                    "': use personal, business, freestyle, software or video");
  if (files.empty()) return UsageError(kProgram, "no FILE given");

  // Every list is read and checked before anything is written.
  std::string records, text;
  std::vector<std::string> faults;
  long total = 0;
  for (const std::string& file : files) {
    const std::string shown = file == "-" ? "standard input" : file;
    if (std::string why = ReadWhole(file, text); !why.empty()) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram.data(), shown.c_str(), why.c_str());
      return 1;
    }
    long count = 0;
    records += ListRecords(*kind, shown, text, header, faults, count);
    total += count;
  }
  const std::string files_named =
      std::string(kind->master) + (session ? " and " + std::string(kind->session) : "");
  if (!faults.empty()) {
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    std::fprintf(stderr, "%s: nothing added to %s\n", kProgram.data(), files_named.c_str());
    return 1;
  }
  if (total > 0) {
    RecordStore store(".");
    if (std::string why = store.Append(*kind, session, records); !why.empty()) {
      std::fprintf(stderr, "%s: %s\n", kProgram.data(), why.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "%s: %ld %s label%s added to %s\n", kProgram.data(), total,
               KindWord(*kind).c_str(), total == 1 ? "" : "s", files_named.c_str());
  return 0;
}

}  // namespace
}  // namespace tagger

int main(int argc, char** argv) { return tagger::Run(argc, argv); }

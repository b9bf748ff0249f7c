// SPDX-License-Identifier: MIT
// tagger-import: appends the rows of CSV lists to a kind's record files, each
// row checked as the label form checks what is typed into it. A list with any
// fault adds nothing. Every list is read twice (checked, then written), so
// memory does not grow with the lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.hpp"
#include "base/words.hpp"
#include "core/kinds.hpp"
#include "lists/characters.hpp"
#include "lists/columns.hpp"
#include "lists/command.hpp"
#include "lists/command_lines.hpp"
#include "lists/list_file.hpp"
#include "lists/record_store.hpp"

namespace tagger {
namespace {

// Runs the import from command line to exit status. Run settles the kind and the maps, opens each
// list as a descriptor that can be read again from its start, and has a ListFile check it. Only
// when no list has a fault does a single RecordStore::Append take the records of them all, in the
// order the files were given. Input keeps a list's descriptor and its ListFile together, because
// the second reading goes through the same descriptor as the first.
constexpr std::string_view kProgram = "tagger-import";

constexpr const char* kOptions =
    "  --session           add them to the session file as well (Today's Session)\n"
    "  --no-header         the lists have no header row: columns in record order\n"
    "  --map CAPTION=COLUMN[+COLUMN...]\n"
    "                      the list's column (or columns, joined by a blank) for a\n"
    "                      field; may be given for each field\n"
    "  --separator SEP     comma, semicolon or tab (default: found from the first row)\n"
    "  --encoding ENC      utf-8, cp1252 or latin1 (default: UTF-8, or Windows-1252\n"
    "                      for a list that is not UTF-8)\n"
    "  --strict            refuse characters that would be replaced (’ by ', – by -)\n"
    "  -h, --help, -V, --version\n"
    "\n"
    "The header names the columns by the form's captions or common names for\n"
    "them (Street, Zip Code, Company Name; case, blanks, dots and underscores\n"
    "ignored), in any order; a missing column is an empty field, a column\n"
    "of no field is left out and named. Every row is checked first; when any\n"
    "fails, each fault is shown as FILE:LINE: ... and nothing is added.\n"
    "FILE - is standard input.\n"
    "\n"
    "Exit status: 0 added, 1 a fault in a list or a file, 2 wrong usage.\n"
    "See tagger-import(1).\n";

// The help text, its kinds from the kind table.
std::string Help() {
  // The piece before the kinds is 22 characters wide, the same 22 given to Wrapped and used as the
  // indent, so a change to one needs the others changed too.
  return "usage: tagger-import --kind KIND [OPTION...] FILE.csv...\n"
         "\n"
         "Adds one label a row of each CSV list to the kind's master file in the\n"
         "working directory, as if each had been typed into the form and saved.\n"
         "\n"
         "  --kind KIND         " +
         Wrapped(Listed(KindWords(), "or"), 79, 22, std::string(22, ' ')) + "\n" + kOptions;
}

void Line(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
// For messages about the run as a whole; Line prints text that already carries its own beginning.
void Said(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram.data(), text.c_str());
}

// A copy of what cannot be read twice (standard input, a pipe), in a file of
// its own that has no name; none, with errno set, when it cannot be made.
UniqueFd Spooled(int from) {
  // An empty TMPDIR counts as unset.
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  UniqueFd fd(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  // Not every file system has O_TMPFILE. The fallback makes a named file and unlinks it at once;
  // its bytes last as long as the descriptor is open. mkostemp writes the chosen name into the
  // string, so the unlink gets the real one.
  if (!fd.valid()) {
    std::string name = dir + "/tagger-import.XXXXXX";
    fd.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) return fd;
    ::unlink(name.c_str());
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return UniqueFd();
    if (n == 0) break;
    // WriteAll hands its error back as a value, while OpenList looks for it in errno.
    if (const int e = WriteAll(fd.get(), {buf, static_cast<std::size_t>(n)}); e != 0) {
      errno = e;
      return UniqueFd();
    }
  }
  // The file offset is left at the end of the copy, which does no harm because ReadFrom gives
  // pread its own offsets.
  return fd;
}

// The list's file, open to be read from its start as often as needed; "" or
// why not.
std::string OpenList(const std::string& path, UniqueFd& out) {
  if (path == "-") {
    out = Spooled(STDIN_FILENO);
    return out.valid() ? "" : std::strerror(errno);
  }
  struct stat st;
  // The type is looked at before the open, because opening can itself act on a device, and opening
  // a FIFO waits for a writer.
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  // A device is never opened (a serial line may be the system console).
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return std::strerror(errno);
  if (S_ISREG(st.st_mode)) {
    out = std::move(fd);
    return "";
  }
  // The FIFO's own descriptor closes on return; from here on only the copy is read.
  out = Spooled(fd.get());  // a FIFO: read once, kept
  return out.valid() ? "" : std::strerror(errno);
}

// Each source made here starts at byte 0 with an offset of its own, and pread leaves the
// descriptor's offset alone, so one descriptor serves both readings. A failure is returned as
// -errno, as CsvReader::Source asks; an interrupted read is tried again by CsvReader::Fill.
CsvReader::Source ReadFrom(int fd) {
  return [fd, at = off_t{0}](char* buf, std::size_t cap) mutable -> ssize_t {
    const ssize_t n = ::pread(fd, buf, cap, at);
    if (n < 0) return -errno;
    at += n;
    return n;
  };
}

// The ListFile reads through the number of `fd`, so `fd` must stay open as long as `list` is used.
// Members are destroyed in reverse order, so `list` goes first.
struct Input {
  std::string shown;
  UniqueFd fd;
  std::unique_ptr<ListFile> list;
};

int Run(int argc, char** argv) {
  ImportLine line = ReadImportLine({argv, static_cast<std::size_t>(argc)});
  if (line.asked == Asked::kHelp) return PrintAnswer(kProgram, Help());
  if (line.asked == Asked::kVersion) return PrintVersion(kProgram);
  if (line.asked == Asked::kWrong) return UsageError(kProgram, line.wrong);
  const std::string& kind_name = line.kind_name;
  const bool session = line.session;
  // A reference, so the maps parsed below land in the options that each ListFile is given; they
  // must all be in before the first list is made.
  ListOptions& options = line.options;
  const std::vector<std::string>& files = line.files;
  const std::vector<std::string>& maps = line.maps;
  if (kind_name.empty()) return UsageError(kProgram, "no --kind given");
  const KindInfo* kind = KindNamed(kind_name);
  if (!kind)
    return UsageError(kProgram,
                      "unknown kind '" + Shown(kind_name) + "': use " + Listed(KindWords(), "or"));
  for (const std::string& m : maps) {
    ColumnJoin join;
    if (std::string why = ParseMap(*kind, m, join); !why.empty()) return UsageError(kProgram, why);
    // Two maps for one field are refused, so neither silently wins over the other.
    for (const ColumnJoin& other : options.maps)
      if (other.field == join.field)
        return UsageError(kProgram, "--map '" + Shown(other.text) + "' and --map '" + Shown(m) +
                                        "' are for the same field");
    options.maps.push_back(join);
  }
  if (!options.maps.empty() && !options.header)
    return UsageError(kProgram,
                      "--map names a header's columns; a list without one (--no-header) "
                      "has its columns in record order");
  if (files.empty()) return UsageError(kProgram, "no FILE given");

  // Every list is read and checked before anything is written.
  std::vector<Input> inputs;
  for (const std::string& file : files) {
    Input& in = inputs.emplace_back();
    in.shown = file == "-" ? "standard input" : Shown(file);
    // A list that cannot be opened ends the run at once, unlike faults in rows, which are gathered
    // over all the lists.
    if (std::string why = OpenList(file, in.fd); !why.empty()) {
      Said(in.shown + ": " + why);
      return 1;
    }
    // The lambda holds the descriptor's number and not `in`: a later emplace_back may move the
    // inputs, and a reference to this one would then dangle.
    in.list = std::make_unique<ListFile>(
        *kind, in.shown, [fd = in.fd.get()] { return ReadFrom(fd); }, options);
  }
  long total = 0, faults = 0;
  std::vector<std::string> lines;  // what the checks found, shown unless the usage is wrong
  for (Input& in : inputs) {
    const ListCheck& check = in.list->Check();
    // Returns before `lines` is printed, so a usage error stands alone even when earlier lists had
    // faults.
    if (!check.usage.empty()) return UsageError(kProgram, in.shown + ": " + check.usage);
    for (const std::string& n : check.notes) lines.push_back(std::string(kProgram) + ": " + n);
    lines.insert(lines.end(), check.faults.begin(), check.faults.end());
    // The check may keep fewer fault texts than it counts: with 25 counted and 20 kept, the line
    // says 5 more.
    if (check.fault_count > static_cast<long>(check.faults.size()))
      lines.push_back("… and " + std::to_string(check.fault_count - check.faults.size()) +
                      " more faults in " + in.shown);
    lines.insert(lines.end(), check.warnings.begin(), check.warnings.end());
    if (check.warning_count > static_cast<long>(check.warnings.size()))
      lines.push_back("… and " + std::to_string(check.warning_count - check.warnings.size()) +
                      " more warnings in " + in.shown);
    // Warnings are shown but not added here, so they do not stop the import.
    faults += check.fault_count;
    total += check.records;
  }
  for (const std::string& l : lines) Line(l);
  const std::string files_named =
      std::string(kind->master) + (session ? " and " + std::string(kind->session) : "");
  // One fault in one list holds back the rows of every list.
  if (faults > 0) {
    Said("nothing added to " + files_named);
    return 1;
  }
  std::string changed;  // a list that no longer reads as it did when checked
  // With no records, as when the lists hold only headers, the store is left alone and the run
  // still ends by saying that 0 labels were added.
  if (total > 0) {
    RecordStore store(".");
    const std::string why = store.Append(*kind, session, [&](const RecordStore::Writer& write) {
      bool going = true;
      for (Input& in : inputs) {
        if (!going) break;
        // Once a write is refused, `going` stays false: write is not called again and the lists
        // after this one are skipped.
        const long n = in.list->Records([&](std::string_view piece) {
          going = going && write(piece);
          return going;
        });
        // Compared only while writing goes on, since a refused write also leaves the count short.
        // The first list that differs is the one named.
        if (going && n != in.list->Check().records && changed.empty()) changed = in.shown;
      }
    });
    if (!why.empty()) {
      Said(why);
      return 1;
    }
  }
  Said(std::to_string(total) + " " + KindWord(*kind) + " label" + (total == 1 ? "" : "s") +
       " added to " + files_named);
  // By now the labels are in the files, so this comes after the count and turns the exit status to
  // 1 without taking anything back.
  if (!changed.empty()) {
    Said(changed + ": changed while it was being added; check the labels added");
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tagger

int main(int argc, char** argv) { return tagger::Run(argc, argv); }

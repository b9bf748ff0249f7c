// SPDX-License-Identifier: MIT
// tagger-export: a record file as a CSV list in UTF-8, with the header
// tagger-import reads, the records read as Print File reads them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "lists/export_lines.hpp"
#include "lists/list_file.hpp"
#include "lists/record_store.hpp"
#include "records/torn_record.hpp"

namespace tagger {
namespace {

constexpr std::string_view kProgram = "tagger-export";

constexpr const char* kOptions =
    "  --no-bom       no byte-order mark at the start (a spreadsheet reads the\n"
    "                 list as UTF-8 by it)\n"
    "  -h, --help, -V, --version\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, or a line of\n"
    "the record file is not a record of its kind (the list is written all the\n"
    "same), 2 wrong usage.\n"
    "See tagger-export(1).\n";

// The help text, its kinds from the kind table.
std::string Help() {
  return "usage: tagger-export [--kind KIND] [--no-bom] RECORDFILE [-o OUT.csv]\n"
         "\n"
         "Writes the labels of a record file (PERSONAL.DB, BUSINESS.TMP, ...) as a CSV\n"
         "list in UTF-8, one row a label under a header of the form's captions: the\n"
         "list tagger-import reads back.\n"
         "\n"
         "  -o OUT.csv     where the list goes (default, and -: standard output)\n"
         "  --kind KIND    " +
         Wrapped("the kind of a record file under another name: " + Listed(KindWords(), "or"), 79,
                 17, std::string(17, ' ')) +
         "\n" + kOptions;
}

// The output's temporary name, removed if the command is stopped by a signal.
char g_temp[4096];

void RemoveTempAndStop(int sig) {
  if (g_temp[0]) ::unlink(g_temp);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

int Failed(const std::string& what, const std::string& why) {
  if (g_temp[0]) ::unlink(g_temp);
  g_temp[0] = 0;
  std::fprintf(stderr, "%s: %s: %s\n", kProgram.data(), what.c_str(), why.c_str());
  return 1;
}

// The lines of the record file at `path` that are not a record of the kind's
// fields, as the reader takes them apart: "SHOWN:LINE: N fields, ..." into
// `faults` (the first kFaultLines). A short last line is no fault: it is a torn
// record, read with its missing fields empty. The number of such lines (the
// first into `first`), or -1 when the file cannot be read (the export then
// says why).
long LinesOutOfStep(const std::string& path, const std::string& shown, const KindInfo& kind,
                    std::vector<std::string>& faults, long& first) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  long count = 0, line = 1;
  long pending_line = 0, pending_fields = 0;  // the last line with fields, not yet judged
  const auto judge = [&] {
    if (pending_fields == kind.field_count) return;
    if (count == 0) first = pending_line;
    if (++count <= kFaultLines)
      faults.push_back(shown + ":" + std::to_string(pending_line) + ": " +
                       std::to_string(pending_fields) +
                       (pending_fields == 1 ? " field" : " fields") + ", a " + KindWord(kind) +
                       " record has " + std::to_string(kind.field_count));
  };
  // A field never runs past its line, so a line's fields are counted on
  // their own, as the reader takes them apart.
  std::string text;
  const auto line_end = [&] {
    const long fields = FieldsInLine(text);
    text.clear();
    if (fields != 0) {
      if (pending_line != 0) judge();
      pending_line = line;
      pending_fields = fields;
    }
    ++line;
  };
  bool after_cr = false;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd.get(), buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    at += n;
    std::size_t from = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      if (buf[i] != '\r' && buf[i] != '\n') {
        after_cr = false;
        continue;
      }
      text.append(buf + from, i - from);
      from = i + 1;
      if (buf[i] == '\n' && after_cr) {
        after_cr = false;  // the LF of a CR LF
        continue;
      }
      after_cr = buf[i] == '\r';
      line_end();
    }
    text.append(buf + from, static_cast<std::size_t>(n) - from);
  }
  line_end();
  if (pending_line != 0 && pending_fields > kind.field_count) judge();
  return count;
}

// Opens an unnamed file in `dir` to be linked in when whole, so a stopped
// export leaves nothing behind; none where the file system has no such files.
UniqueFd UnnamedFile(const std::filesystem::path& dir) {
  return UniqueFd(::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
}

// Gives the unnamed file `fd` the name `name`.
int LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

int Run(int argc, char** argv) {
  const ExportLine line = ReadExportLine({argv, static_cast<std::size_t>(argc)});
  if (line.asked == Asked::kHelp) return PrintAnswer(kProgram, Help());
  if (line.asked == Asked::kVersion) return PrintVersion(kProgram);
  if (line.asked == Asked::kWrong) return UsageError(kProgram, line.wrong);
  const std::string& kind_name = line.kind_name;
  const std::string& out = line.out;
  const std::string& input = line.input;
  const bool bom = line.bom;
  if (input.empty()) return UsageError(kProgram, "no RECORDFILE given");
  if (input == "-") return UsageError(kProgram, "RECORDFILE must be a file");
  const std::filesystem::path path(input);
  const std::string file_name = path.filename().string();
  const KindInfo* kind = kind_name.empty() ? KindOfFile(file_name) : KindNamed(kind_name);
  if (!kind && kind_name.empty())
    return UsageError(kProgram,
                      "cannot tell the kind of '" + file_name + "' from its name: give --kind");
  if (!kind)
    return UsageError(kProgram,
                      "unknown kind '" + Shown(kind_name) + "': use " + Listed(KindWords(), "or"));

  int out_fd = STDOUT_FILENO;
  UniqueFd owned;
  struct stat out_st {};
  bool out_exists = false;
  bool straight = false;  // OUT is written into, never renamed over
  bool unnamed = false;   // written into an unnamed file, linked in when whole
  if (out != "-") {
    // Never written over: the record file itself.
    struct stat in_st;
    out_exists = ::stat(out.c_str(), &out_st) == 0;
    if (out_exists && ::stat(input.c_str(), &in_st) == 0 && in_st.st_dev == out_st.st_dev &&
        in_st.st_ino == out_st.st_ino)
      return UsageError(kProgram, "'" + out + "' is the record file itself");
    // A FIFO or a device; or another user's file, which a new file of ours
    // could not stand in for (its owner kept).
    straight = out_exists && !S_ISDIR(out_st.st_mode) &&
               (!S_ISREG(out_st.st_mode) || (out_st.st_uid != ::geteuid() && ::geteuid() != 0));
  }
  if (straight) {
    owned.reset(::open(out.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!owned.valid()) return Failed(out, std::strerror(errno));
    out_fd = owned.get();
  } else if (out != "-") {
    const std::filesystem::path o(out);
    owned = UnnamedFile(o.parent_path());
    unnamed = owned.valid();
    // Where the file system has no unnamed files: a temporary name beside
    // it, removed when the export is stopped or fails.
    const std::string temp = (o.parent_path() / ("." + o.filename().string() + ".XXXXXX")).string();
    if (temp.size() >= sizeof g_temp) return Failed(out, std::strerror(ENAMETOOLONG));
    std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, RemoveTempAndStop);
    if (!unnamed) {
      owned.reset(::mkostemp(g_temp, O_CLOEXEC));
      if (!owned.valid()) {
        g_temp[0] = 0;
        return Failed(out, std::strerror(errno));
      }
    }
    out_fd = owned.get();
  }
  const std::string shown_out = out == "-" ? "standard output" : out;

  std::vector<std::string> faults;
  const std::string shown_in = Shown(input);
  long first_out_of_step = 0;
  const long out_of_step = LinesOutOfStep(input, shown_in, *kind, faults, first_out_of_step);

  std::string csv = bom ? "\xEF\xBB\xBF" : "";
  csv += CsvHeader(*kind);
  int write_errno = 0;
  off_t written = 0;
  RecordStore store(path.has_parent_path() ? path.parent_path() : ".");
  const auto flush = [&] {
    if (write_errno == 0) write_errno = WriteAll(out_fd, csv);
    written += static_cast<off_t>(csv.size());
    csv.clear();
  };
  const std::string why = store.Read(*kind, file_name, [&](const Fields& f) {
    AppendCsvRecord(csv, f, kind->field_count);
    if (csv.size() >= (1 << 20)) flush();
  });
  if (!why.empty()) {
    if (unnamed) g_temp[0] = 0;
    return Failed(input, why.substr(why.find(": ") + 2));
  }
  flush();
  // A reader that went away (tagger-export ... | head) is no fault of the list.
  if (write_errno == EPIPE && out_fd == STDOUT_FILENO) return 1;
  if (write_errno != 0) {
    if (unnamed) g_temp[0] = 0;
    return Failed(shown_out, std::strerror(write_errno));
  }
  const auto report = [&]() -> int {
    if (out_of_step <= 0) return 0;
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (out_of_step > static_cast<long>(faults.size()))
      std::fprintf(stderr, "… and %ld more faults in %s\n",
                   out_of_step - static_cast<long>(faults.size()), shown_in.c_str());
    std::fprintf(stderr,
                 "%s: %s: not every line is a %s record; the list was written as Print File "
                 "reads the file, out of step from line %ld on\n",
                 kProgram.data(), shown_in.c_str(), KindWord(*kind).c_str(), first_out_of_step);
    return 1;
  };
  if (out_fd == STDOUT_FILENO) return report();
  if (straight) {
    // A regular file written into is cut to what was written.
    if (S_ISREG(out_st.st_mode) && ::ftruncate(out_fd, written) != 0)
      return Failed(out, std::strerror(errno));
    if (::close(owned.release()) != 0) return Failed(out, std::strerror(errno));
    return report();
  }
  // The mode of the file it replaces, or the one a new file would have; its
  // owner, where this user may give it (root may).
  mode_t mode = out_st.st_mode & 07777;
  if (!out_exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (out_exists && (out_st.st_uid != ::geteuid() || out_st.st_gid != ::getegid()) &&
      ::fchown(out_fd, out_st.st_uid, out_st.st_gid) != 0)
    static_cast<void>(::fchown(out_fd, static_cast<uid_t>(-1), out_st.st_gid));
  if (::fchmod(out_fd, mode) != 0 || ::fsync(out_fd) != 0) return Failed(out, std::strerror(errno));
  if (unnamed) {
    // Linked in under a name of its own, then renamed over OUT.
    for (unsigned tries = 0;; ++tries) {
      const unsigned pick = (static_cast<unsigned>(::getpid()) * 31u + tries * 7919u) % 1000000u;
      std::snprintf(g_temp + std::strlen(g_temp) - 6, 7, "%06u", pick);
      const int e = LinkUnnamed(out_fd, g_temp);
      if (e == 0) break;
      if (e != EEXIST || tries == 10) {
        g_temp[0] = 0;
        return Failed(out, std::strerror(e));
      }
    }
  }
  if (::close(owned.release()) != 0) return Failed(out, std::strerror(errno));
  if (::rename(g_temp, out.c_str()) != 0) return Failed(out, std::strerror(errno));
  g_temp[0] = 0;
  return report();
}

}  // namespace
}  // namespace tagger

int main(int argc, char** argv) { return tagger::Run(argc, argv); }

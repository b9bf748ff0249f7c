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

#include "lists/columns.hpp"
#include "lists/command.hpp"
#include "lists/record_store.hpp"

namespace tagger {
namespace {

constexpr std::string_view kProgram = "tagger-export";

constexpr const char* kHelp =
    "usage: tagger-export [--kind KIND] RECORDFILE [-o OUT.csv]\n"
    "\n"
    "Writes the labels of a record file (PERSONAL.DB, BUSINESS.TMP, ...) as a CSV\n"
    "list in UTF-8, one row a label under a header of the form's captions: the\n"
    "list tagger-import reads back.\n"
    "\n"
    "  -o OUT.csv     where the list goes (default, and -: standard output)\n"
    "  --kind KIND    the kind of a record file under another name: personal,\n"
    "                 business, freestyle, software or video\n"
    "  -h, --help, -V, --version\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 wrong usage.\n"
    "See tagger-export(1).\n";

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

int Run(int argc, char** argv) {
  std::string kind_name, out = "-", input;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::string* value = nullptr;
    std::string_view name;
    if (options_done || !a.starts_with("-") || a == "-") {
      if (!input.empty()) return UsageError(kProgram, "one RECORDFILE only");
      input = a;
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      return PrintAnswer(kProgram, kHelp);
    }
    if (a == "--version" || a == "-V") return PrintVersion(kProgram);
    if (a == "--kind" || a.starts_with("--kind=")) value = &kind_name, name = "--kind";
    if (a.starts_with("-o")) value = &out, name = "-o";
    if (!value) return UsageError(kProgram, "unknown option '" + std::string(a) + "'");
    // "--kind KIND", "--kind=KIND", "-o OUT", "-oOUT".
    if (a.size() > name.size()) {
      *value = a.substr(name.size() + (a[name.size()] == '=' ? 1 : 0));
    } else if (i + 1 < argc) {
      *value = argv[++i];
    } else {
      return UsageError(kProgram, std::string(name) + " needs a value");
    }
  }
  if (input.empty()) return UsageError(kProgram, "no RECORDFILE given");
  if (input == "-") return UsageError(kProgram, "RECORDFILE must be a file");
  const std::filesystem::path path(input);
  const std::string file_name = path.filename().string();
  const KindInfo* kind = kind_name.empty() ? KindOfFile(file_name) : KindNamed(kind_name);
  if (!kind && kind_name.empty())
    return UsageError(kProgram,
                      "cannot tell the kind of '" + file_name + "' from its name: give --kind");
  if (!kind)
    return UsageError(kProgram, "unknown kind '" + kind_name +
                                    "': use personal, business, freestyle, software or video");

  int out_fd = STDOUT_FILENO;
  bool straight = false;  // OUT is a FIFO or a device: written into, never renamed over
  if (out != "-") {
    // Never written over: the record file itself.
    struct stat in_st, out_st;
    const bool out_exists = ::stat(out.c_str(), &out_st) == 0;
    if (out_exists && ::stat(input.c_str(), &in_st) == 0 && in_st.st_dev == out_st.st_dev &&
        in_st.st_ino == out_st.st_ino)
      return UsageError(kProgram, "'" + out + "' is the record file itself");
    straight = out_exists && !S_ISREG(out_st.st_mode) && !S_ISDIR(out_st.st_mode);
  }
  if (straight) {
    out_fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
    if (out_fd < 0) return Failed(out, std::strerror(errno));
  } else if (out != "-") {
    // Written under a temporary name beside it and renamed when whole.
    const std::filesystem::path o(out);
    const std::string temp = (o.parent_path() / ("." + o.filename().string() + ".XXXXXX")).string();
    if (temp.size() >= sizeof g_temp) return Failed(out, std::strerror(ENAMETOOLONG));
    std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, RemoveTempAndStop);
    out_fd = ::mkostemp(g_temp, O_CLOEXEC);
    if (out_fd < 0) {
      g_temp[0] = 0;
      return Failed(out, std::strerror(errno));
    }
  }
  const std::string shown_out = out == "-" ? "standard output" : out;

  std::string csv = CsvHeader(*kind);
  int write_errno = 0;
  RecordStore store(path.has_parent_path() ? path.parent_path() : ".");
  const std::string why = store.Read(*kind, file_name, [&](const Fields& f) {
    AppendCsvRecord(csv, f, kind->field_count);
    if (csv.size() >= (1 << 20) && write_errno == 0) {
      write_errno = WriteAll(out_fd, csv);
      csv.clear();
    }
  });
  if (!why.empty()) return Failed(input, why.substr(why.find(": ") + 2));
  if (write_errno == 0) write_errno = WriteAll(out_fd, csv);
  // A reader that went away (tagger-export ... | head) is no fault of the list.
  if (write_errno == EPIPE && out_fd == STDOUT_FILENO) return 1;
  if (write_errno != 0) return Failed(shown_out, std::strerror(write_errno));
  if (out_fd == STDOUT_FILENO) return 0;
  if (straight) return ::close(out_fd) == 0 ? 0 : Failed(out, std::strerror(errno));
  // The mode a newly created file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(out_fd, 0666 & ~mask) != 0 || ::fsync(out_fd) != 0 || ::close(out_fd) != 0)
    return Failed(out, std::strerror(errno));
  if (::rename(g_temp, out.c_str()) != 0) return Failed(out, std::strerror(errno));
  g_temp[0] = 0;
  return 0;
}

}  // namespace
}  // namespace tagger

int main(int argc, char** argv) { return tagger::Run(argc, argv); }

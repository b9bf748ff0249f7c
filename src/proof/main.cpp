// SPDX-License-Identifier: MIT
// tagger-proof: draws the labels a label file or a captured printer stream
// makes on the printer, at true scale on their stock, as PDF, PNG or SVG.
// It opens no terminal and no device: only the files it is given and its output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/words.hpp"
#include "core/kinds.hpp"
#include "proof/label_source.hpp"
#include "proof/printer_stream.hpp"
#include "proof/proof_document.hpp"
#include "tagger_version.hpp"

namespace tagger::proof {
namespace {

constexpr const char* kUsage =
    "usage: tagger-proof [--size 1|1-1/2|2-3/4] [--paper a4|letter] [-o OUT.pdf|OUT.png|OUT.svg] "
    "FILE...\n";

constexpr const char* kOptions =
    "\n"
    "  --size 1|1-1/2|2-3/4   label size: 6, 9 or 18 lines a label (default 1)\n"
    "  --paper a4|letter      page size of a PDF (default a4)\n"
    "  -o OUT                 the output, .pdf, .png or .svg (default proof.pdf);\n"
    "                         -o - writes a PDF to standard output\n"
    "  -h, --help             prints this text\n"
    "  -V, --version          prints the name and version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 wrong usage.\n"
    "See tagger-proof(1).\n";

// The help text, its list of record files from the kind table.
std::string HelpText() {
  std::string files =
      "FILE is a label record file of the label program, laid out as Print File "
      "prints it:";
  std::vector<std::string> masters;
  masters.reserve(kKinds.size());
  for (const KindInfo& kind : kKinds) masters.emplace_back(kind.master);
  files += " " + Listed(masters, "or");
  files +=
      " (or the session file of the same name, .TMP); or a captured printer stream (any "
      "other name; - is standard input).";
  // Words to lines of at most 79 characters.
  std::string out =
      "\n"
      "Draws printed labels as they come out of a dot-matrix printer, at true scale\n"
      "on their stock: a PDF of pages, or one tall PNG or SVG picture.\n"
      "\n";
  out += Wrapped(files, 79);
  return out + "\n" + kOptions;
}

// The output's temporary name, removed if the program is stopped by a signal.
char g_temp[4096];

void RemoveTempAndStop(int sig) {
  if (g_temp[0]) unlink(g_temp);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "tagger-proof: %s (see tagger-proof --help)\n", message.c_str());
  return 2;
}

int Failed(std::string_view file, const std::string& reason) {
  std::fprintf(stderr, "tagger-proof: %.*s: %s\n", static_cast<int>(file.size()), file.data(),
               reason.c_str());
  if (g_temp[0]) unlink(g_temp);
  g_temp[0] = 0;
  return 1;
}

// The answer to --help or --version; a full disk or a closed pipe is a
// failure, not taken for success.
int Answer(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return Failed("standard output", std::strerror(errno));
  return 0;
}

struct Input {
  std::string name;
  int fd;
};

int Run(int argc, char** argv) {
  std::string size_arg = "1", paper_arg = "a4", out = "proof.pdf";
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (options_done || a == "-" || !a.starts_with("-")) {
      files.emplace_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") return Answer(std::string(kUsage) + HelpText());
    if (a == "--version" || a == "-V")
      return Answer(std::string("tagger-proof (Pinewood Tag Composer) ") + kVersion + "\n");
    // An option with a value: "--size 2-3/4", "--size=2-3/4", "-o OUT", "-oOUT".
    std::string* value = nullptr;
    std::string_view name = a.substr(0, a.find('='));
    if (name == "--size") value = &size_arg;
    if (name == "--paper") value = &paper_arg;
    if (a.starts_with("-o") && !a.starts_with("--")) value = &out, name = "-o";
    if (!value) return Usage("unknown option '" + std::string(a) + "'");
    if (name.size() < a.size()) {
      *value = a.substr(name.size() + (a[name.size()] == '=' ? 1 : 0));
    } else if (i + 1 < argc) {
      *value = argv[++i];
    } else {
      return Usage(std::string(name) + " needs a value");
    }
  }

  const auto size = StockSizeFrom(size_arg);
  if (!size) return Usage("bad --size '" + size_arg + "': use 1, 1-1/2 or 2-3/4");
  const auto paper = PaperFrom(paper_arg);
  if (!paper) return Usage("bad --paper '" + paper_arg + "': use a4 or letter");
  // "-o -": a PDF on standard output, as a pipe or a file takes it.
  const bool to_stdout = out == "-";
  const auto format = to_stdout ? std::optional<Format>(Format::kPdf) : FormatOf(out);
  if (!format) return Usage(out + ": unknown output type; name it .pdf, .png or .svg");
  if (files.empty()) return Usage("no FILE given");
  if (to_stdout && isatty(STDOUT_FILENO))
    return Failed("standard output", "a terminal; send the PDF into a file or a pipe");

  // Every input is opened before anything is drawn, so a missing one costs nothing.
  std::vector<Input> inputs;
  // A device is never opened (a serial port may be the system console, and
  // opening one can disturb it); a stream is drawn from a file or a FIFO.
  for (const std::string& f : files) {
    if (f == "-") {
      // A terminal is a device like any other: nothing captured comes from it.
      if (isatty(STDIN_FILENO))
        return Failed("standard input", "a terminal; capture what it was sent into a file first");
      inputs.push_back({"standard input", STDIN_FILENO});
      continue;
    }
    struct stat st;
    if (stat(f.c_str(), &st) != 0) return Failed(f, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return Failed(f, std::strerror(EISDIR));
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
      return Failed(f, "a device; capture what it was sent into a file first");
    int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failed(f, std::strerror(errno));
    inputs.push_back({f, fd});
  }

  // The output is written under a temporary name beside it and renamed when
  // whole; standard output is written straight into.
  const std::string shown_out = to_stdout ? "standard output" : out;
  int out_fd = STDOUT_FILENO;
  if (!to_stdout) {
    const std::size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : out.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
    const std::string temp = dir + (dir.ends_with("/") ? "" : "/") + "." + base + ".XXXXXX";
    if (temp.size() >= sizeof g_temp) return Failed(out, std::strerror(ENAMETOOLONG));
    std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, RemoveTempAndStop);
    out_fd = mkostemp(g_temp, O_CLOEXEC);
    if (out_fd < 0) {
      g_temp[0] = 0;
      return Failed(out, std::strerror(errno));
    }
  }
  // Cairo hands over its output in small pieces: they go out in large writes.
  int write_errno = 0;
  std::string pending;
  auto flush = [&]() {
    const char* data = pending.data();
    std::size_t left = pending.size();
    while (left > 0) {
      ssize_t n = write(out_fd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_errno = n < 0 ? errno : EIO;
        return false;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    pending.clear();
    return true;
  };
  auto writer = [&](const unsigned char* data, unsigned length) {
    pending.append(reinterpret_cast<const char*>(data), length);
    return pending.size() < (1 << 20) || flush();
  };

  std::string title;
  for (const Input& in : inputs) title += (title.empty() ? "" : ", ") + in.name;
  if (title.size() > 90) title = title.substr(0, 87) + "...";
  ProofDocument doc(*format, *size, *paper, title, writer);
  // Thrown out of the reading once the document is refused: the rest of the
  // input is neither read nor held.
  struct Refused {};
  for (const Input& in : inputs) {
    PrinterStream stream([&doc](const PrintedLine& line) { doc.Line(line); });
    const std::string_view kind = in.fd == STDIN_FILENO ? "" : RecordKindOf(in.name);
    int err = 0;
    try {
      err = ReadPrinterBytes(in.fd, kind, size->label_size, [&](std::string_view bytes) {
        stream.Feed(bytes);
        if (!doc.Refused().empty()) throw Refused{};
      });
    } catch (const Refused&) {
      return Failed(shown_out, doc.Refused());
    }
    if (err != 0) return Failed(in.name, std::strerror(err));
    stream.Finish();
    doc.EndOfInput();
    if (in.fd != STDIN_FILENO) close(in.fd);
    if (stream.UnknownCount() > 0)
      std::fprintf(stderr,
                   "tagger-proof: %s: %ld things a printer would not print, shown in red boxes "
                   "(the first: %s)\n",
                   in.name.c_str(), stream.UnknownCount(), stream.FirstUnknown().c_str());
  }
  std::string problem = doc.Finish();
  if (problem.empty() && !flush()) problem = "cannot write the output";
  if (!problem.empty())
    return Failed(shown_out, write_errno != 0 ? std::strerror(write_errno) : problem);
  if (to_stdout) return 0;
  // The mode a newly created file would have.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(out_fd, 0666 & ~mask) != 0 || fsync(out_fd) != 0 || close(out_fd) != 0)
    return Failed(out, std::strerror(errno));
  if (rename(g_temp, out.c_str()) != 0) return Failed(out, std::strerror(errno));
  g_temp[0] = 0;
  return 0;
}

}  // namespace
}  // namespace tagger::proof

int main(int argc, char** argv) { return tagger::proof::Run(argc, argv); }

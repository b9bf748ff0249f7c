// SPDX-License-Identifier: MIT
// tagger-proof: draws the labels a label file or a captured printer stream
// makes on the printer, at true scale on their stock, as PDF, PNG or SVG.
// It opens no terminal and no device: only the files it is given and its output.
#include <fcntl.h>
#include <getopt.h>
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
#include "printer/sheet_templates.hpp"
#include "proof/label_pages.hpp"
#include "proof/label_source.hpp"
#include "proof/printer_stream.hpp"
#include "proof/proof_document.hpp"
#include "tagger_version.hpp"

namespace tagger::proof {
namespace {

constexpr const char* kUsage =
    "usage: tagger-proof [--size 1|1-1/2|2-3/4] [--paper a4|letter] [-o OUT.pdf|OUT.png|OUT.svg] "
    "FILE...\n"
    "       tagger-proof [--size 1|1-1/2|2-3/4] {--page W,H[,LEFT,BOTTOM,RIGHT,TOP] | "
    "--sheet TEMPLATE} [-o OUT.pdf|-] FILE...\n";

constexpr const char* kOptions =
    "\n"
    "  --size 1|1-1/2|2-3/4   label size: 6, 9 or 18 lines a label (default 1)\n"
    "  --paper a4|letter      page size of a PDF (default a4)\n"
    "  --page W,H[,L,B,R,T]   pages for a label printer, one label a page of W x H\n"
    "                         points (1/72 in) with unprintable margins L,B,R,T\n"
    "  --sheet TEMPLATE       pages for an office printer: the labels on sheets\n"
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
  std::vector<std::string> sheets;
  for (const SheetTemplate& t : SheetTemplates()) sheets.emplace_back(t.name);
  out += "\n\n" +
         Wrapped("--page and --sheet draw only the ink of the labels, as a PDF. TEMPLATE is " +
                     Listed(sheets, "or") + ", the number alone, or an equivalent.",
                 79);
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

// What the command line asks for.
struct Request {
  std::string size = "1", paper = "a4", out = "proof.pdf";
  bool paper_given = false;
  std::optional<std::string> page, sheet;
  std::vector<std::string> files;
};

enum Option { kSize = 1000, kPaper, kPage, kSheet };

// What is wrong with a long option getopt_long refused: the start of more
// than one, or none.
std::string UnknownLong(std::string_view word, const option* options) {
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::vector<std::string> starting;
  for (const option* o = options; o->name && !name.empty(); ++o)
    if (std::string_view(o->name).starts_with(name))
      starting.push_back(std::string("--") + o->name);
  if (starting.size() > 1)
    return "ambiguous option '" + std::string(word) + "': " + Listed(starting, "or");
  return "unknown option '" + std::string(word) + "'";
}

// The command line on getopt_long: options and FILEs in any order, "--" ends
// the options, "-" is a FILE. Returns the exit status when the run ends here
// (--help, --version, wrong usage), else nothing.
std::optional<int> ParseCommandLine(int argc, char** argv, Request& req) {
  static const option kLong[] = {{"size", required_argument, nullptr, kSize},
                                 {"paper", required_argument, nullptr, kPaper},
                                 {"page", required_argument, nullptr, kPage},
                                 {"sheet", required_argument, nullptr, kSheet},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'},
                                 {nullptr, 0, nullptr, 0}};
  // "-": FILEs come back in their places (code 1), whatever POSIXLY_CORRECT
  // says; ":": a missing value is told apart from an unknown option.
  constexpr const char* kShort = "-:ho:V";
  opterr = 0;
  optind = 0;  // a full restart of the scan
  for (int c; (c = getopt_long(argc, argv, kShort, kLong, nullptr)) != -1;) {
    switch (c) {
      case 1:
        req.files.emplace_back(optarg);
        break;
      case 'h':
        return Answer(std::string(kUsage) + HelpText());
      case 'V':
        return Answer(std::string("tagger-proof (Pinewood Tag Composer) ") + kVersion + "\n");
      case 'o':
        req.out = optarg;
        break;
      case kSize:
        req.size = optarg;
        break;
      case kPaper:
        req.paper = optarg;
        req.paper_given = true;
        break;
      case kPage:
        req.page = optarg;
        break;
      case kSheet:
        req.sheet = optarg;
        break;
      case ':': {
        std::string name = "-o";
        for (const option& o : kLong)
          if (o.name && o.val == optopt) name = std::string("--") + o.name;
        return Usage(name + " needs a value");
      }
      default:
        // An unknown short option is optopt; a long one (or one given a value
        // it takes none) is the word before optind.
        if (optopt != 0 && optopt != 'h' && optopt != 'V')
          return Usage("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
        return Usage(UnknownLong(argv[optind - 1], kLong));
    }
  }
  for (int i = optind; i < argc; ++i) req.files.emplace_back(argv[i]);
  return std::nullopt;
}

// Every template's name, for the message that refuses another.
std::string TemplateNames() {
  std::vector<std::string> names;
  for (const SheetTemplate& t : SheetTemplates()) names.emplace_back(t.name);
  return Listed(names, "or");
}

int Run(int argc, char** argv) {
  Request req;
  if (const auto ended = ParseCommandLine(argc, argv, req)) return *ended;
  const std::string &size_arg = req.size, &paper_arg = req.paper, &out = req.out;
  const std::vector<std::string>& files = req.files;

  const auto size = StockSizeFrom(size_arg);
  if (!size) return Usage("bad --size '" + size_arg + "': use 1, 1-1/2 or 2-3/4");
  const auto paper = PaperFrom(paper_arg);
  if (!paper) return Usage("bad --paper '" + paper_arg + "': use a4 or letter");
  // Pages for a print queue: one label a page of the media, or sheets.
  std::optional<Media> media;
  const SheetTemplate* sheet = nullptr;
  if (req.page && req.sheet) return Usage("--page and --sheet cannot be used together");
  if (req.page) {
    media = MediaFrom(*req.page);
    if (!media)
      return Usage(
          "bad --page '" + *req.page +
          "': use W,H or W,H,LEFT,BOTTOM,RIGHT,TOP in points, the margins inside the page");
  }
  if (req.sheet) {
    sheet = FindSheetTemplate(*req.sheet);
    if (!sheet) return Usage("unknown --sheet '" + *req.sheet + "': use " + TemplateNames());
  }
  const char* pages_option = media ? "--page" : sheet ? "--sheet" : nullptr;
  if (pages_option && req.paper_given)
    return Usage(std::string("--paper cannot be used with ") + pages_option + ": " +
                 (media ? "the media is the page" : "the template gives the page"));
  // "-o -": a PDF on standard output, as a pipe or a file takes it.
  const bool to_stdout = out == "-";
  const auto format = to_stdout ? std::optional<Format>(Format::kPdf) : FormatOf(out);
  if (!format) return Usage(out + ": unknown output type; name it .pdf, .png or .svg");
  if (pages_option && *format != Format::kPdf)
    return Usage(out + ": " + pages_option +
                 " makes a PDF; name it .pdf, or - for standard output");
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
  // A reader of standard output that has gone is a failed write, told as any
  // other, not a death by SIGPIPE.
  if (to_stdout) std::signal(SIGPIPE, SIG_IGN);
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
  // Room for the most that is held and one more piece, so the buffer is
  // made once and never doubled.
  constexpr std::size_t kHeld = 1 << 20;
  std::string pending;
  pending.reserve(kHeld + (1 << 16));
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
    return pending.size() < kHeld || flush();
  };

  std::string title;
  for (const Input& in : inputs) title += (title.empty() ? "" : ", ") + in.name;
  if (title.size() > 90) title = title.substr(0, 87) + "...";
  // The proof, or the pages for a print queue; each page of those goes out as
  // soon as it is whole, for the reader may be printing as it reads.
  std::optional<ProofDocument> proof;
  std::optional<LabelPages> pages;
  const auto page_done = [&flush]() { flush(); };
  if (media) {
    pages.emplace(*size, *media, writer, page_done);
  } else if (sheet) {
    pages.emplace(*size, *sheet, writer, page_done);
  } else {
    proof.emplace(*format, *size, *paper, title, writer);
  }
  const auto refused = [&]() -> std::string {
    if (write_errno != 0) return std::strerror(write_errno);
    return proof ? proof->Refused() : std::string();
  };
  // Thrown out of the reading once the document is refused or its output
  // cannot be written: the rest of the input is neither read nor held.
  struct Refused {};
  for (const Input& in : inputs) {
    PrinterStream stream([&](const PrintedLine& line) {
      if (proof) {
        proof->Line(line);
      } else {
        pages->Line(line);
      }
    });
    const std::string_view kind = in.fd == STDIN_FILENO ? "" : RecordKindOf(in.name);
    int err = 0;
    try {
      err = ReadPrinterBytes(in.fd, kind, size->label_size, [&](std::string_view bytes) {
        stream.Feed(bytes);
        if (!refused().empty()) throw Refused{};
      });
      stream.Finish();
      if (!refused().empty()) throw Refused{};
    } catch (const Refused&) {
      return Failed(shown_out, refused());
    }
    if (err != 0) return Failed(in.name, std::strerror(err));
    if (proof) {
      proof->EndOfInput();
    } else {
      pages->EndOfInput();
    }
    if (in.fd != STDIN_FILENO) close(in.fd);
    if (stream.UnknownCount() > 0)
      std::fprintf(stderr,
                   "tagger-proof: %s: %ld things a printer would not print, %s (the first: %s)\n",
                   in.name.c_str(), stream.UnknownCount(),
                   proof ? "shown in red boxes" : "left out", stream.FirstUnknown().c_str());
  }
  std::string problem = proof ? proof->Finish() : pages->Finish();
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

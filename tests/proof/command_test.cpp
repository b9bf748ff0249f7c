// SPDX-License-Identifier: MIT
// tagger-proof as a Unix command: its errors, exit statuses and an output that
// is either whole or not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "proof/proof_run.hpp"
#include "support/case_name.hpp"

namespace tagger::proof::testing {
namespace {

// Runs the tagger-proof program in a temporary directory and compares its exit status, the exact
// text on standard error and the list of files left behind. Tables of command lines feed the
// parameterised suites for wrong and right usage, while single tests cover output formats,
// unprintable bytes, the PNG size limit, terminals and a full disk. Most runs go through RunProof;
// RunBesideTerminal forks its own child where standard input or output has to be a
// pseudo-terminal, and the full-disk test goes through the shell for its redirections.
struct BadCase {
  const char* name;
  std::vector<std::string> args;
  // 2 for a command line that is wrong in itself, where the message ends by pointing to --help; 1
  // when the command line is accepted but an input or the output fails.
  int status;
  std::string message;  // the one line on standard error
};

// clang-format off
const BadCase kBad[] = {
    {"MissingFile", {"-o", "out.pdf", "PERSONAL.DB", "NOPE.DB"}, 1,
     "tagger-proof: NOPE.DB: No such file or directory\n"},
    {"DirectoryAsFile", {"-o", "out.pdf", "sub"}, 1, "tagger-proof: sub: Is a directory\n"},
    // Opens, then fails to read.
    {"ReadFails", {"-o", "out.pdf", "/proc/self/mem"}, 1,
     "tagger-proof: /proc/self/mem: Input/output error\n"},
    // Never opened: a device could be a printer port or the console.
    {"Device", {"-o", "out.pdf", "/dev/null"}, 1,
     "tagger-proof: /dev/null: a device; capture what it was sent into a file first\n"},
    {"OutputDirectoryMissing", {"-o", "gone/out.pdf", "PERSONAL.DB"}, 1,
     "tagger-proof: gone/out.pdf: No such file or directory\n"},
    {"BadSize", {"--size", "3", "-o", "out.pdf", "PERSONAL.DB"}, 2,
     "tagger-proof: bad --size '3': use 1, 1-1/2 or 2-3/4 (see tagger-proof --help)\n"},
    {"BadSizeAfterEquals", {"--size=1 Inch", "-o", "out.pdf", "PERSONAL.DB"}, 2,
     "tagger-proof: bad --size '1 Inch': use 1, 1-1/2 or 2-3/4 (see tagger-proof --help)\n"},
    {"BadPaper", {"--paper", "a5", "-o", "out.pdf", "PERSONAL.DB"}, 2,
     "tagger-proof: bad --paper 'a5': use a4 or letter (see tagger-proof --help)\n"},
    {"UnknownExtension", {"-o", "out.jpg", "PERSONAL.DB"}, 2,
     "tagger-proof: out.jpg: unknown output type; name it .pdf, .png or .svg (see tagger-proof --help)\n"},
    {"NoExtension", {"-o", "out", "PERSONAL.DB"}, 2,
     "tagger-proof: out: unknown output type; name it .pdf, .png or .svg (see tagger-proof --help)\n"},
    {"NoFile", {"-o", "out.pdf"}, 2, "tagger-proof: no FILE given (see tagger-proof --help)\n"},
    {"UnknownOption", {"--colour", "PERSONAL.DB"}, 2,
     "tagger-proof: unknown option '--colour' (see tagger-proof --help)\n"},
    {"OptionWithoutValue", {"PERSONAL.DB", "-o"}, 2,
     "tagger-proof: -o needs a value (see tagger-proof --help)\n"},
    {"LongOptionWithoutValue", {"PERSONAL.DB", "--sheet"}, 2,
     "tagger-proof: --sheet needs a value (see tagger-proof --help)\n"},
    // getopt_long takes the start of an option's name, when only one has it.
    {"AmbiguousOption", {"--pa", "a4", "PERSONAL.DB"}, 2,
     "tagger-proof: ambiguous option '--pa': --paper or --page (see tagger-proof --help)\n"},
    {"ValueOfAnOptionWithout", {"--help=all"}, 2,
     "tagger-proof: unknown option '--help=all' (see tagger-proof --help)\n"},
    {"UnknownShortOption", {"-x", "PERSONAL.DB"}, 2,
     "tagger-proof: unknown option '-x' (see tagger-proof --help)\n"},
    {"PageAndSheet", {"--page", "79.2,252", "--sheet", "5160", "PERSONAL.DB"}, 2,
     "tagger-proof: --page and --sheet cannot be used together (see tagger-proof --help)\n"},
    {"PageToPng", {"--page", "79.2,252", "-o", "out.png", "PERSONAL.DB"}, 2,
     "tagger-proof: out.png: --page makes a PDF; name it .pdf, or - for standard output (see tagger-proof --help)\n"},
    {"SheetToSvg", {"--sheet=5160", "-oout.svg", "PERSONAL.DB"}, 2,
     "tagger-proof: out.svg: --sheet makes a PDF; name it .pdf, or - for standard output (see tagger-proof --help)\n"},
    {"PaperWithSheet", {"--sheet", "l7160", "--paper", "a4", "PERSONAL.DB"}, 2,
     "tagger-proof: --paper cannot be used with --sheet: the template gives the page (see tagger-proof --help)\n"},
    {"UnknownSheet", {"--sheet", "5159", "PERSONAL.DB"}, 2,
     "tagger-proof: unknown --sheet '5159': use avery-5160, avery-5161, avery-5162, avery-5163, "
     "avery-5164, avery-l7160, avery-l7161, avery-l7163 or avery-l7165 (see tagger-proof --help)\n"},
};

// --page values refused, each with the same message.
const char* const kBadPages[] = {
    "79.2",                    // one number
    "79.2,252,1",              // margins, but not four
    "79.2,252,1,2,3,4,5",      // too many
    "79.2,252pt",              // a unit
    "79.2,,252",               // an empty number
    "-79.2,252",               // negative
    "0,252",                   // no width
    "79.2,252,40,0,40,0",      // the margins meet
    "79.2,252,0,0,0,-1",       // a negative margin
    "1e3,252",                 // not written out
    "inf,252",                 // not a number
    "79.2,20000",              // longer than a PDF page can be
};
// clang-format on

TEST(Command, BadPageValuesAreWrongUsage) {
  TempDir dir;
  dir.Write("l.prn", "A\r\n");
  // The values break one rule each. In "79.2,252,40,0,40,0" the left and right margins add up to
  // 80, more than the 79.2 of the width, so no room is left between them.
  for (const char* page : kBadPages) {
    SCOPED_TRACE(page);
    const Result r = RunProof(dir, {"--page", page, "-o", "out.pdf", "l.prn"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("tagger-proof: bad --page '") + page +
                         "': use W,H or W,H,LEFT,BOTTOM,RIGHT,TOP in points, the margins inside "
                         "the page (see tagger-proof --help)\n");
  }
  // Only the input is there: a refused value leaves neither out.pdf nor a temporary file.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"l.prn"});
}

// Ways of writing the same command line; each makes out.pdf of its pages.
struct GoodCase {
  const char* name;
  std::vector<std::string> args;
  // PERSONAL.DB holds one record, so naming it twice with --page gives 2 pages.
  int pages;
  // There are 72 points to the inch: letter paper is 8.5 * 72 = 612 by 11 * 72 = 792, and A4 is
  // 595.28 by 841.89.
  double width, height;  // the first page's, points
};

// clang-format off
const GoodCase kGood[] = {
    {"Defaults", {"-o", "out.pdf", "PERSONAL.DB"}, 1, 595.28, 841.89},
    {"ValuesAfterEquals", {"--size=2-3/4", "--paper=letter", "-oout.pdf", "PERSONAL.DB"}, 1, 612, 792},
    {"FileFirst", {"PERSONAL.DB", "--sheet", "AVERY-5163", "-o", "out.pdf"}, 1, 612, 792},
    {"StartOfAName", {"--si", "1", "--sh", "j8160", "-o", "out.pdf", "PERSONAL.DB"}, 1, 595.28, 841.89},
    {"PageWithMargins", {"--page=252,79.2,4.5,0,4.5,0", "-o", "out.pdf", "PERSONAL.DB", "PERSONAL.DB"},
     2, 252, 79.2},
    {"DashDashThenADashedName", {"-o", "out.pdf", "--page", "288,432", "--", "-dashed.prn"}, 1, 288, 432},
};
// clang-format on

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, MakesThePagesAsked) {
  const GoodCase& c = GetParam();
  TempDir dir;
  dir.Write("PERSONAL.DB", "\"Pat Example\",\"\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r\n");
  // A name that starts with a dash would be read as options, so its case puts -- before it.
  dir.Write("-dashed.prn", "A\r\n");
  const Result r = RunProof(dir, c.args);
  // An ASSERT, because after a failed run there may be no out.pdf for the page sizes to be read
  // from.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<PageSize> sizes = PdfPageSizes(dir / "out.pdf");
  // Must stop the test on a mismatch: sizes[0] below does not exist when the list is empty.
  ASSERT_EQ(static_cast<int>(sizes.size()), c.pages);
  EXPECT_NEAR(sizes[0].width, c.width, 0.01);
  EXPECT_NEAR(sizes[0].height, c.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Spellings, GoodCommandLine, ::testing::ValuesIn(kGood),
                         tagger::testing::ByCaseName);
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, OneLineExitStatusAndTheOldOutputUntouched) {
  const BadCase& c = GetParam();
  TempDir dir;
  dir.Write("PERSONAL.DB", "\"Pat Example\",\"\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r\n");
  // Stands in the place most of the cases name as their output, so a run that opened or truncated
  // it before finding the error would be caught.
  dir.Write("out.pdf", "an earlier proof");
  std::filesystem::create_directory(dir / "sub");
  // Taken after the inputs and sub are made and before the run, so any difference later comes from
  // the program.
  const auto before = dir.Names();
  const Result r = RunProof(dir, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.message);
  // Nothing written, nothing left behind.
  EXPECT_EQ(dir.Read("out.pdf"), "an earlier proof");
  EXPECT_EQ(dir.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(Errors, BadInput, ::testing::ValuesIn(kBad), tagger::testing::ByCaseName);

TEST(Command, WritesEachFormatWholeAndLeavesNothingElse) {
  TempDir dir;
  dir.Write("FREESTYL.TMP", "\"One\",\"\",\"Three\",\"\",\"\"\r\n");
  for (const std::string out : {"proof.pdf", "p.PNG", "p.svg"}) {
    // Without -o the output is proof.pdf in the working directory. The other two names show that
    // the extension picks the format, in capitals as well.
    const Result r =
        RunProof(dir, out == "proof.pdf" ? std::vector<std::string>{"FREESTYL.TMP"}
                                         : std::vector<std::string>{"-o", out, "FREESTYL.TMP"});
    EXPECT_EQ(r.status, 0) << out;
    EXPECT_EQ(r.err, "") << out;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FREESTYL.TMP", "p.PNG", "p.svg", "proof.pdf"}));
  EXPECT_EQ(dir.Read("proof.pdf").substr(0, 5), "%PDF-");
  // A PNG file starts with the byte 89 hex and then the letters PNG, so the comparison skips the
  // first byte.
  EXPECT_EQ(dir.Read("p.PNG").substr(1, 3), "PNG");
  // The closing tag comes last in an SVG, so finding it shows the file was not cut short.
  EXPECT_NE(dir.Read("p.svg").find("</svg>"), std::string::npos);
}

TEST(Command, WhatAPrinterWouldNotPrintIsReportedOncePerFile) {
  TempDir dir;
  dir.Write("a.prn", "Bell\x07\r\nForm feed\x0c\r\n\x1b@reset\r\n");
  dir.Write("b.prn", "Fine\r\n");
  const Result r = RunProof(dir, {"-o", "p.png", "a.prn", "b.prn"});
  EXPECT_EQ(r.status, 0);
  // One line for a.prn with its total and nothing for b.prn, which has only printable text.
  EXPECT_EQ(r.err,
            "tagger-proof: a.prn: 3 things a printer would not print, shown in red boxes "
            "(the first: control byte 7 on printed line 1)\n");
  // Shown: red pixels in the picture.
  const Picture p = ReadPng(dir / "p.png");
  int red = 0;
  // The red value sits above bit 16 and the green one in bits 8 to 15. White fails on green and
  // black on red, so paper and text are not counted.
  for (std::uint32_t px : p.pixels) red += (px >> 16) > 180 && ((px >> 8) & 0xff) < 60;
  EXPECT_GT(red, 50);
}

TEST(Command, TooManyLabelsForOnePng) {
  TempDir dir;
  // A one-inch label is six lines, so 1400 * 6 = 8400 line feeds make 1400 blank labels, far over
  // the 217 in the message.
  dir.Write("long.prn",
            std::string(std::size_t{1400} * 6, '\n'));  // 1400 one-inch labels: 210,000 pixels
  const Result r = RunProof(dir, {"-o", "p.png", "long.prn"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tagger-proof: p.png: too large for one PNG picture (more than 217 labels in "
            "this size); make a PDF instead\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"long.prn"});
}

// The refusal comes with the label past the limit, not at the end of the
// input: a stream that has sent 218 labels and stays open is refused at once.
TEST(Command, TooLongPngIsRefusedWhenTheLabelPastTheLimitArrives) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "stream").c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    // Opening a FIFO for writing blocks until a reader opens it, so the child waits here for the
    // program to start.
    const int fd = ::open((dir / "stream").c_str(), O_WRONLY);
    // 218 * 6 = 1308 line feeds, exactly one label more than the limit of 217.
    const std::string labels(std::size_t{218} * 6, '\n');
    // The child leaves through _exit, so it does not run the exit handlers or flush the buffers it
    // shares with the test process by fork.
    if (fd < 0 || ::write(fd, labels.data(), labels.size()) != static_cast<ssize_t>(labels.size()))
      ::_exit(1);
    ::alarm(20);  // the stream stays open until the test ends, or 20 s
    ::pause();
    ::_exit(0);
  }
  const auto start = std::chrono::steady_clock::now();
  const Result r = RunProof(dir, {"-o", "p.png", "-"}, "stream");
  const auto took = std::chrono::steady_clock::now() - start;
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tagger-proof: p.png: too large for one PNG picture (more than 217 labels in "
            "this size); make a PDF instead\n");
  // A program that waited for the end of its input would get it only when the alarm ends the
  // writer after 20 s, so a shorter time proves the early refusal.
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stream"});
}

// tagger-proof with a pseudo-terminal as standard input or output (the other
// one /dev/null, or a file of `dir`); its exit status, standard error and output.
struct TerminalRun {
  // Stays -1 when the terminal or the pipe cannot be made, which no test expects, so a failed
  // setup shows as a failed test.
  int status = -1;
  std::string err;
};
// With stdin_terminal the terminal is standard input, otherwise that is /dev/null. A null
// stdout_file makes the terminal standard output. Standard error always goes to a pipe, so the
// message can be read apart from both.
TerminalRun RunBesideTerminal(const TempDir& dir, const std::vector<std::string>& args,
                              bool stdin_terminal, const char* stdout_file) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Comes before the opens below, so that stdout_file and the paths in args are taken relative
    // to dir.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
    const int null = ::open("/dev/null", O_RDWR);
    const int out = stdout_file ? ::open(stdout_file, O_WRONLY | O_CREAT | O_TRUNC, 0644) : slave;
    ::dup2(stdin_terminal ? slave : null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(TAGGER_PROOF)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(TAGGER_PROOF, argv.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(err_pipe[1]);
  TerminalRun r;
  char buf[512];
  // Reads until end of file, which comes only once every write end is closed; that is why the
  // parent closes its own copy first. Reading before waitpid also keeps a child with much to say
  // from blocking on a full pipe.
  for (ssize_t n; (n = ::read(err_pipe[0], buf, sizeof buf)) > 0;) r.err.append(buf, n);
  ::close(err_pipe[0]);
  // The master is closed only after the child has ended, since closing it earlier would hang up
  // the terminal the program is being tested with.
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ::close(master);
  // A child killed by a signal has no exit status and gives -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(Command, StandardOutputTakesAPdfAndATerminalIsRefusedOnEitherSide) {
  TempDir dir;
  dir.Write("FREESTYL.TMP", "\"One\",\"\",\"Three\",\"\",\"\"\r\n");
  // -o -: the PDF on standard output, nothing else made.
  TerminalRun piped = RunBesideTerminal(dir, {"-o", "-", "FREESTYL.TMP"}, false, "piped.pdf");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(dir.Read("piped.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FREESTYL.TMP", "piped.pdf"}));
  // The PDF is not sent to a terminal.
  TerminalRun shown = RunBesideTerminal(dir, {"-o", "-", "FREESTYL.TMP"}, false, nullptr);
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err,
            "tagger-proof: standard output: a terminal; send the PDF into a file or a pipe\n");
  // "-" reads no stream from a terminal, as a named terminal is refused.
  TerminalRun typed = RunBesideTerminal(dir, {"-o", "t.pdf", "-"}, true, "out");
  EXPECT_EQ(typed.status, 1);
  EXPECT_EQ(typed.err,
            "tagger-proof: standard input: a terminal; capture what it was sent into a file "
            "first\n");
  // The file out was made by the redirection of standard output, not by the program; t.pdf is
  // missing because the input was refused.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FREESTYL.TMP", "out", "piped.pdf"}));
}

TEST(Command, HelpAndVersion) {
  TempDir dir;
  for (const char* arg : {"--help", "-h", "--version", "-V"}) {
    SCOPED_TRACE(arg);
    const Result r = RunProof(dir, {arg});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
  // Answering a question about itself must not create an output file.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// An answer that cannot be written (standard output on a full disk) is a
// failure, not a success with nothing shown.
TEST(Command, HelpAndVersionOnAFullDiskFail) {
  const TempDir dir;
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    // Writes to /dev/full fail with ENOSPC, which plays the full disk. Standard error goes to a
    // file so the message survives, and the single quotes keep paths with spaces whole in the
    // shell.
    const std::string cmd = std::string("'") + TAGGER_PROOF + "' " + arg + " >/dev/full 2>'" +
                            (dir / "err").string() + "'";
    // std::system returns a wait status, not the exit code, so it has to be unpacked with the W
    // macros.
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_EQ(dir.Read("err"), "tagger-proof: standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace tagger::proof::testing

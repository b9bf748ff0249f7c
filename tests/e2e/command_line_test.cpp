// SPDX-License-Identifier: MIT
// The real binary given arguments: --help and --version answer on standard
// output, anything else is refused in one line on standard error, and in
// neither case is the terminal touched (run on a pseudo-terminal of our own,
// which must see no byte and keep its modes). The binary runs in a private
// /dev (tools/with-private-dev), so even a build that wrongly starts the
// full-screen program reaches no printer of this machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/tmux_terminal.hpp"
#include "support/case_name.hpp"
#include "support/temp_dir.hpp"
#include "tagger_version.hpp"

namespace tagger::e2e {
namespace {

using tagger::testing::TempDir;

constexpr int kNoNamespace = 77;  // tools/with-private-dev could not make its /dev

std::filesystem::path SourceRoot() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

std::string PrivateDevTool() { return (SourceRoot() / "tools" / "with-private-dev").string(); }

// Why the binary cannot be run here, or "".
std::string Unavailable() {
  static const std::string why = [] {
    // The tool's own line says why: "with-private-dev: cannot make a private /dev: ...".
    std::string probe = "'" + PrivateDevTool() + "' -- true 2>&1 >/dev/null";
    std::string said;
    FILE* p = ::popen(probe.c_str(), "r");
    if (!p) return std::string("popen failed");
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    int st = ::pclose(p);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return std::string();
    const std::string tool = "with-private-dev: ";
    if (said.starts_with(tool)) said.erase(0, tool.size());
    if (WIFEXITED(st) && WEXITSTATUS(st) == kNoNamespace) return said;
    return "tools/with-private-dev failed (" + said + ")";
  }();
  return why;
}

struct Outcome {
  int status = -1;       // exit status, -1 when it did not exit by itself
  std::string terminal;  // what came out on the pseudo-terminal, CR LF as LF
  std::string err;       // standard error
  std::string out;       // standard output when it is a pipe
  bool modes_kept = false;
};

// How the binary is started: standard input is always the pseudo-terminal.
struct Launch {
  std::vector<std::string> args;
  enum class Out { kTerminal, kFile, kPipe } out = Out::kTerminal;
  const char* out_path = nullptr;  // kFile: the file
  // Variables set (a null value: unset), after TERM=xterm-256color.
  std::vector<std::pair<const char*, const char*>> env;
  // When this text has come out on the terminal, the program is stopped
  // (SIGTERM); without one it must end by itself.
  const char* stop_at = nullptr;
  // TAGGER_PORTS is passed on (the ports-file cases set it); otherwise unset.
  bool own_ports = false;
  // Given to tools/with-private-dev before the command (--hide FILE).
  std::vector<std::string> tool_args;
};

std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      s.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return s;  // EAGAIN: nothing more for now
    }
  }
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs tagger as `l` says, standard input (and output unless told otherwise)
// on a fresh pseudo-terminal, standard error on a pipe.
Outcome RunTagger(const Launch& l) {
  Outcome o;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return o;
  }
  termios before{};
  ::tcgetattr(slave, &before);
  int err_pipe[2], out_pipe[2];
  EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  const std::string tool = PrivateDevTool();
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const auto& a : l.tool_args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(const_cast<char*>("--"));
  argv.push_back(const_cast<char*>(TAGGER_BINARY));
  for (const auto& a : l.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);  // the terminal of its own session, as in a shell
    int out = l.out == Launch::Out::kFile   ? ::open(l.out_path, O_WRONLY)
              : l.out == Launch::Out::kPipe ? out_pipe[1]
                                            : slave;
    ::dup2(slave, 0);
    ::dup2(out, 1);
    ::dup2(err_pipe[1], 2);
    ::close(master);
    ::setenv("TERM", "xterm-256color", 1);
    // No ports file of whoever runs the tests: a queue or a device named there
    // must never be printed to. A test names its own through TAGGER_PORTS.
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/tagger-e2e", 1);
    if (!l.own_ports) ::unsetenv("TAGGER_PORTS");
    for (const auto& [name, value] : l.env) {
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  ::close(out_pipe[1]);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  ::fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);

  // Read both until the program ends; a program that waits for keys instead
  // is stopped after a while.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool stopped = false;
  for (;;) {
    pollfd p[3] = {{pidfd, POLLIN, 0}, {master, POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int n = ::poll(p, 3, 10000);
    if (n == 0) {
      ADD_FAILURE() << (l.stop_at ? "no " + std::string(l.stop_at) + " on the terminal"
                                  : std::string("tagger did not end by itself"));
      ::kill(pid, SIGKILL);
    }
    o.terminal += Drain(master);
    o.err += Drain(err_pipe[0]);
    o.out += Drain(out_pipe[0]);
    if (l.stop_at && !stopped && o.terminal.find(l.stop_at) != std::string::npos) {
      ::kill(pid, SIGTERM);
      stopped = true;
    }
    if (n == 0 || (p[0].revents & POLLIN)) break;
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  o.terminal += Drain(master);
  o.err += Drain(err_pipe[0]);
  o.out += Drain(out_pipe[0]);
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  termios after{};
  ::tcgetattr(slave, &after);
  o.modes_kept = SameModes(before, after);
  for (auto at = o.terminal.find("\r\n"); at != std::string::npos; at = o.terminal.find("\r\n", at))
    o.terminal.erase(at, 1);
  ::close(pidfd);
  ::close(err_pipe[0]);
  ::close(out_pipe[0]);
  ::close(master);
  ::close(slave);
  return o;
}

Outcome RunTagger(const std::vector<std::string>& args, const char* out_path = nullptr,
                  bool own_ports = false) {
  Launch l;
  l.args = args;
  l.own_ports = own_ports;
  if (out_path) {
    l.out = Launch::Out::kFile;
    l.out_path = out_path;
  }
  return RunTagger(l);
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

// The version is the build's, and the manual page names the same one.
TEST_F(CommandLine, VersionIsTheBuildsVersion) {
  Outcome o = RunTagger({"--version"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.terminal, std::string("tagger (Pinewood Tag Composer) ") + kVersion + "\n");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.modes_kept);
  std::ifstream page(SourceRoot() / "doc" / "tagger.1");
  std::string th;
  while (std::getline(page, th) && th.rfind(".TH ", 0) != 0) {
  }
  EXPECT_NE(th.find(std::string("\"Pinewood Tag Composer ") + kVersion + "\""), std::string::npos)
      << "doc/tagger.1 names another version: " << th;
}

// Help must fit the terminal it is asked from.
void ExpectFitsEightyColumns(const std::string& text) {
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

TEST_F(CommandLine, HelpSaysWhatItIsWhereItsFilesAreAndWhichDevicesThePortsAre) {
  Outcome o = RunTagger({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.modes_kept);
  for (const char* part :
       {"Pinewood Tag Composer", "it takes no arguments", "working directory",
        "PERSONAL.DB   PERSONAL.TMP\n", "VIDEO.DB      VIDEO.TMP\n",
        "  LPT1  /dev/usb/lp0, else /dev/lp0\n", "  LPT2  /dev/usb/lp1, else /dev/lp1\n",
        "  COM1  /dev/ttyUSB0, else /dev/ttyS0\n", "  COM2  /dev/ttyUSB1, else /dev/ttyS1\n",
        "tagger(1)"})
    EXPECT_NE(o.terminal.find(part), std::string::npos) << "no \"" << part << "\" in:\n"
                                                        << o.terminal;
  ExpectFitsEightyColumns(o.terminal);
}

struct Refused {
  const char* name;
  std::vector<std::string> args;
  const char* shown;  // the argument as the message shows it
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class RefusedArgument : public CommandLine, public ::testing::WithParamInterface<Refused> {};

// One line on standard error, exit status 2, not a byte to the terminal and
// its modes as they were: the full-screen program never started.
TEST_P(RefusedArgument, OneLineAndExitTwoWithTheTerminalUntouched) {
  const Refused& r = GetParam();
  Outcome o = RunTagger(r.args);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, std::string("tagger: unknown argument '") + r.shown +
                       "'; it takes none (see tagger --help)\n");
  EXPECT_EQ(o.terminal, "");
  EXPECT_TRUE(o.modes_kept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RefusedArgument, ::testing::Values(
    Refused{"SingleDashLong",   {"-help"},             "-help"},
    Refused{"OtherShortOption", {"-x"},                "-x"},
    Refused{"FileName",         {"PERSONAL.DB"},       "PERSONAL.DB"},
    Refused{"EmptyArgument",    {""},                  ""},
    Refused{"OtherCase",        {"--HELP"},            "--HELP"},
    Refused{"ValueGivenToHelp", {"--help=ports"},      "--help=ports"},
    // "--" ends the options: what follows it is an argument, refused.
    Refused{"AfterEndOfOptions", {"--", "--help"},     "--help"},
    // Refused even after one it answers: the first unknown one is named.
    Refused{"AfterHelp",        {"--help", "x", "y"},  "x"},
    Refused{"AfterVersion",     {"--version", "-v"},   "-v"},
    // Control bytes cannot break the line or reach the terminal as a sequence.
    Refused{"ControlBytes",     {"a\nb\x1b[2J\x7f"},   "a\\x0ab\\x1b[2J\\x7f"},
    Refused{"Utf8AsItIs",       {"étiquette"},         "étiquette"}),
    tagger::testing::ByCaseName);
// clang-format on

// An answer that cannot be written is a failure, not a silent success.
TEST_F(CommandLine, AnswerThatCannotBeWrittenExitsOne) {
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    Outcome o = RunTagger({arg}, "/dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "tagger: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(o.terminal, "");
  }
}

// The short options answer as the long ones do.
TEST_F(CommandLine, ShortOptionsAnswerAsTheLongOnes) {
  for (const auto& [short_form, long_form] : {std::pair{"-h", "--help"}, {"-V", "--version"}}) {
    SCOPED_TRACE(short_form);
    Outcome s = RunTagger({short_form});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(s.terminal, RunTagger({long_form}).terminal);
    EXPECT_TRUE(s.modes_kept);
  }
}

struct NoStart {
  const char* name;
  Launch launch;
  const char* err;  // the one line on standard error
};

void PrintTo(const NoStart& n, std::ostream* os) { *os << n.name; }

class CannotStart : public CommandLine, public ::testing::WithParamInterface<NoStart> {};

// Where the screen cannot be shown, one line on standard error says why and
// what to set, exit status 1, and neither the terminal nor standard output
// gets a byte; the terminal keeps its modes.
TEST_P(CannotStart, OneLineAndExitOneWithNothingWritten) {
  const NoStart& c = GetParam();
  TempDir dir;
  Launch l = c.launch;
  std::string file = (dir.path() / "out.txt").string();
  if (l.out == Launch::Out::kFile) {
    dir.Write("out.txt", "");
    l.out_path = file.c_str();
  }
  Outcome o = RunTagger(l);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, std::string("tagger: ") + c.err + "\n");
  EXPECT_EQ(o.terminal, "");
  EXPECT_EQ(o.out, "");
  if (l.out == Launch::Out::kFile) {
    EXPECT_EQ(dir.Read("out.txt"), "");
  }
  EXPECT_TRUE(o.modes_kept);
}

Launch OutputTo(Launch::Out out) {
  Launch l;
  l.out = out;
  return l;
}

Launch WithTerm(const char* term) {
  Launch l;
  l.env = {{"TERM", term}};
  return l;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CannotStart, ::testing::Values(
    NoStart{"OutputToAFile", OutputTo(Launch::Out::kFile), "standard output is not a terminal"},
    NoStart{"OutputToAPipe", OutputTo(Launch::Out::kPipe), "standard output is not a terminal"},
    NoStart{"TermUnset", WithTerm(nullptr),
            "TERM is not set; set it to this terminal's type (such as xterm-256color)"},
    NoStart{"TermEmpty", WithTerm(""),
            "TERM is not set; set it to this terminal's type (such as xterm-256color)"},
    NoStart{"TermUnknown", WithTerm("nosuchterm"),
            "unknown terminal type nosuchterm; set TERM to this terminal's type (toe -a lists "
            "the known ones)"},
    NoStart{"TermDumb", WithTerm("dumb"),
            "terminal type dumb lacks cursor addressing (cup, or hpa and vpa, or home and cursor "
            "moves), clearing the screen (clear), colours or reverse video (rev and sgr0); set "
            "TERM to this terminal's type"},
    // Terminals without reverse video: curses never starts, so not even its
    // set-up strings reach them.
    NoStart{"TermVt52", WithTerm("vt52"),
            "terminal type vt52 lacks colours or reverse video (rev and sgr0); set TERM to this "
            "terminal's type"},
    NoStart{"TermHp2621", WithTerm("hp2621"),
            "terminal type hp2621 lacks colours or reverse video (rev and sgr0); set TERM to "
            "this terminal's type"},
    NoStart{"TermTvi925", WithTerm("tvi925"),
            "terminal type tvi925 lacks colours or reverse video (rev and sgr0); set TERM to "
            "this terminal's type"},
    NoStart{"TermHardCopy", WithTerm("tty33"),
            "terminal type tty33 is a printing terminal; set TERM to this terminal's type"}),
    tagger::testing::ByCaseName);
// clang-format on

// Box lines on a UTF-8 xterm go out in the alternate character set (a byte
// each); NCURSES_NO_UTF8_ACS=1, for a terminal that ignores that set in
// UTF-8, sends them as UTF-8 characters, as ncurses programs do.
TEST_F(CommandLine, NcursesNoUtf8AcsSendsLinesAsUtf8) {
  const struct {
    const char* value;
    bool utf8_lines;
  } cases[] = {{nullptr, false}, {"1", true}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    Launch l;
    l.env = {{"LC_ALL", "C.UTF-8"}, {"NCURSES_NO_UTF8_ACS", c.value}};
    l.stop_at = "Another Selection";  // the box saying no printer is there
    Outcome o = RunTagger(l);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.terminal.find("\x1b(0") == std::string::npos, c.utf8_lines);
    EXPECT_EQ(o.terminal.find("───") != std::string::npos, c.utf8_lines);
  }
}

}  // namespace
}  // namespace tagger::e2e

namespace tagger::e2e {
namespace {

// The ports file is read before the terminal is touched: a bad one is refused
// in one line with exit status 2 whether the program is to start or to give
// its help, and --help shows where a good one leads the ports.
struct PortsFile {
  const char* name;
  const char* text;  // nullptr: TAGGER_PORTS names a file that is not there
  std::vector<std::string> args;
  int status;
  const char* err;         // with FILE for the file's path
  const char* shown = "";  // a part of the help
};

void PrintTo(const PortsFile& c, std::ostream* os) { *os << c.name; }

class PortsFileRun : public CommandLine, public ::testing::WithParamInterface<PortsFile> {};

TEST_P(PortsFileRun, RefusedBeforeTheTerminalOrShownInTheHelp) {
  const PortsFile& c = GetParam();
  char dir[] = "/tmp/tagger-ports-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/ports";
  if (c.text) std::ofstream(file) << c.text;
  ::setenv("TAGGER_PORTS", file.c_str(), 1);
  Outcome o = RunTagger(c.args, nullptr, /*own_ports=*/true);
  ::unsetenv("TAGGER_PORTS");
  std::filesystem::remove_all(dir);
  std::string err = c.err;
  if (auto at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, file);
  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.err, err);
  EXPECT_TRUE(o.modes_kept);
  if (c.status == 2) {
    EXPECT_EQ(o.terminal, "");
  }
  EXPECT_NE(o.terminal.find(c.shown), std::string::npos) << o.terminal;
  // With a ports file under a path of usual length, too.
  ExpectFitsEightyColumns(o.terminal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PortsFileRun, ::testing::Values(
    PortsFile{"GoodShownInHelp", "LPT1 = cups:Labels\nCOM2 = /tmp/p.prn # file\n", {"--help"}, 0, "",
              "* LPT1  cups:Labels\n  LPT2  /dev/usb/lp1, else /dev/lp1\n"
              "  COM1  /dev/ttyUSB0, else /dev/ttyS0\n* COM2  /tmp/p.prn\n"},
    PortsFile{"BadRefusedAtStart", "LPT1 = cups:Labels\nLPT9 = /dev/lp9\n", {}, 2,
              "tagger: FILE:2: unknown port 'LPT9' (LPT1, LPT2, COM1 or COM2)\n"},
    PortsFile{"BadRefusedForHelp", "LPT1 /dev/lp0\n", {"--help"}, 2,
              "tagger: FILE:1: not PORT = TARGET: 'LPT1 /dev/lp0'\n"},
    PortsFile{"TwiceRefused", "COM1 = /a\nCOM1 = /b\n", {}, 2,
              "tagger: FILE:2: COM1 is named twice (first on line 1)\n"},
    PortsFile{"NamedFileMissing", nullptr, {}, 2, "tagger: FILE: No such file or directory\n"},
    // A '#' inside a path is part of it; blanks inside a path are too.
    PortsFile{"HashAndBlanksInPathsShownInHelp",
              "LPT1 = /tmp/plain.prn#2 # the second\nCOM2 = /tmp/my labels.prn\n", {"--help"}, 0,
              "", "* LPT1  /tmp/plain.prn#2\n"},
    PortsFile{"ByteOrderMarkRefused", "\xef\xbb\xbfLPT1 = cups:Labels\n", {}, 2,
              "tagger: FILE:1: a byte-order mark (U+FEFF) starts the file; save it as plain text\n"},
    PortsFile{"ControlByteRefused", "LPT1 = /tmp/plain.prn\x01junk\n", {"--help"}, 2,
              "tagger: FILE:1: '/tmp/plain.prn\\x01junk' holds the control byte SOH\n"},
    // The version does not depend on the ports.
    PortsFile{"VersionAnswersAnyway", "junk\n", {"--version"}, 0, "", "tagger (Pinewood"}),
    tagger::testing::ByCaseName);
// clang-format on

// A machine without libcups2 (the library hidden in the program's namespace):
// --help marks the port that leads to a queue with what to install.
TEST_F(CommandLine, HelpMarksAQueuePortWithoutLibcups) {
  char dir[] = "/tmp/tagger-ports-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/ports";
  std::ofstream(file) << "LPT2 = cups:Labels\n";
  Launch l;
  l.args = {"--help"};
  l.own_ports = true;
  l.env = {{"TAGGER_PORTS", file.c_str()}};
  if (std::string lib = CupsLibraryPath(); !lib.empty()) l.tool_args = {"--hide", lib};
  const Outcome o = RunTagger(l);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.terminal.find("\n  LPT1  /dev/usb/lp0, else /dev/lp0\n"
                            "* LPT2  cups:Labels: needs libcups2 (apt install libcups2)\n"
                            "  COM1  /dev/ttyUSB0, else /dev/ttyS0\n"),
            std::string::npos)
      << o.terminal;
  ExpectFitsEightyColumns(o.terminal);
}

}  // namespace
}  // namespace tagger::e2e

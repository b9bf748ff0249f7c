// SPDX-License-Identifier: MIT
// Driving the tagger binary in a detached tmux session: starting it, typing, and
// reading its screen back.
#include "e2e/tmux_terminal.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace tagger::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: a loaded machine may take seconds to start the program.
constexpr auto kDeadline = 30s;
constexpr auto kPollGap = 25ms;
// Must outlast a redraw in progress, since two captures this far apart are taken as proof that the
// screen is still.
constexpr auto kSettleGap = 80ms;

constexpr int kNoNamespace = 77;  // tools/with-private-dev could not make its /dev

// Three parents up from this source: <root>/tests/e2e/tmux_terminal.cpp gives <root>. It relies on
// __FILE__, so the source tree must still be where it was at compile time.
const fs::path& SourceRoot() {
  static const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
  return root;
}

fs::path PrivateDevTool() { return SourceRoot() / "tools" / "with-private-dev"; }

// Makes one shell word of any text: a single quote closes the word, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'. One call protects against one round of shell parsing; the
// constructor nests calls because its script passes through several shells.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

struct Result {
  // Stays -1 when popen fails, and is -1 too when the shell was ended by a signal, so it cannot be
  // mistaken for an exit code.
  int status = -1;
  std::string out;
};

// Runs a shell command line and collects its standard output.
Result RunCommand(const std::string& command) {
  Result r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Reached after end of file, so the command is not left blocked on a full pipe while pclose
  // waits for it.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The process id keeps parallel test processes apart and the counter keeps terminals within one
// process apart, so no two share a tmux socket.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  return "tagger-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string CupsLibraryPath() {
  void* handle = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return "";
  link_map* map = nullptr;
  std::string path;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
    path = fs::canonical(map->l_name).string();
  ::dlclose(handle);
  return path;
}

std::string TmuxTerminal::Unavailable() {
  static const std::string why = [] {
    if (RunCommand("tmux -V >/dev/null 2>&1").status != 0)
      return std::string("tmux is not installed");
    // The tool's own line says why: "with-private-dev: cannot make a private /dev: ...".
    Result r = RunCommand(Quote(PrivateDevTool()) + " -- true 2>&1");
    std::string said = Trimmed(r.out);
    const std::string tool = "with-private-dev: ";
    if (said.starts_with(tool)) said.erase(0, tool.size());
    if (r.status == kNoNamespace) return said;
    if (r.status != 0) return "tools/with-private-dev failed (" + said + ")";
    return std::string();
  }();
  return why;
}

TmuxTerminal::TmuxTerminal(const Launch& launch) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tagger-e2e-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  for (const std::string& name : launch.files) std::ofstream(dir_ / name) << "x\r\n";

  std::string stand_in;
  if (launch.lp0 != Launch::Lp0::kNone) {
    lp0_ = dir_ / "lp0.out";
    if (launch.lp0 == Launch::Lp0::kFile)
      std::ofstream(lp0_.string()).flush();
    else
      ::mkfifo(lp0_.c_str(), 0600);
    stand_in = " --lp0 " + Quote(lp0_);
  }
  for (const std::string& file : launch.hide) stand_in += " --hide " + Quote(file);
  std::string ports_env = "-u TAGGER_PORTS";
  if (!launch.ports.empty()) {
    std::ofstream(dir_ / "ports") << launch.ports;
    ports_env = "TAGGER_PORTS=" + Quote((dir_ / "ports").string());
  }

  // The temporary folder's own name as well: a server left behind by a test
  // that was killed keeps its socket, and a later process with the same pid
  // would otherwise join that server and see its old screen.
  std::string name = UniqueName() + "-" + dir_.filename().string().substr(sizeof "tagger-e2e-" - 1);
  inner_socket_ = name + "-run";
  outer_socket_ = name + "-view";

  // The pane's output goes to a file as well, from before the program starts:
  // the pane waits for the pipe to be in place.
  output_ = dir_ / "terminal.out";
  std::ofstream(output_.string()).flush();
  // The wrapper shell notes whether the program left the terminal's modes as
  // it found them and how it ended, then stays, so the terminal can be looked
  // at with the shell's side in charge of it (tmux shows no cursor for a pane
  // whose process has gone).
  std::string script = "read go; before=$(stty -g); " + Quote(PrivateDevTool()) + stand_in +
                       " -- " + Quote(TAGGER_BINARY) +
                       "; s=$?; if [ \"$(stty -g)\" = \"$before\" ]; then t=restored; "
                       "else t=changed; fi; echo \"e2e: exited $s, tty $t\"; exec sleep 1d";
  std::string extra;
  for (const std::string& e : launch.env) extra += Quote(e) + " ";
  std::string pane = "exec env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE -u NO_COLOR " +
                     ports_env +
                     " XDG_CONFIG_HOME=/nonexistent/tagger-e2e TERM=" + Quote(launch.term) +
                     " LANG=" + Quote(launch.lang) + " " + extra + "sh -c " + Quote(script);
  RunCommand(
      Inner("start-server \\; set -g status off \\; set -g remain-on-exit on \\; "
            "new-session -d -s e2e -x 80 -y 25 -c " +
            Quote(dir_) + " " + Quote(pane) + " \\; pipe-pane -t e2e " +
            Quote("cat >> " + Quote(output_)) + " \\; send-keys -t e2e Enter"));

  std::string view =
      "exec env -u TMUX LC_ALL=C.UTF-8 tmux -L " + inner_socket_ + " -f /dev/null attach -t e2e";
  RunCommand(
      Outer("start-server \\; set -g status off \\; set -g default-terminal tmux-256color "
            "\\; new-session -d -s view -x 80 -y 25 " +
            Quote(view)));
}

TmuxTerminal::~TmuxTerminal() {
  RunCommand(Outer("kill-server"));
  RunCommand(Inner("kill-server"));
  std::error_code ec;
  // The error_code form does not throw on a file system error, which would end the test process if
  // it left a destructor.
  fs::remove_all(dir_, ec);
}

// An empty configuration keeps the user's own tmux settings from changing keys, sizes or colours.
std::string TmuxTerminal::Inner(const std::string& args) const {
  return "env -u TMUX LC_ALL=C.UTF-8 tmux -L " + inner_socket_ + " -f /dev/null " + args + " 2>&1";
}

std::string TmuxTerminal::Outer(const std::string& args) const {
  return "env -u TMUX LC_ALL=C.UTF-8 tmux -L " + outer_socket_ + " -f /dev/null " + args + " 2>&1";
}

// Each name is quoted as an argument of its own; tmux sends text that is not a key name as literal
// characters.
void TmuxTerminal::Keys(std::initializer_list<std::string> names) {
  std::string args = "send-keys -t e2e";
  for (const std::string& n : names) args += " " + Quote(n);
  RunCommand(Inner(args));
}

void TmuxTerminal::Hex(const std::string& hex_pairs) {
  RunCommand(Inner("send-keys -t e2e -H " + hex_pairs));
}

void TmuxTerminal::Resize(int cols, int rows) {
  RunCommand(
      Outer("resize-window -t view -x " + std::to_string(cols) + " -y " + std::to_string(rows)));
  // Later captures are parsed to this size, so it has to change together with the window.
  cols_ = cols;
  rows_ = rows;
}

Grid TmuxTerminal::Capture() const {
  // Built without Outer() because that merges standard error, and a tmux error message would then
  // be parsed as screen text.
  Result r = RunCommand("env -u TMUX LC_ALL=C.UTF-8 tmux -L " + outer_socket_ +
                        " capture-pane -p -e -N -t view 2>/dev/null");
  return Grid::Parse(r.out, rows_, cols_);
}

std::string TmuxTerminal::Output() const {
  std::ifstream in(output_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int TmuxTerminal::Bells() const {
  std::string out = Output();
  return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
}

Grid TmuxTerminal::CaptureProgram() const {
  Result r = RunCommand("env -u TMUX LC_ALL=C.UTF-8 tmux -L " + inner_socket_ +
                        " capture-pane -p -N -t e2e 2>/dev/null");
  return Grid::Parse(r.out, rows_, cols_);
}

// The deadline is checked between captures. The failure it records is non-fatal, so callers must
// test the returned optional.
std::optional<Grid> TmuxTerminal::WaitFor(const std::function<bool(const Grid&)>& ready,
                                          const std::string& what) const {
  auto deadline = std::chrono::steady_clock::now() + kDeadline;
  Grid g = Capture();
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready(g)) {
      // Settled: the same screen twice in a row.
      std::this_thread::sleep_for(kSettleGap);
      Grid again = Capture();
      if (again == g) return g;
      // The newer capture goes back through ready, because a screen that was still changing may no
      // longer satisfy it.
      g = again;
      continue;
    }
    std::this_thread::sleep_for(kPollGap);
    g = Capture();
  }
  ADD_FAILURE() << "the screen never showed " << what << "; it shows:\n" << g.Dump();
  return std::nullopt;
}

std::optional<Grid> TmuxTerminal::WaitForText(const std::string& text) const {
  return WaitFor([&](const Grid& g) { return g.Contains(text); }, "\"" + text + "\"");
}

std::string TmuxTerminal::Pane(const std::string& format) const {
  return Trimmed(RunCommand(Inner("display-message -p -t e2e " + Quote(format))).out);
}

// Looks for the program among the descendants of the pane's shell rather than by name across the
// machine, so a copy run by another test is not picked up.
pid_t TmuxTerminal::ProgramPid() const {
  pid_t shell = std::atoi(Pane("#{pane_pid}").c_str());
  // Parent of every process, and the program's name of each.
  std::multimap<pid_t, pid_t> children;
  std::map<pid_t, std::string> names;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string base = entry.path().filename();
    if (base.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the directory listing and this read; it is then left out.
    if (!std::getline(stat, line)) continue;
    // The name stands in parentheses and may itself contain spaces or parentheses, hence the last
    // closing one. In "42 (tagger) S 40 ..." the text from close + 2 is "S 40 ...", giving state S
    // and parent 40.
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid;
    rest >> state >> ppid;
    pid_t pid = std::atoi(base.c_str());
    children.emplace(ppid, pid);
    names[pid] = line.substr(open + 1, close - open - 1);
  }
  // Walks down through whatever processes the wrapper puts between the shell and the program.
  std::vector<pid_t> todo{shell};
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    if (p != shell && names[p] == "tagger") return p;
    auto [from, to] = children.equal_range(p);
    for (auto it = from; it != to; ++it) todo.push_back(it->second);
  }
  return -1;
}

}  // namespace tagger::e2e

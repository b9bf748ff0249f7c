// SPDX-License-Identifier: MIT
#include "support/cups_server.hpp"

#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tagger::testing {
namespace {

// Runs a throwaway cupsd for tests: lays out its folders and configuration, forks it, waits for
// its socket to accept, then makes the first queue with lpadmin. Test and printer backend talk
// through plain files in each queue's folder, such as state, slow and fail one way and out, jobs
// and job-N the other, while libcups requests and shell commands reach the scheduler itself. pid_
// is the child's id, or -1 when there is none to signal or reap. why_ holds the last start's
// failure and is empty on success, so most calls make sense only once ok() is true.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Connecting, rather than looking for the socket file, shows that a process is listening. A path
// that fills sun_path is refused, because the zeroed address must keep a terminating null.
bool Answers(const std::filesystem::path& sock) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = sock.string();
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return false;
  }
  path.copy(addr.sun_path, path.size());
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Single quotes for the shell: a quote inside closes the string, adds an escaped quote and opens
// it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// A failed start does not throw for the scheduler or lpadmin; the reason lands in why_, for Usable
// to report.
CupsServer::CupsServer(std::string queue, Filters filters)
    : queue_(std::move(queue)), filters_(filters) {
  why_ = Start();
}

std::string CupsServer::Start() {
  namespace fs = std::filesystem;
  for (const char* sub : {"root", "spool", "spool/tmp", "cache", "state", "log", "bin/backend",
                          "bin/filter", "printer"})
    fs::create_directories(dir_ / sub);
  // An error is dropped here, so a machine without one of these folders still gets as far as
  // launching.
  for (const char* sub : {"daemon", "notifier"}) {
    std::error_code ec;
    fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, dir_ / "bin" / sub, ec);
  }
  if (filters_ == Filters::kSystem) {
    // The machine's filters and driver programs, each linked by name; the
    // scheduler finds them in its ServerBin as in /usr/lib/cups. Run as root,
    // it runs filters as its unprivileged user, who must reach the spool and
    // the queues' PPDs in this folder.
    std::error_code ec;
    for (const auto& f : fs::directory_iterator("/usr/lib/cups/filter", ec))
      fs::create_symlink(f.path(), dir_ / "bin/filter" / f.path().filename(), ec);
    fs::create_directory_symlink("/usr/lib/cups/driver", dir_ / "bin/driver", ec);
    fs::permissions(dir_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
  }
  // Run as root, the scheduler runs a backend only readable by its owner as
  // root too, so it can write into this test's private directory.
  const fs::path backend = dir_ / "bin/backend/tagger-test";
  fs::copy_file(fs::path(TAGGER_TEST_BACKEND), backend, fs::copy_options::overwrite_existing);
  fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);

  const std::string d = dir_.string();
  // SystemGroup names the group that may administer the scheduler. An ordinary user's own group is
  // used, and root stays when the group id has no name.
  std::string system_group = "root";
  if (::getuid() != 0) {
    group* g = ::getgrgid(::getgid());
    if (g) system_group = g->gr_name;
  }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before Launch has cupsd read it.
  std::ofstream(dir_ / "root/cupsd.conf")
      << "Listen " << d << "/sock\n"
      << "LogLevel " << (filters_ == Filters::kSystem ? "debug" : "info")
      << "\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
      << "ErrorPolicy stop-printer\nJobRetryInterval 1\n"
      << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
      << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
  std::ofstream(dir_ / "root/cups-files.conf")
      << "ServerRoot " << d << "/root\nServerBin " << d << "/bin\nRequestRoot " << d
      << "/spool\nTempDir " << d << "/spool/tmp\nCacheDir " << d << "/cache\nStateDir " << d
      << "/state\nAccessLog " << d << "/log/access_log\nErrorLog " << d
      << "/log/error_log\nPageLog " << d << "/log/page_log\nSystemGroup " << system_group
      << "\nSandboxing relaxed\n"
      // Every other place the scheduler writes, or reads as its own, is in this
      // folder too: run as root, it would write the system's printcap file and
      // certificate store.
      << "Printcap " << d << "/state/printcap\nServerKeychain " << d
      << "/root/ssl\nCreateSelfSignedCerts no\nDocumentRoot " << d << "/root/doc\nFileDevice No\n";
  fs::create_directories(dir_ / "root/ssl");
  fs::create_directories(dir_ / "root/doc");
  // The scheduler must answer before lpadmin can make a queue. CUPS_SERVER is set only after that,
  // so a failed launch leaves the environment as it was.
  if (std::string why = Launch(); !why.empty()) return why;
  ::setenv("CUPS_SERVER", socket().c_str(), 1);
  // The variable serves child processes; this call points libcups inside the test process at the
  // same socket.
  cupsSetServer(socket().c_str());
  // The scheme of the device URI picks the backend program of the same name in bin/backend, and
  // the rest of it tells that backend its folder. -E after -p enables the queue and lets it accept
  // jobs.
  if (!Admin("lpadmin -p " + queue_ + " -E -v tagger-test:" + Quoted(d + "/printer") + " -m raw"))
    return "lpadmin could not make the queue: " + ReadAll(dir_ / "log/admin");
  return "";
}

std::string CupsServer::Launch() {
  const std::string d = dir_.string();

  const std::string conf = d + "/root/cupsd.conf", files = d + "/root/cups-files.conf";
  const std::string out = d + "/log/cupsd.out";
  // cupsd is run with -f, in the foreground, so that pid_ is the scheduler itself and can be
  // signalled and waited for.
  pid_ = ::fork();
  if (pid_ == 0) {
    // Appending keeps the output of earlier starts when Restart launches again.
    std::freopen(out.c_str(), "a", stdout);
    std::freopen(out.c_str(), "a", stderr);
    // cupsd and the administration commands are in /usr/sbin, which an
    // ordinary user's PATH may lack.
    ::setenv(
        "PATH",
        (std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/usr/sbin:/sbin").c_str(),
        1);
    ::execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
             static_cast<char*>(nullptr));
    // Reached only when exec failed. stderr already goes to the output file, so the parent finds
    // this message there; _exit keeps the child from running the test program's exit handlers.
    std::perror("cupsd");
    ::_exit(127);
  }
  if (pid_ < 0) return "fork failed";
  // Up to ten seconds for the socket to answer.
  for (int i = 0; i < 500 && !Answers(socket()); ++i) {
    int status;
    // A child that has ended will never answer, so the wait stops early. It is reaped by this
    // call, and pid_ is cleared so that no later signal goes to a reused id.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd did not start: " + ReadAll(out) + ReadAll(dir_ / "log/error_log");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ is kept here: the process still runs, and the destructor has to stop it.
  if (!Answers(socket())) return "cupsd does not answer on " + socket().string();
  return "";
}

// SIGCONT comes first because a frozen process would leave SIGTERM pending, and waitpid would then
// block for ever.
void CupsServer::Shutdown() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The socket path does not change, so CUPS_SERVER and the libcups setting stay valid. After Kill,
// Shutdown finds no process and returns at once.
bool CupsServer::Restart() {
  Shutdown();
  why_ = Launch();
  return ok();
}

// The scheduler is stopped and reaped in the body, before the members, temp_ among them, are
// destroyed. CUPS_SERVER is one per process, so a second server should not be alive at the same
// time.
CupsServer::~CupsServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  ::unsetenv("CUPS_SERVER");
}

bool CupsServer::Usable() const {
  if (ok()) return true;
  const char* ci = std::getenv("CI");
  if (ci && std::string(ci) == "true") {
    ADD_FAILURE() << "no private CUPS scheduler: " << why_;
  } else {
    // GTEST_SKIP returns from the function it stands in, with no value, so it needs a void lambda
    // here. It leaves only the lambda, which is why the caller must return on false.
    [this] { GTEST_SKIP() << "no private CUPS scheduler: " << why_; }();
  }
  return false;
}

// The command goes to the shell as it is, so callers quote their own words. The variables before
// it and the redirection after it hold for one simple command, not for a list joined with
// semicolons. Its output gathers in log/admin.
bool CupsServer::Admin(const std::string& command) const {
  std::string line = "PATH=\"$PATH:/usr/sbin:/sbin\" CUPS_SERVER=" + Quoted(socket().string()) +
                     " " + command + " >>" + Quoted((dir_ / "log/admin").string()) + " 2>&1";
  return std::system(line.c_str()) == 0;
}

std::string CupsServer::Printed() const { return ReadAll(dir_ / "printer/out"); }
std::string CupsServer::Jobs() const { return ReadAll(dir_ / "printer/jobs"); }

// Counts line ends, so a last line still being written is not counted.
int CupsServer::JobCount() const {
  std::string jobs = Jobs();
  int n = 0;
  for (char c : jobs) n += c == '\n';
  return n;
}

// Written beside and renamed into place, so a reader sees the old state or the whole new one,
// never half a word.
void CupsServer::SetState(const std::string& keyword) const {
  std::ofstream(dir_ / "printer/state.new") << keyword;
  std::filesystem::rename(dir_ / "printer/state.new", dir_ / "printer/state");
}

// The policy changes before the fail file appears; the other way round, a job failing in between
// would stop the printer under stop-printer.
void CupsServer::FailJobs() const {
  Admin("lpadmin -p " + queue_ + " -o printer-error-policy=abort-job");
  std::ofstream(dir_ / "printer/fail").flush();
}

void CupsServer::SetSlow(int seconds) const {
  std::error_code ec;
  if (seconds > 0)
    std::ofstream(dir_ / "printer/slow") << seconds;
  else
    std::filesystem::remove(dir_ / "printer/slow", ec);
}

void CupsServer::KeepStates() const { std::ofstream(dir_ / "printer/keep").flush(); }

// The 0 asks for the jobs of all users. libcups gives -1 on failure, and that is passed on, so a
// negative result means the scheduler could not be asked.
int CupsServer::ActiveJobs() const {
  cups_job_t* list = nullptr;
  const int jobs = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue_.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(jobs, list);
  return jobs;
}

std::string CupsServer::Reasons() const {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  std::string uri = "ipp://localhost/printers/" + queue_;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  // cupsDoRequest frees the request, so only the response is deleted below. localhost in the URI
  // just names the printer; the connection goes to the private socket.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string told;
  if (response) {
    ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i)
      told += (i ? "," : "") + std::string(ippGetString(reasons, i, nullptr));
    ippDelete(response);
  }
  // Several reasons are joined with commas; an empty string means no answer or no such attribute,
  // which differs from "none".
  return told;
}

void CupsServer::ClearState() const {
  std::error_code ec;
  std::filesystem::remove(dir_ / "printer/state", ec);
}

// SIGKILL also ends a frozen process, so no SIGCONT is needed. why_ is untouched: ok() goes on
// telling how the last start went.
void CupsServer::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The kernel still completes connections to a stopped process's listening socket, so clients
// connect and then wait for an answer.
void CupsServer::Freeze() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void CupsServer::Thaw() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void CupsServer::WaitIdle() const {
  for (int i = 0; i < 250; ++i) {
    int jobs = 0;
    cups_job_t* list = nullptr;
    jobs = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue_.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(jobs, list);
    // A failed request (-1) ends the wait as an empty queue does. Running out of time, 250 rounds
    // of 20 ms, is not reported either, so a test that depends on it checks ActiveJobs.
    if (jobs <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tagger::testing

namespace tagger::testing {

void CupsServer::WaitReady() const { WaitReadyOf(queue_); }

// No answer counts as not ready and is asked again. The only reason must be "none", and the
// printer must not be stopped; the end of the rounds is not reported.
void CupsServer::WaitReadyOf(const std::string& queue) const {
  for (int i = 0; i < 250; ++i) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    std::string uri = "ipp://localhost/printers/" + queue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    bool ready = false;
    if (response) {
      ipp_attribute_t* reasons =
          ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
      ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
      ready = reasons && ippGetCount(reasons) == 1 &&
              std::string(ippGetString(reasons, 0, nullptr)) == "none" &&
              !(state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED);
      ippDelete(response);
    }
    if (ready) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tagger::testing

namespace tagger::testing {

// The constructor's queue has its folder at printer, the others theirs under printers.
std::filesystem::path CupsServer::PrinterOf(const std::string& queue) const {
  return queue == queue_ ? dir_ / "printer" : dir_ / "printers" / queue;
}

// Name, URI and model are quoted as single words, but the options are not, since they may be
// several words; a caller quotes inside them where needed.
std::string CupsServer::AddQueue(const std::string& name, const std::string& model,
                                 const std::string& options) const {
  if (!ok()) return why_;
  std::error_code ec;
  std::filesystem::create_directories(PrinterOf(name), ec);
  const std::string uri = "tagger-test:" + PrinterOf(name).string();
  if (!Admin("lpadmin -p " + Quoted(name) + " -E -v " + Quoted(uri) + " -m " + Quoted(model) +
             (options.empty() ? "" : " " + options)))
    return "lpadmin could not make " + name + " on " + model + ": " + ReadAll(dir_ / "log/admin");
  return "";
}

std::vector<std::string> CupsServer::Captured(const std::string& queue) const {
  std::vector<std::pair<long, std::filesystem::path>> jobs;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(PrinterOf(queue), ec)) {
    const std::string name = f.path().filename().string();
    // Only finished jobs count: job-12 is taken, while a name with a dot, such as job-12.part, is
    // passed over.
    if (name.rfind("job-", 0) != 0 || name.find('.') != std::string::npos) continue;
    jobs.emplace_back(std::strtol(name.c_str() + 4, nullptr, 10), f.path());
  }
  // Sorted by number, so job-10 comes after job-9, which sorting by name would turn round.
  std::sort(jobs.begin(), jobs.end());
  std::vector<std::string> bytes;
  for (const auto& job : jobs) bytes.push_back(ReadAll(job.second));
  return bytes;
}

bool CupsServer::WaitCaptured(const std::string& queue, std::size_t jobs,
                              std::chrono::milliseconds bound) const {
  // Woken by the backend's rename of a finished job into place, and twice a
  // second to see whether the queue still has a job to print (one that a
  // filter failed never arrives).
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // The watch is set before the first look at the folder, so a job renamed between that look and
  // the poll still wakes it.
  if (watch >= 0) ::inotify_add_watch(watch, PrinterOf(queue).c_str(), IN_MOVED_TO);
  const auto until = std::chrono::steady_clock::now() + bound;
  bool got = false;
  for (;;) {
    if (Captured(queue).size() >= jobs) {
      got = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    cups_job_t* list = nullptr;
    const int active =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(active, list);
    // The folder is read again because the last job may have arrived between the first look and
    // the count. A count of -1 is no proof of an empty queue, so the wait goes on.
    if (active == 0 && Captured(queue).size() < jobs) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    // Without inotify, poll gets no descriptors and just sleeps, at most 500 ms a round.
    pollfd p{watch, POLLIN, 0};
    ::poll(&p, watch >= 0 ? 1 : 0, static_cast<int>(std::min<long>(left.count(), 500)));
    // The events only serve to wake the loop; they are read away so that the next poll blocks
    // again, and the non-blocking descriptor ends the reading.
    std::array<char, 4096> events{};
    if (watch >= 0)
      while (::read(watch, events.data(), events.size()) > 0) {
      }
  }
  if (watch >= 0) ::close(watch);
  return got;
}

void CupsServer::SetStateOf(const std::string& queue, const std::string& keyword) const {
  std::ofstream(PrinterOf(queue) / "state.new") << keyword;
  std::filesystem::rename(PrinterOf(queue) / "state.new", PrinterOf(queue) / "state");
}

void CupsServer::ClearStateOf(const std::string& queue) const {
  std::error_code ec;
  std::filesystem::remove(PrinterOf(queue) / "state", ec);
}

// Goes through Admin, so lp's messages land in log/admin and the words may hold options and file
// names, quoted by the caller.
bool CupsServer::Lp(const std::string& queue, const std::string& words) const {
  return Admin("lp -d " + Quoted(queue) + " " + words);
}

std::string CupsServer::Log() const { return ReadAll(dir_ / "log/error_log"); }

}  // namespace tagger::testing

// SPDX-License-Identifier: MIT
// The page sink: tagger-proof run as a pipe between the program's printer
// stream and the queue's job.
#include "printer/page_queue.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/failure.hpp"
#include "printer/ports.hpp"
#include "printer/sheet_templates.hpp"

extern char** environ;  // NOLINT: the process's environment, handed to tagger-proof

namespace tagger {
namespace {

std::optional<std::string> g_proof_at;  // a test's tagger-proof
std::string g_proof_missing_for;        // the page port last refused for want of it

bool Runnable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// How long tagger-proof may take to take more of the stream, or to finish a
// job's pages once its input is closed, before it is taken for hung.
constexpr int kProofAnswerMs = 15000;

// A length in points with two decimals and a point, whatever the locale (the
// program runs in the user's, which may write a decimal comma; tagger-proof
// reads a point).
std::string Points(double v) {
  std::array<char, 32> s{};
  const auto [end, ec] =
      std::to_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(s.data(), end) : std::string("0");
}

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

std::unique_ptr<PrinterSink> SinkFor(const PortTarget& target) {
  if (target.IsQueue()) return std::make_unique<PageQueue>();
  return std::make_unique<PortDevice>();
}

std::string ProofProgram() {
  if (g_proof_at) return Runnable(*g_proof_at) ? *g_proof_at : "";
  std::array<char, 4096> self{};
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n > 0) {
    std::string beside(self.data(), static_cast<std::size_t>(n));
    beside = beside.substr(0, beside.rfind('/') + 1) + "tagger-proof";
    if (Runnable(beside)) return beside;
  }
  const std::string installed = std::string(TAGGER_BINDIR) + "/tagger-proof";
  return Runnable(installed) ? installed : "";
}

void LookForProofAt(std::string path) { g_proof_at = std::move(path); }

bool ProofMissingFor(const PortTarget& target) {
  return !g_proof_missing_for.empty() && g_proof_missing_for == target.Text();
}

std::vector<std::string> ProofArguments(const LabelPage& label, const Media& media,
                                        const SheetTemplate* sheet) {
  std::vector<std::string> args{"tagger-proof", "--size", label.word};
  if (sheet) {
    args.insert(args.end(), {"--sheet", std::string(sheet->name)});
  } else {
    args.emplace_back("--page");
    std::string page = Points(media.width) + "," + Points(media.height);
    if (media.left != 0 || media.bottom != 0 || media.right != 0 || media.top != 0)
      for (double edge : {media.left, media.bottom, media.right, media.top}) {
        page += ',';
        page += Points(edge);
      }
    args.push_back(page);
  }
  args.insert(args.end(), {"-o", "-", "-"});
  return args;
}

void PageQueue::PassHooks() {
  queue_.BeforeWaiting([this] { BeforeWaitingNow(); });
  if (ShowsJobWaits())
    queue_.WhileJobWaits([this](Millis wait) { return JobWaits(wait); }, [this] { JobWaitOver(); });
  else
    queue_.WhileJobWaits(nullptr, nullptr);
}

Failure PageQueue::Open(const PortTarget& target, const PortTable& table) {
  Close();
  table_ = &table;
  target_ = target;
  if (ProofMissingFor(target)) g_proof_missing_for.clear();
  std::string error;
  words_ = ParseQueueWords(target.words, &error);
  if (!error.empty()) return code::kDeviceUnavailable;  // the ports file refuses these first
  PassHooks();
  if (Failure c = queue_.Open(target, table); c != Failure::kNone) return c;
  queue_.SetDocument("", "");
  if (words_.mode == QueueWords::Mode::kRaw) return Failure::kNone;
  const QueueFacts facts = AskQueueFacts(target.name);
  if (!facts.answered) {
    queue_.Close();
    return code::kDeviceUnavailable;
  }
  pages_ = words_.WantsPages() || facts.has_driver;
  if (!pages_) return Failure::kNone;
  offered_ = facts.media;
  // A page port cannot print without the drawing, nor on media the queue
  // does not have (it may have changed since the ports file was read).
  if (ProofProgram().empty()) g_proof_missing_for = target.Text();
  if (ProofProgram().empty() || (!words_.media.empty() && !FindMedia(offered_, words_.media))) {
    Close();
    return code::kDeviceUnavailable;
  }
  return Failure::kNone;
}

const LabelPage* PageQueue::Label(const PortTable& table) const {
  for (const LabelPage& page : table.label_pages)
    if (page.lines == lines_) return &page;
  return table.label_pages.empty() ? nullptr : &table.label_pages.front();
}

bool PageQueue::StartProof(const PortTable& table) {
  const LabelPage* label = Label(table);
  const std::string program = ProofProgram();
  if (!label || program.empty()) return false;
  Media m;
  if (words_.sheet) {
    // The sheet's own page, by the queue's name for that size when it has one.
    m.width = words_.sheet->page_width;
    m.height = words_.sheet->page_height;
    for (const Media& o : offered_)
      if (m.name.empty() && std::abs(o.width - m.width) < 2 && std::abs(o.height - m.height) < 2)
        m.name = o.name;
  } else if (!words_.media.empty()) {
    m = *FindMedia(offered_, words_.media);
  } else if (const Media* best = ChooseMedia(offered_, label->width, label->height)) {
    m = *best;
  } else {
    // None holds the label: a page of the label's own size, fitted by the
    // driver to the media it has.
    m.width = label->width;
    m.height = label->height;
  }
  media_ = m;
  queue_.SetDocument("application/pdf", m.name);

  std::array<int, 2> in{-1, -1}, out{-1, -1};
  if (::pipe2(in.data(), O_CLOEXEC) != 0) return false;
  if (::pipe2(out.data(), O_CLOEXEC) != 0) {
    CloseFd(&in[0]);
    CloseFd(&in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Its complaints would land on the program's full screen.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // the program ignores it; the drawing need not
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const std::vector<std::string> args = ProofArguments(*label, m, words_.sheet);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  CloseFd(&in[0]);
  CloseFd(&out[1]);
  if (spawned != 0) {
    CloseFd(&in[1]);
    CloseFd(&out[0]);
    return false;
  }
  proof_ = pid;
  to_proof_ = in[1];
  from_proof_ = out[0];
  ::fcntl(to_proof_, F_SETFL, ::fcntl(to_proof_, F_GETFL) | O_NONBLOCK);
  ::fcntl(from_proof_, F_SETFL, ::fcntl(from_proof_, F_GETFL) | O_NONBLOCK);
  proof_done_ = false;
  return true;
}

bool PageQueue::Pump(std::string_view bytes, std::size_t* taken, bool wait) {
  std::array<char, 65536> buf{};
  for (;;) {
    const bool writing = *taken < bytes.size() && to_proof_ >= 0;
    std::array<pollfd, 2> fds{{{from_proof_, POLLIN, 0}, {writing ? to_proof_ : -1, POLLOUT, 0}}};
    const int n = ::poll(fds.data(), fds.size(), writing && wait ? kProofAnswerMs : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return !(writing && wait);  // nothing more now; or hung
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      for (;;) {
        const ssize_t got = ::read(from_proof_, buf.data(), buf.size());
        if (got > 0) {
          pdf_.append(buf.data(), static_cast<std::size_t>(got));
          continue;
        }
        if (got == 0 && writing) return false;  // it ended before its input did
        if (got < 0 && errno == EINTR) continue;
        break;
      }
    }
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t put = ::write(to_proof_, bytes.data() + *taken, bytes.size() - *taken);
      if (put > 0) {
        *taken += static_cast<std::size_t>(put);
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        return false;  // it went away
      }
    }
    if (!writing) return true;
  }
}

bool PageQueue::FinishProof(const PortTable* table, Failure* forwarded) {
  CloseFd(&to_proof_);
  std::array<char, 65536> buf{};
  bool whole = false;
  while (from_proof_ >= 0) {
    pollfd fd{from_proof_, POLLIN, 0};
    const int n = ::poll(&fd, 1, kProofAnswerMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // hung: what it gave is not a whole document
    const ssize_t got = ::read(from_proof_, buf.data(), buf.size());
    if (got > 0) {
      pdf_.append(buf.data(), static_cast<std::size_t>(got));
      // The document's last part grows with its pages: it goes on as it
      // comes rather than being held whole.
      if (table && *forwarded == Failure::kNone && pdf_.size() >= buf.size())
        *forwarded = Forward(*table);
    } else if (got == 0) {
      whole = true;
      break;
    } else if (errno != EINTR && errno != EAGAIN) {
      break;
    }
  }
  if (proof_ < 0) return true;  // the document was lost meanwhile (Forward said so)
  CloseFd(&from_proof_);
  if (!whole) ::kill(proof_, SIGKILL);
  int status = 0;
  while (::waitpid(proof_, &status, 0) < 0 && errno == EINTR) {
  }
  proof_ = -1;
  proof_done_ = true;
  return whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PageQueue::StopProof() {
  CloseFd(&to_proof_);
  CloseFd(&from_proof_);
  if (proof_ > 0) {
    ::kill(proof_, SIGKILL);
    while (::waitpid(proof_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  proof_ = -1;
}

Failure PageQueue::Forward(const PortTable& table) {
  if (pdf_.empty()) return Failure::kNone;
  std::size_t went = 0;
  const Failure c = queue_.Write(pdf_, &went, table, /*check_status=*/false);
  pdf_.erase(0, went);
  if (c != Failure::kNone && queue_.HasDropped()) {
    // The document was lost whole, too large to send again: the rest of this
    // drawing belongs to no document, and the next bytes start a new one.
    StopProof();
    pdf_.clear();
  }
  return c;
}

void PageQueue::LoseJob() {
  StopProof();
  pdf_.clear();
  queue_.LoseDocument();
  proof_done_ = false;
  lost_ = true;
}

Failure PageQueue::Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                         bool check_status) {
  PassHooks();
  if (!pages_) return queue_.Write(bytes, sent, table, check_status);
  if (!queue_.IsOpen()) return code::kBadFileNumber;
  if (check_status)
    if (Failure c = queue_.StatusCode(table); c != Failure::kNone) return c;
  // Pages a failed write left go first.
  if (Failure c = Forward(table); c != Failure::kNone) return c;
  if (*sent >= bytes.size()) return Failure::kNone;
  if (proof_ < 0 && !StartProof(table)) return code::kDeviceUnavailable;
  const std::size_t from = *sent;
  if (!Pump(bytes, sent, true)) {
    LoseJob();
    return code::kDeviceFault;
  }
  if (sample_) sample_bytes_.append(bytes.substr(from, *sent - from));
  return Forward(table);
}

std::size_t PageQueue::WriteNow(std::string_view bytes) {
  if (!pages_) return queue_.WriteNow(bytes);
  if (proof_ < 0 || to_proof_ < 0) return 0;
  std::size_t taken = 0;
  if (!Pump(bytes, &taken, false)) {
    LoseJob();
    return 0;
  }
  pdf_.erase(0, queue_.WriteNow(pdf_));
  return taken;
}

void PageQueue::Close() {
  AbandonJob();
  StopProof();
  queue_.Close();
  pages_ = false;
}

void PageQueue::BeginJob(std::string_view title) {
  if (pages_) AbandonJob();
  sample_ = false;
  sample_bytes_.clear();
  queue_.BeginJob(title);
}

Failure PageQueue::EndJob(const PortTable& table) {
  PassHooks();
  if (!pages_) return queue_.EndJob(table);
  if (proof_ >= 0 && sample_ && words_.sheet) {
    // The sample again in every other place of the sheet.
    const int places = words_.sheet->columns * words_.sheet->rows;
    const std::string sample = std::exchange(sample_bytes_, {});
    for (int i = 1; i < places; ++i) {
      std::size_t taken = 0;
      if (!Pump(sample, &taken, true)) {
        LoseJob();
        return code::kDeviceFault;
      }
    }
  }
  sample_ = false;
  if (proof_ >= 0) {
    Failure forwarded = Failure::kNone;
    if (!FinishProof(&table, &forwarded)) {
      LoseJob();
      return code::kDeviceFault;
    }
    if (forwarded != Failure::kNone) return forwarded;
  }
  if (Failure c = Forward(table); c != Failure::kNone) return c;
  proof_done_ = false;
  return queue_.EndJob(table);
}

void PageQueue::AbandonJob() {
  if (pages_ && proof_ >= 0) {
    // What was handed over prints: the drawing is finished and sent.
    Failure forwarded = Failure::kNone;
    if (!FinishProof(table_, &forwarded) || forwarded != Failure::kNone ||
        (table_ && Forward(*table_) != Failure::kNone))
      LoseJob();
  }
  pdf_.clear();
  proof_done_ = false;
  queue_.AbandonJob();
}

PrinterSink::Dropped PageQueue::TakeDropped() {
  Dropped d = queue_.TakeDropped();
  if (std::exchange(lost_, false)) d.whole_job = true;
  return d;
}

}  // namespace tagger

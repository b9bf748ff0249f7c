// SPDX-License-Identifier: MIT
// The spooler sink: CUPS loaded when first asked for, and each print action
// sent to a named queue as one raw job.
#include "printer/cups_queue.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/failure.hpp"
#include "base/scope_exit.hpp"
#include "base/sys_calls.hpp"
#include "printer/port_map.hpp"
#include "printer/ports.hpp"

namespace tagger {
namespace {
// libcups, loaded the first time a port leads to a print queue: a program
// that never prints through one does not carry the library and the dozens it
// needs (TLS, Kerberos, D-Bus) in its memory.
struct CupsLibrary {
  decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::cupsGetResponse) cupsGetResponse = nullptr;
  decltype(&::cupsSendRequest) cupsSendRequest = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsUser) cupsUser = nullptr;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
  decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
  decltype(&::ippAddInteger) ippAddInteger = nullptr;
  decltype(&::ippAddString) ippAddString = nullptr;
  decltype(&::ippAddStrings) ippAddStrings = nullptr;
  decltype(&::ippDelete) ippDelete = nullptr;
  decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
  decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
  decltype(&::ippGetCollection) ippGetCollection = nullptr;
  decltype(&::ippGetCount) ippGetCount = nullptr;
  decltype(&::ippGetInteger) ippGetInteger = nullptr;
  decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
  decltype(&::ippGetString) ippGetString = nullptr;
  decltype(&::ippNewRequest) ippNewRequest = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
};

const char* g_cups_soname = "libcups.so.2";

const CupsLibrary* LoadCups() {
  static const CupsLibrary* loaded = []() -> const CupsLibrary* {
    void* handle = ::dlopen(g_cups_soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static CupsLibrary lib;
    auto Find = [handle](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
      return fn != nullptr;
    };
    if (Find(lib.cupsDoRequest, "cupsDoRequest") && Find(lib.cupsEncryption, "cupsEncryption") &&
        Find(lib.cupsGetResponse, "cupsGetResponse") &&
        Find(lib.cupsSendRequest, "cupsSendRequest") && Find(lib.cupsServer, "cupsServer") &&
        Find(lib.cupsUser, "cupsUser") && Find(lib.cupsWriteRequestData, "cupsWriteRequestData") &&
        Find(lib.httpAssembleURIf, "httpAssembleURIf") && Find(lib.httpClose, "httpClose") &&
        Find(lib.httpConnect2, "httpConnect2") && Find(lib.httpSetTimeout, "httpSetTimeout") &&
        Find(lib.ippAddInteger, "ippAddInteger") && Find(lib.ippAddString, "ippAddString") &&
        Find(lib.ippAddStrings, "ippAddStrings") && Find(lib.ippDelete, "ippDelete") &&
        Find(lib.ippFindAttribute, "ippFindAttribute") &&
        Find(lib.ippGetBoolean, "ippGetBoolean") &&
        Find(lib.ippGetCollection, "ippGetCollection") && Find(lib.ippGetCount, "ippGetCount") &&
        Find(lib.ippGetInteger, "ippGetInteger") &&
        Find(lib.ippGetStatusCode, "ippGetStatusCode") && Find(lib.ippGetString, "ippGetString") &&
        Find(lib.ippNewRequest, "ippNewRequest") && Find(lib.ippPort, "ippPort") && true)
      return &lib;
    return nullptr;
  }();
  return loaded;
}

// The library's calls; only reached once a connection to the server was made,
// which needs the library loaded.
const CupsLibrary& Cups() { return *LoadCups(); }

constexpr std::size_t kPiece = std::size_t{64} * 1024;  // bytes handed to the spooler at a time
// A job is asked after more and more time, up to a few times a second: a short
// job is seen done at once, a long wait costs the spooler little.
constexpr std::chrono::milliseconds kFollowFirst{5}, kFollowEvery{200};
// A job still waiting after this long (or the stall time-out, when shorter) is
// shown as waiting.
constexpr std::chrono::milliseconds kShowWaiting{1500};
// A server that does not answer (connect, request, a write it does not read)
// within this long is taken for gone: the screen never stands still longer.
constexpr std::chrono::milliseconds kAnswerTime{1500};
// An action's bytes are kept until the spooler has its job, up to this much (a
// few hundred copies of the largest label): a document lost with the server
// goes again. A larger job (a long batch run) is dropped whole instead.
constexpr std::size_t kKeepLimit = std::size_t{1024} * 1024;

// A blocked request or write to a server that stopped answering gives up once
// its time to answer (`until`) has passed: libcups asks after each short wait,
// in every step of a request, so the whole request takes no longer than that.
constexpr double kWaitStep = 0.25;  // seconds
int StillWaiting(http_t*, void* until) {
  return sys::Current().Now() < *static_cast<std::chrono::steady_clock::time_point*>(until);
}

http_t* Connect(std::chrono::steady_clock::time_point* until) {
  if (!LoadCups()) return nullptr;  // no libcups: no server to reach
  http_t* http = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
                                     Cups().cupsEncryption(), 1,
                                     static_cast<int>(kAnswerTime.count()), nullptr);
  if (http) Cups().httpSetTimeout(http, kWaitStep, StillWaiting, until);
  return http;
}

std::string PrinterUri(const std::string& name) {
  std::array<char, HTTP_MAX_URI> uri{};
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), static_cast<int>(uri.size()), "ipp",
                          nullptr, "localhost", Cups().ippPort(), "/printers/%s", name.c_str());
  return uri.data();
}

// A request about one job: its printer and its id.
ipp_t* JobRequest(ipp_op_t op, const std::string& queue, int job_id) {
  ipp_t* request = Cups().ippNewRequest(op);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(queue).c_str());
  Cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
  return request;
}

}  // namespace

bool CupsLibraryMissing() { return LoadCups() == nullptr; }
void LookForCupsAs(const char* soname) { g_cups_soname = soname; }

Failure QueueReasonCode(std::string_view reason) {
  if (reason.ends_with("-warning")) return Failure::kNone;
  if (reason.starts_with("media-empty") || reason.starts_with("media-needed"))
    return code::kOutOfPaper;
  // Off-line, stopped, or any other error it reports (a jam, a cover open).
  if (reason.starts_with("offline") || reason == "paused" || reason.ends_with("-error"))
    return code::kDeviceFault;
  return Failure::kNone;
}

ipp_t* CupsQueue::Ask(const std::function<ipp_t*()>& request, const PortTable& table) {
  (void)table;
  // After a failure the next answer may take the whole time-out: the screen
  // shows first where things stand (no box of the last failure stays).
  if (!status_http_ || last_code_ != 0) BeforeWaitingNow();
  const auto now = sys::Current().Now();
  // A server that let a request wait out its time is not asked again at once:
  // the next box comes without another wait.
  if (timed_out_at_ && now - *timed_out_at_ < kAnswerTime) return nullptr;
  timed_out_at_.reset();
  answer_by_ = now + kAnswerTime;
  if (!status_http_) status_http_ = Connect(&answer_by_);
  ipp_t* response = status_http_ ? Cups().cupsDoRequest(status_http_, request(), "/") : nullptr;
  if (!response) {
    // Not answering: the connection is made again next time.
    if (status_http_) Cups().httpClose(status_http_);
    status_http_ = nullptr;
    if (sys::Current().Now() >= answer_by_) timed_out_at_ = sys::Current().Now();
  }
  return response;
}

Failure CupsQueue::AskPrinter(bool following, const PortTable& table) {
  const Failure gone = streaming_ || following ? code::kDeviceTimeout : code::kDeviceUnavailable;
  ipp_t* response = Ask(
      [this] {
        ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                            PrinterUri(name_).c_str());
        static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                              "printer-is-accepting-jobs"};
        Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                             nullptr, kWanted);
        return request;
      },
      table);
  Failure result = gone;  // not answering, or answering no more
  if (response && Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    result = code::kDeviceUnavailable;  // not there, or not ours to print on
  } else if (response && !following) {
    // Before the spooler has the job, only whether it takes one counts: the
    // printer's reasons may be left over from a job long gone.
    ipp_attribute_t* accepting =
        Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    result = accepting && !Cups().ippGetBoolean(accepting, 0) ? code::kDeviceUnavailable
                                                              : Failure::kNone;
    // Faults shown before the job are not its own: a backend killed with a
    // cancelled job leaves its last report behind. Until they clear they do
    // not count against the job; one reported again after that does.
    before_job_.clear();
    ipp_attribute_t* reasons =
        Cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < Cups().ippGetCount(reasons); ++i) {
      const char* reason = Cups().ippGetString(reasons, i, nullptr);
      if (QueueReasonCode(reason) != Failure::kNone) before_job_.emplace_back(reason);
    }
  } else if (response) {
    // The job is the spooler's: whether the queue takes more no longer matters.
    ipp_attribute_t* state = Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* reasons =
        Cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    Failure fault = Failure::kNone;
    std::vector<std::string> still;
    for (int i = 0; reasons && i < Cups().ippGetCount(reasons); ++i) {
      const std::string reason = Cups().ippGetString(reasons, i, nullptr);
      const Failure c = QueueReasonCode(reason);
      if (c == Failure::kNone) continue;
      if (std::find(before_job_.begin(), before_job_.end(), reason) != before_job_.end()) {
        still.push_back(reason);
        continue;
      }
      if (fault != code::kOutOfPaper) fault = c;  // out of paper says most
    }
    before_job_ = std::move(still);
    result = fault;
    if (fault == Failure::kNone && state && Cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
      result = code::kDeviceFault;
  }
  if (response) Cups().ippDelete(response);
  // A document that cannot become a job is lost now, not written on into a
  // connection that is dead or a request that will be refused.
  if (streaming_ && (result == code::kDeviceTimeout || result == code::kDeviceUnavailable))
    DropJobConnection();
  last_code_ = Number(result);
  asked_at_ = sys::Current().Now();
  return result;
}

QueueFacts AskQueueFacts(const std::string& name) {
  QueueFacts facts;
  auto answer_by = sys::Current().Now() + kAnswerTime;
  http_t* http = Connect(&answer_by);
  if (!http) return facts;
  ScopeExit close([http] { Cups().httpClose(http); });
  ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(name).c_str());
  // An IPP Everywhere queue and one with a PPD both name their make and model.
  static const char* const kWanted[] = {"printer-make-and-model", "media-supported",
                                        "media-col-database"};
  Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                       nullptr, kWanted);
  ipp_t* response = Cups().cupsDoRequest(http, request, "/");
  if (!response) return facts;
  ScopeExit free([response] { Cups().ippDelete(response); });
  if (Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) return facts;
  facts.answered = true;
  ipp_attribute_t* model =
      Cups().ippFindAttribute(response, "printer-make-and-model", IPP_TAG_TEXT);
  const char* model_text = model ? Cups().ippGetString(model, 0, nullptr) : nullptr;
  facts.has_driver = model_text && std::string_view(model_text) != "Local Raw Printer";
  // The media by name, their sizes from the names (a queue with a PPD names
  // its sizes so), their margins from the database entry of the same size.
  ipp_attribute_t* names = Cups().ippFindAttribute(response, "media-supported", IPP_TAG_ZERO);
  for (int i = 0; names && i < Cups().ippGetCount(names); ++i) {
    const char* n = Cups().ippGetString(names, i, nullptr);
    if (!n) continue;
    if (auto m = MediaFromName(n); m && !std::string_view(n).starts_with("custom_m"))
      facts.media.push_back(*m);
  }
  ipp_attribute_t* db =
      Cups().ippFindAttribute(response, "media-col-database", IPP_TAG_BEGIN_COLLECTION);
  constexpr double kPoints = 72 / 2540.0;  // IPP sizes are in hundredths of a millimetre
  auto value = [](ipp_t* col, const char* attr) {
    ipp_attribute_t* a = Cups().ippFindAttribute(col, attr, IPP_TAG_INTEGER);
    return a ? Cups().ippGetInteger(a, 0) : 0;
  };
  for (int i = 0; db && i < Cups().ippGetCount(db); ++i) {
    ipp_t* col = Cups().ippGetCollection(db, i);
    ipp_attribute_t* size = Cups().ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* dims = size ? Cups().ippGetCollection(size, 0) : nullptr;
    if (!dims) continue;
    const double w = value(dims, "x-dimension") * kPoints, h = value(dims, "y-dimension") * kPoints;
    for (Media& m : facts.media) {
      if (std::abs(m.width - w) > 0.5 || std::abs(m.height - h) > 0.5) continue;
      m.left = value(col, "media-left-margin") * kPoints;
      m.bottom = value(col, "media-bottom-margin") * kPoints;
      m.right = value(col, "media-right-margin") * kPoints;
      m.top = value(col, "media-top-margin") * kPoints;
    }
  }
  return facts;
}

Failure CupsQueue::Open(const PortTarget& target, const PortTable& table) {
  Close();
  if (!target.IsQueue()) return code::kDeviceUnavailable;
  name_ = target.name;
  if (AskPrinter(false, table) == code::kDeviceUnavailable) {
    Close();
    return code::kDeviceUnavailable;
  }
  open_ = true;
  return Failure::kNone;
}

Failure CupsQueue::StatusCode(const PortTable& table) {
  if (!open_) return code::kDeviceUnavailable;
  if (last_code_ == 0 && sys::Current().Now() - asked_at_ < kStatusAge) return Failure::kNone;
  return AskPrinter(false, table);
}

// The thread that writes a document's pieces into its request, in order. The
// program waits for it only when it has kDepth pieces to write (the spooler
// takes them slower than they are made) and at the document's end; a write
// that fails loses the document, and the pieces after it are not written.
struct CupsQueue::Streamer {
  static constexpr std::size_t kDepth = 4;

  Streamer(http_t* http, std::chrono::steady_clock::time_point* until)
      : http_(http), until_(until), thread_([this] { Run(); }) {}
  // Stops after the write under way; pieces not written yet are not.
  ~Streamer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      pieces_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }
  Streamer(const Streamer&) = delete;
  Streamer& operator=(const Streamer&) = delete;

  // Queues the piece (its string is left empty, for the next); false when a
  // write failed.
  bool Put(std::string& piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || pieces_.size() < kDepth; });
    if (failed_) return false;
    std::string next = spare_.empty() ? std::string() : std::move(spare_.back());
    if (!spare_.empty()) spare_.pop_back();
    pieces_.push_back(std::exchange(piece, std::move(next)));
    piece.clear();
    changed_.notify_all();
    return true;
  }
  // Waits until every piece is written; false when a write failed.
  bool Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || (pieces_.empty() && !busy_); });
    return !failed_;
  }
  bool Failed() {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !pieces_.empty(); });
      if (pieces_.empty()) return;  // stopped
      std::string piece = std::move(pieces_.front());
      pieces_.pop_front();
      busy_ = true;
      lock.unlock();
      *until_ = sys::Current().Now() + kAnswerTime;
      const bool ok =
          Cups().cupsWriteRequestData(http_, piece.data(), piece.size()) == HTTP_STATUS_CONTINUE;
      lock.lock();
      busy_ = false;
      if (!ok) {
        failed_ = true;
        pieces_.clear();
      }
      spare_.push_back(std::move(piece));
      changed_.notify_all();
    }
  }

  http_t* const http_;
  std::chrono::steady_clock::time_point* const until_;  // the write's time to answer
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;  // written pieces, their room used again
  bool busy_ = false;               // a piece is being written
  bool failed_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

CupsQueue::CupsQueue() = default;
CupsQueue::~CupsQueue() { Close(); }

bool CupsQueue::Stream(std::string_view bytes) {
  if (!streamer_) streamer_ = std::make_unique<Streamer>(job_http_, &job_answer_by_);
  while (!bytes.empty()) {
    const std::size_t n = std::min(kPiece - piece_.size(), bytes.size());
    piece_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (piece_.size() == kPiece && !streamer_->Put(piece_)) return false;
  }
  return !streamer_->Failed();
}

bool CupsQueue::StopStreaming() {
  if (!streamer_) return true;
  const bool ok = (piece_.empty() || streamer_->Put(piece_)) && streamer_->Drain();
  streamer_.reset();
  piece_.clear();
  return ok;
}

Failure CupsQueue::StartJob(const PortTable& table) {
  (void)table;
  job_answer_by_ = sys::Current().Now() + kAnswerTime;
  if (!job_http_) job_http_ = Connect(&job_answer_by_);
  if (!job_http_) return code::kDeviceUnavailable;
  // One Print-Job request with the document streamed in it: the spooler makes
  // the job only once the request is whole, so a program that ends half way
  // (a signal, a kill) or a server that goes away leaves no job behind.
  std::string title = title_.empty() ? "tagger" : title_;
  ipp_t* request = Cups().ippNewRequest(IPP_OP_PRINT_JOB);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(name_).c_str());
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      Cups().cupsUser());
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                      format_.empty() ? CUPS_FORMAT_RAW : format_.c_str());
  if (!media_.empty())
    Cups().ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media_.c_str());
  resource_ = "/printers/" + name_;
  http_status_t status =
      Cups().cupsSendRequest(job_http_, request, resource_.c_str(), CUPS_LENGTH_VARIABLE);
  Cups().ippDelete(request);
  if (status != HTTP_STATUS_CONTINUE) {
    DropJobConnection();
    return code::kDeviceUnavailable;
  }
  job_id_ = 0;
  streaming_ = true;
  in_document_ = 0;
  following_ = false;
  if (lost_) {
    // The document lost before goes first: the action's job is whole again.
    lost_ = false;
    for (std::size_t at = 0; at < kept_.size(); at += kPiece) {
      if (!Send(std::string_view(kept_).substr(at, kPiece))) {
        DropJobConnection();
        return code::kDeviceTimeout;
      }
      in_document_ += std::min(kPiece, kept_.size() - at);
    }
  }
  return Failure::kNone;
}

bool CupsQueue::Send(std::string_view bytes) {
  if (!StopStreaming()) return false;
  job_answer_by_ = sys::Current().Now() + kAnswerTime;
  return Cups().cupsWriteRequestData(job_http_, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
}

Failure CupsQueue::KeepRest(std::string_view bytes, std::size_t* sent, Failure c) {
  if (!lost_) return c;
  if (keeping_ && kept_.size() + (bytes.size() - *sent) <= kKeepLimit) {
    // Taken for the new document: nothing of the action is skipped.
    kept_.append(bytes.substr(*sent));
    *sent = bytes.size();
  } else {
    // Too large to keep: the job is lost whole, and said to be.
    dropped_ += kept_.size();
    lost_ = false;
    StopKeeping();
  }
  return c;
}

void CupsQueue::StopKeeping() {
  keeping_ = false;
  std::string().swap(kept_);
}

Failure CupsQueue::Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                         bool check_status) {
  if (!open_) return code::kBadFileNumber;
  if (Failure status = check_status ? StatusCode(table) : Failure::kNone; status != Failure::kNone)
    return KeepRest(bytes, sent, status);
  if (*sent >= bytes.size()) return Failure::kNone;
  if (!streaming_)
    if (Failure c = StartJob(table); c != Failure::kNone) return KeepRest(bytes, sent, c);
  while (*sent < bytes.size()) {
    std::size_t n = std::min(kPiece, bytes.size() - *sent);
    // A batch run's bytes, not kept, are streamed: the spooler takes them
    // while the program goes on.
    if (!(streams_ && !keeping_ ? Stream(bytes.substr(*sent, n)) : Send(bytes.substr(*sent, n)))) {
      // The server went away with the job half written; it drops such a job.
      DropJobConnection();
      return KeepRest(bytes, sent, code::kDeviceTimeout);
    }
    if (keeping_) {
      if (kept_.size() + n <= kKeepLimit)
        kept_.append(bytes.substr(*sent, n));
      else
        StopKeeping();
    }
    *sent += n;
    in_document_ += n;
  }
  return Failure::kNone;
}

std::size_t CupsQueue::WriteNow(std::string_view bytes) {
  // Only into a document already open: a job is not begun for what is owed to
  // the stock when the program ends.
  if (!streaming_ || bytes.empty()) return 0;
  if (!Send(bytes)) {
    DropJobConnection();
    return 0;
  }
  if (keeping_) kept_.append(bytes);
  in_document_ += bytes.size();
  return bytes.size();
}

Failure CupsQueue::FinishDocument() {
  const bool streamed = StopStreaming();
  job_answer_by_ = sys::Current().Now() + kAnswerTime;
  ipp_t* response = streamed ? Cups().cupsGetResponse(job_http_, resource_.c_str()) : nullptr;
  Failure result = code::kDeviceTimeout;  // no answer: the server went away
  if (response) {
    ipp_attribute_t* id = Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    if (Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE || !id) {
      result = code::kDeviceUnavailable;  // refused (the queue deleted or rejecting meanwhile)
    } else {
      job_id_ = Cups().ippGetInteger(id, 0);
      following_ = true;
      in_document_ = 0;  // the spooler has them
      kept_.clear();
      result = Failure::kNone;
    }
    Cups().ippDelete(response);
  }
  if (result != Failure::kNone)
    DropJobConnection();  // the document is lost
  else
    streaming_ = false;
  return result;
}

void CupsQueue::DropJobConnection() {
  streamer_.reset();  // nothing more goes into the lost document
  piece_.clear();
  if (job_http_) Cups().httpClose(job_http_);
  job_http_ = nullptr;
  const bool open_document = std::exchange(streaming_, false);
  // The spooler makes no job of a request it did not get whole: kept, it goes
  // again in the next document; else none of the job is printed.
  const std::size_t lost = std::exchange(in_document_, 0);
  if (!open_document) return;
  if (keeping_)
    lost_ = true;
  else
    dropped_ += lost;
}

void CupsQueue::SetDocument(std::string format, std::string media) {
  format_ = std::move(format);
  media_ = std::move(media);
}

void CupsQueue::LoseDocument() {
  keeping_ = false;  // what the document held is dropped, not kept to go again
  DropJobConnection();
  lost_ = false;
  keeping_ = true;
  streams_ = false;
  std::string().swap(kept_);
}

void CupsQueue::BeginJob(std::string_view title) {
  AbandonJob();
  title_ = std::string(title);
  following_ = false;
}

bool CupsQueue::AskJob(const PortTable& table, int* state) {
  ipp_t* response = Ask(
      [this] {
        ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, name_, job_id_);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                            nullptr, "job-state");
        return request;
      },
      table);
  if (!response) return false;
  ipp_attribute_t* attr = Cups().ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  const bool known = Cups().ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  *state = known && attr ? Cups().ippGetInteger(attr, 0) : 0;
  Cups().ippDelete(response);
  return true;
}

Failure CupsQueue::EndJob(const PortTable& table) {
  if (streaming_)
    if (Failure c = FinishDocument(); c != Failure::kNone) return c;
  if (lost_) {
    // A document lost with the server goes again, whole, as a new one.
    if (Failure c = StartJob(table); c != Failure::kNone) return c;
    if (Failure c = FinishDocument(); c != Failure::kNone) return c;
  }
  title_.clear();
  keeping_ = true;
  streams_ = false;
  std::string().swap(kept_);
  if (!following_) return Failure::kNone;
  sys::Calls& calls = sys::Current();
  const auto since = calls.Now();
  const Millis show_after = std::min<Millis>(kShowWaiting, table.stall_timeout);
  bool shown = false;
  ScopeExit take_away([this, &shown] {
    if (shown) JobWaitOver();
  });
  bool waited = false;
  Millis pause = kFollowFirst;
  for (;;) {
    int state = 0;
    if (!AskJob(table, &state)) {
      // The spooler keeps the job and prints it when it is back.
      following_ = false;
      return code::kDeviceTimeout;
    }
    if (state == IPP_JSTATE_COMPLETED) {
      following_ = false;
      return Failure::kNone;
    }
    if (state == 0 || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      // Taken away from the queue (cancelled, the queue deleted): it is not
      // printed, and not sent again.
      following_ = false;
      return code::kDeviceUnavailable;
    }
    if (Failure fault = AskPrinter(true, table); fault != Failure::kNone) {
      // Still this job's: a retry follows it again once the fault is seen to.
      if (fault == code::kDeviceUnavailable) following_ = false;
      return fault;
    }
    // Pending, held or printing, and the printer at no fault: the job waits,
    // for as long as the user wants.
    if (!waited) BeforeWaitingNow();
    waited = true;
    const Millis waiting = std::chrono::duration_cast<Millis>(calls.Now() - since);
    if (ShowsJobWaits() && waiting >= show_after) {
      shown = true;
      const auto asked = calls.Now();
      if (JobWaits(pause)) {
        following_ = false;  // left to the spooler, which prints it
        return Failure::kNone;
      }
      // The spooler is not asked more often than every pause, however soon
      // the wait came back.
      const auto left = pause - std::chrono::duration_cast<Millis>(calls.Now() - asked);
      if (left > Millis(0)) std::this_thread::sleep_for(left);
    } else if (!ShowsJobWaits() && waiting >= table.stall_timeout) {
      following_ = false;  // no one to ask: left to the spooler
      return Failure::kNone;
    } else {
      std::this_thread::sleep_for(pause);
    }
    pause = std::min(pause * 2, kFollowEvery);
  }
}

PrinterSink::Taken CupsQueue::CancelWaitingJob(const PortTable& table) {
  if (!following_ || job_id_ <= 0) return Taken::kNoJob;
  following_ = false;
  int state = 0;
  if (!AskJob(table, &state)) return Taken::kNoJob;
  if (state == IPP_JSTATE_COMPLETED) return Taken::kPrinted;
  ipp_t* response = Ask(
      [this] {
        ipp_t* request = JobRequest(IPP_OP_CANCEL_JOB, name_, job_id_);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                            nullptr, Cups().cupsUser());
        return request;
      },
      table);
  if (!response) return Taken::kNoJob;
  const bool cancelled = Cups().ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  Cups().ippDelete(response);
  if (cancelled) return Taken::kCancelled;
  // Refused: it ended meanwhile, and a job that completed printed.
  return AskJob(table, &state) && state == IPP_JSTATE_COMPLETED ? Taken::kPrinted
                                                                : Taken::kCancelled;
}

void CupsQueue::AbandonJob() {
  if (streaming_) FinishDocument();
  // A lost document that no new one took is not printed.
  if (std::exchange(lost_, false)) dropped_ += kept_.size();
  keeping_ = true;
  streams_ = false;
  std::string().swap(kept_);
  following_ = false;
  title_.clear();
}

void CupsQueue::Close() {
  AbandonJob();
  DropJobConnection();
  if (status_http_) Cups().httpClose(status_http_);
  status_http_ = nullptr;
  open_ = false;
  last_code_ = -1;
}

}  // namespace tagger

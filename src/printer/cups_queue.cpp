// SPDX-License-Identifier: MIT
#include "printer/cups_queue.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <functional>
#include <thread>
#include <type_traits>

#include "base/failure.hpp"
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
        Find(lib.ippGetBoolean, "ippGetBoolean") && Find(lib.ippGetCount, "ippGetCount") &&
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

// A blocked write to a server that stopped reading gives up after the time-out
// given to httpSetTimeout.
int GiveUp(http_t*, void*) { return 0; }

int Seconds(Millis m) { return std::max(1, static_cast<int>((m.count() + 999) / 1000)); }

http_t* Connect(const PortTable& table) {
  if (!LoadCups()) return nullptr;  // no libcups: no server to reach
  http_t* http = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
                                     Cups().cupsEncryption(), 1,
                                     static_cast<int>(table.stall_timeout.count()), nullptr);
  if (http) Cups().httpSetTimeout(http, Seconds(table.stall_timeout), GiveUp, nullptr);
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

int QueueReasonCode(std::string_view reason) {
  if (reason.ends_with("-warning")) return 0;
  if (reason.starts_with("media-empty") || reason.starts_with("media-needed"))
    return code::kOutOfPaper;
  // Off-line, stopped, or any other error it reports (a jam, a cover open).
  if (reason.starts_with("offline") || reason == "paused" || reason.ends_with("-error"))
    return code::kDeviceFault;
  return 0;
}

ipp_t* CupsQueue::Ask(const std::function<ipp_t*()>& request, const PortTable& table) {
  if (!status_http_) status_http_ = Connect(table);
  if (!status_http_) return nullptr;
  ipp_t* response = Cups().cupsDoRequest(status_http_, request(), "/");
  if (!response) {
    // Not answering: the connection is made again next time.
    Cups().httpClose(status_http_);
    status_http_ = nullptr;
  }
  return response;
}

int CupsQueue::AskPrinter(bool in_job, const PortTable& table) {
  const int gone = in_job ? code::kDeviceTimeout : code::kDeviceUnavailable;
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
  if (!response) return gone;  // not answering, or answering no more
  int result = 0;
  if (Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    result = code::kDeviceUnavailable;  // not there, or not ours to print on
  } else {
    ipp_attribute_t* accepting =
        Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* state = Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* reasons =
        Cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    int fault = 0;
    for (int i = 0; reasons && i < Cups().ippGetCount(reasons); ++i) {
      int c = QueueReasonCode(Cups().ippGetString(reasons, i, nullptr));
      if (c != 0 && fault != code::kOutOfPaper) fault = c;  // out of paper says most
    }
    if (accepting && !Cups().ippGetBoolean(accepting, 0))
      result = code::kDeviceUnavailable;
    else if (fault)
      result = fault;
    else if (state && Cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
      result = code::kDeviceFault;
  }
  Cups().ippDelete(response);
  last_code_ = result;
  asked_at_ = sys::Current().Now();
  return result;
}

int CupsQueue::Open(const std::string& target, const PortTable& table) {
  Close();
  if (!target.starts_with(kQueuePrefix)) return code::kDeviceUnavailable;
  name_ = target.substr(kQueuePrefix.size());
  if (AskPrinter(false, table) == code::kDeviceUnavailable) {
    Close();
    return code::kDeviceUnavailable;
  }
  open_ = true;
  return 0;
}

int CupsQueue::StatusCode(const PortTable& table) {
  if (!open_) return code::kDeviceUnavailable;
  if (last_code_ == 0 && sys::Current().Now() - asked_at_ < kStatusAge) return 0;
  return AskPrinter(streaming_, table);
}

int CupsQueue::StartJob(const PortTable& table) {
  if (!job_http_) job_http_ = Connect(table);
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
                      CUPS_FORMAT_RAW);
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
  return 0;
}

int CupsQueue::Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                     bool check_status) {
  if (!open_) return code::kBadFileNumber;
  if (int status = check_status ? StatusCode(table) : 0) return status;
  if (*sent >= bytes.size()) return 0;
  if (!streaming_)
    if (int c = StartJob(table)) return c;
  while (*sent < bytes.size()) {
    std::size_t n = std::min(kPiece, bytes.size() - *sent);
    if (Cups().cupsWriteRequestData(job_http_, bytes.data() + *sent, n) != HTTP_STATUS_CONTINUE) {
      // The server went away with the job half written; it drops such a job.
      DropJobConnection();
      return code::kDeviceTimeout;
    }
    *sent += n;
    in_document_ += n;
  }
  return 0;
}

std::size_t CupsQueue::WriteNow(std::string_view bytes) {
  // Only into a document already open: a job is not begun for what is owed to
  // the stock when the program ends.
  if (!streaming_ || bytes.empty()) return 0;
  if (Cups().cupsWriteRequestData(job_http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    DropJobConnection();
    return 0;
  }
  in_document_ += bytes.size();
  return bytes.size();
}

int CupsQueue::FinishDocument() {
  streaming_ = false;
  ipp_t* response = Cups().cupsGetResponse(job_http_, resource_.c_str());
  int result = code::kDeviceTimeout;  // no answer: the server went away
  if (response) {
    ipp_attribute_t* id = Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    if (Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE || !id) {
      result = code::kDeviceUnavailable;  // refused (the queue deleted or rejecting meanwhile)
    } else {
      job_id_ = Cups().ippGetInteger(id, 0);
      following_ = true;
      in_document_ = 0;  // the spooler has them
      result = 0;
    }
    Cups().ippDelete(response);
  }
  if (result) DropJobConnection();
  return result;
}

void CupsQueue::DropJobConnection() {
  if (job_http_) Cups().httpClose(job_http_);
  job_http_ = nullptr;
  streaming_ = false;
  // The spooler makes no job of a request it did not get whole.
  dropped_ += std::exchange(in_document_, 0);
}

void CupsQueue::BeginJob(std::string_view title) {
  AbandonJob();
  title_ = std::string(title);
  following_ = false;
}

int CupsQueue::EndJob(const PortTable& table) {
  if (streaming_)
    if (int c = FinishDocument()) return c;
  title_.clear();
  if (!following_) return 0;
  sys::Calls& calls = sys::Current();
  auto since = calls.Now();
  int last_state = 0;
  bool waited = false;
  Millis pause = kFollowFirst;
  for (;;) {
    ipp_t* response = Ask(
        [this] {
          ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, name_, job_id_);
          Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                              nullptr, "job-state");
          return request;
        },
        table);
    if (!response) {
      following_ = false;
      return code::kDeviceTimeout;
    }
    ipp_attribute_t* attr = Cups().ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    int state = attr ? Cups().ippGetInteger(attr, 0) : 0;
    bool known = Cups().ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    Cups().ippDelete(response);
    if (known && state == IPP_JSTATE_COMPLETED) {
      following_ = false;
      return 0;
    }
    if (!known || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      // Taken away from the queue (cancelled, the queue deleted): it is not
      // printed, and not sent again.
      following_ = false;
      return code::kDeviceUnavailable;
    }
    if (int fault = AskPrinter(false, table)) {
      // Still this job's: a retry follows it again once the fault is seen to.
      if (fault == code::kDeviceUnavailable) following_ = false;
      return fault;
    }
    if (state != last_state) {
      last_state = state;
      since = calls.Now();
    }
    if (calls.Now() - since >= table.stall_timeout) {
      following_ = false;  // the spooler keeps it and prints it when it can
      return code::kDeviceTimeout;
    }
    if (!waited) BeforeWaitingNow();
    waited = true;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kFollowEvery);
  }
}

void CupsQueue::CancelWaitingJob(const PortTable& table) {
  if (!following_ || job_id_ <= 0) return;
  following_ = false;
  // A job that ended meanwhile cannot be cancelled, and is not: it printed.
  ipp_t* response = Ask(
      [this] {
        ipp_t* request = JobRequest(IPP_OP_CANCEL_JOB, name_, job_id_);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                            nullptr, Cups().cupsUser());
        return request;
      },
      table);
  if (response) Cups().ippDelete(response);
}

void CupsQueue::AbandonJob() {
  if (streaming_) FinishDocument();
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

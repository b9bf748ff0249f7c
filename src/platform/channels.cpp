#include "platform/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/scope_exit.hpp"
#include "platform/sys_calls.hpp"
#include "platform/unique_fd.hpp"

namespace tagger {

// An open record file; its descriptor is closed with it.
struct Channels::File {
  UniqueFd fd;
  bool reading = false;
  std::optional<FieldReader> reader;
  std::string buffer;  // a line with the line end of a torn tail before it
  std::filesystem::path path;
};

int FileErrorCode(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return writing ? code::kDiskNotReady : code::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return code::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return code::kPermissionDenied;
    case ENOMEDIUM:
      return code::kDiskNotReady;
    case EIO:
      return code::kDiskMedia;
    case EBADF:
      return code::kBadFileNumber;
    default:
      return code::kDiskMedia;
  }
}

Channels::Channels(FailureSink& sink, PortTable ports, std::filesystem::path dir)
    : sink_(sink), ports_(std::move(ports)), dir_(std::move(dir)), session_files_(dir_) {
  // A printer FIFO whose reader goes away must give EPIPE, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
}

Channels::~Channels() = default;

template <typename Op>
void Channels::Attempt(Op op) {
  for (int retries = 0;; ++retries) {
    int c = op();
    if (c == 0) break;
    retries_ = retries;
    // Lines held back went out before this operation was asked for.
    if (!flushing_ && held_sent_ < held_.size()) FlushHeld();
    Resolution r;
    try {
      r = sink_.Fail(c, retries);
    } catch (...) {
      retries_ = 0;
      throw;
    }
    if (r == Resolution::kContinue) break;
  }
  retries_ = 0;
}

Channels::File* Channels::FileOn(int ch) const {
  if (ch == 1) return files_[0].get();
  if (ch == 3) return files_[1].get();
  return nullptr;
}

bool Channels::IsOpen(int ch) const {
  if (ch == 2) return port_.requested;
  return FileOn(ch) != nullptr;
}

static int Slot(int ch) {
  return ch == 1 ? 0 : ch == 3 ? 1 : -1;
}

// Opens a record file without blocking (a FIFO or a device standing in its
// place must not hang the program) and keeps it only when it is a regular file;
// -1 with errno set otherwise.
static int OpenRecordFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = sys::Current().Open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;  // not a record file: the disk message, or not found when reading
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void Channels::OpenAppend(int ch, std::string_view name) {
  std::string path = (dir_ / std::string(name)).string();
  Attempt([&] {
    if (Slot(ch) < 0) return code::kBadFileNumber;
    if (IsOpen(ch)) return code::kFileAlreadyOpen;
    // Read as well as append, so the last byte can be looked at before a line
    // is added; a file that may only be written is still appended to.
    int fd = OpenRecordFile(path, O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0 && errno == EACCES) fd = OpenRecordFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return FileErrorCode(errno, true);
    auto f = std::make_unique<File>();
    f->fd.reset(fd);
    f->path = path;
    files_[Slot(ch)] = std::move(f);
    return 0;
  });
}

void Channels::OpenRead(int ch, std::string_view name) {
  std::string path = (dir_ / std::string(name)).string();
  Attempt([&] {
    if (Slot(ch) < 0) return code::kBadFileNumber;
    if (IsOpen(ch)) return code::kFileAlreadyOpen;
    int fd = OpenRecordFile(path, O_RDONLY);
    if (fd < 0) return errno == EINVAL ? code::kFileNotFound : FileErrorCode(errno, false);
    auto f = std::make_unique<File>();
    f->fd.reset(fd);
    f->reading = true;
    f->reader.emplace([fd](char* buf, std::size_t cap) -> ssize_t {
      for (;;) {
        ssize_t n = ::read(fd, buf, cap);
        if (n >= 0) return n;
        if (errno != EINTR) return -errno;
      }
    });
    files_[Slot(ch)] = std::move(f);
    return 0;
  });
}

void Channels::AppendLine(int ch, std::string_view line) {
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || f->reading) return code::kBadFileNumber;
    struct stat st;
    if (::fstat(f->fd.get(), &st) != 0) return FileErrorCode(errno, true);
    off_t before = st.st_size;
    // A tail without its line end (a write cut short by a crash, a file written
    // by other means) is ended first, in the same write, so the new record
    // starts on a line of its own and later reads stay in step.
    std::string_view out = line;
    char last = '\n';
    if (before > 0 && ::pread(f->fd.get(), &last, 1, before - 1) == 1 && last != '\n') {
      f->buffer.assign("\r\n").append(line);
      out = f->buffer;
    }
    ssize_t n;
    do {
      n = sys::Current().Write(f->fd.get(), out.data(), out.size());
    } while (n < 0 && errno == EINTR);
    int err = n < 0 ? errno : 0;
    if (n >= 0 && static_cast<std::size_t>(n) != out.size())
      err = ENOSPC;  // short write: disk full
    bool synced = err != 0 || sys::Current().Fsync(f->fd.get()) == 0 || errno == EINVAL;
    if (err != 0 || !synced) {
      // Never leave part of a record behind: a retry writes the whole line again.
      if (n > 0 && ::ftruncate(f->fd.get(), before) != 0) return static_cast<int>(code::kDiskMedia);
      if (!synced) return static_cast<int>(code::kDiskMedia);
      return FileErrorCode(err, true);
    }
    last_appended_ = {f->path, before, static_cast<off_t>(out.size())};
    return 0;
  });
}

bool Channels::TakeBack(const Appended& a) {
  if (a.at < 0) return false;
  UniqueFd fd;
  do {
    fd.reset(::open(a.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  } while (!fd.valid() && errno == EINTR);
  if (!fd.valid()) return false;
  struct stat st;
  bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == a.at + a.size &&
            ::ftruncate(fd.get(), a.at) == 0 && ::fsync(fd.get()) == 0;
  if (ok) last_appended_ = {};
  return ok;
}

std::string Channels::ReadField(int ch) {
  std::string field;
  ReadField(ch, field);
  return field;
}

void Channels::ReadField(int ch, std::string& field) {
  // The usual case without the retry machinery: a batch run reads a field
  // millions of times.
  if (File* f = FileOn(ch); f && f->reading && !f->reader->Error()) {
    f->reader->ReadField(field);
    if (!f->reader->Error()) return;
  }
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || !f->reading) return code::kBadFileNumber;
    f->reader->ReadField(field);
    if (f->reader->Error()) return FileErrorCode(f->reader->Error(), false);
    return 0;
  });
}

bool Channels::Eof(int ch) {
  bool at_end = true;
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || !f->reading) return code::kBadFileNumber;
    at_end = f->reader->AtEnd();
    if (f->reader->Error()) return FileErrorCode(f->reader->Error(), false);
    return 0;
  });
  return at_end;
}

void Channels::OpenPort(std::string_view port) {
  bool checked = false;
  Attempt([&] {
    if (!checked) {
      if (port_.requested) return static_cast<int>(code::kFileAlreadyOpen);
      checked = true;
    }
    port_.requested = true;
    port_.name = std::string(port);
    ForgetOwedUnlessOn(port);
    return port_.device.Open(ports_.Resolve(port), ports_);
  });
}

void Channels::ForgetOwedUnlessOn(std::string_view port) {
  // Another printer has stock of its own.
  if (!owed_.empty() && ports_.Resolve(port) != owed_path_) owed_.clear();
}

void Channels::ReopenPort(std::string_view port) {
  if (port_.requested) return;
  port_.requested = true;
  port_.name = std::string(port);
  ForgetOwedUnlessOn(port);
  port_.device.Open(ports_.Resolve(port), ports_);  // else the next write tries again
}

namespace {

constexpr char kEsc = '\x1b';

// The place of a line's unsent rest: its mode-setting control bytes (ESC and
// the byte after it) and a line end. `after_esc` says an ESC went out just
// before the rest, so the rest's first byte completes it.
void AppendPlace(std::string& out, std::string_view rest, bool after_esc) {
  if (rest == "\n") {  // all but the line feed went out
    out += '\n';
    return;
  }
  std::size_t i = 0;
  if (after_esc && !rest.empty() && rest[0] != '\r') out += rest[i++];
  for (; i + 1 < rest.size(); ++i) {
    if (rest[i] == kEsc && rest[i + 1] != '\r') {
      out += rest[i];
      out += rest[++i];
    }
  }
  out += "\r\n";
}

}  // namespace

void Channels::BeginLabel(int lines, std::string_view last_line, long number) {
  CloseLabel();
  ++label_;
  label_number_ = number;
  label_lines_ = lines;
  label_placed_ = 0;
  label_last_line_ = std::string(last_line);
  label_owed_.clear();
  label_open_ = true;
}

void Channels::CloseLabel() {
  if (!label_open_) return;
  label_open_ = false;
  if (started_through_ >= label_) {
    owed_ += label_owed_;
    for (int i = label_placed_; i < label_lines_; ++i) {
      if (i == label_lines_ - 1) owed_ += label_last_line_;
      owed_ += "\r\n";
    }
  }
  label_owed_.clear();
}

void Channels::SettleLine(const std::string& line, std::size_t committed, std::size_t pending,
                          std::size_t sent) {
  if (label_open_ && sent > committed) started_through_ = std::max(started_through_, label_);
  if (sent >= line.size()) {
    owed_.clear();
    label_owed_.clear();
    return;
  }
  // Owed bytes of earlier labels that did not go out stay owed, first.
  std::string still = sent < committed ? line.substr(sent, committed - sent) : std::string();
  std::string mine;
  if (sent < pending)
    mine = line.substr(std::max(sent, committed), pending - std::max(sent, committed));
  const std::size_t from = std::max(sent, pending);
  AppendPlace(mine, std::string_view(line).substr(from), from > pending && line[from - 1] == kEsc);
  if (label_open_ ? started_through_ >= label_ : sent > committed) {
    owed_ = std::move(still) + mine;
    label_owed_.clear();
  } else if (label_open_) {
    owed_ = std::move(still);
    label_owed_ = std::move(mine);
  } else {
    // A line outside any label stands alone: none of it went out, so it
    // never took a place.
    owed_ = std::move(still);
  }
}

void Channels::PrintLine(std::string_view bytes) {
  if (label_open_) {
    ++label_placed_;
    if (discarding_ == label_) return;  // the run stopped before this label
  }
  int status = -1;  // asked already, when holding
  if (holding_ && !ports_.printer_status && port_.requested && port_.device.IsOpen() &&
      owed_.empty() && label_owed_.empty()) {
    status = port_.device.StatusCode(ports_);
    if (status == 0) {
      held_.append(bytes).append("\r\n");
      held_lines_.push_back({held_.size(), &sink_.InForce(), label_, label_number_});
      return;
    }
  }
  // A printer at fault, or owed bytes: what is held goes first, then this line.
  if (held_sent_ < held_.size()) FlushHeld();
  if (label_open_ && discarding_ == label_) return;
  std::string& line = line_;
  line.clear();
  const std::size_t committed = owed_.size();
  const std::size_t pending = committed + label_owed_.size();
  line.append(owed_).append(label_owed_).append(bytes).append("\r\n");
  std::size_t sent = 0;
  try {
    Attempt([&] {
      if (!port_.requested) return static_cast<int>(code::kBadFileNumber);
      if (!port_.device.IsOpen()) {
        // The device could not be opened before (or went away): try again, so a
        // printer plugged in later just works. Failing, it is unavailable.
        if (int c = port_.device.Open(ports_.Resolve(port_.name), ports_)) return c;
      }
      if (status > 0) {
        const int known = status;
        status = -1;
        return known;
      }
      return port_.device.Write(line, &sent, ports_);
    });
  } catch (...) {
    SettleLine(line, committed, pending, sent);
    throw;
  }
  SettleLine(line, committed, pending, sent);
}

// How much a file or FIFO is given at once.
constexpr std::size_t kHoldBytes = std::size_t{64} * 1024;

void Channels::HoldOutput() {
  StopHolding();
  holding_ = true;
  held_.reserve(kHoldBytes + 4096);
  held_lines_.reserve(kHoldBytes / 16);
}

void Channels::StopHolding() {
  holding_ = false;
  DropHeld();
}

void Channels::EndOfLabel() {
  CloseLabel();
  if (!holding_ || flushing_) return;
  using Kind = PortDevice::Kind;
  const bool fast = port_.device.kind() == Kind::kFile || port_.device.kind() == Kind::kFifo;
  if (!fast || held_.size() - held_sent_ >= kHoldBytes) FlushHeld();
}

void Channels::DropHeld() {
  if (held_sent_ < held_.size()) {
    std::size_t i = 0;
    while (held_lines_[i].end <= held_sent_) ++i;
    const long label = held_lines_[i].label;
    if (started_through_ >= label) {
      // The label met part way keeps its lines' places.
      const std::size_t start = i > 0 ? held_lines_[i - 1].end : 0;
      const std::size_t from = std::max(start, held_sent_);
      AppendPlace(owed_, std::string_view(held_).substr(from, held_lines_[i].end - from),
                  from > start && held_[from - 1] == kEsc);
      for (++i; i < held_lines_.size() && held_lines_[i].label == label; ++i) {
        const std::size_t b = held_lines_[i - 1].end;
        AppendPlace(owed_, std::string_view(held_).substr(b, held_lines_[i].end - b), false);
      }
    }
  }
  held_.clear();
  held_lines_.clear();
  held_sent_ = 0;
}

void Channels::FlushHeld() {
  if (flushing_) return;
  flushing_ = true;
  // However the flush ends, nothing stays held: lines after one whose failure
  // abandoned the run are never sent, and what the label met part way owes
  // is owed.
  ScopeExit done([this] {
    flushing_ = false;
    DropHeld();
  });
  std::size_t line = 0;
  // Labels some byte of which went out.
  auto note_sent = [&] {
    if (held_sent_ == 0) return;
    while (held_lines_[line].end < held_sent_) ++line;
    started_through_ = std::max(started_through_, held_lines_[line].label);
  };
  for (int retries = 0; held_sent_ < held_.size();) {
    int c = 0;
    if (!port_.requested) {
      c = code::kBadFileNumber;
    } else if (!port_.device.IsOpen()) {
      c = port_.device.Open(ports_.Resolve(port_.name), ports_);
    }
    if (c == 0) {
      c = port_.device.Write(held_, &held_sent_, ports_, /*check_status=*/false);
      note_sent();
      if (c == 0) break;
    }
    while (held_lines_[line].end <= held_sent_) ++line;
    const HeldLine failed = held_lines_[line];
    if (before_held_failure_) before_held_failure_(failed.number);
    retries_ = retries;
    end_run_ = false;
    Resolution r;
    try {
      r = failed.sink->Fail(c, retries);
    } catch (...) {
      retries_ = 0;
      throw;
    }
    retries_ = 0;
    if (r == Resolution::kContinue) {
      // The rest of the failing line is skipped; its place is kept.
      const std::size_t start = line > 0 ? held_lines_[line - 1].end : 0;
      std::string place;
      AppendPlace(place, std::string_view(held_).substr(held_sent_, failed.end - held_sent_),
                  held_sent_ > start && held_[held_sent_ - 1] == kEsc);
      held_.replace(held_sent_, failed.end - held_sent_, place);
      const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(place.size()) -
                                   static_cast<std::ptrdiff_t>(failed.end - held_sent_);
      for (std::size_t i = line; i < held_lines_.size(); ++i) held_lines_[i].end += shift;
      retries = 0;
    } else {
      ++retries;
    }
    if (end_run_) {
      // The run was stopped (EndRunAfterLabel): the label in progress is
      // finished, and nothing of a later label goes out.
      end_run_ = false;
      std::size_t keep = held_lines_[line].end;
      std::size_t n = line;
      while (n < held_lines_.size() && held_lines_[n].label == failed.label)
        keep = held_lines_[n++].end;
      held_.resize(std::max(keep, held_sent_));
      held_lines_.resize(n);
      if (label_open_ && label_ > failed.label) discarding_ = label_;
    }
  }
}

void Channels::Close(int ch) {
  if (ch == 2) {
    // What the stock is owed goes now if the printer takes it at once (the
    // program may be ending); the rest stays owed to this device only.
    if (!owed_.empty() && port_.device.IsOpen()) owed_.erase(0, port_.device.WriteNow(owed_));
    if (port_.requested) owed_path_ = ports_.Resolve(port_.name);
    port_.device.Close();
    port_.requested = false;
    port_.name.clear();
    return;
  }
  int s = Slot(ch);
  if (s >= 0) files_[s].reset();
}

void Channels::CloseAll() {
  Close(1);
  Close(2);
  Close(3);
}

void Channels::DeleteTmpFiles() {
  Attempt([&] { return session_files_.DeleteAll(); });
}

}  // namespace tagger

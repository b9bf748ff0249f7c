// SPDX-License-Identifier: MIT
// The reading of the ports file: each line's port and target, with the
// reason for any line that cannot be taken.
#include "printer/port_map.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "printer/cups_queue.hpp"
#include "printer/page_stock.hpp"

namespace tagger {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
  std::size_t start = s.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(kBlanks) - start + 1);
}

// "LPT1", "lpt1" or "LPT1:" to "LPT1:"; "" for anything else.
std::string PortName(std::string_view word) {
  std::string name;
  for (char c : word) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name.empty() || name.back() != ':') name += ':';
  for (Port p : kPorts)
    if (name == std::string(PortSpelling(p)) + ":") return name;
  return "";
}

// The names of the control bytes, as a refusal says them.
constexpr std::array<std::string_view, 32> kControlNames{
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: '#' starts one at the start of the line or
// after a blank; elsewhere it is part of a name or path ("labels#2.prn").
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

// The first control byte of `text` (a tab is a blank), as its name; "" for none.
std::string ControlByteIn(std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\t') continue;
    if (c < 0x20) return std::string(kControlNames[c]);
    if (c == 0x7f) return "DEL";
  }
  return "";
}

// A queue name as the spooler takes it: printable, without blanks, '/' or '#'.
bool IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7f || c == '/' || c == '#') return false;
  return true;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string s;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      s += "\\x";
      s += kHex[c >> 4];
      s += kHex[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

PortMap ParsePortMap(std::string_view text, std::string_view file, std::string_view home) {
  PortMap map;
  map.file = std::string(file);
  std::map<std::string, int, std::less<>> named_on;
  int number = 0;
  auto refuse = [&](const std::string& fault) {
    map.targets.clear();
    map.lines.clear();
    map.error = ShownText(file) + ":" + std::to_string(number) + ": " + fault;
    return map;
  };
  // An editor's byte-order mark is invisible; the first port name would be
  // refused as unknown for it.
  if (text.starts_with("\xef\xbb\xbf")) {
    number = 1;
    return refuse("a byte-order mark (U+FEFF) starts the file; save it as plain text");
  }
  while (!text.empty()) {
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // a CR LF line end
    line = Trim(WithoutComment(line));
    if (line.empty()) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty() ||
        Trim(line.substr(eq + 1)).empty())
      return refuse("not PORT = TARGET: '" + ShownText(line) + "'");
    std::string_view word = Trim(line.substr(0, eq));
    std::string_view target = Trim(line.substr(eq + 1));
    std::string port = PortName(word);
    if (port.empty())
      return refuse("unknown port '" + ShownText(word) + "' (LPT1, LPT2, COM1 or COM2)");
    port.pop_back();  // as the messages name it
    if (auto it = named_on.find(port); it != named_on.end())
      return refuse(port + " is named twice (first on line " + std::to_string(it->second) + ")");
    named_on[port] = number;
    // The same rule for every target: no control byte (a NUL would cut the
    // path the device is opened on); blanks inside a path are part of it.
    if (std::string byte = ControlByteIn(target); !byte.empty())
      return refuse("'" + ShownText(target) + "' holds the control byte " + byte);
    std::string resolved(target);
    if (target.starts_with(kQueuePrefix)) {
      const PortTarget queue = PortTarget::Parse(target);
      if (!IsQueueName(queue.name))
        return refuse("'" + ShownText(target) + "' is not a queue name");
      std::string why;
      ParseQueueWords(queue.words, &why);
      if (!why.empty()) return refuse("'" + ShownText(target) + "': " + ShownText(why));
    } else if (target.starts_with("~/")) {
      if (home.empty()) return refuse("'" + ShownText(target) + "': HOME is not set");
      resolved = std::string(home) + std::string(target.substr(1));
    } else if (!target.starts_with('/')) {
      return refuse("'" + ShownText(target) + "' is not cups:QUEUE, /PATH or ~/PATH");
    }
    map.targets[port + ":"] = resolved;
    map.lines[port + ":"] = number;
  }
  return map;
}

PortMap LoadPortMap(const Getenv& env) {
  auto get = [&env](const char* name) -> std::string {
    const char* v = env(name);
    return v ? v : "";
  };
  std::string home = get("HOME");
  std::string file = get("TAGGER_PORTS");
  bool named = !file.empty();
  if (!named) {
    std::string config = get("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {  // a relative one is to be ignored
      if (home.empty()) return {};
      config = home + "/.config";
    }
    file = config + "/tagger/ports";
  }
  PortMap refused;
  refused.file = file;
  int fd = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && !named) return {};
    refused.error = ShownText(file) + ": " + std::strerror(errno);
    return refused;
  }
  std::string text;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refused.error = ShownText(file) + ": not a regular file";
    return refused;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      refused.error = ShownText(file) + ": " + std::strerror(errno);
      ::close(fd);
      return refused;
    }
  }
  ::close(fd);
  PortMap map = ParsePortMap(text, file, home);
  CheckQueueMedia(map, AskQueueFacts);
  return map;
}

void CheckQueueMedia(PortMap& map, const std::function<QueueFacts(const std::string&)>& ask) {
  if (!map.error.empty()) return;
  for (const auto& [port, text] : map.targets) {
    const PortTarget target = PortTarget::Parse(text);
    if (!target.IsQueue()) continue;
    std::string why;
    const QueueWords words = ParseQueueWords(target.words, &why);
    if (words.media.empty()) continue;
    const QueueFacts facts = ask(target.name);
    if (!facts.answered || FindMedia(facts.media, words.media)) continue;
    const auto line = map.lines.find(port);
    map.error = ShownText(map.file) + ":" +
                std::to_string(line == map.lines.end() ? 0 : line->second) + ": the queue " +
                ShownText(target.name) + " has no media '" + ShownText(words.media) +
                "'; it offers " + ShownText(OfferedText(facts.media));
    map.targets.clear();
    map.lines.clear();
    return;
  }
}

void ApplyPortMap(PortTable& table, const PortMap& map) {
  for (Port port : kPorts) {
    auto it = map.targets.find(std::string(PortSpelling(port)) + ":");
    if (it != map.targets.end()) table.devices[port] = {it->second};
  }
}

}  // namespace tagger

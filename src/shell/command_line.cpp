// What `tagger --help` and `tagger --version` print, and the refusal of any
// other argument. The help reads the ports' devices from the program's own
// port table and the file names from the record definitions, so it cannot
// drift from what the program does.
#include "shell/command_line.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "labels/record.hpp"
#include "printer/ports.hpp"
#include "tagger_version.hpp"

namespace tagger {
namespace {

std::string HelpText() {
  std::string t = "tagger " + std::string(kVersion) +
                  " (Pinewood Tag Composer): composes adhesive labels (address,\n"
                  "freestyle, software diskette, video cassette), keeps them in record files "
                  "and\n"
                  "prints them on a line printer. It runs full-screen on the terminal it is\n"
                  "started in, which must be at least 80 x 25.\n"
                  "\n"
                  "Usage: tagger             starts the program; it takes no arguments\n"
                  "       tagger --help      prints this text\n"
                  "       tagger --version   prints the name and version\n"
                  "\n"
                  "Files: the working directory, the one it is started in, holds a master file\n"
                  "and a session file for each kind of label:\n";
  for (Kind kind :
       {Kind::kPersonal, Kind::kBusiness, Kind::kFreestyle, Kind::kSoftware, Kind::kVideo}) {
    std::string name(Info(kind).master);
    t += "  " + name + std::string(14 - name.size(), ' ') + std::string(Info(kind).session) + "\n";
  }
  t += "\"Kill Temp File?\" Yes on leaving deletes every *.TMP file in that directory.\n"
       "\n"
       "Printer ports: the first device that exists is used.\n";
  const PortTable ports = PortTable::Linux();
  for (Port port : kPorts) {
    auto it = ports.devices.find(port);
    if (it == ports.devices.end()) continue;
    t += "  " + std::string(PortSpelling(port)) + "  ";
    for (std::size_t i = 0; i < it->second.size(); ++i)
      t += (i == 0 ? "" : ", else ") + it->second[i];
    t += "\n";
  }
  t += "A serial device that is the system console is never opened.\n"
       "\n"
       "See tagger(1), \"man tagger\", for the keys, the messages and the record format.\n";
  return t;
}

// The argument as one line of text: control bytes are shown as \xHH, so the
// message cannot break the line or send escape sequences to the terminal.
std::string Shown(std::string_view arg) {
  std::string s;
  for (unsigned char c : arg) {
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

// Writes the whole text and flushes; a full disk or a closed pipe is reported,
// not taken for success.
int Print(const std::string& text, std::FILE* out, std::FILE* err) {
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fflush(out) == 0 && ok;
  if (ok) return 0;
  int e = errno;
  std::fprintf(err, "tagger: cannot write to standard output: %s\n",
               e ? std::strerror(e) : "write error");
  return 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<const char* const> args, std::FILE* out,
                                     std::FILE* err) {
  if (args.size() <= 1) return std::nullopt;
  // Every argument is checked first: `tagger --help x` refuses x.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg != "--help" && arg != "--version") {
      std::fprintf(err, "tagger: unknown argument '%s'; it takes none (see tagger --help)\n",
                   Shown(arg).c_str());
      return 2;
    }
  }
  if (std::string_view(args[1]) == "--help") return Print(HelpText(), out, err);
  return Print("tagger (Pinewood Tag Composer) " + std::string(kVersion) + "\n", out, err);
}

}  // namespace tagger

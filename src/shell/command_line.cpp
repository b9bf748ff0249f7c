// SPDX-License-Identifier: MIT
// What `tagger --help` and `tagger --version` print, and the refusal of any
// other argument. The help reads the ports' devices from the program's own
// port table and the file names from the record definitions, so it cannot
// drift from what the program does.
#include "shell/command_line.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "base/words.hpp"
#include "core/kinds.hpp"
#include "core/label_size.hpp"
#include "labels/record.hpp"
#include "printer/cups_queue.hpp"
#include "printer/page_queue.hpp"
#include "printer/page_stock.hpp"
#include "printer/port_map.hpp"
#include "printer/ports.hpp"
#include "printer/sheet_templates.hpp"
#include "tagger_version.hpp"

namespace tagger {
namespace {

// What a queue gets, as the help says it: raw bytes, pages on the media each
// label size takes, or sheets; the scheduler is asked for a queue whose words
// leave it to the queue.
std::string QueueGets(const PortTarget& target, const PortTable& table) {
  std::string why;
  const QueueWords words = ParseQueueWords(target.words, &why);
  if (words.mode == QueueWords::Mode::kRaw) return "raw";
  const bool proof = !ProofProgram().empty();
  const std::string needs = proof ? "" : "; " + std::string(kNeedsProof);
  if (words.sheet) return "sheet " + std::string(words.sheet->name) + needs;
  if (!words.media.empty()) return "pages on " + words.media + needs;
  // Asked once here: a scheduler that does not answer costs --help a second.
  const QueueFacts facts = AskQueueFacts(target.name);
  if (!facts.answered)
    return words.WantsPages() ? "pages" + needs : "raw or pages, as the queue says once it answers";
  if (!facts.has_driver && !words.WantsPages()) return "raw (no driver)";
  std::vector<std::string> on;
  for (const LabelPage& page : table.label_pages) {
    const Media* m = ChooseMedia(facts.media, page.width, page.height);
    on.push_back(page.word + " on " + (m ? ShortName(*m) : std::string("a page of its size")));
  }
  return "pages: " + Listed(on, "and") + needs;
}

std::string HelpText(const PortMap& map) {
  // The opening paragraph, its kinds from the kind table, in lines of at most
  // 79 characters.
  std::string descriptions;
  for (const std::string& d : KindDescriptions())
    descriptions += (descriptions.empty() ? "" : ", ") + d;
  std::string t =
      Wrapped("tagger " + std::string(kVersion) +
                  " (Pinewood Tag Composer): composes adhesive labels (" + descriptions +
                  "), keeps them in record files and prints them on a line printer. "
                  "It runs full-screen on the terminal it is started in, which must "
                  "be at least 80 x 25.",
              79) +
      "\n\n"
      "Usage: tagger                 starts the program; it takes no arguments\n"
      "       tagger -h, --help      prints this text\n"
      "       tagger -V, --version   prints the name and version\n"
      "\n"
      "Files: the working directory, the one it is started in, holds a master file\n"
      "and a session file for each kind of label:\n";
  // In the order the kinds are declared, every one of them.
  for (const KindInfo& kind : kKinds) {
    std::string name(kind.master);
    t += "  " + name + std::string(14 - name.size(), ' ') + std::string(kind.session) + "\n";
  }
  t += "\"Kill Temp File?\" Yes on leaving deletes every *.TMP file in that directory.\n"
       "\n"
       "Printer ports: the first device that exists is used";
  // The file's path gets a line of its own, so the text still fits 80 columns.
  t += map.file.empty() ? std::string(" (no ports file).\n")
                        : "; the ports marked * lead\nwhere the ports file says:\n  " +
                              ShownText(map.file) + "\n";
  const PortTable ports = ProgramPorts(map);
  std::string gets;  // what each port's queue gets
  for (Port port : kPorts) {
    auto it = ports.devices.find(port);
    if (it == ports.devices.end()) continue;
    const std::string name(PortSpelling(port));
    t += map.targets.contains(name + ":") ? "* " : "  ";
    t += name;
    t += "  ";
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      t += (i == 0 ? "" : ", else ") + ShownText(it->second[i]);
      const PortTarget target = PortTarget::Parse(it->second[i]);
      if (target.IsQueue() && CupsLibraryMissing())
        t += ": " + std::string(kNeedsCups);
      else if (target.IsQueue())
        gets += "  " + name + "  " +
                Wrapped(ShownText(QueueGets(target, ports)), 79, 8, "        ") + "\n";
    }
    t += "\n";
  }
  if (!gets.empty()) t += "The queues get:\n" + gets;
  t += "A target \"cups:NAME\" is the print queue NAME; the ports file is\n"
       "$TAGGER_PORTS, else $XDG_CONFIG_HOME/tagger/ports or ~/.config/tagger/ports.\n"
       "A queue with a driver gets each label as a page (drawn by tagger-proof), one\n"
       "without gets the raw bytes; words after its name choose: raw, pages,\n"
       "media=NAME, sheet=TEMPLATE.\n";
  t += "A serial device that is the system console is never opened.\n"
       "\n"
       "See tagger(1), \"man tagger\", for the keys, the messages and the record format.\n";
  return t;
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

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }
bool IsVersion(std::string_view arg) { return arg == "--version" || arg == "-V"; }

}  // namespace

PortTable ProgramPorts(const PortMap& ports) {
  PortTable table = PortTable::Linux();
  ApplyPortMap(table, ports);
  // A queue that gets pages draws each size as the size table has it.
  constexpr double kPoints = 72;
  for (const LabelSizeInfo& size : kLabelSizes)
    table.label_pages.push_back({size.pitch_lines, std::string(size.word),
                                 kLabelWidthInches * kPoints, size.stock_inches * kPoints});
  return table;
}

std::optional<int> AnswerCommandLine(std::span<const char* const> args, std::FILE* out,
                                     std::FILE* err, const PortMap& ports) {
  auto refused = [&]() -> std::optional<int> {
    if (ports.error.empty()) return std::nullopt;
    std::fprintf(err, "tagger: %s\n", ports.error.c_str());
    return 2;
  };
  if (args.size() <= 1) return refused();
  // Every argument is checked first: `tagger --help x` refuses x.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!IsHelp(arg) && !IsVersion(arg)) {
      std::fprintf(err, "tagger: unknown argument '%s'; it takes none (see tagger --help)\n",
                   ShownText(arg).c_str());
      return 2;
    }
  }
  if (IsHelp(args[1])) {
    if (auto status = refused()) return status;
    return Print(HelpText(ports), out, err);
  }
  return Print("tagger (Pinewood Tag Composer) " + std::string(kVersion) + "\n", out, err);
}

}  // namespace tagger

// SPDX-License-Identifier: MIT
// The list commands' options as getopt_long takes them, and what each value may be.
#include "lists/command_lines.hpp"

#include "base/command_options.hpp"
#include "lists/characters.hpp"

namespace tagger {
namespace {

// getopt values of the long options without a short one.
enum : int {
  // Starting at 256 keeps these values clear of the short options' characters and of 0, which
  // marks an operand in the readers below.
  kKind = 256,
  kSession,
  kNoHeader,
  kMap,
  kSeparator,
  kEncoding,
  kStrict,
  kNoBom,
};

// With a null flag pointer getopt_long returns the last member, so --help arrives as 'h', the same
// as -h. The entry of zeros ends the table.
constexpr option kImportOptions[] = {
    {"kind", required_argument, nullptr, kKind},
    {"session", no_argument, nullptr, kSession},
    {"no-header", no_argument, nullptr, kNoHeader},
    {"map", required_argument, nullptr, kMap},
    {"separator", required_argument, nullptr, kSeparator},
    {"encoding", required_argument, nullptr, kEncoding},
    {"strict", no_argument, nullptr, kStrict},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The output file has no long name; it is taken through "o:" in the short options of
// ReadExportLine.
constexpr option kExportOptions[] = {
    {"kind", required_argument, nullptr, kKind},
    {"no-bom", no_argument, nullptr, kNoBom},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The usage error of getopt's finding.
std::string Wrong(const CommandError& e) {
  if (e.kind == CommandError::Kind::kNeedsValue) return e.arg + " needs a value";
  return "unknown option '" + Shown(e.arg) + "'";
}

// A separator by its character or name; 0 for none of them.
char SeparatorNamed(const std::string& value) {
  // The tab can be given as the character itself or by name, since a raw tab is awkward to type in
  // a shell. Names are matched in lower case only.
  if (value == "," || value == "comma") return ',';
  if (value == ";" || value == "semicolon") return ';';
  if (value == "\t" || value == "tab") return '\t';
  return 0;
}

// An encoding by its name, case, '-' and '_' ignored.
std::optional<Encoding> EncodingNamed(const std::string& value) {
  std::string folded;
  // "ISO-8859-1" folds to "iso88591" and "Windows_1252" to "windows1252"; adding 32 turns an ASCII
  // capital into its small letter.
  for (char c : value)
    if (c != '-' && c != '_') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (folded == "utf8") return Encoding::kUtf8;
  if (folded == "cp1252" || folded == "windows1252") return Encoding::kCp1252;
  if (folded == "latin1" || folded == "iso88591") return Encoding::kLatin1;
  return std::nullopt;
}

// A template so that import and export lines share it. The line is moved in and handed back with
// what was read so far, plus the reason for the refusal.
template <typename Line>
Line Refused(Line line, const std::string& why) {
  line.asked = Asked::kWrong;
  line.wrong = why;
  return line;
}

// --help and --version answer at once, unless something before them was wrong.
bool Answered(const CommandArg& a, CommandAsk& line) {
  // Leaves the line untouched and returns false for other options, so the readers go on to their
  // own switch.
  if (a.option == 'h')
    line.asked = Asked::kHelp;
  else if (a.option == 'V')
    line.asked = Asked::kVersion;
  else
    return false;
  return true;
}

}  // namespace

ImportLine ReadImportLine(std::span<const char* const> argv) {
  ImportLine line;
  const CommandLine read = ReadCommandLine(argv, "hV", kImportOptions, Operands::kAnywhere);
  for (const CommandArg& a : read.args) {
    // Arguments are taken in order: "--help --separator x" answers with the help, while
    // "--separator x --help" is refused at the separator.
    if (Answered(a, line)) return line;
    switch (a.option) {
      case 0:
        line.files.push_back(a.value);
        break;
      case kKind:
        // The name is kept as typed and not checked against the kinds here; a repeated --kind
        // replaces the earlier one.
        line.kind_name = a.value;
        break;
      case kSession:
        line.session = true;
        break;
      case kNoHeader:
        line.options.header = false;
        break;
      case kStrict:
        line.options.strict = true;
        break;
      case kMap:
        // Kept as raw text, in the order given: ParseMap needs the kind, which may come later on
        // the command line.
        line.maps.push_back(a.value);
        break;
      case kSeparator:
        line.options.separator = SeparatorNamed(a.value);
        // 0 is SeparatorNamed's answer for an unknown name, so it must be refused before the
        // options are used.
        if (line.options.separator == 0)
          return Refused(std::move(line),
                         "unknown separator '" + Shown(a.value) + "': use comma, semicolon or tab");
        break;
      case kEncoding:
        line.options.encoding = EncodingNamed(a.value);
        if (!line.options.encoding)
          return Refused(std::move(line),
                         "unknown encoding '" + Shown(a.value) + "': use utf-8, cp1252 or latin1");
        break;
      default:
        break;
    }
  }
  // Looked at after the loop, so a --help among the arguments read, or a bad value there, is
  // answered before getopt's own finding.
  if (read.error) return Refused(std::move(line), Wrong(*read.error));
  return line;
}

ExportLine ReadExportLine(std::span<const char* const> argv) {
  ExportLine line;
  const CommandLine read = ReadCommandLine(argv, "hVo:", kExportOptions, Operands::kAnywhere);
  for (const CommandArg& a : read.args) {
    if (Answered(a, line)) return line;
    switch (a.option) {
      case 0:
        // Import collects its operands in a list, but export reads a single file, so a second
        // operand is refused instead of replacing the first.
        if (!line.input.empty()) return Refused(std::move(line), "one RECORDFILE only");
        line.input = a.value;
        break;
      case 'o':
        line.out = a.value;
        break;
      case kKind:
        line.kind_name = a.value;
        break;
      case kNoBom:
        line.bom = false;
        break;
      default:
        break;
    }
  }
  // As in ReadImportLine, an error from getopt comes last, and the line keeps the values read
  // before it.
  if (read.error) return Refused(std::move(line), Wrong(*read.error));
  return line;
}

}  // namespace tagger

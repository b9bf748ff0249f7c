// SPDX-License-Identifier: MIT
// tagger-import and tagger-export as a user runs them: a table of wrong usage,
// faulty lists and files with the exact lines on standard error and the exit
// status, the record files untouched after each; and what a good run leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "labels/record.hpp"
#include "lists/list_run.hpp"
#include "support/case_name.hpp"
#include "support/small_disk.hpp"
#include "tagger_version.hpp"

namespace tagger::testing {
namespace {

// True once the process `pid` waits for a flock (its request shows in
// /proc/locks with "->"), within ten seconds.
bool WaitsOnAFlock(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find("-> FLOCK") != std::string::npos &&
          line.find(" " + std::to_string(pid) + " ") != std::string::npos)
        return true;
    ::usleep(5000);
  }
  return false;
}

const std::string kAcme = RecordLine({"Acme", "", "", "", "Mesa", "AZ", "85201"}, 7);

struct RefusedCase {
  const char* name;
  bool export_command;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // made in the directory first
  int status;
  std::string err;
  std::string input = "";  // standard input
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const std::string kGoodList = "Company,City,State,Zip\r\nBeta Co,Troy,NY,12180\r\n";
const std::string kImportHelp = " (see tagger-import --help)\n";
const std::string kExportHelp = " (see tagger-export --help)\n";

// clang-format off
const RefusedCase kRefused[] = {
    {"NoKind", false, {"a.csv"}, {}, 2, "tagger-import: no --kind given" + kImportHelp},
    {"UnknownKind", false, {"--kind", "boat", "a.csv"}, {}, 2,
     "tagger-import: unknown kind 'boat': use personal, business, freestyle, software or video" +
     kImportHelp},
    {"KindWithoutValue", false, {"--kind"}, {}, 2, "tagger-import: --kind needs a value" + kImportHelp},
    {"NoFile", false, {"--kind=business"}, {}, 2, "tagger-import: no FILE given" + kImportHelp},
    {"UnknownOption", false, {"--kind", "business", "--merge", "a.csv"}, {}, 2,
     "tagger-import: unknown option '--merge'" + kImportHelp},
    {"MissingList", false, {"--kind", "business", "gone.csv"}, {}, 1,
     "tagger-import: gone.csv: No such file or directory\n"},
    {"ADirectory", false, {"--kind", "business", "."}, {}, 1, "tagger-import: .: Is a directory\n"},
    {"ADeviceIsNeverOpened", false, {"--kind", "business", "/dev/null"}, {}, 1,
     "tagger-import: /dev/null: a device, not a file\n"},
    {"OneBadListAddsNothingFromTheGoodOne", false,
     {"--kind", "business", "--session", "good.csv", "bad.csv"},
     {{"good.csv", kGoodList},
      {"bad.csv", "Company,City,State,Zip\r\nGamma,Erie,PA,165011\r\nDelta,,P\"A,1\r\n"}}, 1,
     "bad.csv:2: column 'Zip': 6 characters, the field holds 5\n"
     "bad.csv:3: column 'State': a double quote, which a record cannot hold\n"
     "bad.csv:3: column 'City': empty, and the form requires it\n"
     "tagger-import: nothing added to BUSINESS.DB and BUSINESS.TMP\n"},
    {"RequiredColumnMissing", false, {"--kind", "business", "a.csv"},
     {{"a.csv", "Company,Phone\r\nAcme,555\r\n"}}, 1,
     "a.csv:1: no column for City, State or Zip, which the form requires: name them with "
     "--map 'CAPTION=COLUMN' (or 'CAPTION=COLUMN+COLUMN' to join several); the list's columns: "
     "Company, Phone\n"
     "tagger-import: nothing added to BUSINESS.DB\n"},
    {"StandardInputByItsName", false, {"--kind", "business", "--no-header", "-"}, {}, 1,
     "standard input:1: column 'City': empty, and the form requires it\n"
     "standard input:1: column 'State': empty, and the form requires it\n"
     "standard input:1: column 'Zip': empty, and the form requires it\n"
     "tagger-import: nothing added to BUSINESS.DB\n", "Beta\n"},
    {"SessionFileFailsMasterTakenBack", false, {"--kind", "business", "--session", "good.csv"},
     {{"good.csv", kGoodList}, {"BUSINESS.TMP/", ""}}, 1,
     "tagger-import: BUSINESS.TMP: a disk error; nothing added\n"},
    {"ExportNoFile", true, {}, {}, 2, "tagger-export: no RECORDFILE given" + kExportHelp},
    {"ExportTwoFiles", true, {"BUSINESS.DB", "VIDEO.DB"}, {}, 2,
     "tagger-export: one RECORDFILE only" + kExportHelp},
    {"ExportKindUnknownFromName", true, {"labels.txt"}, {}, 2,
     "tagger-export: cannot tell the kind of 'labels.txt' from its name: give --kind" +
     kExportHelp},
    {"ExportMissing", true, {"VIDEO.DB"}, {}, 1,
     "tagger-export: VIDEO.DB: not found, or not a regular file\n"},
    {"ExportOverItsOwnRecordFile", true, {"BUSINESS.DB", "-o", "./BUSINESS.DB"}, {}, 2,
     "tagger-export: './BUSINESS.DB' is the record file itself" + kExportHelp},
    {"ExportIntoMissingDirectory", true, {"BUSINESS.DB", "-o", "no/list.csv"}, {}, 1,
     "tagger-export: no/list.csv: No such file or directory\n"},
    {"ExportUnknownOption", true, {"-x", "BUSINESS.DB"}, {}, 2,
     "tagger-export: unknown option '-x'" + kExportHelp},
    {"ExportOutWithoutValue", true, {"BUSINESS.DB", "-o"}, {}, 2,
     "tagger-export: -o needs a value" + kExportHelp},
};
// clang-format on

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, ExactLinesAndStatusAndTheFilesUntouched) {
  const RefusedCase& c = GetParam();
  TempDir dir("tagger-list");
  dir.Write("BUSINESS.DB", kAcme);
  for (const auto& [name, bytes] : c.files) {
    if (name.ends_with("/"))
      std::filesystem::create_directory(dir / name);
    else
      dir.Write(name, bytes);
  }
  const std::vector<std::string> before = dir.Names();
  const CommandResult r =
      c.export_command ? Export(dir.path(), c.args) : Import(dir.path(), c.args, c.input);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Read("BUSINESS.DB"), kAcme);
  EXPECT_EQ(dir.Names(), before);  // no session file, no list, no temporary left
}

INSTANTIATE_TEST_SUITE_P(Commands, Refused, ::testing::ValuesIn(kRefused), ByCaseName);

TEST(ListCommands, HelpAndVersion) {
  TempDir dir("tagger-list");
  for (const char* binary : {TAGGER_IMPORT, TAGGER_EXPORT}) {
    const std::string program = std::filesystem::path(binary).filename().string();
    for (const char* arg : {"--help", "-h"}) {
      const CommandResult r = RunCommand(binary, dir.path(), {arg});
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.out.starts_with("usage: " + program + " ")) << r.out;
      EXPECT_NE(r.out.find("See " + program + "(1)."), std::string::npos);
      EXPECT_EQ(r.err, "");
    }
    for (const char* arg : {"--version", "-V"}) {
      const CommandResult r = RunCommand(binary, dir.path(), {arg});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, program + " (Pinewood Tag Composer) " + kVersion + "\n");
    }
  }
  EXPECT_TRUE(dir.Names().empty());
}

// An answer that cannot be written (standard output on a full disk) is a
// failure, not a success with nothing shown.
TEST(ListCommands, HelpAndVersionOnAFullDiskFail) {
  const TempDir io("tagger-list-io");
  for (const char* binary : {TAGGER_IMPORT, TAGGER_EXPORT}) {
    const std::string program = std::filesystem::path(binary).filename().string();
    for (const char* arg : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + arg);
      const std::string cmd =
          ShellQuoted(binary) + " " + arg + " >/dev/full 2>" + ShellQuoted((io / "err").string());
      const int raw = std::system(cmd.c_str());
      EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
      EXPECT_EQ(io.Read("err"), program + ": standard output: No space left on device\n");
    }
  }
}

// Records go after those already there, a torn last record made whole first
// (its open quote closed, its missing fields added empty), as a save adds
// them; one label is "label".
TEST(ListCommands, ImportAddsAfterWhatIsThereAndMakesATornRecordWhole) {
  TempDir dir("tagger-list");
  dir.Write("BUSINESS.DB", kAcme + "\"Torn Co\",\"Ki");
  const CommandResult r =
      Import(dir.path(), {"--kind", "Business", "-"}, "Company,City,State,Zip\nBeta,Troy,NY,1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tagger-import: 1 business label added to BUSINESS.DB\n");
  EXPECT_EQ(dir.Read("BUSINESS.DB"), kAcme + RecordLine({"Torn Co", "Ki", "", "", "", "", ""}, 7) +
                                         RecordLine({"Beta", "", "", "", "Troy", "NY", "1"}, 7));
  EXPECT_FALSE(std::filesystem::exists(dir / "BUSINESS.TMP"));

  // An empty list adds nothing and touches nothing.
  const CommandResult none = Import(dir.path(), {"--kind", "video", "-"}, "Title 1\n");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "tagger-import: 0 video labels added to VIDEO.DB\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "VIDEO.DB"));
}

// What Print File would print from it: a torn or short last record has its
// missing fields empty; bytes no list should hold come out as their glyphs.
TEST(ListCommands, ExportReadsAsPrintFileReads) {
  TempDir dir("tagger-list");
  dir.Write("old-list", "\"Gr\x81\xe1 Gott\",\"\x1b[2J\",\"\",\"\",\"\"\r\n\"Tail\",\"Ki");
  const CommandResult r = Export(dir.path(), {"--kind", "video", "old-list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\xEF\xBB\xBFTitle 1,Title 2,Length,Rated,Comment\r\n"
            "Grüß Gott,←[2J,,,\r\n"
            "Tail,Ki,,,\r\n");
}

// An OUT that is a FIFO (or a device, such as /dev/stdout) is written into,
// not replaced by a regular file renamed over it.
TEST(ListCommands, ExportIntoAFifoWritesIntoIt) {
  TempDir dir("tagger-list");
  dir.Write("VIDEO.DB", RecordLine({"Heat", "", "", "", ""}, 5));
  ASSERT_EQ(::mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  const int reader = ::open((dir / "list.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const CommandResult r = Export(dir.path(), {"VIDEO.DB", "-o", "list.fifo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "list.fifo"));
  char got[256];
  const ssize_t n = ::read(reader, got, sizeof got);
  ::close(reader);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0),
            "\xEF\xBB\xBFTitle 1,Title 2,Length,Rated,Comment\r\nHeat,,,,\r\n");
}

// A list that does not fit, or a disk that takes nothing: not one of its
// labels is added, and the file keeps what it had.
TEST(ListCommands, ImportOnAFullOrReadOnlyDiskAddsNothing) {
  std::string list = "Company,City,State,Zip\n";
  for (int i = 0; i < 3000; ++i) list += "Company " + std::to_string(i) + ",Troy,NY,12180\n";
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "full");
    TempDir dir("tagger-list");
    std::filesystem::create_directory(dir / "disk");
    SmallDisk disk(dir / "disk", 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::filesystem::path where = dir / "disk";
    { std::ofstream(where / "BUSINESS.DB", std::ios::binary) << kAcme; }
    if (read_only) {
      ASSERT_TRUE(disk.ReadOnly(true));
    }
    const CommandResult r = Import(where, {"--kind", "business", "--session", "-"}, list);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, read_only ? "tagger-import: BUSINESS.DB: permission denied, or a read-only "
                                 "disk; nothing added\n"
                               : "tagger-import: BUSINESS.DB: the disk is full; nothing added\n");
    std::ifstream in(where / "BUSINESS.DB", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kAcme);
    EXPECT_FALSE(std::filesystem::exists(where / "BUSINESS.TMP"));
    if (read_only) disk.ReadOnly(false);
  }
}

// A copy of the program deleting its session files holds the directory's lock
// exclusive: the import waits for it before it adds anything, so the records
// it gives the session file are not deleted with it.
TEST(ListCommands, ImportWaitsWhileTheSessionFilesAreDeleted) {
  TempDir dir("tagger-list");
  dir.Write("list.csv", kGoodList);
  const int lock = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(dir.path().c_str()) == 0)
      ::execl(TAGGER_IMPORT, TAGGER_IMPORT, "--kind", "business", "--session", "list.csv",
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Blocked on the lock: /proc/locks shows its request waiting ("->").
  EXPECT_TRUE(WaitsOnAFlock(pid));
  EXPECT_FALSE(std::filesystem::exists(dir / "BUSINESS.DB"));
  ::flock(lock, LOCK_UN);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(lock);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string record = RecordLine({"Beta Co", "", "", "", "Troy", "NY", "12180"}, 7);
  EXPECT_EQ(dir.Read("BUSINESS.DB"), record);
  EXPECT_EQ(dir.Read("BUSINESS.TMP"), record);
}

// -o over a list that is there: the new list takes its mode and its owner
// (root exporting into a user's file gives it back to the user), and a list
// made new gets the mode the umask leaves.
TEST(ListCommands, ExportOverAFileKeepsItsModeAndOwner) {
  TempDir dir("tagger-list");
  dir.Write("VIDEO.DB", RecordLine({"Heat", "", "", "", ""}, 5));
  dir.Write("old.csv", "old list");
  ASSERT_EQ(::chmod((dir / "old.csv").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "old.csv").c_str(), 4321, 4322), 0);
  }
  const CommandResult r = Export(dir.path(), {"VIDEO.DB", "--no-bom", "-o", "old.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("old.csv"), "Title 1,Title 2,Length,Rated,Comment\r\nHeat,,,,\r\n");
  struct stat st;
  ASSERT_EQ(::stat((dir / "old.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  const mode_t mask = ::umask(027);
  EXPECT_EQ(Export(dir.path(), {"VIDEO.DB", "-o", "new.csv"}).status, 0);
  ::umask(mask);
  ASSERT_EQ(::stat((dir / "new.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"VIDEO.DB", "new.csv", "old.csv"}));
}

// An export killed part way leaves no file of its own behind, hidden or not,
// and the list it was to replace as it was. (It is held before it reads: the
// record files' lock is taken exclusive, as a copy of the program deleting its
// session files takes it.)
TEST(ListCommands, AKilledExportLeavesNothingBehind) {
  TempDir dir("tagger-list");
  dir.Write("VIDEO.DB", RecordLine({"Heat", "", "", "", ""}, 5));
  std::filesystem::create_directory(dir / "out");
  dir.Write("out/list.csv", "old list");
  // A save of the kind under way: the export waits for it, its output begun.
  const int lock = ::open((dir / "VIDEO.DB").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) == 0)
      ::execl(TAGGER_EXPORT, TAGGER_EXPORT, "VIDEO.DB", "-o", "out/list.csv",
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  EXPECT_TRUE(WaitsOnAFlock(pid));
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(lock);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"list.csv"});
  EXPECT_EQ(dir.Read("out/list.csv"), "old list");
}

// A record file of another layout (here lines of nine fields and of five in a
// business file): each such line named, the list written all the same as
// Print File reads the file, and exit status 1. A short last line is a torn
// record, no fault.
TEST(ListCommands, ExportNamesTheLinesOfAnotherLayout) {
  TempDir dir("tagger-list");
  dir.Write("BUSINESS.DB", kAcme + "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\"\r\n" +
                               kAcme + "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n" + kAcme + "\"Torn\"");
  const CommandResult r = Export(dir.path(), {"--no-bom", "BUSINESS.DB"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "BUSINESS.DB:2: 9 fields, a business record has 7\n"
            "BUSINESS.DB:4: 5 fields, a business record has 7\n"
            "tagger-export: BUSINESS.DB: not every line is a business record; the list was "
            "written as Print File reads the file, out of step from line 2 on\n");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "Company,Attention,Address 1,Address 2,City,State,Zip\r\n");
  EXPECT_NE(r.out.find("h,i,Acme,,,,Mesa\r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tagger::testing

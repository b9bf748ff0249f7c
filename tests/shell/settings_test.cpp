// SPDX-License-Identifier: MIT
// The printer port and label size settings: the start-up dialogs, the F2 and F3
// dialogs in the status panel, and what they leave open and on the screen.
#include "shell/settings.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "support/app_rig.hpp"
#include "support/port_names.hpp"
#include "support/scenario.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;

// Each port leads to a file of its own; `absent` ports to a FIFO nobody reads.
class Settings : public ::testing::Test {
 protected:
  // A non-blocking open for writing fails on a FIFO that has no reader, which makes the port look
  // absent without any real device.
  void SetUp() override { ASSERT_EQ(::mkfifo((dir_ / "absent").c_str(), 0600), 0); }
  // The rig holds files open in the directory, so it goes before temp_ is destroyed with the
  // fixture.
  void TearDown() override { rig_.reset(); }
  // Builds a fresh program state on every call. The assignment to rig_ destroys the rig before it,
  // so a reference from an earlier call must not be used afterwards.
  AppRig& Rig(std::initializer_list<std::string> absent = {}) {
    PortTable t;
    t.is_console = [](const std::string&) { return false; };
    for (Port port : kPorts) {
      // Opening the stream creates the file, or empties it when an earlier Rig call in the same
      // test left one.
      fs::path file = dir_ / std::string(PortSpelling(port));
      std::ofstream(file).flush();
      t.devices[port] = {file.string()};
    }
    // Comes after the loop because it replaces entries the loop has set. All absent ports share
    // the one FIFO.
    for (const std::string& port : absent)
      t.devices[PortNamed(port)] = {(dir_ / "absent").string()};
    rig_ = std::make_unique<AppRig>(t, dir_);
    Screen& s = rig_->scr;
    // The tests check for 1 on 1 where a box has been taken away, so the screen has to start in
    // that colour.
    s.Color(1, 1);
    s.Cls();
    DrawStatusPanel(s, rig_->st.PortName.Text(), Name(rig_->st.LabelSize));
    return *rig_;
  }
  void Keys(const std::vector<Key>& keys) {
    for (Key k : keys) rig_->script.Push(k);
  }

  TempDir temp_{"tagger-settings"};
  // Initialised from temp_, so it must stay declared after it.
  fs::path dir_ = temp_.path();
  std::unique_ptr<AppRig> rig_;
};

// Esc leaves the name as "LPT1" while Enter on the same port gives "LPT1:", so the colon tells a
// default accepted from a port chosen. The bar wraps at both ends: three Lefts from LPT1 go to
// COM2, COM1 and LPT2, and the Right after them returns to COM1.
TEST_F(Settings, PortDialogKeys) {
  struct Case {
    std::vector<Key> keys;
    const char* port_name;  // afterwards
    const char* open_on;
  } cases[] = {
      {{key::kEsc}, "LPT1", "LPT1:"},       // the default, without its colon
      {{'3', key::kEsc}, "LPT1", "LPT1:"},  // a digit only moves the bar
      {{'3', key::kEnter}, "COM1:", "COM1:"},
      {{key::kLeft, key::kEnter}, "COM2:", "COM2:"},  // wraps to the last
      {{key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter}, "LPT1:", "LPT1:"},
      {{key::kLeft, key::kLeft, key::kLeft, key::kRight, key::kEnter}, "COM1:", "COM1:"},
      {{key::kEnter}, "LPT1:", "LPT1:"},
      // Keys the dialog does not know, the traps' keys among them before start-up ends.
      {{key::kF2, key::kF3, key::kUp, key::kDown, 'x', '5', '0', key::kTab, '2', key::kEnter},
       "LPT2:",
       "LPT2:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    AppRig& r = Rig();
    DrawPortDefaultPanel(r.scr);
    Keys(c.keys);
    PortDialog(r.app);
    EXPECT_EQ(r.st.PortName.Text(), c.port_name);
    EXPECT_EQ(r.printer.PortOpenOn(), PortNamed(c.open_on));
    // A key left over would mean that the dialog returned before the case's last key.
    EXPECT_TRUE(r.script.Empty());
  }
}

TEST_F(Settings, PortDialogBarMoves) {
  AppRig& r = Rig();
  DrawPortDefaultPanel(r.scr);
  EXPECT_EQ(r.Text(9, 42, 35), "│ 1-LPT1  2-LPT2   3-COM1  4-COM2 │");
  Keys({'3'});
  r.Then([&] {
    EXPECT_EQ(r.Text(9, 42, 35), "│ 1-LPT1  2-LPT2   3-COM1  4-COM2 │");
    // 3-COM1 fills columns 61 to 66, so the two checks look at both ends of the bar.
    EXPECT_EQ(r.ColorAt(9, 61), "0/7");
    EXPECT_EQ(r.ColorAt(9, 66), "0/7");
    EXPECT_EQ(r.ColorAt(9, 44), "15/3");  // the digit of the choice left
    EXPECT_EQ(r.ColorAt(9, 45), "0/3");
    EXPECT_EQ(r.ColorAt(9, 52), "15/3");
  });
  Keys({key::kEsc});
  PortDialog(r.app);
}

// The hooks look at the dialog between keys: first the error box, then the state after Esc has
// closed it. By then LPT1 is open although the bar is back on LPT2, so the next Esc leaves with
// "LPT1:", the port in use, and not with the choice that failed.
TEST_F(Settings, PortDialogFailedOpenReportsAndFallsBackToLpt1) {
  AppRig& r = Rig({"LPT2:"});
  DrawPortDefaultPanel(r.scr);
  std::string box;
  Keys({'2', key::kEnter});
  r.Then([&] { box = r.Text(14, 3, 74); });
  Keys({key::kEsc});
  r.Then([&] {
    EXPECT_EQ(r.ColorAt(9, 52), "0/7");  // the bar is on 2-LPT2 again
    for (int row = 13; row <= 16; ++row) EXPECT_TRUE(r.AllColored(row, 3, 78, 1, 1)) << row;
    EXPECT_EQ(r.printer.PortOpenOn(), Port::kLpt1);
    EXPECT_EQ(r.st.PortName.Text(), "LPT1:");  // names the device that is open
  });
  Keys({key::kEsc});
  PortDialog(r.app);
  EXPECT_EQ(box, "│ Device Out: LPT2: Not Available.  Press [Esc]  Make Another Selection. │");
  EXPECT_EQ(r.st.PortName.Text(), "LPT1:");
  EXPECT_EQ(r.printer.PortOpenOn(), Port::kLpt1);
  EXPECT_FALSE(r.st.PrintFlag);
  EXPECT_TRUE(r.script.Empty());

  // Another choice after the failure opens as usual.
  AppRig& t = Rig({"LPT2:"});
  DrawPortDefaultPanel(t.scr);
  // The bar stays on 2-LPT2 after the failure, so one Right takes it to 3-COM1.
  Keys({'2', key::kEnter, key::kEsc, key::kRight, key::kEnter});
  PortDialog(t.app);
  EXPECT_EQ(t.st.PortName.Text(), "COM1:");
  EXPECT_EQ(t.printer.PortOpenOn(), Port::kCom1);
}

// The choice starts from the port in use and wraps both ways: Up from LPT1 gives COM2, Down from
// COM2 gives LPT1. The field is 12 cells wide, so shorter names must be padded with blanks to wipe
// out what stood there. open_on serves twice, as the port expected open and as the exact text of
// PortName, which is why the last case has no colon.
TEST_F(Settings, PortChangeKeys) {
  struct Case {
    const char* port_name;  // before
    std::vector<Key> keys;
    const char* field;  // afterwards, in 0 on 3
    const char* open_on;
  } cases[] = {
      {"LPT1", {key::kEnter}, "LPT1:       ", "LPT1:"},
      {"LPT1", {key::kUp, key::kEnter}, "COM2:       ", "COM2:"},
      {"COM2:", {key::kDown, key::kEnter}, "LPT1:       ", "LPT1:"},
      {"LPT2:", {key::kDown, key::kDown, key::kEnter}, "COM2:       ", "COM2:"},
      {"COM1:",
       {key::kLeft, key::kRight, 'x', '1', key::kF3, key::kEnter},
       "COM1:       ",
       "COM1:"},
      // Esc leaves with the port as it was.
      {"COM1:", {key::kUp, key::kEsc}, "COM1:       ", "COM1:"},
      {"LPT1", {key::kEsc}, "LPT1        ", "LPT1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port_name) + " " + ::testing::PrintToString(c.keys));
    AppRig& r = Rig();
    r.printer.OpenPort(PortNamed(c.port_name));
    // Keeps the case's spelling, with or without the colon, which Esc has to leave as it was.
    r.st.PortName = ShownAs(c.port_name);
    Keys(c.keys);
    PortChange(r.app, r.st.PortName);
    EXPECT_EQ(r.Text(19, 11, 12), c.field);
    EXPECT_TRUE(r.AllColored(19, 11, 22, 0, 3));
    EXPECT_EQ(r.printer.PortOpenOn(), PortNamed(c.open_on));
    EXPECT_EQ(r.st.PortName.Text(), c.open_on);
    EXPECT_TRUE(r.script.Empty());
  }
}

TEST_F(Settings, PortChangeShowsTheChoiceInTheField) {
  AppRig& r = Rig();
  r.printer.OpenPort(Port::kLpt1);
  std::vector<std::string> fields;
  // Sampled once before the first key and once after each Up, which gives three entries for two
  // moves. The field is 0/7 while a choice is being made and 0/3 once PortChange has returned.
  auto field = [&] { fields.push_back(r.Text(19, 11, 12) + " " + r.ColorAt(19, 11)); };
  r.Then(field);
  Keys({key::kUp});
  r.Then(field);
  Keys({key::kUp});
  r.Then(field);
  Keys({key::kEnter});
  PortChange(r.app, r.st.PortName);
  EXPECT_EQ(fields,
            (std::vector<std::string>{"LPT1:        0/7", "COM2:        0/7", "COM1:        0/7"}));
  EXPECT_EQ(r.st.PortName.Text(), "COM1:");
}

TEST_F(Settings, PortChangeFailedOpenPausesInTheFieldAndEscReturnsToTheOldPort) {
  AppRig& r = Rig({"COM1:"});
  r.st.PortName = {Port::kLpt2, true};
  r.printer.OpenPort(Port::kLpt2);
  // A full copy of the screen, compared cell by cell at the end.
  const Screen before = r.scr;
  const int beeps = r.script.beeps();
  std::string after_pause;
  Keys({key::kDown, key::kEnter});
  r.Then([&] { after_pause = r.Text(19, 11, 12) + " " + r.ColorAt(19, 11); });
  Keys({key::kEsc});
  PortChange(r.app, r.st.PortName);
  // "Cannot Open" stands in the field just for a pause, and the hook below runs after it. It is
  // therefore looked for among all the screens the terminal was shown, not on the last one.
  bool cannot_open_shown = false;
  for (const std::string& screen : r.term.shown)
    cannot_open_shown |= screen.find("│ Port: Cannot Open  │") != std::string::npos;
  EXPECT_TRUE(cannot_open_shown);
  EXPECT_EQ(after_pause, "COM1:        0/7");
  EXPECT_EQ(r.script.beeps(), beeps + 1);
  EXPECT_FALSE(r.st.PrintFlag);
  // Back on the port that was open, and nothing drawn but the field.
  EXPECT_EQ(r.st.PortName.Text(), "LPT2:");
  EXPECT_EQ(r.printer.PortOpenOn(), Port::kLpt2);
  EXPECT_EQ(r.Text(19, 11, 12), "LPT2:       ");
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (row != 19 || col < 11 || col > 22) {
        // ASSERT ends the test at the first cell that differs, where EXPECT could report nearly
        // two thousand of them.
        ASSERT_EQ(r.scr.At(row, col), before.At(row, col)) << row << "," << col;
      }
}

TEST_F(Settings, PortChangeOtherFailureEndsOnCyan) {
  AppRig& r = Rig();
  r.printer.OpenPort(Port::kLpt1);
  // The failure is raised from inside PortChange's wait for a key, so ProgramEnd has to pass up
  // through the dialog. The whole screen is then cleared in 0 on 3, the colours of the field.
  r.Then([&] { r.handler.Fail(code::kDiskFull); });
  EXPECT_THROW(PortChange(r.app, r.st.PortName), ProgramEnd);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(r.AllColored(row, 1, 80, 0, 3)) << row;
  EXPECT_EQ(r.scr.RowText(19), std::string(80, ' '));
}

TEST_F(Settings, SerialPortGetsTheExactBytes) {
  int master, slave;
  char name[128];
  // A pseudo-terminal stands in for the serial line: what is written to the slave by its name can
  // be read from the master. The test keeps its own slave descriptor open because on Linux a read
  // from the master fails once no slave is open.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  AppRig& r = Rig();
  r.printer.ports().devices[Port::kCom1] = {name};
  r.printer.OpenPort(Port::kLpt1);
  Keys({key::kDown, key::kDown, key::kEnter});
  PortChange(r.app, r.st.PortName);
  // The literal is split after \x0e because a hex escape takes in every hex digit that follows,
  // and the D of "Disk" is one.
  const std::string body(
      "\x1b\x0e"
      "Disk 1\x1b\x0f\x1b\x12 \xb3\n",
      14);
  r.printer.PrintLine(body);
  std::string got;
  char buf[64];
  // The two extra bytes are the CR LF that ends the printed line. One read may return just part of
  // it, so the pieces are collected.
  while (got.size() < body.size() + 2) {
    ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, n);
  }
  // A terminal line normally turns LF into CR LF on output, which would give CR CR LF here. The
  // bytes match when the port has been opened with that processing switched off.
  EXPECT_EQ(got, body + "\r\n");
  r.files.CloseAll();
  r.printer.Close();
  ::close(slave);
  ::close(master);
}

// Letters work in either case and the bar wraps: 'c' then Right comes round to the first size, and
// Left from the first size gives the last.
TEST_F(Settings, SizeDialogKeys) {
  struct Case {
    std::vector<Key> keys;
    const char* size;
  } cases[] = {
      {{key::kEsc}, "1 Inch"},
      {{'c', key::kEsc}, "1 Inch"},  // Esc keeps the default wherever the bar is
      {{'b', key::kEnter}, "1-1/2 Inch"},
      {{'C', key::kEnter}, "2-3/4 Inch"},
      {{key::kLeft, key::kEnter}, "2-3/4 Inch"},
      {{'c', key::kRight, key::kEnter}, "1 Inch"},
      {{key::kRight, key::kEnter}, "1-1/2 Inch"},
      {{key::kUp, key::kDown, key::kF2, key::kF3, 'x', '1', key::kEnter}, "1 Inch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    AppRig& r = Rig();
    r.st.LabelSize =
        kTwoAndThreeQuarterInch;  // the dialog starts from the default whatever this says
    DrawLabelDefaultPanel(r.scr);
    Keys(c.keys);
    SizeDialog(r.app);
    EXPECT_EQ(Name(r.st.LabelSize), c.size);
    EXPECT_TRUE(r.script.Empty());
  }
}

TEST_F(Settings, SizeDialogBar) {
  AppRig& r = Rig();
  DrawLabelDefaultPanel(r.scr);
  r.Then([&] {
    EXPECT_EQ(r.Text(21, 6, 23), "  [A] 1 Inch Standard  ");
    EXPECT_EQ(r.ColorAt(21, 6), "7/0");
    // Column 32 is the B of [B], a hot letter outside the bar. The bar on [A] covers columns 6 to
    // 28, and the one on [B] runs from 29 to 55.
    EXPECT_EQ(r.ColorAt(21, 32), "15/7");
  });
  Keys({'b'});
  r.Then([&] {
    EXPECT_EQ(r.Text(21, 3, 74),
              "│    [A] 1 Inch Standard    [B] 1-1/2 Inch Standard    [C] 2-3/4 Inch    │");
    EXPECT_TRUE(r.AllColored(21, 29, 55, 7, 0));
    EXPECT_EQ(r.ColorAt(21, 9), "15/7");  // A's letter back in bright white
    EXPECT_TRUE(r.AllColored(21, 6, 8, 0, 7));
  });
  Keys({key::kEsc});
  SizeDialog(r.app);
}

// Unlike PortChange, this dialog does not leave on Esc: in the last case Esc, Left, 'a' and F2 are
// all ignored and Enter ends it.
TEST_F(Settings, SizeChangeKeys) {
  struct Case {
    LabelSize size;  // before
    std::vector<Key> keys;
    const char* field;
    const char* after;
  } cases[] = {
      {kOneInch, {key::kEnter}, "1 Inch      ", "1 Inch"},
      {kOneInch, {key::kUp, key::kEnter}, "2-3/4 Inch  ", "2-3/4 Inch"},
      {kTwoAndThreeQuarterInch, {key::kDown, key::kEnter}, "1 Inch      ", "1 Inch"},
      {kOneAndHalfInch,
       {key::kEsc, key::kLeft, 'a', key::kF2, key::kEnter},
       "1-1/2 Inch  ",
       "1-1/2 Inch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.size)) + " " + ::testing::PrintToString(c.keys));
    AppRig& r = Rig();
    r.st.LabelSize = c.size;
    std::string first;
    r.Then([&] { first = r.ColorAt(20, 11); });
    Keys(c.keys);
    SizeChange(r.app, r.st.LabelSize);
    EXPECT_EQ(first, "0/7");
    EXPECT_EQ(r.Text(20, 11, 12), c.field);
    EXPECT_TRUE(r.AllColored(20, 11, 22, 0, 3));
    EXPECT_EQ(Name(r.st.LabelSize), c.after);
    EXPECT_TRUE(r.script.Empty());
  }
}

// Whole-program runs: F2 and F3 wherever the program waits for a key.
void ExpectOnlyFieldChanged(const Screen& before, const Screen& after, int field_row) {
  // Columns 11 to 22 of field_row are the one exempt stretch. Row 0 does not exist, so a caller
  // that passes 0 asks for two identical screens.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (row != field_row || col < 11 || col > 22) {
        ASSERT_EQ(after.At(row, col), before.At(row, col)) << row << "," << col;
      }
}

TEST(SettingTraps, InterruptedScreenIsUntouchedButForTheField) {
  struct Case {
    const char* where;
    std::vector<Key> to_get_there;
    Key trap;
    int field_row;
    const char* field;
    Key then;  // a key the interrupted dialog moves its bar with
  } cases[] = {
      {"main menu", {'f'}, key::kF2, 19, "COM2:       ", key::kDown},
      {"main menu", {}, key::kF3, 20, "2-3/4 Inch  ", key::kUp},
      {"kill question", {key::kEsc}, key::kF2, 19, "COM2:       ", key::kLeft},
      {"exit question", {key::kEsc, key::kEsc}, key::kF3, 20, "2-3/4 Inch  ", key::kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + (c.trap == key::kF2 ? " F2" : " F3"));
    Scenario s;
    Screen before, after;
    s.StartUp();
    for (Key k : c.to_get_there) s.Keys({k});
    s.Then([&] { before = s.screen(); });
    // Up wraps from the first entry to the last, LPT1 to COM2 and 1 Inch to 2-3/4 Inch, so the
    // field is sure to change.
    s.Keys({c.trap, key::kUp, key::kEnter});
    s.Then([&] { after = s.screen(); });
    s.Keys({c.then});  // the interrupted dialog goes on taking its keys
    EXPECT_EQ(s.Run(), -1);
    ExpectOnlyFieldChanged(before, after, c.field_row);
    EXPECT_EQ(s.Text(c.field_row, 11, 12), c.field);
    EXPECT_EQ(s.ColorAt(c.field_row, 11), "0/3");
    // The generation has moved on since the second snapshot, which shows that the interrupted
    // dialog drew again for its own key.
    EXPECT_NE(s.screen().Generation(), after.Generation());
  }
}

// F2 and F3 are tried at each of the three start-up stops. Esc accepts the port, F2 then meets the
// printer-ready box, Enter passes that box, and the last F3 of the line already meets the size
// dialog. A trap that opened would take the next keys and change the panel.
TEST(SettingTraps, NothingDuringStartUp) {
  Scenario s;
  Screen port_panel, size_panel;
  s.Then([&] { port_panel = s.screen(); });
  s.Keys({key::kF2, key::kF3});
  s.Then([&] { ExpectOnlyFieldChanged(port_panel, s.screen(), 0); });
  s.Keys({key::kEsc, key::kF2, key::kEnter, key::kF3});
  s.Then([&] { size_panel = s.screen(); });
  s.Keys({key::kF2, key::kF3});
  s.Then([&] { ExpectOnlyFieldChanged(size_panel, s.screen(), 0); });
  s.Keys({key::kEsc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(19, 11, 12), "LPT1        ");  // the default as accepted
  EXPECT_EQ(s.Text(20, 11, 12), "1 Inch      ");
}

}  // namespace
}  // namespace tagger::testing

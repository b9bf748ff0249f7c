// SPDX-License-Identifier: MIT
// The console over a scripted terminal and a virtual clock: keys, the F2/F3
// traps, pauses and when the screen is shown.
#include "terminal/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    con.ArmTrap(key::kF2, [this] { served += "F2 "; });
    con.ArmTrap(key::kF3, [this] { served += "F3 "; });
  }
  void Push(std::initializer_list<Key> keys) {
    for (Key k : keys) term.Push(k);
  }
  Millis Elapsed() { return std::chrono::duration_cast<Millis>(clock.Now() - TimePoint{}); }

  Screen scr;
  VirtualClock clock;
  ScriptedTerminal term{clock};
  Console con{scr, term, clock};
  std::string served;
};

TEST_F(ConsoleTest, WaitKeyShowsTheScreenFirstThenBlocks) {
  Push({'a'});
  EXPECT_EQ(con.WaitKey(), 'a');
  EXPECT_EQ(term.presents(), 1);
  EXPECT_THROW(con.WaitKey(), ScriptEnd);  // nothing typed: it waits, it does not poll
}

TEST_F(ConsoleTest, TrapsServeAtTheNextWaitAndNeverReachTheProgram) {
  con.TrapsOn();
  Push({key::kF2, 'a', key::kF3, 'b'});
  EXPECT_EQ(con.WaitKey(), 'a');
  EXPECT_EQ(served, "F2 ");
  EXPECT_EQ(con.WaitKey(), 'b');
  EXPECT_EQ(served, "F2 F3 ");
}

TEST_F(ConsoleTest, APressWhileTheTrapIsOffIsDropped) {
  con.TrapsOn();
  con.SetTrap(key::kF3, false);
  EXPECT_TRUE(con.TrapOn(key::kF2));
  EXPECT_FALSE(con.TrapOn(key::kF3));
  Push({key::kF3, 'a'});
  EXPECT_EQ(con.WaitKey(), 'a');
  con.TrapsOn();
  Push({'b'});
  EXPECT_EQ(con.WaitKey(), 'b');
  EXPECT_EQ(served, "");  // not served later either
}

TEST_F(ConsoleTest, StepBoundaryKeepsTypedKeysInOrderAndServesTraps) {
  con.TrapsOn();
  int hooked = 0;
  con.BeforeTraps([&] {
    ++hooked;
    served += "hook ";
  });
  Push({'x', key::kF3, 'y'});
  con.StepBoundary();
  EXPECT_EQ(served, "hook F3 ");
  EXPECT_EQ(hooked, 1);
  Push({'z'});
  EXPECT_EQ(con.WaitKey(), 'x');
  EXPECT_EQ(con.WaitKey(), 'y');
  EXPECT_EQ(con.WaitKey(), 'z');
}

TEST_F(ConsoleTest, PausesRunOnTheClock) {
  con.Pause(Millis(100));
  EXPECT_EQ(Elapsed(), Millis(100));
  EXPECT_EQ(term.presents(), 1);  // the screen is up to date while it waits

  con.KeyPause(Millis(2000));  // no key: the whole pause
  EXPECT_EQ(Elapsed(), Millis(2100));

  Push({'q', 'r'});
  con.KeyPause(Millis(2000));  // ended by a key, which is discarded
  EXPECT_EQ(Elapsed(), Millis(2100));
  EXPECT_EQ(con.WaitKey(), 'r');
}

TEST_F(ConsoleTest, WaitKeyUntilGivesUpAtTheDeadline) {
  EXPECT_EQ(con.WaitKeyUntil(clock.Now() + Millis(25)), std::nullopt);
  EXPECT_EQ(Elapsed(), Millis(25));
  Push({'k'});
  EXPECT_EQ(con.WaitKeyUntil(clock.Now() + Millis(25)), std::optional<Key>('k'));
}

TEST_F(ConsoleTest, WaitForDiscardsOtherKeys) {
  Push({'a', key::kEnter, ' ', 'b'});
  con.WaitFor(key::kSpace);
  EXPECT_EQ(con.WaitKey(), 'b');
}

TEST_F(ConsoleTest, BeforeTheTrapsAreArmedF2IsAnOrdinaryKey) {
  Console bare{scr, term, clock};
  Push({key::kF2});
  EXPECT_EQ(bare.WaitKey(), key::kF2);
}

}  // namespace
}  // namespace tagger::testing

// SPDX-License-Identifier: MIT
// A list's records saved at once are the same bytes as the same labels saved
// one by one through the form's steps, whatever the file held; a save cut off
// at any call is undone by the next writer, so the list goes in once; and two
// writers in one directory never run into each other.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/sys_calls.hpp"
#include "core/kinds.hpp"
#include "labels/record.hpp"
#include "lists/list_run.hpp"
#include "lists/record_store.hpp"
#include "records/record_files.hpp"
#include "records/save_journal.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

std::string Records(const KindInfo& kind, const char* stem, int count) {
  std::string out;
  for (int r = 0; r < count; ++r) {
    Fields f;
    for (int i = 0; i < kind.field_count; ++i)
      f[i] = std::string(stem) + " " + std::to_string(r + 1) + "." + std::to_string(i + 1);
    out += RecordLine(f, kind.field_count);
  }
  return out;
}

struct RetryOnce final : FailureSink {
  int failures = 0;
  Resolution Fail(Failure) override {
    return ++failures > 3 ? Resolution::kContinue : Resolution::kRetry;
  }
};

// One record saved as the label form saves it: the kind's save, the master
// file, then the session file, each opened and closed around its line.
void SaveAsTheFormDoes(const std::filesystem::path& dir, const KindInfo& kind,
                       std::string_view line) {
  RetryOnce sink;
  RecordFiles ch(sink, dir);
  ch.BeginSave(kind.master, kind.session);
  ch.OpenAppend(1, kind.master);
  ch.AppendRecords(1, line, kind.field_count);
  ch.Close(1);
  ch.OpenAppend(3, kind.session);
  ch.AppendRecords(3, line, kind.field_count);
  ch.Close(3);
  ch.CommitSave();
  ASSERT_EQ(sink.failures, 0);
}

std::string Lines(std::string_view records, int from, int to) {
  std::size_t a = 0;
  for (int i = 0; i < from; ++i) a = records.find('\n', a) + 1;
  std::size_t b = a;
  for (int i = from; i < to; ++i) b = records.find('\n', b) + 1;
  return std::string(records.substr(a, b - a));
}

TEST(RecordStore, ManyRecordsAtOnceAreTheBytesOfTheSameLabelsSavedOneByOne) {
  for (const KindInfo& kind : kKinds) {
    const std::string whole = Records(kind, "Old", 5);
    const std::pair<const char*, std::string> befores[] = {
        {"empty", ""},
        {"one", Lines(whole, 0, 1)},
        {"two", Lines(whole, 0, 2)},
        {"five", whole},
        {"torn in a field", Lines(whole, 0, 1) + "\"Torn 1\",\"Torn, 2"},
        {"torn short a field", Lines(whole, 0, 2) + "\"Torn 1\"\r\n"},
    };
    for (const auto& [name, before] : befores) {
      for (const int rows : {1, 2, 3, 300}) {
        SCOPED_TRACE(std::string(kind.master) + ", " + name + ", " + std::to_string(rows));
        const std::string list = Records(kind, "New", rows);
        TempDir one_by_one("tagger-save"), at_once("tagger-save");
        for (const TempDir* d : {&one_by_one, &at_once}) {
          d->Write(std::string(kind.master), before);
          d->Write(std::string(kind.session), before);
        }
        // The first label through the form's steps; the later ones find a
        // whole last record, so each only adds its line.
        SaveAsTheFormDoes(one_by_one.path(), kind, Lines(list, 0, 1));
        const std::string expected =
            one_by_one.Read(std::string(kind.master)) + Lines(list, 1, rows);
        // Handed over in pieces that split the list unevenly.
        RecordStore store(at_once.path());
        const std::string why = store.Append(kind, true, [&](const RecordStore::Writer& write) {
          const int cut = rows / 3;
          write(Lines(list, 0, cut)) && write(Lines(list, cut, rows));
        });
        EXPECT_EQ(why, "");
        EXPECT_EQ(at_once.Read(std::string(kind.master)), expected);
        EXPECT_EQ(at_once.Read(std::string(kind.session)), expected);
        EXPECT_FALSE(std::filesystem::exists(at_once / JournalName(kind.master)));
      }
    }
  }
}

// Ends the process at the `at`-th call that changes a file (before it, or just
// after it), as a kill or a power cut would.
class CutOff final : public sys::Calls {
 public:
  CutOff(int at, bool after) : at_(at), after_(after) {}

 private:
  template <typename Call>
  auto Step(Call call, bool counts = true) {
    if (counts && ++calls_ == at_ && !after_) ::_exit(9);
    auto r = call();
    if (counts && calls_ == at_ && after_) ::_exit(9);
    return r;
  }

 public:
  int Open(const char* path, int flags, mode_t mode) override {
    return Step([&] { return sys::Calls::Open(path, flags, mode); }, (flags & O_ACCMODE) != 0);
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    return Step([&] { return sys::Calls::Write(fd, buf, n); });
  }
  int Fsync(int fd) override {
    return Step([&] { return sys::Calls::Fsync(fd); });
  }
  int Ftruncate(int fd, off_t length) override {
    return Step([&] { return sys::Calls::Ftruncate(fd, length); });
  }
  int Unlink(const char* path) override {
    return Step([&] { return sys::Calls::Unlink(path); });
  }

 private:
  int at_, calls_ = 0;
  bool after_;
};

TEST(RecordStore, AnImportCutOffAtAnyCallIsUndoneAndRunAgainAddsTheListOnce) {
  const KindInfo& kind = *KindOfFile("BUSINESS.DB");
  const std::string before = Records(kind, "Old", 2) + "\"Torn 1\",\"Torn";
  const std::string list = Records(kind, "New", 3);
  int cut_points = 0;
  for (const bool after : {false, true}) {
    for (int at = 1;; ++at) {
      SCOPED_TRACE((after ? "after call " : "before call ") + std::to_string(at));
      TempDir dir("tagger-cut");
      dir.Write(std::string(kind.master), before);
      dir.Write(std::string(kind.session), before);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        CutOff cut(at, after);
        sys::Install(&cut);
        RecordStore store(dir.path());
        const std::string why = store.Append(kind, true, [&](const RecordStore::Writer& write) {
          write(Lines(list, 0, 1)) && write(Lines(list, 1, 3));
        });
        ::_exit(why.empty() ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) break;  // no call left to cut at
      ASSERT_EQ(WEXITSTATUS(status), 9);
      ++cut_points;
      {
        // The next writer first puts back what the cut-off one left.
        RecordStore again(dir.path());
        const std::string master = dir.Read(std::string(kind.master));
        EXPECT_EQ(master, dir.Read(std::string(kind.session)));
        // Unless the cut came after the save was whole, the list goes in now.
        if (master == before) {
          EXPECT_EQ(again.Append(kind, true, list), "");
        }
      }
      const std::string expected = before + "\",\"\",\"\",\"\",\"\",\"\"\r\n" + list;
      EXPECT_EQ(dir.Read(std::string(kind.master)), expected);
      EXPECT_EQ(dir.Read(std::string(kind.session)), expected);
    }
  }
  EXPECT_GT(cut_points, 10);  // every open, write, fsync and unlink of the save
}

// Writer A's first write to the master stalls while writer B starts its own
// save in the same directory, and then comes up short: A cuts back only its
// own bytes and writes again; B, waiting for the kind's lock meanwhile, adds
// its record after A's. Both records are whole and neither is removed.
class ShortFirstWrite final : public sys::Calls {
 public:
  explicit ShortFirstWrite(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
  ssize_t Write(int fd, const void* buf, size_t n) override {
    if (n > 8 && !done_.exchange(true)) {
      meanwhile_();
      return sys::Calls::Write(fd, buf, n / 2);
    }
    return sys::Calls::Write(fd, buf, n);
  }

 private:
  std::function<void()> meanwhile_;
  std::atomic<bool> done_{false};
};

TEST(RecordStore, TwoWritersNeverRunIntoEachOther) {
  const KindInfo& kind = *KindOfFile("PERSONAL.DB");
  const std::string old = Records(kind, "Old", 1), a = Records(kind, "A", 1),
                    b = Records(kind, "B", 1);
  TempDir dir("tagger-two");
  dir.Write(std::string(kind.master), old);
  std::thread writer_b;
  std::string why_b = "not run";
  std::atomic<bool> b_done{false};
  ShortFirstWrite faults([&] {
    writer_b = std::thread([&] {
      RecordStore store(dir.path());
      why_b = store.Append(kind, true, b);
      b_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  sys::Install(&faults);
  SaveAsTheFormDoes(dir.path(), kind, a);  // retried once after the short write
  sys::Install(nullptr);
  writer_b.join();
  EXPECT_EQ(why_b, "");
  EXPECT_EQ(dir.Read(std::string(kind.master)), old + a + b);
  EXPECT_EQ(dir.Read(std::string(kind.session)), a + b);
}

// A journal left by a cut-off save, as the list commands meet it at their start.
TEST(ListCommands, ImportUndoesASaveCutOffEarlierThenAddsItsList) {
  const KindInfo& kind = *KindOfFile("BUSINESS.DB");
  TempDir dir("tagger-list");
  const std::string old = Records(kind, "Old", 1);
  dir.Write("BUSINESS.DB", old + Records(kind, "Cut", 1) + "\"Half");
  dir.Write("BUSINESS.TMP", "");
  dir.Write("BUSINESS.JNL",
            "BUSINESS.DB " + std::to_string(old.size()) + "\nBUSINESS.TMP 0\nend\n");
  const CommandResult r = Import(dir.path(), {"--kind", "business", "--session", "-"},
                                 "Company,City,State,Zip\nZeta,Troy,NY,12180\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tagger-import: undid a cut-off save: BUSINESS.DB and BUSINESS.TMP are as before it\n"
            "tagger-import: 1 business label added to BUSINESS.DB and BUSINESS.TMP\n");
  const std::string zeta = "\"Zeta\",\"\",\"\",\"\",\"Troy\",\"NY\",\"12180\"\r\n";
  EXPECT_EQ(dir.Read("BUSINESS.DB"), old + zeta);
  EXPECT_EQ(dir.Read("BUSINESS.TMP"), zeta);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BUSINESS.DB", "BUSINESS.TMP"}));
}

}  // namespace
}  // namespace tagger::testing

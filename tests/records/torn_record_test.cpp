// SPDX-License-Identifier: MIT
// A record file whose last record is torn, then one more record appended: every
// record reads in step afterwards, in what Print File prints and in what Review
// shows, and the torn label keeps what survived of it.
#include <gtest/gtest.h>

#include <vector>

#include "core/label_layouts.hpp"
#include "labels/record.hpp"
#include "records/record_files.hpp"
#include "records/torn_record.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

struct KindCase {
  const char* master;
  Key letter;  // in the Print File and the Review menus
};
const KindCase kKinds[] = {{"PERSONAL.DB", 'p'},
                           {"BUSINESS.DB", 'b'},
                           {"FREESTYL.DB", 'f'},
                           {"SOFTWARE.DB", 's'},
                           {"VIDEO.DB", 'v'}};

Fields Numbered(const char* stem, int count) {
  Fields f;
  for (int i = 0; i < count; ++i) f[i] = std::string(stem) + " " + std::to_string(i + 1);
  return f;
}

// Where the last record was torn: its bytes and the fields that survive, for a
// kind of `n` fields whose record would be "Torn 1","Torn, 2",... in full.
struct Tear {
  const char* name;
  std::string (*bytes)(const Fields& whole, int n);
  int survive;                // whole fields that survive
  const char* cut = nullptr;  // and what survives of the next one
};
std::string Quoted(const Fields& f, int upto) {
  std::string out;
  for (int i = 0; i < upto; ++i) out += (i ? ",\"" : "\"") + f[i] + "\"";
  return out;
}
const Tear kTears[] = {
    {"InsideQuotedField", [](const Fields& f, int) { return Quoted(f, 1) + ",\"Torn, "; }, 1,
     "Torn, "},
    {"BetweenFields", [](const Fields& f, int) { return Quoted(f, 2) + ","; }, 2},
    {"NoLineEnd", [](const Fields& f, int n) { return Quoted(f, n); }, 7},
    {"OpenQuoteAtEnd", [](const Fields& f, int) { return Quoted(f, 2) + ",\""; }, 2, ""},
    {"FewerFields", [](const Fields& f, int) { return Quoted(f, 2) + "\r\n"; }, 2},
};

struct Sink final : FailureSink {
  int failures = 0;
  Resolution Fail(Failure) override {
    ++failures;
    return Resolution::kContinue;
  }
};

using Case = std::tuple<int, int>;  // kind, tear
class TornRecord : public ::testing::TestWithParam<Case> {};

TEST_P(TornRecord, EveryRecordReadsInStepAfterOneSave) {
  const KindCase& k = kKinds[std::get<0>(GetParam())];
  const Tear& tear = kTears[std::get<1>(GetParam())];
  const KindInfo& info = KindOfName(k.master);
  const int n = info.field_count;
  Fields torn = Numbered("Torn", n);
  torn[1] = "Torn, 2";  // a comma inside a quoted field
  const Fields first = Numbered("Old", n), added = Numbered("New", n);
  Fields survived;
  for (int i = 0; i < std::min(tear.survive, n); ++i) survived[i] = torn[i];
  if (tear.cut) survived[tear.survive] = tear.cut;

  Scenario s;
  const std::string before = RecordLine(first, n) + tear.bytes(torn, n);
  for (const std::string& file : {std::string(info.master), std::string(info.session)}) {
    s.WriteFile(file, before);
    Sink sink;
    RecordFiles ch(sink, s.dir());
    ch.OpenAppend(1, file);
    ch.AppendLine(1, RecordLine(added, n));
    ch.Close(1);
    ASSERT_EQ(sink.failures, 0);
    // Nothing that was there is lost.
    ASSERT_EQ(s.File(file).substr(0, before.size()), before);
  }

  const std::vector<Fields> labels{first, survived, added};
  s.StartUp().Keys({'p', key::kEnter, k.letter, key::kEnter});
  // Then, from the Print File menu, Review of the session file, label by label.
  s.Keys({'t', key::kEnter, 'r', key::kEnter, k.letter, key::kEnter});
  for (const Fields& f : labels) {
    s.Then([&s, &info, f] {
      for (const PreviewText& t : PreviewRows(info, f))
        EXPECT_EQ(s.Text(t.row, t.col, static_cast<int>(t.bytes.size())), t.bytes) << t.row;
    });
    s.Keys({key::kSpace});
  }
  s.Run();
  std::string printed;
  for (const Fields& f : labels) printed += LabelCopyBytes(info.kind, f, kOneInch, false);
  EXPECT_EQ(s.Printed(), printed);
}

INSTANTIATE_TEST_SUITE_P(KindsAndTears, TornRecord,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           std::string kind = kKinds[std::get<0>(p.param)].master;
                           return kind.substr(0, kind.find('.')) + "_" +
                                  kTears[std::get<1>(p.param)].name;
                         });

// What completes a record file's end, byte for byte, for a kind of three fields.
TEST(TornRecordCompletion, Bytes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"\"a\",\"b\",\"c\"\r\n", ""},
      {"\"a\",\"b\",\"c\"", "\r\n"},
      {"\"a\",\"b", "\",\"\"\r\n"},
      {"\"a\",", "\"\",\"\"\r\n"},
      {"\"a\"\r\n", "\"\",\"\"\r\n"},    // the missing fields on a line of their own
      {"\"a\",\"b\",\"c\"x y", "\r\n"},  // passed over after the closing quote
      {"a , b", ",\"\"\r\n"},            // bare fields
      {"\"a\",\"b\",\"c\",", "\r\n"},    // a comma ends the last field
      {"\"a\",\"b\r\n\"c\"\r\n", ""},    // a quote a line end closed: in step again
      {"\"a\",\"b\",\"c\"\r", "\r\n"},
      // A line end is never a field, not even a blank line's or one after a comma.
      {"\"a\",\"b\",\"c\"\r\n\r\n", ""},
      {"\"a\",\r\n", "\"\",\"\"\r\n"},
      // An empty bare field between commas is a field all the same.
      {"\"a\",,", "\"\"\r\n"},
      {",\"b\",", "\"\"\r\n"},
  };
  for (auto [file, completion] : cases) EXPECT_EQ(TornCompletion(file, 3), completion) << file;
}

}  // namespace
}  // namespace tagger::testing

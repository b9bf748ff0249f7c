// SPDX-License-Identifier: MIT
// The scenario harness: the program run on a virtual screen with scripted keys in
// virtual time.
#include "support/scenario.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/shell.hpp"
#include "terminal/cp437.hpp"

namespace tagger::testing {

// Takes script items in order until one is a key; actions met on the way run inside this same
// call. An empty script falls to the generator, then to the deadline.
std::optional<Key> ScriptedTerminal::ReadKey(std::optional<TimePoint> deadline) {
  // A poll that only checks (a step boundary) takes keys typed ahead but does
  // not run past an action: those wait for the program to really wait.
  const bool check = deadline && *deadline <= clock_.Now();
  while (!script_.empty()) {
    if (check && std::holds_alternative<std::function<void()>>(script_.front()))
      return std::nullopt;
    // Taken off the queue before it runs, so an action that reads keys itself does not meet itself
    // again. Keys it pushes land behind the rest of the script.
    auto item = std::move(script_.front());
    script_.pop_front();
    if (auto* k = std::get_if<Key>(&item)) return *k;
    if (auto* a = std::get_if<Ahead>(&item)) return a->key;
    std::get<std::function<void()>>(item)();
  }
  if (generator_)
    if (std::optional<Key> k = generator_(deadline)) return k;
  if (!deadline) throw ScriptEnd{};
  clock_.AdvanceTo(*deadline);
  return std::nullopt;
}

void ScriptedTerminal::DiscardTypeAhead() {
  // Stops at the first item not typed ahead: with a and b ahead, then a plain c, then d ahead,
  // only a and b go.
  while (!script_.empty() && std::holds_alternative<Ahead>(script_.front())) {
    script_.pop_front();
    ++discarded_;
  }
}

Scenario::Scenario() {
  std::ofstream(PrinterPath()).flush();
  ports_ = PortTable::AllTo(PrinterPath().string());
}

Scenario::~Scenario() = default;

Scenario& Scenario::Keys(std::initializer_list<Key> keys) {
  for (Key k : keys) terminal_.Push(k);
  return *this;
}

Scenario& Scenario::TypeAhead(std::initializer_list<Key> keys) {
  for (Key k : keys) terminal_.PushAhead(k);
  return *this;
}

Scenario& Scenario::Type(std::string_view bytes) {
  // Unsigned, so that byte 0x82 becomes key 130 and not a negative number.
  for (unsigned char c : bytes) terminal_.Push(c);
  return *this;
}

Scenario& Scenario::Then(std::function<void()> action) {
  terminal_.Then(std::move(action));
  return *this;
}

Scenario& Scenario::StartUp() { return Keys({key::kEsc, key::kEnter, key::kEsc}); }

int Scenario::Run() {
  try {
    return RunProgram(screen_, terminal_, clock_, ports_, dir_);
  } catch (const ScriptEnd&) {
    // The exception has unwound the program, but screen, clock and files stay as they were for the
    // test to look at.
    return -1;
  }
}

std::string Scenario::Text(int row, int col, int len) const {
  // RowText includes its last column: col 5, len 4 reads columns 5 to 8.
  return screen_.RowText(row, col, col + len - 1);
}

std::string Scenario::ColorAt(int row, int col) const {
  const Cell& c = screen_.At(row, col);
  return std::to_string(c.fg) + "/" + std::to_string(c.bg);
}

bool Scenario::AllColored(int row, int from, int to, int fg, int bg) const {
  // Both ends count; a range with from past to is true.
  for (int c = from; c <= to; ++c) {
    const Cell& cell = screen_.At(row, c);
    if (cell.fg != fg || cell.bg != bg) return false;
  }
  return true;
}

std::string Scenario::File(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream out;
  // An empty file gives "" just as a missing one does; Exists tells them apart.
  out << in.rdbuf();
  return out.str();
}

std::string Scenario::Printed() const { return File("printer.out"); }

void Scenario::WriteFile(const std::string& name, std::string_view bytes) const {
  // Replaces old contents; the temporary stream closes the file before this returns.
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

bool Scenario::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

}  // namespace tagger::testing

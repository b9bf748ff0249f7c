// SPDX-License-Identifier: MIT
// One engine for every cursor-bar menu and every question with answers to choose:
// a table of choices and the bookkeeping of the highlighted one. Moving the bar
// rewrites the remembered choice in its plain colours with its hot letter, then
// writes the new choice's bar text and remembers it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "displays/boxes.hpp"
#include "terminal/console.hpp"
#include "terminal/keys.hpp"
#include "terminal/screen.hpp"

namespace tagger {

struct KindInfo;
struct LabelSizeInfo;
struct PortInfo;

struct Choice {
  std::string_view state;  // the state string naming the choice
  int row;
  std::string_view bar;  // written at bar_col in the bar colours
  int bar_col;
  std::string_view plain;  // written at plain_col when the bar leaves
  int plain_col;
  std::string_view hot;  // written at hot_col over the plain text; also the key
  int hot_col;
  std::string_view prev;  // reached by Up (vertical) or Left (horizontal)
  std::string_view next;  // reached by Down or Right
  // The kind an entry of a kind menu stands for (KindMenu), the label size an
  // entry of the size menus stands for, the port an entry of the port menus
  // stands for; nullptr for others.
  const KindInfo* kind = nullptr;
  const LabelSizeInfo* size = nullptr;
  const PortInfo* port = nullptr;
};

struct ChoiceColors {
  Attr plain, hot, bar;
};

// Menus in grey boxes, questions in red boxes and on the prompt line.
inline constexpr ChoiceColors kMenuColors{{0, 7}, {4, 7}, {7, 0}};
inline constexpr ChoiceColors kRedQuestionColors{{15, 4}, {14, 4}, {0, 7}};
inline constexpr ChoiceColors kPromptColors{{0, 3}, {15, 3}, {0, 7}};

enum class Axis { kVertical, kHorizontal };

class ChoiceBar {
 public:
  // Each choice's prev and next links are looked up here, once: moving the
  // bar goes from row to row of the table by index.
  ChoiceBar(Screen& s, std::span<const Choice> choices, ChoiceColors colors, Axis axis);

  // Where the empty remembered texts are "written" before the first highlight.
  void Remember(int row, int plain_col, int hot_col);
  // Called before each highlight with the choice about to be highlighted.
  void OnHighlight(std::function<void(const Choice&)> hook) { hook_ = std::move(hook); }

  // Highlights the choice with this state string and puts the (hidden) cursor
  // at the start of its bar; unknown states are ignored.
  void Highlight(std::string_view state);
  // Highlights the choice at this index of the table; an index past its end is
  // ignored.
  void HighlightAt(std::size_t index);
  const Choice* Current() const { return current_; }
  std::string_view State() const { return current_ ? current_->state : std::string_view{}; }

  // Handles the movement keys (Up/Down or Left/Right) and hot letters in either
  // case. Returns true when the key was one of them.
  bool Move(Key k);

  const Choice* Find(std::string_view state) const;

  // Reads keys, moving the bar, until Enter or Esc, which it returns; the
  // hidden cursor rests on the bar meanwhile.
  Key Choose(Console& con);

 private:
  Screen& s_;
  std::span<const Choice> choices_;
  ChoiceColors colors_;
  Axis axis_;
  std::function<void(const Choice&)> hook_;
  // The indices the prev and next links of each choice lead to, or kNone for
  // a link to no choice of the table.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> prev_, next_;
  const Choice* current_ = nullptr;
  // The remembered choice's plain text and hot letter with their places.
  std::string_view plain_, hot_;
  int row_ = 0, plain_col_ = 0, hot_col_ = 0;
};

}  // namespace tagger

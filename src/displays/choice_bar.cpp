// SPDX-License-Identifier: MIT
// The cursor-bar engine: moving the highlight over a table of choices and reading
// the keys that move it.
#include "displays/choice_bar.hpp"

#include <cctype>

namespace tagger {

// Resolves each choice's prev and next names to table indices once, so that later moves need no
// search. Choose reads keys and passes them to Move, which turns an arrow or a hot letter into an
// index for HighlightAt, where the redraw and the bookkeeping happen. The table is only viewed and
// current_ points into it, so it must outlive the bar.
ChoiceBar::ChoiceBar(Screen& s, std::span<const Choice> choices, ChoiceColors colors, Axis axis)
    : s_(s), choices_(choices), colors_(colors), axis_(axis) {
  prev_.reserve(choices_.size());
  next_.reserve(choices_.size());
  const auto index_of = [this](std::string_view state) {
    const Choice* c = Find(state);
    return c ? static_cast<std::size_t>(c - choices_.data()) : kNone;
  };
  for (const Choice& c : choices_) {
    prev_.push_back(index_of(c.prev));
    next_.push_back(index_of(c.next));
  }
}

void ChoiceBar::Remember(int row, int plain_col, int hot_col) {
  row_ = row;
  plain_col_ = plain_col;
  hot_col_ = hot_col;
  // With empty texts the first highlight has no old choice to restore.
  plain_ = hot_ = {};
}

const Choice* ChoiceBar::Find(std::string_view state) const {
  for (const Choice& c : choices_)
    if (c.state == state) return &c;
  return nullptr;
}

void ChoiceBar::Highlight(std::string_view state) {
  if (const Choice* c = Find(state)) HighlightAt(static_cast<std::size_t>(c - choices_.data()));
}

void ChoiceBar::HighlightAt(std::size_t index) {
  if (index >= choices_.size()) return;
  const Choice* c = &choices_[index];
  // Runs before current_ changes, so Current() still gives the old choice inside the hook.
  if (hook_) hook_(*c);
  // The old choice is restored first, its hot letter over its plain text; the new bar comes last,
  // so highlighting the same choice again still leaves it lit.
  Write(s_, row_, plain_col_, colors_.plain, plain_);
  Write(s_, row_, hot_col_, colors_.hot, hot_);
  Write(s_, c->row, c->bar_col, colors_.bar, c->bar);
  // The cursor rests on the highlighted choice, where screen readers look.
  s_.Locate(c->row, c->bar_col);
  current_ = c;
  plain_ = c->plain;
  hot_ = c->hot;
  row_ = c->row;
  plain_col_ = c->plain_col;
  hot_col_ = c->hot_col;
}

bool ChoiceBar::Move(Key k) {
  const Key back = axis_ == Axis::kVertical ? key::kUp : key::kLeft;
  const Key forth = axis_ == Axis::kVertical ? key::kDown : key::kRight;
  if (k == back || k == forth) {
    if (current_) {
      const auto at = static_cast<std::size_t>(current_ - choices_.data());
      // A link to no choice is kNone, which HighlightAt ignores as past the end; the key still
      // counts as handled.
      HighlightAt(k == back ? prev_[at] : next_[at]);
    }
    return true;
  }
  // Leaves only ASCII codes, which std::toupper can take.
  if (k <= 0 || k > 127) return false;
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    const std::string_view hot = choices_[i].hot;
    // Entries without a one-character hot text can't be reached by letter; if two share a letter,
    // the first in the table wins.
    if (hot.size() == 1 && std::toupper(static_cast<unsigned char>(hot[0])) == std::toupper(k)) {
      HighlightAt(i);
      return true;
    }
  }
  return false;
}

Key ChoiceBar::Choose(Console& con) {
  for (;;) {
    // Back on the bar, hidden, whatever was written meanwhile (a submenu's
    // screens, a status field).
    if (current_) Park(s_, current_->row, current_->bar_col);
    Key k = con.WaitKey();
    if (k == key::kEnter || k == key::kEsc) return k;
    Move(k);
  }
}

}  // namespace tagger

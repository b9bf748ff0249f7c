// Review: the menu of the five session files and the viewer that shows a
// session file's records one at a time in the label window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labels/record.hpp"
#include "core/app.hpp"

namespace tagger {

// Clears the work area, draws the review box, runs its menu, clears again.
void ReviewSession(App& app, std::string& review_file_name, std::string& review_flag);
void DrawReviewBox(Screen& s);
void ReviewMenu(App& app, std::string& review_file_name, std::string& review_flag);

// Shows the records of the named session file, one a screen, stepping on with
// Space; both arguments are empty when it returns.
void ViewSessionFile(App& app, std::string& review_file_name, std::string& review_flag);

// A text of a record's screen: code page 437 bytes at a row and column of the
// label window.
struct ViewText {
  int row, col;
  std::string bytes;
  bool operator==(const ViewText&) const = default;
};
// How a record of the named session file is shown. Fields are as read, in
// record order.
std::vector<ViewText> RecordView(std::string_view session_file, const Fields& f);

}  // namespace tagger

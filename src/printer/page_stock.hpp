// SPDX-License-Identifier: MIT
// What a port leading to a print queue prints on: the words after the queue's
// name (raw bytes or pages, the media, a sheet of labels) and the choice of the
// queue's media that holds a label. Sizes are in PostScript points (1/72 in).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tagger {

struct SheetTemplate;

// The words of `cups:QUEUE [raw | pages] [media=NAME] [sheet=TEMPLATE]`.
struct QueueWords {
  enum class Mode {
    kAsQueue,  // no word: pages when the queue has a driver, else raw
    kRaw,      // the printer's bytes as they are
    kPages,    // each label drawn as a page (or on a sheet)
  };
  Mode mode = Mode::kAsQueue;
  std::string media;                     // "" for the queue's best
  const SheetTemplate* sheet = nullptr;  // labels laid out on this sheet
  // True when the words ask for pages whatever the queue is.
  bool WantsPages() const { return mode == Mode::kPages || sheet || !media.empty(); }
};

// The words read, or why they are refused (`error` set, the value empty).
QueueWords ParseQueueWords(std::span<const std::string> words, std::string* error);

// A media a queue lists: its name (the IPP name, "na_letter_8.5x11in"), its
// size across and along the feed, and the unprintable edges.
struct Media {
  std::string name;
  double width = 0, height = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const Media&, const Media&) = default;
};

// The size a self-describing media name spells ("oe_30252-address_1.1x3.5in",
// "custom_27.86x88.9mm_27.86x88.9mm"); none for a name without one.
std::optional<Media> MediaFromName(std::string_view name);

// The media `name` stands for, without regard to case: its whole name, the
// part a self-describing name gives between its class and its size ("letter",
// "30252-address"), or the name without its size ("na_letter").
const Media* FindMedia(std::span<const Media> offered, std::string_view name);

// The media's name as it is shown, short: the part between its class and its
// size ("30252-address", "letter", "27.86x88.9mm"), which media= takes too.
std::string ShortName(const Media& media);

// The smallest media (by area) that holds a label of width x height in either
// direction; null when none does.
const Media* ChooseMedia(std::span<const Media> offered, double width, double height);

// The media names as a refusal lists them, at most `most` of them.
std::string OfferedText(std::span<const Media> offered, std::size_t most = 12);

// One label size as a page queue draws it: the lines a label takes on the
// stock, tagger-proof's --size word and the label's size.
struct LabelPage {
  int lines = 0;
  std::string word;
  double width = 0, height = 0;
};

}  // namespace tagger

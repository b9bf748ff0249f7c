// SPDX-License-Identifier: MIT
// The reading of a queue's words and the choice of its media.
#include "printer/page_stock.hpp"

#include <algorithm>
#include <charconv>

#include "printer/sheet_templates.hpp"

namespace tagger {
namespace {

// Reads the words after a queue's name into settings, takes sizes and short names out of media
// names, and picks a media by name or by label size. Nothing is kept between calls. Parsing a
// media= word does not check it against any queue; that match is left to FindMedia. FindMedia and
// ChooseMedia return pointers into the caller's list, so a result is good only while that list
// lives unchanged. Case is folded for ASCII letters alone, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

// A size a media name spells: "1.1x3.5in" or "27.86x88.9mm", in points.
std::optional<std::pair<double, double>> SizeIn(std::string_view text) {
  double unit = 0;
  if (text.ends_with("in"))
    unit = 72;
  else if (text.ends_with("mm"))
    unit = 72 / 25.4;
  else
    return std::nullopt;
  // Both units are two characters long, so one cut serves either.
  text.remove_suffix(2);
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  double w = 0, h = 0;
  const std::string_view ws = text.substr(0, x), hs = text.substr(x + 1);
  auto [wp, we] = std::from_chars(ws.data(), ws.data() + ws.size(), w);
  auto [hp, he] = std::from_chars(hs.data(), hs.data() + hs.size(), h);
  // Each number must fill its side of the 'x' completely, so trailing text is refused as well as
  // zero or negative sizes. "8.5x11in" gives 612 by 792 points.
  if (we != std::errc{} || he != std::errc{} || wp != ws.data() + ws.size() ||
      hp != hs.data() + hs.size() || w <= 0 || h <= 0)
    return std::nullopt;
  return std::pair{w * unit, h * unit};
}

// A media name's own part: "30252-address" of "oe_30252-address_1.1x3.5in".
std::string_view OwnPart(std::string_view name) {
  const std::size_t first = name.find('_'), last = name.rfind('_');
  // With no underscore, or just one, there is no middle part, and the empty result tells callers
  // so.
  if (first == std::string_view::npos || first == last) return {};
  return name.substr(first + 1, last - first - 1);
}

// Points of slack when a label is held: media sizes are rounded to a point or
// a hundredth of a millimetre.
constexpr double kSlack = 1.0;

// The label may lie either way round, and the slack applies to each side. The unprintable edges
// are not counted.
bool Holds(const Media& m, double w, double h) {
  return (m.width + kSlack >= w && m.height + kSlack >= h) ||
         (m.width + kSlack >= h && m.height + kSlack >= w);
}

}  // namespace

QueueWords ParseQueueWords(std::span<const std::string> words, std::string* error) {
  QueueWords q;
  bool mode_given = false;
  error->clear();
  auto refuse = [&](std::string why) {
    *error = std::move(why);
    // A fresh value drops whatever earlier words had set.
    return QueueWords{};
  };
  for (const std::string& word : words) {
    if (word == "raw" || word == "pages") {
      if (mode_given) return refuse("'" + word + "': raw or pages is said once");
      mode_given = true;
      q.mode = word == "raw" ? QueueWords::Mode::kRaw : QueueWords::Mode::kPages;
    } else if (word.starts_with("media=")) {
      // An empty name doubles as "not given yet", which works because an empty media= is refused
      // just below.
      if (!q.media.empty()) return refuse("'" + word + "': media= is said once");
      q.media = word.substr(6);
      if (q.media.empty()) return refuse("'media=' names no media");
    } else if (word.starts_with("sheet=")) {
      if (q.sheet) return refuse("'" + word + "': sheet= is said once");
      const std::string name = word.substr(6);
      q.sheet = FindSheetTemplate(name);
      if (!q.sheet) {
        std::string why = "unknown sheet '" + name + "' (";
        for (const SheetTemplate& t : SheetTemplates())
          why.append(why.ends_with('(') ? "" : ", ").append(t.name);
        return refuse(why + ")");
      }
    } else {
      return refuse("unknown word '" + word + "' (raw, pages, media=NAME or sheet=TEMPLATE)");
    }
  }
  // Checked after the loop so that the order of the words does not matter.
  if (q.mode == QueueWords::Mode::kRaw && (q.sheet || !q.media.empty()))
    return refuse("raw takes no media= or sheet=: those are for pages");
  return q;
}

std::optional<Media> MediaFromName(std::string_view name) {
  const std::size_t last = name.rfind('_');
  if (last == std::string_view::npos) return std::nullopt;
  auto size = SizeIn(name.substr(last + 1));
  if (!size) return std::nullopt;
  Media m;
  m.name = std::string(name);
  m.width = size->first;
  m.height = size->second;
  return m;
}

// Whole names are tried over the full list first, so an exact name wins over an earlier entry's
// short form.
const Media* FindMedia(std::span<const Media> offered, std::string_view name) {
  for (const Media& m : offered)
    if (SameText(m.name, name)) return &m;
  for (const Media& m : offered) {
    const std::string_view whole = m.name;
    const std::size_t last = whole.rfind('_');
    // The empty check keeps an empty `name` from matching a media that has no middle part.
    if (std::string_view own = OwnPart(whole); !own.empty() && SameText(own, name)) return &m;
    if (last != std::string_view::npos && SameText(whole.substr(0, last), name)) return &m;
  }
  return nullptr;
}

std::string ShortName(const Media& media) {
  const std::string_view own = OwnPart(media.name);
  return std::string(own.empty() ? std::string_view(media.name) : own);
}

// The strict comparison keeps the first listed of equal areas.
const Media* ChooseMedia(std::span<const Media> offered, double width, double height) {
  const Media* best = nullptr;
  for (const Media& m : offered)
    if (Holds(m, width, height) && (!best || m.width * m.height < best->width * best->height))
      best = &m;
  return best;
}

std::string OfferedText(std::span<const Media> offered, std::size_t most) {
  if (offered.empty()) return "no media";
  std::string s;
  for (std::size_t i = 0; i < offered.size() && i < most; ++i)
    s += (i ? ", " : "") + ShortName(offered[i]);
  // The count is of the whole list: 14 media with `most` at 12 show 12 names, then "(14 in all)".
  if (offered.size() > most) s += ", ... (" + std::to_string(offered.size()) + " in all)";
  return s;
}

}  // namespace tagger

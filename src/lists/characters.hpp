// SPDX-License-Identifier: MIT
// The characters of a list: its bytes read as UTF-8, Windows-1252 or Latin-1,
// a field brought to the code page 437 bytes of a record (typographic quotes,
// dashes and the like replaced by what the code page has), and text shown in a
// message without a control or invisible character written raw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tagger {

enum class Encoding { kUtf8, kCp1252, kLatin1 };

// "UTF-8", "Windows-1252", "Latin-1".
std::string_view EncodingName(Encoding e);

// `bytes` in the encoding as UTF-8, into `out` (UTF-8 is copied as it is).
void ToUtf8(std::string_view bytes, Encoding e, std::string& out);

// The text for a message: a control or invisible character (a zero-width
// blank, a direction mark, a combining accent with nothing to sit on) as
// <U+200B>, a byte that is not UTF-8 as <0xFC>.
std::string Shown(std::string_view utf8);

// True for a character that shows as nothing, or moves or changes what is
// around it: controls, zero-width and odd-width blanks, direction marks,
// combining accents.
bool Invisible(long c);

// The characters replaced so far, across the fields of a list.
struct Replacements {
  long count = 0;
  std::string first;  // the first one, as "’ by '" (Shown)
};

// The code page 437 bytes of a UTF-8 field into `out`, or its faults into
// `faults` ("column 'NAME': ...", the first of each sort). A character the code
// page lacks but has a stand-in for (’ ' – - … and the like, e and a combining
// acute as é) is replaced and counted in `replaced`; with `strict` it is
// refused instead.
void ToRecordBytes(std::string_view utf8, std::string& out, std::vector<std::string>& faults,
                   const std::string& name, bool strict, Replacements& replaced);

}  // namespace tagger

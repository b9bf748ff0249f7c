// Label kinds, their record files and the fields of an entry.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tagger {

// Up to seven fields in record order; kinds with fewer leave the rest empty.
using Fields = std::array<std::string, 7>;

// Kinds are named by their master file.
inline constexpr std::string_view kPersonalDb = "PERSONAL.DB";
inline constexpr std::string_view kBusinessDb = "BUSINESS.DB";
inline constexpr std::string_view kFreestyleDb = "FREESTYL.DB";
inline constexpr std::string_view kSoftwareDb = "SOFTWARE.DB";
inline constexpr std::string_view kVideoDb = "VIDEO.DB";

// Fields per record of a kind (6, 7, 5, 7, 5); the kind may be named by its
// master or session file.
int FieldCount(std::string_view kind_file);
// "PERSONAL.DB" -> "PERSONAL.TMP".
std::string SessionFileOf(std::string_view master);
// The record line: every field quoted, commas between, CR LF at the end.
std::string RecordLine(const Fields& f, int count);

}  // namespace tagger

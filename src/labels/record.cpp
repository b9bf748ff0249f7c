// The record files of the label kinds: names and the record line.
#include "labels/record.hpp"

namespace tagger {

int FieldCount(std::string_view kind_file) {
  std::string_view base = kind_file.substr(0, kind_file.find('.'));
  if (base == "PERSONAL") return 6;
  if (base == "BUSINESS" || base == "SOFTWARE") return 7;
  if (base == "FREESTYL" || base == "VIDEO") return 5;
  return 0;
}

std::string SessionFileOf(std::string_view master) {
  std::string_view base = master.substr(0, master.rfind('.'));
  return std::string(base) + ".TMP";
}

std::string RecordLine(const Fields& f, int count) {
  std::string line;
  for (int i = 0; i < count && i < static_cast<int>(f.size()); ++i) {
    if (i > 0) line += ',';
    line += '"';
    line += f[i];
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace tagger

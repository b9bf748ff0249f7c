// SPDX-License-Identifier: MIT
// Record files are read with the program's own field reader and laid out by its
// own label layouts, so a proof shows the very bytes Print File would send.
#include "proof/label_source.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/label_layouts.hpp"
#include "records/field_reader.hpp"

namespace tagger::proof {

std::optional<StockSize> StockSizeFrom(std::string_view arg) {
  // Stock of the usual height for the size's pitch.
  for (const LabelSizeInfo& size : kLabelSizes)
    if (arg == size.word) return StockSize{size.size, size.pitch_lines, size.stock_inches};
  return std::nullopt;
}

std::string_view RecordKindOf(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const KindInfo* kind = KindOfFile(name);
  return kind ? kind->master : std::string_view{};
}

namespace {

ssize_t ReadSome(int fd, char* buf, std::size_t cap) {
  for (;;) {
    ssize_t n = ::read(fd, buf, cap);
    if (n >= 0) return n;
    if (errno != EINTR) return -errno;
  }
}

}  // namespace

int ReadPrinterBytes(int fd, std::string_view kind, LabelSize label_size,
                     const std::function<void(std::string_view)>& out) {
  if (kind.empty()) {
    std::array<char, 65536> buf;
    for (;;) {
      ssize_t n = ReadSome(fd, buf.data(), buf.size());
      if (n < 0) return static_cast<int>(-n);
      if (n == 0) return 0;
      out(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
  }
  FieldReader reader([fd](char* buf, std::size_t cap) { return ReadSome(fd, buf, cap); });
  const KindInfo& info = *KindOfFile(kind);
  Fields f;
  PrintedLabel label;  // keeps its strings from label to label, as a batch run does
  std::string bytes;
  // A short last record reads with its missing fields empty, as Print File reads it.
  while (!reader.AtEnd()) {
    for (int i = 0; i < info.field_count; ++i) reader.ReadField(f[i]);
    if (reader.Error() != 0) return reader.Error();
    // Print File never prints the 3 1/2 inch diskette variant: the record does
    // not say which diskette a software label was for.
    PrintedLines(info, f, label_size, false, label);
    bytes.clear();
    for (const std::string& line : label.lines) bytes.append(line).append("\r\n");
    out(bytes);
  }
  return reader.Error();
}

}  // namespace tagger::proof

// SPDX-License-Identifier: MIT
// Reads a record file the way Print File does, field by field with the field
// reader, and prints the number of records and of field bytes read, so the
// reading alone can be timed as a whole process beside other builds or tools.
//   tagger_bench_read FILE FIELDS
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/field_reader.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tagger_bench_read FILE FIELDS\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const int fields = std::atoi(argv[2]);
  tagger::FieldReader reader([fd](char* buf, std::size_t cap) -> ssize_t {
    const ssize_t n = ::read(fd, buf, cap);
    return n < 0 ? -1 : n;
  });
  long records = 0, bytes = 0;
  std::string field;
  while (!reader.AtEnd()) {
    for (int i = 0; i < fields; ++i) {
      reader.ReadField(field);
      bytes += static_cast<long>(field.size());
    }
    ++records;
  }
  std::printf("%ld records, %ld field bytes\n", records, bytes);
  return 0;
}

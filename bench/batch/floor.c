// SPDX-License-Identifier: MIT
// The floor for a batch run: a plain C program that reads a business record
// file and writes the bytes a "2-3/4 Inch" run prints, through one buffer.
//   floor BUSINESS.DB > OUT
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kFields = 7, kLines = 18 };

static char out[1 << 16];
static size_t used;

static void Put(const char* p, size_t n) {
  if (used + n > sizeof out) {
    fwrite(out, 1, used, stdout);
    used = 0;
  }
  memcpy(out + used, p, n);
  used += n;
}

static void Line(const char* p, size_t n) {
  Put(p, n);
  Put("\r\n", 2);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  char* line = NULL;
  size_t cap = 0;
  ssize_t len;
  const char* f[kFields];
  size_t n[kFields];
  while ((len = getline(&line, &cap, in)) > 0) {
    // "f1","f2",...,"f7"\r\n: the fields between the quotes.
    char* p = line;
    char* end = line + len;
    for (int i = 0; i < kFields; ++i) {
      f[i] = "";
      n[i] = 0;
      char* q = memchr(p, '"', (size_t)(end - p));
      if (!q) continue;
      char* close = memchr(q + 1, '"', (size_t)(end - q - 1));
      if (!close) continue;
      f[i] = q + 1;
      n[i] = (size_t)(close - q - 1);
      p = close + 1;
    }
    int lines = 0;
    Line(f[0], n[0]), ++lines;
    if (n[1]) {
      Put("Attn: ", 6);
      Line(f[1], n[1]), ++lines;
    }
    if (n[2]) Line(f[2], n[2]), ++lines;
    if (n[3]) Line(f[3], n[3]), ++lines;
    Put(f[4], n[4]);
    Put(", ", 2);
    Put(f[5], n[5]);
    Put(" ", 1);
    Line(f[6], n[6]), ++lines;
    for (; lines < kLines; ++lines) Line(" ", 1);
  }
  fwrite(out, 1, used, stdout);
  free(line);
  fclose(in);
  return 0;
}

// SPDX-License-Identifier: MIT
// Runs tagger-proof for the tests and reads what it made: PNG pixels, PDF
// pages, their sizes and words.
#include "proof/proof_run.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace tagger::proof::testing {
namespace {

// Puts the string in single quotes, so the shell takes it as one word whatever blanks or signs it
// holds. A single quote inside closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty string becomes '', which still counts as an argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its standard output.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("popen failed");
  char buf[4096];
  // Appending by length keeps zero bytes, which the pixel data from pdftoppm can hold.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // The exit status is dropped, so a tool that fails shows itself only by missing output. The
  // callers turn that into -1, an empty Picture or an empty list.
  pclose(p);
  return out;
}

}  // namespace

Result RunProof(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& stdin_file) {
  // The cd happens in the child shell, so the test's own working directory stays put while
  // relative names in the arguments and in stdin_file resolve inside `dir`.
  std::string cmd = "cd " + Quote(dir.path().string()) + " && " + Quote(TAGGER_PROOF);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " <" + (stdin_file.empty() ? std::string("/dev/null") : Quote(stdin_file));
  // Standard error goes to a directory of its own, so `dir` holds only what the command made.
  const TempDir err_dir("tagger-proof-stderr");
  cmd += " 2>" + Quote((err_dir / "err").string());
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err_dir.Read("err")};
}

Picture ReadPng(const std::filesystem::path& path) {
  Picture pic;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // A failed load still gives a surface, one in an error state. The picture then stays 0 by 0, and
  // destroying the surface is right either way.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    pic.width = cairo_image_surface_get_width(s);
    pic.height = cairo_image_surface_get_height(s);
    // Rows may be padded, so each is reached by the stride in bytes and only then indexed as
    // 32-bit pixels. The mask drops the top byte, which is no colour.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        pic.pixels.push_back(reinterpret_cast<const std::uint32_t*>(
                                 data + static_cast<std::ptrdiff_t>(y) * stride)[x] &
                             0xffffff);
  }
  cairo_surface_destroy(s);
  return pic;
}

Picture RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
  const std::string p = std::to_string(page);
  // With no output name pdftoppm writes to standard output, and equal -f and -l give a single
  // page.
  const std::string pgm = Shell("pdftoppm -gray -aa no -aaVector no -r " + std::to_string(dpi) +
                                " -f " + p + " -l " + p + " " + Quote(pdf.string()));
  // P5 width height 255, then one byte a pixel.
  Picture pic;
  std::istringstream in(pgm);
  std::string magic;
  int maxval = 0;
  in >> magic >> pic.width >> pic.height >> maxval;
  // Exactly one whitespace byte parts the header from the pixels. Skipping more, as >> does, would
  // swallow a pixel whose value is 32.
  in.get();
  if (magic != "P5") return {};
  for (int i = 0; i < pic.width * pic.height; ++i) {
    // The grey goes into all three channels, so 0x40 becomes 0x404040 and Ink works as on a PNG.
    const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(in.get()));
    pic.pixels.push_back(v << 16 | v << 8 | v);
  }
  return pic;
}

int PdfPages(const std::filesystem::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quote(pdf.string()));
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::vector<PageSize> PdfPageSizes(const std::filesystem::path& pdf) {
  // The page count comes first because pdfinfo lists sizes page by page only for a given range.
  const int pages = PdfPages(pdf);
  std::vector<PageSize> sizes;
  if (pages <= 0) return sizes;
  std::istringstream info(
      Shell("pdfinfo -f 1 -l " + std::to_string(pages) + " " + Quote(pdf.string())));
  // "Page    1 size: 79.2 x 252 pts"
  for (std::string line; std::getline(info, line);) {
    // The blank after "Page" keeps out the "Pages:" line, and " size:" keeps out a page's other
    // lines.
    if (!line.starts_with("Page ") || line.find(" size:") == std::string::npos) continue;
    std::istringstream words(line.substr(line.find(" size:") + 6));
    PageSize size{};
    std::string x;
    words >> size.width >> x >> size.height;
    sizes.push_back(size);
  }
  return sizes;
}

namespace {
// The value of attribute `name` in a tag of pdftotext -bbox.
double Attribute(const std::string& tag, const std::string& name) {
  // The value starts after the name, the = and the opening quote, hence the 2. atof stops at the
  // closing quote, so xMin="72.5" gives 72.5.
  const std::size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + name.size() + 2);
}
}  // namespace

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
  std::istringstream html(Shell("pdftotext -bbox " + Quote(pdf.string()) + " -"));
  std::vector<PdfWord> words;
  int page = 0;
  for (std::string line; std::getline(html, line);) {
    // A word's tag doesn't name its page, so the page tags passed so far are counted.
    if (line.find("<page ") != std::string::npos) ++page;
    const std::size_t open = line.find("<word ");
    if (open == std::string::npos) continue;
    const std::size_t text = line.find('>', open) + 1;
    words.push_back({page, Attribute(line, "xMin"), Attribute(line, "yMin"),
                     Attribute(line, "xMax"), Attribute(line, "yMax"),
                     line.substr(text, line.find("</word>") - text)});
  }
  return words;
}

}  // namespace tagger::proof::testing

// SPDX-License-Identifier: MIT
// Feeds arbitrary field texts to the number check and to the number reader.
// The check must keep its results consistent: a known kind, a number text made
// only of the input's non-blank characters in their order, a field text that is
// the input (kind 0 from the first character) or the number text, and a kind that
// agrees with the value. The reader is compared with strtof on the same
// leading numeric part.
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/field_editor.hpp"

namespace {

[[noreturn]] void Fail() { __builtin_trap(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading numeric part as strtof should read it: a sign, digits with at
// most one point (at least one digit), then "E", a sign and at least one digit.
std::string NumericPrefix(std::string_view t) {
  std::size_t i = 0;
  std::string out;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  bool digits = false, point = false;
  for (; i < t.size() && (IsDigit(t[i]) || (t[i] == '.' && !point)); ++i) {
    digits |= IsDigit(t[i]);
    point |= t[i] == '.';
    out += t[i];
  }
  if (!digits) return "";
  if (i < t.size() && t[i] == 'E') {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp += t[j++];
    std::size_t start = j;
    while (j < t.size() && IsDigit(t[j])) exp += t[j++];
    if (j > start) out += exp;
  }
  return out;
}

void CheckReader(std::string_view text) {
  float got = tagger::NumberValue(text);
  std::string prefix = NumericPrefix(text);
  float want = prefix.empty() ? 0.0f : std::strtof(prefix.c_str(), nullptr);
  if (std::isnan(got)) Fail();
  if (std::isinf(want) || std::isinf(got)) {
    if (got != want) Fail();
    return;
  }
  // Reading through double may round the last bit differently.
  if (std::fabs(got - want) > std::fabs(want) * 1e-6f + 1e-38f) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_NUMERIC, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckReader(input);

  const tagger::NumberCheck st = tagger::CheckNumber(input);

  const int kind = st.kind;
  if (kind != 0 && kind != -1 && kind != -2 && kind != -3) Fail();

  // The number text is a subsequence of the non-blank characters.
  std::string nonblank;
  for (char c : input)
    if (c != ' ') nonblank += c;
  std::size_t k = 0;
  for (char c : st.text) {
    if (c == ' ') Fail();
    while (k < nonblank.size() && nonblank[k] != c) ++k;
    if (k == nonblank.size()) Fail();
    ++k;
  }

  if (input.empty()) {
    if (kind != -1 || !st.text.empty() || !st.field.empty()) Fail();
    return 0;
  }
  if (std::string_view("1234567890.").find(input[0]) == std::string_view::npos) {
    if (kind != 0 || !st.text.empty() || st.field != input) Fail();
    return 0;
  }
  if (st.field != st.text) Fail();

  // Its shape: one point at most and never after the exponent, one "E" at
  // most, a sign only straight after the "E".
  const std::string& n = st.text;
  const std::size_t e = n.find('E');
  const std::size_t p = n.find('.');
  if (e != std::string::npos && n.find('E', e + 1) != std::string::npos) Fail();
  if (p != std::string::npos && (n.find('.', p + 1) != std::string::npos || p > e)) Fail();
  for (std::size_t i = 0; i < n.size(); ++i)
    if ((n[i] == '+' || n[i] == '-') && (i == 0 || n[i - 1] != 'E')) Fail();

  // A character dropped for any reason but being a blank makes it no number.
  if (n.size() < nonblank.size() && kind != 0) Fail();
  if (n.size() == nonblank.size() && e == std::string::npos && kind == 0) Fail();

  const float v = tagger::NumberValue(n);
  if ((kind == -2 || kind == -3) && v != std::floor(v)) Fail();
  if (kind == -1 && v == std::floor(v)) Fail();
  if (kind == -3 && !(v >= -32768.0f && v <= 32768.0f)) Fail();
  if (kind == -2 && v >= -32768.0f && v <= 32768.0f) Fail();
  return 0;
}

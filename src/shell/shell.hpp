// SPDX-License-Identifier: MIT
// The program shell: start-up, the main menu, exit.
#pragma once

#include <filesystem>

#include "base/clock.hpp"
#include "core/app.hpp"
#include "printer/ports.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace tagger {

// Runs the whole program on the given platform until it ends; returns the exit
// status. Record files live in `dir`.
int RunProgram(Screen& screen, Terminal& terminal, Clock& clock, PortTable ports,
               const std::filesystem::path& dir);

void StartUp(App& app);
void DrawMainMenuBox(Screen& s);
void DrawLabelFormFrame(Screen& s);
[[noreturn]] void MainMenu(App& app);
void ExitFlow(App& app);

// The texts of our own in the start-up screen.
namespace maker {
inline constexpr const char* kNotice = "(c) Nowhere Labelworks, 1992  ";  // 30 characters
inline constexpr const char* kLines[4] = {"Nowhere Labelworks (fictional)", "123 Imaginary Lane",
                                          "Nowhere, ZZ 00000", "Telephone: 555-0100"};
inline constexpr const char* kContact = "A. N. Example";  // 13 characters
}  // namespace maker

}  // namespace tagger

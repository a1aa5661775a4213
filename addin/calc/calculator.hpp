#pragma once
// "StartCALC" in Calc: LibreOffice has no list of companion applications, so
// the button brings up the desktop's calculator when one is installed.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vialtrak::calc {

// The calculators looked for, in this order. A fixed list: nothing from
// outside chooses what runs.
inline constexpr std::array<std::string_view, 6> kCalculators{
    "gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};

// The full path of the first calculator found in the folders of `path` (a
// PATH value; empty and relative folders are skipped), or nothing.
std::optional<std::string> FindCalculator(std::string_view path,
                                          const std::function<bool(const std::string&)>& isExecutable);

// FindCalculator() over this process's PATH and the file system.
std::optional<std::string> FindInstalledCalculator();

// The message shown when no calculator is installed.
std::string NoCalculatorText();

}  // namespace vialtrak::calc

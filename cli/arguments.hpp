#pragma once
// The command line of one form of `vialtrak`: positional words and
// "--name", "--name VALUE" or "--name=VALUE" options in any order; "--"
// ends the options.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::cli {

struct FormSpec;

// Exit statuses a script can rely on.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a command or a load failed, a file could not be written
inline constexpr int kExitUsage = 2;    // a wrong command line, or a workbook that cannot be read

// A command line or an input that the form cannot take; its text (Chinese)
// goes to stderr and the exit status is kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A workbook that cannot be read: exit status kExitUsage as well, since
// nothing has run, but it is not the command line that is wrong.
class UnreadableWorkbook : public UsageError {
 public:
  using UsageError::UsageError;
};

struct OptionSpec {
  std::string_view name;  // without the dashes: "file"
  bool takesValue;
};

struct Option {
  std::string name;
  std::string value;
};

struct Arguments {
  std::vector<std::string> words;  // the positional words, in order
  std::vector<Option> options;     // in order of appearance
  bool Has(std::string_view name) const;
  std::vector<std::string> Values(std::string_view name) const;
};

// "-h" stands for "--help". Throws UsageError for an unknown option or a
// missing value.
Arguments ParseArguments(std::span<const std::string> args, std::span<const OptionSpec> options);
// The same with the options of a form of the form table, and --help.
Arguments ParseArguments(std::span<const std::string> args, const FormSpec& form);

}  // namespace vialtrak::cli

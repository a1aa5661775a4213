/*
 * Turns a form's raw arguments into positional words and named options, keeping their order of
 * appearance, and checks each option against a table of specs. Has and Values then look options up
 * by name. The FormSpec overload builds that table from the form's options, puts help first, and
 * hands it to the span overload.
 */
#include "cli/arguments.hpp"

#include <algorithm>

#include "cli/form_table.hpp"

namespace vialtrak::cli {

bool Arguments::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
}

std::vector<std::string> Arguments::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const Option& o : options)
    if (o.name == name) values.push_back(o.value);
  return values;
}

Arguments ParseArguments(std::span<const std::string> args, std::span<const OptionSpec> options) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than 2, so it counts as a word and can name standard input. After
    // "--", every argument is a word.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      parsed.options.push_back({"help", {}});
      continue;
    }
    // Any other single-dash argument, such as "-x" or "-file", is rejected here rather than taken
    // as a word.
    if (arg.rfind("--", 0) != 0) throw UsageError("未知的选项: " + arg);
    std::string name = arg.substr(2);
    std::string value;
    const std::size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const auto spec = std::find_if(options.begin(), options.end(), [&](const OptionSpec& s) { return s.name == name; });
    if (spec == options.end()) throw UsageError("未知的选项: --" + name);
    // An option that takes a value and has no "=" consumes the next argument, even one led by '-'.
    // For example, "--format --list" gives format the value "--list".
    if (spec->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw UsageError("选项 --" + name + " 缺少取值");
      value = args[++i];
    } else if (!spec->takesValue && inlineValue) {
      throw UsageError("选项 --" + name + " 不带取值");
    }
    parsed.options.push_back({std::move(name), std::move(value)});
  }
  return parsed;
}

Arguments ParseArguments(std::span<const std::string> args, const FormSpec& form) {
  std::vector<OptionSpec> options = {{"help", false}};
  // An option takes a value exactly when its form entry names a value placeholder.
  for (const FormOption& option : form.options) options.push_back({option.name, !option.value.empty()});
  return ParseArguments(args, options);
}

}  // namespace vialtrak::cli

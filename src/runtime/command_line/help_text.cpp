// Options appear in the order they were added; --help and --version come last and stay out
// of the usage line.
#include "runtime/command_line/help_text.h"

#include <algorithm>

namespace velthorn {

namespace {

// Builds the whole help of a CLI11 app as one string. HelpText starts with the usage line, then
// goes through the options once and gathers their entries in three groups, which it joins under
// their headings before the footer. Entry lays out one name with its description and leaves the
// line breaking to Wrapped, as the summary and the footer do. Widths are compared in the columns
// that Columns counts, not in bytes, so text beyond ASCII still lines up.
constexpr std::size_t kWidth = 92;
// The column at which descriptions begin, on their first line and on the lines that continue it.
constexpr std::size_t kNameColumn = 22;

// Columns as a terminal counts them, near enough: one per character.
std::size_t Columns(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: "é" is two bytes and
  // counts as one column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsHelpOrVersion(const CLI::Option* option) {
  return option->check_name("--help") || option->check_name("--version");
}

// What stands for the option's value: its type name ("SECONDS"), none for a flag.
std::string ValueName(const CLI::Option* option) {
  if (option->get_type_size() == 0) return {};
  return option->get_type_name();
}

bool TakesMany(const CLI::Option* option) {
  return option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
}

// A required argument stands bare, as URL, and an optional one as [URL]. An option gives [--name
// VALUE], with "..." after the bracket when its values are all kept.
std::string UsageWord(const CLI::Option* option) {
  if (option->get_positional() && !option->nonpositional()) {
    const std::string name = ValueName(option);
    return option->get_required() ? name : "[" + name + "]";
  }
  const std::string value = ValueName(option);
  return "[" + option->get_name() + (value.empty() ? "" : " " + value) + "]" + (TakesMany(option) ? "..." : "");
}

std::string UsageLine(const CLI::App& app, const std::string& program) {
  const std::string head = "usage: " + program;
  std::string out = head;
  std::size_t column = Columns(head);
  // Options come before arguments here, whatever order they were added in.
  std::vector<std::string> words;
  for (const CLI::Option* option : app.get_options()) {
    if (option->nonpositional() && !IsHelpOrVersion(option)) words.push_back(UsageWord(option));
  }
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional() && !option->nonpositional()) words.push_back(UsageWord(option));
  }
  for (const std::string& word : words) {
    // With the line at column 80, a word of 11 columns still fits, since 80 + 1 + 11 is 92; one of
    // 12 starts a new line under the end of the head. The second condition keeps a word too wide
    // for any line from leaving an empty line before it.
    if (column + 1 + Columns(word) > kWidth && column > Columns(head)) {
      out += "\n" + std::string(Columns(head), ' ');
      column = Columns(head);
    }
    out += " " + word;
    column += 1 + Columns(word);
  }
  return out + "\n";
}

std::string Entry(const std::string& name, const std::string& description) {
  std::string out = "  " + name;
  const std::size_t used = 2 + Columns(name);
  if (description.empty()) return out + "\n";
  // At least two spaces must part the name from its description. "-h, --help" uses 12 columns and
  // gets 10 spaces; a name of 19 columns or more stands on its own line with the description below
  // it.
  if (used + 2 <= kNameColumn) {
    out += std::string(kNameColumn - used, ' ');
  } else {
    out += "\n" + std::string(kNameColumn, ' ');
  }
  const std::string wrapped = Wrapped(description, kNameColumn, kWidth);
  // Wrapped indents its first line too, but that indent is already written above, as padding or
  // after the line break, so it is cut off here.
  return out + wrapped.substr(kNameColumn);
}

}  // namespace

std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  // The `<=` lets an empty text, or the end of a text that closes with a line break, still give
  // one line holding only the indent.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    std::string current(indent, ' ');
    std::size_t column = indent;
    bool empty = true;
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t next = line.find(' ', at);
      if (next == std::string::npos) next = line.size();
      // Two spaces in a row give an empty word between them, which is added like any other, so a
      // run of spaces within a line is kept.
      const std::string word = line.substr(at, next - at);
      // A word wider than the room left by the indent is never cut: it gets a line of its own that
      // runs past `width`.
      if (!empty && column + 1 + Columns(word) > width) {
        out += current + "\n";
        current.assign(indent, ' ');
        column = indent;
        empty = true;
      }
      if (!empty) {
        current += ' ';
        ++column;
      }
      current += word;
      column += Columns(word);
      empty = false;
      at = next + 1;
    }
    out += current + "\n";
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

std::string HelpText(const CLI::App& app, const std::string& program, const std::string& summary,
                     const std::string& footer) {
  std::string out = UsageLine(app, program);
  if (!summary.empty()) out += Wrapped(summary, 2, kWidth);
  std::string arguments;
  std::string options;
  std::string last;
  for (const CLI::Option* option : app.get_options()) {
    // An option that has a dashed name as well as a positional one is listed among the options
    // only.
    if (option->get_positional() && !option->nonpositional()) {
      arguments += Entry(ValueName(option), option->get_description());
      continue;
    }
    const std::string value = ValueName(option);
    std::string name;
    // CLI11 joins the names with bare commas: "-h,--help" becomes "-h, --help".
    for (char c : option->get_name(/*positional=*/false, /*all_options=*/true)) name += c == ',' ? std::string(", ") : std::string(1, c);
    const std::string entry = Entry(name + (value.empty() ? "" : " " + value), option->get_description());
    (IsHelpOrVersion(option) ? last : options) += entry;
  }
  if (!arguments.empty()) out += "\nArguments:\n" + arguments;
  out += "\nOptions:\n" + options + last;
  if (!footer.empty()) out += "\n" + Wrapped(footer, 0, kWidth);
  return out;
}

}  // namespace velthorn

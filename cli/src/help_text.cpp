/*
 * Builds the two long texts about the tool, a usage text for the terminal and a troff manual page,
 * from the same constants and option rows. usageText and manPage both go through the synopsis, the
 * description, the rows from optionRows and the sections in that order; one fills plain columns,
 * the other writes troff requests and escapes. resizeOptionHelp works earlier on the path: it
 * fills limits and format names into a resize option's help while the rows are being made, so the
 * rows arrive here complete. No state is kept, and each call builds its string afresh.
 */
#include <string_view>
#include <variant>

#include "arguments.h"
#include "help_text.h"

namespace photo_scaler::cli {
namespace {

constexpr std::string_view kProgram = "photo_scaler_cli";
constexpr std::string_view kOperands = "FILE|FOLDER...";
constexpr std::string_view kSummary = "resize photos in batches";
constexpr std::string_view kDescription =
    "Resizes each FILE with cubic interpolation and writes the result next to it as name_WxH.ext "
    "(name_WxH (2).ext and so on when that is taken); originals are never touched, and no file is "
    "ever overwritten. One line per file (per output, with several sizes) goes to standard output as "
    "soon as that file and every file before it are done; messages go to standard error, ending with a summary line: \"3 resized, 1 "
    "kept, 0 failed\" (\"3 resized, 1 kept, 5 skipped, 0 failed\" with --skip-existing), and \"; "
    "stopped after 4 of 40\" when the run was stopped.";

// A newline inside a text decides its layout in both outputs: without one the text is filled as a
// paragraph, with one it is shown line by line. A single newline added to a paragraph would
// therefore turn off wrapping for that whole section. The \\n in the quoted name under "File
// names" is a backslash and an n, so it does not count.
constexpr HelpSection kSections[] = {
    {"Files already at their size",
     "Without --format and --output-dir nothing is written for a file that already has its target "
     "size. With either, it is written all the same: converted, or copied into DIR as it is. One "
     "with more bytes than --max-size allows is written again within them."},
    {"File names",
     "Paths are taken byte for byte: names that are not valid UTF-8 are read and written as they are. "
     "In --json output such bytes are shown as U+FFFD, and the line adds pathHex (and outputHex), the "
     "name's bytes in hex. In text lines on a terminal, a name with control characters or such bytes "
     "is quoted as ls quotes it ('a'$'\\n''b.jpg'). A path that is no regular file (a folder "
     "without -r, a FIFO, a device) gets a line of its own saying so, and is never opened."},
    {"Stopping",
     "SIGINT (Ctrl-C) and, but on Windows, SIGTERM and SIGHUP let the still pictures in hand finish and "
     "be written, stop an animation in hand at its next frame without writing it, start no new file and "
     "print the line of every file up to the first not finished; a second signal ends the tool at once. "
     "An output gets its name only once it is complete, so none is left half written under it. On "
     "Linux it has no name at all until then, so even SIGKILL or a power cut leaves nothing behind; "
     "where the file system cannot hold such files (NFS), it is written as a hidden "
     ".photo_scaler-HOST-...tmp file, which the next run that writes into its folder removes once the "
     "process that made it has surely ended."},
    {"Exit status",
     "0 when no file failed; 1 when any file failed, or a folder was given without -r or could not "
     "be read; 2 for a usage "
     "error (an unknown option or value, an output folder that cannot be made or is not a folder, a "
     "list that cannot be opened), in which case nothing is done, and for a list that fails to read "
     "midway; 128 plus the signal when stopped by one: 130 for SIGINT, 143 for SIGTERM, 129 for "
     "SIGHUP."},
    {"Examples",
     "photo_scaler_cli --mode fit --width 1920 --height 1080 *.jpg\n"
     "photo_scaler_cli -r --format webp --output-dir web/ Pictures/\n"
     "photo_scaler_cli --box 1920x1080,640x360 --max-size 400K *.jpg\n"
     "find . -name '*.png' -print0 | photo_scaler_cli --files-from - -0 --width 800"},
};

// The text `last` replaces the separator before the final row: three rows a, b and c with ", " and
// " or " give "a, b or c", and two give "a or b". One row comes out alone, and no rows give an
// empty string.
template <typename Row, typename Name>
std::string joined(std::span<const Row> rows, Name name, std::string_view separator, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += i + 1 == rows.size() ? last : separator;
    text += name(rows[i]);
  }
  return text;
}

std::string formatNameOf(const OutputFormatRow& row) { return std::string(row.name); }

// ".jpg, .jpeg or .jpe JPEG, .webp lossless WebP, ..., anything else PNG": what each output
// extension is written as without --format.
std::string formatsByExtension() {
  std::string text;
  for (const OutputFormatRow& row : kOutputFormats) {
    // The extensions in use come first in chosenBy, and an empty entry ends them. When there is no
    // empty entry, find returns the end and the whole list is taken.
    const auto chosenBy = std::find(row.chosenBy.begin(), row.chosenBy.end(), std::string_view());
    // A format that no extension chooses has nothing to say here and is left out.
    if (chosenBy == row.chosenBy.begin()) continue;
    text += joined(std::span<const std::string_view>(row.chosenBy.begin(), chosenBy),
                   [](std::string_view extension) { return std::string(extension); }, ", ", " or ");
    text += row.loss == imaging::Loss::underByteLimit ? " lossless " : " ";
    text += std::string(row.title) + ", ";
  }
  // Each clause above ends with ", ", so the closing one can follow directly.
  return text + "anything else " + std::string(outputFormatRow(imaging::kFormatOfOtherExtensions).title);
}

// Only the first occurrence of `name` is replaced, and a text without it comes back unchanged, so
// a help text may leave out any placeholder.
std::string replaced(std::string text, std::string_view name, std::string_view value) {
  const std::size_t at = text.find(name);
  return at == std::string::npos ? text : text.replace(at, name.size(), value);
}

// Holds exactly one newline, between the two forms; usageText splits the string there.
std::string synopsis() {
  return std::string(kProgram) + " [OPTION]... " + std::string(kOperands) + "\n" + std::string(kProgram) +
         " [OPTION]... --files-from LIST [" + std::string(kOperands) + "]";
}

std::string optionLabel(const OptionRow& row) {
  std::string label = row.shortFlag.empty() ? "" : row.shortFlag + ", ";
  label += row.flag;
  if (!row.valueName.empty()) label += " " + row.valueName;
  return label;
}

// Words filled into lines of at most `width` columns, each starting with `indent`.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  // Columns are counted in bytes, which equals the width on screen only for ASCII text.
  std::string out(indent, ' ');
  std::size_t column = indent;
  for (std::size_t start = 0; start < text.size();) {
    // For the last word find gives npos, which min turns into the text's size; `start` then passes
    // the size and ends the loop.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // The test column > indent means that the line already holds a word. A word longer than the
    // width thus gets a line to itself and is not broken. With a width of 79, a word of 10 bytes
    // still fits at column 68 (68 + 1 + 10 = 79) but moves to a new line at column 69.
    if (column > indent && column + 1 + word.size() > width) {
      out.append("\n").append(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    start = end + 1;
  }
  return out + "\n";
}

// Text as troff shows it literally: backslashes and hyphens escaped, no line starting a request.
std::string troffText(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // A dot or an apostrophe at the start of a line makes troff read it as a request, and the line
    // would vanish from the page. The zero-width \& in front prevents that; a dot further along,
    // as in name.jpg, needs nothing.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Changes ASCII letters only, whatever the locale, so photo_scaler_cli becomes PHOTO_SCALER_CLI.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string formatNames() {
  return joined(std::span<const OutputFormatRow>(kOutputFormats), formatNameOf, ", ", " or ");
}

std::string resizeOptionHelp(const ResizeOptionRow& option) {
  // A help text "quality" with limits 1 to 100 and a fallback of 80 would read "quality, 1-100
  // (default 80)", followed by helpAfterLimits.
  if (const auto* number = std::get_if<NumberValue>(&option.value))
    return std::string(option.help) + ", " + std::to_string(number->limit.lowest) + "-" +
           std::to_string(number->limit.highest) + " (default " + std::to_string(number->limit.fallback) + ")" +
           std::string(number->helpAfterLimits);
  if (std::holds_alternative<FormatValue>(option.value)) {
    const std::span<const OutputFormatRow> formats = kOutputFormats;
    std::string help = replaced(std::string(option.help), "{names}", formatNames());
    help = replaced(std::move(help), "{extensions}",
                    joined(formats, [](const OutputFormatRow& row) { return std::string(row.extension); }, ", ", ", "));
    return replaced(std::move(help), "{byExtension}", formatsByExtension());
  }
  return std::string(option.help);
}

std::span<const HelpSection> helpSections() { return kSections; }

std::string usageText() {
  constexpr std::size_t kWidth = 79;
  constexpr std::size_t kHelpColumn = 17;
  std::string text = "usage: ";
  const std::string lines = synopsis();
  // The seven spaces are as wide as "usage: ", so the second form lines up under the first.
  text += lines.substr(0, lines.find('\n') + 1) + "       " + lines.substr(lines.find('\n') + 1) + "\n\n";
  text += wrapped(kDescription, 0, kWidth) + "\n";
  for (const OptionRow& row : optionRows()) {
    const std::string label = "  " + optionLabel(row);
    std::string help = wrapped(row.help, kHelpColumn, kWidth);
    // The help starts with 17 spaces of indent, and a label of at most 15 bytes overwrites the
    // first of them, leaving a gap of two or more. "  -h, --help" has 12 and shares the line; "
    // -r, --recursive" has 17 and gets a line of its own above the help.
    if (label.size() < kHelpColumn - 1)
      help.replace(0, label.size(), label);
    else
      help = label + "\n" + help;
    text += help;
  }
  for (const HelpSection& section : kSections) {
    text.append("\n").append(section.title).append(":\n");
    // Lines of their own (commands) are shown as they are.
    if (std::string_view(section.text).find('\n') == std::string_view::npos) {
      text += wrapped(section.text, 2, kWidth);
      continue;
    }
    // The last line has no newline after it, so its end is the text's size and the next start lies
    // one past that, which ends the loop.
    for (std::size_t start = 0; start <= section.text.size();) {
      const std::size_t end = std::min(section.text.find('\n', start), section.text.size());
      text += "  " + std::string(section.text.substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
  return text;
}

std::string manPage(std::string_view version) {
  // The fields after the section number are the date, left empty, then the source with its
  // version, then the manual's name.
  std::string page = ".TH " + upperCase(kProgram) + " 1 \"\" \"" + std::string(kProgram) + " " +
                     std::string(version) + "\" \"User Commands\"\n";
  // Name, \- and summary on one line is the form from which whatis and apropos build their index.
  page += ".SH NAME\n" + troffText(kProgram) + " \\- " + troffText(kSummary) + "\n";
  page += ".SH SYNOPSIS\n";
  const std::string lines = synopsis();
  // Between .nf and .fi troff keeps line breaks; filled, the two forms would run together.
  page += ".nf\n" + troffText(lines) + "\n.fi\n";
  page += ".SH DESCRIPTION\n" + troffText(kDescription) + "\n";
  page += ".SH OPTIONS\n";
  for (const OptionRow& row : optionRows()) {
    // .TP takes the next line as the label and what follows as its indented text, so the whole
    // label has to be put together before the newline is added.
    page += ".TP\n";
    // The font changes stay outside troffText, which would turn their backslashes into visible
    // ones.
    if (!row.shortFlag.empty()) page += "\\fB" + troffText(row.shortFlag) + "\\fR, ";
    page += "\\fB" + troffText(row.flag) + "\\fR";
    if (!row.valueName.empty()) page += " \\fI" + troffText(row.valueName) + "\\fR";
    page.append("\n").append(troffText(row.help)).append("\n");
  }
  for (const HelpSection& section : kSections) {
    page += ".SH " + upperCase(section.title) + "\n";
    // The same rule as in usageText: a text with line breaks keeps them.
    const bool lines = std::string_view(section.text).find('\n') != std::string_view::npos;
    page += lines ? ".nf\n" + troffText(section.text) + "\n.fi\n" : troffText(section.text) + "\n";
  }
  return page;
}

}  // namespace photo_scaler::cli

// The open-file dialog on FLTK's file chooser.
#include "OpenDialog.h"

#include <FL/Fl_File_Chooser.H>

#include <vector>

namespace {

// Text split at '|'.
std::vector<std::string> SplitBars(const std::string &text) {
  // Every bar starts a new part, so "a|b|" gives "a", "b" and an empty last part, and an empty
  // text gives one empty part.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

std::string Trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // Only spaces are removed; because first exists, find_last_not_of finds a position at or after
  // it.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string TOpenDialog::FltkPattern() const {
  const std::vector<std::string> parts = SplitBars(Filter);
  std::string pattern;
  // Parts are taken in pairs and an odd trailing part is dropped; "Text | *.txt|All|*" gives "Text
  // (*.txt)", a tab, then "All (*)".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!pattern.empty()) pattern += '\t';
    pattern += Trimmed(parts[i]) + " (" + Trimmed(parts[i + 1]) + ")";
  }
  return pattern;
}

bool TOpenDialog::Execute() {
  bool chosen = false;
  if (Chooser) {
    chosen = Chooser(*this);
  } else {
    const std::string pattern = FltkPattern();
    const char *name = fl_file_chooser(Title.c_str(), pattern.c_str(), FileName.c_str());
    chosen = name != nullptr;
    if (chosen) FileName = name;
  }
  if (!chosen) return false;
  // A dot counts as an extension only after the last slash, so "/a.b/c" gets DefaultExt while
  // "/a/c.txt" keeps its name.
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension && !DefaultExt.empty()) FileName += "." + DefaultExt;
  return true;
}

/*
 * Reads the user's polylines from text, line by line. ReadLines takes each line from a
 * TLineSource, cuts any '#' comment, treats commas as spaces and needs exactly three numbers,
 * which it appends to the current polyline. A blank or "-" line closes that polyline through
 * finish, and so does the end of the text. The string_view overload splits the text at LF and
 * passes it on.
 */
#include "LinesReader.h"

#include "MeshText.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

TUserLines ReadLines(TLineSource &reader, const std::string &name) {
  TUserLines lines;
  std::vector<TXyz> current;
  int32_t currentStart = 0;
  // A polyline of a single point throws, giving the line it started on. An empty one adds nothing,
  // so runs of blank lines make no empty polylines.
  auto finish = [&] {
    if (current.size() == 1) throw TReadError(name, currentStart, 0, "a line needs at least 2 points");
    if (!current.empty()) lines.push_back(std::move(current));
    current.clear();
  };
  std::string_view text;
  std::string row;
  while (reader.Next(text)) {
    const size_t hash = text.find('#');
    if (hash != std::string_view::npos) text = text.substr(0, hash);
    // Copied because the commas are replaced in place, and the view from Next is read-only.
    row.assign(text);
    for (char &c : row)
      if (c == ',') c = ' ';
    size_t pos = 0;
    const std::string_view first = NextToken(row, pos);
    if (first.empty() || first == "-") {
      finish();
      continue;
    }
    double v[3];
    std::string_view token = first;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) token = NextToken(row, pos);
      if (token.empty()) throw TReadError(name, reader.LineNumber(), 0, "expected x y z");
      const TNumberStatus status = ParseDouble(token, v[k]);
      if (status == TNumberStatus::kMalformed)
        throw TReadError(name, reader.LineNumber(), 0, "malformed number " + Quoted(token));
      if (status == TNumberStatus::kNonFinite)
        throw TReadError(name, reader.LineNumber(), 0, "number out of range " + Quoted(token));
    }
    // A fourth value, as in "1 2 3 4", is refused.
    if (!NextToken(row, pos).empty()) throw TReadError(name, reader.LineNumber(), 0, "expected x y z");
    if (current.empty()) currentStart = reader.LineNumber();
    current.push_back(TXyz{v[0], v[1], v[2]});
  }
  // Closes the last polyline when the text has no blank line after it.
  finish();
  return lines;
}

TUserLines ReadLines(std::string_view data, const std::string &name) {
  TLineSource lines(data, TLineEnds::kLf);
  return ReadLines(lines, name);
}

}  // namespace vislin

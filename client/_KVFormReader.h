// Stored forms as text: the parser that turns a form text into a tree of objects with their stored
// properties, and the loader that hands those properties to the program's components and widgets.
//
// The text, in short (keywords and True/False in any case):
//   object Form1: TForm1              -- also "inherited" or "inline"; the name may be left out
//     Caption = 'Ombra - sample'      -- property path (dotted) = value
//     object VislinBuffer1: TVislinBuffer
//       Contours.Strings = (
//         '{0.00/0.00/0.00'
//         '}')
//       OnMoveTo = VislinBuffer1MoveTo
//     end
//   end
// Values: integers (optional sign), floats ("1.5", "-2.5E3"), True/False, identifiers (enumeration
// values, event handler names), strings, lists of strings in "( )", sets of identifiers in "[ ]",
// and binary data as hexadecimal digits in "{ }". A string is made of quoted parts ('it''s') and
// character codes (#39, written as UTF-8) with nothing between them, and may go on after a "+" at
// the end of a line. Collections ("< item ... end >") are not read.
//
// Every error names the 1-based line of the text where it was found: EFormError, whose what() is
// "line N: ...".
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ImportVislin.h"
#include "_KVComponent.h"

namespace vislin::client {

// A fault in a form text or in what it asks of the components. what() is "line N: message".
class EFormError : public EVislinError {
 public:
  EFormError(int32_t line, const std::string &message);
  int32_t line() const { return line_; }
  // The message without the line prefix.
  const std::string &message() const { return message_; }

 private:
  int32_t line_;
  std::string message_;
};

enum class TFormValueKind { Integer, Float, Boolean, Identifier, String, StringList, Set, Binary };

// One stored value. Only the members of its kind are meaningful.
struct TFormValue {
  TFormValueKind kind = TFormValueKind::Integer;
  int64_t integer = 0;             // Integer
  double number = 0.0;             // Float
  bool boolean = false;            // Boolean
  std::string text;                // Identifier, String; Binary: the decoded bytes
  std::vector<std::string> items;  // StringList: the strings; Set: the identifiers
  int32_t line = 0;                // where the value starts
};

// A readable name of a value kind, for error messages ("a string list", "True or False", ...).
std::string FormValueKindName(TFormValueKind kind);

struct TFormProperty {
  std::string path;  // e.g. "Checked", "Contours.Strings"
  TFormValue value;
  int32_t line = 0;  // of the path
};

struct TFormObject {
  std::string name;                       // empty when the text gives none
  std::string className;                  // e.g. "TVislinBuffer"
  int32_t line = 0;                       // of the "object" keyword
  std::vector<TFormProperty> properties;  // in text order
  std::vector<TFormObject> children;      // in text order
};

// Parses a whole form text (LF, CR LF or CR line ends; a leading UTF-8 byte order mark is skipped)
// into its root object. Throws EFormError naming the line of the first fault: an unknown token, a
// malformed number or string, a missing "=", ":" or "end", a value of the wrong shape in a list or
// set, or text after the root's "end".
TFormObject ParseForm(std::string_view text);

// The event handlers a form offers by name, each a std::function of one event type.
class TFormMethods {
  template <class T>
  struct TNoDeduce {
    using type = T;
  };

 public:
  // Offers handler under name (compared without case) as an event of type TEvent, which must be
  // named: Add<TMoveToEvent>("Form1MoveTo", lambda). A later Add of the same name replaces it.
  template <class TEvent>
  void Add(const std::string &name, typename TNoDeduce<TEvent>::type handler) {
    methods_[Key(name)] = std::move(handler);
  }
  // The handler called name as an event of type TEvent. Throws EVislinError when there is no such
  // handler, or when it was offered with another event type.
  template <class TEvent>
  TEvent Find(const std::string &name) const {
    const std::any &method = Lookup(name);
    if (const TEvent *handler = std::any_cast<TEvent>(&method)) return *handler;
    throw EVislinError("method " + name + " does not fit this event");
  }

 private:
  static std::string Key(const std::string &name);
  const std::any &Lookup(const std::string &name) const;
  std::map<std::string, std::any> methods_;
};

// What the loader fills: one component or widget of the program, standing for one object of the
// form.
class TFormTarget {
 public:
  virtual ~TFormTarget() = default;
  // Sets the stored property path to value; an event property receives an identifier, the name of
  // a handler to be found in methods. Returns false when the target has no property path; throws
  // (any std::exception, with a message naming the property) when the value does not fit.
  virtual bool SetProperty(const std::string &path, const TFormValue &value, const TFormMethods &methods) = 0;
  // The component behind this target, whose loading state the loader keeps and whose loaded hook
  // it runs; nullptr (the default) for a target that is no component.
  virtual TComponent *FormComponent() { return nullptr; }
};

// Gives the target of one object of the form; it may create it. The loader never deletes targets.
// nullptr means the program has no counterpart for the object, which is an error.
using TFormTargetFinder = std::function<TFormTarget *(const TFormObject &object)>;

// Loads a parsed form, the way the toolkit creates a stored form:
// 1. for every object, parents before children: find its target; for a component set csLoading
//    and give it the object's name (when the text has one); then set every property in text order;
// 2. once all objects are read, run the loaded hook (TComponent::EndLoading) of every component in
//    the same order.
// Throws EFormError naming the line: of the object when find gives nullptr, when the name is
// refused or when the loaded hook fails; of the property when it is unknown or SetProperty throws.
// After an error the components read so far have csLoading cleared without their hook having run.
void LoadForm(const TFormObject &root, const TFormTargetFinder &find, const TFormMethods &methods);

}  // namespace vislin::client

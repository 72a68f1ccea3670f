// Errors raised inside the library. Each carries the message text that reaches the caller.
#pragma once

#include <stdexcept>
#include <string>

namespace kv {

// A general library error ("Normalvektor 0 ", "List index out of bounds (7)", ...).
class EKvError : public std::runtime_error {
 public:
  explicit EKvError(const std::string &message) : std::runtime_error(message) {}
};

// A text that does not hold a number where one is required.
class EConvertError : public EKvError {
 public:
  explicit EConvertError(const std::string &message) : EKvError(message) {}
};

}  // namespace kv

// Errors as values. "Not found" is kept apart from every other failure
// because callers decide differently on it: an absent attribute is an answer,
// a failed query is not.
#pragma once

#include <string>
#include <utility>

namespace ravelnook::platform {

class Status final {
 public:
  Status() = default;  // success

  static Status OK() { return Status(); }
  static Status NotFound(std::string message) {
    return Status(Code::kNotFound, std::move(message), 0);
  }
  // `code` is the platform's own error number, kept for diagnostics only.
  static Status IOError(std::string message, int code = 0) {
    return Status(Code::kIOError, std::move(message), code);
  }

  bool ok() const { return code_ == Code::kOk; }
  bool isNotFound() const { return code_ == Code::kNotFound; }
  bool isIOError() const { return code_ == Code::kIOError; }
  const std::string& message() const { return message_; }
  int errorNumber() const { return errorNumber_; }

 private:
  enum class Code { kOk, kNotFound, kIOError };
  Status(Code code, std::string message, int errorNumber)
      : code_(code), message_(std::move(message)), errorNumber_(errorNumber) {}

  Code code_ = Code::kOk;
  std::string message_;
  int errorNumber_ = 0;
};

}  // namespace ravelnook::platform

#pragma once
#include <stdexcept>
#include <string>

// A failed SQLite call, with its extended result code so that callers can tell constraint
// violations apart.
class SqlError : public std::runtime_error {
  public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
    int code() const { return _code; }

  private:
    int _code;
};

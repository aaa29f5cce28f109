// The program's one failure hierarchy. Type errors are data, never these.
#pragma once
#include <stdexcept>
#include <string>

namespace qx {

// Base of every failure the program raises itself.
struct Failure : std::exception {
    const char* what() const noexcept override { return "failure"; }
};

// A library failure that carries only its message (printed bare at top level).
struct Fail : Failure {
    std::string message;
    explicit Fail(std::string m) : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

// An internal inconsistency.
struct Impossible : Failure {
    std::string message;
    explicit Impossible(std::string m = "") : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

// A feature that is not built.
struct Unimplemented : Failure {
    std::string message;
    explicit Unimplemented(std::string m = "") : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

// The run-time library's arithmetic overflow: reaches the top level as
// "an unknown error occurred".
struct Overflow : Failure {
    const char* what() const noexcept override { return "Overflow"; }
};

// Input nested deeper than the stack allows. None of the failures above:
// the top level reports it as an unexpected one.
struct StackExhausted : Failure {
    const char* what() const noexcept override { return "nesting too deep"; }
};

}  // namespace qx

#pragma once
// The one error type of the program's logic: its message is what the user reads.
// Every command of the window runs through a dispatcher that catches it (and any other
// std::exception) and shows the message in a message box; the program then goes on.

#include <stdexcept>
#include <string>

namespace pyrolux {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pyrolux

// Standard output and error of velthorn-cli on Windows: bytes as the commands write them (no
// CR LF for a line end), and on a console the UTF-8 they write shown as characters, whatever
// the console's code page, which stays as the user had it.
#pragma once

#include <memory>

namespace velthorn::cli {

class ConsoleOutput {
 public:
  // Standard input, output and error in binary mode; output and error that go to a console
  // are relayed to it as characters.
  ConsoleOutput();
  // Everything written has reached the console when this returns.
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  class Relay;
  std::unique_ptr<Relay> relay_;
};

}  // namespace velthorn::cli

// velthorn-cli: picks the sub-command and hands it the remaining arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: velthorn-cli COMMAND [ARGUMENTS]\n"
    "  posts FILE|-                 list the posts of a saved thread page\n"
    "  match PATTERN FILE|- [...]   run a regular expression, print JSON\n"
    "  request URL [...]            perform one request, print JSON\n"
    "  watch [--state FILE] [...]   fetch the threads' last pages, print what is new\n"
    "Run velthorn-cli COMMAND --help for the options of a command.\n";

// The command's exit status, or a failure when what it wrote to standard output did not all
// get there (a full disk, a closed pipe): the output is not what the status would vouch for.
int WithOutputChecked(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "velthorn-cli: cannot write the output%s%s\n", flushed ? "" : ": ",
               flushed ? "" : std::strerror(reason));
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  velthorn::cli::Arguments arguments(argv + 2, argv + argc);
  if (command == "posts") return WithOutputChecked(velthorn::cli::RunPostsCommand(arguments));
  if (command == "match") return WithOutputChecked(velthorn::cli::RunMatchCommand(arguments));
  if (command == "request") return WithOutputChecked(velthorn::cli::RunRequestCommand(arguments));
  if (command == "watch") return WithOutputChecked(velthorn::cli::RunWatchCommand(arguments));
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "velthorn-cli: unknown command '%s'\n%s", command.c_str(), kUsage);
  return 2;
}

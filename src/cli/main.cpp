// velthorn-cli: picks the sub-command and hands it the remaining arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/command_line/command_line.h"
#include "runtime/output_writes.h"
#include "cli/commands.h"
#include "winapi/com/com_apartment.h"

namespace {

using velthorn::cli::Arguments;

struct Command {
  const char* Name;
  int (*Run)(const Arguments&);
};

constexpr Command kCommands[] = {
    {"posts", velthorn::cli::RunPostsCommand},
    {"match", velthorn::cli::RunMatchCommand},
    {"request", velthorn::cli::RunRequestCommand},
    {"watch", velthorn::cli::RunWatchCommand},
    {"threads", velthorn::cli::RunThreadsCommand},
};

constexpr const char* kUsage =
    "usage: velthorn-cli COMMAND [ARGUMENTS]\n"
    "  The engine of the Velthorn grabber's window, for scripts.\n"
    "\n"
    "Commands:\n"
    "  posts FILE|-          list the posts of a saved thread page\n"
    "  match PATTERN FILE|-  run a regular expression over a file, print JSON\n"
    "  request URL           perform one request, print JSON\n"
    "  watch                 fetch the threads' last pages, print what is new\n"
    "  threads [add|remove|test]\n"
    "                        list the watch list's threads, add one, remove one, or try one\n"
    "  help COMMAND          the options of a command, as COMMAND --help does\n"
    "\n"
    "Options:\n"
    "  -h, --help            print this help and end\n"
    "  --version             print the version and end\n"
    "\n"
    "Environment:\n"
    "  VELTHORN_PASSWORD, VELTHORN_PROXY_PASSWORD\n"
    "                        the password of request's --user or --proxy-user, and of the user a\n"
    "                        watch address names (http://USER@host/...), when no other is given\n"
    "  VELTHORN_THREADS      how many threads search and decode a large page (posts, watch; default\n"
    "                        every core)\n"
    "  VELTHORN_CA_BUNDLE    a PEM file of the certificate authorities to trust instead of the\n"
    "                        system's (Linux; on Windows the system's root certificates decide)\n"
    "  XDG_CONFIG_HOME       watch reads $XDG_CONFIG_HOME/velthorn/配置.ini (default\n"
    "                        ~/.config/velthorn/配置.ini) when none is beside velthorn-cli (Linux)\n";

int WithOutputChecked(int status, const char* command = nullptr) {
  return velthorn::WithOutputChecked(command != nullptr ? std::string("velthorn-cli ") + command : "velthorn-cli", status);
}

const Command* CommandNamed(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

// Before the command, a word that begins with a dash can only be one of the program's options;
// after help, every word is meant as a command.
int UnknownCommand(const std::string& name, bool mayBeOption) {
  const bool isOption = mayBeOption && name.size() > 1 && name[0] == '-';
  std::vector<std::string> names;
  if (isOption) {
    names = {"--help", "--version"};
  } else {
    for (const Command& command : kCommands) names.emplace_back(command.Name);
  }
  const std::string nearest = velthorn::NearestWord(name, names);
  return velthorn::TellUsageError("velthorn-cli", std::string(isOption ? "unknown option '" : "unknown command '") +
                                                      name + "'" +
                                                      (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)"));
}

}  // namespace

int main(int argc, char** argv) {
  // Every thread of velthorn-cli that reaches COM is in the multi-threaded apartment.
  const com::MultiThreadedApartment apartment;
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (given.empty()) return velthorn::TellUsageError("velthorn-cli", "a command is needed: posts, match, request, watch or threads");
  const std::string& first = given[0];
  if (first == "--help" || first == "-h" || (first == "help" && given.size() == 1)) {
    velthorn::WriteOutput(stdout, kUsage);
    return WithOutputChecked(0);
  }
  if (first == "--version") {
    std::printf("velthorn-cli %s\n", velthorn::ProgramVersion());
    return WithOutputChecked(0);
  }
  if (first == "help") {
    // help COMMAND is COMMAND --help.
    if (given.size() > 2) return velthorn::TellUsageError("velthorn-cli", "help takes one COMMAND");
    const Command* command = CommandNamed(given[1]);
    return command != nullptr ? WithOutputChecked(command->Run({"--help"}), command->Name)
                              : UnknownCommand(given[1], false);
  }
  const Command* command = CommandNamed(first);
  if (command == nullptr) return UnknownCommand(first, true);
  return WithOutputChecked(command->Run(Arguments(given.begin() + 1, given.end())), command->Name);
}

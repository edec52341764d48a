// A value that is not three positive whole numbers is a usage error, told as the other
// checks tell theirs.
#include "runtime/command_line/first_page_limits_option.h"

#include <string>

namespace velthorn {

// Registers the option with two lambdas that both go through ShortenedHttpGetLimits: the check
// turns a value it cannot read into an error text, and the option function reads an accepted value
// again and stores the result in `limits`.
void AddFirstPageLimitsOption(CLI::App& app, HttpGetLimits& limits) {
  const HttpGetLimits defaults;
  const std::string help =
      "shorter time limits, in milliseconds, for the download of each thread's first page: to connect, without "
      "receiving anything, and in all (default " +
      std::to_string(defaults.Connect.count()) + "," + std::to_string(defaults.Receive.count()) + "," +
      std::to_string(defaults.Total.count()) + "; a longer one keeps the default)";
  app.add_option_function<std::string>(
         "--first-page-limits",
         [&limits](const std::string& value) {
           // `limits` is held by reference, so it must outlive the parsing of `app`; without the
           // option on the command line it keeps what the caller put there.
           if (const std::optional<HttpGetLimits> shortened = ShortenedHttpGetLimits(value)) limits = *shortened;
         },
         help)
      ->type_name("CONNECT,RECEIVE,TOTAL")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            // To CLI11 an empty string from a check means the value is accepted.
            if (ShortenedHttpGetLimits(value)) return {};
            return "takes three whole numbers of milliseconds, CONNECT,RECEIVE,TOTAL, not '" + value + "'";
          },
          ""));
}

}  // namespace velthorn

// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the posts layer by a layout: the window's own (velthorn) unless another is
// named. Rows are written out as they are made, a part of the page at a time, and none is kept
// after its part.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/output_pipe.h"
#include "cli/regexp_engine_option.h"
#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "http/web_request.h"
#include "posts/layout_file.h"
#include "posts/layout_hints.h"
#include "posts/post_rows.h"
#include "posts/safe_text.h"
#include "posts/saved_page.h"
#include "regex/show_posts.h"
#include "runtime/command_line/command_line.h"
#include "runtime/command_line/option_checks.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

constexpr int kMostThreads = 4096;
// From this size on a page's rows are many enough to want a roomy pipe.
constexpr std::size_t kLargePageBytes = std::size_t{1} << 20;

struct PostsRequest {
  std::string File;
  std::string LayoutName{posts::kDefaultLayoutName};
  std::optional<std::string> Charset;
  std::optional<int> Threads;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;
};

void Say(const std::string& utf8) { std::fprintf(stderr, "velthorn-cli posts: %s\n", posts::SafeText(utf8).c_str()); }

// What the window shows in a message box, on standard error as the window words it.
void ShowWindowMessage(const Text& message) { std::fprintf(stderr, "%s\n", TextToUtf8(message).c_str()); }

void AddOptions(CommandLine& commandLine, PostsRequest& request) {
  CLI::App& app = commandLine.Options();
  app.add_option("file", request.File, "the saved page; - reads standard input")->type_name("FILE|-")->required();
  app.add_option("--layout", request.LayoutName,
                 "how the page's posts are found: velthorn (the window's, the default), discuz (stock Discuz! X3) or "
                 "a layout file of your own")
      ->type_name("NAME|FILE");
  app.add_option("--charset", request.Charset,
                 "the page's charset, whatever it declares (default: what it declares, else code page 936)")
      ->type_name("NAME");
  app.add_option("--threads", request.Threads,
                 "searches (and decodes) a large page on N threads at once (default: every core, or "
                 "VELTHORN_THREADS); the rows are the same on any number")
      ->type_name("N")
      ->check(WholeNumber(1, kMostThreads, "threads"));
  AddRegexpEngineOption(app, request.Engine);
}

// The posts the layout finds, one tab-separated line each, or the window's message when there
// is none (and which layout might read the page).
int PrintPosts(const posts::Layout& layout, std::string_view page, engine::MatchEngine engines) {
  if (page.size() >= kLargePageBytes) WidenOutputPipe();
  const posts::PostRowsOutcome written =
      posts::WritePagePostRows(stdout, layout.Posts, page, engine::SearchChoice{engines});
  if (!written.Ran) {
    ShowWindowMessage(FetchFailedMessage());
    if (!written.Failure.empty()) Say(TextToUtf8(written.Failure));
    return 1;
  }
  if (written.Count == 0) {
    ShowWindowMessage(NoPostsMessage());
    const std::string hint = posts::NoPostsHint(layout, Text(page));
    if (!hint.empty()) Say(hint);
    return 1;
  }
  return 0;
}

}  // namespace

int RunPostsCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli posts",
      "Lists the posts of a saved thread page (bytes as served: code page 936, or the charset the page declares in "
      "a meta tag; the text ends at the first zero byte, as the window's does), one line per post: the four fields "
      "in UTF-8, separated by tabs; a tab, line break or backslash inside a field is written as \\t, \\n, \\r or "
      "\\\\, any other control character escaped (ESC as \\x1b), so none reaches the terminal. At most " +
          std::to_string(kMaxResponseBodyBytes >> 20) + " MiB are read.",
      "Exit status: 0 posts listed, 1 no post found (the window's message on standard error), 2 usage or input "
      "error.");
  PostsRequest request;
  AddOptions(commandLine, request);
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  if (request.Threads) engine::SetSearchThreads(static_cast<unsigned>(*request.Threads));
  std::string problem;
  const std::optional<posts::Layout> layout = posts::LoadLayout(request.LayoutName, problem);
  if (!layout) {
    std::fprintf(stderr, "velthorn-cli posts: %s\n", problem.c_str());
    return 2;
  }
  // At most what the window's fetch takes as a page.
  WholeFile bytes;
  if (!ReadInput(request.File, kMaxResponseBodyBytes, bytes, problem)) {
    std::fprintf(stderr, "velthorn-cli posts: cannot read '%s': %s\n", request.File.c_str(), problem.c_str());
    return 2;
  }
  // The threads the page takes start while its charset and its end are looked for.
  engine::PrepareThreads(posts::PageThreads(bytes.Bytes().size()));
  Text recoded;
  const std::optional<std::string_view> page = posts::SavedPageText(
      bytes.Bytes(), request.Charset ? std::optional<Text>(TextFromUtf8(*request.Charset)) : std::nullopt, recoded);
  if (!page) {
    return commandLine.UsageError("--charset takes the name of a charset the page can be read in, not '" +
                                  *request.Charset + "'");
  }
  return PrintPosts(*layout, *page, request.Engine);
}

}  // namespace velthorn::cli

// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each or one JSON document, through the posts layer by a layout: by default the window's own
// where its pattern finds posts, else the one the page's engine names. The window's rows are
// written out as they are made, a part of the page at a time, and none is kept after its part.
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
#include "posts/engine_signs.h"
#include "posts/json_rows.h"
#include "posts/layout_file.h"
#include "posts/layout_hints.h"
#include "posts/layout_page.h"
#include "posts/login_page.h"
#include "posts/post_rows.h"
#include "posts/safe_text.h"
#include "posts/saved_page.h"
#include "posts/tab_separated.h"
#include "regex/show_posts.h"
#include "runtime/command_line/command_line.h"
#include "runtime/command_line/option_checks.h"
#include "runtime/output_writes.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::cli {

namespace {

constexpr int kMostThreads = 4096;
// From this size on a page's rows are many enough to want a roomy pipe.
constexpr std::size_t kLargePageBytes = std::size_t{1} << 20;

struct PostsRequest {
  std::string File;
  std::string LayoutName{posts::kAutoLayoutName};
  std::string Format = "tsv";
  std::optional<std::string> Charset;
  std::optional<int> Threads;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;

  bool Json() const { return Format == "json"; }
  engine::SearchChoice Search() const { return engine::SearchChoice{Engine}; }
};

void Say(const std::string& utf8) { std::fprintf(stderr, "velthorn-cli posts: %s\n", posts::SafeText(utf8).c_str()); }

// What the window shows in a message box, on standard error as the window words it.
void ShowWindowMessage(const Text& message) { std::fprintf(stderr, "%s\n", TextToUtf8(message).c_str()); }

void AddOptions(CommandLine& commandLine, PostsRequest& request) {
  CLI::App& app = commandLine.Options();
  app.add_option("file", request.File, "the saved page; - reads standard input")->type_name("FILE|-")->required();
  app.add_option("--layout", request.LayoutName,
                 "how the page's posts are found: auto (the default: the window's where its pattern finds posts, "
                 "else the one of the forum engine the page comes from), one of " +
                     posts::BuiltInLayoutNames() + ", or a layout file of your own")
      ->type_name("NAME|FILE");
  app.add_option("--format", request.Format,
                 "tsv (the default: one line per post, its four fields separated by tabs) or json (one document: "
                 "the layout, its columns, the page and the pager's last page, each post with its id)")
      ->type_name("tsv|json")
      ->check(OneOf({"tsv", "json"}));
  app.add_option("--charset", request.Charset,
                 "the page's charset, whatever it declares (default: what it declares, else code page 936; a JSON "
                 "document UTF-8)")
      ->type_name("NAME");
  app.add_option("--threads", request.Threads,
                 "searches (and decodes) a large page on N threads at once (default: every core, or "
                 "VELTHORN_THREADS); the rows are the same on any number")
      ->type_name("N")
      ->check(WholeNumber(1, kMostThreads, "threads"));
  AddRegexpEngineOption(app, request.Engine);
}

int WriteDocument(const posts::Layout& layout, const posts::LayoutPage& page) {
  const std::string document =
      posts::PostsDocumentJson(layout, page.Numbers, page.Posts).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  WriteOutput(stdout, document);
  return 0;
}

// What a layout that found nothing on the page says, in the window's words and then why.
int NoPosts(const posts::Layout& layout, const posts::LayoutPage& page, const Text& text, const std::string& chosen) {
  ShowWindowMessage(page.Ran ? NoPostsMessage() : FetchFailedMessage());
  if (!chosen.empty()) Say(chosen);
  if (!page.Failure.empty()) Say(page.Failure);
  if (!page.Ran) return 1;
  const std::string hint = posts::NoPostsHint(layout, text);
  if (!hint.empty()) Say(hint);
  if (const std::string login = posts::LoginRequiredReason(Text(), text); hint.empty() && !login.empty()) {
    Say(login);
  }
  return 1;
}

// The posts of a page read by `layout`, as lines or a document; `chosen` says how the layout was
// picked where the page picked it.
int PrintPage(const posts::Layout& layout, const posts::LayoutPage& page, const Text& text, bool json,
              const std::string& chosen = {}) {
  if (!page.Ran || page.Posts.empty()) return NoPosts(layout, page, text, chosen);
  if (json) return WriteDocument(layout, page);
  std::string out;
  for (const posts::Post& post : page.Posts) {
    for (std::size_t cell = 0; cell < post.Cells.size(); ++cell) {
      if (cell > 0) out += '\t';
      posts::AppendTabSeparatedCell(out, post.Cells[cell]);
    }
    out += '\n';
  }
  WriteOutput(stdout, out);
  return 0;
}

// The window's pattern over the page: its rows straight from the engine's matches, as the
// window lists them; none when it finds no post.
std::optional<int> PrintWindowRows(const posts::Layout& layout, std::string_view text, const PostsRequest& request) {
  if (request.Json()) {
    const posts::PageMatches matches(layout.Posts, text, request.Search());
    if (!matches.Ran() || matches.Count() == 0) return std::nullopt;
    return WriteDocument(layout, posts::ReadFetchedPage(layout, Text(text), {}, request.Search()));
  }
  if (text.size() >= kLargePageBytes) WidenOutputPipe();
  // Nothing is written of a run that fails or finds nothing: the caller tells why.
  const posts::PostRowsOutcome written = posts::WritePagePostRows(stdout, layout.Posts, text, request.Search());
  if (!written.Ran || written.Count == 0) return std::nullopt;
  return 0;
}

// --layout auto: the window's layout where its pattern finds posts; else the engine the page
// names; else the window's message and what was looked for.
int PrintByThePagesLayout(std::string_view bytes, std::string_view text, const PostsRequest& request,
                          const std::optional<Text>& charset) {
  const posts::Layout& window = *posts::BuiltInLayout(posts::kDefaultLayoutName);
  if (const std::optional<int> status = PrintWindowRows(window, text, request)) return *status;
  const std::optional<std::u16string> units = posts::PageUnits(bytes, charset);
  const std::string engine = units ? posts::EngineOfPage(*units) : std::string();
  if (engine.empty()) {
    ShowWindowMessage(NoPostsMessage());
    Say("no built-in layout reads the page: it holds no post of the window's shape, nor " +
        posts::EngineSignsLookedFor() + "; name one with --layout, or write a layout file");
    return 1;
  }
  const posts::Layout& layout = *posts::BuiltInLayout(engine);
  const std::optional<posts::LayoutPage> page = posts::ReadLayoutPage(layout, bytes, charset, request.Search());
  return PrintPage(layout, page.value_or(posts::LayoutPage{}), com::AnsiFromString(*units), request.Json(),
                   "--layout auto took the page for a " + posts::EngineDisplayName(engine) + " page (" + engine + ")");
}

}  // namespace

int RunPostsCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli posts",
      "Lists the posts of a saved thread page (bytes as served: code page 936, or the charset the page declares in "
      "a meta tag; the text ends at the first zero byte, as the window's does), one line per post: the four fields "
      "(the floor, the author, the text and the time) in UTF-8, separated by tabs; a tab, line break or backslash "
      "inside a field is written as \\t, \\n, \\r or \\\\, any other control character escaped (ESC as \\x1b), so "
      "none reaches the terminal. With --format json, one document instead, whose texts keep their line breaks. "
      "At most " +
          std::to_string(kMaxResponseBodyBytes >> 20) + " MiB are read.",
      "Exit status: 0 posts listed, 1 no post found (the window's message on standard error, and why), 2 usage or "
      "input error.");
  PostsRequest request;
  AddOptions(commandLine, request);
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  if (request.Threads) engine::SetSearchThreads(static_cast<unsigned>(*request.Threads));
  std::string problem;
  std::optional<posts::Layout> layout;
  if (request.LayoutName != posts::kAutoLayoutName) {
    layout = posts::LoadLayout(request.LayoutName, problem);
    if (!layout) {
      std::fprintf(stderr, "velthorn-cli posts: %s\n", problem.c_str());
      return 2;
    }
  }
  // At most what the window's fetch takes as a page.
  WholeFile bytes;
  if (!ReadInput(request.File, kMaxResponseBodyBytes, bytes, problem)) {
    std::fprintf(stderr, "velthorn-cli posts: cannot read '%s': %s\n", request.File.c_str(), problem.c_str());
    return 2;
  }
  // The threads the page takes start while its charset and its end are looked for.
  engine::PrepareThreads(posts::PageThreads(bytes.Bytes().size()));
  const std::optional<Text> charset = request.Charset ? std::optional<Text>(TextFromUtf8(*request.Charset)) : std::nullopt;
  Text recoded;
  const std::optional<std::string_view> text = posts::SavedPageText(bytes.Bytes(), charset, recoded);
  if (!text) {
    return commandLine.UsageError("--charset takes the name of a charset the page can be read in, not '" +
                                  *request.Charset + "'");
  }
  if (!layout) return PrintByThePagesLayout(bytes.Bytes(), *text, request, charset);
  if (!layout->ReadsEnginePages()) {
    if (const std::optional<int> status = PrintWindowRows(*layout, *text, request)) return *status;
    return PrintPage(*layout, posts::ReadFetchedPage(*layout, Text(*text), {}, request.Search()), Text(*text),
                     request.Json());
  }
  const std::optional<posts::LayoutPage> page = posts::ReadLayoutPage(*layout, bytes.Bytes(), charset, request.Search());
  return PrintPage(*layout, page.value_or(posts::LayoutPage{}), Text(*text), request.Json());
}

}  // namespace velthorn::cli

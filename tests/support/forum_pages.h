// The real thread pages of public forums in ../shared/data/forums/ (gzip files, read where they
// are and copied nowhere), and the same pages as browsers and page optimisers change them.
#pragma once

#include <string>
#include <vector>

namespace velthorn::testing {

struct ForumPage {
  std::string Name;   // the file's name without ".gz": "phpbb-dostips-1.html"
  std::string Bytes;  // as the forum served it
};

// Every page, in the order of their names; none on a machine without them (or without zlib).
std::vector<ForumPage> RealForumPages();

// The page of that name among `pages`; null when there is none.
const ForumPage* FindForumPage(const std::vector<ForumPage>& pages, const std::string& name);

// What a reader of the forum sees on each page (SOURCE.md beside them says where each comes
// from): the layout of its engine, the pager's page and last page, and every post's id and
// author in page order.
struct ReadersView {
  const char* Name;
  const char* Layout;
  long long Current;
  long long Last;
  std::vector<std::string> Ids;
  std::vector<std::string> Authors;
};
const std::vector<ReadersView>& WhatReadersSee();

// A page as changed on its way to the user, beside its own bytes.
struct PageVariant {
  std::string What;  // "as stored", "saved by a browser", ...
  std::string Bytes;
};

// The page as stored; as a browser saves it (a <tbody> inside every table); minified to one
// line (each line break and the white space around it one space); with CR LF line ends; and
// a Discuz! page re-encoded in GBK, its meta tag saying so, as a board in GBK serves it.
std::vector<PageVariant> PageVariants(const ReadersView& view, const std::string& bytes);

}  // namespace velthorn::testing

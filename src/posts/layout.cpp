// The window's layout, and the engines' beside it (engine_layouts.h).
#include "posts/layout.h"

#include "posts/engine_layouts.h"
#include "posts/post.h"

namespace velthorn::posts {

namespace {

Layout Velthorn() {
  Layout layout;
  layout.Name = std::string(kDefaultLayoutName);
  layout.Posts = WindowPostLayout();
  for (std::size_t column = 0; column < layout.Columns.size(); ++column) layout.Columns[column] = kColumnCaptions[column];
  return layout;
}

}  // namespace

const Layout* BuiltInLayout(std::string_view name) {
  static const Layout velthorn = Velthorn();
  if (name == velthorn.Name) return &velthorn;
  for (const Layout& layout : EngineLayouts()) {
    if (layout.Name == name) return &layout;
  }
  return nullptr;
}

std::string BuiltInLayoutNames() {
  std::string names(kDefaultLayoutName);
  for (const Layout& layout : EngineLayouts()) names += ", " + layout.Name;
  return names;
}

}  // namespace velthorn::posts

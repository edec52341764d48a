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

// The window's first, then the engines', in the order their numbers have.
const std::vector<const Layout*>& BuiltInLayouts() {
  static const Layout velthorn = Velthorn();
  static const std::vector<const Layout*> layouts = [] {
    std::vector<const Layout*> all = {&velthorn};
    for (const Layout& layout : EngineLayouts()) all.push_back(&layout);
    return all;
  }();
  return layouts;
}

}  // namespace

const Layout* BuiltInLayout(std::string_view name) {
  return BuiltInLayoutOfNumber(NumberOfBuiltInLayout(name));
}

BuiltInLayoutNumber NumberOfBuiltInLayout(std::string_view name) {
  const std::vector<const Layout*>& layouts = BuiltInLayouts();
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    if (layouts[index]->Name == name) return static_cast<BuiltInLayoutNumber>(index + 1);
  }
  return 0;
}

const Layout* BuiltInLayoutOfNumber(BuiltInLayoutNumber number) {
  const std::vector<const Layout*>& layouts = BuiltInLayouts();
  return number >= 1 && number <= layouts.size() ? layouts[number - 1] : nullptr;
}

std::string BuiltInLayoutNames() {
  std::string names(kDefaultLayoutName);
  for (const Layout& layout : EngineLayouts()) names += ", " + layout.Name;
  return names;
}

}  // namespace velthorn::posts

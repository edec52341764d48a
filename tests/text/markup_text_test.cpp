// The text of a forum post's markup: what a reader sees, line by line.
#include "text/markup_text.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

// Runs MarkupAsPlainText over one table of markup and the UTF-8 text expected from it. The rows
// fix which elements begin a new line, how white space and empty blocks collapse, and that
// scripts, styles and comments give no text. They also show that a stray or unfinished angle
// bracket stays as written, and that character references are decoded once, after tags are told
// apart, so an escaped tag comes out as visible text.
struct Case {
  const char* Markup;
  const char* Text;
};

TEST(MarkupAsPlainText, GivesTheTextAReaderSees) {
  const Case cases[] = {
      {"第一行<br />\r\n第二行<br>\n<BR/>第四行", "第一行\n第二行\n\n第四行"},
      {"  a \t\r\n  b  ", "a b"},
      {"<font color=\"#999\">李四 发表于 2019-2-19 10:00</font>", "李四 发表于 2019-2-19 10:00"},
      {"<div class=\"quote\"><blockquote>引用的话</blockquote></div><br />回复", "引用的话\n\n回复"},
      {"图<img src=\"a.jpg\" onload=\"if(this.width>600) this.width=600\" />片", "图片"},
      {"<script type=\"text/javascript\">if (a < b) { x(\"</div>\"); }</script>正文<style>p{}</style>",
       "正文"},
      {"<!-- 注释 <b>不算</b> -->可见", "可见"},
      {"&lt;b&gt;不是标签&lt;/b&gt; &amp;nbsp;", "<b>不是标签</b> &nbsp;"},
      {"3&nbsp;天前", "3 天前"},
      {"<li>&nbsp; &nbsp; expires 30d;<br /></li>", "    expires 30d;"},  // indented as shown
      {"<table><tr><td>甲</td><td>乙</td></tr></table>后", "甲 乙\n后"},
      {"a < b and c>d", "a < b and c>d"},
      {"<b>未完的标签", "未完的标签"},
      {"未完 <a href=\"x", "未完 <a href=\"x"},
      {"<p>一</p><p></p><p></p><p>二</p><div><div>三</div></div>", "一\n二\n三"},
      // Forums' quotes and code blocks, as a browser lays them out.
      {"<blockquote><div><cite>Anna wrote:</cite>Which one?</div></blockquote>Both.", "Anna wrote:\nWhich one?\nBoth."},
      {"Try:<pre><code>x &lt; 1</code></pre>Done.", "Try:\nx < 1\nDone."},
      {"<article><header>Bob</header><section>Hi</section></article>", "Bob\nHi"},
      {"", ""},
  };
  // The markup is printed on failure because the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(MarkupAsPlainText(c.Markup), c.Text) << c.Markup;
}

}  // namespace
}  // namespace velthorn

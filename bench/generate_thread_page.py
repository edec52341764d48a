#!/usr/bin/env python3
"""Writes a thread page in code page 936 (GBK) of about SIZE bytes holding POSTS posts, in
the markup the post pattern finds, with reply lines and other markup in between."""
import random
import sys

SEPARATOR = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:"
MERIDIANS = ["少阳经", "太阴经", "阳明经", "厥阴经", "少阴经", "太阳经", "任脉", "督脉"]
NAMES = ["青云子", "Moonlight", "张&amp;三", "李四", "紫霞仙子", "wang_wu", "天音寺弟子", "无名氏"]
SECTS = ["紫霞门", "天音寺", "合欢派&lt;外门&gt;", "鬼王宗", "焚香谷", "散修"]
REPLIES = [
    "回复：少阳经要先打通任脉吗？我练了三个月还没有进展。",
    "顶一个，楼主说得很有道理！",
    "<a href=\"/thread/1234?page=2\">查看更多回复</a>",
    "<span class=\"quote\">引用：这一段心法要配合呼吸吐纳。</span>",
]


def post_line(rng, number):
    stamp = "2024-%02d-%02d %02d:%02d:%02d" % (
        rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
    return ('<div id="p%d" class="pi">%s&nbsp;&nbsp;%s - %s%s%s</div>\n'
            % (number, rng.choice(MERIDIANS), rng.choice(NAMES), rng.choice(SECTS), SEPARATOR, stamp))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: generate_thread_page.py OUTPUT SIZE_BYTES POSTS")
    output, size, posts = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(936)
    lines = [post_line(rng, n).encode("gbk") for n in range(posts)]
    head = '<html><head><meta charset="gbk"><title>修炼心得交流</title></head><body>\n'.encode("gbk")
    tail = "</body></html>\n".encode("gbk")
    fillers = [('<div class="reply">%s</div>\n' % text).encode("gbk") for text in REPLIES]
    filler_budget = size - len(head) - len(tail) - sum(len(line) for line in lines)
    chunks = [head]
    written = 0
    for index, line in enumerate(lines):
        chunks.append(line)
        # Spread the filler evenly between the posts.
        while written < filler_budget * (index + 1) // max(posts, 1):
            filler = rng.choice(fillers)
            chunks.append(filler)
            written += len(filler)
    chunks.append(tail)
    with open(output, "wb") as out:
        out.write(b"".join(chunks))


if __name__ == "__main__":
    main()

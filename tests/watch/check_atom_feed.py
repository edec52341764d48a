#!/usr/bin/env python3
"""Checks that a file is a valid Atom feed (RFC 4287) with an XML parser, and prints its
entries as JSON: [{"id", "title", "link", "updated", "author", "content"}, ...] in order.
Exit status 1 and the reason on stderr when it is not one."""

import json
import re
import sys
import xml.etree.ElementTree as ElementTree

ATOM = "{http://www.w3.org/2005/Atom}"
MOMENT = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$")
IRI = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:[^\s<>\"{}|\\^`]+$")


def fail(reason):
    print(reason, file=sys.stderr)
    sys.exit(1)


def one(element, name, where):
    found = element.findall(ATOM + name)
    if len(found) != 1:
        fail("%s has %d <%s> elements, not one" % (where, len(found), name))
    return found[0]


def checked(element, where, needs_author):
    identity = one(element, "id", where).text or ""
    if not IRI.match(identity):
        fail("%s: the id %r is not an IRI" % (where, identity))
    one(element, "title", where)
    updated = one(element, "updated", where).text or ""
    if not MOMENT.match(updated):
        fail("%s: updated %r is not an RFC 3339 time" % (where, updated))
    authors = element.findall(ATOM + "author")
    for author in authors:
        one(author, "name", where + " author")
    if needs_author and not authors:
        fail("%s has no author" % where)
    return identity


def main():
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except ElementTree.ParseError as error:
        fail("not well-formed XML: %s" % error)
    if root.tag != ATOM + "feed":
        fail("the root element is %s, not an Atom feed" % root.tag)
    feed_has_author = bool(root.findall(ATOM + "author"))
    checked(root, "the feed", False)
    entries, ids = [], set()
    for number, entry in enumerate(root.findall(ATOM + "entry"), 1):
        where = "entry %d" % number
        identity = checked(entry, where, not feed_has_author)
        if identity in ids:
            fail("%s repeats the id %s" % (where, identity))
        ids.add(identity)
        links = [link for link in entry.findall(ATOM + "link") if link.get("rel", "alternate") == "alternate"]
        if len(links) != 1 or not links[0].get("href"):
            fail("%s needs one alternate link" % where)
        content = entry.find(ATOM + "content")
        author = entry.find(ATOM + "author")
        entries.append({"id": identity, "title": one(entry, "title", where).text or "", "link": links[0].get("href"),
                        "updated": entry.find(ATOM + "updated").text,
                        "author": author.find(ATOM + "name").text if author is not None else None,
                        "content": (content.text or "") if content is not None else None})
    print(json.dumps(entries, ensure_ascii=False))


if __name__ == "__main__":
    main()

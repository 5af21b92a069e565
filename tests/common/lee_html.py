#!/usr/bin/env python3
"""Reads a report file back the way a browser's parser sees it and prints
what it holds as JSON: the start tags in order, the character set, the
style block, the paragraphs and headings outside tables, and every table's
rows with their class and cells (text with entities decoded, attributes)."""
import json
import sys
from html.parser import HTMLParser


class Lector(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = []
        self.charset = None
        self.style = ""
        self.blocks = []
        self.tables = []
        self._text = None
        self._row = None
        self._cell = None
        self._in_style = False

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        a = dict(attrs)
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"]
        elif tag == "style":
            self._in_style = True
        elif tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self._row = {"class": a.get("class"), "cells": []}
            if self.tables:
                self.tables[-1].append(self._row)
        elif tag == "td":
            self._cell = {"text": "", "attrs": a}
            if self._row is not None:
                self._row["cells"].append(self._cell)
        elif tag in ("p", "h1", "h2"):
            self._text = {"tag": tag, "text": ""}
            self.blocks.append(self._text)

    def handle_endtag(self, tag):
        if tag == "style":
            self._in_style = False
        elif tag == "td":
            self._cell = None
        elif tag == "tr":
            self._row = None
        elif tag in ("p", "h1", "h2"):
            self._text = None

    def handle_data(self, data):
        if self._in_style:
            self.style += data
        elif self._cell is not None:
            self._cell["text"] += data
        elif self._text is not None:
            self._text["text"] += data


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    lector = Lector()
    lector.feed(raw.decode("utf-8"))
    lector.close()
    json.dump({"tags": lector.tags, "charset": lector.charset, "style": lector.style,
               "blocks": lector.blocks, "tables": lector.tables,
               "crlf": raw.count(b"\r\n") == raw.count(b"\n")}, sys.stdout)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
"""How far the highlighter's colouring agrees with Python's own tokenizer.

Every character that is not white space gets a class from each side: string,
comment, keyword, number, name (the name after def or class) or code. The
highlighter's comes from pythonhighlight-dump, the tokenizer's from the
tokenize module. Prints the share of characters whose classes agree, over all
files and per class of the tokenizer's, and the files that agree least.

    scripts/agreement.py [--dump PATH] [FILE.py ...]

Without files it reads the top-level modules of /usr/lib/python3.11.
"""

import argparse
import glob
import io
import keyword
import subprocess
import sys
import tokenize

# The highlighter's States, as the dump tool prints them.
NORMAL, KEYWORD, DEF_CLASS_NAME, SELF, OPERATOR, BRACE, STRING, NUMBER, COMMENT = range(9)
CLASS_OF_STATE = {KEYWORD: "keyword", DEF_CLASS_NAME: "name", STRING: "string",
                  NUMBER: "number", COMMENT: "comment"}
CLASSES = ("string", "comment", "keyword", "number", "name", "code")


def highlighter_classes(dump, path, lines):
    """The highlighter's class of every code point, line by line."""
    result = subprocess.run([dump, path], capture_output=True, text=True, check=True)
    blocks = result.stdout.splitlines()
    if len(blocks) != len(lines):
        raise ValueError(f"{len(blocks)} blocks for {len(lines)} lines")
    classes = []
    for block, line in zip(blocks, lines):
        runs = block.split(" ", 2)[2]
        units = []
        if runs != "-":
            for run in runs.split(" "):
                state, count = run.split(":")
                units += [CLASS_OF_STATE.get(int(state), "code")] * int(count)
        # The dump counts UTF-16 code units; a character beyond U+FFFF is two.
        per_char = []
        at = 0
        for char in line:
            per_char.append(units[at] if at < len(units) else "code")
            at += 2 if ord(char) > 0xFFFF else 1
        classes.append(per_char)
    return classes


def tokenizer_classes(text, lines):
    """Python's class of every code point, line by line."""
    classes = [["code"] * len(line) for line in lines]

    def paint(start, end, name):
        (row, col), (end_row, end_col) = start, end
        while (row, col) < (end_row, end_col):
            if col >= len(classes[row - 1]):
                row, col = row + 1, 0
                continue
            classes[row - 1][col] = name
            col += 1

    after_def = False
    for token in tokenize.generate_tokens(io.StringIO(text).readline):
        name = None
        if token.type == tokenize.STRING:
            name = "string"
        elif token.type == tokenize.COMMENT:
            name = "comment"
        elif token.type == tokenize.NUMBER:
            name = "number"
        elif token.type == tokenize.NAME:
            name = "name" if after_def else "keyword" if keyword.iskeyword(token.string) else None
        if name:
            paint(token.start, token.end, name)
        if token.type not in (tokenize.NL, tokenize.COMMENT):
            after_def = token.type == tokenize.NAME and token.string in ("def", "class")
    return classes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dump", default="build/release/tools/pythonhighlight-dump")
    parser.add_argument("--worst", type=int, default=10, help="files to list (default 10)")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob("/usr/lib/python3.11/*.py"))

    agreed = total = 0
    per_class = {name: [0, 0] for name in CLASSES}
    per_file = []
    for path in files:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        lines = text.split("\n")
        try:
            expected = tokenizer_classes(text, lines)
            found = highlighter_classes(args.dump, path, lines)
        except (tokenize.TokenError, SyntaxError, ValueError) as error:
            print(f"skipped {path}: {error}", file=sys.stderr)
            continue
        file_agreed = file_total = 0
        for line, wanted, got in zip(lines, expected, found):
            for char, a, b in zip(line, wanted, got):
                if char.isspace():
                    continue
                file_total += 1
                per_class[a][1] += 1
                if a == b:
                    file_agreed += 1
                    per_class[a][0] += 1
        agreed += file_agreed
        total += file_total
        per_file.append((file_agreed / max(file_total, 1), path))

    print(f"{len(per_file)} files, {total} characters that are not white space")
    print(f"agreement: {100 * agreed / max(total, 1):.2f} % ({total - agreed} characters differ)")
    for name in CLASSES:
        good, count = per_class[name]
        print(f"  {name:8} {100 * good / max(count, 1):6.2f} % of {count}")
    print("least agreement:")
    for share, path in sorted(per_file)[: args.worst]:
        print(f"  {100 * share:6.2f} %  {path}")


if __name__ == "__main__":
    main()

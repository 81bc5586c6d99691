# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
"""A small tokenizer for a configuration language, written to exercise the
ways Python writes strings: quotes of both kinds, escapes, prefixes, strings
that hold the other quote or a '#', tables of single characters, and strings
continued by a backslash at the end of a line.
"""

import re
import sys

# Characters that start a token, by kind.
QUOTES = ("'", '"')
DELIMITERS = ('"""', "'''")
ESCAPES = {
    "n": "\n",
    "t": "\t",
    "r": "\r",
    "0": "\0",
    "\\": "\\",
    "'": "'",
    '"': '"',
}
PUNCTUATION = ["(", ")", "[", "]", "{", "}", ",", ":", ";", "#", "'", '"']
OPERATORS = {'+': 'plus', '-': 'minus', '*': 'times', '/': 'over', '%': 'mod'}

# A quote inside a string of the other kind, and the code between two such
# strings.
APOSTROPHE = "'"
QUOTE = '"'
QUOTED = "'" + APOSTROPHE + "'"
BOTH = '"' + QUOTE + '"' + "'" + APOSTROPHE + "'"
PAIRS = [("'", "'"), ('"', '"'), ("'''", "'''"), ('"""', '"""')]

# A '#' inside a string begins no comment.
COLOURS = {"red": "#f00", "green": "#0f0", "blue": "#00f"}  # the '#' here does
FORMAT = "<%s at %#x>"  # and so does this one, with a quote: it's fine
HASHED = '#' + "#" + '''#''' + """#"""

# Escaped quotes inside one-line strings.
SAID = "she said \"yes\" and left"
SAID_AGAIN = 'it\'s \'quoted\' twice'
BACKSLASH = "\\"
TWO_BACKSLASHES = '\\\\'
ESCAPED_BACKSLASH_THEN_QUOTE = "\\" + '"'
WINDOWS_PATH = "C:\\Program Files\\Tool\\"
RAW_PATTERN = r"\d+(\.\d+)?"
RAW_QUOTE = r'\''
RAW_BACKSLASH_QUOTE = r"\"" + r'\\'
BYTES = b'\x00\xff' + b"\"" + rb'\w'
FORMATTED = f"{len(QUOTES)} quotes, {QUOTE!r} and {APOSTROPHE!r}"
UNICODE = u"caf\u00e9" + "\N{BULLET}"

# Strings continued by a backslash at the end of the line.
GREETING = "Hello, \
world"
FAREWELL = 'Good\
bye, \
and thanks'
LONG_MESSAGE = "the first part, \
the second part with a 'quote', \
the third with a # sign, \
and the end" + " closed"
TRICKY = "ends in an escaped backslash \\"
NOT_CONTINUED = 'a backslash pair at the end \\'
CONTINUED_AFTER_PAIR = "a pair, then the line end \\\
goes on"
CLOSED_BY_THREE = "one line, \
""" "and an empty string between"
SPLIT_KEY = {'first\
part': 1, "second\
part": 2}

# Triple-quoted strings with escaped quotes in them.
ESCAPED_DELIMITER = """a \""" inside, and the string goes on"""
ESCAPED_SINGLE = '''it\'s a ''\' inside'''
ESCAPED_BACKSLASH = """ends in a backslash \\"""
ESCAPED_THEN_QUOTE = """a quote at the end \""""
MIXED = """holds ''' and ' and " but closes here""" + '''and "" here'''
EMPTY = """""" + '''''' + "" + ''


class Token:
    """One token: its kind, its text and where it starts."""

    def __init__(self, kind, text, position):
        self.kind = kind
        self.text = text
        self.position = position

    def __repr__(self):
        return "Token(%r, %r, %d)" % (self.kind, self.text, self.position)

    def is_string(self):
        return self.kind in ('string', "bytes")


class Lexer:
    '''Turns text into tokens.

    A string ends at the next quote of its kind that no backslash escapes;
    "a \\" inside" is one string. A comment runs from '#' to the end of the
    line.
    '''

    WORD = re.compile(r'[A-Za-z_][A-Za-z_0-9]*')
    NUMBER = re.compile(r"[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?")

    def __init__(self, text):
        self.text = text
        self.at = 0
        self.tokens = []

    def peek(self, offset=0):
        at = self.at + offset
        return self.text[at] if at < len(self.text) else ''

    def string(self, quote):
        start = self.at
        self.at += 1
        parts = []
        while self.peek() != quote:
            c = self.peek()
            if c == '':
                raise SyntaxError("unterminated string at %d" % start)
            if c == '\\':
                parts.append(ESCAPES.get(self.peek(1), '\\' + self.peek(1)))
                self.at += 2
            else:
                parts.append(c)
                self.at += 1
        self.at += 1
        return Token('string', ''.join(parts), start)

    def comment(self):
        end = self.text.find('\n', self.at)
        if end < 0:
            end = len(self.text)
        token = Token("comment", self.text[self.at:end], self.at)
        self.at = end
        return token

    def run(self):
        while self.at < len(self.text):
            c = self.peek()
            if c in QUOTES:
                self.tokens.append(self.string(c))
            elif c == '#':
                self.tokens.append(self.comment())
            elif c.isspace():
                self.at += 1
            elif c in OPERATORS:
                self.tokens.append(Token(OPERATORS[c], c, self.at))
                self.at += 1
            else:
                match = self.WORD.match(self.text, self.at) or self.NUMBER.match(
                    self.text, self.at)
                if not match:
                    raise SyntaxError("unexpected %r at %d" % (c, self.at))
                self.tokens.append(Token("word", match.group(), self.at))
                self.at = match.end()
        return self.tokens


def quote(text, mark='"'):
    """Quotes text with mark, escaping the mark and backslashes."""
    return mark + text.replace('\\', '\\\\').replace(mark, '\\' + mark) + mark


def unquote(text):
    if len(text) < 2 or text[0] not in "'\"" or text[-1] != text[0]:
        raise ValueError("not a quoted string: " + repr(text))
    return Lexer(text).string(text[0]).text


def describe(token):
    if token.kind == 'string':
        return 'a string of %d characters: "%s"' % (len(token.text), token.text)
    if token.kind == "comment":
        return "a comment, '%s'" % token.text
    return "%s '%s'" % (token.kind, token.text)


def table():
    rows = []
    for opening, closing in PAIRS:
        rows.append("| " + opening + " | " + closing + " |")
    rows.append('| "\'" | \'"\' |')
    rows.append("| '\"' | \"'\" |")
    return "\n".join(rows)


def check(samples):
    failures = 0
    for text, expected in samples:
        try:
            found = [t.kind for t in Lexer(text).run()]
        except SyntaxError as error:
            found = ["error: %s" % error]
        if found != expected:
            failures += 1
            print("FAIL", repr(text), found, "!=", expected, file=sys.stderr)
    return failures


SAMPLES = [
    ('"a" # b', ["string", "comment"]),
    ("'a' + 'b'", ["string", "plus", "string"]),
    ('"\'" + x + "\'"', ["string", "plus", "word", "plus", "string"]),
    ("'\"' + x + '\"'", ["string", "plus", "word", "plus", "string"]),
    ('"a\\"b"', ["string"]),
    ("'#' # '#'", ["string", "comment"]),
    ('x # it\'s', ["word", "comment"]),
    ('"unclosed', ["error: unterminated string at 0"]),
    ("1.5e-3 * 2", ["word", "times", "word"]),
]


def main(argv):
    if len(argv) > 1 and argv[1] == "--table":
        print(table())
        return 0
    failures = check(SAMPLES)
    print('%d of %d samples failed' % (failures, len(SAMPLES)))
    print("quotes:", quote('say "hi"'), quote("it's", "'"), quote('a\\b'))
    print(unquote('"a\\"b"'), unquote("'it\\'s'"))
    print(GREETING, FAREWELL, LONG_MESSAGE, sep='\n')
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

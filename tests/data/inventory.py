# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
"""An inventory of parts kept in bins, with a small command line.

Ordinary code, written to exercise everything but the strings: keywords and
the words that look like them, the names after def and class, self, numbers
in their forms, operators, braces, comments (with quotes and delimiters in
them), decorators, and docstrings with blank lines.

Nothing in this docstring is code: def not_a_function(self): return 0x1F

The docstring ends here.
"""

from __future__ import annotations

import asyncio
import dataclasses
import enum
import functools
import json
from collections import defaultdict

# Limits, as numbers of every form the colouring knows.
MAX_BINS = 256
MAX_WEIGHT = 1.5e3  # grams
MIN_WEIGHT = 0.25
MASK = 0xFF
WIDE_MASK = 0X7fff_ffff
OCTAL_MODE = 0o644
BINARY_FLAGS = 0b1010
TOLERANCE = 1e-6
NEGATIVE = -42
OFFSET = MAX_BINS-1  # the sign is glued to the number here
SCALED = 2.5E+2 * -3
COMPLEX = 3j + 1.5J
HUGE = 10 ** 100


class Unit(enum.Enum):
    """Units of weight."""

    GRAM = 1
    KILOGRAM = 1000
    POUND = 453.59237


@dataclasses.dataclass
class Part:
    """A part: its name, its weight in grams, and how many there are."""

    name: str
    weight: float
    count: int = 0
    tags: list = dataclasses.field(default_factory=list)

    def total(self):
        return self.weight * self.count

    def in_unit(self, unit=Unit.GRAM):
        return self.weight / unit.value

    def __lt__(self, other):
        return (self.name, self.weight) < (other.name, other.weight)


class Bin(object):
    '''A bin holds parts up to a weight.

    A bin that is full refuses more: add() raises ValueError.
    '''

    capacity = MAX_WEIGHT * 10

    def __init__(self, number, capacity=None):
        if not 0 <= number < MAX_BINS:
            raise ValueError("no bin %d" % number)
        self.number = number
        self.capacity = capacity if capacity is not None else Bin.capacity
        self.parts = {}

    def weight(self):
        return sum(part.total() for part in self.parts.values())

    def add(self, part, count=1):
        if self.weight() + part.weight * count > self.capacity:
            raise ValueError("bin %d is full" % self.number)
        held = self.parts.setdefault(part.name, Part(part.name, part.weight))
        held.count += count
        return held

    def remove(self, name, count=1):
        held = self.parts.get(name)
        if held is None or held.count < count:
            return False
        held.count -= count
        if held.count == 0:
            del self.parts[name]
        return True

    def __contains__(self, name):
        return name in self.parts

    def __repr__(self):
        return f"Bin({self.number}, {len(self.parts)} parts)"


class Inventory:
    """All bins, and an index from part names to the bins that hold them."""

    def __init__(self, bins=8):
        self.bins = [Bin(i) for i in range(bins)]
        self.index = defaultdict(set)
        self._lock = asyncio.Lock()

    def store(self, part, count=1):
        for bin_ in sorted(self.bins, key=lambda b: b.weight()):
            try:
                bin_.add(part, count)
            except ValueError:
                continue
            else:
                self.index[part.name].add(bin_.number)
                return bin_.number
        raise RuntimeError("no room for %s" % part.name)

    def take(self, name, count=1):
        for number in sorted(self.index.get(name, ())):
            if self.bins[number].remove(name, count):
                if name not in self.bins[number]:
                    self.index[name].discard(number)
                return number
        return None

    def count(self, name):
        return sum(b.parts[name].count for b in self.bins if name in b)

    async def restock(self, parts, delay=0.01):
        async with self._lock:
            for part, count in parts:
                await asyncio.sleep(delay)
                self.store(part, count)

    def heaviest(self, n=3):
        return sorted(self.bins, key=Bin.weight, reverse=True)[:n]

    def report(self):
        lines = []
        for b in self.bins:
            if not b.parts:
                continue  # empty bins are left out
            lines.append("%3d %8.1f %s" % (b.number, b.weight(), ", ".join(sorted(b.parts))))
        return "\n".join(lines)

    def to_json(self):
        return json.dumps({b.number: {n: p.count for n, p in b.parts.items()} for b in self.bins})


# Words that are not keywords here, and words that are.
def classify(words):
    kinds = {}
    for word in words:
        if word in ("with", "as", "async", "await", "nonlocal"):
            kinds[word] = "plain"
        elif word in ("print", "exec"):
            kinds[word] = "keyword"
        else:
            kinds[word] = "other"
    return kinds


def counter():
    total = 0

    def add(n=1):
        nonlocal total
        total += n
        return total

    return add


def bits(value):
    result = []
    while value:
        result.append(value & 1)
        value >>= 1
    return result[::-1] or [0]


def arithmetic(a, b):
    return (a + b, a - b, a * b, a / b, a // b, a % b, a ** b,
            a == b, a != b, a < b, a <= b, a > b, a >= b,
            a & b, a | b, a ^ b, ~a, a << 2, a >> 1)


@functools.lru_cache(maxsize=128)
def fibonacci(n):
    return n if n < 2 else fibonacci(n - 1) + fibonacci(n - 2)


def main():
    inventory = Inventory()
    screw = Part("screw", 2.5)
    bolt = Part("bolt", 12.0, tags=["m8", "steel"])
    for part, count in ((screw, 100), (bolt, 20)):
        inventory.store(part, count)
    asyncio.run(inventory.restock([(Part("nut", 1.25), 50)]))
    assert inventory.count("screw") == 100
    inventory.take("bolt", 5)
    print(inventory.report())
    print(inventory.to_json())
    print(classify(["with", "print", "self"]))
    add = counter()
    add(); add(41)
    print(add(0), bits(MASK), bits(BINARY_FLAGS), fibonacci(30))
    print(arithmetic(7, 3))
    # A comment with quotes in it: it's "fine", and ''' opens nothing,
    # nor does """ here; a # inside a comment is just text. 42 is a number.
    print(OFFSET, SCALED, COMPLEX, HUGE > 0, NEGATIVE)  # trailing comment


if __name__ == "__main__":
    main()

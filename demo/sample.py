#!/usr/bin/env python3
# A small inventory tool: shows how the editor colours Python source.
import json
from collections import defaultdict

MAX_ITEMS = 250
PRICE_SCALE = 0.01
MASK = 0xFF
HIGHLIGHT = "#ffcc00" if MASK else "#000"
QUOTES = ('"""', "'''")  # both kinds, and code after them


class Inventory:
    """Keeps count of the items in stock.

    Every item has a name, a quantity
    and a price in cents: if an item is
    added twice, its quantities add up.

    The store's name is kept for reports.
    """

    def __init__(self, name='store'):
        self.name = name
        self.items = defaultdict(int)

    def add(self, item, quantity=1):
        if quantity <= 0:
            raise ValueError("quantity must be positive")
        self.items[item] += quantity
        return self.items[item]

    def total(self, prices):
        # Sum of quantity times price, in whole units
        return sum(n * prices.get(item, 0) for item, n in self.items.items()) * PRICE_SCALE


def load(path):
    '''Reads an inventory from a JSON file,
    one object per item.'''
    with open(path) as source:
        data = json.load(source)
    inventory = Inventory(data.get("name", "store"))
    for entry in data["items"]:
        inventory.add(entry['item'], entry.get('count', 1) & MASK)
    return inventory if len(inventory.items) < MAX_ITEMS else None

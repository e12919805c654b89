#!/usr/bin/env python3
"""Authoring aid: checks every level record in levels/*.json.

Run from anywhere: python3 tools/check_records.py [levels-dir]
Prints one line per problem ("file: field: rule") and exits 1 if any is found.
Standard library only; the game's own loader does its own validation at start-up.
"""

import json
import re
import sys
from pathlib import Path

MAX_LINE = 36
VIDEO_ALERT = "Please check your connection to watch the video"
CHAIN_JUMPS = {2: 10, 17: 100}
LAST_LEVEL = 169

# Template rows: answer length, slot box size, allowed slot rows, allowed hint orders.
TEMPLATES = {
    "Tmpl3": (3, 25, [[0.4, 0.5, 0.6]], [[3, 2, 1]]),
    "Tmpl4": (4, 25, [[0.35, 0.45, 0.55, 0.65]], [[3, 1, 4, 2]]),
    "Tmpl5": (5, 25, [[0.3, 0.4, 0.5, 0.6, 0.7]], [[5, 1, 4, 2, 3]]),
    "Tmpl6": (6, 25,
              [[0.25, 0.35, 0.45, 0.55, 0.65, 0.75],
               [0.2, 0.3, 0.4, 0.6, 0.7, 0.8]],
              [[2, 5, 3, 4, 1, 6]]),
    "Tmpl7": (7, 25,
              [[0.18, 0.28, 0.38, 0.48, 0.58, 0.68, 0.78],
               [0.15, 0.25, 0.35, 0.55, 0.65, 0.75, 0.85]],
              [[3, 7, 4, 6, 2, 1, 5]]),
    "Tmpl8": (8, 25, [[0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85]],
              [[7, 4, 1, 3, 5, 2, 6, 8]]),
    "Tmpl9Gap": (9, 20,
                 [[0.14, 0.22, 0.3, 0.38, 0.46, 0.62, 0.7, 0.78, 0.86],
                  [0.14, 0.22, 0.3, 0.46, 0.54, 0.62, 0.7, 0.78, 0.86],
                  [0.14, 0.22, 0.3, 0.38, 0.54, 0.62, 0.7, 0.78, 0.86]],
                 [[7, 9, 5, 2, 8, 4, 3, 6, 1]]),
    "Tmpl9Flat": (9, 25, [[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9]],
                  [[7, 9, 5, 2, 8, 4, 3, 6, 1], [6, 5, 1, 7, 3, 9, 2, 4, 8]]),
    "Tmpl10": (10, 20,
               [[0.1, 0.18, 0.26, 0.34, 0.42, 0.58, 0.66, 0.74, 0.82, 0.9],
                [0.1, 0.18, 0.26, 0.34, 0.5, 0.58, 0.66, 0.74, 0.82, 0.9],
                [0.1, 0.18, 0.26, 0.34, 0.42, 0.5, 0.66, 0.74, 0.82, 0.9],
                [0.1, 0.18, 0.26, 0.34, 0.42, 0.5, 0.58, 0.74, 0.82, 0.9],
                [0.13, 0.21, 0.29, 0.37, 0.45, 0.53, 0.61, 0.69, 0.77, 0.85]],
               [[7, 1, 10, 2, 4, 9, 5, 6, 8, 3]]),
    "Tmpl11": (11, 20,
               [[0.06, 0.14, 0.22, 0.3, 0.38, 0.46, 0.62, 0.7, 0.78, 0.86, 0.94],
                [0.06, 0.14, 0.22, 0.3, 0.38, 0.54, 0.62, 0.7, 0.78, 0.86, 0.94]],
               [[11, 6, 9, 1, 3, 5, 2, 10, 7, 4, 8]]),
    "Tmpl12": (12, 18,
               [[0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.57, 0.64, 0.71, 0.78, 0.85, 0.92],
                [0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.5, 0.57, 0.71, 0.78, 0.85, 0.92],
                [0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.5, 0.64, 0.71, 0.78, 0.85, 0.92]],
               [[12, 4, 9, 8, 6, 10, 2, 1, 11, 3, 5, 7]]),
    "Tmpl13": (13, 18,
               [[0.06, 0.13, 0.2, 0.27, 0.34, 0.41, 0.48, 0.55, 0.66, 0.73, 0.8, 0.87,
                 0.94]],
               [[9, 4, 7, 1, 13, 10, 5, 3, 2, 11, 8, 6, 12]]),
}

BASE_KEYS = ["LevelNum", "form", "template", "Letters", "Answers", "QuestWord", "SlotX",
             "BoxSize", "HintOrder", "NextScene", "NextLevel"]
KEY_TABLE_KEYS = ["ButtonSizeX", "ButtonSizeY", "ButtonFont", "AnswerKey"]


def placed_size(n):
    """Placed-letter size (x, y, font) of a key-table record with n answer letters."""
    if n <= 9:
        return (26, 26, 16)
    if n <= 11:
        return (20, 20, 12)
    return (18, 18, 10)


# Pinned levels. Each entry: form, template, slot row index, question lines,
# right tiles of each slot (1-based tile numbers), tiles that share one decoy letter,
# tiles that carry a spare copy of an answer letter (the pair of interchangeable
# carriers, one of which is surplus). A level missing here gets the generic checks only.
PINNED = {
    # Six letters, inline key.
    1: ("InlineKey", "Tmpl6", 0, 5, [[4], [14], [5], [6], [10], [13]], [], []),
    2: ("InlineKey", "Tmpl6", 0, 3, [[10], [3], [13], [6], [1], [8]], [], []),
    11: ("InlineKey", "Tmpl6", 0, 2, [[3], [8], [4], [7], [6], [12]], [], []),
    14: ("InlineKey", "Tmpl6", 0, 2, [[4], [7, 9], [5], [3], [7, 9], [2]], [], []),
    16: ("InlineKey", "Tmpl6", 0, 4, [[5], [9], [4, 10], [4, 10], [8], [6]], [], []),
    17: ("InlineKey", "Tmpl6", 0, 3, [[12], [5], [2], [9], [14], [4]], [], []),
    # Six letters, key table.
    155: ("KeyTable", "Tmpl6", 0, 2, [[7], [12], [8, 11], [8, 11], [10], [13]], [1, 5], []),
    166: ("KeyTable", "Tmpl6", 0, 5, [[1], [8], [2, 11], [2, 11], [5], [3]], [], []),
    168: ("KeyTable", "Tmpl6", 0, 3, [[5], [3, 14], [4], [3, 14], [8], [1]], [], []),
    169: ("KeyTable", "Tmpl6", 0, 4, [[6], [2, 11], [13], [2, 11], [3], [9]], [], []),
    # Three and four letters.
    138: ("InlineKey", "Tmpl3", 0, 2, [[8], [14], [11]], [], []),
    119: ("InlineKey", "Tmpl4", 0, 2, [[8], [10], [9], [6]], [], []),
    126: ("InlineKey", "Tmpl4", 0, 4, [[4], [12], [5], [7]], [], []),
    140: ("InlineKey", "Tmpl4", 0, 3, [[8], [6, 11], [9], [6, 11]], [], []),
    141: ("InlineKey", "Tmpl4", 0, 3, [[7], [8, 14], [8, 14], [11]], [4, 10], []),
    150: ("InlineKey", "Tmpl4", 0, 3, [[8], [6], [7], [12]], [], []),
    151: ("InlineKey", "Tmpl4", 0, 3, [[5], [7], [6], [4]], [], []),
    # Five letters.
    12: ("InlineKey", "Tmpl5", 0, 3, [[9], [11], [4], [1], [8]], [], []),
    104: ("InlineKey", "Tmpl5", 0, 5, [[10], [9], [11], [13], [8]], [], []),
    133: ("InlineKey", "Tmpl5", 0, 3, [[7], [5], [4], [8, 13], [8, 13]], [], []),
    137: ("InlineKey", "Tmpl5", 0, 3, [[8], [3, 12], [5], [3, 12], [2]], [], []),
    149: ("InlineKey", "Tmpl5", 0, 3, [[9, 13], [11], [8], [10], [9, 13]], [], []),
    158: ("KeyTable", "Tmpl5", 0, 2, [[4, 8], [6], [4, 8], [3], [5]], [], []),
    159: ("KeyTable", "Tmpl5", 0, 3, [[11], [9, 12], [13], [8], [9, 12]], [], []),
    161: ("KeyTable", "Tmpl5", 0, 2, [[8], [9], [11], [6], [7]], [], []),
    165: ("KeyTable", "Tmpl5", 0, 6, [[3], [1, 6], [7], [5], [4]], [], [1, 6]),
    # Seven letters.
    10: ("InlineKey", "Tmpl7", 0, 3, [[2], [8], [3, 5], [10], [13], [6], [3, 5]], [], []),
    13: ("InlineKey", "Tmpl7", 0, 3, [[11], [4, 9], [14], [2], [7], [4, 9], [12]], [], []),
    15: ("InlineKey", "Tmpl7", 0, 3, [[5, 10], [13], [1], [8], [3], [12], [5, 10]], [], []),
    124: ("InlineKey", "Tmpl7", 0, 3, [[7], [12], [2], [9], [4], [14], [10]], [], []),
    139: ("InlineKey", "Tmpl7", 1, 3, [[3], [13], [6], [9], [1], [11], [5]], [], []),
    157: ("KeyTable", "Tmpl7", 0, 4, [[8], [3], [12], [6], [14], [1], [10]], [5, 11], []),
    160: ("KeyTable", "Tmpl7", 0, 3, [[4], [13], [1, 10], [1, 10], [7], [12], [2]], [], []),
    163: ("KeyTable", "Tmpl7", 0, 2, [[12], [2], [9], [5], [14], [3, 8], [3, 8]], [], []),
    # Eight letters.
    106: ("InlineKey", "Tmpl8", 0, 4,
          [[4, 11], [7, 13], [2], [4, 11], [9], [7, 13], [1, 14], [1, 14]], [], []),
    116: ("InlineKey", "Tmpl8", 0, 2,
          [[6], [11], [3], [8, 13], [1], [10], [5], [8, 13]], [], []),
    # Six letters, more levels (one word, or two words of three).
    100: ("InlineKey", "Tmpl6", 0, 3, [[7], [8], [10], [9], [11], [6]], [], []),
    101: ("InlineKey", "Tmpl6", 0, 6, [[7], [10], [8], [5], [9], [6]], [], []),
    108: ("InlineKey", "Tmpl6", 0, 2, [[11], [4], [12], [13], [5], [6]], [], []),
    112: ("InlineKey", "Tmpl6", 1, 3, [[9], [8], [4, 12], [5], [11], [4, 12]], [1, 7], []),
    114: ("InlineKey", "Tmpl6", 0, 2, [[11], [12], [10], [9], [13], [14]], [], []),
    125: ("InlineKey", "Tmpl6", 0, 2, [[7], [8], [3, 13], [3, 13], [9], [11]], [], []),
    129: ("InlineKey", "Tmpl6", 0, 5, [[9], [12], [10], [13], [8], [11]], [], []),
    148: ("InlineKey", "Tmpl6", 1, 2, [[2], [5], [3, 13], [3, 13], [4], [1]], [], []),
    # Nine letters with a word gap.
    102: ("InlineKey", "Tmpl9Gap", 0, 3,
          [[4], [7], [1], [5, 14], [6, 8], [3], [9], [5, 14], [6, 8]], [], []),
    103: ("InlineKey", "Tmpl9Gap", 1, 2,
          [[5, 14], [4, 9], [1], [5, 14], [4, 9], [6, 8], [6, 8], [7], [2]], [], []),
    118: ("InlineKey", "Tmpl9Gap", 0, 3,
          [[9, 12], [8, 13], [7], [9, 12], [8, 13], [6], [3], [5], [10]], [], []),
    121: ("InlineKey", "Tmpl9Gap", 2, 2,
          [[5], [7], [8, 14], [4], [6], [8, 14], [1], [11], [13]], [], []),
    127: ("InlineKey", "Tmpl9Gap", 2, 2,
          [[7], [6], [5, 9], [8], [3], [5, 9], [2], [4], [1]], [], []),
    128: ("InlineKey", "Tmpl9Gap", 0, 2,
          [[7], [4], [6, 14], [5], [3, 8], [3, 8], [11], [6, 14], [10]], [], []),
    # Nine letters in one row.
    111: ("InlineKey", "Tmpl9Flat", 0, 3,
          [[6, 8, 14], [4], [5], [6, 8, 14], [10], [3], [7], [2], [6, 8, 14]], [], []),
    152: ("InlineKey", "Tmpl9Flat", 0, 3,
          [[5, 9], [4], [7], [6, 12], [3], [5, 9], [6, 12], [1], [8]], [], []),
    156: ("KeyTable", "Tmpl9Flat", 0, 4,
          [[4], [2, 7], [1, 10], [6], [5], [3, 8], [2, 7], [3, 8], [1, 10]], [], []),
    164: ("KeyTable", "Tmpl9Flat", 0, 6,
          [[7], [8], [9, 14], [12], [10], [6], [9, 14], [5], [4]], [], []),
    # Ten letters.
    109: ("InlineKey", "Tmpl10", 0, 2,
          [[3, 11], [4, 8], [1], [2], [4, 8], [10], [12], [3, 11], [9], [7]], [], []),
    143: ("InlineKey", "Tmpl10", 0, 3,
          [[2, 10, 12], [4, 9, 14], [5], [2, 10, 12], [4, 9, 14], [6], [7], [8], [4, 9, 14],
           [2, 10, 12]], [], []),
    144: ("InlineKey", "Tmpl10", 1, 2,
          [[3, 6, 14], [9], [1], [12], [4], [10], [3, 6, 14], [3, 6, 14], [7], [11]], [], []),
    110: ("InlineKey", "Tmpl10", 2, 2,
          [[3], [5], [2, 6], [2, 6], [4, 13], [7], [10], [4, 13], [9], [8]], [1, 12], []),
    117: ("InlineKey", "Tmpl10", 2, 4,
          [[10], [7], [6, 8], [6, 8], [11], [9, 12], [3], [9, 12], [4], [1]], [], []),
    147: ("InlineKey", "Tmpl10", 2, 3,
          [[5], [8], [6, 10], [7], [3], [9, 12, 14], [2], [6, 10], [9, 12, 14],
           [9, 12, 14]], [4, 11], []),
    130: ("InlineKey", "Tmpl10", 4, 3,
          [[6], [4], [5, 9, 13], [5, 9, 13], [11], [10], [5, 9, 13], [14], [12], [7]], [], []),
    132: ("InlineKey", "Tmpl10", 4, 5,
          [[4, 7, 8, 12], [1], [5], [4, 7, 8, 12], [11], [9], [4, 7, 8, 12], [6], [3],
           [4, 7, 8, 12]], [], []),
    135: ("InlineKey", "Tmpl10", 4, 3,
          [[4], [9], [3], [11, 14], [12], [10], [8], [11, 14], [6], [7]], [], []),
    136: ("InlineKey", "Tmpl10", 4, 2,
          [[8, 12], [5, 14], [2], [3], [4], [9], [10], [5, 14], [8, 12], [1]], [], []),
    162: ("KeyTable", "Tmpl10", 3, 3,
          [[2, 6, 12], [13], [4], [2, 6, 12], [8], [5, 11], [14], [2, 6, 12], [5, 11],
           [9]], [], []),
    # Eleven letters.
    105: ("InlineKey", "Tmpl11", 0, 2,
          [[3], [4], [8], [5, 9], [1, 7], [6], [10], [5, 9], [1, 7], [11], [2]], [], []),
    107: ("InlineKey", "Tmpl11", 0, 4,
          [[1], [10], [2, 12], [2, 12], [4], [3], [9], [6, 8], [6, 8], [7], [5]], [], []),
    123: ("InlineKey", "Tmpl11", 1, 2,
          [[5, 9], [3, 13], [2, 11], [5, 9], [4, 12], [2, 11], [4, 12], [6], [1], [8],
           [3, 13]], [], []),
    131: ("InlineKey", "Tmpl11", 0, 2,
          [[7], [9], [3, 8], [3, 8], [5, 11], [10], [1], [6], [5, 11], [2], [4]], [], []),
    134: ("InlineKey", "Tmpl11", 0, 3,
          [[9], [3], [10], [6], [8], [4], [5], [11], [2], [7], [13]], [], []),
    154: ("KeyTable", "Tmpl11", 1, 2,
          [[6], [3], [10, 14], [8], [2], [9], [4], [10, 14], [7], [5], [11]], [], []),
    # Twelve letters.
    120: ("InlineKey", "Tmpl12", 0, 3,
          [[5, 13], [8, 11], [4], [10], [5, 13], [6], [8, 11], [3, 9], [12], [7], [3, 9],
           [2]], [], []),
    122: ("InlineKey", "Tmpl12", 1, 2,
          [[3], [4, 10], [4, 10], [2, 13], [6], [5, 11, 14], [5, 11, 14], [2, 13], [7],
           [5, 11, 14], [8], [9]], [], []),
    142: ("InlineKey", "Tmpl12", 0, 2,
          [[9], [5], [10, 13], [3, 8], [12], [4], [14], [6], [10, 13], [11], [7], [3, 8]], [], []),
    145: ("InlineKey", "Tmpl12", 0, 3,
          [[4], [5, 8, 14], [5, 8, 14], [10], [2], [11], [6], [9], [3, 7], [3, 7], [5, 8, 14],
           [12]], [], []),
    146: ("InlineKey", "Tmpl12", 0, 3,
          [[8], [6], [7], [3], [4, 9], [1, 5, 12], [11], [1, 5, 12], [13], [10], [4, 9],
           [1, 5, 12]], [], []),
    153: ("InlineKey", "Tmpl12", 0, 3,
          [[2], [3, 12], [7, 11], [4], [6], [5], [1], [3, 12], [10], [7, 11], [8], [9]], [], []),
    167: ("KeyTable", "Tmpl12", 2, 4,
          [[5], [13], [11], [1], [3], [4, 8], [2], [9], [10], [6], [4, 8], [7]], [], []),
    # Thirteen letters.
    113: ("InlineKey", "Tmpl13", 0, 3,
          [[5], [4], [6], [8], [1], [3, 11, 13], [10, 12], [2], [10, 12], [3, 11, 13], [3, 11, 13],
           [9], [7]], [], []),
    115: ("InlineKey", "Tmpl13", 0, 3,
          [[7], [8, 10, 12, 14], [8, 10, 12, 14], [4, 13], [5], [6, 9], [6, 9], [4, 13], [3, 11],
           [8, 10, 12, 14], [8, 10, 12, 14], [2], [3, 11]], [], []),
}


# Long first-form templates keep the placed-letter size in the record as well (slot box 20 or
# 18); the 25-unit templates leave it out and use the default 25 x 25, font 16.
PLACED_KEYS = ["ButtonSizeX", "ButtonSizeY", "ButtonFont"]
INLINE_PLACED = {20: (20, 20, 12), 18: (18, 18, 10)}

# Templates with two hint orders: which one a level uses (index into the template's orders).
PINNED_HINTS = {111: 0, 152: 1, 156: 1, 164: 1}

# Question forms fixed beyond the number of lines: exact line lengths ("lengths"), the length
# of the whole text with its line breaks ("total"), the shortest and longest line ("span"), the
# longest line ("longest"), words per line ("words"), a closing question mark ("ask") and one
# sentence that starts with a capital letter ("sentence").
QUESTION_FORMS = {
    101: {"ask": True},
    105: {"lengths": [26, 30], "ask": True},
    107: {"longest": 25},
    111: {"lengths": [24, 19, 20], "ask": True},
    112: {"words": [5, 4, 2], "ask": True},
    114: {"words": [5, 3], "ask": True},
    123: {"longest": 21},
    125: {"words": [3, 1], "ask": True},
    129: {"words": [4, 4, 6, 3, 4], "span": (21, 27), "ask": True},
    142: {"ask": True},
    145: {"ask": True},
    146: {"ask": True},
    148: {"words": [5, 3], "ask": True},
    152: {"lengths": [21, 19, 18], "ask": True},
    153: {"ask": True},
    156: {"total": 94, "span": (17, 27), "ask": True, "sentence": True},
    164: {"total": 135, "span": (10, 27), "ask": True, "sentence": True},
    167: {"ask": True},
}


def check_question_form(num, quest, lines, bad):
    form = QUESTION_FORMS.get(num)
    if not form or lines is None:
        return
    sizes = [len(line) for line in lines]
    if "lengths" in form and sizes != form["lengths"]:
        bad("QuestWord", f"lines must be {form['lengths']} characters long, not {sizes}")
    if "total" in form and len(quest) != form["total"]:
        bad("QuestWord", f"must be {form['total']} characters in all (line breaks included)")
    if "span" in form:
        low, high = form["span"]
        if not all(low <= n <= high for n in sizes):
            bad("QuestWord", f"every line must be {low} to {high} characters long")
    if "longest" in form and max(sizes) > form["longest"]:
        bad("QuestWord", f"no line may be longer than {form['longest']} characters")
    if "words" in form:
        counts = [len(line.split()) for line in lines]
        if counts != form["words"]:
            bad("QuestWord", f"words per line must be {form['words']}, not {counts}")
    if form.get("ask") and not quest.endswith("?"):
        bad("QuestWord", "must end with a question mark")
    if form.get("sentence"):
        text = quest.replace("\n", " ")
        inner = text[:-1]
        if not text[:1].isupper() or any(c in inner for c in ".?!"):
            bad("QuestWord", "must be one sentence that begins with a capital letter")


def is_letter(x):
    return isinstance(x, str) and len(x) == 1 and "A" <= x <= "Z"


def is_whole(x):
    return isinstance(x, int) and not isinstance(x, bool)


def answer_words(answers, slot_x):
    """Splits the answer where the slot row has a wider step (the word gap)."""
    steps = [b - a for a, b in zip(slot_x, slot_x[1:])]
    if not steps:
        return ["".join(answers)]
    step = min(steps)
    words, cur = [], answers[0]
    for letter, gap in zip(answers[1:], steps):
        if gap > step + 1e-6:
            words.append(cur)
            cur = ""
        cur += letter
    words.append(cur)
    return words


def check_record(path, rec, problems):
    def bad(field, rule):
        problems.append(f"{path}: {field}: {rule}")

    if not isinstance(rec, dict):
        bad("(record)", "must be a JSON object")
        return None

    num = rec.get("LevelNum")
    if not is_whole(num):
        bad("LevelNum", "must be a whole number")
        return None
    if path.stem != f"game{num}":
        bad("LevelNum", f"file name must be game{num}.json")

    form = rec.get("form")
    expected_keys = list(BASE_KEYS)
    if num == 1:
        expected_keys.append("VideoAlert")
    if form == "KeyTable":
        expected_keys += KEY_TABLE_KEYS
    elif form != "InlineKey":
        bad("form", 'must be "InlineKey" or "KeyTable"')
    elif TEMPLATES.get(rec.get("template"), (0, 0))[1] in INLINE_PLACED:
        expected_keys += PLACED_KEYS
    if list(rec.keys()) != expected_keys:
        bad("(keys)", "fields must be exactly, in order: " + ", ".join(expected_keys))

    tmpl = rec.get("template")
    if tmpl not in TEMPLATES:
        bad("template", "unknown template")
        return None
    n, box, rows, orders = TEMPLATES[tmpl]

    letters = rec.get("Letters")
    answers = rec.get("Answers")
    if not (isinstance(letters, list) and len(letters) == 14 and all(map(is_letter, letters))):
        bad("Letters", "must be exactly 14 upper-case letters A-Z")
        letters = None
    if not (isinstance(answers, list) and all(map(is_letter, answers))):
        bad("Answers", "must be upper-case letters A-Z")
        answers = None
    elif not 3 <= len(answers) <= 13 or len(answers) != n:
        bad("Answers", f"length must be {n} for {tmpl}")
        answers = None

    quest = rec.get("QuestWord")
    lines = quest.split("\n") if isinstance(quest, str) else None
    if lines is None or not 2 <= len(lines) <= 6:
        bad("QuestWord", "must be one text of 2 to 6 lines")
    else:
        for i, line in enumerate(lines, 1):
            if len(line) > MAX_LINE:
                bad("QuestWord", f"line {i} is longer than {MAX_LINE} characters")
            if not line.strip():
                bad("QuestWord", f"line {i} is empty")

    check_question_form(num, quest, lines, bad)

    slot_x = rec.get("SlotX")
    if slot_x not in rows:
        bad("SlotX", f"must be one of the {tmpl} rows")
        slot_x = None
    if rec.get("BoxSize") != box:
        bad("BoxSize", f"must be {box} for {tmpl}")
    hint_order = rec.get("HintOrder")
    if hint_order not in orders:
        bad("HintOrder", f"must be the {tmpl} order")
    elif sorted(hint_order) != list(range(1, n + 1)):
        bad("HintOrder", f"must name every slot 1..{n} once")
    elif num in PINNED_HINTS and hint_order != orders[PINNED_HINTS[num]]:
        bad("HintOrder", f"must be order {PINNED_HINTS[num] + 1} of {tmpl} for this level")
    if form == "InlineKey" and box in INLINE_PLACED:
        got = (rec.get("ButtonSizeX"), rec.get("ButtonSizeY"), rec.get("ButtonFont"))
        if got != INLINE_PLACED[box]:
            bad("ButtonSizeX/ButtonSizeY/ButtonFont", f"must be {INLINE_PLACED[box]} for {tmpl}")

    if num == LAST_LEVEL:
        next_scene, next_level = "menu2", LAST_LEVEL + 1
    elif num in CHAIN_JUMPS:
        # levels 3-9 and 18-99 are not written: the chain goes on past the gap
        next_scene, next_level = f"game{CHAIN_JUMPS[num]}", CHAIN_JUMPS[num]
    else:
        next_scene, next_level = f"game{num + 1}", num + 1
    if rec.get("NextScene") != next_scene:
        bad("NextScene", f'must be "{next_scene}"')
    if rec.get("NextLevel") != next_level or not is_whole(rec.get("NextLevel")):
        bad("NextLevel", f"must be {next_level}")

    if num == 1 and rec.get("VideoAlert") != VIDEO_ALERT:
        bad("VideoAlert", f'must be "{VIDEO_ALERT}"')

    if letters is None or answers is None:
        return None

    # Pool: every answer letter on enough tiles; decoys differ from each other and
    # from the answer unless the level says otherwise.
    pinned = PINNED.get(num)
    shared = pinned[5] if pinned else []
    spare = pinned[6] if pinned else []
    for c in set(answers):
        if letters.count(c) < answers.count(c):
            bad("Letters", f"answer letter {c} needs {answers.count(c)} tile(s)")
    surplus = {c: letters.count(c) - answers.count(c)
               for c in set(answers) if letters.count(c) > answers.count(c)}
    allowed_spare = {letters[spare[0] - 1]: len(spare) - 1} if spare else {}
    if surplus != allowed_spare:
        if spare:
            bad("Letters", f"tiles {spare} must carry one answer letter, with one spare copy")
        else:
            bad("Letters", f"spare copies of answer letters {sorted(surplus)} not allowed here")
    decoys = [(t, c) for t, c in enumerate(letters, 1) if c not in answers]
    decoy_letters = [c for _, c in decoys]
    repeated = sorted({c for c in decoy_letters if decoy_letters.count(c) > 1})
    if shared:
        pair = {letters[t - 1] for t in shared}
        tiles_of = [t for t, c in decoys if c in repeated]
        if len(pair) != 1 or pair & set(answers) or sorted(tiles_of) != sorted(shared):
            bad("Letters", f"exactly tiles {shared} must share one non-answer letter")
    elif repeated:
        bad("Letters", f"decoy letters {repeated} repeat")

    # Right tiles of each slot by the letter rule.
    right = [[t for t in range(1, 15) if letters[t - 1] == a] for a in answers]
    if pinned:
        p_form, p_tmpl, p_row, p_lines, p_right = pinned[:5]
        if form != p_form:
            bad("form", f"must be {p_form}")
        if tmpl != p_tmpl:
            bad("template", f"must be {p_tmpl}")
        if slot_x is not None and slot_x != TEMPLATES[p_tmpl][2][p_row]:
            bad("SlotX", "wrong row (word gap) for this level")
        if lines is not None and len(lines) != p_lines:
            bad("QuestWord", f"must have {p_lines} lines")
        if right != p_right:
            bad("Letters", f"right tiles by slot are {right}, must be {p_right}")

    # Key table: one cell per tile and slot, true exactly where the letters match.
    if form == "KeyTable":
        size = placed_size(n)
        got = (rec.get("ButtonSizeX"), rec.get("ButtonSizeY"), rec.get("ButtonFont"))
        if got != size:
            bad("ButtonSizeX/ButtonSizeY/ButtonFont", f"must be {size}")
        cols = 12 if n == 12 else 11
        key = rec.get("AnswerKey")
        if not (isinstance(key, list) and len(key) == 14
                and all(isinstance(r, list) and len(r) == cols for r in key)):
            bad("AnswerKey", f"must be 14 rows of {cols} cells")
        else:
            for t, row in enumerate(key, 1):
                for k, cell in enumerate(row, 1):
                    want = k <= n and letters[t - 1] == answers[k - 1]
                    if not isinstance(cell, bool):
                        bad("AnswerKey", f"cell tile {t} slot {k} is not a boolean")
                    elif cell != want:
                        bad("AnswerKey", f"cell tile {t} slot {k} must be {str(want).lower()}")

    # Content: the question must not give the answer away.
    if lines is not None and slot_x is not None:
        words = re.findall(r"[a-z]+", quest.lower())
        for w in answer_words(answers, slot_x):
            if any(q.startswith(w.lower()) for q in words):
                bad("QuestWord", f"question contains the answer word {w}")

    return "".join(answers)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    levels = root / "levels" if (root / "levels").is_dir() else root
    files = sorted(levels.glob("*.json"), key=lambda p: (len(p.stem), p.stem))
    problems = []
    seen = {}
    for path in files:
        rel = path.relative_to(levels.parent)
        try:
            rec = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError) as err:
            problems.append(f"{rel}: (file): not readable JSON ({err})")
            continue
        answer = check_record(rel, rec, problems)
        if answer is not None:
            if answer in seen:
                problems.append(f"{rel}: Answers: same answer as {seen[answer]}")
            seen[answer] = rel
    missing = sorted(set(PINNED) - {int(p.stem[4:]) for p in files if p.stem[4:].isdigit()})
    for num in missing:
        problems.append(f"levels/game{num}.json: (file): missing")
    for line in problems:
        print(line)
    print(f"{len(files)} record(s), {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

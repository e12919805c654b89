#!/usr/bin/env python3
"""Authoring aid: the content checks of the level records in levels/*.json.

Run from anywhere: python3 tools/check_records.py [levels-dir]
Prints one line per problem ("file: field: rule") and exits 1 if any is found.

The rules every record obeys (fields, templates, slot rows, hint orders, key tables, sizes,
where the chain leads, how the question fits the screen) belong to the game's own loader:
run `galdren-quiz --check-levels` first. This script knows none of them; it only checks what a
program can tell about the content: the facts pinned for the given levels, answers that repeat,
decoys that repeat, and questions that give their answer away. A record it cannot read as the
loader would is left to the loader. Standard library only.
"""

import json
import re
import sys
from pathlib import Path

# Pinned levels. Each entry: form, template, the answer's word lengths (where the slot row's
# word gap falls), question lines, right tiles of each slot (1-based tile numbers), tiles that
# share one decoy letter, tiles that carry a spare copy of an answer letter (the pair of
# interchangeable carriers, one of which is surplus). A level missing here gets the generic
# checks only.
PINNED = {
    # Six letters, inline key.
    1: ("InlineKey", "Tmpl6", [6], 5, [[4], [14], [5], [6], [10], [13]], [], []),
    2: ("InlineKey", "Tmpl6", [6], 3, [[10], [3], [13], [6], [1], [8]], [], []),
    11: ("InlineKey", "Tmpl6", [6], 2, [[3], [8], [4], [7], [6], [12]], [], []),
    14: ("InlineKey", "Tmpl6", [6], 2, [[4], [7, 9], [5], [3], [7, 9], [2]], [], []),
    16: ("InlineKey", "Tmpl6", [6], 4, [[5], [9], [4, 10], [4, 10], [8], [6]], [], []),
    17: ("InlineKey", "Tmpl6", [6], 3, [[12], [5], [2], [9], [14], [4]], [], []),
    # Six letters, key table.
    155: ("KeyTable", "Tmpl6", [6], 2, [[7], [12], [8, 11], [8, 11], [10], [13]], [1, 5], []),
    166: ("KeyTable", "Tmpl6", [6], 5, [[1], [8], [2, 11], [2, 11], [5], [3]], [], []),
    168: ("KeyTable", "Tmpl6", [6], 3, [[5], [3, 14], [4], [3, 14], [8], [1]], [], []),
    169: ("KeyTable", "Tmpl6", [6], 5, [[6], [2, 11], [13], [2, 11], [3], [9]], [], []),
    # Three and four letters.
    138: ("InlineKey", "Tmpl3", [3], 2, [[8], [14], [11]], [], []),
    119: ("InlineKey", "Tmpl4", [4], 2, [[8], [10], [9], [6]], [], []),
    126: ("InlineKey", "Tmpl4", [4], 4, [[4], [12], [5], [7]], [], []),
    140: ("InlineKey", "Tmpl4", [4], 3, [[8], [6, 11], [9], [6, 11]], [], []),
    141: ("InlineKey", "Tmpl4", [4], 3, [[7], [8, 14], [8, 14], [11]], [4, 10], []),
    150: ("InlineKey", "Tmpl4", [4], 3, [[8], [6], [7], [12]], [], []),
    151: ("InlineKey", "Tmpl4", [4], 3, [[5], [7], [6], [4]], [], []),
    # Five letters.
    12: ("InlineKey", "Tmpl5", [5], 3, [[9], [11], [4], [1], [8]], [], []),
    104: ("InlineKey", "Tmpl5", [5], 5, [[10], [9], [11], [13], [8]], [], []),
    133: ("InlineKey", "Tmpl5", [5], 3, [[7], [5], [4], [8, 13], [8, 13]], [], []),
    137: ("InlineKey", "Tmpl5", [5], 3, [[8], [3, 12], [5], [3, 12], [2]], [], []),
    149: ("InlineKey", "Tmpl5", [5], 3, [[9, 13], [11], [8], [10], [9, 13]], [], []),
    158: ("KeyTable", "Tmpl5", [5], 2, [[4, 8], [6], [4, 8], [3], [5]], [], []),
    159: ("KeyTable", "Tmpl5", [5], 3, [[11], [9, 12], [13], [8], [9, 12]], [], []),
    161: ("KeyTable", "Tmpl5", [5], 2, [[8], [9], [11], [6], [7]], [], []),
    165: ("KeyTable", "Tmpl5", [5], 6, [[3], [1, 6], [7], [5], [4]], [], [1, 6]),
    # Seven letters.
    10: ("InlineKey", "Tmpl7", [7], 3, [[2], [8], [3, 5], [10], [13], [6], [3, 5]], [], []),
    13: ("InlineKey", "Tmpl7", [7], 3, [[11], [4, 9], [14], [2], [7], [4, 9], [12]], [], []),
    15: ("InlineKey", "Tmpl7", [7], 3, [[5, 10], [13], [1], [8], [3], [12], [5, 10]], [], []),
    124: ("InlineKey", "Tmpl7", [7], 3, [[7], [12], [2], [9], [4], [14], [10]], [], []),
    139: ("InlineKey", "Tmpl7", [3, 4], 3, [[3], [13], [6], [9], [1], [11], [5]], [], []),
    157: ("KeyTable", "Tmpl7", [7], 4, [[8], [3], [12], [6], [14], [1], [10]], [5, 11], []),
    160: ("KeyTable", "Tmpl7", [7], 3, [[4], [13], [1, 10], [1, 10], [7], [12], [2]], [], []),
    163: ("KeyTable", "Tmpl7", [7], 2, [[12], [2], [9], [5], [14], [3, 8], [3, 8]], [], []),
    # Eight letters.
    106: ("InlineKey", "Tmpl8", [8], 4,
          [[4, 11], [7, 13], [2], [4, 11], [9], [7, 13], [1, 14], [1, 14]], [], []),
    116: ("InlineKey", "Tmpl8", [8], 2,
          [[6], [11], [3], [8, 13], [1], [10], [5], [8, 13]], [], []),
    # Six letters, more levels (one word, or two words of three).
    100: ("InlineKey", "Tmpl6", [6], 3, [[7], [8], [10], [9], [11], [6]], [], []),
    101: ("InlineKey", "Tmpl6", [6], 6, [[7], [10], [8], [5], [9], [6]], [], []),
    108: ("InlineKey", "Tmpl6", [6], 2, [[11], [4], [12], [13], [5], [6]], [], []),
    112: ("InlineKey", "Tmpl6", [3, 3], 3, [[9], [8], [4, 12], [5], [11], [4, 12]], [1, 7], []),
    114: ("InlineKey", "Tmpl6", [6], 2, [[11], [12], [10], [9], [13], [14]], [], []),
    125: ("InlineKey", "Tmpl6", [6], 2, [[7], [8], [3, 13], [3, 13], [9], [11]], [], []),
    129: ("InlineKey", "Tmpl6", [6], 5, [[9], [12], [10], [13], [8], [11]], [], []),
    148: ("InlineKey", "Tmpl6", [3, 3], 2, [[2], [5], [3, 13], [3, 13], [4], [1]], [], []),
    # Nine letters with a word gap.
    102: ("InlineKey", "Tmpl9Gap", [5, 4], 3,
          [[4], [7], [1], [5, 14], [6, 8], [3], [9], [5, 14], [6, 8]], [], []),
    103: ("InlineKey", "Tmpl9Gap", [3, 6], 2,
          [[5, 14], [4, 9], [1], [5, 14], [4, 9], [6, 8], [6, 8], [7], [2]], [], []),
    118: ("InlineKey", "Tmpl9Gap", [5, 4], 3,
          [[9, 12], [8, 13], [7], [9, 12], [8, 13], [6], [3], [5], [10]], [], []),
    121: ("InlineKey", "Tmpl9Gap", [4, 5], 2,
          [[5], [7], [8, 14], [4], [6], [8, 14], [1], [11], [13]], [], []),
    127: ("InlineKey", "Tmpl9Gap", [4, 5], 2,
          [[7], [6], [5, 9], [8], [3], [5, 9], [2], [4], [1]], [], []),
    128: ("InlineKey", "Tmpl9Gap", [5, 4], 2,
          [[7], [4], [6, 14], [5], [3, 8], [3, 8], [11], [6, 14], [10]], [], []),
    # Nine letters in one row.
    111: ("InlineKey", "Tmpl9Flat", [9], 3,
          [[6, 8, 14], [4], [5], [6, 8, 14], [10], [3], [7], [2], [6, 8, 14]], [], []),
    152: ("InlineKey", "Tmpl9Flat", [9], 3,
          [[5, 9], [4], [7], [6, 12], [3], [5, 9], [6, 12], [1], [8]], [], []),
    156: ("KeyTable", "Tmpl9Flat", [9], 4,
          [[4], [2, 7], [1, 10], [6], [5], [3, 8], [2, 7], [3, 8], [1, 10]], [], []),
    164: ("KeyTable", "Tmpl9Flat", [9], 6,
          [[7], [8], [9, 14], [12], [10], [6], [9, 14], [5], [4]], [], []),
    # Ten letters.
    109: ("InlineKey", "Tmpl10", [5, 5], 2,
          [[3, 11], [4, 8], [1], [2], [4, 8], [10], [12], [3, 11], [9], [7]], [], []),
    143: ("InlineKey", "Tmpl10", [5, 5], 3,
          [[2, 10, 12], [4, 9, 14], [5], [2, 10, 12], [4, 9, 14], [6], [7], [8], [4, 9, 14],
           [2, 10, 12]], [], []),
    144: ("InlineKey", "Tmpl10", [4, 6], 2,
          [[3, 6, 14], [9], [1], [12], [4], [10], [3, 6, 14], [3, 6, 14], [7], [11]], [], []),
    110: ("InlineKey", "Tmpl10", [6, 4], 2,
          [[3], [5], [2, 6], [2, 6], [4, 13], [7], [10], [4, 13], [9], [8]], [1, 12], []),
    117: ("InlineKey", "Tmpl10", [6, 4], 4,
          [[10], [7], [6, 8], [6, 8], [11], [9, 12], [3], [9, 12], [4], [1]], [], []),
    147: ("InlineKey", "Tmpl10", [6, 4], 3,
          [[5], [8], [6, 10], [7], [3], [9, 12, 14], [2], [6, 10], [9, 12, 14],
           [9, 12, 14]], [4, 11], []),
    130: ("InlineKey", "Tmpl10", [10], 3,
          [[6], [4], [5, 9, 13], [5, 9, 13], [11], [10], [5, 9, 13], [14], [12], [7]], [], []),
    132: ("InlineKey", "Tmpl10", [10], 5,
          [[4, 7, 8, 12], [1], [5], [4, 7, 8, 12], [11], [9], [4, 7, 8, 12], [6], [3],
           [4, 7, 8, 12]], [], []),
    135: ("InlineKey", "Tmpl10", [10], 3,
          [[4], [9], [3], [11, 14], [12], [10], [8], [11, 14], [6], [7]], [], []),
    136: ("InlineKey", "Tmpl10", [10], 2,
          [[8, 12], [5, 14], [2], [3], [4], [9], [10], [5, 14], [8, 12], [1]], [], []),
    162: ("KeyTable", "Tmpl10", [7, 3], 3,
          [[2, 6, 12], [13], [4], [2, 6, 12], [8], [5, 11], [14], [2, 6, 12], [5, 11],
           [9]], [], []),
    # Eleven letters.
    105: ("InlineKey", "Tmpl11", [6, 5], 2,
          [[3], [4], [8], [5, 9], [1, 7], [6], [10], [5, 9], [1, 7], [11], [2]], [], []),
    107: ("InlineKey", "Tmpl11", [6, 5], 4,
          [[1], [10], [2, 12], [2, 12], [4], [3], [9], [6, 8], [6, 8], [7], [5]], [], []),
    123: ("InlineKey", "Tmpl11", [5, 6], 2,
          [[5, 9], [3, 13], [2, 11], [5, 9], [4, 12], [2, 11], [4, 12], [6], [1], [8],
           [3, 13]], [], []),
    131: ("InlineKey", "Tmpl11", [6, 5], 2,
          [[7], [9], [3, 8], [3, 8], [5, 11], [10], [1], [6], [5, 11], [2], [4]], [], []),
    134: ("InlineKey", "Tmpl11", [6, 5], 3,
          [[9], [3], [10], [6], [8], [4], [5], [11], [2], [7], [13]], [], []),
    154: ("KeyTable", "Tmpl11", [5, 6], 2,
          [[6], [3], [10, 14], [8], [2], [9], [4], [10, 14], [7], [5], [11]], [], []),
    # Twelve letters.
    120: ("InlineKey", "Tmpl12", [6, 6], 3,
          [[5, 13], [8, 11], [4], [10], [5, 13], [6], [8, 11], [3, 9], [12], [7], [3, 9],
           [2]], [], []),
    122: ("InlineKey", "Tmpl12", [8, 4], 2,
          [[3], [4, 10], [4, 10], [2, 13], [6], [5, 11, 14], [5, 11, 14], [2, 13], [7],
           [5, 11, 14], [8], [9]], [], []),
    142: ("InlineKey", "Tmpl12", [6, 6], 2,
          [[9], [5], [10, 13], [3, 8], [12], [4], [14], [6], [10, 13], [11], [7], [3, 8]], [], []),
    145: ("InlineKey", "Tmpl12", [6, 6], 3,
          [[4], [5, 8, 14], [5, 8, 14], [10], [2], [11], [6], [9], [3, 7], [3, 7], [5, 8, 14],
           [12]], [], []),
    146: ("InlineKey", "Tmpl12", [6, 6], 3,
          [[8], [6], [7], [3], [4, 9], [1, 5, 12], [11], [1, 5, 12], [13], [10], [4, 9],
           [1, 5, 12]], [], []),
    153: ("InlineKey", "Tmpl12", [6, 6], 3,
          [[2], [3, 12], [7, 11], [4], [6], [5], [1], [3, 12], [10], [7, 11], [8], [9]], [], []),
    167: ("KeyTable", "Tmpl12", [7, 5], 4,
          [[5], [13], [11], [1], [3], [4, 8], [2], [9], [10], [6], [4, 8], [7]], [], []),
    # Thirteen letters.
    113: ("InlineKey", "Tmpl13", [8, 5], 3,
          [[5], [4], [6], [8], [1], [3, 11, 13], [10, 12], [2], [10, 12], [3, 11, 13], [3, 11, 13],
           [9], [7]], [], []),
    115: ("InlineKey", "Tmpl13", [8, 5], 3,
          [[7], [8, 10, 12, 14], [8, 10, 12, 14], [4, 13], [5], [6, 9], [6, 9], [4, 13], [3, 11],
           [8, 10, 12, 14], [8, 10, 12, 14], [2], [3, 11]], [], []),
}

# Templates with two hint orders: the slot whose letter the first hint shows, for the levels
# whose order is fixed.
PINNED_FIRST_HINT = {111: 7, 152: 6, 156: 6, 164: 6}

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


def readable(rec):
    """Whether the content checks can read the record (the loader tells everything else)."""
    def letters(v, n=None):
        return (isinstance(v, list) and (n is None or len(v) == n)
                and all(isinstance(x, str) and len(x) == 1 and "A" <= x <= "Z" for x in v))
    return (isinstance(rec, dict) and isinstance(rec.get("LevelNum"), int)
            and letters(rec.get("Letters"), 14) and letters(rec.get("Answers"))
            and isinstance(rec.get("QuestWord"), str)
            and isinstance(rec.get("SlotX"), list) and len(rec["SlotX"]) == len(rec["Answers"])
            and all(isinstance(x, (int, float)) for x in rec["SlotX"]))


def check_pool(letters, answers, pinned, bad):
    """No spare answer letter unless the level's pin says so; no decoy letter on more than two
    tiles, and on a pinned level each decoy on one tile but the pinned pair."""
    shared = pinned[5] if pinned else []
    spare = pinned[6] if pinned else []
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
    crowded = sorted({c for c in decoy_letters if decoy_letters.count(c) > 2})
    if crowded:
        bad("Letters", f"decoy letters {crowded} stand on more than two tiles")
    if shared:
        pair = {letters[t - 1] for t in shared}
        tiles_of = [t for t, c in decoys if c in repeated]
        if len(pair) != 1 or pair & set(answers) or sorted(tiles_of) != sorted(shared):
            bad("Letters", f"exactly tiles {shared} must share one non-answer letter")
    elif pinned and repeated and not crowded:
        bad("Letters", f"decoy letters {repeated} repeat")


def check_pinned(num, rec, words, lines, pinned, bad):
    p_form, p_tmpl, p_words, p_lines, p_right = pinned[:5]
    letters, answers = rec["Letters"], rec["Answers"]
    if rec.get("form") != p_form:
        bad("form", f"must be {p_form}")
    if rec.get("template") != p_tmpl:
        bad("template", f"must be {p_tmpl}")
    if [len(w) for w in words] != p_words:
        bad("SlotX", f"the word gap must split the answer into words of {p_words} letters")
    if len(lines) != p_lines:
        bad("QuestWord", f"must have {p_lines} lines")
    right = [[t for t in range(1, 15) if letters[t - 1] == a] for a in answers]
    if right != p_right:
        bad("Letters", f"right tiles by slot are {right}, must be {p_right}")
    first = PINNED_FIRST_HINT.get(num)
    order = rec.get("HintOrder")
    if first is not None and not (isinstance(order, list) and order[:1] == [first]):
        bad("HintOrder", f"the first hint must show slot {first}")


def check_record(path, rec, problems):
    def bad(field, rule):
        problems.append(f"{path}: {field}: {rule}")

    if not readable(rec):
        return None
    num = rec["LevelNum"]
    letters, answers, quest = rec["Letters"], rec["Answers"], rec["QuestWord"]
    lines = quest.split("\n")
    words = answer_words(answers, rec["SlotX"])
    pinned = PINNED.get(num)

    check_question_form(num, quest, lines, bad)
    check_pool(letters, answers, pinned, bad)
    if pinned:
        check_pinned(num, rec, words, lines, pinned, bad)

    # The question must not give the answer away.
    said = re.findall(r"[a-z]+", quest.lower())
    for w in words:
        if any(q.startswith(w.lower()) for q in said):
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
        except (OSError, ValueError):
            continue  # the loader tells what is wrong with the file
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

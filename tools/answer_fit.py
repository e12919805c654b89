#!/usr/bin/env python3
"""Authoring aid: every phrase of dictionary words that could replace a level's answer.

Run: python3 tools/answer_fit.py LEVEL [--words FILE] [--levels DIR] [--must WORD ...]
Prints one phrase a line, then how many were found.

A level's tiles are right in a slot exactly when they carry that slot's letter, so what a record
fixes is not its letters but their pattern: where the row splits into words, which slots hold
the same letter (and so share their right tiles), and which decoys carry one letter between them.
A new answer keeps the record as it is when its words have the same lengths and its letters
repeat in exactly the same slots; the tiles then take the new letters one for one
(`--letters` prints the pool that results for a chosen phrase). Standard library only; the word
list is any file of one word a line (Debian's wbritish or wamerican gives /usr/share/dict/words).
"""

import argparse
import json
import sys
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def word_lengths(record):
    """The answer's word lengths, read from the slot row as the game draws it: a word gap is a
    step wider than the row's usual one."""
    xs = record["SlotX"]
    step = min(b - a for a, b in zip(xs, xs[1:]))
    lengths = [1]
    for a, b in zip(xs, xs[1:]):
        if b - a > 1.5 * step:
            lengths.append(1)
        else:
            lengths[-1] += 1
    return lengths


def pattern(text):
    """Each position as the index of the first position holding the same letter."""
    first = {}
    return tuple(first.setdefault(c, i) for i, c in enumerate(text))


def read_words(path):
    words = defaultdict(set)
    for line in Path(path).read_text(encoding="utf-8", errors="ignore").split():
        # Names (capitalised) and forms with apostrophes or accents are not answers.
        if line.isascii() and line.isalpha() and line.islower():
            words[len(line)].add(line.upper())
    return words


def phrases(answer, lengths, words):
    """Every run of words with the given lengths whose letters repeat exactly as the answer's."""
    want = pattern(answer)
    found = [""]
    at = 0
    for n in lengths:
        grown = []
        # Index this word's candidates by their own pattern, which the answer fixes.
        own = pattern(answer[at : at + n])
        candidates = [w for w in words[n] if pattern(w) == own]
        for head in found:
            for w in candidates:
                joined = head + w
                if pattern(joined) == want[: at + n]:
                    grown.append(joined)
        found = grown
        at += n
    return sorted(found)


def split(text, lengths):
    out, at = [], 0
    for n in lengths:
        out.append(text[at : at + n])
        at += n
    return " ".join(out)


def new_letters(record, phrase):
    """The pool with each answer letter replaced by the phrase's letter in the same slots, and
    the decoys moved off any letter the phrase now uses, keeping which decoys match."""
    old = record["Answers"] if isinstance(record["Answers"], str) else "".join(record["Answers"])
    swap = dict(zip(old, phrase))
    decoys = [c for c in dict.fromkeys(record["Letters"]) if c not in swap]
    free = [c for c in "SLTHMDPBGKWYFUAOEIRNCVXZJQ" if c not in phrase]
    for c in decoys:
        swap[c] = c if c not in phrase else None
    spare = [c for c in free if c not in swap.values()]
    for c in decoys:
        if swap[c] is None:
            swap[c] = spare.pop(0)
    return [swap[c] for c in record["Letters"]]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("level", type=int)
    ap.add_argument("--words", default="/usr/share/dict/words")
    ap.add_argument("--levels", default=str(ROOT / "levels"))
    ap.add_argument("--must", nargs="*", default=[], help="keep phrases holding any of these words")
    ap.add_argument("--letters", help="print the pool for this phrase instead of searching")
    args = ap.parse_args()

    record = json.loads((Path(args.levels) / f"game{args.level}.json").read_text())
    answer = record["Answers"] if isinstance(record["Answers"], str) else "".join(record["Answers"])
    lengths = word_lengths(record)
    if args.letters:
        phrase = args.letters.replace(" ", "").upper()
        if pattern(phrase) != pattern(answer) or len(phrase) != len(answer):
            sys.exit(f"{args.letters}: its letters do not repeat as {split(answer, lengths)}'s do")
        print(json.dumps(new_letters(record, phrase)))
        return
    found = phrases(answer, lengths, read_words(args.words))
    must = {m.upper() for m in args.must}
    shown = 0
    for p in found:
        text = split(p, lengths)
        if must and not must & set(text.split()):
            continue
        print(text)
        shown += 1
    print(f"# level {args.level}: {split(answer, lengths)}, word lengths {lengths}, "
          f"{len(found)} phrases fit, {shown} shown", file=sys.stderr)


if __name__ == "__main__":
    main()

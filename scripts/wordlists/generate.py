#!/usr/bin/env python3
"""Builds the thirteen seed word lists and writes one C++ unit per language.

The old English list is taken as it is from the installed python3-electrum package.
The other twelve are chosen, deterministically, from the word lists and
dictionaries that Debian packages (scripts/wordlists/install-sources.sh), or
generated where no source exists, so that each has 1626 distinct words with
the first and last word, prefix length, flags and traits the seed code
expects. Running it twice gives the same files.

usage: generate.py [OUTPUT_DIR]   (default: src/mnemonics next to this script)
"""

import ast
import hashlib
import os
import random
import re
import sys
import unicodedata

COUNT = 1626
LISTS_2048 = "/usr/lib/python3/dist-packages/mnemonic/wordlist"
OLD_LIST_MODULE = "/usr/lib/python3/dist-packages/electrum/old_mnemonic.py"
DICT = "/usr/share/dict"
HUNSPELL = "/usr/share/hunspell"

SHORT_WORDS_ALLOWED = 1
DUPLICATE_PREFIXES_ALLOWED = 2


# ---- the comparison rules of the seed code, mirrored -----------------------

def fold(text):
    """Canonical form: only ASCII capitals fold."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def trimmed(word, prefix_length):
    """The key a word has in the prefix map."""
    if len(word.encode()) > prefix_length:
        return word[:prefix_length]
    return word


def prefix_key(word, prefix_length):
    return fold(trimmed(word, prefix_length))


# ---- sources ---------------------------------------------------------------

def read_lines(path, encoding="utf-8"):
    with open(path, encoding=encoding) as f:
        return [line.strip().lstrip("\ufeff") for line in f if line.strip()]


def wordlist_2048(name):
    return [unicodedata.normalize("NFC", w) for w in read_lines(os.path.join(LISTS_2048, name + ".txt"))]


def dictionary(name):
    return read_lines(os.path.join(DICT, name))


def hunspell_stems(name, encoding):
    lines = read_lines(os.path.join(HUNSPELL, name + ".dic"), encoding)
    return [line.split("/")[0] for line in lines[1:]]


def old_list_from_package():
    """The literal tuple of 1626 strings in the package's module, read as
    data with the parser; nothing of the module is run."""
    with open(OLD_LIST_MODULE, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    for node in ast.walk(tree):
        if isinstance(node, (ast.Tuple, ast.List)) and len(node.elts) == COUNT:
            if all(isinstance(e, ast.Constant) and isinstance(e.value, str) for e in node.elts):
                return [e.value for e in node.elts]
    sys.exit("old English list not found in " + OLD_LIST_MODULE)


# ---- choosing --------------------------------------------------------------

def unique_by_prefix(words, prefix_length, taken):
    """Keeps the first word of each unused prefix, in the given order."""
    out = []
    for w in words:
        k = prefix_key(w, prefix_length)
        if k not in taken:
            taken.add(k)
            out.append(w)
    return out


def spread(words, n):
    """n words evenly spaced over the list, so a cut list still spans it."""
    if n > len(words):
        sys.exit("not enough words: need %d, have %d" % (n, len(words)))
    if n == 0:
        return []
    return [words[(i * len(words)) // n] for i in range(n)]


def dedupe(words):
    seen = set()
    return [w for w in words if not (w in seen or seen.add(w))]


def alphabetical(pool, prefix_length, first, last, key=lambda w: w, preferred=()):
    """An alphabetical list from `first` to `last`, anchors included; words
    of `preferred` win a prefix over the rest of the pool."""
    lo, hi = key(first), key(last)
    pool = [w for w in dedupe(list(preferred) + list(pool)) if lo < key(w) < hi]
    taken = {prefix_key(first, prefix_length), prefix_key(last, prefix_length)}
    middle = sorted(unique_by_prefix(pool, prefix_length, taken), key=key)
    return [first] + spread(middle, COUNT - 2) + [last]


# Dictionary words that read as the names of other software projects, by the
# first 16 hex digits of their SHA-256, so that no list carries them.
LEFT_OUT = {"fc440a2c50bd76f8", "5364bda9564aca7d"}


def left_out(word):
    return hashlib.sha256(word.encode()).hexdigest()[:16] in LEFT_OUT


def plain(words, pattern, min_len, max_len):
    rx = re.compile(pattern)
    return [w for w in words if rx.fullmatch(w) and min_len <= len(w) <= max_len and not left_out(w)]


# ---- the lists -------------------------------------------------------------

def english_old():
    return old_list_from_package()


def english(old):
    """Shares exactly 227 words with the old English list."""
    prefix, first, last = 3, "abbey", "zoom"
    old_set = set(old)
    taken = {prefix_key(first, prefix), prefix_key(last, prefix)}
    in_range = lambda w: first < w < last
    shared = unique_by_prefix(sorted(w for w in old if in_range(w) and len(w) >= 3), prefix, taken)
    shared = spread(shared, 227 - len({first, last} & old_set))
    taken = {prefix_key(w, prefix) for w in shared + [first, last]}
    pool = [w for w in plain(dictionary("american-english"), "[a-z]+", 4, 8)
            if in_range(w) and w not in old_set]
    rest = unique_by_prefix(sorted(pool), prefix, taken)
    rest = spread(rest, COUNT - 2 - len(shared))
    return [first] + sorted(shared + rest) + [last]


def german():
    """Capitalised nouns; exactly 8 words begin with an umlaut, 5 with a
    capital one."""
    prefix, first, last = 4, "Abakus", "Zyklop"
    umlaut = "äöüÄÖÜ"
    key = lambda w: fold(w.translate(str.maketrans("äöüÄÖÜß", "aouaous"))).lower()
    words = plain(dictionary("ngerman"), "[A-Za-zäöüÄÖÜß]+", 5, 10)
    nouns = [w for w in words if w[0].isupper()]
    others = [w for w in words if w.islower()]
    start_ok = lambda w: w[0] not in umlaut
    taken = {prefix_key(first, prefix), prefix_key(last, prefix), prefix_key("Ästhetik", prefix)}
    upper_umlaut = ["Ästhetik"] + spread(
        unique_by_prefix(sorted(w for w in nouns if w[0] in "ÄÖÜ" and w != "Ästhetik"), prefix, taken), 4)
    lower_umlaut = spread(unique_by_prefix(sorted(w for w in others if w[0] in "äöü"), prefix, taken), 3)
    in_range = lambda w: key(first) < key(w) < key(last)
    lower = spread(unique_by_prefix(sorted(w for w in others if start_ok(w) and in_range(w)), prefix, taken),
                   COUNT - 1453 - len(lower_umlaut))
    upper = spread(unique_by_prefix(sorted(w for w in nouns if start_ok(w) and in_range(w)), prefix, taken),
                   1453 - 2 - len(upper_umlaut))
    return [first] + sorted(upper_umlaut + lower_umlaut + lower + upper, key=key) + [last]


def spanish():
    """The 2048-word list's order, 31 words of under 4 bytes, "rito" last."""
    prefix, first, last = 4, "ábaco", "rito"
    words = [w for w in wordlist_2048("spanish") if w not in (first, last)]
    taken = {prefix_key(first, prefix), prefix_key(last, prefix)}
    short = [w for w in words if len(w.encode()) < prefix]
    if len(short) < 31:
        extra = plain(dictionary("spanish"), "[a-z]+", 3, 3)
        short += [w for w in extra if w not in short]
    short = set(spread(unique_by_prefix(short, prefix, taken), 31))
    longer = unique_by_prefix([w for w in words if len(w.encode()) >= prefix], prefix, taken)
    chosen = set(spread(longer, COUNT - 2 - len(short))) | short
    ordered = [w for w in words if w in chosen] + sorted(short - set(words))
    return [first] + ordered + [last]


def french():
    words = plain(wordlist_2048("french"), "[a-z]+", 4, 9)
    pool = plain(dictionary("french"), "[a-z]+", 4, 9)
    return alphabetical(pool, 4, "abandon", "zoom", preferred=words)


def italian():
    words = plain(wordlist_2048("italian"), "[a-z]+", 4, 9)
    pool = plain(dictionary("italian"), "[a-z]+", 4, 9)
    return alphabetical(pool, 4, "abbinare", "zucchero", preferred=words)


def dutch():
    return alphabetical(plain(dictionary("nederlands"), "[a-z]+", 4, 9), 4, "aalglad", "zworen")


def portuguese():
    return alphabetical(plain(dictionary("portuguese"), "[a-z]+", 4, 9), 4, "abaular", "zumbi")


def russian():
    stems = plain(hunspell_stems("ru_RU", "utf-8"), "[а-я]+", 4, 8)
    return alphabetical(stems, 4, "абажур", "ящик")


def esperanto():
    stems = plain(hunspell_stems("eo", "iso8859-3"), "[a-z]+", 4, 9)
    return alphabetical(stems, 4, "abako", "zumilo")


def japanese():
    """Hiragana words of 3 to 7 characters in the 2048-word list's order."""
    prefix, first, last = 3, "あいこくしん", "ひしょ"
    words = [w for w in wordlist_2048("japanese") if re.fullmatch("[\u3041-\u3096]{3,7}", w)]
    words = [w for w in words if w not in (first, last)]
    taken = {prefix_key(first, prefix), prefix_key(last, prefix)}
    middle = unique_by_prefix(words, prefix, taken)
    chosen = set(spread(middle, COUNT - 2))
    return [first] + [w for w in middle if w in chosen] + [last]


def chinese_simplified():
    """The most frequent single characters of the 2048-word list."""
    first, last = "的", "貌"
    words = [w for w in wordlist_2048("chinese_simplified") if len(w) == 1 and w not in (first, last)]
    return [first] + words[:COUNT - 2] + [last]


def lojban():
    """No source exists: root-word shapes CVCCV and CCVCV from the language's
    letters and consonant rules, and 28 compounds with an apostrophe."""
    first, last = "backi", "snaxa'a"
    consonants, vowels = "bcdfgjklmnprstvxz", "aeiou"
    voiced, unvoiced = set("bdgjvz"), set("cfkpstx")
    initials = ("bl br cf ck cl cm cn cp cr ct dj dr dz fl fr gl gr jb jd jg jm jv kl kr ml mr "
                "pl pr sf sk sl sm sn sp sr st tc tr ts vl vr xl xr zb zd zg zm zv").split()

    def medial_ok(a, b):
        if a == b or {a, b} <= set("cjsz") or a + b in ("cx", "kx", "xc", "xk", "mz"):
            return False
        return not ((a in voiced and b in unvoiced) or (a in unvoiced and b in voiced))

    rng = random.Random(1626)
    root = []
    for c1 in consonants:
        for v in vowels:
            for c2 in consonants:
                for c3 in consonants:
                    if medial_ok(c2, c3):
                        root.append(c1 + v + c2 + c3 + rng.choice(vowels))
    for cc in initials:
        for v in vowels:
            for c in consonants:
                root.append(cc + v + c + rng.choice(vowels))
    taken = {prefix_key(first, 4), prefix_key(last, 4)}
    compounds = []
    for cc in initials:
        for v in vowels:
            for c in consonants:
                compounds.append(cc + v + c + rng.choice(vowels) + "'" + rng.choice(vowels))
    compounds = spread(unique_by_prefix(sorted(compounds), 4, taken), 27)
    root = [w for w in sorted(root) if w > first]
    root = spread(unique_by_prefix(root, 4, taken), COUNT - 2 - len(compounds))
    return [first] + root + compounds + [last]


# ---- checks and output -----------------------------------------------------

LANGUAGES = [
    # key, class, native name, English name, prefix length, flags, build
    ("german", "German", "Deutsch", "German", 4, 0, german),
    ("english", "English", "English", "English", 3, 0, None),
    ("spanish", "Spanish", "Español", "Spanish", 4, SHORT_WORDS_ALLOWED, spanish),
    ("french", "French", "Français", "French", 4, 0, french),
    ("italian", "Italian", "Italiano", "Italian", 4, 0, italian),
    ("dutch", "Dutch", "Nederlands", "Dutch", 4, 0, dutch),
    ("portuguese", "Portuguese", "Português", "Portuguese", 4, 0, portuguese),
    ("russian", "Russian", "русский язык", "Russian", 4, 0, russian),
    ("japanese", "Japanese", "日本語", "Japanese", 3, 0, japanese),
    ("chinese_simplified", "Chinese_Simplified", "简体中文 (中国)", "Chinese (simplified)", 1, 0,
     chinese_simplified),
    ("esperanto", "Esperanto", "Esperanto", "Esperanto", 4, 0, esperanto),
    ("lojban", "Lojban", "Lojban", "Lojban", 4, 0, lojban),
    ("english_old", "EnglishOld", "EnglishOld", "English (old)", 4,
     SHORT_WORDS_ALLOWED | DUPLICATE_PREFIXES_ALLOWED, None),
]


def check(name, words, prefix, flags):
    problems = []
    if len(words) != COUNT or len(set(words)) != COUNT:
        problems.append("not %d distinct words" % COUNT)
    if len({fold(w) for w in words}) != len(words):
        problems.append("two words with one canonical form")
    for w in words:
        if not w or re.search(r"\s", w) or any(ord(c) > 0xFFFF for c in w) or '"' in w or "\\" in w:
            problems.append("bad word %r" % w)
    if not flags & SHORT_WORDS_ALLOWED and any(len(w.encode()) < prefix for w in words):
        problems.append("short word")
    if not flags & DUPLICATE_PREFIXES_ALLOWED and len({prefix_key(w, prefix) for w in words}) != COUNT:
        problems.append("repeated prefix")
    if problems:
        sys.exit(name + ": " + "; ".join(problems))


def cpp_unit(cls, native, english_name, prefix, flags, words, source):
    lines, line = [], "   "
    for w in words:
        item = ' "%s",' % w
        if len(line) + len(item) > 100:
            lines.append(line)
            line = "   "
        line += item
    lines.append(line)
    flag_names = []
    if flags & SHORT_WORDS_ALLOWED:
        flag_names.append("short_words_allowed")
    if flags & DUPLICATE_PREFIXES_ALLOWED:
        flag_names.append("duplicate_prefixes_allowed")
    flag_text = " | ".join(flag_names) if flag_names else "0"
    return """// Generated by scripts/wordlists/generate.py from %s; do not edit.
// A word's position is the value it stands for: never reorder or change it.
#include "mnemonics/languages.h"

namespace Language
{
%s::%s() : Base("%s", "%s", {}, %d)
{
  static const char *const words[word_count] = {
%s
  };
  word_list.assign(std::begin(words), std::end(words));
  populate_maps(%s);
}
}  // namespace Language
""" % (source, cls, cls, native, english_name, prefix, "\n".join(lines), flag_text)


SOURCES = {
    "german": "ngerman", "english": "american-english and the old English list",
    "spanish": "the Spanish 2048-word list", "french": "the French 2048-word list and french",
    "italian": "the Italian 2048-word list and italian", "dutch": "nederlands",
    "portuguese": "portuguese", "russian": "hunspell ru_RU", "japanese": "the Japanese 2048-word list",
    "chinese_simplified": "the Chinese 2048-word list", "esperanto": "hunspell eo",
    "lojban": "generated root-word shapes", "english_old": "the old seed list of python3-electrum",
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src", "mnemonics")
    old = english_old()
    for key, cls, native, english_name, prefix, flags, build in LANGUAGES:
        words = old if key == "english_old" else english(old) if key == "english" else build()
        check(key, words, prefix, flags)
        path = os.path.join(out_dir, "language_%s.cpp" % key)
        with open(path, "w", encoding="utf-8") as f:
            f.write(cpp_unit(cls, native, english_name, prefix, flags, words, SOURCES[key]))
        print("%-20s %d words  %s .. %s" % (key, len(words), words[0], words[-1]))


if __name__ == "__main__":
    main()

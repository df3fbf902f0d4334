#!/usr/bin/env python3
"""Builds the thirteen seed word lists and writes one C++ unit per language.

The old English list is fixed: it is read back from its checked-in unit and
never rewritten. The other twelve are chosen, deterministically, from the
curated 2048-word lists and the dictionaries that Debian packages
(scripts/wordlists/install-sources.sh), or generated where no source exists,
so that each has 1626 distinct words with the first and last word, prefix
length, flags and traits the seed code expects. Every word passes the
language's exclusion list (exclude/<language>.txt) and, in the Latin scripts,
is neither a roman numeral nor a run of consonants. Where several words share
a prefix, a curated list's word comes first, then the shortest dictionary word
(short words are the everyday ones). Running it twice gives the same files.

usage: generate.py [OUTPUT_DIR]   (default: src/mnemonics next to this script)
"""

import functools
import hashlib
import os
import random
import re
import sys
import unicodedata

COUNT = 1626
LISTS_2048 = "/usr/lib/python3/dist-packages/mnemonic/wordlist"
HERE = os.path.dirname(os.path.abspath(__file__))
OLD_LIST_UNIT = os.path.join(HERE, "..", "..", "src", "mnemonics", "language_english_old.cpp")
EXCLUDE_DIR = os.path.join(HERE, "exclude")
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


def old_list_from_unit():
    """The 1626 quoted words of the checked-in old English unit."""
    with open(OLD_LIST_UNIT, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("words[word_count] = {"):text.index("};")]
    words = re.findall(r'"([^"]*)"', body)
    if len(words) != COUNT:
        sys.exit("old English list not found in " + OLD_LIST_UNIT)
    return words


# ---- what no list may hold -------------------------------------------------

@functools.lru_cache(maxsize=None)
def exclusions(language):
    """Whole words (case-blind), ~roots contained anywhere and ^beginnings."""
    path = os.path.join(EXCLUDE_DIR, language + ".txt")
    words, roots, starts = set(), [], []
    if os.path.exists(path):
        for line in read_lines(path):
            if line.startswith("#"):
                continue
            if line.startswith("~"):
                roots.append(line[1:].lower())
            elif line.startswith("^"):
                starts.append(line[1:].lower())
            else:
                words.add(line.lower())
    return words, roots, starts


ROMAN = re.compile(r"m{0,4}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})")
VOWELS = set("aeiouyàáâãäåèéêëìíîïòóôõöùúûüýÿæœ")


def excluded(language, word):
    words, roots, starts = exclusions(language)
    w = word.lower()
    if w in words or any(r in w for r in roots) or any(w.startswith(b) for b in starts):
        return True
    if re.fullmatch(r"[a-zà-ÿœæß'-]+", w):
        # Roman numerals read as words (xxxi) and abbreviations (tbsp, ttys).
        if len(w) > 1 and ROMAN.fullmatch(w):
            return True
        if not VOWELS & set(w):
            return True
    return False


def keep(language, words):
    return [w for w in words if not excluded(language, w)]


# ---- choosing --------------------------------------------------------------

def shortest_first(words):
    return sorted(words, key=lambda w: (len(w), w))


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


def tiered(tiers, prefix_length, taken, n, key=lambda w: w):
    """n words of unused prefixes: every prefix of the first tier while it has
    no more than needed, then the next tier's, each tier spread evenly over
    the alphabet when it has more. Within a prefix the shortest word wins."""
    chosen = []
    for tier in tiers:
        need = n - len(chosen)
        if need <= 0:
            break
        words = sorted(unique_by_prefix(shortest_first(dedupe(tier)), prefix_length, set(taken)), key=key)
        if len(words) > need:
            words = spread(words, need)
        chosen += words
        taken |= {prefix_key(w, prefix_length) for w in words}
    if len(chosen) != n:
        sys.exit("not enough words: need %d, have %d" % (n, len(chosen)))
    return sorted(chosen, key=key)


def alphabetical(language, pool, prefix_length, first, last, key=lambda w: w, preferred=()):
    """An alphabetical list from `first` to `last`, anchors included; words
    of `preferred` win prefixes over the rest of the pool."""
    lo, hi = key(first), key(last)
    in_range = lambda words: [w for w in keep(language, words) if lo < key(w) < hi]
    taken = {prefix_key(first, prefix_length), prefix_key(last, prefix_length)}
    middle = tiered([in_range(preferred), in_range(pool)], prefix_length, taken, COUNT - 2, key)
    return [first] + middle + [last]


# Dictionary words that read as the names of other software projects, by the
# first 16 hex digits of their SHA-256, so that no list carries them.
LEFT_OUT = {"fc440a2c50bd76f8", "5364bda9564aca7d"}


def left_out(word):
    return hashlib.sha256(word.encode()).hexdigest()[:16] in LEFT_OUT


def plain(words, pattern, min_len, max_len):
    rx = re.compile(pattern)
    return [w for w in words if rx.fullmatch(w) and min_len <= len(w) <= max_len and not left_out(w)]


# ---- the lists -------------------------------------------------------------

def inflected(word, known):
    """A plural, past, -ing or comparative form of another known word: such
    forms (geed, rawer, okays) read oddly in a list of everyday words."""
    stems = []
    for ending, replacements in (("ies", ["y"]), ("es", [""]), ("s", [""]), ("ied", ["y"]), ("ed", ["", "e"]),
                                 ("ing", ["", "e"]), ("ier", ["y"]), ("er", ["", "e"]), ("iest", ["y"]),
                                 ("est", ["", "e"])):
        if word.endswith(ending):
            stem = word[:-len(ending)]
            stems += [stem + r for r in replacements]
            if len(stem) > 2 and stem[-1] == stem[-2] and ending[0] in "ei":
                stems.append(stem[:-1])  # gigged, yakked
    return any(len(stem) >= 2 and stem in known for stem in stems)


def english_old():
    return old_list_from_unit()


def english(old, later):
    """Shares exactly 227 words with the old English list. Decoding tries
    English before the other Latin-script lists and reads a checksummed
    phrase by 3-letter prefixes, so a phrase of another list whose every word
    starts like an English word could pass for English: the list takes the
    prefixes that the later lists use least. Words come from the curated
    2048-word list and the small dictionary's base forms (common words),
    the curated one first among equally rare prefixes."""
    prefix, first, last = 3, "abbey", "zoom"
    weight = {}
    for words in later:
        for w in words:
            k = prefix_key(w, prefix)
            weight[k] = weight.get(k, 0) + 1.0 / len(words)
    rare = lambda w: weight.get(prefix_key(w, prefix), 0.0)
    old_set = set(old)
    taken = {prefix_key(first, prefix), prefix_key(last, prefix)}
    in_range = lambda w: first < w < last
    shared = unique_by_prefix(sorted(keep("english", [w for w in old if in_range(w) and len(w) >= 3]),
                                     key=lambda w: (rare(w), w)), prefix, taken)
    shared = shared[:227 - len({first, last} & old_set)]
    taken = {prefix_key(w, prefix) for w in shared + [first, last]}
    fresh = lambda words: [w for w in keep("english", words) if in_range(w) and w not in old_set]
    small = fresh(plain(dictionary("american-english-small"), "[a-z]+", 4, 8))
    known = set(dictionary("american-english-small"))
    base = [w for w in small if not inflected(w, known)]
    tiers = [fresh(plain(wordlist_2048("english"), "[a-z]+", 4, 8)), base]
    best = {}
    for rank, tier in enumerate(tiers):
        for w in shortest_first(tier):
            k = prefix_key(w, prefix)
            if k not in taken and k not in best:
                best[k] = (rank, w)
    # Weights in steps of half a percent of a list, so that a common word
    # beats a rare one whose prefix is only a little rarer.
    order = sorted(best.items(), key=lambda kv: (round(weight.get(kv[0], 0.0) * 200), kv[1][0], kv[1][1]))
    rest = [w for _, (_, w) in order[:COUNT - 2 - len(shared)]]
    return [first] + sorted(shared + rest) + [last]


def german():
    """Capitalised nouns; exactly 8 words begin with an umlaut, 5 with a
    capital one."""
    prefix, first, last = 4, "Abakus", "Zyklop"
    umlaut = "äöüÄÖÜ"
    key = lambda w: fold(w.translate(str.maketrans("äöüÄÖÜß", "aouaous"))).lower()
    words = keep("german", plain(dictionary("ngerman"), "[A-Za-zäöüÄÖÜß]+", 5, 10))
    known = set(dictionary("ngerman"))
    # Base forms only: no genitive, plural or conjugated form of another word.
    words = [w for w in words if not any(w.endswith(e) and w[:-len(e)] in known for e in ("s", "es", "n", "en", "e", "er", "t", "te", "st"))]
    # Common nouns, not names: a plural form is in the dictionary, and the
    # word is no name that the English dictionary spells with a capital.
    english_names = {w for w in dictionary("american-english") if w[:1].isupper()}
    has_plural = lambda w: any(w + e in known for e in ("n", "en", "e", "er", "nen", "se"))
    nouns = [w for w in words if w[0].isupper() and has_plural(w) and w not in english_names]
    others = [w for w in words if w.islower()]
    start_ok = lambda w: w[0] not in umlaut
    taken = {prefix_key(first, prefix), prefix_key(last, prefix), prefix_key("Ästhetik", prefix)}
    pick = lambda ws, n: spread(sorted(unique_by_prefix(shortest_first(ws), prefix, taken), key=key), n)
    upper_umlaut = ["Ästhetik"] + pick([w for w in nouns if w[0] in "ÄÖÜ" and w != "Ästhetik"], 4)
    lower_umlaut = pick([w for w in others if w[0] in "äöü"], 3)
    in_range = lambda w: key(first) < key(w) < key(last)
    lower = pick([w for w in others if start_ok(w) and in_range(w)], COUNT - 1453 - len(lower_umlaut))
    upper = pick([w for w in nouns if start_ok(w) and in_range(w)], 1453 - 2 - len(upper_umlaut))
    return [first] + sorted(upper_umlaut + lower_umlaut + lower + upper, key=key) + [last]


def spanish():
    """The 2048-word list's order, 31 words of under 4 bytes, "rito" last."""
    prefix, first, last = 4, "ábaco", "rito"
    words = keep("spanish", [w for w in wordlist_2048("spanish") if w not in (first, last)])
    taken = {prefix_key(first, prefix), prefix_key(last, prefix)}
    short = [w for w in words if len(w.encode()) < prefix]
    if len(short) < 31:
        extra = keep("spanish", plain(dictionary("spanish"), "[a-z]+", 3, 3))
        short += [w for w in extra if w not in short]
    short = set(spread(unique_by_prefix(short, prefix, taken), 31))
    longer = unique_by_prefix([w for w in words if len(w.encode()) >= prefix], prefix, taken)
    chosen = set(spread(longer, COUNT - 2 - len(short))) | short
    ordered = [w for w in words if w in chosen] + sorted(short - set(words))
    return [first] + ordered + [last]


def french():
    words = plain(wordlist_2048("french"), "[a-z]+", 4, 9)
    pool = plain(dictionary("french"), "[a-z]+", 4, 9)
    return alphabetical("french", pool, 4, "abandon", "zoom", preferred=words)


def italian():
    words = plain(wordlist_2048("italian"), "[a-z]+", 4, 9)
    pool = plain(dictionary("italian"), "[a-z]+", 4, 9)
    return alphabetical("italian", pool, 4, "abbinare", "zucchero", preferred=words)


def dutch():
    return alphabetical("dutch", plain(dictionary("nederlands"), "[a-z]+", 4, 9), 4, "aalglad", "zworen")


def portuguese():
    return alphabetical("portuguese", plain(dictionary("portuguese"), "[a-z]+", 4, 9), 4, "abaular", "zumbi")


def russian():
    stems = plain(hunspell_stems("ru_RU", "utf-8"), "[а-я]+", 4, 8)
    return alphabetical("russian", stems, 4, "абажур", "ящик")


def esperanto():
    stems = plain(hunspell_stems("eo", "iso8859-3"), "[a-z]+", 4, 9)
    return alphabetical("esperanto", stems, 4, "abako", "zumilo")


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
    compounds = spread(unique_by_prefix(sorted(keep("lojban", compounds)), 4, taken), 27)
    root = [w for w in sorted(keep("lojban", root)) if w > first]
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
    "german": "ngerman", "english": "the English 2048-word list, american-english and the old English list",
    "spanish": "the Spanish 2048-word list", "french": "the French 2048-word list and french",
    "italian": "the Italian 2048-word list and italian", "dutch": "nederlands",
    "portuguese": "portuguese", "russian": "hunspell ru_RU", "japanese": "the Japanese 2048-word list",
    "chinese_simplified": "the Chinese 2048-word list", "esperanto": "hunspell eo",
    "lojban": "generated root-word shapes", "english_old": "the old seed list",
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "src", "mnemonics")
    old = english_old()
    built = {}
    for key, cls, native, english_name, prefix, flags, build in LANGUAGES:
        if build:
            built[key] = build()
    # The lists that decoding tries after English, in Latin letters.
    later = [built[k] for k in ("dutch", "french", "spanish", "german", "italian", "portuguese", "esperanto", "lojban")]
    built["english"] = english(old, later)
    for key, cls, native, english_name, prefix, flags, build in LANGUAGES:
        if key == "english_old":
            continue  # fixed: read above, never rewritten
        words = built[key]
        check(key, words, prefix, flags)
        bad = [w for w in words if excluded(key, w)]
        if bad:
            sys.exit("%s: excluded words chosen: %s" % (key, " ".join(bad)))
        path = os.path.join(out_dir, "language_%s.cpp" % key)
        with open(path, "w", encoding="utf-8") as f:
            f.write(cpp_unit(cls, native, english_name, prefix, flags, words, SOURCES[key]))
        print("%-20s %d words  %s .. %s" % (key, len(words), words[0], words[-1]))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes the three editions of the wallet's book (cs.json, de.json, en.json)
and its pictures beside this script. The texts are our own, composed from the
phrase lists below; only the structure is fixed: 76 sections (preface, 001 to
073, glossary, notes), 281 chapters, 1421 rows, version 0.4.2.

Usage: make_bible.py [output folder]   (default: the folder of this script)
The pictures need ImageMagick's convert."""
import json
import os
import random
import subprocess
import sys

VERSION = "0.4.2"
TITLE = "VORN"
SECTIONS = 73
CHAPTERS = 278  # numbered chapters over the 73 books
ROWS = 1381     # rows of the numbered chapters

WORDS = {
    "cs": {
        "subtitle": "Kniha o klidné práci a věrném počítání",
        "author": "Sepsali přátelé projektu VORN",
        "parts": ["Kniha cesty", "Kniha druhého břehu"],
        "preface": "Předmluva", "glossary": "Slovníček", "notes": "Poznámky",
        "book": "Kniha", "chapter": "Kapitola",
        "caption": ["Obálka vydání", "Ranní pole", "Město u řeky", "Druhý břeh"],
        "subjects": ["Kdo počítá poctivě", "Trpělivý strážce", "Malá svíce", "Tichý dům", "Poutník na cestě",
                     "Kdo sdílí chléb", "Ranní světlo", "Stará kniha", "Dobrý soused", "Pevná skála"],
        "verbs": ["nachází klid", "drží slovo", "nese světlo", "otevírá dveře", "zůstává věrný",
                  "pamatuje na slabé", "nepospíchá", "dává druhým místo", "vidí dál", "staví na pravdě"],
        "ends": ["i v dlouhé noci.", "když ostatní spí.", "bez hluku a bez pýchy.", "pro ty, kdo přijdou po něm.",
                 "jako řeka, která nezná spěch.", "a jeho dílo přetrvá.", "uprostřed všedního dne.",
                 "i tehdy, když nikdo nevidí.", "s vděčností za málo.", "a neztrácí naději."],
        "terms": ["Blok", "Uzel", "Peněženka", "Adresa", "Klíč", "Podpis", "Vklad", "Odměna"],
    },
    "de": {
        "subtitle": "Ein Buch über ruhige Arbeit und treues Zählen",
        "author": "Verfasst von Freunden des Projekts VORN",
        "parts": ["Buch des Weges", "Buch des anderen Ufers"],
        "preface": "Vorwort", "glossary": "Glossar", "notes": "Anmerkungen",
        "book": "Buch", "chapter": "Kapitel",
        "caption": ["Umschlag der Ausgabe", "Morgenfeld", "Stadt am Fluss", "Das andere Ufer"],
        "subjects": ["Wer ehrlich zählt", "Der geduldige Wächter", "Eine kleine Kerze", "Das stille Haus",
                     "Der Pilger", "Wer sein Brot teilt", "Das Morgenlicht", "Das alte Buch", "Der gute Nachbar",
                     "Der feste Fels"],
        "verbs": ["findet Ruhe", "hält sein Wort", "trägt das Licht", "öffnet die Tür", "bleibt treu",
                  "denkt an die Schwachen", "eilt nicht", "macht anderen Platz", "sieht weiter", "baut auf Wahrheit"],
        "ends": ["auch in langer Nacht.", "wenn andere schlafen.", "ohne Lärm und ohne Stolz.",
                 "für die, die nach ihm kommen.", "wie ein Fluss, der keine Eile kennt.", "und sein Werk bleibt.",
                 "mitten im Alltag.", "auch wenn niemand zusieht.", "dankbar für das Wenige.",
                 "und verliert die Hoffnung nicht."],
        "terms": ["Block", "Knoten", "Geldbörse", "Adresse", "Schlüssel", "Signatur", "Einlage", "Belohnung"],
    },
    "en": {
        "subtitle": "A book of quiet work and faithful counting",
        "author": "Written by friends of the VORN project",
        "parts": ["Book of the Way", "Book of the Other Shore"],
        "preface": "Preface", "glossary": "Glossary", "notes": "Notes",
        "book": "Book", "chapter": "Chapter",
        "caption": ["Cover of the edition", "Morning field", "Town by the river", "The other shore"],
        "subjects": ["Whoever counts honestly", "The patient watchman", "A small candle", "The quiet house",
                     "The pilgrim", "Whoever shares bread", "The morning light", "The old book", "The good neighbour",
                     "The firm rock"],
        "verbs": ["finds rest", "keeps his word", "carries the light", "opens the door", "stays faithful",
                  "remembers the weak", "does not hurry", "makes room for others", "sees further",
                  "builds on truth"],
        "ends": ["even in a long night.", "while others sleep.", "without noise and without pride.",
                 "for those who come after.", "like a river that knows no haste.", "and the work endures.",
                 "in the middle of an ordinary day.", "even when nobody sees.", "thankful for little.",
                 "and does not lose hope."],
        "terms": ["Block", "Node", "Wallet", "Address", "Key", "Signature", "Deposit", "Reward"],
    },
}


def chapter_counts():
    counts = [3] * SECTIONS
    counts[66] = 8  # book 067 has the chapter with the far shore's picture
    extra = CHAPTERS - sum(counts)
    for i in range(SECTIONS):
        if extra == 0:
            break
        if i != 66:
            counts[i] += 1
            extra -= 1
    return counts


def row_counts():
    base, extra = divmod(ROWS, CHAPTERS)
    return [base + (1 if i < extra else 0) for i in range(CHAPTERS)]


def sentence(w, rng):
    return "%s %s %s" % (rng.choice(w["subjects"]), rng.choice(w["verbs"]), rng.choice(w["ends"]))


def paragraph(w, rng, n):
    return " ".join(sentence(w, rng) for _ in range(n))


def edition(lang):
    w = WORDS[lang]
    rng = random.Random("vorn-" + lang)  # same seed each run, a different text per language
    sections = [{"key": "preface", "title": w["preface"], "part": "", "chapters": [{
        "title": w["preface"], "rows": [{"text": paragraph(w, rng, 3)} for _ in range(6)],
        "image": "obalka-%s.jpg" % lang, "caption": w["caption"][0]}]}]
    rows = iter(row_counts())
    for s, nchap in enumerate(chapter_counts()):
        key = "%03d" % (s + 1)
        chapters = []
        for c in range(nchap):
            chapter = {"title": "%s %d" % (w["chapter"], c + 1), "number": c + 1, "rows": []}
            for r in range(next(rows)):
                chapter["rows"].append({"text": paragraph(w, rng, 3), "number": r + 1,
                                        "id": "VORN.%s.%03d.%03d" % (key, c + 1, r + 1)})
            chapters.append(chapter)
        pictures = {("001", 0): ("file0.jpg", 1), ("047", 0): ("file1.jpg", 2), ("067", 7): ("druhy-breh.jpg", 3)}
        for (k, c), (image, caption) in pictures.items():
            if k == key:
                chapters[c]["image"] = image
                chapters[c]["caption"] = w["caption"][caption]
        sections.append({"key": key, "title": "%s %d" % (w["book"], s + 1),
                         "part": w["parts"][0 if s < 46 else 1], "chapters": chapters})
    terms = [{"term": "%s %d" % (w["terms"][i % 8], i // 8 + 1), "text": paragraph(w, rng, 2)} for i in range(32)]
    sections.append({"key": "glossary", "title": w["glossary"], "part": "",
                     "chapters": [{"title": w["glossary"], "rows": terms, "image": ""}]})
    sections.append({"key": "notes", "title": w["notes"], "part": "",
                     "chapters": [{"title": w["notes"], "rows": [{"text": paragraph(w, rng, 4)} for _ in range(2)],
                                   "image": ""}]})
    return {"title": TITLE, "subtitle": w["subtitle"], "author": w["author"], "version": VERSION,
            "language": lang, "sections": sections}


def picture(path, width, height, top, bottom, label):
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "gradient:%s-%s" % (top, bottom),
                    "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-gravity", "center", "-pointsize", str(height // 12), "-fill", "#f3ead8",
                    "-annotate", "0", label, "-strip", "-quality", "80", path], check=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for lang in WORDS:
        with open(os.path.join(out, lang + ".json"), "w", encoding="utf-8") as f:
            json.dump(edition(lang), f, ensure_ascii=False, separators=(",", ":"))
        picture(os.path.join(out, "obalka-%s.jpg" % lang), 917, 1300, "#5b3a29", "#1f140e", TITLE)
    picture(os.path.join(out, "file0.jpg"), 1123, 609, "#c9b27c", "#5f7a3a", "I")
    picture(os.path.join(out, "file1.jpg"), 1126, 611, "#8aa3b8", "#3d4f61", "II")
    picture(os.path.join(out, "druhy-breh.jpg"), 1536, 1024, "#d8c7a3", "#2e4a5a", "III")


if __name__ == "__main__":
    main()

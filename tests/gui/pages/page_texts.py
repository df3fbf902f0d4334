#!/usr/bin/python3
"""The page catalogues against page_texts.tsv.

Usage: page_texts.py QM_DIR QML_DIR

The built vorn_en.qm and vorn_de.qm, read back with lconvert, must carry every
row of the table word for word and finished (a text with a count its plural
forms, written one after another with " | " between them); lupdate run over
the pages must find no text of these contexts outside the table, and none the
table lacks."""
import collections
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
QT_BIN = "/usr/lib/qt6/bin"
# The plural forms of a text with a count, as the table writes them.
FORMS = " | "
# A message of a catalogue: its translation (the forms joined by FORMS for a
# text with a count), its type ("unfinished", ...), its plural forms and
# whether it is a text with a count.
Message = collections.namedtuple("Message", "text kind forms numerus")
PAGES = ["StakingPage.qml", "SettingsPage.qml", "MobileSettings.qml", "ConfessionalPage.qml", "LanguageSwitch.qml",
         "AltarSymbol.qml"]


def table():
    rows = {}
    with open(os.path.join(HERE, "page_texts.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            context, source, english, german = line.rstrip("\n").split("\t")
            rows[(context, source)] = {"en": english, "de": german}
    return rows


def messages(ts_path):
    """{(context, source): Message} of a .ts file."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [form.text or "" for form in translation.iter("numerusform")]
            numerus = message.get("numerus") == "yes"
            text = FORMS.join(forms) if numerus else translation.text or ""
            found[(name, message.findtext("source"))] = Message(text, translation.get("type"), forms, numerus)
    return found


def main():
    qm_dir, qml_dir = sys.argv[1], sys.argv[2]
    rows = table()
    contexts = {context for context, _ in rows}
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for lang in ("en", "de"):
            ts = os.path.join(tmp, lang + ".ts")
            subprocess.run([QT_BIN + "/lconvert", "-i", os.path.join(qm_dir, "vorn_%s.qm" % lang), "-o", ts],
                           check=True)
            built = messages(ts)
            for key, texts in rows.items():
                if key not in built:
                    failures.append("%s: missing %s / %s" % (lang, *key))
                    continue
                translation, kind = built[key].text, built[key].kind
                if kind is not None:
                    failures.append("%s: %s / %s is %s" % (lang, key[0], key[1], kind))
                if translation != texts[lang]:
                    failures.append("%s: %s / %s reads %r, not %r" % (lang, key[0], key[1], translation, texts[lang]))
        found = os.path.join(tmp, "found.ts")
        subprocess.run([QT_BIN + "/lupdate", "-silent", "-locations", "none"] +
                       [os.path.join(qml_dir, page) for page in PAGES] + ["-ts", found], check=True)
        in_code = {key for key in messages(found) if key[0] in contexts}
        for key in sorted(in_code - set(rows)):
            failures.append("text in the pages without a row: %s / %s" % key)
        for key in sorted(set(rows) - in_code):
            failures.append("row no page uses: %s / %s" % key)
        others = {key[0] for key in messages(found)} - contexts
        if others:
            failures.append("texts of other contexts in these pages: %s" % sorted(others))
    for failure in failures:
        print(failure)
    print("%d rows, %d failures" % (len(rows), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

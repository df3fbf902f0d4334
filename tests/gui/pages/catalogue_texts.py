#!/usr/bin/python3
"""Every text the pages show goes through the catalogues.

Usage: catalogue_texts.py GUI_SOURCE_DIR

1. No page shows a literal of words as it stands: a string in a shown
   property (text, placeholderText, title, ...) is either the argument of
   qsTr or qsTranslate, a key, or a name (the brand, "JIT").
2. lupdate over the program's pages and code finds no text that vorn_en.ts
   or vorn_de.ts lacks or leaves unfinished, and each translation keeps the
   source's %N markers. A text with a count (%n) is given its count and has
   every plural form of each language: two in English and German, three in
   vorn_cs.ts, which holds these and nothing else (Czech is the source).
3. The own-node page shows the host's texts translated once more in the
   context "Runtime" (the host sets them before the catalogue is loaded),
   every text of the host and its peer has its entry there, and the page
   lists those with markers to find them again once filled in.
4. The wallet pages show the controller's and the books' lines by their
   Czech source through "Runtime": every text of those contexts has its
   entry there, and a source a page names to know a line by is one the
   controller's code makes.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

from page_texts import QT_BIN, messages

SHOWN = r"(?:text|placeholderText|title|label|ToolTip\.text|Accessible\.name|Accessible\.description)"
PROPERTY = re.compile(r"^\s*(?:readonly\s+)?(?:property\s+\w+\s+)?" + SHOWN + r"\s*:\s*(.*)$")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"|\'((?:[^\'\\]|\\.)*)\'')
TRANSLATED = re.compile(r"(?:qsTr|qsTranslate)\s*\(\s*$|qsTranslate\s*\(\s*\"\w+\"\s*,\s*$")
COMPARED = re.compile(r"(?:===|!==|==|!=)\s*$")
CONTINUES = ("?", ":", "+", ".", "||", "&&")
# Node-host texts on the own-node page, each passed through "Runtime".
# Names shown as they are in every language.
NAMES = r"VORN|JIT"
HOST_TEXTS = ("vornNodeHost.status", "vornNodeHost.error", "vornNodeHost.sharingStatus", "desktopStartup.error")
# Contexts whose texts the pages show once more through "Runtime".
RUNTIME_CONTEXTS = ("VornNodeHost", "VornPeer", "DesktopStartup", "NativeWallet", "WalletBooks", "Wallet", "MobileTools",
                    "WalletAds", "WalletUpdates", "Confessional", "Preferences")
# Plural forms of a text with a count in each catalogue.
FORMS = {"cs": 3, "en": 2, "de": 2}
NAMED_SOURCE = re.compile(r'QT_TRANSLATE_NOOP\("(NativeWallet|WalletBooks)",\s*"((?:[^"\\]|\\.)*)"\)')


def expressions(path):
    """(line number, expression) of every shown property, continuation lines joined."""
    lines = open(path, encoding="utf-8").read().split("\n")
    out = []
    i = 0
    while i < len(lines):
        match = PROPERTY.match(lines[i])
        if not match:
            i += 1
            continue
        start, expression = i + 1, match.group(1)
        while i + 1 < len(lines) and (lines[i + 1].strip().startswith(CONTINUES) or
                                      expression.rstrip().endswith(CONTINUES + ("(", ","))):
            i += 1
            expression += " " + lines[i].strip()
        out.append((start, expression))
        i += 1
    return out


def shown_literals(expression):
    """Literals that stand as a shown value: not translated, compared, or passed to a call."""
    found = []
    for match in LITERAL.finditer(expression):
        text = match.group(1) if match.group(1) is not None else match.group(2)
        before = expression[:match.start()].rstrip()
        after = expression[match.end():].lstrip()
        if TRANSLATED.search(before) or COMPARED.search(before) or re.match(r"(?:===|!==|==|!=)", after):
            continue
        # An argument of some other call (a key, a field name).
        if re.search(r"[\w\]\)]\s*\($", before) or before.endswith(","):
            continue
        # A word, not a single letter such as the version's "v".
        words = re.sub(r"%\d+|\\n|" + NAMES, " ", text)
        if re.search(r"[^\W\d_]{2,}", words):
            found.append(text)
    return found


def markers(text):
    return collections.Counter(re.findall(r"%\d+", text or ""))


def main():
    gui = sys.argv[1]
    qml_dir = os.path.join(gui, "qml", "VornWallet")
    failures = []

    for name in sorted(os.listdir(qml_dir)):
        if not name.endswith(".qml"):
            continue
        for line, expression in expressions(os.path.join(qml_dir, name)):
            for text in shown_literals(expression):
                failures.append(f"{name}:{line}: shown untranslated: {text!r}")

    catalogues = {lang: messages(os.path.join(gui, "i18n", f"vorn_{lang}.ts")) for lang in ("en", "de")}
    czech = messages(os.path.join(gui, "i18n", "vorn_cs.ts"))
    with tempfile.TemporaryDirectory() as tmp:
        found_ts = os.path.join(tmp, "found.ts")
        subprocess.run([os.path.join(QT_BIN, "lupdate"), "-silent", "-extensions", "cpp,h,qml", gui, "-ts", found_ts],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = messages(found_ts)
        code_ts = os.path.join(tmp, "code.ts")
        subprocess.run([os.path.join(QT_BIN, "lupdate"), "-silent", "-extensions", "cpp,h", os.path.join(gui, "wallet"),
                        "-ts", code_ts], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = set(messages(code_ts))
    if not found:
        failures.append("lupdate found no texts")
    for key in sorted(found):
        numerus = found[key].numerus
        if "%n" in key[1] and not numerus:
            failures.append(f"a count without its number: {key}")
        for lang, catalogue in dict(catalogues, cs=czech).items():
            if key not in catalogue:
                if lang != "cs" or numerus:
                    failures.append(f"{lang}: missing {key}")
                continue
            message = catalogue[key]
            if message.kind in ("unfinished", "vanished", "obsolete") or not message.text:
                failures.append(f"{lang}: unfinished {key}")
            elif message.numerus != numerus:
                failures.append(f"{lang}: {key} is {'' if message.numerus else 'not '}a text with a count there")
            elif lang == "cs" and not numerus:
                failures.append(f"cs: a text without a count {key}")
            elif numerus and (len(message.forms) != FORMS[lang] or not all(message.forms)):
                failures.append(f"{lang}: {key} has not its {FORMS[lang]} plural forms: {message.forms!r}")
            elif any(markers(form) != markers(key[1]) or (numerus and "%n" not in form)
                     for form in (message.forms if numerus else [message.text])):
                failures.append(f"{lang}: markers differ in {key}: {message.text!r}")
    for key in sorted(set(czech) - set(found)):
        failures.append(f"cs: a text no page or code has: {key}")

    page = open(os.path.join(qml_dir, "NodePage.qml"), encoding="utf-8").read()
    for line, expression in expressions(os.path.join(qml_dir, "NodePage.qml")):
        for host_text in HOST_TEXTS:
            if host_text in expression and not re.search(r"runtime\(", expression):
                failures.append(f"NodePage.qml:{line}: {host_text} shown without the Runtime translation")
    if not re.search(r'qsTranslate\("Runtime",', page):
        failures.append("NodePage.qml: no Runtime translation")
    # A text with markers arrives filled in: the page finds it by its source,
    # which it lists for the purpose.
    filled = set(re.findall(r'QT_TRANSLATE_NOOP\("Runtime",\s*"((?:[^"\\]|\\.)*)"\)', page))
    for context in RUNTIME_CONTEXTS:
        for (name, source) in sorted(found):
            if name != context:
                continue
            for lang, catalogue in catalogues.items():
                if ("Runtime", source) not in catalogue:
                    failures.append(f"{lang}: Runtime lacks the {context} text {source!r}")
            if context in ("VornNodeHost", "VornPeer", "DesktopStartup") and markers(source) and source not in filled:
                failures.append(f"NodePage.qml: the {context} text {source!r} is not among the filled texts")
    # A page knows a line by its source: a source the code no longer makes
    # would let a stale line stand without a word.
    for name in sorted(os.listdir(qml_dir)):
        if name.endswith(".qml"):
            for context, source in NAMED_SOURCE.findall(open(os.path.join(qml_dir, name), encoding="utf-8").read()):
                if (context, source) not in made:
                    failures.append(f"{name}: {context} makes no line {source!r}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

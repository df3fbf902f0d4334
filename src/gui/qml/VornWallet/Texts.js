.pragma library

// Fills the markers %1 ... %99 of a text in one pass. Filling them one .arg()
// at a time would replace a marker that the first value brought along (a
// parish name, a chapter from a file) with the next value.
function fill(text, values) {
    return String(text).replace(/%(\d\d?)/g, function (marker, number) {
        const index = Number(number) - 1
        return index >= 0 && index < values.length ? String(values[index]) : marker
    })
}

// The values that fill the markers of `source` to give `text`, the value of
// %1 first, as fill() takes them; null when `text` is no filling of `source`.
function valuesOf(source, text) {
    const order = []
    const pattern = String(source).split(/(%\d\d?)/).map(function (part, i) {
        if (i % 2 === 0)
            return part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
        order.push(Number(part.slice(1)) - 1)
        return "([\\s\\S]*)"
    }).join("")
    const match = new RegExp("^" + pattern + "$").exec(String(text))
    if (match === null)
        return null
    const values = []
    for (let i = 0; i < order.length; ++i)
        values[order[i]] = match[i + 1]
    return values
}

// An amount text of the controller (digits grouped by spaces, a decimal
// comma) as the interface language writes it: an English reader takes a
// comma for a thousands separator, so in English the decimal sign is a point.
// Any other text (the dash of an unknown amount, a count) stays as it is.
function amount(text) {
    const shown = String(text)
    return Qt.uiLanguage === "en" && /^[+-]?\d{1,3}(?: \d{3})*,\d{1,3}(?: \d{1,3})*$/.test(shown)
        ? shown.replace(",", ".") : shown
}

// The widest amount a line is given room for, in the controller's form.
function widestAmount() { return amount("99 999 999,999 999 99") }

// The longest of the texts: the one a line keeps its room for.
function longest(texts) {
    return texts.reduce(function (a, b) { return b.length > a.length ? b : a }, "")
}

// A line an object keeps as it made it ({"source", "values", "suffix"}) in
// the language in force: the Czech source translated in "Runtime", which has
// every status text of the objects, its markers filled with the values (an
// amount among them in the language's form), then the suffix.
function line(made) {
    if (!made || !made.source)
        return ""
    const values = made.values ? Array.from(made.values, amount) : []
    return fill(qsTranslate("Runtime", made.source), values) + (made.suffix || "")
}

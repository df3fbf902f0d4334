import QtQuick
import QtTest
import VornWallet

// Every symbol as the window draws it against the same strokes drawn by
// cairo (altar_symbols.py). Antialiasing differs between the two, so a
// drawing matches when the mean grey difference stays under 3 of 255 and
// fewer than 10 pixels differ by more than 96 (measured: at most 1.5 and 4);
// every other kind's drawing must miss those bounds (measured: 47 and 246
// at least), so the comparison tells the symbols apart.
TestCase {
    id: testCase
    name: "AltarSymbol"
    when: windowShown
    visible: true
    width: 200
    height: 200

    readonly property var kinds: ["blessing", "sermon", "cleansing", "redemption", "candle"]
    readonly property real meanBound: 3
    readonly property int farBound: 10

    Component {
        id: cardComponent
        Rectangle {
            id: card
            property string kind
            property alias symbol: symbol
            property alias paints: paints
            width: 34
            height: 34
            color: "white"
            AltarSymbol {
                id: symbol
                kind: card.kind
            }
            SignalSpy {
                id: paints
                target: symbol
                signalName: "painted"
            }
        }
    }

    function draw(kind) {
        const card = createTemporaryObject(cardComponent, testCase, { x: 20, y: 20, kind: kind })
        verify(card)
        tryVerify(function () { return card.paints.count > 0 })
        return card
    }

    function greys(card) {
        const image = grabImage(card)
        compare(image.width, 34)
        compare(image.height, 34)
        const values = []
        for (let y = 0; y < 34; ++y) {
            for (let x = 0; x < 34; ++x)
                values.push(Math.round((image.red(x, y) + image.green(x, y) + image.blue(x, y)) / 3))
        }
        return values
    }

    function difference(drawn, reference) {
        let sum = 0
        let far = 0
        for (let i = 0; i < drawn.length; ++i) {
            const d = Math.abs(drawn[i] - reference[i])
            sum += d
            if (d > 96)
                ++far
        }
        return { mean: sum / drawn.length, far: far }
    }

    function matches(d) {
        return d.mean < meanBound && d.far < farBound
    }

    function test_kinds_data() {
        return kinds.map(function (kind) { return { tag: kind, kind: kind } })
    }

    function test_kinds(data) {
        const card = draw(data.kind)
        compare(card.symbol.width, 34)
        compare(card.symbol.height, 34)
        verify(card.symbol.Accessible.ignored)
        const drawn = greys(card)
        const own = difference(drawn, cairoSymbols[data.kind])
        verify(matches(own), data.kind + ": mean " + own.mean.toFixed(2) + ", far " + own.far)
        for (const other of kinds) {
            if (other === data.kind)
                continue
            const d = difference(drawn, cairoSymbols[other])
            verify(!matches(d), data.kind + " also passes as " + other)
        }
    }

    function test_unknownKindIsBlank_data() {
        return [
            { tag: "unknown", kind: "unknown" },
            { tag: "case differs", kind: "Candle" },
            { tag: "empty", kind: "" },
            { tag: "an object's own name", kind: "hasOwnProperty" }
        ]
    }

    function test_unknownKindIsBlank(data) {
        const drawn = greys(draw(data.kind))
        compare(drawn, cairoSymbols["unknown"])
        compare(drawn.filter(function (g) { return g !== 255 }).length, 0)
    }

    function test_changeRedraws() {
        const card = draw("sermon")
        card.kind = "candle"
        tryVerify(function () { return card.paints.count > 1 })
        // The old symbol is gone, the new one drawn.
        verify(matches(difference(greys(card), cairoSymbols["candle"])))
        card.kind = "nothing"
        tryVerify(function () { return card.paints.count > 2 })
        compare(greys(card), cairoSymbols["unknown"])
    }
}

import QtQuick

// The line icon of one altar offering, drawn on a 32-unit grid scaled to the
// canvas. An unknown kind leaves the canvas empty.
Canvas {
    id: symbol

    required property string kind

    width: 34
    height: 34
    Accessible.ignored: true

    onKindChanged: requestPaint()

    // Each entry draws one kind; a polyline is its own stroked path.
    readonly property var strokes: ({
        blessing: function (ctx, line) {
            line([[16, 5], [16, 27]])
            line([[8, 13], [24, 13]])
            line([[6, 5], [9, 8]])
            line([[23, 8], [26, 5]])
            line([[3, 20], [7, 18]])
            line([[25, 18], [29, 20]])
        },
        sermon: function (ctx, line) {
            line([[16, 10], [10, 7], [4, 7], [4, 24], [10, 24], [16, 27], [22, 24], [28, 24], [28, 7], [22, 7],
                  [16, 10], [16, 27]])
            line([[7, 12], [11, 13]])
            line([[7, 17], [11, 18]])
            line([[21, 13], [25, 12]])
            line([[21, 18], [25, 17]])
        },
        cleansing: function (ctx, line) {
            ctx.beginPath()
            ctx.moveTo(16, 4)
            ctx.bezierCurveTo(16, 7, 8, 14, 8, 20)
            ctx.arc(16, 20, 8, Math.PI, 0, true)
            ctx.bezierCurveTo(24, 14, 16, 7, 16, 4)
            ctx.stroke()
            line([[12, 20], [13, 23], [16, 24]])
            line([[25, 6], [25, 12]])
            line([[22, 9], [28, 9]])
        },
        redemption: function (ctx, line) {
            ctx.beginPath()
            ctx.arc(10, 11, 5, 0, 2 * Math.PI)
            ctx.stroke()
            line([[14, 15], [25, 26], [28, 23], [25, 20], [22, 23]])
            line([[19, 5], [19, 10]])
            line([[17, 7.5], [21, 7.5]])
        },
        candle: function (ctx, line) {
            ctx.beginPath()
            ctx.moveTo(16, 3)
            ctx.bezierCurveTo(25, 12, 19, 15, 16, 15)
            ctx.bezierCurveTo(11, 15, 11, 10, 16, 3)
            ctx.stroke()
            line([[16, 15], [16, 18]])
            line([[11, 28], [11, 18], [21, 18], [21, 28]])
            line([[7, 28], [25, 28]])
        }
    })

    onPaint: {
        const ctx = getContext("2d")
        ctx.clearRect(0, 0, width, height)
        ctx.save()
        ctx.scale(width / 32, height / 32)
        ctx.strokeStyle = "#131313"
        ctx.lineWidth = 1.9
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        const line = function (points) {
            ctx.beginPath()
            ctx.moveTo(points[0][0], points[0][1])
            for (let i = 1; i < points.length; ++i)
                ctx.lineTo(points[i][0], points[i][1])
            ctx.stroke()
        }
        const draw = strokes.hasOwnProperty(kind) ? strokes[kind] : null
        if (draw)
            draw(ctx, line)
        ctx.restore()
    }
}

#!/usr/bin/python3
"""Draws every altar symbol with cairo on white, 34 x 34 pixels, and prints
{kind: [grey of each pixel, row by row]} as JSON: the second opinion the
pages' table compares the window's drawing with."""
import json
import math
import sys

import cairo

SIZE = 34


def polylines(ctx, *lines):
    for points in lines:
        ctx.move_to(*points[0])
        for point in points[1:]:
            ctx.line_to(*point)
        ctx.stroke()


def blessing(ctx):
    polylines(ctx, [(16, 5), (16, 27)], [(8, 13), (24, 13)], [(6, 5), (9, 8)], [(23, 8), (26, 5)],
              [(3, 20), (7, 18)], [(25, 18), (29, 20)])


def sermon(ctx):
    polylines(ctx, [(16, 10), (10, 7), (4, 7), (4, 24), (10, 24), (16, 27), (22, 24), (28, 24), (28, 7), (22, 7),
                    (16, 10), (16, 27)],
              [(7, 12), (11, 13)], [(7, 17), (11, 18)], [(21, 13), (25, 12)], [(21, 18), (25, 17)])


def cleansing(ctx):
    ctx.move_to(16, 4)
    ctx.curve_to(16, 7, 8, 14, 8, 20)
    # Decreasing angles on a y-down surface: through the lowest point.
    ctx.arc_negative(16, 20, 8, math.pi, 0)
    ctx.curve_to(24, 14, 16, 7, 16, 4)
    ctx.stroke()
    polylines(ctx, [(12, 20), (13, 23), (16, 24)], [(25, 6), (25, 12)], [(22, 9), (28, 9)])


def redemption(ctx):
    ctx.new_sub_path()
    ctx.arc(10, 11, 5, 0, 2 * math.pi)
    ctx.stroke()
    polylines(ctx, [(14, 15), (25, 26), (28, 23), (25, 20), (22, 23)], [(19, 5), (19, 10)], [(17, 7.5), (21, 7.5)])


def candle(ctx):
    ctx.move_to(16, 3)
    ctx.curve_to(25, 12, 19, 15, 16, 15)
    ctx.curve_to(11, 15, 11, 10, 16, 3)
    ctx.stroke()
    polylines(ctx, [(16, 15), (16, 18)], [(11, 28), (11, 18), (21, 18), (21, 28)], [(7, 28), (25, 28)])


KINDS = {"blessing": blessing, "sermon": sermon, "cleansing": cleansing, "redemption": redemption,
         "candle": candle}


def draw(kind):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, SIZE, SIZE)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.scale(SIZE / 32, SIZE / 32)
    ctx.set_source_rgb(0x13 / 255, 0x13 / 255, 0x13 / 255)
    ctx.set_line_width(1.9)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if kind in KINDS:
        KINDS[kind](ctx)
    surface.flush()
    data = surface.get_data()
    stride = surface.get_stride()
    grey = []
    for y in range(SIZE):
        for x in range(SIZE):
            # Little-endian 0x00RRGGBB: blue, green, red, unused.
            b, g, r = data[y * stride + 4 * x], data[y * stride + 4 * x + 1], data[y * stride + 4 * x + 2]
            grey.append(round((r + g + b) / 3))
    return grey


if __name__ == "__main__":
    kinds = sys.argv[1:] or list(KINDS) + ["unknown"]
    json.dump({kind: draw(kind) for kind in kinds}, sys.stdout)

#!/usr/bin/python3
"""Draws the report assistant's avatar into assets/vexo/vexo.png.

A friendly round robot in the support desk's teal, with a speech bubble for
an antenna. Run it again after changing the drawing:
  scripts/desenhar-vexo.py [assets folder]
Needs python3-cairo (scripts/install-deps.sh).
"""
import math
import os
import sys

import cairo

LADO = 256
TEAL = (0.11, 0.55, 0.56)
TEAL_CLARO = (0.40, 0.78, 0.76)
ESCURO = (0.10, 0.16, 0.22)
CREME = (0.98, 0.96, 0.90)
AMBAR = (0.96, 0.71, 0.25)


def arredondado(cr, x, y, l, a, r):
    cr.new_sub_path()
    cr.arc(x + l - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + l - r, y + a - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + a - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def desenhar(cr):
    c = LADO / 2
    # Disc behind the head.
    fundo = cairo.RadialGradient(c, c * 0.8, 10, c, c, c)
    fundo.add_color_stop_rgb(0, *TEAL_CLARO)
    fundo.add_color_stop_rgb(1, *TEAL)
    cr.arc(c, c, c - 4, 0, 2 * math.pi)
    cr.set_source(fundo)
    cr.fill()

    # Antenna: a small speech bubble.
    cr.set_source_rgb(*ESCURO)
    cr.set_line_width(6)
    cr.move_to(c, 78)
    cr.line_to(c, 56)
    cr.stroke()
    arredondado(cr, c - 22, 28, 44, 30, 10)
    cr.set_source_rgb(*AMBAR)
    cr.fill()
    cr.set_source_rgb(*ESCURO)
    for i in range(3):
        cr.arc(c - 11 + i * 11, 43, 3.2, 0, 2 * math.pi)
        cr.fill()

    # Head.
    arredondado(cr, 46, 76, 164, 124, 40)
    cr.set_source_rgb(*CREME)
    cr.fill_preserve()
    cr.set_source_rgb(*ESCURO)
    cr.set_line_width(6)
    cr.stroke()

    # Visor and eyes.
    arredondado(cr, 66, 100, 124, 58, 26)
    cr.set_source_rgb(*ESCURO)
    cr.fill()
    cr.set_source_rgb(*TEAL_CLARO)
    for x in (c - 28, c + 28):
        cr.save()
        cr.translate(x, 129)
        cr.scale(1, 1.25)
        cr.arc(0, 0, 11, 0, 2 * math.pi)
        cr.restore()
        cr.fill()
    cr.set_source_rgb(1, 1, 1)
    for x in (c - 24, c + 32):
        cr.arc(x, 124, 3.5, 0, 2 * math.pi)
        cr.fill()

    # Smile.
    cr.set_source_rgb(*ESCURO)
    cr.set_line_width(5)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.arc(c, 168, 16, math.pi * 0.15, math.pi * 0.85)
    cr.stroke()

    # Cheeks.
    cr.set_source_rgba(*AMBAR, 0.55)
    for x in (72, LADO - 72):
        cr.arc(x, 176, 9, 0, 2 * math.pi)
        cr.fill()


def main():
    pasta = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    destino = os.path.join(pasta, "vexo")
    os.makedirs(destino, exist_ok=True)
    sup = cairo.ImageSurface(cairo.FORMAT_ARGB32, LADO, LADO)
    desenhar(cairo.Context(sup))
    sup.write_to_png(os.path.join(destino, "vexo.png"))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the companions' mascot sheets and portraits into assets/dazudirs/.

Each mascot of MASCOTES gets a base sheet (<id>.webp), an expression sheet
(<id>-expressoes.webp) and a portrait (<id>-retrato.webp); the frame names
and the sheets' layout are written to catalogo.json beside them, which the
application reads to find a frame. Run it again after changing a drawing:
  scripts/desenhar-mascotes.py [assets folder]
Needs python3-cairo and python3-pil (scripts/install-deps.sh).
"""
import io
import json
import math
import os
import sys

import cairo
from PIL import Image

QUADRO = 128
COLUNAS_BASE = 8
COLUNAS_EXPRESSOES = 6

MASCOTES = [
    {
        "id": "bit",
        "nome": "Bit",
        "personalidade": "Curiosa, animada e atenta aos detalhes; explica com calma e comemora cada passo.",
        "paleta": ["#6574CF", "#8F9BE6", "#F2C14E", "#253144"],
    },
]

DIRECOES = ["L", "SE", "S", "SO", "O", "NO", "N", "NE"]
# Unit vector of each compass point, y pointing down.
VETOR = {d: (math.cos(i * math.pi / 4), math.sin(i * math.pi / 4)) for i, d in enumerate(DIRECOES)}

# The base sheet: standing poses, gazes and the older expressions.
QUADROS_BASE = (
    ["parado_" + d for d in DIRECOES]
    + ["olhar_" + d for d in DIRECOES]
    + [
        "expressao_feliz", "expressao_pensando_trabalhando", "expressao_concentrado",
        "expressao_comemorando", "expressao_triste_erro", "expressao_dormindo",
        "expressao_acenando", "expressao_confuso", "acao_segurando_relogio",
        "acao_digitando", "acao_carregando_caixinha", "extra_descansando",
        "expressao_surpreso", "extra_piscando",
    ]
)

# The expression sheet: one frame per mood, then the gazes.
QUADROS_EXPRESSOES = [
    "expressao_neutro", "expressao_feliz", "expressao_pensando_trabalhando",
    "expressao_concentrado", "expressao_comemorando", "expressao_triste_erro",
    "expressao_dormindo", "expressao_acenando", "expressao_confuso",
    "acao_segurando_relogio", "acao_digitando", "acao_carregando_caixinha",
    "extra_descansando", "expressao_rindo", "expressao_curioso",
    "expressao_preocupado", "expressao_alerta", "expressao_surpreso",
    "expressao_timido", "expressao_bravo", "extra_piscando",
    "expressao_acolhedor", "expressao_bocejo",
] + ["olhar_" + d for d in DIRECOES]

TINTA = (0x25 / 255, 0x31 / 255, 0x44 / 255)


def rgb(texto):
    texto = texto.lstrip("#")
    return tuple(int(texto[i:i + 2], 16) / 255 for i in (0, 2, 4))


def clarear(cor, t):
    return tuple(c + (1 - c) * t for c in cor)


def escurecer(cor, t):
    return tuple(c * (1 - t) for c in cor)


def elipse(cr, cx, cy, rx, ry):
    cr.save()
    cr.translate(cx, cy)
    cr.scale(rx, ry)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()


def retangulo_redondo(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def braco(cr, cor, x0, y0, x1, y1):
    cr.set_source_rgb(*escurecer(cor, 0.15))
    cr.set_line_width(9)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(x0, y0)
    cr.line_to(x1, y1)
    cr.stroke()


class Pose:
    """What one frame changes of the character."""

    def __init__(self, **kw):
        self.olhos = kw.get("olhos", "abertos")  # abertos, fechados, grandes, piscando, felizes
        self.boca = kw.get("boca", "sorriso")  # sorriso, riso, o, bocejo, triste, reta, onda
        self.sobrancelhas = kw.get("sobrancelhas")  # None, tristes, bravas, erguida
        self.bochechas = kw.get("bochechas", False)
        self.pupila = kw.get("pupila", (0, 0))
        self.corpo = kw.get("corpo", (0, 0))  # the face's turn towards a direction
        self.bracos = kw.get("bracos", "baixo")  # baixo, acenando, alto, queixo, teclado, caixa, relogio
        self.extra = kw.get("extra")  # zzz, pontos, suor, coracao, confete, interrogacao, exclamacao
        self.inclinar = kw.get("inclinar", 0.0)


POSES = {
    "expressao_neutro": Pose(),
    "expressao_feliz": Pose(olhos="felizes", boca="riso"),
    "expressao_pensando_trabalhando": Pose(boca="o", bracos="queixo", extra="pontos", pupila=(0.6, -0.8)),
    "expressao_concentrado": Pose(boca="reta", sobrancelhas="bravas", pupila=(0, 0.6), bracos="teclado"),
    "expressao_comemorando": Pose(olhos="felizes", boca="riso", bracos="alto", extra="confete"),
    "expressao_triste_erro": Pose(boca="triste", sobrancelhas="tristes", extra="suor", pupila=(0, 0.6)),
    "expressao_dormindo": Pose(olhos="fechados", boca="o", extra="zzz", inclinar=-0.12),
    "expressao_acenando": Pose(boca="riso", bracos="acenando"),
    "expressao_confuso": Pose(boca="onda", sobrancelhas="erguida", extra="interrogacao"),
    "acao_segurando_relogio": Pose(bracos="relogio", pupila=(-0.5, 0.7)),
    "acao_digitando": Pose(bracos="teclado", pupila=(0, 1), boca="reta"),
    "acao_carregando_caixinha": Pose(bracos="caixa", boca="o"),
    "extra_descansando": Pose(olhos="fechados", boca="sorriso", inclinar=0.15),
    "expressao_rindo": Pose(olhos="fechados", boca="riso", bracos="alto"),
    "expressao_curioso": Pose(olhos="grandes", boca="o", sobrancelhas="erguida", pupila=(0.6, -0.4)),
    "expressao_preocupado": Pose(boca="onda", sobrancelhas="tristes", extra="suor"),
    "expressao_alerta": Pose(olhos="grandes", boca="o", extra="exclamacao"),
    "expressao_surpreso": Pose(olhos="grandes", boca="o", bracos="alto"),
    "expressao_timido": Pose(boca="sorriso", bochechas=True, pupila=(-0.7, 0.7), inclinar=-0.08),
    "expressao_bravo": Pose(boca="triste", sobrancelhas="bravas"),
    "extra_piscando": Pose(olhos="piscando", boca="riso"),
    "expressao_acolhedor": Pose(olhos="felizes", boca="sorriso", bochechas=True, extra="coracao"),
    "expressao_bocejo": Pose(olhos="fechados", boca="bocejo", sobrancelhas="tristes"),
}
for _d in DIRECOES:
    _vx, _vy = VETOR[_d]
    POSES["olhar_" + _d] = Pose(pupila=(_vx, _vy))
    POSES["parado_" + _d] = Pose(corpo=(_vx, _vy))


def desenhar(cr, pose, cor):
    """One frame on a 128 x 128 grid."""
    clara = clarear(cor, 0.45)
    cr.save()
    cr.translate(64, 112)
    cr.rotate(pose.inclinar)
    cr.translate(-64, -112)
    cx, cy = pose.corpo
    fx, fy = 64 + 7 * cx, 66 + 4 * cy  # face centre

    # feet and shadow
    cr.set_source_rgba(0, 0, 0, 0.12)
    elipse(cr, 64, 118, 30, 5)
    cr.fill()
    cr.set_source_rgb(*escurecer(cor, 0.25))
    for px in (48, 80):
        elipse(cr, px + 3 * cx, 110, 9, 6)
        cr.fill()

    # antenna
    cr.set_source_rgb(*TINTA)
    cr.set_line_width(3)
    cr.move_to(64 + 4 * cx, 28)
    cr.curve_to(64 + 4 * cx, 20, 70 + 6 * cx, 16, 72 + 6 * cx, 12)
    cr.stroke()
    cr.set_source_rgb(*rgb(MASCOTES[0]["paleta"][2]))
    elipse(cr, 72 + 6 * cx, 11, 5, 5)
    cr.fill()

    # arms behind the body when low
    if pose.bracos == "baixo":
        braco(cr, cor, 30, 76, 24, 94)
        braco(cr, cor, 98, 76, 104, 94)

    # body
    cr.set_source_rgb(*cor)
    retangulo_redondo(cr, 22, 28, 84, 82, 30)
    cr.fill()
    # screen-like face plate
    cr.set_source_rgb(*clara)
    retangulo_redondo(cr, fx - 30, fy - 24, 60, 44, 18)
    cr.fill()

    # arms in front
    if pose.bracos == "acenando":
        braco(cr, cor, 30, 78, 24, 94)
        braco(cr, cor, 98, 70, 114, 40)
        cr.set_source_rgb(*escurecer(cor, 0.15))
        elipse(cr, 115, 36, 6, 6)
        cr.fill()
    elif pose.bracos == "alto":
        braco(cr, cor, 30, 66, 12, 36)
        braco(cr, cor, 98, 66, 116, 36)
    elif pose.bracos == "queixo":
        braco(cr, cor, 30, 78, 24, 94)
        braco(cr, cor, 98, 82, 80, 92)
    elif pose.bracos == "teclado":
        cr.set_source_rgb(*TINTA)
        retangulo_redondo(cr, 30, 96, 68, 14, 4)
        cr.fill()
        cr.set_source_rgb(0.85, 0.88, 0.95)
        for i in range(6):
            cr.rectangle(35 + i * 10.5, 99, 7, 3)
            cr.rectangle(35 + i * 10.5, 104, 7, 3)
        cr.fill()
        braco(cr, cor, 32, 82, 44, 98)
        braco(cr, cor, 96, 82, 84, 98)
    elif pose.bracos == "caixa":
        cr.set_source_rgb(0.80, 0.62, 0.38)
        retangulo_redondo(cr, 40, 84, 48, 30, 3)
        cr.fill()
        cr.set_source_rgb(0.62, 0.45, 0.25)
        cr.set_line_width(2)
        cr.move_to(64, 84)
        cr.line_to(64, 114)
        cr.stroke()
        braco(cr, cor, 30, 76, 40, 92)
        braco(cr, cor, 98, 76, 88, 92)
    elif pose.bracos == "relogio":
        braco(cr, cor, 30, 78, 24, 94)
        braco(cr, cor, 98, 80, 100, 96)
        cr.set_source_rgb(*rgb(MASCOTES[0]["paleta"][2]))
        elipse(cr, 100, 98, 15, 15)
        cr.fill()
        cr.set_source_rgb(1, 1, 1)
        elipse(cr, 100, 98, 11, 11)
        cr.fill()
        cr.set_source_rgb(*TINTA)
        cr.set_line_width(2.5)
        cr.move_to(100, 98)
        cr.line_to(100, 90)
        cr.move_to(100, 98)
        cr.line_to(106, 101)
        cr.stroke()

    rosto(cr, pose, fx, fy)
    enfeite(cr, pose)
    cr.restore()


def rosto(cr, pose, fx, fy):
    cr.set_source_rgb(*TINTA)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(4)
    px, py = pose.pupila
    ey = fy - 6
    for lado, ex in (("e", fx - 13), ("d", fx + 13)):
        fechado = pose.olhos == "fechados" or (pose.olhos == "piscando" and lado == "e")
        if fechado:
            cr.move_to(ex - 6, ey + 1)
            cr.curve_to(ex - 2, ey + 4, ex + 2, ey + 4, ex + 6, ey + 1)
            cr.stroke()
        elif pose.olhos == "felizes":
            cr.move_to(ex - 6, ey + 2)
            cr.curve_to(ex - 2, ey - 4, ex + 2, ey - 4, ex + 6, ey + 2)
            cr.stroke()
        else:
            grande = pose.olhos == "grandes"
            rx, ry = (6, 8) if grande else (4.5, 6.5)
            cr.set_source_rgb(*TINTA)
            elipse(cr, ex + 5 * px, ey + 4 * py, rx, ry)
            cr.fill()
            cr.set_source_rgb(1, 1, 1)
            elipse(cr, ex + 5 * px + 1.5, ey + 4 * py - 2.5, 1.6, 1.6)
            cr.fill()
            cr.set_source_rgb(*TINTA)
    if pose.sobrancelhas:
        cr.set_line_width(3)
        for sinal, ex in ((-1, fx - 13), (1, fx + 13)):
            dentro, fora = ex - sinal * 6, ex + sinal * 6
            if pose.sobrancelhas == "tristes":
                ydentro, yfora = ey - 14, ey - 10
            elif pose.sobrancelhas == "bravas":
                ydentro, yfora = ey - 9, ey - 14
            else:  # one brow raised
                ydentro = yfora = ey - (16 if sinal > 0 else 11)
            cr.move_to(dentro, ydentro)
            cr.line_to(fora, yfora)
            cr.stroke()
    if pose.bochechas:
        cr.set_source_rgba(0xF4 / 255, 0x9A / 255, 0xA9 / 255, 0.75)
        elipse(cr, fx - 22, fy + 6, 6, 3.5)
        elipse(cr, fx + 22, fy + 6, 6, 3.5)
        cr.fill()
    cr.set_source_rgb(*TINTA)
    cr.set_line_width(3.5)
    my = fy + 9
    b = pose.boca
    if b == "sorriso":
        cr.arc(fx, my - 4, 8, 0.15 * math.pi, 0.85 * math.pi)
        cr.stroke()
    elif b == "riso":
        cr.move_to(fx - 10, my - 2)
        cr.arc_negative(fx, my - 2, 10, math.pi, 0)
        cr.close_path()
        cr.fill()
        cr.set_source_rgb(0.93, 0.45, 0.52)
        elipse(cr, fx, my + 5, 5, 2.5)
        cr.fill()
    elif b == "o":
        elipse(cr, fx, my + 1, 3.5, 4.5)
        cr.stroke()
    elif b == "bocejo":
        elipse(cr, fx, my + 2, 5, 8)
        cr.fill()
    elif b == "triste":
        cr.arc(fx, my + 8, 8, 1.2 * math.pi, 1.8 * math.pi)
        cr.stroke()
    elif b == "reta":
        cr.move_to(fx - 7, my + 1)
        cr.line_to(fx + 7, my + 1)
        cr.stroke()
    elif b == "onda":
        cr.move_to(fx - 9, my + 2)
        cr.curve_to(fx - 5, my - 2, fx - 1, my + 5, fx + 2, my + 1)
        cr.curve_to(fx + 5, my - 2, fx + 7, my + 2, fx + 9, my + 1)
        cr.stroke()


def enfeite(cr, pose):
    e = pose.extra
    cr.set_source_rgb(*TINTA)
    if e == "zzz":
        cr.select_font_face("Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        for i, (x, y, s) in enumerate(((96, 30, 12), (106, 18, 10), (114, 8, 8))):
            cr.set_font_size(s)
            cr.move_to(x, y)
            cr.show_text("z")
    elif e == "pontos":
        for i in range(3):
            elipse(cr, 96 + i * 9, 20 - i * 4, 3 + i, 3 + i)
            cr.fill()
    elif e == "suor":
        cr.set_source_rgb(0.55, 0.78, 0.95)
        cr.move_to(100, 30)
        cr.curve_to(94, 42, 98, 48, 101, 48)
        cr.curve_to(104, 48, 108, 42, 100, 30)
        cr.fill()
    elif e == "coracao":
        cr.set_source_rgb(0.93, 0.38, 0.48)
        cr.move_to(104, 32)
        cr.curve_to(96, 24, 100, 16, 104, 22)
        cr.curve_to(108, 16, 112, 24, 104, 32)
        cr.fill()
    elif e == "confete":
        for x, y, c in ((14, 16, (0.95, 0.76, 0.31)), (110, 14, (0.93, 0.38, 0.48)),
                        (24, 8, (0.40, 0.78, 0.62)), (100, 6, (0.55, 0.78, 0.95)),
                        (60, 6, (0.95, 0.76, 0.31))):
            cr.set_source_rgb(*c)
            cr.rectangle(x, y, 5, 5)
            cr.fill()
    elif e in ("interrogacao", "exclamacao"):
        cr.select_font_face("Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        cr.set_font_size(22)
        cr.move_to(100, 30)
        cr.show_text("?" if e == "interrogacao" else "!")


def folha(nomes, colunas, cor):
    linhas = (len(nomes) + colunas - 1) // colunas
    sup = cairo.ImageSurface(cairo.FORMAT_ARGB32, colunas * QUADRO, linhas * QUADRO)
    cr = cairo.Context(sup)
    for i, nome in enumerate(nomes):
        cr.save()
        cr.translate((i % colunas) * QUADRO, (i // colunas) * QUADRO)
        cr.scale(QUADRO / 128, QUADRO / 128)
        desenhar(cr, POSES[nome], cor)
        cr.restore()
    return sup


def retrato(cor):
    sup = cairo.ImageSurface(cairo.FORMAT_ARGB32, 256, 256)
    cr = cairo.Context(sup)
    cr.set_source_rgb(*clarear(cor, 0.8))
    elipse(cr, 128, 128, 124, 124)
    cr.fill()
    cr.translate(20, 16)
    cr.scale(216 / 128, 216 / 128)
    desenhar(cr, POSES["expressao_acenando"], cor)
    return sup


def gravar_webp(sup, caminho):
    buf = io.BytesIO()
    sup.write_to_png(buf)
    buf.seek(0)
    Image.open(buf).convert("RGBA").save(caminho, "WEBP", lossless=True, quality=100, method=6)


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    pasta = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, "assets", "dazudirs")
    os.makedirs(pasta, exist_ok=True)
    for m in MASCOTES:
        cor = rgb(m["paleta"][0])
        gravar_webp(folha(QUADROS_BASE, COLUNAS_BASE, cor), os.path.join(pasta, m["id"] + ".webp"))
        gravar_webp(folha(QUADROS_EXPRESSOES, COLUNAS_EXPRESSOES, cor),
                    os.path.join(pasta, m["id"] + "-expressoes.webp"))
        gravar_webp(retrato(cor), os.path.join(pasta, m["id"] + "-retrato.webp"))
    catalogo = {
        "mascotes": MASCOTES,
        "quadros": QUADROS_BASE,
        "colunas": COLUNAS_BASE,
        "quadro": QUADRO,
        "expressoes": {
            "arquivo": "{id}-expressoes.webp",
            "quadros": QUADROS_EXPRESSOES,
            "colunas": COLUNAS_EXPRESSOES,
            "quadro": QUADRO,
        },
    }
    with open(os.path.join(pasta, "catalogo.json"), "w", encoding="utf-8") as f:
        json.dump(catalogo, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()

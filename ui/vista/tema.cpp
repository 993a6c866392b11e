#include "ui/vista/tema.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numeros.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

struct Hsl {
  double h, s, l;
};

Hsl paraHsl(std::uint32_t c) {
  const double r = ((c >> 16) & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = (c & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl o{0, 0, (mx + mn) / 2};
  if (mx == mn) return o;
  const double d = mx - mn;
  o.s = o.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r) o.h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) o.h = (b - r) / d + 2;
  else o.h = (r - g) / d + 4;
  o.h /= 6;
  return o;
}

double canal(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

std::uint32_t deHsl(Hsl c) {
  double r, g, b;
  if (c.s == 0) {
    r = g = b = c.l;
  } else {
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    r = canal(p, q, c.h + 1.0 / 3);
    g = canal(p, q, c.h);
    b = canal(p, q, c.h - 1.0 / 3);
  }
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return 0xFF000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

} // namespace

std::uint32_t tomDe(std::uint32_t cor, int tom) {
  Hsl h = paraHsl(cor);
  h.l = std::clamp(tom, 0, 100) / 100.0;
  return deHsl(h);
}

Tema temaPara(Brilho brilho) {
  Tema t;
  t.brilho = brilho;
  t.familiaDaFonte = "\"Inter\", \"Inter\", \"Noto Sans\", \"Segoe UI\", \"Roboto\"";
  const bool escuro = brilho == Brilho::escuro;
  t.primario = escuro ? tomDe(t.destaque, 80) : t.destaque;
  t.sobrePrimario = escuro ? tomDe(t.destaque, 20) : 0xFFFFFFFF;
  t.fundo = escuro ? 0xFF0E1117 : 0xFFF7F8FB;
  t.barra = escuro ? 0xFF0E1117 : 0xFFFFFFFF;
  t.superficie = escuro ? 0xFF171B23 : 0xFFFFFFFF;
  t.texto = escuro ? 0xFFE6E8EE : 0xFF1A1C22;
  t.contorno = escuro ? 0x1FFFFFFF : 0x1F000000;
  return t;
}

Brilho brilhoDe(ModoDoTema modo, bool sistemaEscuro) {
  switch (modo) {
  case ModoDoTema::light: return Brilho::claro;
  case ModoDoTema::dark: return Brilho::escuro;
  case ModoDoTema::system: break;
  }
  return sistemaEscuro ? Brilho::escuro : Brilho::claro;
}

double escalaEfetiva(double sistema, double escala) {
  if (!(sistema > 0) || !std::isfinite(sistema)) sistema = 1.0;
  if (!(escala > 0) || !std::isfinite(escala)) escala = 1.0;
  return std::clamp(sistema, escala, escala * 1.3);
}

double fatorDeFonte(double sistema, double escala) {
  if (!(sistema > 0) || !std::isfinite(sistema)) sistema = 1.0;
  return escalaEfetiva(sistema, escala) / sistema;
}

std::string corCss(std::uint32_t c) {
  const unsigned a = c >> 24;
  if (a == 0xFF) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", c & 0xFFFFFFu);
    return b;
  }
  return corCss(c | 0xFF000000u, a / 255.0);
}

std::string corCss(std::uint32_t c, double opacidade) {
  char b[48];
  std::snprintf(b, sizeof b, "rgba(%u,%u,%u,", (c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu);
  return b + base::decimalCurto(std::clamp(opacidade, 0.0, 1.0), 3) + ")"; // a point in any locale
}

std::string cssDoTema(const Tema& t, double fator) {
  char escala[32];
  std::snprintf(escala, sizeof escala, "%.0f%%", fator * 100);
  const std::string px = "px";
  const std::string troca = std::to_string(t.duracaoDaTrocaMs) + "ms";
  std::string css;
  css += "#zerezi_raiz { background-color: " + corCss(t.fundo) + "; color: " + corCss(t.texto) +
         "; font-family: " + t.familiaDaFonte + "; transition: background-color " + troca + " ease, color " + troca +
         " ease; }\n";
  css += "#escala_do_texto { font-size: " + std::string(escala) + "; }\n";
  css += "#zerezi_raiz .barra-de-titulo { background-color: " + corCss(t.barra) + "; padding: 4px 8px; transition: background-color " + troca + " ease; }\n";
  css += "#zerezi_raiz .barra-de-titulo .titulo { font-weight: bold; font-size: 17px; }\n";
  css += "#zerezi_raiz entry, #zerezi_raiz textview text { background-color: " + corCss(t.superficie) +
         "; background-image: none; border: none; box-shadow: none; border-radius: " + std::to_string(t.raioDoCampo) + px + "; }\n";
  css += "#zerezi_raiz .cartao { background-color: " + corCss(t.superficie) + "; border: 1px solid " + corCss(t.contorno) +
         "; border-radius: " + std::to_string(t.raioDoCartao) + px + "; }\n";
  css += "dialog, messagedialog, aboutdialog { background-color: " + corCss(t.superficie) + "; border-radius: " +
         std::to_string(t.raioDoDialogo) + px + "; }\n";
  css += "#aviso_no_topo .aviso { background-color: " + corCss(t.superficie) + "; color: " + corCss(t.texto) +
         "; border-radius: " + std::to_string(t.raioDoAviso) + px + "; border: 1px solid " + corCss(t.contorno) +
         "; padding: 10px 16px; box-shadow: 0 4px 14px rgba(0,0,0,0.18); }\n";
  css += "#zerezi_raiz button.suggested-action { background-image: none; background-color: " + corCss(t.primario) +
         "; color: " + corCss(t.sobrePrimario) + "; border-radius: " + std::to_string(t.raioDoBotao) + px + "; }\n";
  css += "#zerezi_raiz button:hover, #zerezi_raiz row:hover { background-image: none; background-color: " +
         corCss(t.destaque, t.opacidadeDoHover) + "; }\n";
  css += "#zerezi_raiz button:focus, #zerezi_raiz row:focus, #zerezi_raiz row:selected { background-image: none; background-color: " +
         corCss(t.destaque, t.opacidadeDoFoco) + "; color: " + corCss(t.texto) + "; }\n";
  css += "#zerezi_raiz .titulo { font-weight: bold; }\n";
  return css;
}

} // namespace zerezi

#include <algorithm>
#include <cmath>

#include "mensagens/canais/aparencia_chat_site_previa_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi::previa_chat_site {

namespace aparencia_chat_site_desenho_detalhe {

constexpr double kMargem = 12;
constexpr double kFechar = 28;

void pintarCor(cairo_t* cr, std::uint32_t argb, double alfa = 1) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        alfa * ((argb >> 24) & 0xFF) / 255.0);
}

void arredondado(cairo_t* cr, const CaixaDaPrevia& c) {
  const double r = std::clamp(c.raio, 0.0, std::min(c.largura, c.altura) / 2);
  if (r <= 0) cairo_rectangle(cr, c.x, c.y, c.largura, c.altura);
  else gtk::retanguloArredondado(cr, c.x, c.y, c.largura, c.altura, r);
}

// The laid-out text of `t`, made on first use with its size, weight and
// line cap; the layout is touched only when text or width change.
PangoLayout* preparar(GtkWidget* w, TextoDesenhado& t, const std::string& texto, double px, bool negrito,
                      int largura, int linhas) {
  if (!t.layout) {
    t.layout = gtk_widget_create_pango_layout(w, nullptr);
    PangoFontDescription* f = pango_font_description_copy(pango_context_get_font_description(
        pango_layout_get_context(t.layout)));
    pango_font_description_set_absolute_size(f, px * PANGO_SCALE);
    pango_font_description_set_weight(f, negrito ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(t.layout, f);
    pango_font_description_free(f);
    pango_layout_set_wrap(t.layout, PANGO_WRAP_WORD_CHAR);
    if (linhas > 0) {
      pango_layout_set_height(t.layout, -linhas);
      pango_layout_set_ellipsize(t.layout, PANGO_ELLIPSIZE_END);
    }
    t.texto.clear();
    pango_layout_set_text(t.layout, "", 0);
    t.largura = -2;
  }
  if (t.texto != texto) {
    t.texto = texto;
    pango_layout_set_text(t.layout, texto.data(), static_cast<int>(texto.size()));
  }
  if (t.largura != largura) {
    t.largura = largura;
    pango_layout_set_width(t.layout, largura < 0 ? -1 : largura * PANGO_SCALE);
  }
  return t.layout;
}

double alturaDe(PangoLayout* l) {
  int a = 0;
  pango_layout_get_pixel_size(l, nullptr, &a);
  return a;
}

double larguraDe(PangoLayout* l) {
  int lg = 0;
  pango_layout_get_pixel_size(l, &lg, nullptr);
  return lg;
}

void escrever(cairo_t* cr, PangoLayout* l, double x, double y, std::uint32_t cor, double alfa = 1) {
  pintarCor(cr, cor, alfa);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, l);
}

int largura(double v) { return std::max(1, static_cast<int>(std::floor(v))); }

// Icons drawn as paths so they take any colour at any size.
void iconeDeConversa(cairo_t* cr, double cx, double cy, double t) {
  const double l = t * 0.78, a = t * 0.6, x = cx - l / 2, y = cy - t * 0.36;
  cairo_new_path(cr);
  gtk::retanguloArredondado(cr, x, y, l, a, a * 0.3);
  cairo_move_to(cr, x + l * 0.22, y + a);
  cairo_line_to(cr, x + l * 0.16, y + a + t * 0.2);
  cairo_line_to(cr, x + l * 0.44, y + a);
  cairo_set_line_width(cr, std::max(1.5, t / 12));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void iconeDeFechar(cairo_t* cr, double cx, double cy, double t) {
  const double m = t * 0.28;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - m, cy - m);
  cairo_line_to(cr, cx + m, cy + m);
  cairo_move_to(cr, cx + m, cy - m);
  cairo_line_to(cr, cx - m, cy + m);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void iconeDeMais(cairo_t* cr, double cx, double cy, double t) {
  const double m = t * 0.3;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - m, cy);
  cairo_line_to(cr, cx + m, cy);
  cairo_move_to(cr, cx, cy - m);
  cairo_line_to(cr, cx, cy + m);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void iconeDeEnviar(cairo_t* cr, double cx, double cy, double t) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - t * 0.4, cy - t * 0.36);
  cairo_line_to(cr, cx + t * 0.42, cy);
  cairo_line_to(cr, cx - t * 0.4, cy + t * 0.36);
  cairo_line_to(cr, cx - t * 0.26, cy);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Black at about 15 %, blurred over 12 with no offset: rings that fade out.
void sombra(cairo_t* cr, const CaixaDaPrevia& c) {
  constexpr int kAneis = 6;
  for (int i = kAneis; i >= 1; --i) {
    const double d = 12.0 * i / kAneis;
    CaixaDaPrevia a{c.x - d, c.y - d, c.largura + 2 * d, c.altura + 2 * d, c.raio + d};
    cairo_new_path(cr);
    arredondado(cr, a);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15 / kAneis);
    cairo_fill(cr);
  }
}

// The part of the frame being painted. Clipping to rounded corners makes
// every later operation paint through a mask, so a plain rectangle is used
// wherever the painted part misses the corners.
struct Sujo {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool toca(const CaixaDaPrevia& c) const {
    return x0 < c.x + c.largura && x1 > c.x && y0 < c.y + c.altura && y1 > c.y;
  }
  bool dentro(const CaixaDaPrevia& c) const {
    return x0 >= c.x && y0 >= c.y && x1 <= c.x + c.largura && y1 <= c.y + c.altura;
  }
  bool tocaCantos(const CaixaDaPrevia& c) const {
    const double r = c.raio;
    return toca({c.x, c.y, r, r}) || toca({c.x + c.largura - r, c.y, r, r}) || toca({c.x, c.y + c.altura - r, r, r}) ||
           toca({c.x + c.largura - r, c.y + c.altura - r, r, r});
  }
};

Sujo sujoDe(cairo_t* cr) {
  Sujo s;
  cairo_clip_extents(cr, &s.x0, &s.y0, &s.x1, &s.y1);
  return s;
}

void recortar(cairo_t* cr, const CaixaDaPrevia& c, const Sujo& sujo) {
  cairo_new_path(cr);
  if (c.raio > 0 && sujo.tocaCantos(c)) arredondado(cr, c);
  else cairo_rectangle(cr, c.x, c.y, c.largura, c.altura);
  cairo_clip(cr);
}

Tema temaDoAplicativo() { return temaPara(gtk::temaEscuro() ? Brilho::escuro : Brilho::claro); }

} // namespace aparencia_chat_site_desenho_detalhe

TextoDesenhado::~TextoDesenhado() {
  if (layout) g_object_unref(layout);
}

void esquecerTextos(PreviaDoChatSiteState& s) {
  for (TextoDesenhado* t : {&s.titulo, &s.subtitulo, &s.saudacao, &s.escreva, &s.pilula, &s.pilulaMedida,
                            &s.seuSite, &s.tituloDoFormulario, &s.consentimento, &s.comecar}) {
    if (t->layout) g_object_unref(t->layout);
    t->layout = nullptr;
  }
  s.rotulos.clear();
}

void dispor(PreviaDoChatSiteState& s) {
  using namespace aparencia_chat_site_desenho_detalhe;
  Disposicao& d = s.d;
  GtkWidget* w = s.area;
  d.largura = gtk_widget_get_allocated_width(w);
  d.altura = gtk_widget_get_allocated_height(w);
  d.aberta = s.aberta();
  const auto& a = s.e.aparencia;

  std::string textoDaPilula = textoDaAparencia(a, "texto_lancador");
  if (textoDaPilula.empty()) textoDaPilula = s.tx("abrir");
  MedidasDaPrevia m{.largura = d.largura,
                    .altura = d.altura,
                    .celular = s.celular(),
                    .aEsquerda = s.e.posicao == "esquerda",
                    .janela = textoDaAparencia(a, "janela"),
                    .lancador = textoDaAparencia(a, "lancador"),
                    .bordaX = numeroDaAparencia(a, "borda_x", 20),
                    .bordaY = numeroDaAparencia(a, "borda_y", 20),
                    .cantos = numeroDaAparencia(a, "cantos", 16),
                    .alturaDoFormulario = alturaDoFormularioDaPrevia(s.prechat())};
  if (m.lancador == "pilula")
    m.larguraDoTextoDaPilula = larguraDe(preparar(w, s.pilulaMedida, textoDaPilula, 11, false, -1, 1));
  d.forma = formaDaPrevia(m, d.aberta);
  d.cores = coresDaPrevia(a, s.e.cor, s.e.temaDaPrevia, gtk::temaEscuro());
  if (m.lancador == "pilula")
    preparar(w, s.pilula, textoDaPilula, 11, false, largura(d.forma.larguraMaximaDoTextoDaPilula), 1);
  preparar(w, s.seuSite, t("Seu site"), 12, true, -1, 1);
  if (!d.aberta) return;

  const CaixaDaPrevia& j = d.forma.janela;
  const double esquerda = j.x + kMargem;
  const double xDoTexto = esquerda + (s.logo ? 34 : 0);
  const double larguraDoTexto = std::max(1.0, j.x + j.largura - 8 - kFechar - 8 - xDoTexto);
  PangoLayout* titulo =
      preparar(w, s.titulo, s.e.nome.empty() ? s.tx("nome") : s.e.nome, 12, true, largura(larguraDoTexto), 2);
  double bloco = alturaDe(titulo);
  double alturaDoSubtitulo = 0;
  if (!s.e.subtitulo.empty()) {
    alturaDoSubtitulo = alturaDe(preparar(w, s.subtitulo, s.e.subtitulo, 10, false, largura(larguraDoTexto), 1));
    bloco += 2 + alturaDoSubtitulo;
  }
  d.alturaDoCabecalho = std::min(j.altura, std::max(56.0, bloco + 24));
  const double yDoTitulo = j.y + (d.alturaDoCabecalho - bloco) / 2;
  d.subtitulo = {xDoTexto, yDoTitulo + bloco - alturaDoSubtitulo, larguraDoTexto, alturaDoSubtitulo};
  d.fechar = {j.x + j.largura - 8 - kFechar, j.y + (d.alturaDoCabecalho - kFechar) / 2, kFechar, kFechar};
  d.logo = {esquerda, j.y + (d.alturaDoCabecalho - 24) / 2, 24, 24, 12};

  const double larguraDaEscrita = std::max(1.0, j.largura - kMargem - 18 - 10 - 10 - 18 - kMargem);
  d.alturaDaEscrita =
      std::max(48.0, alturaDe(preparar(w, s.escreva, s.tx("escreva"), 11, false, largura(larguraDaEscrita), 2)) + 24);
  d.corpo = {j.x, j.y + d.alturaDoCabecalho, j.largura,
             std::max(0.0, j.altura - d.alturaDoCabecalho - d.alturaDaEscrita)};

  const int larguraDoCorpo = largura(j.largura - 2 * kMargem);
  double formulario = 0;
  const nlohmann::json* p = s.prechat();
  d.comFormulario = prechatLigado(p);
  d.campos = 0;
  d.comConsentimento = false;
  if (d.comFormulario) {
    auto traduzir = [&s](std::string_view k) { return s.tx(k); };
    formulario += alturaDe(preparar(w, s.tituloDoFormulario, s.tx("prechat"), 12, true, larguraDoCorpo, 0)) + 8;
    const auto campos = camposDaPrevia(p, traduzir);
    while (s.rotulos.size() < campos.size()) s.rotulos.push_back(std::make_unique<TextoDesenhado>());
    d.campos = campos.size();
    for (std::size_t i = 0; i < campos.size(); ++i) {
      const std::string rotulo = campos[i].rotulo + (campos[i].obrigatorio ? " *" : "");
      formulario += alturaDe(preparar(w, *s.rotulos[i], rotulo, 11, false, larguraDoCorpo, 1)) + 4 + 24 + 8;
    }
    auto c = consentimentoDaPrevia(p, traduzir);
    d.comConsentimento = c.has_value();
    if (c)
      formulario +=
          std::max(14.0, alturaDe(preparar(w, s.consentimento, *c, 10, false, largura(larguraDoCorpo - 22), 0))) +
          8;
    preparar(w, s.comecar, s.tx("comecar"), 11, false, larguraDoCorpo, 1);
    formulario += 8 + 28;
  }
  d.alturaDoFormularioDesenhado = formulario;
  disporSaudacao(s);
}

void disporSaudacao(PreviaDoChatSiteState& s) {
  using namespace aparencia_chat_site_desenho_detalhe;
  Disposicao& d = s.d;
  const CaixaDaPrevia& j = d.forma.janela;
  d.saudacao = {j.x + kMargem, 0, j.largura - 2 * kMargem, 0};
  d.saudacao.altura = alturaDe(preparar(s.area, s.saudacao, s.e.saudacao.empty() ? s.tx("saudacao") : s.e.saudacao,
                                        12, false, largura(d.saudacao.largura), 0));
  const double formulario = d.alturaDoFormularioDesenhado;
  d.yDoFormulario = kMargem + d.saudacao.altura + 10;
  d.conteudoDoCorpo = kMargem + d.saudacao.altura + (formulario > 0 ? 10 + formulario : 0) + kMargem;
  s.rolagem = std::clamp(s.rolagem, 0.0, std::max(0.0, d.conteudoDoCorpo - d.corpo.altura));
  d.saudacao.y = d.corpo.y + kMargem - s.rolagem;
  if (formulario > 0) {
    const double topo = d.corpo.y + d.yDoFormulario - s.rolagem;
    const double y0 = std::max(topo, d.corpo.y), y1 = std::min(topo + formulario, d.corpo.y + d.corpo.altura);
    d.formulario = {j.x + kMargem, y0, j.largura - 2 * kMargem, std::max(0.0, y1 - y0)};
  } else {
    d.formulario = {};
  }
}

namespace aparencia_chat_site_desenho_detalhe {

void desenharPagina(PreviaDoChatSiteState& s, cairo_t* cr, const Tema& tema) {
  const double esquerda = s.margens.atual[0], direita = s.margens.atual[1];
  const double largura = std::max(0.0, s.d.largura - esquerda - direita);
  escrever(cr, s.seuSite.layout, esquerda, 16, tema.texto, 0.75);
  const double frac[] = {1.0, 0.86, 0.94, 0.62};
  double y = 16 + alturaDe(s.seuSite.layout) + 10;
  for (double f : frac) {
    cairo_new_path(cr);
    arredondado(cr, {esquerda, y, largura * f, 8, 4});
    pintarCor(cr, tema.texto, 0.10);
    cairo_fill(cr);
    y += 14;
  }
}

void desenharFormulario(PreviaDoChatSiteState& s, cairo_t* cr, double x, double y, double l) {
  const auto& c = s.d.cores;
  escrever(cr, s.tituloDoFormulario.layout, x, y, c.textoDoCorpo);
  y += alturaDe(s.tituloDoFormulario.layout) + 8;
  for (std::size_t i = 0; i < s.d.campos; ++i) {
    PangoLayout* rotulo = s.rotulos[i]->layout;
    escrever(cr, rotulo, x, y, c.textoDoCorpo);
    y += alturaDe(rotulo) + 4;
    cairo_new_path(cr);
    arredondado(cr, {x + 0.5, y + 0.5, l - 1, 23, 5});
    pintarCor(cr, c.textoDoCorpo, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    y += 24 + 8;
  }
  if (s.d.comConsentimento) {
    cairo_new_path(cr);
    arredondado(cr, {x + 0.5, y + 0.5, 13, 13, 3});
    pintarCor(cr, c.textoDoCorpo, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    escrever(cr, s.consentimento.layout, x + 22, y, c.textoDoCorpo);
    y += std::max(14.0, alturaDe(s.consentimento.layout)) + 8;
  }
  y += 8;
  cairo_new_path(cr);
  arredondado(cr, {x, y, l, 28, 6});
  pintarCor(cr, c.principal);
  cairo_fill(cr);
  PangoLayout* comecar = s.comecar.layout;
  pango_layout_set_alignment(comecar, PANGO_ALIGN_CENTER);
  escrever(cr, comecar, x, y + (28 - alturaDe(comecar)) / 2, c.textoDoCabecalho);
}

void desenharLogo(PreviaDoChatSiteState& s, cairo_t* cr) {
  const CaixaDaPrevia& c = s.d.logo;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, c.x + 12, c.y + 12, 12, 0, 2 * G_PI);
  cairo_clip(cr);
  const double lado = gdk_pixbuf_get_width(s.logo);
  cairo_translate(cr, c.x, c.y);
  cairo_scale(cr, 24 / lado, 24 / lado);
  gdk_cairo_set_source_pixbuf(cr, s.logo, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void desenharCabecalho(PreviaDoChatSiteState& s, cairo_t* cr);
void desenharEscrita(PreviaDoChatSiteState& s, cairo_t* cr, double yDaEscrita);

void desenharJanela(PreviaDoChatSiteState& s, cairo_t* cr, const Sujo& sujo) {
  const Disposicao& d = s.d;
  const auto& c = d.cores;
  const CaixaDaPrevia& j = d.forma.janela;
  if (!sujo.dentro(j)) sombra(cr, j);
  cairo_save(cr);
  recortar(cr, j, sujo);
  pintarCor(cr, c.fundoDaJanela);
  cairo_paint(cr);
  const double yDaEscrita = j.y + j.altura - d.alturaDaEscrita;
  if (sujo.toca(d.corpo)) {
    cairo_save(cr);
    cairo_rectangle(cr, d.corpo.x, d.corpo.y, d.corpo.largura, d.corpo.altura);
    cairo_clip(cr);
    const double topo = d.corpo.y - s.rolagem;
    escrever(cr, s.saudacao.layout, j.x + kMargem, topo + kMargem, c.textoDoCorpo);
    if (d.comFormulario)
      desenharFormulario(s, cr, j.x + kMargem, topo + d.yDoFormulario, j.largura - 2 * kMargem);
    cairo_restore(cr);
  }
  if (sujo.toca({j.x, j.y, j.largura, d.alturaDoCabecalho})) desenharCabecalho(s, cr);
  if (sujo.toca({j.x, yDaEscrita, j.largura, d.alturaDaEscrita})) desenharEscrita(s, cr, yDaEscrita);
  cairo_restore(cr);
}

void desenharCabecalho(PreviaDoChatSiteState& s, cairo_t* cr) {
  const Disposicao& d = s.d;
  const auto& c = d.cores;
  const CaixaDaPrevia& j = d.forma.janela;
  cairo_rectangle(cr, j.x, j.y, j.largura, d.alturaDoCabecalho);
  pintarCor(cr, c.principal);
  cairo_fill(cr);
  if (s.logo) desenharLogo(s, cr);
  const double xDoTexto = d.subtitulo.x;
  const double bloco = alturaDe(s.titulo.layout) + (s.e.subtitulo.empty() ? 0 : 2 + d.subtitulo.altura);
  escrever(cr, s.titulo.layout, xDoTexto, j.y + (d.alturaDoCabecalho - bloco) / 2, c.textoDoCabecalho);
  if (!s.e.subtitulo.empty()) escrever(cr, s.subtitulo.layout, xDoTexto, d.subtitulo.y, c.textoDoCabecalho, 0.85);
  pintarCor(cr, c.textoDoCabecalho);
  iconeDeFechar(cr, d.fechar.x + kFechar / 2, d.fechar.y + kFechar / 2, 18);
}

void desenharEscrita(PreviaDoChatSiteState& s, cairo_t* cr, double yDaEscrita) {
  const Disposicao& d = s.d;
  const auto& c = d.cores;
  const CaixaDaPrevia& j = d.forma.janela;
  cairo_rectangle(cr, j.x, yDaEscrita, j.largura, 1);
  pintarCor(cr, c.textoDoCorpo, 0.12);
  cairo_fill(cr);
  const double meio = yDaEscrita + d.alturaDaEscrita / 2;
  pintarCor(cr, c.textoDoCorpo, 0.8);
  iconeDeMais(cr, j.x + kMargem + 9, meio, 18);
  escrever(cr, s.escreva.layout, j.x + kMargem + 18 + 10, meio - alturaDe(s.escreva.layout) / 2, c.textoDoCorpo,
           0.7);
  pintarCor(cr, c.principal);
  iconeDeEnviar(cr, j.x + j.largura - kMargem - 9, meio, 18);
}

void desenharLancador(PreviaDoChatSiteState& s, cairo_t* cr) {
  const auto& a = s.lancador.atual;
  const CaixaDaPrevia l{a[0], a[1], a[2], a[3], a[4]};
  const auto& c = s.d.cores;
  cairo_new_path(cr);
  arredondado(cr, {l.x, l.y + 2, l.largura, l.altura, l.raio});
  cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
  cairo_fill(cr);
  cairo_new_path(cr);
  arredondado(cr, l);
  pintarCor(cr, c.principal);
  cairo_fill(cr);
  pintarCor(cr, c.textoDoCabecalho);
  const bool pilula = textoDaAparencia(s.e.aparencia, "lancador") == "pilula";
  if (!pilula) {
    iconeDeConversa(cr, l.x + l.largura / 2, l.y + l.altura / 2, 24);
    return;
  }
  cairo_save(cr);
  cairo_new_path(cr);
  arredondado(cr, l);
  cairo_clip(cr);
  iconeDeConversa(cr, l.x + 12 + 11, l.y + l.altura / 2, 22);
  escrever(cr, s.pilula.layout, l.x + 12 + 22 + 8, l.y + (l.altura - alturaDe(s.pilula.layout)) / 2,
           c.textoDoCabecalho);
  cairo_restore(cr);
}

} // namespace aparencia_chat_site_desenho_detalhe

void desenhar(PreviaDoChatSiteState& s, cairo_t* cr) {
  using namespace aparencia_chat_site_desenho_detalhe;
  const Tema tema = temaDoAplicativo();
  const CaixaDaPrevia moldura{0, 0, s.d.largura, s.d.altura, 12};
  const Sujo sujo = sujoDe(cr);
  cairo_save(cr);
  recortar(cr, moldura, sujo);
  // The open window is opaque: what lies under it is not painted.
  if (!s.d.aberta || !sujo.dentro(s.d.forma.janela)) {
    pintarCor(cr, tema.superficie);
    cairo_paint(cr);
    desenharPagina(s, cr, tema);
  }
  if (s.d.aberta) desenharJanela(s, cr, sujo);
  else desenharLancador(s, cr);
  cairo_restore(cr);
  if (sujo.dentro({1, 1, s.d.largura - 2, s.d.altura - 2})) return;
  cairo_new_path(cr);
  arredondado(cr, {0.5, 0.5, s.d.largura - 1, s.d.altura - 1, 11.5});
  pintarCor(cr, tema.texto, 0.14);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

} // namespace zerezi::previa_chat_site

#include "ui/mensagem/estado_da_resposta.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "base/texto.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

ForjaNaResposta forjaDoRaciocinio(std::string_view r) {
  if (r.find("Criando o video") != std::string_view::npos) return ForjaNaResposta::video;
  if (r.find("Gerando o modelo 3d") != std::string_view::npos) return ForjaNaResposta::modelo3d;
  if (r.find("Gerando o pdf") != std::string_view::npos) return ForjaNaResposta::documento;
  if (r.find("Editando a imagem") != std::string_view::npos) return ForjaNaResposta::imagemEditada;
  if (r.find("Gerando a imagem") != std::string_view::npos) return ForjaNaResposta::imagem;
  return ForjaNaResposta::nada;
}

std::string passoVivoDoRaciocinio(std::string_view r) {
  std::string ultima;
  std::size_t pos = 0;
  while (pos <= r.size()) {
    std::size_t fim = r.find('\n', pos);
    if (fim == std::string_view::npos) fim = r.size();
    std::string l = base::aparar(r.substr(pos, fim - pos));
    if (!l.empty()) ultima = std::move(l);
    pos = fim + 1;
  }
  if (ultima.empty() || base::comprimentoUtf16(ultima) > 160) return {};
  if (g_utf8_get_char_validated(ultima.c_str(), gssize(ultima.size())) <= 0x2000) return {};
  return ultima;
}

std::string fraseDoEstado(const EntradasDoEstado& e, long long s) {
  if (!e.passo.empty()) return e.passo;
  if (e.buscando) return "procurando na internet";
  if (!e.semTexto) return "digitando";
  if (!e.comRaciocinio) return s < 4 ? "lendo sua mensagem" : "pensando";
  return s < 12 ? "pensando" : s < 30 ? "pensando com calma" : "terminando de pensar";
}

std::string relogioDoEstado(long long s) {
  if (s < 60) return std::to_string(s) + "s";
  char b[32];
  g_snprintf(b, sizeof b, "%lldmin %02llds", s / 60, s % 60);
  return b;
}

namespace {

constexpr double kCicloUs = 1400.0 * 1000; // one sweep of the shine and the mesh wave
constexpr double kSubidaUs = 900.0 * 1000; // the bar's move to a new value

constexpr const char* kCssDoEstadoDaResposta = R"(
.painel-do-progresso { background-color: alpha(@theme_base_color, 0.88); border-radius: 13px;
  border: 1px solid alpha(currentColor, 0.15); padding: 10px 12px; }
.painel-do-progresso .titulo-da-forja { font-size: 12.5px; font-weight: 600; }
.tira-do-documento .titulo-da-forja { font-size: 12px; font-weight: 600; opacity: 0.7; }
.valor-do-progresso { font-size: 11.5px; font-weight: 700; color: @theme_selected_bg_color;
  font-feature-settings: "tnum"; }
.resto-do-progresso { font-size: 11.5px; opacity: 0.8; font-feature-settings: "tnum"; }
.tira-do-documento .resto-do-progresso { font-size: 11px; opacity: 0.7; }
.barra-da-forja trough, .barra-da-forja progress { min-height: 6px; border-radius: 5px; }
.tira-do-documento .barra-da-forja trough, .tira-do-documento .barra-da-forja progress {
  min-height: 3px; border-radius: 3px; }
)";

struct Estado {
  EntradasDoEstado e;
  gint64 inicio = 0;
  guint temporizador = 0;
  guint tique = 0;
  gint64 ultimoPulso = 0;
  double fase = 0;
  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  ForjaNaResposta construida = ForjaNaResposta::nada;
  // Plain status.
  GtkWidget* frase = nullptr;
  GtkWidget* relogio = nullptr;
  // Forge status.
  GtkWidget* malha = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* esquerda = nullptr; // panel: clock or percentage
  GtkWidget* direita = nullptr;  // panel: estimate and clock; strip: percentage and clock
  double fracaoDe = 0, fracaoPara = 0;
  gint64 subidaDesde = 0;

  ~Estado() {
    if (temporizador) g_source_remove(temporizador);
  }
};

double segundosDe(const Estado& st) { return double(g_get_monotonic_time() - st.inicio) / G_USEC_PER_SEC; }

GdkRGBA corDoTexto(GtkWidget* w) {
  GdkRGBA c;
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &c);
  return c;
}

GdkRGBA corPrimaria(GtkWidget* w) {
  GdkRGBA c;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_selected_bg_color", &c))
    gdk_rgba_parse(&c, "#3584e4");
  return c;
}

// The phrase painted through a gradient that sweeps across it once a cycle.
gboolean desenharFrase(GtkWidget* w, cairo_t* cr, gpointer d) {
  const auto* st = static_cast<Estado*>(d);
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(w));
  int x = 0, y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(w), &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  GdkRGBA apagada = corDoTexto(w);
  const GdkRGBA primaria = corPrimaria(w);
  apagada.alpha *= 0.45;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, std::max(1, a.width), 0);
  const double v = st->fase;
  auto parada = [&](double o, const GdkRGBA& c) {
    cairo_pattern_add_color_stop_rgba(g, std::clamp(o, 0.0, 1.0), c.red, c.green, c.blue, c.alpha);
  };
  parada(v - 0.3, apagada);
  parada(v, primaria);
  parada(v + 0.3, apagada);
  cairo_move_to(cr, x - a.x, y - a.y);
  pango_cairo_layout_path(cr, layout);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  return TRUE;
}

// The frame's fill and border, then a diagonal wave of dots on a 13 px grid.
gboolean desenharMalha(GtkWidget* w, cairo_t* cr, gpointer d) {
  const auto* st = static_cast<Estado*>(d);
  const double largura = gtk_widget_get_allocated_width(w), altura = gtk_widget_get_allocated_height(w);
  if (largura <= 0 || altura <= 0) return TRUE;
  const bool circular = g_object_get_data(G_OBJECT(w), "circular") != nullptr;
  const GdkRGBA c = corDoTexto(w);
  const double r = circular ? std::min(largura, altura) / 2 : 16;
  cairo_new_sub_path(cr);
  cairo_arc(cr, largura - r, r, r, -G_PI / 2, 0);
  cairo_arc(cr, largura - r, altura - r, r, 0, G_PI / 2);
  cairo_arc(cr, r, altura - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, 0.05);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, 0.15);
  cairo_set_line_width(cr, 1);
  cairo_stroke_preserve(cr);
  cairo_clip(cr);
  for (double x = 13; x < largura; x += 13)
    for (double y = 13; y < altura; y += 13) {
      const double f = (std::sin(2 * G_PI * ((x + y) / (largura + altura) - st->fase)) + 1) / 2;
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * (f * 0.32 + 0.1));
      cairo_arc(cr, x, y, f * 2.6 + 0.7, 0, 2 * G_PI);
      cairo_fill(cr);
    }
  return TRUE;
}

GtkWidget* rotuloCom(const char* nome, const char* classe) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) adicionarClasse(l, classe);
  return l;
}

GtkWidget* barraDaForja() {
  GtkWidget* b = gtk_progress_bar_new();
  gtk_widget_set_name(b, "barra-da-forja");
  adicionarClasse(b, "barra-da-forja");
  return b;
}

GtkWidget* linhaDoTitulo(ForjaNaResposta f, bool girando) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(progresso::iconeDaForja(f), GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = rotuloCom("titulo-da-forja", "titulo-da-forja");
  gtk_label_set_text(GTK_LABEL(titulo), progresso::tituloDaForja(f).c_str());
  gtk_box_pack_start(GTK_BOX(linha), titulo, FALSE, FALSE, 0);
  if (girando) {
    GtkWidget* s = gtk_spinner_new();
    gtk_widget_set_size_request(s, 12, 12);
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_box_pack_start(GTK_BOX(linha), s, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* painelDoProgresso(Estado& st, ForjaNaResposta f) {
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(painel, "painel-do-progresso");
  adicionarClasse(painel, "painel-do-progresso");
  gtk_widget_set_halign(painel, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(painel, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(painel), linhaDoTitulo(f, true), FALSE, FALSE, 0);
  st.barra = barraDaForja();
  gtk_box_pack_start(GTK_BOX(painel), st.barra, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  st.esquerda = rotuloCom("progresso-esquerda", "valor-do-progresso");
  st.direita = rotuloCom("progresso-direita", "resto-do-progresso");
  gtk_box_pack_start(GTK_BOX(linha), st.esquerda, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(linha), st.direita, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), linha, FALSE, FALSE, 0);
  return painel;
}

GtkWidget* placeholder(Estado& st, ForjaNaResposta f, bool circular, double proporcao) {
  const int largura = proporcao > 1 ? 380 : 300;
  GtkWidget* quadro = gtk_overlay_new();
  gtk_widget_set_name(quadro, "quadro-da-forja");
  gtk_widget_set_halign(quadro, GTK_ALIGN_START);
  st.malha = gtk_drawing_area_new();
  gtk_widget_set_name(st.malha, "malha-de-pontos");
  gtk_widget_set_size_request(st.malha, largura, int(std::lround(largura / proporcao)));
  if (circular) g_object_set_data(G_OBJECT(st.malha), "circular", GINT_TO_POINTER(1));
  g_signal_connect(st.malha, "draw", G_CALLBACK(desenharMalha), &st);
  gtk_container_add(GTK_CONTAINER(quadro), st.malha);
  gtk_overlay_add_overlay(GTK_OVERLAY(quadro), painelDoProgresso(st, f));
  return quadro;
}

GtkWidget* tiraDoDocumento(Estado& st, ForjaNaResposta f) {
  GtkWidget* tira = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(tira, "tira-do-documento");
  adicionarClasse(tira, "tira-do-documento");
  gtk_widget_set_size_request(tira, 320, -1);
  gtk_widget_set_halign(tira, GTK_ALIGN_START);
  GtkWidget* linha = linhaDoTitulo(f, false);
  st.direita = rotuloCom("progresso-direita", "resto-do-progresso");
  gtk_box_pack_end(GTK_BOX(linha), st.direita, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(tira), linha, FALSE, FALSE, 0);
  st.barra = barraDaForja();
  gtk_box_pack_start(GTK_BOX(tira), st.barra, FALSE, FALSE, 0);
  return tira;
}

GtkWidget* linhaSimples(Estado& st) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  st.frase = rotuloCom("frase-do-estado", "frase-do-estado");
  gtk_label_set_ellipsize(GTK_LABEL(st.frase), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(st.frase), TRUE);
  g_signal_connect(st.frase, "draw", G_CALLBACK(desenharFrase), &st);
  st.relogio = rotuloCom("relogio-do-estado", "relogio-do-estado");
  gtk_box_pack_start(GTK_BOX(linha), st.frase, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), st.relogio, FALSE, FALSE, 0);
  return linha;
}

// The plain row or the forge's frame, made anew when what is produced changes.
void construirEstadoDaResposta(Estado& st) {
  if (st.conteudo) gtk_widget_destroy(st.conteudo);
  st.frase = st.relogio = st.malha = st.barra = st.esquerda = st.direita = nullptr;
  st.fracaoDe = st.fracaoPara = 0;
  st.subidaDesde = g_get_monotonic_time();
  const ForjaNaResposta f = st.e.forja;
  st.construida = f;
  switch (f) {
  case ForjaNaResposta::nada:
    st.conteudo = linhaSimples(st);
    break;
  case ForjaNaResposta::documento:
    st.conteudo = tiraDoDocumento(st, f);
    break;
  case ForjaNaResposta::modelo3d:
    st.conteudo = placeholder(st, f, true, 1);
    break;
  case ForjaNaResposta::video:
    st.conteudo = placeholder(st, f, false, 16.0 / 9);
    break;
  case ForjaNaResposta::imagem:
  case ForjaNaResposta::imagemEditada:
    st.conteudo = placeholder(st, f, false, 1);
    break;
  }
  gtk_box_pack_start(GTK_BOX(st.raiz), st.conteudo, FALSE, FALSE, 0);
  gtk_widget_show_all(st.conteudo);
}

// The texts that change once a second.
void desenharEstadoDaResposta(Estado& st) {
  const double s = segundosDe(st);
  const long long inteiros = static_cast<long long>(s);
  const std::string relogio = relogioDoEstado(inteiros);
  const ForjaNaResposta f = st.construida;
  if (f == ForjaNaResposta::nada) {
    std::string frase = fraseDoEstado(st.e, inteiros);
    if (st.e.passo.empty()) frase += "...";
    gtk::definirTexto(st.frase, frase);
    gtk::definirTexto(st.relogio, relogio);
    gtk_widget_set_visible(st.relogio, inteiros > 2);
    return;
  }
  const std::string ponto = "  \xC2\xB7  ";
  if (progresso::ehMidia(f)) {
    gtk::definirTexto(st.esquerda, relogio);
    gtk::definirTexto(st.direita, "");
    return;
  }
  if (f == ForjaNaResposta::documento) {
    gtk::definirTexto(st.direita, progresso::percentual(f, s) + ponto + relogio);
  } else {
    gtk::definirTexto(st.esquerda, progresso::percentual(f, s));
    gtk::definirTexto(st.direita, progresso::quantoFalta(f, s) + ponto + relogio);
  }
  const double alvo = progresso::fracao(f, s);
  if (alvo != st.fracaoPara) {
    st.fracaoDe = st.barra ? gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(st.barra)) : 0;
    st.fracaoPara = alvo;
    st.subidaDesde = g_get_monotonic_time();
  }
}

// Every frame: the shine and the wave move, the bar eases to its value or,
// for media, pulses.
gboolean aoQuadro(GtkWidget*, GdkFrameClock* relogio, gpointer d) {
  auto* st = static_cast<Estado*>(d);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  st->fase = std::fmod(double(agora - st->inicio) / kCicloUs, 1.0);
  if (st->fase < 0) st->fase += 1;
  if (st->frase) gtk_widget_queue_draw(st->frase);
  if (st->malha) gtk_widget_queue_draw(st->malha);
  if (st->barra) {
    if (progresso::ehMidia(st->construida)) {
      if (agora - st->ultimoPulso > 100 * 1000) {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(st->barra));
        st->ultimoPulso = agora;
      }
    } else {
      const double t = std::clamp(double(agora - st->subidaDesde) / kSubidaUs, 0.0, 1.0);
      const double suave = 1 - std::pow(1 - t, 3);
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(st->barra), st->fracaoDe + (st->fracaoPara - st->fracaoDe) * suave);
    }
  }
  return G_SOURCE_CONTINUE;
}

} // namespace

GtkWidget* EstadoDaResposta(const EntradasDoEstado& entradas) {
  instalarEstiloDaMensagem();
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCssDoEstadoDaResposta);
  auto* st = new Estado;
  st->e = entradas;
  st->inicio = g_get_monotonic_time();
  st->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(st->raiz, "estado-da-resposta");
  g_object_set_data_full(G_OBJECT(st->raiz), "estado", st, [](gpointer d) { delete static_cast<Estado*>(d); });
  construirEstadoDaResposta(*st);
  // Not the seconds source: its first tick may come late, and the clock must not lag.
  st->temporizador = g_timeout_add(1000, [](gpointer d) -> gboolean {
    desenharEstadoDaResposta(*static_cast<Estado*>(d));
    return G_SOURCE_CONTINUE;
  }, st);
  st->tique = gtk_widget_add_tick_callback(st->raiz, aoQuadro, st, nullptr);
  g_signal_connect(st->raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* st = static_cast<Estado*>(g_object_get_data(G_OBJECT(w), "estado"));
                     if (st && st->temporizador) {
                       g_source_remove(st->temporizador);
                       st->temporizador = 0;
                     }
                     if (st && st->tique) {
                       gtk_widget_remove_tick_callback(w, st->tique);
                       st->tique = 0;
                     }
                   }),
                   nullptr);
  gtk_widget_show(st->raiz);
  desenharEstadoDaResposta(*st);
  return st->raiz;
}

void atualizarEstadoDaResposta(GtkWidget* estado, const EntradasDoEstado& entradas) {
  auto* st = static_cast<Estado*>(g_object_get_data(G_OBJECT(estado), "estado"));
  if (!st) return;
  const bool mudou = st->e.semTexto != entradas.semTexto || st->e.buscando != entradas.buscando ||
                     st->e.passo != entradas.passo || st->e.comRaciocinio != entradas.comRaciocinio ||
                     st->e.forja != entradas.forja;
  st->e = entradas;
  if (st->e.forja != st->construida) construirEstadoDaResposta(*st);
  if (mudou) desenharEstadoDaResposta(*st);
}

} // namespace zerezi

// The preview as a widget: a drawing of the customer's page with the chat's
// launcher or its open window, and real buttons laid over the drawn launcher
// and close button so keyboard and screen reader reach them. An update only
// lays the changed texts out again and redraws.
#include <algorithm>
#include <cmath>

#include "mensagens/canais/aparencia_chat_site_previa_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace previa_chat_site {

PreviaDoChatSiteState::~PreviaDoChatSiteState() {
  if (logo) g_object_unref(logo);
}

bool PreviaDoChatSiteState::aberta() {
  if (!abertaGuardada) abertaGuardada = e.abertaNoInicio;
  return *abertaGuardada;
}

std::string PreviaDoChatSiteState::idioma() const { return e.idioma == "auto" ? Idioma::atual() : e.idioma; }

} // namespace previa_chat_site

namespace aparencia_chat_site_previa_detalhe {

using previa_chat_site::PreviaDoChatSiteState;
using zerezi::CaixaDaPrevia;
using previa_chat_site::Transicao;

constexpr const char* kEstado = "site-aparencia-previa-estado";

PreviaDoChatSiteState* estadoDe(GtkWidget* w) {
  return w ? static_cast<PreviaDoChatSiteState*>(g_object_get_data(G_OBJECT(w), kEstado)) : nullptr;
}

bool animacoesLigadas() {
  gboolean ligadas = TRUE;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-enable-animations", &ligadas, nullptr);
  return ligadas;
}

// Ease-out: fast at first, settling into place.
double suavizar(double p) { return 1 - (1 - p) * (1 - p) * (1 - p); }

gboolean aoTique(GtkWidget* area, GdkFrameClock* relogio, gpointer dados) {
  auto* s = static_cast<PreviaDoChatSiteState*>(dados);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  bool alguma = false;
  for (Transicao* t : {&s->lancador, &s->margens}) {
    if (!t->ativa) continue;
    const double p = std::clamp((agora - t->inicio) / 1000.0 / t->ms, 0.0, 1.0);
    const double f = suavizar(p);
    for (std::size_t i = 0; i < t->atual.size(); ++i) t->atual[i] = t->de[i] + (t->para[i] - t->de[i]) * f;
    t->ativa = p < 1;
    alguma = alguma || t->ativa;
  }
  gtk_widget_queue_draw(area);
  if (alguma) return G_SOURCE_CONTINUE;
  s->tique = 0;
  return G_SOURCE_REMOVE;
}

void moverPara(PreviaDoChatSiteState& s, Transicao& t, std::array<double, 5> alvo, double ms, bool animar) {
  if (alvo == t.para && (t.ativa || t.atual == alvo)) return;
  GdkFrameClock* relogio = animar ? gtk_widget_get_frame_clock(s.area) : nullptr;
  if (!relogio) {
    t.de = t.para = t.atual = alvo;
    t.ativa = false;
    return;
  }
  t.de = t.atual;
  t.para = alvo;
  t.ms = ms;
  t.inicio = gdk_frame_clock_get_frame_time(relogio);
  t.ativa = true;
  if (!s.tique) s.tique = gtk_widget_add_tick_callback(s.area, aoTique, &s, nullptr);
}

GdkRectangle retangulo(const CaixaDaPrevia& c) {
  return {static_cast<int>(c.x), static_cast<int>(c.y), std::max(1, static_cast<int>(c.largura)),
          std::max(1, static_cast<int>(c.altura))};
}

// Where each control laid over the drawing goes.
bool posicaoDoFilho(PreviaDoChatSiteState& s, GtkWidget* filho, GdkRectangle* r) {
  if (gtk_widget_get_allocated_width(s.area) != static_cast<int>(s.d.largura) ||
      gtk_widget_get_allocated_height(s.area) != static_cast<int>(s.d.altura))
    previa_chat_site::dispor(s);
  if (filho == s.abrir) *r = retangulo(s.d.forma.lancador);
  else if (filho == s.fechar) *r = retangulo(s.d.fechar);
  else if (filho == s.marcaDoSubtitulo) *r = retangulo(s.d.subtitulo);
  else if (filho == s.marcaDoFormulario) *r = retangulo(s.d.formulario);
  else return false;
  return true;
}

void pintarChips(PreviaDoChatSiteState& s) {
  s.pintando = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s.chipComputador), !s.celular());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s.chipCelular), s.celular());
  s.pintando = false;
}

// A screen reader hears of a name only when it changes.
void nomearSeMudou(GtkWidget* w, const std::string& nome) {
  AtkObject* a = gtk_widget_get_accessible(w);
  if (g_strcmp0(atk_object_get_name(a), nome.c_str()) != 0) atk_object_set_name(a, nome.c_str());
}

void aplicar(PreviaDoChatSiteState& s, bool animar) {
  const auto antes = s.d;
  previa_chat_site::dispor(s);
  const auto& d = s.d;
  const bool aberta = d.aberta;
  gtk_widget_set_visible(s.linhaDosChips, !s.e.celular.has_value());
  if (!s.e.celular) pintarChips(s);
  gtk_widget_set_visible(s.abrir, !aberta);
  gtk_widget_set_visible(s.fechar, aberta);
  gtk_widget_set_visible(s.marcaDoSubtitulo, aberta && !s.e.subtitulo.empty());
  gtk_widget_set_visible(s.marcaDoFormulario, aberta && d.comFormulario);
  nomearSeMudou(s.marcaDoSubtitulo, s.e.subtitulo);
  nomearSeMudou(s.marcaDoFormulario, s.tx("prechat"));
  estiloLocal(s.abrir, "background: none; border: none; box-shadow: none; padding: 0; min-width: 0; min-height: 0;"
                       " border-radius: " +
                           std::to_string(static_cast<int>(d.forma.lancador.raio)) + "px;");

  // A new size, a first drawing or a launcher coming back shows at once.
  const bool mesmaMedida = s.desenhada && s.larguraDesenhada == d.largura && s.alturaDesenhada == d.altura;
  const bool mover = animar && mesmaMedida && animacoesLigadas();
  const auto& l = d.forma.lancador;
  moverPara(s, s.lancador, {l.x, l.y, l.largura, l.altura, l.raio}, 200, mover && !antes.aberta && !aberta);
  moverPara(s, s.margens, {d.forma.margemEsquerda, d.forma.margemDireita, 0, 0, 0}, 140, mover);

  if (!(antes.forma.lancador == d.forma.lancador) || !(antes.fechar == d.fechar) ||
      !(antes.subtitulo == d.subtitulo) || !(antes.formulario == d.formulario))
    gtk_widget_queue_allocate(s.moldura);
  gtk_widget_queue_draw(s.area);
}

void lerLogo(PreviaDoChatSiteState& s) {
  const auto& novo = s.e.logoPng;
  if (novo.get() == s.logoDe.get()) return;
  const bool mesmosBytes = novo && s.logoDe && *novo == *s.logoDe;
  s.logoDe = novo;
  if (mesmosBytes) return;
  if (s.logo) g_object_unref(s.logo);
  s.logo = nullptr;
  if (!novo || novo->empty()) return;
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  const bool lido = gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(novo->data()), novo->size(), nullptr);
  const bool fechado = gdk_pixbuf_loader_close(l, nullptr);
  GdkPixbuf* p = lido && fechado ? gdk_pixbuf_loader_get_pixbuf(l) : nullptr;
  // Twice the drawn size, so the circle stays sharp on a doubled screen.
  if (p) s.logo = gdk_pixbuf_scale_simple(p, 48, 48, GDK_INTERP_BILINEAR);
  g_object_unref(l);
}

GtkWidget* botaoSobreposto(const char* nome, const char* rotulo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo);
  gtk_widget_set_no_show_all(b, TRUE);
  return b;
}

GtkWidget* marca(const char* nome) {
  // Draws nothing: it tells a screen reader and a test what is drawn there.
  GtkWidget* m = gtk_drawing_area_new();
  gtk_widget_set_name(m, nome);
  atk_object_set_role(gtk_widget_get_accessible(m), ATK_ROLE_LABEL);
  gtk_widget_set_no_show_all(m, TRUE);
  return m;
}

GtkWidget* chip(PreviaDoChatSiteState& s, const char* nome, const char* rotulo, bool celular) {
  GtkWidget* c = gtk_toggle_button_new_with_label(t(rotulo));
  gtk_widget_set_name(c, nome);
  atk_object_set_name(gtk_widget_get_accessible(c), t(rotulo));
  estiloLocal(c, "border-radius: 999px; padding: 2px 12px;");
  g_object_set_data(G_OBJECT(c), "celular", GINT_TO_POINTER(celular ? 1 : 0));
  g_signal_connect(c, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
                     auto* s = static_cast<PreviaDoChatSiteState*>(p);
                     if (s->pintando) return;
                     s->celularLocal = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "celular")) != 0;
                     s->rolagem = 0;
                     aplicar(*s, false);
                   }),
                   &s);
  return c;
}

gboolean aoDesenhar(GtkWidget* w, cairo_t* cr, gpointer p) {
  auto* s = static_cast<PreviaDoChatSiteState*>(p);
  const double l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  if (!s->desenhada || l != s->d.largura || a != s->d.altura) {
    // The first drawing, or a new size: everything in place at once.
    previa_chat_site::dispor(*s);
    const auto& f = s->d.forma;
    const auto& c = f.lancador;
    moverPara(*s, s->lancador, {c.x, c.y, c.largura, c.altura, c.raio}, 0, false);
    moverPara(*s, s->margens, {f.margemEsquerda, f.margemDireita, 0, 0, 0}, 0, false);
  }
  s->desenhada = true;
  s->larguraDesenhada = l;
  s->alturaDesenhada = a;
  previa_chat_site::desenhar(*s, cr);
  return TRUE;
}

bool soASaudacaoMudou(const EntradasDaPrevia& a, const EntradasDaPrevia& b) {
  return a.saudacao != b.saudacao && a.aparencia == b.aparencia && a.cor == b.cor && a.posicao == b.posicao &&
         a.nome == b.nome && a.logoPng == b.logoPng && a.celular == b.celular && a.temaDaPrevia == b.temaDaPrevia &&
         a.idioma == b.idioma && a.prechat == b.prechat && a.subtitulo == b.subtitulo && a.altura == b.altura;
}

void trocarAberta(PreviaDoChatSiteState& s, bool aberta) {
  s.abertaGuardada = aberta;
  s.rolagem = 0;
  aplicar(s, true);
  // The control pressed goes away; the one that replaces it takes the focus.
  gtk_widget_grab_focus(aberta ? s.fechar : s.abrir);
}

} // namespace aparencia_chat_site_previa_detalhe

GtkWidget* PreviaDoChatSite(EntradasDaPrevia entradas) {
  using namespace aparencia_chat_site_previa_detalhe;
  auto* s = new PreviaDoChatSiteState;
  s->e = std::move(entradas);
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_set_data_full(G_OBJECT(s->raiz), kEstado, s,
                         +[](gpointer p) { delete static_cast<PreviaDoChatSiteState*>(p); });

  s->linhaDosChips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_no_show_all(s->linhaDosChips, TRUE);
  g_object_set(s->linhaDosChips, "margin-bottom", 8, nullptr);
  GtkWidget* titulo = gtk_label_new(t("Prévia ao vivo"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estiloLocal(titulo, "font-weight: 700;");
  gtk_box_pack_start(GTK_BOX(s->linhaDosChips), titulo, TRUE, TRUE, 0);
  s->chipComputador = chip(*s, "site-aparencia-computador", "Computador", false);
  s->chipCelular = chip(*s, "site-aparencia-celular", "Celular", true);
  gtk_box_pack_start(GTK_BOX(s->linhaDosChips), s->chipComputador, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s->linhaDosChips), s->chipCelular, FALSE, FALSE, 0);
  for (GtkWidget* w : {titulo, s->chipComputador, s->chipCelular}) gtk_widget_show(w);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->linhaDosChips, FALSE, FALSE, 0);

  s->moldura = gtk_overlay_new();
  gtk_widget_set_name(s->moldura, "site-aparencia-previa");
  atk_object_set_name(gtk_widget_get_accessible(s->moldura), t("Prévia do chat, sem enviar mensagens"));
  s->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(s->area, -1, s->e.altura);
  gtk_widget_set_hexpand(s->area, TRUE);
  gtk_widget_add_events(s->area, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_object_set_data(G_OBJECT(s->area), kEstado, s);
  gtk_container_add(GTK_CONTAINER(s->moldura), s->area);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->moldura, FALSE, FALSE, 0);

  s->abrir = botaoSobreposto("site-aparencia-abrir", t("Abrir conversa"));
  s->fechar = botaoSobreposto("site-aparencia-fechar", t("Fechar"));
  gtk_widget_set_tooltip_text(s->fechar, t("Fechar"));
  estiloLocal(s->fechar, "background: none; border: none; box-shadow: none; padding: 0; min-width: 0;"
                         " min-height: 0; border-radius: 999px;");
  s->marcaDoSubtitulo = marca("site-aparencia-subtitulo");
  s->marcaDoFormulario = marca("site-aparencia-prechat");
  for (GtkWidget* w : {s->marcaDoSubtitulo, s->marcaDoFormulario, s->abrir, s->fechar})
    gtk_overlay_add_overlay(GTK_OVERLAY(s->moldura), w);
  for (GtkWidget* w : {s->marcaDoSubtitulo, s->marcaDoFormulario})
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(s->moldura), w, TRUE);

  g_signal_connect(s->moldura, "get-child-position",
                   G_CALLBACK(+[](GtkOverlay*, GtkWidget* filho, GdkRectangle* r, gpointer p) -> gboolean {
                     return posicaoDoFilho(*static_cast<PreviaDoChatSiteState*>(p), filho, r);
                   }),
                   s);
  g_signal_connect(s->area, "draw", G_CALLBACK(aoDesenhar), s);
  g_signal_connect(s->area, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* ev, gpointer p) -> gboolean {
                     auto* s = static_cast<PreviaDoChatSiteState*>(p);
                     const auto& c = s->d.corpo;
                     if (!s->d.aberta || ev->x < c.x || ev->x > c.x + c.largura || ev->y < c.y ||
                         ev->y > c.y + c.altura || s->d.conteudoDoCorpo <= c.altura)
                       return FALSE;
                     double dy = 0;
                     if (ev->direction == GDK_SCROLL_SMOOTH) dy = ev->delta_y;
                     else if (ev->direction == GDK_SCROLL_UP) dy = -1;
                     else if (ev->direction == GDK_SCROLL_DOWN) dy = 1;
                     if (dy == 0) return FALSE;
                     s->rolagem += dy * 30;
                     aplicar(*s, false);
                     return TRUE;
                   }),
                   s);
  g_signal_connect(s->area, "style-updated", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* s = static_cast<PreviaDoChatSiteState*>(p);
                     previa_chat_site::esquecerTextos(*s);
                     aplicar(*s, false);
                   }),
                   s);
  g_signal_connect_object(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                          G_CALLBACK(+[](GObject*, GParamSpec*, gpointer area) {
                            if (auto* s = estadoDe(GTK_WIDGET(area))) aplicar(*s, false);
                          }),
                          s->area, GConnectFlags(0));
  gtk::aoClicar(s->abrir, [s] { trocarAberta(*s, true); });
  gtk::aoClicar(s->fechar, [s] { trocarAberta(*s, false); });

  lerLogo(*s);
  aplicar(*s, false);
  return s->raiz;
}

void atualizarPreviaDoChatSite(GtkWidget* previa, EntradasDaPrevia entradas) {
  using namespace aparencia_chat_site_previa_detalhe;
  auto* s = estadoDe(previa);
  if (!s) return;
  if (entradas.altura != s->e.altura) gtk_widget_set_size_request(s->area, -1, entradas.altura);
  const bool soASaudacao = soASaudacaoMudou(s->e, entradas);
  s->e = std::move(entradas);
  // Typing the greeting, the common case, redraws the window's body alone,
  // and nothing while the window is closed.
  if (soASaudacao && s->desenhada) {
    if (!s->aberta()) return;
    const auto antes = s->d;
    const double rolagem = s->rolagem;
    previa_chat_site::disporSaudacao(*s);
    const auto& d = s->d;
    if (!(antes.formulario == d.formulario)) gtk_widget_queue_allocate(s->moldura);
    // The same height: only the greeting's lines change.
    const bool soAsLinhas = antes.saudacao.altura == d.saudacao.altura && rolagem == s->rolagem;
    const CaixaDaPrevia& c = soAsLinhas ? d.saudacao : d.corpo;
    const double y0 = std::max(c.y, d.corpo.y), y1 = std::min(c.y + c.altura, d.corpo.y + d.corpo.altura);
    if (y1 > y0)
      gtk_widget_queue_draw_area(s->area, static_cast<int>(c.x), static_cast<int>(y0),
                                 static_cast<int>(std::ceil(c.largura)) + 1, static_cast<int>(std::ceil(y1 - y0)) + 1);
    return;
  }
  lerLogo(*s);
  aplicar(*s, true);
}

} // namespace zerezi

// The usage tab: the month's totals, requests per day over 30 days and the
// ranking by person and by conversation, in tokens or in requests.
#include <gtk/gtk.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/espera_da_aba.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/uso_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace aba_uso_detalhe {

using nlohmann::json;

constexpr int kAlturaDaFaixa = 110;

constexpr const char* kCss = R"(
.uso-nome { font-weight: 600; }
.uso-valor { font-weight: 600; font-feature-settings: "tnum"; }
.uso-pequeno { font-size: 11.5px; }
.uso-legenda-do-dia { font-size: 11px; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

GdkRGBA corDoTema(GtkWidget* w, const char* nome, GdkRGBA reserva) {
  GdkRGBA c = reserva;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(w), nome, &c)) c = reserva;
  return c;
}
GdkRGBA primaria(GtkWidget* w) { return corDoTema(w, "theme_selected_bg_color", {0.15, 0.39, 0.92, 1}); }
// The faint track under a bar: the text colour, barely there.
GdkRGBA trilho(GtkWidget* w) {
  GdkRGBA c = corDoTema(w, "theme_fg_color", {0, 0, 0, 1});
  c.alpha = 0.10;
  return c;
}

GtkWidget* rotulo(const std::string& texto, const char* classe, bool apagado = false) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

GtkWidget* textoVazio(const std::string& texto) {
  GtkWidget* r = rotulo(texto, nullptr, true);
  gtk_widget_set_name(r, "uso-vazio");
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_widget_set_margin_top(r, 4);
  gtk_widget_set_margin_bottom(r, 8);
  return r;
}

// ---- one ranking line ----

struct Preenchimento {
  std::int64_t valor = 0;
  std::int64_t maximo = 0;
};

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto* p = static_cast<const Preenchimento*>(dado);
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  GdkRGBA c = trilho(w);
  gdk_cairo_set_source_rgba(cr, &c);
  gtk::retanguloArredondado(cr, 0, 0, l, a, 4);
  cairo_fill(cr);
  const double cheio = uso::larguraDoPreenchimento(p->valor, p->maximo, l);
  if (cheio > 0) {
    c = primaria(w);
    gdk_cairo_set_source_rgba(cr, &c);
    gtk::retanguloArredondado(cr, 0, 0, cheio, a, std::min(4.0, cheio / 2));
    cairo_fill(cr);
  }
  return FALSE;
}

GtkWidget* barraHorizontal(GtkWidget* figura, const std::string& nome, const std::string& subtitulo, std::int64_t valor,
                           std::int64_t maximo, const std::string& textoDoValor) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, "uso-linha");
  gtk_widget_set_margin_top(linha, 6);
  gtk_widget_set_margin_bottom(linha, 6);
  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(lugar, 30, -1);
  gtk_widget_set_valign(lugar, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(figura, GTK_ALIGN_CENTER);
  gtk_box_set_center_widget(GTK_BOX(lugar), figura);
  gtk_box_pack_start(GTK_BOX(linha), lugar, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* n = rotulo(nome, "uso-nome");
  gtk_widget_set_name(n, "uso-linha-nome");
  gtk_label_set_ellipsize(GTK_LABEL(n), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(n), TRUE);
  GtkWidget* v = rotulo(textoDoValor, "uso-valor");
  gtk_widget_set_name(v, "uso-linha-valor");
  GtkWidget* barra = gtk_drawing_area_new();
  gtk_widget_set_name(barra, "uso-linha-barra");
  gtk_widget_set_size_request(barra, -1, 8);
  gtk_widget_set_margin_top(barra, 5);
  gtk_widget_set_margin_bottom(barra, 3);
  auto* p = new Preenchimento{valor, maximo};
  g_object_set_data_full(G_OBJECT(barra), "zerezi-preenchimento", p,
                         [](gpointer d) { delete static_cast<Preenchimento*>(d); });
  g_signal_connect(barra, "draw", G_CALLBACK(desenharBarra), p);
  GtkWidget* s = rotulo(subtitulo, "uso-pequeno", true);
  gtk_widget_set_name(s, "uso-linha-subtitulo");
  gtk_label_set_ellipsize(GTK_LABEL(s), PANGO_ELLIPSIZE_END);
  for (GtkWidget* f : {n, v, barra, s}) gtk_box_pack_start(GTK_BOX(coluna), f, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);

  const std::string dica = nome + ": " + textoDoValor;
  gtk_widget_set_tooltip_text(linha, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(linha), dica.c_str());
  return linha;
}

// ---- the per-day chart ----

struct Grafico {
  std::vector<json> porDia;
  uso::GraficoDosDias modelo;
  GtkWidget* maximo = nullptr;
  GtkWidget* primeiro = nullptr;
  GtkWidget* meio = nullptr;
};

void escreverLegendas(Grafico& g) {
  const auto& d = g.modelo.dias;
  gtk::definirTexto(g.maximo, std::string(t("máximo")) + " " + std::to_string(g.modelo.maximo) + " " + t("por dia"));
  gtk::definirTexto(g.primeiro, d.front().rotulo);
  gtk::definirTexto(g.meio, d[15].rotulo);
}

// The days follow the clock: a chart left open past midnight moves on at
// its next redraw.
void atualizarDias(GtkWidget* faixa, Grafico& g) {
  auto novo = uso::graficoDosDias(g.porDia, std::time(nullptr));
  if (novo.dias.front().chave == g.modelo.dias.front().chave) return;
  g.modelo = std::move(novo);
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer f) -> gboolean {
        if (auto* g = static_cast<Grafico*>(g_object_get_data(G_OBJECT(f), "zerezi-grafico"))) escreverLegendas(*g);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(faixa), g_object_unref);
}

gboolean desenharDias(GtkWidget* w, cairo_t* cr, gpointer dado) {
  auto* g = static_cast<Grafico*>(dado);
  atualizarDias(w, *g);
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  const double parte = l / uso::kDiasDoGrafico;
  const GdkRGBA cheia = primaria(w), vazia = trilho(w);
  for (std::size_t i = 0; i < g->modelo.dias.size(); ++i) {
    const auto& d = g->modelo.dias[i];
    const double h = uso::alturaDaBarra(d.pedidos, g->modelo.maximo);
    const double x = i * parte + 1, largura = std::max(0.0, parte - 2);
    gdk_cairo_set_source_rgba(cr, d.pedidos != 0 ? &cheia : &vazia);
    const double r = std::min({4.0, largura / 2, h});
    // Rounded at the top only: the bottom stands on the base line.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, a);
    cairo_arc(cr, x + r, a - h + r, r, G_PI, 1.5 * G_PI);
    cairo_arc(cr, x + largura - r, a - h + r, r, 1.5 * G_PI, 2 * G_PI);
    cairo_line_to(cr, x + largura, a);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  return FALSE;
}

gboolean dicaDoDia(GtkWidget* w, gint x, gint, gboolean, GtkTooltip* dica, gpointer dado) {
  auto* g = static_cast<Grafico*>(dado);
  const int l = gtk_widget_get_allocated_width(w);
  if (l <= 0 || g->modelo.dias.empty()) return FALSE;
  const int i = std::clamp(x * uso::kDiasDoGrafico / l, 0, uso::kDiasDoGrafico - 1);
  const auto& d = g->modelo.dias[std::size_t(i)];
  gtk_tooltip_set_text(dica, (d.rotulo + ": " + std::to_string(d.pedidos) + " " + t("pedidos")).c_str());
  return TRUE;
}

GtkWidget* barrasPorDia(const std::vector<json>& porDia) {
  auto* g = new Grafico{porDia, uso::graficoDosDias(porDia, std::time(nullptr))};
  if (g->modelo.vazio) {
    delete g;
    return textoVazio(t("Nenhum pedido à IA nos últimos 30 dias."));
  }
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "uso-grafico");
  g->maximo = rotulo("", "uso-pequeno", true);
  gtk_widget_set_name(g->maximo, "uso-maximo");
  gtk_box_pack_start(GTK_BOX(caixa), g->maximo, FALSE, FALSE, 0);
  GtkWidget* faixa = gtk_drawing_area_new();
  gtk_widget_set_name(faixa, "uso-barras");
  gtk_widget_set_size_request(faixa, -1, kAlturaDaFaixa);
  gtk_widget_set_margin_top(faixa, 6);
  gtk_widget_set_has_tooltip(faixa, TRUE);
  atk_object_set_name(gtk_widget_get_accessible(faixa), t("Pedidos à IA por dia"));
  gtk_box_pack_start(GTK_BOX(caixa), faixa, FALSE, FALSE, 0);
  GtkWidget* base = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(caixa), base, FALSE, FALSE, 0);
  GtkWidget* legendas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_margin_top(legendas, 4);
  gtk_widget_set_margin_bottom(legendas, 6);
  g->primeiro = rotulo("", "uso-legenda-do-dia", true);
  g->meio = rotulo("", "uso-legenda-do-dia", true);
  GtkWidget* hoje = rotulo(t("hoje"), "uso-legenda-do-dia", true);
  gtk_widget_set_name(g->primeiro, "uso-dia-primeiro");
  gtk_widget_set_name(g->meio, "uso-dia-meio");
  gtk_widget_set_name(hoje, "uso-dia-hoje");
  gtk_box_pack_start(GTK_BOX(legendas), g->primeiro, FALSE, FALSE, 0);
  gtk_box_set_center_widget(GTK_BOX(legendas), g->meio);
  gtk_box_pack_end(GTK_BOX(legendas), hoje, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), legendas, FALSE, FALSE, 0);
  escreverLegendas(*g);
  g_object_set_data_full(G_OBJECT(faixa), "zerezi-grafico", g, [](gpointer d) { delete static_cast<Grafico*>(d); });
  g_signal_connect(faixa, "draw", G_CALLBACK(desenharDias), g);
  g_signal_connect(faixa, "query-tooltip", G_CALLBACK(dicaDoDia), g);
  return caixa;
}

// ---- the tab ----

struct EstadoDoUso {
  std::string equipeId;
  std::optional<json> relatorio;
  std::string medida = "tokens";
  GtkWidget* corpo = nullptr;     // the frame's column, once a report came
  GtkWidget* pessoas = nullptr;   // the rankings' lines, redrawn alone when
  GtkWidget* conversas = nullptr; // the measure changes
};

std::int64_t medidaDe(const json& e, const std::string& medida) {
  return uso::inteiroDe(e, medida == "tokens" ? "tokens" : "prompts");
}

std::string textoDaMedida(std::int64_t v, const std::string& medida) {
  return medida == "tokens" ? uso::numeroCurto(v) + " " + t("tokens") : std::to_string(v) + " " + t("pedidos");
}

std::int64_t maximoDe(const std::vector<json>& lista, const std::string& medida) {
  std::int64_t m = 0;
  for (const auto& e : lista) m = std::max(m, medidaDe(e, medida));
  return m;
}

void preencherRankings(EstadoDoUso& e) {
  const json* r = e.relatorio ? &*e.relatorio : nullptr;
  gtk::esvaziar(e.pessoas);
  const auto pessoas = uso::listaDe(r, "por_pessoa");
  const std::int64_t maxPessoas = maximoDe(pessoas, e.medida);
  for (const auto& p : pessoas) {
    OpcoesDaFoto foto{.nome = uso::textoDe(p, "nome"),
                      .foto = uso::textoDe(p, "foto"),
                      .semente = uso::textoDe(p, "user_id"),
                      .tamanho = 28};
    const std::int64_t v = medidaDe(p, e.medida);
    const std::string subtitulo = std::to_string(uso::inteiroDe(p, "prompts")) + " " + t("pedidos") + " · " +
                                  std::to_string(uso::inteiroDe(p, "mensagens")) + " " + t("mensagens");
    gtk_box_pack_start(
        GTK_BOX(e.pessoas),
        barraHorizontal(FotoDaPessoa(foto), foto.nome, subtitulo, v, maxPessoas, textoDaMedida(v, e.medida)), FALSE,
        FALSE, 0);
  }
  if (pessoas.empty())
    gtk_box_pack_start(GTK_BOX(e.pessoas), textoVazio(t("Nenhum uso ainda neste mês.")), FALSE, FALSE, 0);

  gtk::esvaziar(e.conversas);
  const auto salas = uso::listaDe(r, "por_sala");
  const std::int64_t maxSalas = maximoDe(salas, e.medida);
  for (const auto& s : salas) {
    const bool canal = uso::textoDe(s, "tipo") == "canal";
    GtkWidget* icone =
        gtk_image_new_from_icon_name(canal ? "user-bookmarks-symbolic" : "starred-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 20);
    gtk_widget_set_name(icone, canal ? "uso-icone-canal" : "uso-icone-ia");
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), "dim-label");
    std::string nome = uso::textoDe(s, "sala");
    if (nome.empty()) nome = t("Conversa");
    const std::int64_t v = medidaDe(s, e.medida);
    gtk_box_pack_start(GTK_BOX(e.conversas),
                       barraHorizontal(icone, nome, std::to_string(uso::inteiroDe(s, "prompts")) + " " + t("pedidos"),
                                       v, maxSalas, textoDaMedida(v, e.medida)),
                       FALSE, FALSE, 0);
  }
  if (salas.empty())
    gtk_box_pack_start(GTK_BOX(e.conversas), textoVazio(t("Nenhum uso ainda neste mês.")), FALSE, FALSE, 0);
  gtk_widget_show_all(e.pessoas);
  gtk_widget_show_all(e.conversas);
}

GtkWidget* seletorDeMedida(const std::shared_ptr<EstadoDoUso>& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, "uso-medida");
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), GTK_STYLE_CLASS_LINKED);
  atk_object_set_name(gtk_widget_get_accessible(caixa), t("Medida"));
  GSList* grupo = nullptr;
  for (const char* valor : {"tokens", "pedidos"}) {
    const std::string rotuloDoSegmento = t(std::string(valor) == "tokens" ? "Tokens" : "Pedidos");
    GtkWidget* b = gtk_radio_button_new_with_label(grupo, rotuloDoSegmento.c_str());
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("uso-medida-") + valor).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), e->medida == valor);
    std::weak_ptr<EstadoDoUso> fraco = e;
    const std::string v = valor;
    gtk::aoClicar(b, [fraco, b, v] {
      auto e = fraco.lock();
      if (!e || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)) || e->medida == v) return;
      e->medida = v;
      preencherRankings(*e);
    });
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* totais(const json* r) {
  std::int64_t prompts = 0, tokens = 0, mensagens = 0, pago = 0;
  for (const auto& p : uso::listaDe(r, "por_pessoa")) {
    prompts += uso::inteiroDe(p, "prompts");
    tokens += uso::inteiroDe(p, "tokens");
    mensagens += uso::inteiroDe(p, "mensagens");
    pago += uso::inteiroDe(p, "pago_equipe");
  }
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "uso-totais");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 10);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 10);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(fluxo), FALSE);
  gtk_widget_set_margin_bottom(fluxo, 16);
  auto ladrilho = [fluxo](std::int64_t n, const char* legenda, const char* icone, const std::string& cor) {
    gtk_container_add(GTK_CONTAINER(fluxo), NumeroDaEquipe(uso::numeroCurto(n), t(legenda), icone, cor));
  };
  ladrilho(prompts, "pedidos à IA no mês", "starred-symbolic", {});
  ladrilho(tokens, "tokens no mês", "power-profile-performance-symbolic", {});
  ladrilho(mensagens, "mensagens no mês", "user-available-symbolic", {});
  if (pago > 0) ladrilho(pago, "tokens pagos pela equipe", "emblem-shared-symbolic", "#CA8A04");
  // Focus passes over the tiles: they only show figures.
  gtk_widget_set_can_focus(fluxo, FALSE);
  return fluxo;
}

void desenhar(const std::shared_ptr<EstadoDoUso>& e) {
  const json* r = &*e->relatorio;
  gtk::esvaziar(e->corpo);
  gtk_box_pack_start(GTK_BOX(e->corpo), totais(r), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->corpo),
                     CartaoDeSecao::criar({.icone = "x-office-calendar-symbolic",
                                           .titulo = t("Pedidos à IA por dia"),
                                           .subtitulo = t("Últimos 30 dias, nas conversas de IA da equipe."),
                                           .filhos = {barrasPorDia(uso::listaDe(r, "por_dia"))}}),
                     FALSE, FALSE, 0);
  e->pessoas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->pessoas, "uso-por-pessoa");
  e->conversas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->conversas, "uso-por-conversa");
  gtk_box_pack_start(
      GTK_BOX(e->corpo),
      CartaoDeSecao::criar({.icone = "avatar-default-symbolic",
                            .titulo = t("Por pessoa"),
                            .subtitulo = t("Cada pedido conta no limite de quem mandou; “pago pela equipe” saiu da "
                                           "bolsa do dono. Modelo no PC do host não conta."),
                            .controle = seletorDeMedida(e),
                            .filhos = {e->pessoas}}),
      FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(e->corpo),
      CartaoDeSecao::criar({.icone = "user-available-symbolic", .titulo = t("Por conversa"), .filhos = {e->conversas}}),
      FALSE, FALSE, 0);
  preencherRankings(*e);
  gtk_widget_show_all(e->corpo);
}

base::Tarefa<void> carregar(std::shared_ptr<EstadoDoUso> e, GtkWidget* aba);

void mostrarRelatorio(const std::shared_ptr<EstadoDoUso>& e, GtkWidget* aba) {
  if (!e->corpo) {
    gtk::esvaziar(aba);
    e->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(e->corpo, "uso-corpo");
    std::weak_ptr<EstadoDoUso> fraco = e;
    GtkWidget* centro =
        CentroDaEquipe({e->corpo}, [fraco, aba]() -> base::Tarefa<void> { return carregar(fraco.lock(), aba); });
    gtk_box_pack_start(GTK_BOX(aba), centro, TRUE, TRUE, 0);
  }
  desenhar(e);
  gtk_widget_show_all(aba);
}

base::Tarefa<void> carregar(std::shared_ptr<EstadoDoUso> e, GtkWidget* aba) {
  if (!e) co_return;
  gtk::WidgetVivo vivo(aba);
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({e->equipeId, "uso"}));
    json r = co_await std::move(pedido);
    if (!vivo.widget()) co_return;
    e->relatorio = std::move(r);
    mostrarRelatorio(e, aba);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const ContaMudou&) {
    // The page follows the new account on its own.
  } catch (...) {
    if (vivo.widget()) avisarEquipe(aba, textoDoErroDaEquipe(std::current_exception()));
  }
}

} // namespace aba_uso_detalhe

GtkWidget* AbaUsoDaEquipe(const ResumoEquipe& equipe) {
  using namespace aba_uso_detalhe;
  instalarEstilo();
  auto e = std::make_shared<EstadoDoUso>();
  e->equipeId = equipe.id;
  GtkWidget* aba = AbaEsperando("uso-" + equipe.id, "uso-carregando",
                                [e](GtkWidget* aba) { base::disparar(carregar(e, aba), "uso da equipe"); });
  return aba;
}

} // namespace zerezi

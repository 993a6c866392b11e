#include "ui/feedback_admin_page/feedback_admin_page.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/feedback_admin_page/placar_feedback.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace feedback_admin_page_detalhe {

using nlohmann::json;
namespace placar = placar_feedback;

constexpr int kPeriodos[] = {7, 30, 90};

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  json resposta = json::object();
  bool carregando = true;
  std::string erro;
  int dias = 30;
  std::string quebra = "models";
  int carga = 0; // the latest load; an earlier one (another period) that ends after it is dropped

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* falha = nullptr;
  GtkWidget* placar = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* linhas = nullptr;
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);

void disparar(const std::shared_ptr<Pagina>& p) { base::disparar(carregar(p), "carregar o placar de avaliações"); }

// Runs `f` on every "toggled" that turns `botao` on.
void aoLigar(GtkWidget* botao, std::function<void()> f) {
  g_signal_connect_data(
      botao, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
        if (gtk_toggle_button_get_active(b)) (*static_cast<std::function<void()>*>(d))();
      }),
      new std::function<void()>(std::move(f)),
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
}

// The unfilled part of the track reads as the negative share.
gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer) {
  const double fracao = *static_cast<double*>(g_object_get_data(G_OBJECT(w), "fracao"));
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  GdkRGBA erro{0.75, 0.1, 0.1, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "error_color", &erro);
  gtk::retanguloArredondado(cr, 0, 0, l, a, a / 2);
  cairo_set_source_rgba(cr, erro.red, erro.green, erro.blue, 0.45 * 0.4);
  cairo_fill(cr);
  if (fracao > 0) {
    gtk::retanguloArredondado(cr, 0, 0, std::max(a, l * fracao), a, a / 2);
    cairo_set_source_rgb(cr, 0x16 / 255.0, 0xA3 / 255.0, 0x4A / 255.0);
    cairo_fill(cr);
  }
  return FALSE;
}

GtkWidget* LinhaFeedback(const json& linha, const std::string& nome, int indice) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, ("feedback-linha-" + std::to_string(indice)).c_str());
  estiloLocal(caixa, "border: 1px solid alpha(@borders, 0.7); border-radius: 10px; padding: 10px 12px;"
                     "background-color: alpha(@theme_fg_color, 0.03);");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotulo = gtk_label_new(nome.empty() ? t("Não informado") : nome.c_str());
  gtk_widget_set_name(rotulo, "feedback-linha-nome");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  estiloLocal(rotulo, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(topo), rotulo, TRUE, TRUE, 0);
  const double up = placar::numero(linha, "up");
  const double down = placar::numero(linha, "down");
  GtkWidget* positivas = AdminStatusTag(placar::inteiro(up) + " 👍", AdminTone::success);
  gtk_widget_set_name(positivas, "feedback-linha-positivas");
  gtk_box_pack_start(GTK_BOX(topo), positivas, FALSE, FALSE, 0);
  GtkWidget* negativas = AdminStatusTag(placar::inteiro(down) + " 👎", placar::tomDasNegativas(down));
  gtk_widget_set_name(negativas, "feedback-linha-negativas");
  gtk_box_pack_start(GTK_BOX(topo), negativas, FALSE, FALSE, 0);
  GtkWidget* total = gtk_label_new(placar::inteiro(placar::numero(linha, "total")).c_str());
  gtk_widget_set_name(total, "feedback-linha-total");
  estiloLocal(total, "font-size: 0.85em;");
  gtk_box_pack_start(GTK_BOX(topo), total, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_drawing_area_new();
  gtk_widget_set_name(barra, "feedback-linha-barra");
  gtk_widget_set_size_request(barra, -1, 6);
  g_object_set_data_full(G_OBJECT(barra), "fracao", new double(placar::preenchimento(linha)),
                         [](gpointer d) { delete static_cast<double*>(d); });
  g_signal_connect(barra, "draw", G_CALLBACK(desenharBarra), nullptr);
  const std::string taxa = std::string(t("taxa positiva")) + ": " +
                           placar::textoDaTaxa(1, placar::preenchimento(linha));
  atk_object_set_name(gtk_widget_get_accessible(barra), taxa.c_str());
  gtk_widget_set_tooltip_text(barra, taxa.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  return caixa;
}

void mostrarLinhas(Pagina& p) {
  gtk::esvaziar(p.linhas);
  const auto linhas = placar::linhas(p.resposta, p.quebra);
  if (linhas.empty()) {
    GtkWidget* vazio = AdminEmptyState("face-smile-symbolic", t("Ainda não há avaliações neste período."),
                                       t("Os polegares aparecem em respostas concluídas e funcionam também no "
                                         "histórico."));
    gtk_widget_set_name(vazio, "feedback-vazio");
    gtk_box_pack_start(GTK_BOX(p.linhas), vazio, FALSE, FALSE, 0);
  } else {
    int i = 0;
    for (const json& l : linhas) {
      const std::string nome = l.contains("name") && l["name"].is_string() ? l["name"].get<std::string>() : "";
      gtk_box_pack_start(GTK_BOX(p.linhas), LinhaFeedback(l, placar::nomeDoGrupo(nome), i++), FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(p.linhas);
}

void mostrarMetricas(Pagina& p) {
  gtk::esvaziar(p.metricas);
  const json& r = p.resposta;
  const double total = placar::numero(r, "total");
  const double down = placar::numero(r, "down");
  const double taxa = placar::numero(r, "positive_rate");
  GtkWidget* grade = AdminMetricGrid({{.icone = "starred-symbolic",
                                       .valor = placar::inteiro(total),
                                       .rotulo = t("avaliações"),
                                       .tom = AdminTone::brand},
                                      {.icone = "face-smile-symbolic",
                                       .valor = placar::inteiro(placar::numero(r, "up")),
                                       .rotulo = t("positivas"),
                                       .tom = AdminTone::success},
                                      {.icone = "face-sad-symbolic",
                                       .valor = placar::inteiro(down),
                                       .rotulo = t("negativas"),
                                       .tom = placar::tomDasNegativas(down)},
                                      {.icone = "semi-starred-symbolic",
                                       .valor = placar::textoDaTaxa(total, taxa),
                                       .rotulo = t("taxa positiva"),
                                       .tom = placar::tomDaTaxa(taxa)}},
                                     4);
  gtk_box_pack_start(GTK_BOX(p.metricas), grade, FALSE, FALSE, 0);
  gtk_widget_show_all(p.metricas);
}

// Exactly one of: progress, the failure with its retry, the scoreboard.
void mostrar(const std::shared_ptr<Pagina>& p) {
  gtk_widget_set_sensitive(p->atualizar, !p->carregando);
  gtk_widget_set_visible(p->progresso, p->carregando);
  gtk::esvaziar(p->falha);
  const bool comErro = !p->carregando && !p->erro.empty();
  if (comErro) {
    GtkWidget* vazio = AdminEmptyState("network-offline-symbolic", t("Não consegui carregar o placar."), p->erro);
    gtk_widget_set_name(vazio, "feedback-erro");
    gtk_box_pack_start(GTK_BOX(p->falha), vazio, FALSE, FALSE, 0);
    GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
    gtk_widget_set_name(tentar, "feedback-tentar");
    gtk_widget_set_halign(tentar, GTK_ALIGN_CENTER);
    std::weak_ptr<Pagina> fraca = p;
    gtk::aoClicar(tentar, [fraca] {
      if (auto p = fraca.lock()) disparar(p);
    });
    gtk_box_pack_start(GTK_BOX(p->falha), tentar, FALSE, FALSE, 0);
    // The box itself is kept out of show_all; its new children are shown here.
    gtk_widget_show_all(vazio);
    gtk_widget_show_all(tentar);
  }
  gtk_widget_set_visible(p->falha, comErro);
  const bool comPlacar = !p->carregando && p->erro.empty();
  if (comPlacar) {
    mostrarMetricas(*p);
    mostrarLinhas(*p);
  }
  gtk_widget_set_visible(p->placar, comPlacar);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  CargaAdmin carga(p->raiz, p->carga);
  const int dias = p->dias;
  p->carregando = true;
  p->erro.clear();
  mostrar(p);
  json resposta;
  std::string falha;
  auto espera = carga.esperar(
      pedirComClienteDaConta(p->estado, [dias](const ZiVidu& c) { return c.adminFeedback(dias); }), resposta, falha);
  const FimDaCarga fim = co_await std::move(espera);
  if (fim == FimDaCarga::descartada) co_return;
  if (fim == FimDaCarga::outraConta) {
    // Another account's figures are never shown: ask again for the one signed in now.
    p->resposta = json::object();
    disparar(p);
    co_return;
  }
  p->carregando = false;
  if (fim == FimDaCarga::resposta)
    p->resposta = std::move(resposta);
  else
    p->erro = falha;
  mostrar(p);
}

GtkWidget* seletorDePeriodo(const std::shared_ptr<Pagina>& p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, "feedback-periodo");
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "linked");
  GtkWidget* anterior = nullptr;
  std::weak_ptr<Pagina> fraca = p;
  for (int dias : kPeriodos) {
    const std::string rotulo = std::to_string(dias) + " " + t("dias");
    GtkWidget* b = gtk_radio_button_new_with_label_from_widget(anterior ? GTK_RADIO_BUTTON(anterior) : nullptr,
                                                               rotulo.c_str());
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, ("feedback-periodo-" + std::to_string(dias)).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), dias == p->dias);
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    anterior = b;
  }
  // Connected once every segment stands, so building fires nothing.
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  int i = 0;
  for (GList* f = filhos; f; f = f->next, ++i) {
    const int dias = kPeriodos[i];
    aoLigar(GTK_WIDGET(f->data), [fraca, dias] {
      if (auto p = fraca.lock()) {
        p->dias = dias;
        disparar(p);
      }
    });
  }
  g_list_free(filhos);
  return caixa;
}

// Choosing a breakdown only redraws its rows: the reply holds them all.
GtkWidget* chipsDasQuebras(const std::shared_ptr<Pagina>& p) {
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* anterior = nullptr;
  std::weak_ptr<Pagina> fraca = p;
  for (const auto& q : placar::kQuebras) {
    GtkWidget* b =
        gtk_radio_button_new_with_label_from_widget(anterior ? GTK_RADIO_BUTTON(anterior) : nullptr, t(q.rotulo));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("feedback-quebra-") + q.chave).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), p->quebra == q.chave);
    estiloLocal(b, "border-radius: 16px; padding: 2px 12px;");
    gtk_box_pack_start(GTK_BOX(chips), b, FALSE, FALSE, 0);
    anterior = b;
  }
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(chips));
  int i = 0;
  for (GList* f = filhos; f; f = f->next, ++i) {
    const std::string chave = placar::kQuebras[i].chave;
    aoLigar(GTK_WIDGET(f->data), [fraca, chave] {
      if (auto p = fraca.lock()) {
        p->quebra = chave;
        mostrarLinhas(*p);
      }
    });
  }
  g_list_free(filhos);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "feedback-quebras");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), chips);
  return rolagem;
}

} // namespace feedback_admin_page_detalhe

GtkWidget* FeedbackAdminPage(AppState& estado) {
  using namespace feedback_admin_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "feedback-admin");

  GtkWidget* barra =
      barraDeTituloAdmin(t("Qualidade das respostas"), "feedback-titulo", "feedback-atualizar", &p->atualizar);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloAdmin("feedback-manchete", t("Feedback real, sem ler a conversa"),
                                 "font-weight: 800; font-size: 1.15em;"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloAdmin("feedback-privacidade",
                                 t("O placar usa somente a avaliação, o motivo fechado e dados operacionais. Prompt, "
                                   "resposta, código, arquivos e identidade não entram aqui."),
                                 "opacity: 0.7;"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), seletorDePeriodo(p), FALSE, FALSE, 0);
  p->progresso = barraQuePulsa("feedback-carregando", true);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);
  p->falha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_no_show_all(p->falha, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->falha, FALSE, FALSE, 0);
  p->placar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(p->placar, "feedback-placar");
  gtk_widget_set_no_show_all(p->placar, TRUE);
  p->metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(p->placar), p->metricas, FALSE, FALSE, 0);
  GtkWidget* chips = chipsDasQuebras(p);
  gtk_box_pack_start(GTK_BOX(p->placar), chips, FALSE, FALSE, 0);
  p->linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->linhas, "feedback-linhas");
  gtk_box_pack_start(GTK_BOX(p->placar), p->linhas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->placar, FALSE, FALSE, 0);
  gtk_widget_show_all(chips);
  gtk_widget_show_all(p->metricas);
  gtk_widget_show_all(p->linhas);

  GtkWidget* rolagem = corpoRolavelAdmin(p->raiz, "feedback-rolagem", coluna, 1040);

  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock()) disparar(p);
  });
  // Pulling past the top loads again, as the refresh button does.
  g_signal_connect_data(
      rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (p && lado == GTK_POS_TOP && !p->carregando) disparar(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  guardarNaRaiz(p->raiz, "feedback-admin", p);
  gtk_widget_show_all(p->raiz);
  disparar(p);
  return p->raiz;
}

} // namespace zerezi

#include "ui/faturas_admin_page/faturas_admin_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace faturas_admin_page_detalhe {

using nlohmann::json;

struct Chip {
  const char* chave;
  const char* rotulo;
  const char* nome;
};
constexpr Chip kChips[] = {
    {"", "Todos", "faturas-admin-chip-todos"},
    {"paid", "Pagas", "faturas-admin-chip-paid"},
    {"pending", "Pendentes", "faturas-admin-chip-pending"},
    {"expired", "Vencidas", "faturas-admin-chip-expired"},
};

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  std::vector<json> cobrancas;
  std::string filtro;
  std::string moeda = "BRL";
  std::int64_t recebido = 0;
  std::int64_t pendente = 0;
  bool carregando = true;
  std::string erro;
  bool novasPrimeiro = true;
  int carga = 0;
  bool sincronizando = false; // chips set from code fire no choice

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* ordem = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* erroRotulo = nullptr;
  GtkWidget* lista = nullptr;
  std::vector<GtkWidget*> chips;
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
void disparar(const std::shared_ptr<Pagina>& p) { base::disparar(carregar(p), "carregar as cobranças"); }

std::string texto(const json& o, const char* chave) {
  auto i = o.find(chave);
  if (i == o.end()) return {};
  if (i->is_string()) return i->get<std::string>();
  if (i->is_number_integer()) return std::to_string(i->get<std::int64_t>());
  if (i->is_number()) return i->dump();
  return {};
}

// Truncated towards zero; anything else is 0.
std::int64_t inteiro(const json& o, const char* chave) {
  auto i = o.find(chave);
  if (i == o.end() || !i->is_number()) return 0;
  if (i->is_number_integer()) return i->get<std::int64_t>();
  const double d = i->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
  return static_cast<std::int64_t>(d);
}

std::string nomeStatus(const std::string& s) {
  if (s == "paid") return t("paga");
  if (s == "expired") return t("vencida");
  if (s == "pending" || s == "waiting") return t("pendente");
  return s;
}

std::string dinheiro(const Pagina& p, std::int64_t centavos) {
  return formatos::formatarDinheiro(centavos, {.moeda = p.moeda});
}

std::string data(std::int64_t segundos) { return formatos::formatarDataEpoch(segundos); }

void lerResposta(Pagina& p, const json& r) {
  p.cobrancas.clear();
  if (auto d = r.find("data"); d != r.end() && d->is_array())
    for (const json& c : *d)
      if (c.is_object()) p.cobrancas.push_back(c);
  const std::string moeda = texto(r, "moeda");
  p.moeda = r.contains("moeda") && r["moeda"].is_string() ? moeda : "BRL";
  p.recebido = inteiro(r, "faturado_centavos");
  p.pendente = inteiro(r, "pendente_centavos");
}

std::vector<const json*> visiveis(const Pagina& p) {
  const std::string busca = base::minusculas(base::aparar(gtk::textoDoCampo(p.busca)));
  std::vector<const json*> r;
  for (const json& c : p.cobrancas) {
    const std::string status = texto(c, "status");
    const bool passaStatus = p.filtro.empty() || status == p.filtro || (p.filtro == "pending" && status == "waiting");
    if (!passaStatus) continue;
    if (!busca.empty()) {
      const std::string onde = base::minusculas(texto(c, "nome") + " " + texto(c, "email") + " " + texto(c, "id") +
                                                " " + texto(c, "plano_nome"));
      if (onde.find(busca) == std::string::npos) continue;
    }
    r.push_back(&c);
  }
  const bool novas = p.novasPrimeiro;
  std::stable_sort(r.begin(), r.end(), [novas](const json* a, const json* b) {
    const auto x = inteiro(*a, "criado_em"), y = inteiro(*b, "criado_em");
    return novas ? x > y : x < y;
  });
  return r;
}

std::string corDoStatus(const std::string& s) {
  if (s == "paid") return "#16A34A";
  if (s == "expired") return "@error_color";
  // GTK themes have no tertiary colour; a violet stands apart from both.
  return "#7E57C2";
}

GtkWidget* rotulo(const char* nome, const std::string& texto, const char* estilo) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (estilo) estiloLocal(l, estilo);
  return l;
}

GtkWidget* cartao(const Pagina& p, const json& c, int indice) {
  const std::string status = texto(c, "status");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("faturas-admin-cobranca-" + std::to_string(indice)).c_str());
  estiloLocal(linha, "border: 1px solid alpha(@borders, 0.7); border-radius: 10px; padding: 10px 12px;");
  const std::string cor = corDoStatus(status);

  GtkWidget* selo = gtk_image_new_from_icon_name("x-office-document-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(selo, "cobranca-selo");
  gtk_image_set_pixel_size(GTK_IMAGE(selo), 18);
  gtk_widget_set_size_request(selo, 36, 36);
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  estiloLocal(selo, "color: " + cor + "; background-color: alpha(" + cor + ", 0.12); border-radius: 999px;");
  gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* nome = rotulo("cobranca-nome", texto(c, "nome"), "font-weight: 600;");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(nome), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  std::string plano = texto(c, "plano_nome");
  if (plano.empty()) plano = texto(c, "plano");
  GtkWidget* detalhe =
      rotulo("cobranca-detalhe", texto(c, "email") + "\n" + plano + " · " + data(inteiro(c, "criado_em")),
             "font-size: 0.9em; opacity: 0.75;");
  gtk_label_set_ellipsize(GTK_LABEL(detalhe), PANGO_ELLIPSIZE_END);
  gtk_label_set_lines(GTK_LABEL(detalhe), 2);
  gtk_box_pack_start(GTK_BOX(textos), detalhe, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
  GtkWidget* valor = rotulo("cobranca-valor", dinheiro(p, inteiro(c, "valor_centavos")), "font-weight: 700;");
  gtk_label_set_xalign(GTK_LABEL(valor), 1);
  gtk_box_pack_start(GTK_BOX(fim), valor, FALSE, FALSE, 0);
  GtkWidget* tag = AdminStatusTag(nomeStatus(status), adminToneForStatus(status));
  gtk_widget_set_halign(tag, GTK_ALIGN_END);
  gtk_box_pack_start(GTK_BOX(fim), tag, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), fim, FALSE, FALSE, 0);
  return linha;
}

void escolherFiltro(const std::shared_ptr<Pagina>& p, const std::string& filtro);
void mostrar(const std::shared_ptr<Pagina>& p);

void mostrarMetricas(const std::shared_ptr<Pagina>& p, std::size_t vistas) {
  gtk::esvaziar(p->metricas);
  std::weak_ptr<Pagina> fraca = p;
  auto filtrar = [fraca](std::string f) {
    return [fraca, f] {
      if (auto p = fraca.lock()) escolherFiltro(p, f);
    };
  };
  GtkWidget* grade = AdminMetricGrid({{.icone = "emblem-ok-symbolic",
                                       .valor = dinheiro(*p, p->recebido),
                                       .rotulo = t("Recebido nesta lista"),
                                       .tom = AdminTone::success,
                                       .acao = filtrar("paid")},
                                      {.icone = "alarm-symbolic",
                                       .valor = dinheiro(*p, p->pendente),
                                       .rotulo = t("Pendente nesta lista"),
                                       .tom = p->pendente <= 0 ? AdminTone::success : AdminTone::warning,
                                       .acao = filtrar("pending")},
                                      {.icone = "view-list-symbolic",
                                       .valor = formatos::formatarNumero(static_cast<double>(vistas)),
                                       .rotulo = t("Registros exibidos"),
                                       .nota = adminResultCount(vistas, p->cobrancas.size()),
                                       .tom = AdminTone::brand,
                                       .acao = filtrar("")}},
                                     3);
  gtk_box_pack_start(GTK_BOX(p->metricas), grade, FALSE, FALSE, 0);
  gtk_widget_show_all(p->metricas);
}

void mostrarLista(const std::shared_ptr<Pagina>& p) {
  const auto vistas = visiveis(*p);
  mostrarMetricas(p, vistas.size());
  gtk::esvaziar(p->lista);
  if (p->carregando || !p->erro.empty() || !vistas.empty()) {
    int i = 0;
    for (const json* c : vistas) gtk_box_pack_start(GTK_BOX(p->lista), cartao(*p, *c, i++), FALSE, FALSE, 0);
  } else {
    GtkWidget* vazio = gtk_label_new(t("Nenhuma cobrança encontrada."));
    gtk_widget_set_name(vazio, "faturas-admin-vazio");
    gtk_widget_set_margin_top(vazio, 24);
    estiloLocal(vazio, "color: @insensitive_fg_color;");
    gtk_box_pack_start(GTK_BOX(p->lista), vazio, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(p->lista);
}

void mostrarOrdem(Pagina& p) {
  const char* dica = p.novasPrimeiro ? t("Mais novas primeiro") : t("Mais antigas primeiro");
  gtk_button_set_image(
      GTK_BUTTON(p.ordem),
      gtk_image_new_from_icon_name(p.novasPrimeiro ? "go-down-symbolic" : "go-up-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(p.ordem, dica);
  atk_object_set_name(gtk_widget_get_accessible(p.ordem), dica);
}

void mostrar(const std::shared_ptr<Pagina>& p) {
  gtk_widget_set_sensitive(p->atualizar, !p->carregando);
  gtk_widget_set_visible(p->progresso, p->carregando);
  gtk_label_set_text(GTK_LABEL(p->erroRotulo), p->erro.c_str());
  gtk_widget_set_visible(p->erroRotulo, !p->erro.empty());
  p->sincronizando = true;
  for (std::size_t i = 0; i < p->chips.size(); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->chips[i]), p->filtro == kChips[i].chave);
  p->sincronizando = false;
  mostrarOrdem(*p);
  mostrarLista(p);
}

void escolherFiltro(const std::shared_ptr<Pagina>& p, const std::string& filtro) {
  p->filtro = filtro;
  mostrar(p);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  CargaAdmin carga(p->raiz, p->carga);
  p->carregando = true;
  p->erro.clear();
  mostrar(p);
  json resposta;
  std::string falha;
  auto espera =
      carga.esperar(pedirComClienteDaConta(p->estado, [](const ZiVidu& c) { return c.adminFaturas(); }), resposta, falha);
  const FimDaCarga fim = co_await std::move(espera);
  if (fim == FimDaCarga::descartada) co_return;
  if (fim == FimDaCarga::outraConta) {
    // Another account's charges are never shown: ask again for the one signed in now.
    p->cobrancas.clear();
    p->recebido = p->pendente = 0;
    p->moeda = "BRL";
    disparar(p);
    co_return;
  }
  if (fim == FimDaCarga::resposta && resposta.is_object())
    lerResposta(*p, resposta);
  else
    p->erro = falha;
  p->carregando = false;
  mostrar(p);
}

GtkWidget* campoDeBusca(const std::shared_ptr<Pagina>& p) {
  p->busca = gtk_search_entry_new();
  gtk_widget_set_name(p->busca, "faturas-admin-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->busca), t("Buscar por pessoa, e-mail, plano ou cobrança"));
  atk_object_set_name(gtk_widget_get_accessible(p->busca), t("Buscar por pessoa, e-mail, plano ou cobrança"));
  gtk_entry_set_icon_tooltip_text(GTK_ENTRY(p->busca), GTK_ENTRY_ICON_SECONDARY, t("Limpar"));
  std::weak_ptr<Pagina> fraca = p;
  // Every key redraws the list at once: the filter runs over what was loaded.
  g_signal_connect_data(
      p->busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) mostrarLista(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  return p->busca;
}

using Escolha = std::pair<std::weak_ptr<Pagina>, std::string>;

GtkWidget* linhaDosChips(const std::shared_ptr<Pagina>& p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  std::weak_ptr<Pagina> fraca = p;
  for (const Chip& c : kChips) {
    // Toggles, not radios: choosing the chosen one keeps it chosen.
    GtkWidget* b = gtk_toggle_button_new_with_label(t(c.rotulo));
    gtk_widget_set_name(b, c.nome);
    estiloLocal(b, "border-radius: 16px; padding: 2px 12px;");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), p->filtro == c.chave);
    const std::string chave = c.chave;
    g_signal_connect_data(
        b, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
          auto* par = static_cast<Escolha*>(d);
          auto p = par->first.lock();
          if (!p || p->sincronizando) return;
          escolherFiltro(p, par->second);
        }),
        new Escolha(fraca, chave), [](gpointer d, GClosure*) { delete static_cast<Escolha*>(d); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(chips), b, FALSE, FALSE, 0);
    p->chips.push_back(b);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), chips);
  gtk_box_pack_start(GTK_BOX(linha), rolagem, TRUE, TRUE, 0);
  p->ordem = gtk_button_new();
  gtk_widget_set_name(p->ordem, "faturas-admin-ordem");
  gtk_button_set_relief(GTK_BUTTON(p->ordem), GTK_RELIEF_NONE);
  gtk::aoClicar(p->ordem, [fraca] {
    if (auto p = fraca.lock()) {
      p->novasPrimeiro = !p->novasPrimeiro;
      mostrarOrdem(*p);
      mostrarLista(p);
    }
  });
  gtk_box_pack_end(GTK_BOX(linha), p->ordem, FALSE, FALSE, 0);
  return linha;
}

} // namespace faturas_admin_page_detalhe

GtkWidget* FaturasAdminPage(AppState& estado) {
  using namespace faturas_admin_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "faturas-admin");
  gtk_box_pack_start(
      GTK_BOX(p->raiz),
      barraDeTituloAdmin(t("Cobranças"), "faturas-admin-titulo", "faturas-admin-atualizar", &p->atualizar), FALSE,
      FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  p->metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->metricas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), campoDeBusca(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDosChips(p), FALSE, FALSE, 0);
  p->progresso = barraQuePulsa("faturas-admin-carregando", true);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);
  p->erroRotulo = gtk_label_new("");
  gtk_widget_set_name(p->erroRotulo, "faturas-admin-erro");
  gtk_label_set_xalign(GTK_LABEL(p->erroRotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p->erroRotulo), TRUE);
  gtk_label_set_selectable(GTK_LABEL(p->erroRotulo), TRUE);
  gtk_widget_set_no_show_all(p->erroRotulo, TRUE);
  estiloLocal(p->erroRotulo, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(coluna), p->erroRotulo, FALSE, FALSE, 0);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "faturas-admin-lista");
  gtk_box_pack_start(GTK_BOX(coluna), p->lista, FALSE, FALSE, 0);

  corpoRolavelAdmin(p->raiz, "faturas-admin-rolagem", coluna, 1080);

  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock(); p && !p->carregando) disparar(p);
  });
  guardarNaRaiz(p->raiz, "faturas-admin", p);
  gtk_widget_show_all(p->raiz);
  disparar(p);
  return p->raiz;
}

} // namespace zerezi

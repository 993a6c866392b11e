#include "ui/analytics/analytics_page.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/dialogos/faixa_de_datas.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace analytics_page_detalhe {

using nlohmann::json;
using analytics::ContextoDaAba;
using analytics::Elementos;
using dialogos::DiaDoCalendario;
using dialogos::FaixaDoCalendario;
namespace fmt = analytics_formatos;

struct Aba {
  const char* id;
  const char* rotulo;
  Elementos (*construir)(const json&, ContextoDaAba&);
};

const std::array<Aba, 9> kAbas{{
    {"geral", "Visão geral", analytics::abaGeral},
    {"vendas", "Vendas", analytics::abaVendas},
    {"uso", "Uso", analytics::abaUso},
    {"modelos", "Modelos", analytics::abaModelos},
    {"acessos", "Acessos", analytics::abaAcessos},
    {"recursos", "Recursos", analytics::abaRecursos},
    {"mensagens", "Mensagens", analytics::abaMensagens},
    {"dazudirs", "Dazudirs", analytics::abaDazudirs},
    {"custos", "Custos da casa", analytics::abaCustos},
}};

struct Preset {
  int dias;
  const char* rotulo;
};
constexpr Preset kPresets[] = {{1, "Hoje"}, {7, "7 dias"}, {30, "30 dias"}, {90, "90 dias"}, {365, "Ano"}};

constexpr DiaDoCalendario kPrimeiroDia{2026, 6, 1};
constexpr int kLargura = 1220;

std::size_t indiceDaAba(const std::string& id) {
  for (std::size_t i = 0; i < kAbas.size(); ++i)
    if (id == kAbas[i].id) return i;
  return 0;
}

std::string iso(const DiaDoCalendario& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.ano, d.mes, d.dia);
  return buf;
}

DiaDoCalendario diaLocal(std::time_t quando) {
  std::tm tm{};
  localtime_r(&quando, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

struct CorpoDaAba {
  GtkWidget* lista = nullptr;    // "analytics-lista-<id>"
  GtkWidget* conteudo = nullptr; // redrawn from the tab's state
  bool sujo = true;              // drawn state is older than the tab's
};

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  std::size_t atual = 0;
  int dias = 30;
  std::optional<FaixaDoCalendario> intervalo;
  std::map<std::string, json> respostas;
  std::map<std::string, std::string> falhas;
  std::set<std::string> carregando;
  // The latest load of each tab; an older one that ends later is dropped.
  std::map<std::string, int> cargas;
  int proximaCarga = 0;
  int periodo = 0; // bumped by each change of period: older replies are of another period
  ContextoDaAba contexto;
  bool sincronizando = false; // the page itself is setting toggles: no reaction

  GtkWidget* raiz = nullptr;
  GtkWidget* nomes = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* linhaDoPeriodo = nullptr;
  GtkWidget* personalizado = nullptr;
  GtkWidget* faixa = nullptr; // the tab strip's sideways scroll
  std::vector<GtkWidget*> botoesDasAbas;
  std::vector<std::pair<int, GtkWidget*>> chips;
  std::array<CorpoDaAba, 9> corpos;

  const char* idAtual() const { return kAbas[atual].id; }
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, std::string aba, bool forcar);

void disparar(const std::shared_ptr<Pagina>& p, const std::string& aba, bool forcar) {
  base::disparar(carregar(p, aba, forcar), "carregar uma aba de analytics");
}

bool pessoasVisiveis(const Pagina& p) {
  auto r = p.respostas.find(p.idAtual());
  if (r == p.respostas.end() || !r->second.is_object() || !r->second.contains("pessoas_visiveis")) return true;
  const json& v = r->second["pessoas_visiveis"];
  return !(v.is_boolean() && !v.get<bool>());
}

void mostrarPeriodo(Pagina& p) {
  std::string linha;
  auto r = p.respostas.find(p.idAtual());
  if (r != p.respostas.end()) {
    const json periodo = fmt::mapa(r->second.is_object() && r->second.contains("periodo") ? r->second["periodo"] : json());
    if (!periodo.empty()) {
      const auto dia = [&](const char* k) {
        return fmt::diaCurto(periodo.contains(k) ? analytics::textoDe(periodo[k]) : std::string());
      };
      linha = dia("de") + " – " + dia("ate") + " · " + t("comparado com") + " " + dia("anterior_de") + " – " +
              dia("anterior_ate");
    }
  }
  gtk::definirTexto(p.linhaDoPeriodo, linha);
  gtk_widget_set_visible(p.linhaDoPeriodo, !linha.empty());
}

void mostrarNomes(Pagina& p) {
  const bool mostrados = p.contexto.nomesMostrados;
  const char* dica = mostrados ? t("Ocultar nomes") : t("Mostrar nomes");
  gtk_button_set_image(GTK_BUTTON(p.nomes),
                       gtk_image_new_from_icon_name(mostrados ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(p.nomes, dica);
  atk_object_set_name(gtk_widget_get_accessible(p.nomes), dica);
}

void mostrarChips(Pagina& p) {
  p.sincronizando = true;
  for (auto& [dias, chip] : p.chips)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), !p.intervalo && p.dias == dias);
  p.sincronizando = false;
  const std::string rotulo = p.intervalo ? fmt::diaCurto(iso(p.intervalo->inicio)) + " – " +
                                               fmt::diaCurto(iso(p.intervalo->fim))
                                         : std::string(t("Personalizado…"));
  gtk_button_set_label(GTK_BUTTON(p.personalizado), rotulo.c_str());
}

GtkWidget* cartaoDeFalha(const std::shared_ptr<Pagina>& p, const std::string& id, const std::string& falha) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, ("analytics-falha-" + id).c_str());
  gtk_widget_set_margin_top(caixa, 24);
  gtk_box_pack_start(GTK_BOX(caixa), AdminEmptyState("dialog-error-symbolic", falha), FALSE, FALSE, 0);
  GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(tentar, ("analytics-tentar-" + id).c_str());
  gtk_widget_set_halign(tentar, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(tentar), "flat");
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(tentar, [fraca, id] {
    if (auto p = fraca.lock()) disparar(p, id, true);
  });
  gtk_box_pack_start(GTK_BOX(caixa), tentar, FALSE, FALSE, 0);
  return caixa;
}

// An indeterminate bar, pulsing while it is shown.
GtkWidget* barraFina(const std::string& id) {
  GtkWidget* barra = barraQuePulsa("analytics-progresso-" + id);
  estiloLocal(barra, "min-height: 2px;");
  return barra;
}

// One tab's body: a reply wins over a failure, a failure over the spinner.
void desenharCorpo(const std::shared_ptr<Pagina>& p, std::size_t i) {
  CorpoDaAba& corpo = p->corpos[i];
  corpo.sujo = false;
  const std::string id = kAbas[i].id;
  gtk::esvaziar(corpo.conteudo);
  auto r = p->respostas.find(id);
  auto f = p->falhas.find(id);
  if (r != p->respostas.end()) {
    if (p->carregando.count(id)) gtk_box_pack_start(GTK_BOX(corpo.conteudo), barraFina(id), FALSE, FALSE, 0);
    p->contexto.pessoasVisiveis = pessoasVisiveis(*p);
    for (GtkWidget* e : kAbas[i].construir(r->second, p->contexto)) {
      gtk_widget_set_hexpand(e, TRUE);
      gtk_box_pack_start(GTK_BOX(corpo.conteudo), e, FALSE, FALSE, 0);
    }
  } else if (f != p->falhas.end()) {
    gtk_box_pack_start(GTK_BOX(corpo.conteudo), cartaoDeFalha(p, id, f->second), FALSE, FALSE, 0);
  } else {
    GtkWidget* giro = gtk::giroDeCarregamento(("analytics-carregando-" + id).c_str(), t("Carregando..."));
    gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(giro, 40);
    gtk_box_pack_start(GTK_BOX(corpo.conteudo), giro, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo.conteudo);
}

// Redraws the tab when it is the one shown; any other is drawn when shown.
void redesenhar(const std::shared_ptr<Pagina>& p, const std::string& id) {
  const std::size_t i = indiceDaAba(id);
  p->corpos[i].sujo = true;
  if (i == p->atual) {
    desenharCorpo(p, i);
    mostrarPeriodo(*p);
  }
}

void redesenharTodas(const std::shared_ptr<Pagina>& p) {
  for (auto& c : p->corpos) c.sujo = true;
  desenharCorpo(p, p->atual);
  mostrarPeriodo(*p);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, std::string aba, bool forcar) {
  if (!forcar && (p->respostas.count(aba) || p->carregando.count(aba))) co_return;
  WidgetVivo vivo(p->raiz);
  const int minha = p->cargas[aba] = ++p->proximaCarga;
  const int periodo = p->periodo;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  p->carregando.insert(aba);
  p->falhas.erase(aba);
  redesenhar(p, aba);

  const std::string de = p->intervalo ? iso(p->intervalo->inicio) : std::string();
  const std::string ate = p->intervalo ? iso(p->intervalo->fim) : std::string();
  const int dias = p->dias;
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedir = pedirComClienteDaConta(p->estado, [aba, ate, de, dias](const ZiVidu& c) {
      return c.adminAnalytics(aba, ate, de, dias);
    });
    auto pedido = pedir();
    resposta = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo) co_return;
  // A newer load of this tab, or a change of period, owns the tab now.
  if (p->cargas[aba] != minha || p->periodo != periodo) co_return;
  p->carregando.erase(aba);
  if (!guarda.atual(antes)) {
    // Another account's figures are never shown: every tab asks again.
    p->respostas.clear();
    p->falhas.clear();
    redesenharTodas(p);
    disparar(p, p->idAtual(), true);
    co_return;
  }
  if (resposta)
    p->respostas[aba] = std::move(*resposta);
  else
    p->falhas[aba] = falha;
  redesenhar(p, aba);
}

void mudarPeriodo(const std::shared_ptr<Pagina>& p, std::optional<int> dias, std::optional<FaixaDoCalendario> intervalo) {
  if (dias) p->dias = *dias;
  p->intervalo = intervalo;
  ++p->periodo;
  p->respostas.clear();
  // Loads of the old period are dropped when they end; none is in flight for the new one.
  p->carregando.clear();
  mostrarChips(*p);
  redesenharTodas(p);
  disparar(p, p->idAtual(), true);
}

base::Tarefa<void> escolherIntervalo(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  const std::time_t agora = std::time(nullptr);
  dialogos::OpcoesDaFaixa o;
  o.primeiro = kPrimeiroDia;
  o.ultimo = diaLocal(agora);
  o.ajuda = t("Escolha o período");
  if (p->intervalo) {
    o.inicial = *p->intervalo;
  } else {
    DiaDoCalendario inicio = diaLocal(agora - 2505600);
    if (inicio < o.primeiro) inicio = o.primeiro;
    o.inicial = FaixaDoCalendario{inicio, o.ultimo};
  }
  auto escolha = dialogos::escolherFaixaDeDatas(p->raiz, std::move(o));
  auto faixa = co_await std::move(escolha);
  if (!faixa || !vivo) co_return;
  mudarPeriodo(p, std::nullopt, *faixa);
}

// A narrow window scrolls the strip so the current tab's button shows.
void mostrarBotaoDaAba(Pagina& p) {
  GtkWidget* botao = p.botoesDasAbas[p.atual];
  GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(p.faixa));
  GtkAllocation a;
  gtk_widget_get_allocation(botao, &a);
  if (a.width > 1) gtk_adjustment_clamp_page(h, a.x, a.x + a.width);
}

void mostrarAba(const std::shared_ptr<Pagina>& p, std::size_t i) {
  p->atual = i;
  p->sincronizando = true;
  for (std::size_t k = 0; k < p->botoesDasAbas.size(); ++k)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->botoesDasAbas[k]), k == i);
  p->sincronizando = false;
  gtk_stack_set_visible_child(GTK_STACK(p->pilha), p->corpos[i].lista);
  mostrarBotaoDaAba(*p);
  if (p->corpos[i].sujo) desenharCorpo(p, i);
  mostrarPeriodo(*p);
  disparar(p, kAbas[i].id, false);
}

GtkWidget* faixaDeAbas(const std::shared_ptr<Pagina>& p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  std::weak_ptr<Pagina> fraca = p;
  for (std::size_t i = 0; i < kAbas.size(); ++i) {
    GtkWidget* b = gtk_toggle_button_new_with_label(t(kAbas[i].rotulo));
    gtk_widget_set_name(b, (std::string("analytics-aba-") + kAbas[i].id).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "flat");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), i == p->atual);
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
        new std::function<void()>([fraca, i] {
          auto p = fraca.lock();
          if (!p || p->sincronizando) return;
          mostrarAba(p, i);
        }),
        [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
    p->botoesDasAbas.push_back(b);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "analytics-abas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), linha);
  gtk_widget_set_margin_start(rolagem, 12);
  gtk_widget_set_margin_end(rolagem, 12);
  p->faixa = rolagem;
  // The current tab may lie past a narrow window's edge; looked at once the
  // strip's new width has reached its scroll.
  g_signal_connect_data(
      rolagem, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer d) {
        auto* largura = static_cast<int*>(g_object_get_data(G_OBJECT(w), "faixa-largura"));
        if (!largura) {
          largura = new int(0);
          g_object_set_data_full(G_OBJECT(w), "faixa-largura", largura, [](gpointer x) { delete static_cast<int*>(x); });
        }
        if (*largura == a->width) return;
        *largura = a->width;
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer x) -> gboolean {
              if (auto p = static_cast<std::weak_ptr<Pagina>*>(x)->lock()) mostrarBotaoDaAba(*p);
              return G_SOURCE_REMOVE;
            },
            new std::weak_ptr<Pagina>(*static_cast<std::weak_ptr<Pagina>*>(d)),
            [](gpointer x) { delete static_cast<std::weak_ptr<Pagina>*>(x); });
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  return rolagem;
}

GtkWidget* barraDoPeriodo(const std::shared_ptr<Pagina>& p) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  std::weak_ptr<Pagina> fraca = p;
  for (const Preset& k : kPresets) {
    GtkWidget* b = gtk_toggle_button_new_with_label(t(k.rotulo));
    gtk_widget_set_name(b, ("analytics-periodo-" + std::to_string(k.dias)).c_str());
    estiloLocal(b, "border-radius: 16px; padding: 2px 12px;");
    const int dias = k.dias;
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
        new std::function<void()>([fraca, dias] {
          auto p = fraca.lock();
          if (!p || p->sincronizando) return;
          mudarPeriodo(p, dias, std::nullopt);
        }),
        [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(chips), b, FALSE, FALSE, 0);
    p->chips.emplace_back(k.dias, b);
  }
  p->personalizado = gtk_button_new_with_label(t("Personalizado…"));
  gtk_widget_set_name(p->personalizado, "analytics-personalizado");
  gtk_button_set_image(GTK_BUTTON(p->personalizado),
                       gtk_image_new_from_icon_name("x-office-calendar-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(p->personalizado), TRUE);
  estiloLocal(p->personalizado, "border-radius: 16px; padding: 2px 12px;");
  gtk::aoClicar(p->personalizado, [fraca] {
    if (auto p = fraca.lock()) base::disparar(escolherIntervalo(p), "escolher o período de analytics");
  });
  gtk_box_pack_start(GTK_BOX(chips), p->personalizado, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), chips);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, FALSE, FALSE, 0);

  p->linhaDoPeriodo = gtk_label_new("");
  gtk_widget_set_name(p->linhaDoPeriodo, "analytics-periodo-linha");
  gtk_label_set_xalign(GTK_LABEL(p->linhaDoPeriodo), 0);
  gtk_widget_set_no_show_all(p->linhaDoPeriodo, TRUE);
  estiloLocal(p->linhaDoPeriodo, "font-size: 11.5pt; opacity: 0.65;");
  gtk_box_pack_start(GTK_BOX(coluna), p->linhaDoPeriodo, FALSE, FALSE, 0);

  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  gtk_widget_set_margin_top(coluna, 10);
  gtk_widget_set_margin_bottom(coluna, 4);
  return Miolo(coluna, kLargura);
}

GtkWidget* corpoDaAba(const std::shared_ptr<Pagina>& p, std::size_t i) {
  CorpoDaAba& corpo = p->corpos[i];
  corpo.conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_start(corpo.conteudo, 16);
  gtk_widget_set_margin_end(corpo.conteudo, 16);
  gtk_widget_set_margin_top(corpo.conteudo, 8);
  gtk_widget_set_margin_bottom(corpo.conteudo, 32);
  corpo.lista = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(corpo.lista, (std::string("analytics-lista-") + kAbas[i].id).c_str());
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(corpo.lista), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(corpo.lista), Miolo(corpo.conteudo, kLargura));
  // Pulling past the top loads the tab again.
  struct Alvo {
    std::weak_ptr<Pagina> pagina;
    std::string id;
  };
  g_signal_connect_data(
      corpo.lista, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
        auto* a = static_cast<Alvo*>(d);
        auto p = a->pagina.lock();
        if (p && lado == GTK_POS_TOP && !p->carregando.count(a->id)) disparar(p, a->id, true);
      }),
      new Alvo{p, kAbas[i].id}, [](gpointer d, GClosure*) { delete static_cast<Alvo*>(d); }, GConnectFlags{});
  return corpo.lista;
}

} // namespace analytics_page_detalhe

GtkWidget* AnalyticsAdminPage(AppState& estado, const std::string& aba) {
  using namespace analytics_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->atual = indiceDaAba(aba);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "analytics");

  std::weak_ptr<Pagina> fraca = p;
  p->contexto.estado = &estado;
  p->contexto.pagina = p->raiz;
  p->contexto.redesenhar = [fraca] {
    if (auto p = fraca.lock()) desenharCorpo(p, p->atual);
  };
  p->contexto.aberta = [fraca] { return !fraca.expired(); };

  GtkWidget* barra = barraDeTituloAdmin(t("Analytics"), "analytics-titulo", "analytics-atualizar", &p->atualizar);
  p->nomes = gtk_button_new();
  gtk_widget_set_name(p->nomes, "analytics-nomes");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->nomes), "flat");
  gtk_box_pack_end(GTK_BOX(barra), p->nomes, FALSE, FALSE, 0);
  mostrarNomes(*p);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), faixaDeAbas(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barraDoPeriodo(p), FALSE, FALSE, 0);

  p->pilha = gtk_stack_new();
  gtk_widget_set_name(p->pilha, "analytics-abas-corpos");
  // No slide: it held a switched tab's first frame back by some 50 ms.
  gtk_stack_set_transition_type(GTK_STACK(p->pilha), GTK_STACK_TRANSITION_TYPE_NONE);
  for (std::size_t i = 0; i < kAbas.size(); ++i)
    gtk_stack_add_named(GTK_STACK(p->pilha), corpoDaAba(p, i), kAbas[i].id);
  gtk_widget_set_vexpand(p->pilha, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->pilha, TRUE, TRUE, 0);
  // A sideways swipe on a touch screen moves to the next or previous tab;
  // a mouse drag stays the charts' and the lists'.
  GtkGesture* gesto = gtk_gesture_swipe_new(p->pilha);
  gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(gesto), TRUE);
  g_object_set_data_full(G_OBJECT(p->pilha), "analytics-gesto", gesto, g_object_unref);
  g_signal_connect_data(
      gesto, "swipe", G_CALLBACK(+[](GtkGestureSwipe*, gdouble vx, gdouble vy, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || std::abs(vx) < 400 || std::abs(vx) < 2 * std::abs(vy)) return;
        if (vx < 0 && p->atual + 1 < kAbas.size()) mostrarAba(p, p->atual + 1);
        if (vx > 0 && p->atual > 0) mostrarAba(p, p->atual - 1);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});

  gtk::aoClicar(p->nomes, [fraca] {
    auto p = fraca.lock();
    if (!p) return;
    p->contexto.nomesMostrados = !p->contexto.nomesMostrados;
    mostrarNomes(*p);
    redesenharTodas(p);
  });
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock()) disparar(p, p->idAtual(), true);
  });
  // F5 and Ctrl+R load the current tab again, as the refresh button does.
  g_signal_connect_data(
      p->raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* ev, gpointer d) -> gboolean {
        const bool ctrlR = (ev->state & GDK_CONTROL_MASK) && (ev->keyval == GDK_KEY_r || ev->keyval == GDK_KEY_R);
        if (ev->keyval != GDK_KEY_F5 && !ctrlR) return FALSE;
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (p) disparar(p, p->idAtual(), true);
        return p != nullptr;
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});

  guardarNaRaiz(p->raiz, "analytics-pagina", p);
  mostrarChips(*p);
  gtk_widget_show_all(p->raiz);
  gtk_stack_set_visible_child(GTK_STACK(p->pilha), p->corpos[p->atual].lista);
  desenharCorpo(p, p->atual);
  disparar(p, p->idAtual(), false);
  return p->raiz;
}

} // namespace zerezi

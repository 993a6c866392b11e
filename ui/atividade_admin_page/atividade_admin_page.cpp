#include "ui/atividade_admin_page/atividade_admin_page.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin_ui/proximo_giro.hpp"
#include "ui/atividade_admin_page/linha_da_conta.hpp"
#include "ui/atividade_admin_page/regras_da_atividade.hpp"
#include "ui/atividade_admin_page/vistas_da_atividade.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace atividade_admin_page_detalhe {

using nlohmann::json;
using namespace atividade;
using Relogio = std::chrono::steady_clock;

unsigned gIntervalo = 10000;
constexpr int kLarguraLarga = 850;
constexpr int kPeriodos[] = {7, 30, 90};
// Cards updated per turn of the loop before the next frame gets its turn.
constexpr auto kFatia = std::chrono::microseconds(3000);
constexpr int kCartoesPorQuadro = 12;
constexpr std::size_t kCartoesPorGrupo = 25;

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  json dados = json::object();
  bool carregando = true;
  std::string erro;
  int dias = 30;
  bool mascarado = true;
  bool mascaraManual = false;
  Filtros filtros;

  GtkWidget* raiz = nullptr;
  GtkWidget* privacidade = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* tagsDoTopo = nullptr;
  GtkWidget* lugarDaBarra = nullptr;
  GtkWidget* periodos[3] = {};
  GtkWidget* progresso = nullptr;
  GtkWidget* erroCartao = nullptr;
  GtkWidget* erroTexto = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* tituloDaLista = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* filtrosLinha = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* vazio = nullptr;
  GtkWidget* rankings = nullptr;

  std::vector<std::unique_ptr<LinhaDaConta>> linhas;
  std::vector<GtkWidget*> grupos;
  std::vector<json> visiveis;
  std::size_t proxima = 0;
  guint lote = 0;
  bool largo = true;
  std::set<std::string> abertas;
  bool modelosAbertos = false;
  bool linguagensAbertas = false;
  std::string chaveDoTopo = "\x01", chaveDaBarra, chaveDasMetricas, chaveDoTitulo, chaveDosFiltros, chaveDoVazio,
      chaveDosRankings;

  unsigned intervalo = gIntervalo;
  guint relogio = 0;
  guint espera = 0;
  guint pulso = 0; // moves the loading bar while it is shown
  bool fechada = false;
  bool sincronizando = false;
  int carga = 0;        // the last load started
  int cargaVisivel = 0; // the last load with the loading bar
  int aplicada = 0;     // the load whose answer is on screen
  int quietas = 0;      // quiet loads still waiting
  int respostas = 0;    // answers put on screen
};

void redesenhar(const std::shared_ptr<Pagina>& p);
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, bool silencioso);

void disparar(const std::shared_ptr<Pagina>& p, bool silencioso) {
  base::disparar(carregar(p, silencioso), "carregar a atividade ao vivo");
}

template <typename F> void conectar(gpointer objeto, const char* sinal, GCallback cb, F* dado) {
  g_signal_connect_data(objeto, sinal, cb, dado, [](gpointer d, GClosure*) { delete static_cast<F*>(d); },
                        GConnectFlags{});
}

// Widgets are not destroyed inside their own signal: a menu or a button asks
// for the redraw on the loop's next turn.
void agendar(const std::shared_ptr<Pagina>& p) { agendarNoProximoGiro<redesenhar>(p, G_PRIORITY_DEFAULT_IDLE); }

std::function<void()> comPagina(const std::shared_ptr<Pagina>& p, std::function<void(Pagina&)> f) {
  std::weak_ptr<Pagina> fraca = p;
  return [fraca, f = std::move(f)] {
    if (auto p = fraca.lock()) {
      f(*p);
      agendar(p);
    }
  };
}

void alternarPrivacidade(Pagina& p) {
  p.mascaraManual = true;
  p.mascarado = !p.mascarado;
}

void limparFiltros(Pagina& p) {
  p.filtros.plano.clear();
  p.filtros.plataforma.clear();
  p.filtros.linguagem.clear();
  p.filtros.busca.clear();
  gtk_entry_set_text(GTK_ENTRY(p.busca), "");
}

void substituir(GtkWidget* lugar, GtkWidget* novo) {
  gtk::esvaziar(lugar);
  gtk_box_pack_start(GTK_BOX(lugar), novo, FALSE, FALSE, 0);
  gtk_widget_show_all(novo);
}

GtkWidget* acharPorNome(GtkWidget* raiz, const std::string& nome) {
  if (nome == gtk_widget_get_name(raiz)) return raiz;
  if (!GTK_IS_CONTAINER(raiz)) return nullptr;
  GtkWidget* achado = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
  for (GList* f = filhos; f && !achado; f = f->next) achado = acharPorNome(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

// The name of the control in `lugar` that has the focus, so that a keyboard
// user keeps their place when the row is made again.
std::string focoEm(GtkWidget* lugar) {
  GtkWidget* topo = gtk_widget_get_toplevel(lugar);
  GtkWidget* foco = GTK_IS_WINDOW(topo) ? gtk_window_get_focus(GTK_WINDOW(topo)) : nullptr;
  return foco && gtk_widget_is_ancestor(foco, lugar) ? gtk_widget_get_name(foco) : "";
}

void desenharTopo(const std::shared_ptr<Pagina>& p) {
  gtk_image_set_from_icon_name(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(p->privacidade))),
                               p->mascarado ? "view-conceal-symbolic" : "view-reveal-symbolic", GTK_ICON_SIZE_BUTTON);
  const char* dica = p->mascarado ? t("Mostrar nomes") : t("Ocultar nomes");
  gtk_widget_set_tooltip_text(p->privacidade, dica);
  atk_object_set_name(gtk_widget_get_accessible(p->privacidade), dica);
  gtk_widget_set_sensitive(p->atualizar, !p->carregando);

  const json& quando = membro(p->dados, "atualizado_em");
  const std::string chave = quando.is_null() ? "" : hora(quando);
  if (chave != p->chaveDoTopo) {
    p->chaveDoTopo = chave;
    gtk::esvaziar(p->tagsDoTopo);
    gtk_box_pack_start(GTK_BOX(p->tagsDoTopo), AdminStatusTag(t("Ao vivo"), AdminTone::success, "media-record-symbolic"),
                       FALSE, FALSE, 0);
    if (!quando.is_null()) {
      GtkWidget* tag = AdminStatusTag(std::string(t("Atualizado")) + " " + chave, AdminTone::neutral,
                                      "emblem-synchronizing-symbolic");
      gtk_widget_set_name(tag, "atividade-atualizado-em");
      gtk_box_pack_start(GTK_BOX(p->tagsDoTopo), tag, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(p->tagsDoTopo);
  }

  const std::string barra = p->mascarado ? "1" : "0";
  if (barra != p->chaveDaBarra) {
    const std::string foco = focoEm(p->lugarDaBarra);
    p->chaveDaBarra = barra;
    substituir(p->lugarDaBarra, BarraPrivacidade(p->mascarado, comPagina(p, alternarPrivacidade)));
    if (!foco.empty())
      if (GtkWidget* w = acharPorNome(p->lugarDaBarra, foco)) gtk_widget_grab_focus(w);
  }

  p->sincronizando = true;
  for (std::size_t i = 0; i < std::size(kPeriodos); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->periodos[i]), kPeriodos[i] == p->dias);
  p->sincronizando = false;
}

void desenharMetricas(const std::shared_ptr<Pagina>& p) {
  const json r = resumo(p->dados);
  const std::string chave = r.dump() + "|" + std::to_string(p->dias);
  if (chave == p->chaveDasMetricas) return;
  p->chaveDasMetricas = chave;
  const long long visitantes = inteiro(membro(r, "visitantes_online"));
  std::vector<AdminMetricData> m{
      {.icone = "system-users-symbolic",
       .valor = numero(membro(r, "usuarios_online")),
       .rotulo = t("contas online"),
       .nota = visitantes > 0 ? "+ " + numero(visitantes) + " " + t("visitantes sem conta")
                              : std::string(t("presença confirmada")),
       .tom = AdminTone::success},
      {.icone = "computer-symbolic",
       .valor = numero(membro(r, "aparelhos_online")),
       .rotulo = t("aparelhos online"),
       .nota = t("somando os aparelhos dessas contas"),
       .tom = AdminTone::success},
      {.icone = "network-transmit-receive-symbolic",
       .valor = numero(membro(r, "tokens_hoje")),
       .rotulo = t("tokens hoje — online"),
       .nota = std::to_string(p->dias) + " " + t("dias de referência"),
       .tom = AdminTone::brand},
  };
  substituir(p->metricas, AdminMetricGrid(std::move(m), 3));
}

void desenharFiltros(const std::shared_ptr<Pagina>& p, const std::vector<json>& contas) {
  const auto planos = opcoes(contas, nomesPlanos);
  const auto plataformas = opcoes(contas, nomesPlataformas);
  const auto linguagens = opcoes(contas, nomesLinguagens);
  json chave = {planos, plataformas, linguagens, p->filtros.plano, p->filtros.plataforma, p->filtros.linguagem,
                static_cast<int>(p->filtros.ordem), temFiltros(p->filtros)};
  if (chave.dump() == p->chaveDosFiltros) return;
  p->chaveDosFiltros = chave.dump();
  const std::string foco = focoEm(p->filtrosLinha);
  gtk::esvaziar(p->filtrosLinha);
  std::weak_ptr<Pagina> fraca = p;
  auto escolher = [fraca](std::string Filtros::*campo) {
    return [fraca, campo](std::string v) {
      if (auto p = fraca.lock()) {
        p->filtros.*campo = std::move(v);
        agendar(p);
      }
    };
  };
  auto pilha = [&](GtkWidget* w) {
    gtk_widget_set_halign(w, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(p->filtrosLinha), w);
    gtk_widget_set_can_focus(gtk_widget_get_parent(w), FALSE);
  };
  pilha(FiltroMenu("filtro-plano", "starred-symbolic", t("Plano"), p->filtros.plano, t("Todos os planos"), planos,
                   escolher(&Filtros::plano)));
  pilha(FiltroMenu("filtro-plataforma", "computer-symbolic", t("Plataforma"), p->filtros.plataforma,
                   t("Todas as plataformas"), plataformas, escolher(&Filtros::plataforma)));
  pilha(FiltroMenu("filtro-linguagem", "text-x-script-symbolic", t("Linguagem"), p->filtros.linguagem,
                   t("Todas as linguagens"), linguagens, escolher(&Filtros::linguagem)));
  pilha(FiltroOrdem(p->filtros.ordem, [fraca](OrdemAtividade o) {
    if (auto p = fraca.lock()) {
      p->filtros.ordem = o;
      agendar(p);
    }
  }));
  if (temFiltros(p->filtros)) {
    GtkWidget* limpar = gtk_button_new_with_label(t("Limpar filtros"));
    gtk_widget_set_name(limpar, "atividade-limpar-filtros");
    gtk_button_set_image(GTK_BUTTON(limpar), gtk_image_new_from_icon_name("edit-clear-all-symbolic", GTK_ICON_SIZE_MENU));
    gtk_button_set_always_show_image(GTK_BUTTON(limpar), TRUE);
    gtk_button_set_relief(GTK_BUTTON(limpar), GTK_RELIEF_NONE);
    gtk::aoClicar(limpar, comPagina(p, limparFiltros));
    pilha(limpar);
  }
  gtk_widget_show_all(p->filtrosLinha);
  if (!foco.empty()) {
    GtkWidget* w = acharPorNome(p->filtrosLinha, foco);
    // "Limpar filtros" is gone once it did its work: the search takes the focus.
    gtk_widget_grab_focus(w ? w : p->busca);
  }
}

// Makes or updates the cards from `proxima` on, for at most one slice of
// time and a few changed cards: every changed card is measured again in
// the frame that follows, so a frame gets only what it can lay out in time.
// True while some are left.
bool continuarLinhas(Pagina& p) {
  const auto fim = Relogio::now() + kFatia;
  const std::size_t n = p.visiveis.size();
  int mudados = 0;
  while (p.proxima < std::max(n, p.linhas.size())) {
    const std::size_t i = p.proxima++;
    if (i < n) {
      if (i < p.linhas.size() && p.linhas[i]->larga() != p.largo) {
        gtk_widget_destroy(p.linhas[i]->raiz());
        p.linhas[i].reset();
      }
      if (i >= p.linhas.size()) p.linhas.emplace_back();
      if (!p.linhas[i]) {
        // Cards sit in groups: a change inside one leaves the others' sizes
        // known, so a frame does not walk all 500 of them.
        const std::size_t g = i / kCartoesPorGrupo;
        while (p.grupos.size() <= g) {
          GtkWidget* grupo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
          gtk_box_pack_start(GTK_BOX(p.lista), grupo, FALSE, FALSE, 0);
          gtk_widget_show(grupo);
          p.grupos.push_back(grupo);
        }
        p.linhas[i] = std::make_unique<LinhaDaConta>(p.largo);
        gtk_box_pack_start(GTK_BOX(p.grupos[g]), p.linhas[i]->raiz(), FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(p.grupos[g]), p.linhas[i]->raiz(), static_cast<int>(i % kCartoesPorGrupo));
      }
      LinhaDaConta& l = *p.linhas[i];
      const std::string chave = texto(p.visiveis[i], "email").empty() ? texto(p.visiveis[i], "nome")
                                                                       : texto(p.visiveis[i], "email");
      mudados += l.mostrar(p.visiveis[i], i, p.mascarado, p.abertas.count(chave) > 0);
      if (!gtk_widget_get_visible(l.raiz())) {
        gtk_widget_show(l.raiz());
        ++mudados;
      }
    } else if (p.linhas[i] && gtk_widget_get_visible(p.linhas[i]->raiz())) {
      gtk_widget_hide(p.linhas[i]->raiz());
      ++mudados;
    }
    if (Relogio::now() >= fim || mudados >= kCartoesPorQuadro) return p.proxima < std::max(n, p.linhas.size());
  }
  return false;
}

void desenharLinhas(const std::shared_ptr<Pagina>& p) {
  // Which cards are open, by their entry, before they are handed other entries.
  for (std::size_t i = 0; i < p->linhas.size(); ++i)
    if (p->linhas[i] && gtk_widget_get_visible(p->linhas[i]->raiz()) && !p->linhas[i]->chave().empty()) {
      if (p->linhas[i]->aberta())
        p->abertas.insert(p->linhas[i]->chave());
      else
        p->abertas.erase(p->linhas[i]->chave());
    }
  p->proxima = 0;
  if (p->lote) return;
  // One slice per frame, before its layout; none while the page is not shown.
  p->lote = gtk_widget_add_tick_callback(
      p->lista,
      +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || p->fechada) return G_SOURCE_REMOVE;
        if (continuarLinhas(*p)) return G_SOURCE_CONTINUE;
        p->lote = 0;
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<Pagina>(p), [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
}

void desenharRankings(const std::shared_ptr<Pagina>& p) {
  const auto modelos = lista(p->dados, "modelos");
  const auto linguagens = lista(p->dados, "linguagens");
  const std::string chave = json(modelos).dump() + json(linguagens).dump() + std::to_string(p->dias);
  if (chave == p->chaveDosRankings) return;
  p->chaveDosRankings = chave;
  gtk::esvaziar(p->rankings);
  std::weak_ptr<Pagina> fraca = p;
  const std::string titulo = std::string(t("Modelos mais usados")) + " — " + std::to_string(p->dias) + " " + t("dias");
  gtk_box_pack_start(GTK_BOX(p->rankings), AdminSectionTitle(titulo, t("Ranking por volume de tokens no período.")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->rankings),
                     CartaoDeRanking("atividade-ranking-modelos", rankingModelos(modelos), p->modelosAbertos,
                                     [fraca](bool aberto) {
                                       if (auto p = fraca.lock()) p->modelosAbertos = aberto;
                                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->rankings),
                     AdminSectionTitle(t("Linguagens nos projetos ativos"),
                                       t("Somente nome da linguagem e contagem agregada; nenhum arquivo ou conteúdo "
                                         "é enviado.")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->rankings),
                     CartaoDeRanking("atividade-ranking-linguagens", rankingLinguagens(linguagens),
                                     p->linguagensAbertas,
                                     [fraca](bool aberto) {
                                       if (auto p = fraca.lock()) p->linguagensAbertas = aberto;
                                     }),
                     FALSE, FALSE, 0);
  gtk_widget_show_all(p->rankings);
}

void redesenhar(const std::shared_ptr<Pagina>& p) {
  if (p->fechada) return;
  desenharTopo(p);
  gtk_widget_set_visible(p->progresso, p->carregando);
  if (p->carregando && !p->pulso) {
    p->pulso = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 120,
        +[](gpointer d) -> gboolean {
          auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
          if (!p || p->fechada || !p->carregando) {
            if (p) p->pulso = 0;
            return G_SOURCE_REMOVE;
          }
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(p->progresso));
          return G_SOURCE_CONTINUE;
        },
        new std::weak_ptr<Pagina>(p), [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
  }
  gtk_widget_set_visible(p->erroCartao, !p->carregando && !p->erro.empty());
  gtk::definirTexto(p->erroTexto, p->erro);
  const bool mostra = !p->carregando && p->erro.empty();
  gtk_widget_set_visible(p->conteudo, mostra);
  if (!mostra) return;

  desenharMetricas(p);
  const auto contas = lista(p->dados, "data");
  p->filtros.busca = gtk_entry_get_text(GTK_ENTRY(p->busca));
  p->visiveis = usuariosVisiveis(contas, p->filtros);
  const std::string contagem = adminResultCount(p->visiveis.size(), contas.size());
  if (contagem != p->chaveDoTitulo) {
    p->chaveDoTitulo = contagem;
    GtkWidget* tag = AdminStatusTag(contagem, AdminTone::neutral);
    gtk_widget_set_name(tag, "atividade-contagem");
    substituir(p->tituloDaLista, AdminSectionTitle(t("Quem está online"),
                                                   t("Dados técnicos agregados; conteúdo privado não é coletado."), tag));
  }
  desenharFiltros(p, contas);

  const bool semNinguem = p->visiveis.empty();
  gtk_widget_set_visible(p->cabecalho, !semNinguem && p->largo);
  gtk_widget_set_visible(p->vazio, semNinguem);
  if (semNinguem) {
    const char* titulo = contas.empty() ? t("Ninguém online agora") : t("Nenhuma pessoa corresponde aos filtros.");
    if (titulo != p->chaveDoVazio) {
      p->chaveDoVazio = titulo;
      GtkWidget* v = AdminEmptyState("system-search-symbolic", titulo);
      gtk_widget_set_name(v, "atividade-vazio-estado");
      substituir(p->vazio, v);
    }
  }
  desenharLinhas(p);
  desenharRankings(p);
}

// The answer that is shown last wins only when it is newer than the one on
// screen and for the period now chosen: a slow reply for an earlier period
// would put last month's ranking under this week's title.
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, bool silencioso) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  const int minha = ++p->carga;
  const int dias = p->dias;
  if (silencioso) {
    ++p->quietas;
  } else {
    p->cargaVisivel = minha;
    p->carregando = true;
    redesenhar(p);
  }
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedido = pedirComClienteDaConta(p->estado, [dias](const ZiVidu& c) { return c.adminAtividade(dias); })();
    resposta = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (silencioso) --p->quietas;

  if (!vivo || p->fechada) co_return;
  const bool daConta = guarda.atual(antes);
  if (daConta && resposta && minha > p->aplicada && dias == p->dias) {
    p->aplicada = minha;
    ++p->respostas;
    p->dados = resposta->is_object() ? std::move(*resposta) : json::object();
    p->erro.clear();
    if (!p->mascaraManual)
      if (auto padrao = mascararPadrao(p->dados)) p->mascarado = *padrao;
  } else if (daConta && !resposta && !silencioso && minha == p->cargaVisivel) {
    p->erro = falha;
  }
  if (!silencioso && minha == p->cargaVisivel) p->carregando = false;
  redesenhar(p);
}

void ligarRelogio(const std::shared_ptr<Pagina>& p) {
  if (p->relogio || p->fechada) return;
  p->relogio = g_timeout_add_full(
      G_PRIORITY_DEFAULT, p->intervalo,
      +[](gpointer d) -> gboolean {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || p->fechada) return G_SOURCE_REMOVE;
        // A slow service is not asked again before it answered the last tick.
        if (p->quietas == 0) disparar(p, true);
        return G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<Pagina>(p), [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
}

void desligarRelogio(Pagina& p) {
  if (p.relogio) g_source_remove(p.relogio);
  p.relogio = 0;
}

GtkWidget* botaoDePeriodo(const std::shared_ptr<Pagina>& p, int dias) {
  const std::string texto = std::to_string(dias) + " " + t("dias");
  GtkWidget* b = gtk_toggle_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, ("atividade-periodo-" + std::to_string(dias)).c_str());
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(b, [fraca, dias] {
    auto p = fraca.lock();
    if (!p || p->sincronizando) return;
    p->dias = dias;
    agendar(p);
    disparar(p, false);
  });
  return b;
}

GtkWidget* rotuloMudo(const char* texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto);
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "atividade-mudo");
  return l;
}

GtkWidget* caixa(int espaco, GtkOrientation o = GTK_ORIENTATION_VERTICAL) { return gtk_box_new(o, espaco); }

} // namespace atividade_admin_page_detalhe

namespace atividade {

void definirIntervaloDaAtualizacao(unsigned milissegundos) {
  atividade_admin_page_detalhe::gIntervalo = milissegundos ? milissegundos : 10000;
}

void atualizarEmSilencio(GtkWidget* pagina) {
  using namespace atividade_admin_page_detalhe;
  auto* fraca = static_cast<std::weak_ptr<Pagina>*>(g_object_get_data(G_OBJECT(pagina), "atividade-pagina"));
  if (auto p = fraca ? fraca->lock() : nullptr; p && !p->fechada) disparar(p, true);
}

int respostasAplicadas(GtkWidget* pagina) {
  using namespace atividade_admin_page_detalhe;
  auto* fraca = static_cast<std::weak_ptr<Pagina>*>(g_object_get_data(G_OBJECT(pagina), "atividade-pagina"));
  auto p = fraca ? fraca->lock() : nullptr;
  return p ? p->respostas : 0;
}

bool cartoesEmDia(GtkWidget* pagina) {
  using namespace atividade_admin_page_detalhe;
  auto* fraca = static_cast<std::weak_ptr<Pagina>*>(g_object_get_data(G_OBJECT(pagina), "atividade-pagina"));
  auto p = fraca ? fraca->lock() : nullptr;
  return p && p->lote == 0 && p->espera == 0;
}

} // namespace atividade

GtkWidget* AtividadeAdminPage(AppState& estado) {
  using namespace atividade_admin_page_detalhe;
  atividade::instalarEstilo();
  auto p = std::make_shared<Pagina>(estado);
  p->mascarado = mascararPadrao(p->dados).value_or(true);
  p->raiz = caixa(0);
  gtk_widget_set_name(p->raiz, "atividade-admin");
  g_object_set_data_full(G_OBJECT(p->raiz), "atividade-pagina", new std::weak_ptr<Pagina>(p),
                         [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });

  GtkWidget* barra = caixa(8, GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(barra, "atividade-barra");
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* titulo = gtk_label_new(t("Atividade ao vivo"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "atividade-atualizar", t("Atualizar"));
  gtk_box_pack_end(GTK_BOX(barra), p->atualizar, FALSE, FALSE, 0);
  p->privacidade = gtk::botaoDeIcone("view-conceal-symbolic", "atividade-privacidade", t("Mostrar nomes"));
  gtk_box_pack_end(GTK_BOX(barra), p->privacidade, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = caixa(12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  GtkWidget* cabeca = caixa(8, GTK_ORIENTATION_HORIZONTAL);
  GtkWidget* agora = gtk_label_new(t("Ecossistema agora"));
  gtk_style_context_add_class(gtk_widget_get_style_context(agora), "atividade-nome");
  gtk_box_pack_start(GTK_BOX(cabeca), agora, FALSE, FALSE, 0);
  p->tagsDoTopo = caixa(6, GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(cabeca), p->tagsDoTopo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloMudo(t("Presença, consumo e tecnologias — atualizado automaticamente a cada 10 segundos."),
                                "atividade-explicacao"),
                     FALSE, FALSE, 0);
  p->lugarDaBarra = caixa(0);
  gtk_box_pack_start(GTK_BOX(coluna), p->lugarDaBarra, FALSE, FALSE, 0);

  GtkWidget* periodo = caixa(6, GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(periodo), gtk_label_new(t("Período:")), FALSE, FALSE, 0);
  for (std::size_t i = 0; i < std::size(kPeriodos); ++i) {
    p->periodos[i] = botaoDePeriodo(p, kPeriodos[i]);
    gtk_box_pack_start(GTK_BOX(periodo), p->periodos[i], FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), periodo, FALSE, FALSE, 0);

  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "atividade-carregando");
  atk_object_set_name(gtk_widget_get_accessible(p->progresso), t("Carregando..."));
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);
  p->erroCartao = caixa(10, GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(p->erroCartao, "atividade-erro");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->erroCartao), "atividade-erro-cartao");
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_DND);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "atividade-erro-icone");
  gtk_box_pack_start(GTK_BOX(p->erroCartao), icone, FALSE, FALSE, 0);
  p->erroTexto = gtk_label_new("");
  gtk_widget_set_name(p->erroTexto, "atividade-erro-texto");
  gtk_label_set_xalign(GTK_LABEL(p->erroTexto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p->erroTexto), TRUE);
  gtk_label_set_selectable(GTK_LABEL(p->erroTexto), TRUE);
  gtk_box_pack_start(GTK_BOX(p->erroCartao), p->erroTexto, TRUE, TRUE, 0);
  GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(tentar, "atividade-tentar-novamente");
  gtk_widget_set_valign(tentar, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(p->erroCartao), tentar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->erroCartao, FALSE, FALSE, 0);

  p->conteudo = caixa(12);
  p->metricas = caixa(0);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->metricas, FALSE, FALSE, 0);
  p->tituloDaLista = caixa(0);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->tituloDaLista, FALSE, FALSE, 0);
  p->busca = gtk_search_entry_new();
  gtk_widget_set_name(p->busca, "atividade-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->busca), t("Buscar conta, plataforma ou linguagem"));
  gtk_entry_set_icon_tooltip_text(GTK_ENTRY(p->busca), GTK_ENTRY_ICON_SECONDARY, t("Limpar busca"));
  atk_object_set_name(gtk_widget_get_accessible(p->busca), t("Buscar conta, plataforma ou linguagem"));
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->busca, FALSE, FALSE, 0);
  p->filtrosLinha = gtk_flow_box_new();
  gtk_widget_set_name(p->filtrosLinha, "atividade-filtros");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(p->filtrosLinha), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(p->filtrosLinha), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(p->filtrosLinha), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(p->filtrosLinha), 8);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->filtrosLinha, FALSE, FALSE, 0);
  p->cabecalho = atividade::CabecalhoContas();
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->cabecalho, FALSE, FALSE, 0);
  p->lista = caixa(6);
  gtk_widget_set_name(p->lista, "atividade-lista");
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->lista, FALSE, FALSE, 0);
  p->vazio = caixa(0);
  gtk_widget_set_name(p->vazio, "atividade-vazio");
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->vazio, FALSE, FALSE, 0);
  p->rankings = caixa(12);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->rankings, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->conteudo, FALSE, FALSE, 0);

  corpoRolavelAdmin(p->raiz, "atividade-rolagem", coluna, 1220);

  std::weak_ptr<Pagina> fraca = p;
  auto recarregar = [fraca] {
    if (auto p = fraca.lock()) disparar(p, false);
  };
  gtk::aoClicar(p->atualizar, recarregar);
  gtk::aoClicar(tentar, recarregar);
  gtk::aoClicar(p->privacidade, comPagina(p, alternarPrivacidade));
  conectar(p->busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
             if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) agendar(p);
           }),
           new std::weak_ptr<Pagina>(p));
  // The cards take their columns from a list 850 wide.
  conectar(p->lista, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
             auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
             if (!p || a->width <= 1) return;
             const bool largo = a->width >= kLarguraLarga;
             if (largo != p->largo) {
               p->largo = largo;
               agendar(p);
             }
           }),
           new std::weak_ptr<Pagina>(p));
  // The quiet refresh runs only while the page is on screen.
  conectar(p->raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
             if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) ligarRelogio(p);
           }),
           new std::weak_ptr<Pagina>(p));
  conectar(p->raiz, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer d) {
             if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) desligarRelogio(*p);
           }),
           new std::weak_ptr<Pagina>(p));
  // Loads that end after the page closed change nothing.
  conectar(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
             auto& p = *static_cast<std::shared_ptr<Pagina>*>(d);
             p->fechada = true;
             desligarRelogio(*p);
             if (p->espera) g_source_remove(p->espera);
             if (p->pulso) g_source_remove(p->pulso);
             p->pulso = 0;
             if (p->lote) gtk_widget_remove_tick_callback(p->lista, p->lote);
             p->espera = p->lote = 0;
             p->linhas.clear();
           }),
           new std::shared_ptr<Pagina>(p));
  gtk_widget_show_all(p->raiz);
  // What the state shows or hides stays so when a caller shows the page whole.
  for (GtkWidget* x : {p->erroCartao, p->conteudo, p->cabecalho, p->vazio}) {
    gtk_widget_set_no_show_all(x, TRUE);
    gtk_widget_hide(x);
  }
  redesenhar(p);
  disparar(p, false);
  return p->raiz;
}

} // namespace zerezi

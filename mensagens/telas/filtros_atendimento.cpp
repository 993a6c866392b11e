#include "mensagens/telas/filtros_atendimento.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/atendente/atendimento_modelos.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

// ---- the value ----

FiltroAtendimento::FiltroAtendimento(PorConta conversas, std::string modo, std::string etiqueta,
                                     std::string contaDaEtiqueta)
    : conversas_(std::move(conversas)), modo_(std::move(modo)), etiqueta_(std::move(etiqueta)),
      contaDaEtiqueta_(std::move(contaDaEtiqueta)) {}

FiltroAtendimento::FiltroAtendimento(const Conversas& conversas, std::string modo, std::string etiqueta,
                                     std::string contaDaEtiqueta)
    : modo_(std::move(modo)), etiqueta_(std::move(etiqueta)), contaDaEtiqueta_(std::move(contaDaEtiqueta)) {
  std::unordered_map<std::string, Registros> porConta;
  for (const auto& [chave, registro] : conversas) {
    const auto barra = chave.find('|');
    if (barra == std::string::npos) continue;
    porConta[chave.substr(0, barra)].emplace(chave.substr(barra + 1), registro);
  }
  for (auto& [conta, registros] : porConta)
    conversas_.emplace(conta, std::make_shared<const Registros>(std::move(registros)));
}

const FiltroAtendimento& FiltroAtendimento::padrao() {
  static const FiltroAtendimento valor;
  return valor;
}

std::size_t FiltroAtendimento::quantas() const {
  std::size_t n = 0;
  for (const auto& [_, registros] : conversas_) n += registros ? registros->size() : 0;
  return n;
}

const RegistroDeAtendimento* FiltroAtendimento::registro(std::string_view conta, std::string_view conversa) const {
  auto c = conversas_.find(conta);
  if (c == conversas_.end() || !c->second) return nullptr;
  auto r = c->second->find(conversa);
  return r == c->second->end() ? nullptr : &r->second;
}

bool FiltroAtendimento::incluir(std::string_view conta, std::string_view conversa, bool concluidas) const {
  const RegistroDeAtendimento* r = registro(conta, conversa);
  if (!r) return !ativo();
  if (!contaDaEtiqueta_.empty() && contaDaEtiqueta_ != conta) return false;
  const bool daEtiqueta =
      etiqueta_.empty() || std::find(r->etiquetas.begin(), r->etiquetas.end(), etiqueta_) != r->etiquetas.end();
  const bool atrasadaSePedida = modo_ != "atrasadas" || r->atrasada;
  if (modo_ == "adiadas") return daEtiqueta && r->adiada;
  if (concluidas) return daEtiqueta && atrasadaSePedida;
  if (r->resolvida || r->adiada) return false;
  return daEtiqueta && atrasadaSePedida;
}

// ---- the panel ----

namespace filtros_atendimento_detalhe {

using Json = nlohmann::ordered_json;

struct Cliente {
  std::string conta;
  std::shared_ptr<AtendimentoCliente> cliente;
  base::Ouvivel::Id ouvinte = 0;
  // What the hand-back read of the client's snapshot, kept until it changes.
  std::uint64_t versaoLida = ~std::uint64_t(0);
  std::shared_ptr<const FiltroAtendimento::Registros> registros;
};

struct Painel {
  std::vector<std::string> contas;
  std::function<void(FiltroAtendimento)> aoMudar;
  std::vector<Cliente> clientes; // in the order the accounts came
  std::string modo;
  std::string etiqueta;
  std::string contaDaEtiqueta;
  guint relogio = 0;
  bool carregando = false;
  bool avisoAgendado = false;
  guint tique = 0;
  guint ocioso = 0;
  bool pintando = false;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);

  GtkWidget* raiz = nullptr;
  GtkWidget* fluxo = nullptr;
  GtkWidget* chips[3] = {};
  GtkWidget* menu = nullptr;
  GtkWidget* face = nullptr;
  GtkWidget* itens = nullptr;
};

constexpr const char* kModos[3] = {"", "atrasadas", "adiadas"};
constexpr const char* kTextosDosModos[3] = {"Todas", "Atrasadas", "Adiadas"};
constexpr const char* kNomesDosModos[3] = {"mensagens-atendimento-todas", "mensagens-atendimento-atrasadas",
                                           "mensagens-atendimento-adiadas"};
constexpr std::uint32_t kCorPadrao = 0xFF2563EBu;

std::string tr(const char* texto) { return textoAtendimento(texto, Idioma::atual()); }

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, acessivel.c_str());
}

void mudou(Painel* p);

void sincronizar(Painel* p);

base::Tarefa<void> carregar(Painel* p, std::shared_ptr<bool> vivo) {
  if (p->carregando) co_return;
  p->carregando = true;
  // The flag clears on every way out, an early one included.
  struct Fim {
    Painel* p;
    std::shared_ptr<bool> vivo;
    ~Fim() {
      if (*vivo) p->carregando = false;
    }
  } fim{p, vivo};
  std::vector<std::shared_ptr<AtendimentoCliente>> copia;
  for (const auto& c : p->clientes) copia.push_back(c.cliente);
  for (const auto& c : copia) {
    if (!*vivo) co_return;
    if (!c->atual()) continue;
    try {
      co_await c->carregar();
    } catch (...) {
      // The panel shows no error: the client keeps its last snapshot.
    }
  }
}

std::optional<std::uint32_t> corDe(const Json& etiqueta) {
  auto it = etiqueta.find("cor");
  if (it == etiqueta.end() || !it->is_string()) return std::nullopt;
  return corDeEtiqueta(it->get<std::string>());
}

GtkWidget* ponto(std::uint32_t cor) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  char css[128];
  std::snprintf(css, sizeof css,
                "box { border-radius: 5px; min-width: 10px; min-height: 10px; background-color: #%06X; }",
                static_cast<unsigned>(cor & 0xFFFFFFu));
  estilizar(w, css);
  return w;
}

void escolherEtiqueta(Painel* p, const std::string& valor) {
  if (valor.empty()) {
    p->etiqueta.clear();
    p->contaDaEtiqueta.clear();
  } else {
    const auto barra = valor.find('|');
    p->contaDaEtiqueta = valor.substr(0, barra);
    p->etiqueta = barra == std::string::npos ? std::string() : valor.substr(barra + 1);
  }
  if (GtkPopover* pop = gtk_menu_button_get_popover(GTK_MENU_BUTTON(p->menu))) gtk_popover_popdown(pop);
  mudou(p);
}

GtkWidget* itemDoMenu(Painel* p, const std::string& valor, const std::string& texto, std::optional<std::uint32_t> cor,
                      bool escolhido) {
  GtkWidget* b = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (cor) gtk_box_pack_start(GTK_BOX(linha), ponto(*cor), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  if (escolhido)
    gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  nomear(b, valor.empty() ? "mensagens-atendimento-etiqueta-todas" : "mensagens-atendimento-etiqueta-" + valor, texto);
  gtk::aoClicar(b, [p, valor, vivo = std::weak_ptr<bool>(p->vivo)] {
    if (auto v = vivo.lock(); v && *v) escolherEtiqueta(p, valor);
  });
  return b;
}

void repintar(Painel* p) {
  bool algum = false;
  for (const auto& c : p->clientes)
    if (c.cliente->retrato()) algum = true;
  gtk_widget_set_visible(p->fluxo, algum);
  if (!algum) return;
  p->pintando = true;
  for (int i = 0; i < 3; ++i) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->chips[i]), p->modo == kModos[i]);
  p->pintando = false;
  const std::string face = tr("Etiquetas") + (p->etiqueta.empty() ? "" : " ✓");
  gtk_label_set_text(GTK_LABEL(p->face), face.c_str());
  if (AtkObject* a = gtk_widget_get_accessible(p->menu)) atk_object_set_name(a, face.c_str());

  gtk::esvaziar(p->itens);
  gtk_box_pack_start(GTK_BOX(p->itens), itemDoMenu(p, "", tr("Todas"), std::nullopt, p->etiqueta.empty()), FALSE, FALSE,
                     0);
  for (const auto& c : p->clientes) {
    const RetratoAtendimento* r = c.cliente->retrato();
    if (!r) continue;
    const std::string canal = c.conta.substr(0, c.conta.find(':'));
    for (const auto& e : r->etiquetas.json()) {
      if (!e.is_object()) continue;
      const std::string id = atendimento_modelos::textoDoId(e.value("id", Json()));
      const std::string nome = atendimento_modelos::textoDoId(e.value("nome", Json()));
      const bool escolhido = !p->etiqueta.empty() && p->etiqueta == id && p->contaDaEtiqueta == c.conta;
      gtk_box_pack_start(
          GTK_BOX(p->itens),
          itemDoMenu(p, c.conta + "|" + id, nome + " · " + canal, corDe(e).value_or(kCorPadrao), escolhido), FALSE,
          FALSE, 0);
    }
  }
  gtk_widget_show_all(p->itens);
}

std::shared_ptr<const FiltroAtendimento::Registros> registrosDe(const RetratoAtendimento& r) {
  auto registros = std::make_shared<FiltroAtendimento::Registros>();
  const auto& lista = r.conversas.json();
  registros->reserve(lista.size());
  for (const auto& e : lista) {
    if (!e.is_object()) continue;
    RegistroDeAtendimento reg;
    std::string id;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      if (k == "id")
        id = atendimento_modelos::textoDoId(*it);
      else if (k == "estado")
        reg.resolvida = it->is_string() && it->get_ref<const std::string&>() == "resolvida";
      else if (k == "adiada")
        reg.adiada = it->is_boolean() && it->get<bool>();
      else if (k == "atrasada")
        reg.atrasada = it->is_boolean() && it->get<bool>();
      else if (k == "etiquetas" && it->is_array())
        for (const auto& etiqueta : *it) reg.etiquetas.push_back(atendimento_modelos::textoDoId(etiqueta));
    }
    // The first record of a conversation counts, as in the snapshot.
    registros->try_emplace(std::move(id), std::move(reg));
  }
  return registros;
}

void entregar(Painel* p) {
  p->avisoAgendado = false;
  if (!*p->vivo) return;
  FiltroAtendimento::PorConta conversas;
  bool algumAtual = false;
  for (auto& c : p->clientes) {
    if (!c.cliente->atual()) continue;
    algumAtual = true;
    const RetratoAtendimento* r = c.cliente->retrato();
    if (!r) continue;
    if (c.versaoLida != c.cliente->versaoDoRetrato() || !c.registros) {
      c.registros = registrosDe(*r);
      c.versaoLida = c.cliente->versaoDoRetrato();
    }
    conversas.emplace(c.conta, c.registros);
  }
  if (!algumAtual) {
    p->modo.clear();
    p->etiqueta.clear();
    p->contaDaEtiqueta.clear();
  }
  repintar(p);
  if (p->aoMudar) p->aoMudar(FiltroAtendimento(std::move(conversas), p->modo, p->etiqueta, p->contaDaEtiqueta));
}

void mudou(Painel* p) {
  if (!*p->vivo || p->avisoAgendado) return;
  p->avisoAgendado = true;
  // After the next frame while on screen; off screen there is no frame to wait for.
  if (gtk_widget_get_mapped(p->raiz)) {
    p->tique = gtk_widget_add_tick_callback(
        p->raiz,
        +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
          auto* p = static_cast<Painel*>(d);
          p->tique = 0;
          entregar(p);
          return G_SOURCE_REMOVE;
        },
        p, nullptr);
    gtk_widget_queue_draw(p->raiz);
  } else {
    p->ocioso = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* p = static_cast<Painel*>(d);
          p->ocioso = 0;
          entregar(p);
          return G_SOURCE_REMOVE;
        },
        p);
  }
}

void sincronizar(Painel* p) {
  for (auto it = p->clientes.begin(); it != p->clientes.end();) {
    if (std::find(p->contas.begin(), p->contas.end(), it->conta) != p->contas.end()) {
      ++it;
      continue;
    }
    it->cliente->removerOuvinte(it->ouvinte);
    it->cliente->dispose();
    it = p->clientes.erase(it);
  }
  for (const auto& conta : p->contas) {
    if (std::any_of(p->clientes.begin(), p->clientes.end(), [&](const Cliente& c) { return c.conta == conta; }))
      continue;
    Cliente c{conta, std::make_shared<AtendimentoCliente>(conta), 0};
    c.ouvinte = c.cliente->adicionarOuvinte([p] { mudou(p); });
    p->clientes.push_back(std::move(c));
  }
  base::disparar(carregar(p, p->vivo), "recarregar os filtros do atendimento");
  mudou(p);
}

void fechar(Painel* p) {
  *p->vivo = false;
  if (p->relogio) g_source_remove(std::exchange(p->relogio, 0));
  if (p->ocioso) g_source_remove(std::exchange(p->ocioso, 0));
  if (p->tique && p->raiz) gtk_widget_remove_tick_callback(p->raiz, std::exchange(p->tique, 0));
  for (auto& c : p->clientes) {
    c.cliente->removerOuvinte(c.ouvinte);
    c.cliente->dispose();
  }
  p->clientes.clear();
}

Painel* painelDe(GtkWidget* w) {
  return w ? static_cast<Painel*>(g_object_get_data(G_OBJECT(w), "filtros-atendimento")) : nullptr;
}

} // namespace filtros_atendimento_detalhe

namespace fad = filtros_atendimento_detalhe;

GtkWidget* FiltrosAtendimento(std::vector<std::string> contas, std::function<void(FiltroAtendimento)> aoMudar) {
  auto* p = new fad::Painel;
  p->contas = std::move(contas);
  p->aoMudar = std::move(aoMudar);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "mensagens-filtros-atendimento");
  p->fluxo = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(p->fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(p->fluxo), FALSE);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(p->fluxo), 2);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(p->fluxo), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(p->fluxo), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(p->fluxo), 4);
  gtk_widget_set_margin_start(p->fluxo, 12);
  gtk_widget_set_margin_end(p->fluxo, 12);
  gtk_widget_set_margin_bottom(p->fluxo, 6);
  for (int i = 0; i < 3; ++i) {
    GtkWidget* chip = gtk_toggle_button_new_with_label(fad::tr(fad::kTextosDosModos[i]).c_str());
    fad::nomear(chip, fad::kNomesDosModos[i], fad::tr(fad::kTextosDosModos[i]));
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "chip-de-atendimento");
    estilizar(chip, "button { border-radius: 14px; padding: 2px 12px; min-height: 24px; }");
    g_object_set_data(G_OBJECT(chip), "modo", const_cast<char*>(fad::kModos[i]));
    g_signal_connect(chip, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* p = static_cast<fad::Painel*>(d);
                       if (p->pintando) return;
                       // Choosing the chip already chosen keeps it chosen.
                       p->modo = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "modo"));
                       p->pintando = true;
                       for (int j = 0; j < 3; ++j)
                         gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->chips[j]), p->modo == fad::kModos[j]);
                       p->pintando = false;
                       fad::mudou(p);
                     }),
                     p);
    p->chips[i] = chip;
    gtk_flow_box_insert(GTK_FLOW_BOX(p->fluxo), chip, -1);
  }
  p->menu = gtk_menu_button_new();
  fad::nomear(p->menu, "mensagens-atendimento-etiquetas", fad::tr("Etiquetas"));
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p->face = gtk_label_new(fad::tr("Etiquetas").c_str());
  gtk_widget_set_name(p->face, "mensagens-atendimento-etiquetas-rotulo");
  gtk_box_pack_start(GTK_BOX(conteudo), p->face, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->menu), conteudo);
  gtk_widget_set_tooltip_text(p->menu, fad::tr("Etiquetas").c_str());
  estilizar(p->menu, "button { border-radius: 14px; padding: 2px 12px; min-height: 24px; }");
  GtkWidget* pop = gtk_popover_new(p->menu);
  p->itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(p->itens, "mensagens-atendimento-etiquetas-menu");
  gtk_container_set_border_width(GTK_CONTAINER(p->itens), 6);
  gtk_container_add(GTK_CONTAINER(pop), p->itens);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(p->menu), pop);
  gtk_flow_box_insert(GTK_FLOW_BOX(p->fluxo), p->menu, -1);
  // The flow box's own cells take no focus: the chips do.
  gtk_container_foreach(
      GTK_CONTAINER(p->fluxo), +[](GtkWidget* filho, gpointer) { gtk_widget_set_can_focus(filho, FALSE); }, nullptr);
  gtk_widget_show_all(p->fluxo);
  gtk_widget_set_no_show_all(p->fluxo, TRUE);
  gtk_widget_hide(p->fluxo);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->fluxo, FALSE, FALSE, 0);
  gtk_widget_show(p->raiz);

  g_object_set_data(G_OBJECT(p->raiz), "filtros-atendimento", p);
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<fad::Painel*>(d);
                     fad::fechar(p);
                     p->raiz = nullptr;
                   }),
                   p);
  g_object_weak_ref(
      G_OBJECT(p->raiz),
      +[](gpointer d, GObject*) {
        auto* p = static_cast<fad::Painel*>(d);
        fad::fechar(p);
        delete p;
      },
      p);
  fad::sincronizar(p);
  p->relogio = g_timeout_add_seconds(
      kRecargaDosFiltrosS,
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<fad::Painel*>(d);
        base::disparar(fad::carregar(p, p->vivo), "recarregar os filtros do atendimento");
        return G_SOURCE_CONTINUE;
      },
      p);
  return p->raiz;
}

void definirContasDosFiltros(GtkWidget* painel, std::vector<std::string> contas) {
  fad::Painel* p = fad::painelDe(painel);
  if (!p || !*p->vivo || contas == p->contas) return;
  p->contas = std::move(contas);
  fad::sincronizar(p);
}

void recarregarFiltrosAtendimento(GtkWidget* painel) {
  fad::Painel* p = fad::painelDe(painel);
  if (p && *p->vivo) base::disparar(fad::carregar(p, p->vivo), "recarregar os filtros do atendimento");
}

bool filtrosAtendimentoCarregando(GtkWidget* painel) {
  const fad::Painel* p = fad::painelDe(painel);
  return p && p->carregando;
}

} // namespace zerezi

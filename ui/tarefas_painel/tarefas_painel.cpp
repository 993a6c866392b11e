#include "ui/tarefas_painel/tarefas_painel.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_painel/automacoes_painel.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/tarefas_painel/tarefas_painel_privado.hpp"
#include "ui/tarefas_paralelas_painel/tarefas_paralelas_painel.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace tarefas_painel_ui {

namespace sel = tarefas_painel;

namespace {

// Changes arrive in bursts (a worker streams its events every few ms): the
// panel draws once per interval, not once per change.
constexpr unsigned kIntervaloDeRedesenhoMs = 80;
// What one pass may spend building rows: the rest come in the next passes,
// with frames painted between them.
constexpr std::int64_t kOrcamentoDoPassoUs = 6000;

constexpr const char* kRotulosDasAbas[] = {"Agora", "Tarefa longa", "Histórico", "Automações", "Em paralelo"};

// The account's tasks, newest first, observed in the registry.
sel::Tarefas_ tarefasDaConta() {
  auto& registro = Tarefas::instance();
  sel::Tarefas_ r;
  for (const auto& t : registro.lista)
    if (registro.pertenceAContaAtual(t)) r.push_back(&t);
  std::stable_sort(r.begin(), r.end(), [](const Tarefa* a, const Tarefa* b) { return a->criadaEm > b->criadaEm; });
  return r;
}

GtkWidget* listaRolavel(Lista& lista) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  lista.caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(lista.caixa), 6);
  gtk_container_add(GTK_CONTAINER(rolagem), lista.caixa);
  return rolagem;
}

Entrada entradaVazia(const char* texto) {
  return {"vazio", texto, [texto] { return vazio(texto); }, nullptr};
}

// Finished executions, older answers and ended tasks, newest first.
std::vector<Entrada> entradasDoHistorico(Painel& p, const std::vector<const Message*>& execucoesPassadas,
                                         const std::vector<Message>& legadas, const sel::Tarefas_& historicas) {
  struct Item {
    std::int64_t momento;
    const Message* execucao;
    const Tarefa* tarefa;
  };
  std::vector<Item> itens;
  for (const Message* m : execucoesPassadas) itens.push_back({sel::momentoDaExecucao(*m), m, nullptr});
  for (const auto& m : legadas) itens.push_back({sel::momentoDaExecucao(m), &m, nullptr});
  for (const Tarefa* t : historicas) itens.push_back({t->fim.value_or(t->criadaEm), nullptr, t});
  std::stable_sort(itens.begin(), itens.end(), [](const Item& a, const Item& b) { return a.momento > b.momento; });
  std::vector<Entrada> entradas;
  if (!historicas.empty()) {
    entradas.push_back({"limpar-terminadas", "",
                        [] {
                          GtkWidget* b = gtk_button_new_with_label(t("Limpar terminadas"));
                          gtk_widget_set_name(b, "limpar-terminadas");
                          gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("edit-clear-all-symbolic",
                                                                                           GTK_ICON_SIZE_MENU));
                          gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
                          gtk_widget_set_halign(b, GTK_ALIGN_END);
                          gtk::aoClicar(b, [] { Tarefas::instance().limparTerminadas(); });
                          return b;
                        },
                        nullptr});
  }
  for (const auto& i : itens)
    entradas.push_back(i.tarefa ? entradaDaTarefa(p, *i.tarefa, true) : entradaDaExecucao(p, *i.execucao));
  if (itens.empty()) entradas.push_back(entradaVazia("Nada por aqui ainda."));
  return entradas;
}

} // namespace

bool sincronizar(Lista& lista, std::vector<Entrada> entradas, std::int64_t orcamentoUs) {
  const std::int64_t limite = g_get_monotonic_time() + orcamentoUs;
  lista.cortada = entradas.size() > lista.limite;
  if (lista.cortada) entradas.resize(lista.limite);
  std::map<std::string, LinhaDesenhada> antes = std::move(lista.linhas);
  lista.linhas.clear();
  std::vector<GtkWidget*> ordem;
  bool completa = true;
  for (auto& e : entradas) {
    auto it = antes.find(e.chave);
    const bool existe = it != antes.end();
    LinhaDesenhada linha;
    if (existe && (it->second.assinatura == e.assinatura || g_get_monotonic_time() > limite)) {
      // Past the budget a changed row stays as it was until the next pass.
      completa = completa && it->second.assinatura == e.assinatura;
      linha = it->second;
      antes.erase(it);
      if (e.atualizar) e.atualizar(linha.widget);
    } else if (g_get_monotonic_time() > limite) {
      completa = false;
      continue;
    } else {
      if (existe) {
        gtk_widget_destroy(it->second.widget);
        antes.erase(it);
      }
      linha = {e.construir(), e.assinatura};
      gtk_box_pack_start(GTK_BOX(lista.caixa), linha.widget, FALSE, FALSE, 0);
      gtk_widget_show(linha.widget);
    }
    ordem.push_back(linha.widget);
    lista.linhas.emplace(e.chave, linha);
  }
  for (auto& [_, l] : antes) gtk_widget_destroy(l.widget);
  // Reordering relays the box out: only when the order changed.
  if (ordem != lista.ordem)
    for (std::size_t i = 0; i < ordem.size(); ++i) gtk_box_reorder_child(GTK_BOX(lista.caixa), ordem[i], int(i));
  lista.ordem = std::move(ordem);
  return completa;
}

std::vector<Message> Painel::mensagens() const {
  if (campos.mensagens)
    if (auto m = campos.mensagens()) return std::move(*m);
  return campos.estado.messages;
}

void Painel::mudou() {
  if (adiamento) return;
  adiamento = g_timeout_add(
      kIntervaloDeRedesenhoMs,
      [](gpointer d) -> gboolean {
        auto* p = static_cast<Painel*>(d);
        p->adiamento = 0;
        p->redesenhar();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Painel::alternar(const std::string& chave) {
  aberta = aberta == chave ? std::nullopt : std::optional<std::string>(chave);
  redesenhar();
}

void Painel::marcarFalhasVistas() {
  if (campos.todasAsConversas) return;
  // After the frame that shows them: a change while open marks them too.
  auto* vivoAqui = new std::shared_ptr<bool>(vivo);
  auto* id = new std::string(campos.conversaId.value_or(""));
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer d) -> gboolean {
        auto* par = static_cast<std::pair<std::shared_ptr<bool>*, std::string*>*>(d);
        if (**par->first) FalhasRecentes::instance().marcarVistas(*par->second);
        delete par->first;
        delete par->second;
        delete par;
        return G_SOURCE_REMOVE;
      },
      new std::pair<std::shared_ptr<bool>*, std::string*>(vivoAqui, id), nullptr);
}

void Painel::irParaAba(int i) {
  aba = i;
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(botoes[i])))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(botoes[i]), TRUE);
  gtk_stack_set_visible_child(GTK_STACK(pilha), vistas[i]);
  if (sujas[i]) redesenhar();
}

void Painel::enviarOrientacao(std::string id) {
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(guia, &a, &b);
  char* bruto = gtk_text_buffer_get_text(guia, &a, &b, FALSE);
  std::string texto = base::aparar(bruto ? bruto : "");
  g_free(bruto);
  if (texto.empty()) return;
  auto correr = [](Painel* p, std::shared_ptr<bool> vivo, std::string id, std::string texto) -> base::Tarefa<void> {
    bool ok = false;
    try {
      ok = co_await Tarefas::instance().orientar(id, texto);
    } catch (const std::exception& e) {
      g_warning("[tarefas] orientar falhou: %s", e.what());
    }
    if (!*vivo) co_return;
    if (!ok) {
      avisarNoTopo(p->raiz, {.texto = t("Não foi possível orientar este trabalhador.")});
      co_return;
    }
    p->orientando.reset();
    gtk_text_buffer_set_text(p->guia, "", -1);
    p->aberta = id;
    p->redesenhar();
  };
  base::disparar(correr(this, vivo, std::move(id), std::move(texto)), "orientar o trabalhador");
}

void Painel::redesenhar() {
  if (!*vivo) return;
  for (unsigned* fonte : {&adiamento, &continuacao})
    if (*fonte) {
      g_source_remove(*fonte);
      *fonte = 0;
    }
  bool completa = true;
  const auto& id = campos.conversaId;
  const bool todas = campos.todasAsConversas;
  const sel::Tarefas_ daConta = tarefasDaConta();
  const sel::Tarefas_ atuais = sel::tarefasAtuaisParaConversa(daConta, id, todas);
  const sel::Tarefas_ historicas = sel::tarefasHistoricasParaConversa(daConta, id, todas);
  const std::vector<Message> msgs = mensagens();
  const std::vector<Message> agrupadas = sel::execucoesAgrupadasParaConversa(msgs, id, todas);
  std::vector<const Message*> execucoesAtuais, execucoesPassadas;
  for (const auto& m : agrupadas) (sel::execucaoEstaViva(m) ? execucoesAtuais : execucoesPassadas).push_back(&m);
  const std::vector<Message> legadas = sel::execucoesLegadasIndexadasParaConversa(msgs, id, todas);
  const std::string conversa = base::aparar(id.value_or(""));

  // The missions a goal card would show: none once ended or out of sight.
  std::vector<std::string> comMissao;
  if (todas) {
    for (const auto& m : MissoesLongas::instance().tudo())
      if (tarefaLongaVisivel(m.conversaId)) comMissao.push_back(m.conversaId);
  } else if (tarefaLongaVisivel(conversa)) {
    comMissao.push_back(conversa);
  }
  const std::size_t longas = comMissao.size();
  const std::size_t automacoes =
      todas ? Automacoes::instance().itens().size() : Automacoes::instance().daConversa(conversa).size();
  std::size_t paralelas = 0;
  for (const Tarefa* t : sel::tarefasVisiveisParaConversa(daConta, id, todas)) paralelas += !t->areaParalela.empty();
  const std::size_t contas[] = {atuais.size() + execucoesAtuais.size(), longas,
                                execucoesPassadas.size() + legadas.size() + historicas.size(), automacoes, paralelas};
  for (int i = 0; i < 5; ++i) {
    const std::string n = sel::contadorDaAba(contas[i]);
    gtk::definirTexto(pilulas[i], n);
    gtk_widget_set_visible(pilulas[i], !n.empty());
    sujas[i] = true;
  }

  if (aba == 0) {
    const Tarefa* doAgente = agente ? Tarefas::instance().porId(*agente) : nullptr;
    if (doAgente && (!doAgente->agente || (!todas && doAgente->conversaId != conversa))) doAgente = nullptr;
    gtk_widget_set_visible(rolagemDaLista, doAgente == nullptr);
    gtk_widget_set_visible(lugarDoAgente, doAgente != nullptr);
    if (doAgente) {
      completa = desenharAgente(doAgente, kOrcamentoDoPassoUs);
    } else {
      std::vector<Entrada> entradas;
      const PlanoEquipeAgentes* plano = todas ? nullptr : CoordenadorEquipes::instance().porConversa(conversa);
      if (plano) entradas.push_back(entradaDaEquipe(*this, *plano));
      for (const Message* m : execucoesAtuais) entradas.push_back(entradaDaExecucao(*this, *m));
      for (const Tarefa* t : atuais) entradas.push_back(entradaDaTarefa(*this, *t, false));
      if (entradas.empty())
        entradas.push_back(entradaVazia("Nada rodando agora. Quando a IA rodar algo demorado ou delegar uma frente a "
                                        "outro trabalhador, acompanhe por aqui."));
      completa = sincronizar(this->agora, std::move(entradas), kOrcamentoDoPassoUs);
    }
  } else if (aba == 1) {
    // Each card follows its mission by itself: the list only adds and removes them.
    std::vector<Entrada> entradas;
    auto cartao = [this](const std::string& id) {
      return Entrada{"missao-" + id, id, [this, id] { return cartaoDaTarefaLonga(campos.estado, id); }, nullptr};
    };
    if (todas)
      for (const auto& id : comMissao) entradas.push_back(cartao(id));
    else
      entradas.push_back(cartao(conversa)); // it explains itself when there is no mission
    if (entradas.empty()) entradas.push_back(entradaVazia("Nenhuma tarefa longa em andamento."));
    completa = sincronizar(longa, std::move(entradas), kOrcamentoDoPassoUs);
  } else if (aba == 2) {
    completa = sincronizar(historico, entradasDoHistorico(*this, execucoesPassadas, legadas, historicas),
                           kOrcamentoDoPassoUs);
  }
  sujas[aba] = !completa;
  // The automations and parallel-tasks panels follow their stores themselves.
  sujas[3] = sujas[4] = false;
  if (!completa)
    continuacao = g_idle_add(
        [](gpointer d) -> gboolean {
          auto* p = static_cast<Painel*>(d);
          p->continuacao = 0;
          p->redesenhar();
          return G_SOURCE_REMOVE;
        },
        this);
  marcarFalhasVistas();
}

} // namespace tarefas_painel_ui

GtkWidget* TarefasPainel(CamposDoTarefasPainel campos) {
  using namespace tarefas_painel_ui;
  auto* p = new Painel{.campos = std::move(campos)};
  p->guia = gtk_text_buffer_new(nullptr);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "tarefas-painel");
  GtkWidget* barra = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(barra), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  // A mouse wheel moves the tab row sideways: the row has nothing to scroll up or down.
  gtk_widget_add_events(barra, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(barra, "scroll-event", G_CALLBACK(+[](GtkWidget* w, GdkEventScroll* e, gpointer) -> gboolean {
                     GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(w));
                     double passo = 0;
                     if (e->direction == GDK_SCROLL_DOWN) passo = 1;
                     else if (e->direction == GDK_SCROLL_UP) passo = -1;
                     else if (e->direction == GDK_SCROLL_SMOOTH) passo = e->delta_y;
                     if (passo == 0) return FALSE;
                     gtk_adjustment_set_value(h, gtk_adjustment_get_value(h) +
                                                     passo * gtk_adjustment_get_step_increment(h) * 4);
                     return TRUE;
                   }),
                   nullptr);
  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(abas), 4);
  gtk_container_add(GTK_CONTAINER(barra), abas);
  p->pilha = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(p->pilha), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
  gtk_stack_set_transition_duration(GTK_STACK(p->pilha), 120);
  for (int i = 0; i < 5; ++i) {
    const std::string id = tarefas_painel::kAbasDasTarefas[i];
    p->botoes[i] =
        i == 0 ? gtk_radio_button_new(nullptr) : gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(p->botoes[0]));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(p->botoes[i]), FALSE);
    gtk_widget_set_name(p->botoes[i], ("aba-" + id).c_str());
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t(kRotulosDasAbas[i])), FALSE, FALSE, 0);
    p->pilulas[i] = gtk_label_new("");
    gtk_widget_set_name(p->pilulas[i], ("tarefas-contador-" + id).c_str());
    gtk_widget_set_no_show_all(p->pilulas[i], TRUE);
    estiloLocal(p->pilulas[i], estiloDePilula(i == 0 ? kCorPrimaria : "@insensitive_fg_color"));
    gtk_box_pack_start(GTK_BOX(dentro), p->pilulas[i], FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(p->botoes[i]), dentro);
    atk_object_set_name(gtk_widget_get_accessible(p->botoes[i]), t(kRotulosDasAbas[i]));
    gtk_box_pack_start(GTK_BOX(abas), p->botoes[i], FALSE, FALSE, 0);
    g_signal_connect(p->botoes[i], "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       if (!gtk_toggle_button_get_active(b)) return;
                       auto* p = static_cast<Painel*>(d);
                       for (int j = 0; j < 5; ++j)
                         if (p->botoes[j] == GTK_WIDGET(b) && p->aba != j) p->irParaAba(j);
                     }),
                     p);
  }
  // "Agora": the list, or a worker's view in its place.
  GtkWidget* agora = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->rolagemDaLista = listaRolavel(p->agora);
  p->lugarDoAgente = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->lugarDoAgente, "vista-do-agente");
  gtk_widget_set_no_show_all(p->lugarDoAgente, TRUE);
  gtk_box_pack_start(GTK_BOX(agora), p->rolagemDaLista, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(agora), p->lugarDoAgente, TRUE, TRUE, 0);
  p->vistas[0] = agora;
  // Near the end of a cut list, the next rows are made.
  auto crescer = +[](GtkAdjustment* a, gpointer d) {
    auto* p = static_cast<Painel*>(d);
    for (Lista* l : {&p->agora, &p->longa, &p->historico}) {
      if (!l->cortada || !l->caixa) continue;
      GtkWidget* rolagem = gtk_widget_get_ancestor(l->caixa, GTK_TYPE_SCROLLED_WINDOW);
      if (gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)) != a) continue;
      if (gtk_adjustment_get_value(a) + 2 * gtk_adjustment_get_page_size(a) < gtk_adjustment_get_upper(a)) continue;
      l->limite += Lista::kPasso;
      p->redesenhar();
    }
  };
  p->vistas[1] = listaRolavel(p->longa);
  p->vistas[2] = listaRolavel(p->historico);
  for (GtkWidget* rolagem : {p->rolagemDaLista, p->vistas[1], p->vistas[2]})
    g_signal_connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)), "value-changed",
                     G_CALLBACK(crescer), p);
  p->vistas[3] = AutomacoesPainel(p->campos.estado, p->campos.todasAsConversas ? std::nullopt : p->campos.conversaId,
                                  p->campos.todasAsConversas);
  // The same tasks as the tab's counter: a panel of no conversation lists none.
  p->vistas[4] = TarefasParalelasPainel(p->campos.conversaId.value_or(""), p->campos.todasAsConversas
                                                                               ? AlcanceDasParalelas::todasAsConversas
                                                                               : AlcanceDasParalelas::daConversa);
  for (int i = 0; i < 5; ++i)
    gtk_stack_add_named(GTK_STACK(p->pilha), p->vistas[i], tarefas_painel::kAbasDasTarefas[i]);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->pilha, TRUE, TRUE, 0);

  auto& pedido = pedidoDeAbaDasTarefas();
  p->aba = tarefas_painel::indiceDaAba(pedido.valor()).value_or(0);
  pedido.definir(std::nullopt);
  auto ouvir = [p](base::Ouvivel& o) {
    p->ouvintes.emplace_back(&o, o.adicionarOuvinte([p] {
      p->recarregarAgente = true;
      p->mudou();
    }));
  };
  ouvir(Tarefas::instance());
  ouvir(CoordenadorEquipes::instance());
  ouvir(p->campos.estado);
  ouvir(MissoesLongas::instance());
  ouvir(Automacoes::instance()); // the tab's count
  p->ouvintes.emplace_back(&pedido, pedido.adicionarOuvinte([p] {
    auto& pedido = pedidoDeAbaDasTarefas();
    if (auto i = tarefas_painel::indiceDaAba(pedido.valor())) {
      pedido.definir(std::nullopt);
      p->irParaAba(*i);
    }
  }));
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     *p->vivo = false;
                     for (auto [o, id] : p->ouvintes) o->removerOuvinte(id);
                     p->ouvintes.clear();
                     for (unsigned* fonte : {&p->adiamento, &p->continuacao})
                       if (*fonte) g_source_remove(*fonte);
                     p->adiamento = p->continuacao = 0;
                   }),
                   p);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-tarefas-painel", p, [](gpointer d) {
    auto* p = static_cast<Painel*>(d);
    g_clear_object(&p->guia);
    delete p;
  });
  gtk_widget_show_all(p->raiz);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->botoes[p->aba]), TRUE);
  gtk_stack_set_visible_child(GTK_STACK(p->pilha), p->vistas[p->aba]);
  p->redesenhar();
  return p->raiz;
}

GtkWidget* PaginaDeTarefas(AppState& estado, std::optional<std::string> conversaId) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "pagina-de-tarefas");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 6);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "voltar-das-tarefas", t("Voltar"));
  gtk::aoClicar(voltar, [] {
    if (TelasNoLayout::voltar()) return;
    if (Navegador* n = Navegador::raiz()) n->desempilhar();
  });
  GtkWidget* titulo = gtk_label_new(t("Tarefas"));
  estiloLocal(titulo, "font-weight: bold; font-size: large;");
  gtk_box_pack_start(GTK_BOX(topo), voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), topo, FALSE, FALSE, 0);
  const bool todas = !conversaId || base::aparar(*conversaId).empty();
  gtk_box_pack_start(GTK_BOX(pagina),
                     TarefasPainel({.estado = estado, .conversaId = std::move(conversaId), .todasAsConversas = todas}),
                     TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

} // namespace zerezi

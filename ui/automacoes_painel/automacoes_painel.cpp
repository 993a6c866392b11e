#include "ui/automacoes_painel/automacoes_painel.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/automacoes_painel/automacoes_painel_privado.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

std::vector<Automacao> automacoesVisiveisParaConversa(const std::vector<Automacao>& lista,
                                                      const std::optional<std::string>& conversa, bool todas) {
  if (todas) return lista;
  const std::string id = conversa ? base::aparar(*conversa) : std::string();
  std::vector<Automacao> r;
  if (id.empty()) return r;
  for (const auto& a : lista)
    if (a.conversaId == id) r.push_back(a);
  return r;
}

namespace automacoes_painel {

namespace {

constexpr ModeloAutomacao kModelos[] = {
    {"weather-clear-symbolic", "Resumo diário", "Receba um resumo das novidades importantes para você.",
     "Prepare um resumo diário dos assuntos importantes desta conversa e "
     "destaque o que exige atenção.",
     FrequenciaAutomacao::diariamente},
    {"mail-unread-symbolic", "Monitor de mensagens", "Avise quando uma mensagem ou e-mail exigir atenção.",
     "Revise as mensagens e e-mails disponíveis nas conexões desta conversa. "
     "Avise apenas quando algo realmente "
     "exigir minha atenção.",
     FrequenciaAutomacao::aCadaHora},
    {"x-office-address-book-symbolic", "Revisão semanal do projeto",
     "Organize progresso, decisões, pendências e próximos passos.",
     "Revise o trabalho desta conversa e resuma progresso, decisões, "
     "pendências, riscos e próximos passos.",
     FrequenciaAutomacao::semanalmente},
    {"utilities-system-monitor-symbolic", "Monitor de disponibilidade",
     "Acompanhe um serviço e avise somente quando o estado mudar.",
     "Verifique a disponibilidade do serviço informado nesta conversa. Fique "
     "em silêncio enquanto estiver normal e "
     "avise somente se o estado mudar.",
     FrequenciaAutomacao::aCadaHora},
    {"system-search-symbolic", "Pesquisa periódica", "Acompanhe um assunto e traga apenas mudanças relevantes.",
     "Pesquise atualizações relevantes sobre o assunto desta conversa, cite as "
     "fontes e avise somente quando houver "
     "novidade material.",
     FrequenciaAutomacao::semanalmente},
};

constexpr int kLarguraLadoALado = 480;
constexpr const char* kCorRodando = "#D97706";
constexpr const char* kCorTerminou = "#16A34A";
constexpr const char* kCorDeErro = "@error_color";

constexpr struct {
  FiltroAutomacao filtro;
  const char* nome;
  const char* rotulo;
} kFiltros[] = {{FiltroAutomacao::todas, "todas", "Todas"},
                {FiltroAutomacao::ativas, "ativas", "Ativas"},
                {FiltroAutomacao::pausadas, "pausadas", "Pausadas"}};

} // namespace

std::span<const ModeloAutomacao> modelosRecomendados() { return kModelos; }

const char* rotuloDaFrequencia(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return "Uma vez";
  case FrequenciaAutomacao::aCadaHora: return "A cada hora";
  case FrequenciaAutomacao::diariamente: return "Todos os dias";
  case FrequenciaAutomacao::semanalmente: return "Toda semana";
  }
  return "";
}

std::string dataCurta(std::int64_t ms) {
  std::int64_t s = ms / 1000;
  if (ms % 1000 < 0) --s;
  GDateTime* d = g_date_time_new_from_unix_local(s);
  if (!d) return "";
  char* texto = g_date_time_format(d, "%d/%m %H:%M");
  std::string r = texto ? texto : "";
  g_free(texto);
  g_date_time_unref(d);
  return r;
}

std::vector<Automacao> automacoesListadas(const std::vector<Automacao>& lista,
                                          const std::optional<std::string>& conversa, bool todasAsConversas,
                                          const std::string& busca, FiltroAutomacao filtro) {
  const std::string procura = base::minusculas(base::aparar(busca));
  std::vector<Automacao> r;
  for (auto& a : automacoesVisiveisParaConversa(lista, conversa, todasAsConversas)) {
    if (!procura.empty() && base::minusculas(a.titulo + " " + a.instrucao).find(procura) == std::string::npos) continue;
    if (filtro == FiltroAutomacao::ativas && !a.ativa) continue;
    if (filtro == FiltroAutomacao::pausadas && a.ativa) continue;
    r.push_back(std::move(a));
  }
  std::stable_sort(r.begin(), r.end(),
                   [](const Automacao& x, const Automacao& y) { return x.proximaExecucao < y.proximaExecucao; });
  return r;
}

TomDoEstado tomDoUltimoEstado(const Automacao& a) {
  if (a.executando) return TomDoEstado::rodando;
  if (a.ultimoEstado == "terminou") return TomDoEstado::terminou;
  if (a.ultimoEstado.find("falhou") != std::string::npos) return TomDoEstado::falhou;
  return TomDoEstado::neutro;
}

bool cabecalhoLadoALado(int largura) { return largura >= kLarguraLadoALado; }

namespace {

struct CartaoDesenhado {
  GtkWidget* widget;
  std::string assinatura;
};

// What a card shows; a card is rebuilt only when this changed.
std::string assinaturaDoCartao(const Automacao& a, bool ligada) {
  return a.titulo + '\x1f' + a.instrucao + '\x1f' + nomeDaFrequencia(a.frequencia) + '\x1f' +
         std::to_string(a.proximaExecucao) + '\x1f' + (a.ativa ? "1" : "0") + (a.executando ? "1" : "0") +
         (ligada ? "1" : "0") + '\x1f' + a.ultimoEstado + '\x1f' + std::to_string(a.execucoes);
}

GtkWidget* rotulo(const char* nome, const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

GtkWidget* botaoComRotulo(const char* nome, const char* icone, const char* texto) {
  GtkWidget* b = gtk_button_new_with_label(t(texto));
  gtk_widget_set_name(b, nome);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

struct Painel {
  AppState& estado;
  std::optional<std::string> conversaId;
  bool todas = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* nova = nullptr;
  GtkWidget* pedido = nullptr;
  GtkWidget* enviar = nullptr;
  GtkWidget* recomendadas = nullptr;
  std::vector<GtkWidget*> usarModelo;
  GtkWidget* contagem = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* filtros[3] = {};
  GtkWidget* lista = nullptr;
  GtkWidget* vazio = nullptr;

  std::map<std::string, CartaoDesenhado> cartoes;
  std::vector<GtkWidget*> ordem;
  std::string textoDaBusca;
  FiltroAutomacao filtro = FiltroAutomacao::todas;
  std::optional<bool> lojaVazia;
  bool ladoALado = true;
  unsigned adiamento = 0;
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
  // Dialogs asked from here go with the panel; store operations do not.
  base::EscopoDeTarefas dialogos;

  // New automations are made in this one; none: creating is off.
  std::string conversaDoPainel() const {
    if (todas) return nucleo(estado).current ? nucleo(estado).current->id() : std::string();
    return base::aparar(conversaId.value_or(""));
  }

  void mudou() {
    if (adiamento || !*vivo) return;
    adiamento = g_idle_add(
        [](gpointer d) -> gboolean {
          auto* p = static_cast<Painel*>(d);
          p->adiamento = 0;
          p->redesenhar();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void atualizarControles() {
    const bool pode = !conversaDoPainel().empty();
    for (GtkWidget* w : {nova, pedido, enviar}) gtk_widget_set_sensitive(w, pode);
    for (GtkWidget* w : usarModelo) gtk_widget_set_sensitive(w, pode);
  }

  void redesenhar();
  GtkWidget* cartao(const Automacao& a, bool ligada);
  GtkWidget* menuDoCartao(const Automacao& a);

  // Runs a store operation to its end even when the panel goes meanwhile;
  // a refusal leaves what is shown as it was.
  void operar(base::Tarefa<void> operacao, const char* oque) {
    auto correr = [](base::Tarefa<void> op, std::weak_ptr<bool> vivo, Painel* p,
                     std::string oque) -> base::Tarefa<void> {
      bool recusada = false;
      try {
        co_await std::move(op);
      } catch (const std::exception& e) {
        recusada = true;
        g_message("[automacoes] %s: %s", oque.c_str(), e.what());
      }
      auto v = vivo.lock();
      if (!v || !*v) co_return;
      // A refused switch goes back to what the store holds.
      if (recusada)
        for (auto& [_, c] : p->cartoes) c.assinatura.clear();
      p->redesenhar();
    };
    base::disparar(correr(std::move(operacao), vivo, this, oque), oque);
  }

  base::Tarefa<void> criar(const ModeloAutomacao* modelo, std::string instrucaoInicial);
  base::Tarefa<void> editar(Automacao a);
  base::Tarefa<void> excluir(Automacao a);
  base::Tarefa<void> abrirPedidoRapido();
};

base::Tarefa<void> Painel::criar(const ModeloAutomacao* modelo, std::string instrucaoInicial) {
  const std::string conversa = conversaDoPainel();
  if (conversa.empty()) co_return;
  auto dialogo = DialogoNovaAutomacao(raiz, estado, modelo, std::move(instrucaoInicial), std::nullopt);
  auto pedido = co_await std::move(dialogo);
  if (!pedido) co_return;
  NovaAutomacao nova{.conversaId = conversa,
                     .frequencia = pedido->frequencia,
                     .instrucao = pedido->instrucao,
                     .modelo = pedido->modelo,
                     .perfil = pedido->perfil,
                     .proximaExecucao = pedido->proximaExecucao,
                     .provedorId = pedido->provedorId,
                     .titulo = pedido->titulo};
  auto feita = [](NovaAutomacao nova) -> base::Tarefa<void> {
    auto criada = Automacoes::instance().criar(std::move(nova));
    co_await std::move(criada);
  };
  operar(feita(std::move(nova)), "criar a automação");
}

base::Tarefa<void> Painel::editar(Automacao a) {
  auto dialogo = DialogoNovaAutomacao(raiz, estado, nullptr, "", a);
  auto pedido = co_await std::move(dialogo);
  if (!pedido) co_return;
  // The interval is the device's own: not passed, so it stays.
  EdicaoAutomacao edicao{.id = a.id,
                         .frequencia = pedido->frequencia,
                         .instrucao = pedido->instrucao,
                         .proximaExecucao = pedido->proximaExecucao,
                         .titulo = pedido->titulo,
                         .perfil = pedido->perfil,
                         .provedorId = pedido->provedorId,
                         .modelo = pedido->modelo};
  operar(Automacoes::instance().atualizar(std::move(edicao)), "editar a automação");
}

base::Tarefa<void> Painel::excluir(Automacao a) {
  auto pergunta = acoes::perguntar(
      raiz, "dialogo-excluir-automacao", t("Excluir automação?"),
      t("Isto remove apenas o agendamento. Trabalhos já concluídos continuam "
        "no histórico."),
      {acoes::BotaoDoDialogo{.rotulo = t("Excluir"), .resposta = "excluir", .preenchido = true, .perigo = true}});
  auto resposta = co_await std::move(pergunta);
  if (resposta != "excluir") co_return;
  operar(Automacoes::instance().excluir(a.id), "excluir a automação");
}

base::Tarefa<void> Painel::abrirPedidoRapido() {
  const std::string texto = gtk::textoDoCampo(pedido);
  auto dialogo = criar(nullptr, base::aparar(texto));
  co_await std::move(dialogo);
  // Whatever the dialog's outcome, the request was used.
  if (*vivo && !texto.empty()) gtk_entry_set_text(GTK_ENTRY(pedido), "");
}

GtkWidget* Painel::menuDoCartao(const Automacao& a) {
  GtkWidget* menu = gtk_menu_button_new();
  gtk_widget_set_name(menu, "automacao-menu");
  gtk_button_set_image(GTK_BUTTON(menu), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_relief(GTK_BUTTON(menu), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(menu, t("Mais opções"));
  atk_object_set_name(gtk_widget_get_accessible(menu), t("Mais opções"));
  gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
  GtkWidget* popover = gtk_popover_new(menu);
  gtk_widget_set_name(popover, "automacao-menu-opcoes");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
  auto item = [&](const char* nome, const char* icone, const char* texto, std::function<void()> acao) {
    GtkWidget* b = gtk::botaoDeLinha(nome, icone, t(texto));
    gtk::aoClicar(b, [popover, acao = std::move(acao)] {
      gtk_popover_popdown(GTK_POPOVER(popover));
      acao();
    });
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    return b;
  };
  GtkWidget* editarItem = item("automacao-editar", "document-edit-symbolic", "Editar",
                               [this, a] { dialogos.disparar(editar(a), "editar a automação"); });
  gtk_widget_set_sensitive(editarItem, !a.executando);
  // Also while it runs or is switched off: a forced run.
  item("automacao-executar-agora", "media-playback-start-symbolic", "Executar agora",
       [this, id = a.id] { operar(Automacoes::instance().executarAgora(id), "executar a automação agora"); });
  GtkWidget* excluirItem = item("automacao-excluir", "user-trash-symbolic", "Excluir",
                                [this, a] { dialogos.disparar(excluir(a), "excluir a automação"); });
  estiloLocal(excluirItem, std::string("color: ") + kCorDeErro + ";");
  gtk_widget_show_all(caixa);
  gtk_container_add(GTK_CONTAINER(popover), caixa);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), popover);
  return menu;
}

GtkWidget* Painel::cartao(const Automacao& a, bool ligada) {
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, ("automacao-" + a.id).c_str());
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 10);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (a.executando) {
    GtkWidget* roda = gtk_spinner_new();
    gtk_widget_set_name(roda, "automacao-rodando");
    gtk_spinner_start(GTK_SPINNER(roda));
    gtk_box_pack_start(GTK_BOX(topo), roda, FALSE, FALSE, 0);
  } else {
    GtkWidget* relogio = gtk_image_new_from_icon_name("alarm-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_name(relogio, "automacao-icone");
    if (a.ativa)
      estiloLocal(relogio, std::string("color: ") + kCorPrimaria + ";");
    else
      gtk_style_context_add_class(gtk_widget_get_style_context(relogio), "dim-label");
    gtk_box_pack_start(GTK_BOX(topo), relogio, FALSE, FALSE, 0);
  }
  GtkWidget* titulo = rotulo("automacao-titulo", a.titulo);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estiloLocal(titulo, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "automacao-ativa");
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), a.ativa);
  // A run under way cannot be switched: switching off would not stop it.
  gtk_widget_set_sensitive(chave, !a.executando);
  atk_object_set_name(gtk_widget_get_accessible(chave), a.titulo.c_str());
  struct Elo {
    Painel* p;
    std::string id;
  };
  g_signal_connect_data(
      chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        auto* elo = static_cast<Elo*>(d);
        const bool ativa = gtk_switch_get_active(GTK_SWITCH(o));
        elo->p->operar(Automacoes::instance().definirAtiva(elo->id, ativa), "ligar a automação");
      }),
      new Elo{this, a.id}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); }, GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(topo), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), menuDoCartao(a), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), topo, FALSE, FALSE, 0);

  GtkWidget* instrucao = rotulo("automacao-instrucao", a.instrucao);
  gtk_label_set_line_wrap(GTK_LABEL(instrucao), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(instrucao), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(instrucao), 2);
  gtk_label_set_ellipsize(GTK_LABEL(instrucao), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(instrucao), "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), instrucao, FALSE, FALSE, 0);

  GtkWidget* etiquetas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  auto etiqueta = [&](const char* nome, const std::string& texto, const char* cor) {
    GtkWidget* l = rotulo(nome, texto);
    estiloLocal(l, std::string("font-size: small;") + (cor ? std::string(" color: ") + cor + ";" : ""));
    gtk_box_pack_start(GTK_BOX(etiquetas), l, FALSE, FALSE, 0);
  };
  etiqueta("automacao-frequencia",
           std::string(t(rotuloDaFrequencia(a.frequencia))) + " · " + dataCurta(a.proximaExecucao), nullptr);
  if (!a.ultimoEstado.empty()) {
    const char* cor = nullptr;
    switch (tomDoUltimoEstado(a)) {
    case TomDoEstado::rodando: cor = kCorRodando; break;
    case TomDoEstado::terminou: cor = kCorTerminou; break;
    case TomDoEstado::falhou: cor = kCorDeErro; break;
    case TomDoEstado::neutro: break;
    }
    etiqueta("automacao-estado", std::string(t("Última")) + ": " + t(a.ultimoEstado), cor);
  }
  if (a.execucoes > 0) etiqueta("automacao-execucoes", std::to_string(a.execucoes) + " " + t("execução(ões)"), nullptr);
  gtk_box_pack_start(GTK_BOX(corpo), etiquetas, FALSE, FALSE, 0);

  if (!ligada) {
    // Came from the account: it runs here only once switched on here.
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* nota =
        rotulo("automacao-ligar-aqui-nota", t("Veio da sua conta. Ligue aqui para rodar neste computador."));
    gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
    estiloLocal(nota, std::string("font-size: small; color: ") + kCorRodando + ";");
    gtk_box_pack_start(GTK_BOX(linha), nota, TRUE, TRUE, 0);
    GtkWidget* ligar = botaoComRotulo("automacao-ligar-aqui", "computer-symbolic", "Ligar aqui");
    gtk_widget_set_valign(ligar, GTK_ALIGN_CENTER);
    gtk::aoClicar(ligar, [this, id = a.id] { operar(Automacoes::instance().ligarAqui(id, true), "ligar aqui"); });
    gtk_box_pack_end(GTK_BOX(linha), ligar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(moldura), corpo);
  gtk_widget_show_all(moldura);
  return moldura;
}

void Painel::redesenhar() {
  if (!*vivo) return;
  if (adiamento) {
    g_source_remove(adiamento);
    adiamento = 0;
  }
  auto& loja = Automacoes::instance();
  const auto todasAsAutomacoes = loja.itens();
  atualizarControles();
  // Open while nothing is scheduled anywhere; it folds once something is.
  const bool vaziaAgora = todasAsAutomacoes.empty();
  if (lojaVazia != vaziaAgora) {
    lojaVazia = vaziaAgora;
    gtk_expander_set_expanded(GTK_EXPANDER(recomendadas), vaziaAgora);
  }
  const auto listadas = automacoesListadas(todasAsAutomacoes, conversaId, todas, textoDaBusca, filtro);
  gtk::definirTexto(contagem, std::to_string(listadas.size()) + " " + t("resultado(s)"));
  gtk_widget_set_visible(vazio, listadas.empty());

  std::map<std::string, CartaoDesenhado> antes = std::move(cartoes);
  cartoes.clear();
  std::vector<GtkWidget*> nova;
  for (const auto& a : listadas) {
    if (cartoes.contains(a.id)) continue;
    const bool ligada = loja.ligadaAqui(a.id);
    std::string assinatura = assinaturaDoCartao(a, ligada);
    CartaoDesenhado c{};
    if (auto it = antes.find(a.id); it != antes.end() && it->second.assinatura == assinatura) {
      c = it->second;
      antes.erase(it);
    } else {
      if (it != antes.end()) {
        gtk_widget_destroy(it->second.widget);
        antes.erase(it);
      }
      c = {cartao(a, ligada), std::move(assinatura)};
      gtk_box_pack_start(GTK_BOX(lista), c.widget, FALSE, FALSE, 0);
    }
    nova.push_back(c.widget);
    cartoes.emplace(a.id, c);
  }
  for (auto& [_, c] : antes) gtk_widget_destroy(c.widget);
  if (nova != ordem)
    for (std::size_t i = 0; i < nova.size(); ++i) gtk_box_reorder_child(GTK_BOX(lista), nova[i], int(i));
  ordem = std::move(nova);
}

GtkWidget* secaoDoCabecalho(Painel* p) {
  p->cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p->cabecalho, "automacoes-cabecalho");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotulo("automacoes-titulo", t("Agendadas"));
  estiloLocal(titulo, "font-weight: bold; font-size: large;");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* linha =
      rotulo("automacoes-subtitulo", t("Peça ao Zerezi para agendar tarefas, lembretes ou acompanhamentos."));
  gtk_label_set_line_wrap(GTK_LABEL(linha), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->cabecalho), textos, TRUE, TRUE, 0);
  p->nova = botaoComRotulo("automacoes-nova", "list-add-symbolic", "Nova");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->nova), "suggested-action");
  gtk_widget_set_valign(p->nova, GTK_ALIGN_CENTER);
  gtk::aoClicar(p->nova, [p] { p->dialogos.disparar(p->criar(nullptr, ""), "nova automação"); });
  gtk_box_pack_start(GTK_BOX(p->cabecalho), p->nova, FALSE, FALSE, 0);
  return p->cabecalho;
}

GtkWidget* secaoDoPedidoRapido(Painel* p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p->pedido = gtk_entry_new();
  gtk_widget_set_name(p->pedido, "automacoes-pedido-rapido");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->pedido), t("Agende uma tarefa"));
  atk_object_set_name(gtk_widget_get_accessible(p->pedido), t("Agende uma tarefa"));
  g_signal_connect(p->pedido, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     p->dialogos.disparar(p->abrirPedidoRapido(), "pedido rápido de automação");
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(linha), p->pedido, TRUE, TRUE, 0);
  p->enviar = gtk::botaoDeIcone("document-send-symbolic", "automacoes-pedido-rapido-enviar", t("Agendar"));
  gtk::aoClicar(p->enviar, [p] { p->dialogos.disparar(p->abrirPedidoRapido(), "pedido rápido de automação"); });
  gtk_box_pack_start(GTK_BOX(linha), p->enviar, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* secaoDasRecomendadas(Painel* p) {
  p->recomendadas = gtk_expander_new(t("Recomendado"));
  gtk_widget_set_name(p->recomendadas, "automacoes-recomendadas");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_margin_top(caixa, 6);
  int i = 0;
  for (const ModeloAutomacao& m : modelosRecomendados()) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, ("automacoes-recomendada-" + std::to_string(i)).c_str());
    GtkWidget* icone = gtk_image_new_from_icon_name(m.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    estiloLocal(icone, std::string("color: ") + kCorPrimaria + ";");
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* textos = conta_extra::tituloEResumo("automacoes-recomendada", t(m.titulo), t(m.descricao));
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* usar = gtk::botaoDeIcone("list-add-symbolic", ("automacoes-usar-modelo-" + std::to_string(i)).c_str(),
                                        t("Usar modelo"));
    gtk_widget_set_valign(usar, GTK_ALIGN_CENTER);
    gtk::aoClicar(usar, [p, modelo = &m] { p->dialogos.disparar(p->criar(modelo, ""), "automação recomendada"); });
    p->usarModelo.push_back(usar);
    gtk_box_pack_end(GTK_BOX(linha), usar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    ++i;
  }
  gtk_container_add(GTK_CONTAINER(p->recomendadas), caixa);
  return p->recomendadas;
}

GtkWidget* secaoDosFiltros(Painel* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = rotulo("automacoes-suas", t("Suas automações"));
  estiloLocal(titulo, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  p->contagem = rotulo("automacoes-contagem", "");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->contagem), "dim-label");
  gtk_box_pack_end(GTK_BOX(topo), p->contagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* linhaDaBusca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p->busca = gtk_entry_new();
  gtk_widget_set_name(p->busca, "automacoes-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->busca), t("Buscar automações"));
  atk_object_set_name(gtk_widget_get_accessible(p->busca), t("Buscar automações"));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(p->busca), GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
  g_signal_connect(p->busca, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     p->textoDaBusca = gtk_entry_get_text(GTK_ENTRY(e));
                     gtk_widget_set_visible(p->limpar, !p->textoDaBusca.empty());
                     p->mudou();
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p->busca, TRUE, TRUE, 0);
  p->limpar = gtk::botaoDeIcone("edit-clear-symbolic", "automacoes-busca-limpar", t("Limpar"));
  gtk_widget_set_no_show_all(p->limpar, TRUE);
  gtk::aoClicar(p->limpar, [p] {
    gtk_entry_set_text(GTK_ENTRY(p->busca), "");
    gtk_widget_grab_focus(p->busca);
  });
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p->limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhaDaBusca, FALSE, FALSE, 0);

  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  for (int i = 0; i < 3; ++i) {
    GtkWidget* chip =
        i == 0 ? gtk_radio_button_new_with_label(nullptr, t(kFiltros[i].rotulo))
               : gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(p->filtros[0]), t(kFiltros[i].rotulo));
    p->filtros[i] = chip;
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(chip), FALSE);
    gtk_widget_set_name(chip, (std::string("automacoes-filtro-") + kFiltros[i].nome).c_str());
    g_signal_connect(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       if (!gtk_toggle_button_get_active(b)) return;
                       auto* p = static_cast<Painel*>(d);
                       for (int j = 0; j < 3; ++j)
                         if (p->filtros[j] == GTK_WIDGET(b)) p->filtro = kFiltros[j].filtro;
                       p->mudou();
                     }),
                     p);
    gtk_box_pack_start(GTK_BOX(chips), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* estadoVazio(Painel* p) {
  p->vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(p->vazio, "automacoes-vazio");
  gtk_widget_set_margin_top(p->vazio, 18);
  gtk_widget_set_no_show_all(p->vazio, TRUE);
  GtkWidget* a = gtk_label_new(t("Nenhuma automação encontrada."));
  estiloLocal(a, "font-weight: bold;");
  GtkWidget* b = gtk_label_new(t("Use uma sugestão acima ou descreva o que o Zerezi deve fazer."));
  gtk_label_set_line_wrap(GTK_LABEL(b), TRUE);
  gtk_label_set_justify(GTK_LABEL(b), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "dim-label");
  gtk_box_pack_start(GTK_BOX(p->vazio), a, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->vazio), b, FALSE, FALSE, 0);
  gtk_widget_show(a);
  gtk_widget_show(b);
  return p->vazio;
}

} // namespace
} // namespace automacoes_painel

GtkWidget* AutomacoesPainel(AppState& estado, std::optional<std::string> conversaId, bool todasAsConversas) {
  using namespace automacoes_painel;
  auto* p = new Painel{.estado = estado, .conversaId = std::move(conversaId), .todas = todasAsConversas};
  p->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(p->raiz, "automacoes-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  gtk_box_pack_start(GTK_BOX(coluna), secaoDoCabecalho(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), secaoDoPedidoRapido(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), secaoDasRecomendadas(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), secaoDosFiltros(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), estadoVazio(p), FALSE, FALSE, 0);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "automacoes-lista");
  gtk_box_pack_start(GTK_BOX(coluna), p->lista, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->raiz), coluna);

  // Narrow, the button goes under the title; changed after the allocation,
  // not inside it.
  g_signal_connect(p->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     const bool lado = cabecalhoLadoALado(r->width);
                     if (lado == p->ladoALado) return;
                     p->ladoALado = lado;
                     g_idle_add_full(
                         G_PRIORITY_HIGH_IDLE,
                         [](gpointer d) -> gboolean {
                           auto& [p, vivo] = *static_cast<std::pair<Painel*, std::shared_ptr<bool>>*>(d);
                           if (!*vivo) return G_SOURCE_REMOVE;
                           gtk_orientable_set_orientation(GTK_ORIENTABLE(p->cabecalho), p->ladoALado
                                                                                            ? GTK_ORIENTATION_HORIZONTAL
                                                                                            : GTK_ORIENTATION_VERTICAL);
                           gtk_widget_set_halign(p->nova, p->ladoALado ? GTK_ALIGN_FILL : GTK_ALIGN_START);
                           return G_SOURCE_REMOVE;
                         },
                         new std::pair<Painel*, std::shared_ptr<bool>>(p, p->vivo),
                         [](gpointer d) { delete static_cast<std::pair<Painel*, std::shared_ptr<bool>>*>(d); });
                   }),
                   p);

  auto ouvir = [p](base::Ouvivel& o, void (*f)(Painel*)) {
    p->ouvintes.emplace_back(&o, o.adicionarOuvinte([p, f] { f(p); }));
  };
  ouvir(Automacoes::instance(), [](Painel* p) { p->mudou(); });
  // Only which conversation is open matters here, in the all-conversations
  // view.
  ouvir(estado, [](Painel* p) { p->atualizarControles(); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     *p->vivo = false;
                     for (auto [o, id] : p->ouvintes) o->removerOuvinte(id);
                     p->ouvintes.clear();
                     if (p->adiamento) g_source_remove(p->adiamento);
                     p->adiamento = 0;
                   }),
                   p);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-automacoes-painel", p,
                         [](gpointer d) { delete static_cast<Painel*>(d); });
  gtk_widget_show_all(p->raiz);
  p->redesenhar();
  return p->raiz;
}

GtkWidget* AutomacoesPage(AppState& estado, bool embutida) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(pagina, "pagina-automacoes");
  gtk_container_set_border_width(GTK_CONTAINER(pagina), 16);
  gtk_box_pack_start(GTK_BOX(pagina), conta_extra::cabecalho(t("Automações"), embutida), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), AutomacoesPainel(estado, std::nullopt, true), TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

void instalarPaginaDeAutomacoes() {
  PaginasDosAjustes::registrar("automacoes",
                               [](AppState& estado, bool embutida) { return AutomacoesPage(estado, embutida); });
}

} // namespace zerezi

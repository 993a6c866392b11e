// A delegated worker's view (status, controls, messages, diary, guidance)
// and the card of the conversation's agent team.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "core/governanca/equipes/equipes_agentes.hpp"
#include "base/texto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/corpo/texto_com_links_selecionavel.hpp"
#include "ui/tarefas_painel/tarefas_painel_privado.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::tarefas_painel_ui {

namespace {

GtkWidget* texto(const std::string& s, const std::string& estilo = {}) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (!estilo.empty()) estiloLocal(l, estilo);
  return l;
}

GtkWidget* recolhivel(const char* nome, const std::string& titulo) {
  GtkWidget* e = gtk_expander_new(titulo.c_str());
  gtk_widget_set_name(e, nome);
  return e;
}

// The texts that change with every event, set in place between rebuilds.
std::string textoDosEventos(const Tarefa& tarefa) { return cartoes::contagem(tarefa.eventos.size(), "evento", "eventos"); }
std::string tituloDoDiario(const Tarefa& tarefa) {
  return std::string(t("Diário do agente")) + " · " + std::to_string(tarefa.eventos.size());
}
std::string linhaDeEstado(const Tarefa& tarefa) {
  std::string linha = std::string(t("Agente auxiliar")) + " · " + t(visualDaTarefa(tarefa).rotulo) + " · " +
                      tarefas_painel::tempoDaTarefa(tarefas_painel::duracaoDaTarefaMs(tarefa, g_get_real_time() / 1000));
  if (!tarefa.modelo.empty()) linha += " · " + tarefa.modelo;
  return linha;
}

// A front's state in words, for the line's tooltip and its screen-reader name.
const char* nomeDoEstadoDaFrente(EstadoFrenteAgente e) {
  switch (e) {
  case EstadoFrenteAgente::pendente: return "Aguardando";
  case EstadoFrenteAgente::pronta: return "Pronta";
  case EstadoFrenteAgente::rodando: return "Rodando";
  case EstadoFrenteAgente::pausada: return "Pausada";
  case EstadoFrenteAgente::concluida: return "Concluída";
  case EstadoFrenteAgente::falhou: return "Falhou";
  case EstadoFrenteAgente::cancelada: return "Cancelada";
  }
  return "Aguardando";
}

// The view's parts that change in place, kept on the view by these names.
constexpr const char* kRotuloDosEventos = "eventos-do-agente";
constexpr const char* kRotuloDoEstado = "estado-do-agente";
constexpr const char* kDiario = "diario-do-agente";

GtkWidget* parteDa(GtkWidget* vista, const char* nome) {
  return vista ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(vista), nome)) : nullptr;
}

GtkWidget* cabecalhoDoAgente(const Tarefa& tarefa) {
  GtkWidget* chips = gtk_flow_box_new();
  gtk_widget_set_name(chips, "cabecalho-do-agente");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_container_add(GTK_CONTAINER(chips), infoChip("edit-find-symbolic", "Escopo", tarefa.escopo));
  gtk_container_add(GTK_CONTAINER(chips), infoChip("accessories-calculator-symbolic", "Tokens usados",
                                                   tarefas_painel::tokensDaTarefa(tarefa)));
  if (tarefa.perfilAgente)
    gtk_container_add(GTK_CONTAINER(chips), infoChip("avatar-default-symbolic", "Perfil", tarefa.perfilAgente->nome));
  GtkWidget* eventos = gtk_label_new(textoDosEventos(tarefa).c_str());
  gtk_widget_set_name(eventos, kRotuloDosEventos);
  estiloLocal(eventos, estiloDePilula(kCorPrimaria));
  gtk_container_add(GTK_CONTAINER(chips), eventos);
  g_object_set_data(G_OBJECT(chips), kRotuloDosEventos, eventos);
  return chips;
}

GtkWidget* mensagemDoAgente(const Message& m) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, "mensagem-do-agente");
  const bool orientacao = m.role == "user";
  GtkWidget* legenda = texto(orientacao        ? t("Orientação")
                             : m.model.empty() ? t("Agente")
                                               : m.model,
                             std::string("font-size: small; font-weight: bold;") +
                                 (orientacao ? std::string(" color: ") + kCorPrimaria + ";" : ""));
  if (!orientacao) gtk_style_context_add_class(gtk_widget_get_style_context(legenda), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), legenda, FALSE, FALSE, 0);
  GtkWidget* corpo = TextoComLinksSelecionavel(m.text(), [](GtkWidget*, const std::string& uri) {
    base::disparar(AberturaDeUrls::instance().abrir(uri), "abrir link do trabalhador");
  });
  g_object_set_data(G_OBJECT(caixa), "texto", corpo);
  gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  return caixa;
}

// What the view shows of the worker's conversation: the last load, with the
// answer being streamed now, which reaches the database only now and then.
// An empty load may be a conversation this one may not read: the live
// answer joins only a conversation that was read.
std::vector<const Message*> falasLidasEVivas(AppState& estado, const Tarefa& tarefa,
                                             const std::vector<Message>& lidas, const Message*& viva) {
  std::vector<const Message*> r;
  for (const auto& m : lidas) r.push_back(&m);
  viva = lidas.empty() ? nullptr : motorDeTurnos(estado).respostaVivaDe(base::aparar(tarefa.conversaFilhaId));
  if (!viva) return r;
  auto it = std::find_if(r.begin(), r.end(), [&](const Message* m) { return m->id() == viva->id(); });
  if (it != r.end())
    *it = viva;
  else
    r.push_back(viva);
  return r;
}

// One entry per shown message. A stored message is rebuilt when its text
// changed; the live one keeps its widget and takes its growing text in place.
std::vector<Entrada> entradasDasFalas(const std::vector<const Message*>& falas, const Message* viva) {
  std::vector<Entrada> r;
  for (const Message* m : falas) {
    const std::string texto = m->text();
    if (base::aparar(texto).empty()) continue;
    Entrada e{"fala-" + m->id(), m->role + "|" + m->model, [m] { return mensagemDoAgente(*m); }, nullptr};
    if (m == viva)
      e.atualizar = [m](GtkWidget* w) {
        definirTextoComLinks(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), "texto")), m->text());
      };
    else
      e.assinatura += "|" + std::to_string(texto.size());
    r.push_back(std::move(e));
  }
  return r;
}

void encherDiario(GtkWidget* e, const Tarefa& tarefa) {
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const std::size_t n = std::min<std::size_t>(30, tarefa.eventos.size());
  for (std::size_t i = 0; i < n; ++i) {
    const EventoTarefa& ev = tarefa.eventos[tarefa.eventos.size() - 1 - i];
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(linha, "evento-do-diario");
    GtkWidget* l = gtk_label_new(textoDoEvento(ev).c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    GtkWidget* hora = texto(horario(ev.quando), "font-size: small;");
    gtk_style_context_add_class(gtk_widget_get_style_context(hora), "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), iconeDoEvento(ev), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), hora, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(e), lista);
  gtk_widget_show_all(lista);
}

// Collapsed, the diary holds only its title: a streaming worker redraws the
// view often, and its entries are made when the person opens it.
GtkWidget* diarioDoAgente(const Tarefa& tarefa, bool aberto) {
  GtkWidget* e = recolhivel(kDiario, tituloDoDiario(tarefa));
  if (aberto) {
    encherDiario(e, tarefa);
    gtk_expander_set_expanded(GTK_EXPANDER(e), TRUE);
  }
  g_object_set_data_full(G_OBJECT(e), "tarefa-id", g_strdup(tarefa.id.c_str()), g_free);
  g_signal_connect(e, "notify::expanded", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer) {
                     GtkWidget* e = GTK_WIDGET(o);
                     if (!gtk_expander_get_expanded(GTK_EXPANDER(e)) || gtk_bin_get_child(GTK_BIN(e))) return;
                     auto* id = static_cast<const char*>(g_object_get_data(o, "tarefa-id"));
                     if (const Tarefa* t = Tarefas::instance().porId(id)) encherDiario(e, *t);
                   }),
                   nullptr);
  return e;
}

GtkWidget* barraDoAgente(Painel& p, const Tarefa& tarefa) {
  const Visual v = visualDaTarefa(tarefa);
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 4);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "voltar-lista-agentes", t("Voltar"));
  gtk::aoClicar(voltar, [&p] { p.fecharAgente(); });
  gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);
  GtkWidget* icone = gtk_image_new_from_icon_name(v.icone, GTK_ICON_SIZE_MENU);
  if (!v.cor.empty()) estiloLocal(icone, "color: " + v.cor + ";");
  gtk_box_pack_start(GTK_BOX(barra), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDeDuasLinhas(tarefa.titulo, "font-weight: bold;"), FALSE, FALSE, 0);
  const std::string linha = linhaDeEstado(tarefa);
  GtkWidget* estado =
      rotuloDeDuasLinhas(linha, v.cor.empty() ? "font-size: small;" : "font-size: small; color: " + v.cor + ";");
  gtk_widget_set_name(estado, kRotuloDoEstado);
  gtk_box_pack_start(GTK_BOX(textos), estado, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(barra), kRotuloDoEstado, estado);
  gtk_box_pack_start(GTK_BOX(barra), textos, TRUE, TRUE, 0);
  const std::string id = tarefa.id;
  auto controle = [&](const char* icone, const char* nome, const char* rotulo, const char* acao, const char* cor) {
    GtkWidget* b = botaoDaLinha(icone, nome, rotulo, cor);
    gtk::aoClicar(b, [id, acao = std::string(acao)] { acaoDaTarefa(id, acao); });
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  };
  if (tarefa.estado == EstadoTarefa::rodando)
    controle("media-playback-pause-symbolic", "pausar-tarefa", "Pausar", "pausar", nullptr);
  if (tarefa.estado == EstadoTarefa::pausada)
    controle("media-playback-start-symbolic", "retomar-tarefa", "Retomar", "retomar", nullptr);
  if (tarefa.estado == EstadoTarefa::rodando || tarefa.estado == EstadoTarefa::pausada)
    controle("media-playback-stop-symbolic", "parar-tarefa", "Parar", "parar", "@error_color");
  return barra;
}

// Under the messages: the wait while there are none, then the diary.
GtkWidget* fimDoAgente(const Tarefa& tarefa, bool semFalas, bool diarioAberto) {
  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  if (semFalas) {
    if (tarefa.estado == EstadoTarefa::rodando) {
      GtkWidget* giro = gtk_spinner_new();
      gtk_widget_set_name(giro, "agente-girando");
      gtk_spinner_start(GTK_SPINNER(giro));
      gtk_box_pack_start(GTK_BOX(fim), giro, FALSE, FALSE, 0);
    }
    GtkWidget* espera = gtk_label_new(t("O agente está preparando o primeiro retorno."));
    gtk_widget_set_name(espera, "agente-esperando");
    gtk_label_set_line_wrap(GTK_LABEL(espera), TRUE);
    gtk_label_set_justify(GTK_LABEL(espera), GTK_JUSTIFY_CENTER);
    gtk_label_set_max_width_chars(GTK_LABEL(espera), 30);
    gtk_style_context_add_class(gtk_widget_get_style_context(espera), "dim-label");
    gtk_box_pack_start(GTK_BOX(fim), espera, FALSE, FALSE, 0);
  }
  if (!tarefa.eventos.empty()) {
    GtkWidget* diario = diarioDoAgente(tarefa, diarioAberto);
    g_object_set_data(G_OBJECT(fim), kDiario, diario);
    gtk_box_pack_start(GTK_BOX(fim), diario, FALSE, FALSE, 0);
  }
  return fim;
}

// The view's frame: the bar, the scrolled body (header, messages, the rest)
// and the guidance field, each filled as the worker goes.
GtkWidget* vistaNova(Painel& p, const Tarefa& tarefa) {
  GtkWidget* vista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 8);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p.falasDoAgente = Lista{.caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8), .limite = SIZE_MAX};
  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  for (GtkWidget* w : {topo, p.falasDoAgente.caixa, fim}) gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  // The guidance field stays while the view redraws, so typing is not lost.
  GtkWidget* rodape = campoDeOrientacao(p, tarefa.id, "Oriente este agente…", 4, false);
  gtk_container_set_border_width(GTK_CONTAINER(rodape), 6);
  gtk_widget_show_all(rodape);
  gtk_widget_set_no_show_all(rodape, TRUE);
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_set_data(G_OBJECT(vista), "barra", barra);
  g_object_set_data(G_OBJECT(vista), "topo", topo);
  g_object_set_data(G_OBJECT(vista), "fim", fim);
  g_object_set_data(G_OBJECT(vista), "rodape", rodape);
  gtk_box_pack_start(GTK_BOX(vista), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vista), rolagem, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(vista), rodape, FALSE, FALSE, 0);
  return vista;
}

} // namespace

void Painel::abrirAgente(const std::string& id) {
  agente = id;
  mensagensDoAgente.reset();
  assinaturaDoAgente.clear();
  carregandoAgente = false;
  ++cargaDoAgente;
  // The view lives in "Agora": a row of the history opens it there.
  carregarAgente();
  if (aba != 0)
    irParaAba(0);
  else
    redesenhar();
}

void Painel::fecharAgente() {
  agente.reset();
  mensagensDoAgente.reset();
  carregandoAgente = false;
  ++cargaDoAgente;
  if (vistaDoAgente) gtk::esvaziar(lugarDoAgente);
  vistaDoAgente = nullptr;
  falasDoAgente = {};
  redesenhar();
}

void Painel::carregarAgente() {
  const Tarefa* tarefa = agente ? Tarefas::instance().porId(*agente) : nullptr;
  if (!tarefa || carregandoAgente) return;
  carregandoAgente = true;
  recarregarAgente = false;
  auto correr = [](Painel* p, std::shared_ptr<bool> vivo, std::uint64_t carga, Tarefa t) -> base::Tarefa<void> {
    std::vector<Message> r;
    try {
      r = co_await p->campos.estado.mensagensDoTrabalhador(t);
    } catch (const std::exception& e) {
      g_warning("[tarefas] mensagens do trabalhador: %s", e.what());
    }
    // A load for a view since closed or replaced changes nothing.
    if (!*vivo || p->cargaDoAgente != carga) co_return;
    p->carregandoAgente = false;
    p->mensagensDoAgente = std::move(r);
    p->mudou();
  };
  base::disparar(correr(this, vivo, cargaDoAgente, *tarefa), "mensagens do trabalhador");
}

bool Painel::desenharAgente(const Tarefa* tarefa, std::int64_t orcamentoUs) {
  // Every change reloads the stored messages; the live answer is read as it stands.
  if (recarregarAgente || !mensagensDoAgente) carregarAgente();
  static const std::vector<Message> nenhuma;
  const Message* viva = nullptr;
  const auto falas = falasLidasEVivas(campos.estado, *tarefa, mensagensDoAgente ? *mensagensDoAgente : nenhuma, viva);
  std::vector<Entrada> entradas = entradasDasFalas(falas, viva);
  if (!vistaDoAgente || !assinaturaDoAgente.starts_with(tarefa->id + "|")) {
    gtk::esvaziar(lugarDoAgente);
    vistaDoAgente = vistaNova(*this, *tarefa);
    assinaturaDoAgente.clear();
    gtk_box_pack_start(GTK_BOX(lugarDoAgente), vistaDoAgente, TRUE, TRUE, 0);
    gtk_widget_show_all(vistaDoAgente);
  }
  // The diary keeps its open state across rebuilds.
  GtkWidget* diario = parteDa(vistaDoAgente, kDiario);
  const bool diarioAberto = diario && gtk_expander_get_expanded(GTK_EXPANDER(diario));
  // Events and the duration change the most: while the diary is closed they
  // are set in place, and the rest is rebuilt only for what else changed.
  const std::string assinatura =
      tarefa->id + "|" + nomeDoEstado(tarefa->estado) + "|" + std::to_string(tarefa->tokensUsados) + "|" +
      tarefa->modelo + "|" + std::to_string(entradas.empty()) + "|" + std::to_string(tarefa->eventos.empty()) +
      (diarioAberto ? "|" + std::to_string(tarefa->eventos.size()) : "");
  if (assinatura == assinaturaDoAgente) {
    gtk::definirTexto(parteDa(vistaDoAgente, kRotuloDosEventos), textoDosEventos(*tarefa));
    gtk::definirTexto(parteDa(vistaDoAgente, kRotuloDoEstado), linhaDeEstado(*tarefa));
    if (diario) gtk_expander_set_label(GTK_EXPANDER(diario), tituloDoDiario(*tarefa).c_str());
  } else {
    assinaturaDoAgente = assinatura;
    const bool ativo = tarefa->estado == EstadoTarefa::rodando || tarefa->estado == EstadoTarefa::pausada;
    GtkWidget* barra = parteDa(vistaDoAgente, "barra");
    GtkWidget* topo = parteDa(vistaDoAgente, "topo");
    GtkWidget* fim = parteDa(vistaDoAgente, "fim");
    for (GtkWidget* w : {barra, topo, fim}) gtk::esvaziar(w);
    GtkWidget* novaBarra = barraDoAgente(*this, *tarefa);
    GtkWidget* cabecalho = cabecalhoDoAgente(*tarefa);
    GtkWidget* resto = fimDoAgente(*tarefa, entradas.empty(), diarioAberto);
    g_object_set_data(G_OBJECT(vistaDoAgente), kRotuloDoEstado, parteDa(novaBarra, kRotuloDoEstado));
    g_object_set_data(G_OBJECT(vistaDoAgente), kRotuloDosEventos, parteDa(cabecalho, kRotuloDosEventos));
    g_object_set_data(G_OBJECT(vistaDoAgente), kDiario, parteDa(resto, kDiario));
    gtk_box_pack_start(GTK_BOX(barra), novaBarra, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(topo), cabecalho, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(fim), resto, FALSE, FALSE, 0);
    gtk_widget_set_visible(parteDa(vistaDoAgente, "rodape"), ativo);
    for (GtkWidget* w : {barra, topo, fim}) gtk_widget_show_all(w);
  }
  return sincronizar(falasDoAgente, std::move(entradas), orcamentoUs);
}

Entrada entradaDaEquipe(Painel& p, const PlanoEquipeAgentes& plano) {
  std::size_t concluidas = 0;
  std::string assinatura = std::to_string(plano.mensagens.size()) + "|" + std::to_string(plano.atualizadoEm);
  for (const auto& f : plano.frentes) {
    concluidas += f.estado == EstadoFrenteAgente::concluida;
    assinatura += "|" + f.titulo + ":" + std::to_string(static_cast<int>(f.estado)) + ":" + f.tarefaId;
  }
  Entrada e{"equipe", assinatura, nullptr, nullptr};
  e.construir = [&p, plano = &plano, concluidas] {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(caixa, "equipe-do-painel");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
    gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "frame");
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* hub = gtk_image_new_from_icon_name("network-workgroup-symbolic", GTK_ICON_SIZE_MENU);
    estiloLocal(hub, std::string("color: ") + kCorPrimaria + ";");
    gtk_box_pack_start(GTK_BOX(topo), hub, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(topo), texto(t("Equipe de agentes"), "font-weight: bold;"), TRUE, TRUE, 0);
    GtkWidget* conta = texto(std::to_string(concluidas) + "/" + std::to_string(plano->frentes.size()));
    gtk_widget_set_name(conta, "progresso-da-equipe");
    gtk_box_pack_end(GTK_BOX(topo), conta, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "barra-da-equipe");
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra),
                                  plano->frentes.empty() ? 0.0 : double(concluidas) / double(plano->frentes.size()));
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
    for (const auto& f : plano->frentes) {
      const char* icone = "radio-symbolic";
      std::string cor = "@insensitive_fg_color";
      if (f.estado == EstadoFrenteAgente::concluida)
        icone = "emblem-ok-symbolic", cor = "#328465";
      else if (f.estado == EstadoFrenteAgente::rodando)
        icone = "view-refresh-symbolic";
      else if (f.estado == EstadoFrenteAgente::falhou)
        icone = "dialog-error-symbolic", cor = "@error_color";
      GtkWidget* linha = gtk_button_new();
      gtk_widget_set_name(linha, ("frente-" + f.id).c_str());
      gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
      GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
      estiloLocal(i, "color: " + cor + ";");
      gtk_box_pack_start(GTK_BOX(dentro), i, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(dentro), texto(f.titulo), TRUE, TRUE, 0);
      std::string areas;
      for (std::size_t k = 0; k < f.ownership.size() && k < 2; ++k) areas += (k ? ", " : "") + f.ownership[k];
      if (!areas.empty()) {
        GtkWidget* a = texto(areas, "font-size: small;");
        gtk_widget_set_name(a, "areas-da-frente");
        gtk_style_context_add_class(gtk_widget_get_style_context(a), "dim-label");
        gtk_box_pack_start(GTK_BOX(dentro), a, FALSE, FALSE, 0);
      }
      const std::string tarefa = base::aparar(f.tarefaId);
      if (!tarefa.empty())
        gtk_box_pack_end(GTK_BOX(dentro), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                         FALSE, 0);
      gtk_container_add(GTK_CONTAINER(linha), dentro);
      const char* estado = t(nomeDoEstadoDaFrente(f.estado));
      gtk_widget_set_tooltip_text(i, estado);
      atk_object_set_name(gtk_widget_get_accessible(linha), (f.titulo + " · " + estado).c_str());
      gtk::aoClicar(linha, [&p, tarefa] {
        // A front whose worker left the registry ignores the tap.
        if (!tarefa.empty() && Tarefas::instance().porId(tarefa)) p.abrirAgente(tarefa);
      });
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
    const std::string sintese = plano->finalizado() ? plano->sinteseFinal() : "";
    if (!sintese.empty()) {
      GtkWidget* e = recolhivel("sintese-da-equipe", t("Síntese da equipe"));
      GtkWidget* l = gtk_label_new(sintese.c_str());
      gtk_label_set_selectable(GTK_LABEL(l), TRUE);
      gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_container_add(GTK_CONTAINER(e), l);
      gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    }
    if (!plano->mensagens.empty()) {
      GtkWidget* e = recolhivel("mensagens-da-equipe", std::string(t("Mensagens da equipe")) + " · " +
                                                           std::to_string(plano->mensagens.size()));
      GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      const std::size_t n = std::min<std::size_t>(12, plano->mensagens.size());
      for (std::size_t k = 0; k < n; ++k) {
        const auto& m = plano->mensagens[plano->mensagens.size() - 1 - k];
        GtkWidget* l = texto(m.de + " → " + m.para + " · " + m.resumo);
        gtk_widget_set_name(l, "mensagem-da-equipe");
        gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
      }
      gtk_container_add(GTK_CONTAINER(e), lista);
      gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(caixa);
    return caixa;
  };
  return e;
}

} // namespace zerezi::tarefas_painel_ui

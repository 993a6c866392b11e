// A task's look and the one-line rows of tasks and task executions.
#include <gtk/gtk.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "app/chat/contexto_do_chat.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "ui/git_tarefa_paralela_page/git_tarefa_paralela_page.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/tarefas_painel/tarefas_painel_privado.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::tarefas_painel_ui {

namespace {

constexpr const char* kCorErro = "@error_color";
constexpr const char* kCorCinza = "#64748B";
constexpr const char* kCorConcluida = "#328465";
constexpr const char* kCorInterrompida = "#B45309";

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

GtkWidget* rotulo(const std::string& texto, bool negrito = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (negrito) estiloLocal(l, "font-weight: bold;");
  return l;
}


void mudo(GtkWidget* w) { gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label"); }

GtkWidget* iconeColorido(const char* nome, const std::string& cor) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_MENU);
  if (!cor.empty()) estiloLocal(i, "color: " + cor + ";");
  return i;
}

// The line of a slim row: a flat button with the icon, title and subtitle
// (the tap), then the trailing and the hover controls. The hover controls
// keep their space while hidden so the line does not shift; they stay
// reachable by keyboard.
struct Linha {
  GtkWidget* caixa;
  GtkWidget* linha;
  GtkWidget* toque;
  GtkWidget* subtitulo;
  GtkWidget* flutuantes;
};

Linha linhaSlim(const std::string& chave, GtkWidget* icone, const std::string& titulo, const std::string& subtitulo,
                const char* corDoSubtitulo, bool aberta) {
  Linha r{};
  r.caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(r.caixa, chave.c_str());
  GtkWidget* evento = gtk_event_box_new();
  r.linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_size_request(r.linha, -1, 34);
  gtk_container_add(GTK_CONTAINER(evento), r.linha);
  r.toque = gtk_button_new();
  gtk_widget_set_name(r.toque, "linha-da-tarefa");
  gtk_button_set_relief(GTK_BUTTON(r.toque), GTK_RELIEF_NONE);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* t = rotuloDeDuasLinhas(titulo, "font-weight: bold;");
  r.subtitulo = rotuloDeDuasLinhas(subtitulo, {});
  // The title takes the larger share of a narrow line.
  gtk_label_set_max_width_chars(GTK_LABEL(r.subtitulo), 12);
  gtk_widget_set_name(r.subtitulo, "subtitulo-da-tarefa");
  gtk_label_set_xalign(GTK_LABEL(r.subtitulo), 1);
  estiloLocal(r.subtitulo, std::string("font-size: small;") +
                               (corDoSubtitulo ? std::string(" color: ") + corDoSubtitulo + ";" : ""));
  if (!corDoSubtitulo) mudo(r.subtitulo);
  gtk_box_pack_start(GTK_BOX(dentro), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), t, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(dentro), r.subtitulo, FALSE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(r.toque), dentro);
  atk_object_set_name(gtk_widget_get_accessible(r.toque), (titulo + " — " + subtitulo).c_str());
  gtk_box_pack_start(GTK_BOX(r.linha), r.toque, TRUE, TRUE, 0);
  r.flutuantes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_box_pack_end(GTK_BOX(r.linha), r.flutuantes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(r.caixa), evento, FALSE, FALSE, 0);
  gtk_widget_set_opacity(r.flutuantes, aberta ? 1 : 0);
  if (aberta) gtk_style_context_add_class(gtk_widget_get_style_context(r.linha), "linha-aberta");
  if (!aberta) {
    auto mostrar = +[](GtkWidget*, GdkEvent* e, gpointer f) -> gboolean {
      const bool entrou = e->type == GDK_ENTER_NOTIFY || e->type == GDK_FOCUS_CHANGE;
      gtk_widget_set_opacity(GTK_WIDGET(f), entrou || e->crossing.detail == GDK_NOTIFY_INFERIOR ? 1 : 0);
      return FALSE;
    };
    g_signal_connect(evento, "enter-notify-event", G_CALLBACK(mostrar), r.flutuantes);
    g_signal_connect(evento, "leave-notify-event", G_CALLBACK(mostrar), r.flutuantes);
    // A control reached by keyboard is shown while it has the focus.
    g_signal_connect(r.flutuantes, "set-focus-child", G_CALLBACK(+[](GtkContainer* c, GtkWidget* filho, gpointer) {
                       gtk_widget_set_opacity(GTK_WIDGET(c), filho ? 1 : 0);
                     }),
                     nullptr);
  }
  return r;
}

GtkWidget* detalhes(Painel& p, const Tarefa& tarefa) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "detalhes-da-tarefa");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "frame");
  GtkWidget* chips = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_container_add(GTK_CONTAINER(chips),
                    infoChip("edit-find-symbolic", "Escopo", tarefa.escopo.empty() ? "—" : tarefa.escopo));
  gtk_container_add(GTK_CONTAINER(chips), infoChip("accessories-calculator-symbolic", "Tokens usados",
                                                   tarefas_painel::tokensDaTarefa(tarefa)));
  int permitidas = 0;
  for (const auto& [_, v] : tarefa.permissoesHerdadas) permitidas += v == "permitir";
  gtk_container_add(GTK_CONTAINER(chips), infoChip("security-high-symbolic", "Permissões", std::to_string(permitidas)));
  if (tarefa.perfilAgente)
    gtk_container_add(GTK_CONTAINER(chips), infoChip("avatar-default-symbolic", "Perfil", tarefa.perfilAgente->nome));
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
  // A titled command (a hook's, say) still shows what it runs, whole.
  if (!tarefa.agente && !tarefa.comando.empty() && tarefa.titulo != tarefa.comando) {
    GtkWidget* comando = gtk_label_new(tarefa.comando.c_str());
    gtk_widget_set_name(comando, "comando-da-tarefa");
    gtk_label_set_selectable(GTK_LABEL(comando), TRUE);
    gtk_label_set_line_wrap(GTK_LABEL(comando), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(comando), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(comando), 0);
    estiloLocal(comando, "font-family: monospace;");
    atk_object_set_name(gtk_widget_get_accessible(comando), (t("Comando") + std::string(": ") + tarefa.comando).c_str());
    gtk_box_pack_start(GTK_BOX(caixa), comando, FALSE, FALSE, 0);
  }
  if (tarefa.agente && (tarefa.estado == EstadoTarefa::rodando || tarefa.estado == EstadoTarefa::pausada)) {
    GtkWidget* orientar = gtk_button_new_with_label(t("Orientar trabalhador"));
    gtk_widget_set_name(orientar, "orientar-trabalhador");
    gtk_button_set_image(GTK_BUTTON(orientar),
                         gtk_image_new_from_icon_name("mark-location-symbolic", GTK_ICON_SIZE_MENU));
    gtk_widget_set_halign(orientar, GTK_ALIGN_START);
    gtk::aoClicar(orientar, [&p, id = tarefa.id] {
      p.orientando = p.orientando == id ? std::nullopt : std::optional<std::string>(id);
      gtk_text_buffer_set_text(p.guia, "", -1);
      p.mudou();
    });
    gtk_box_pack_start(GTK_BOX(caixa), orientar, FALSE, FALSE, 0);
  }
  if (!tarefa.eventos.empty()) {
    GtkWidget* titulo = rotulo(t("Eventos recentes"), true);
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
    const std::size_t de = tarefa.eventos.size() > 8 ? tarefa.eventos.size() - 8 : 0;
    for (std::size_t i = de; i < tarefa.eventos.size(); ++i) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(linha, "evento-da-tarefa");
      GtkWidget* texto = gtk_label_new(textoDoEvento(tarefa.eventos[i]).c_str());
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_label_set_lines(GTK_LABEL(texto), 2);
      gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(linha), iconeDoEvento(tarefa.eventos[i]), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
  }
  if (!tarefa.saida.empty()) {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 180);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    GtkWidget* saida = gtk_label_new(tarefa.saida.c_str());
    gtk_widget_set_name(saida, "saida-da-tarefa");
    gtk_label_set_selectable(GTK_LABEL(saida), TRUE);
    gtk_label_set_xalign(GTK_LABEL(saida), 0);
    gtk_label_set_yalign(GTK_LABEL(saida), 0);
    estiloLocal(saida, "font-family: monospace; color: #D1D5DB; background-color: #171B23; padding: 6px;");
    atk_object_set_name(gtk_widget_get_accessible(saida), t("Saída"));
    gtk_container_add(GTK_CONTAINER(rolagem), saida);
    // The newest output is what the person opened the row for.
    g_signal_connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)), "changed",
                     G_CALLBACK(+[](GtkAdjustment* a, gpointer) {
                       gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  }
  return caixa;
}

struct AreaParalela {
  Tarefa tarefa;
  AreaGitParalela area;
};

// A parallel task works in its own git area: its page opens from the row.
void botaoDoGit(GtkWidget* lugar, const Tarefa& tarefa) {
  if (tarefa.areaParalela.empty()) return;
  auto area = AreaGitParalela::deJson(nlohmann::ordered_json::parse(tarefa.areaParalela, nullptr, false));
  if (!area) return;
  GtkWidget* git = gtk::botaoDeIcone("vcs-normal-symbolic", "git-da-tarefa", t("Git da tarefa"));
  g_signal_connect_data(
      git, "clicked", G_CALLBACK(+[](GtkWidget* b, gpointer d) {
        auto* a = static_cast<AreaParalela*>(d);
        GtkWidget* topo = gtk_widget_get_toplevel(b);
        git_tarefa_paralela::abrirGitTarefaParalela(GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr, a->tarefa,
                                                    a->area);
      }),
      new AreaParalela{tarefa, std::move(*area)}, +[](gpointer d, GClosure*) { delete static_cast<AreaParalela*>(d); },
      GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(lugar), git, FALSE, FALSE, 0);
}

} // namespace

Visual visualDaTarefa(const Tarefa& tarefa) {
  if (tarefas_painel::tarefaFalhou(tarefa)) return {kCorErro, "dialog-error-symbolic", "falhou"};
  switch (tarefa.estado) {
  case EstadoTarefa::rodando: return {kCorPrimaria, "view-refresh-symbolic", "rodando"};
  case EstadoTarefa::pausada: return {kCorCinza, "media-playback-pause-symbolic", "pausada"};
  case EstadoTarefa::terminou: return {kCorConcluida, "emblem-ok-symbolic", "concluída"};
  default: return {"", "media-playback-stop-symbolic", "parada"};
  }
}

GtkWidget* iconeDaTarefa(const Tarefa& tarefa) {
  if (tarefa.estado == EstadoTarefa::pausada) return iconeColorido("media-playback-pause-symbolic", kCorCinza);
  if (tarefa.estado == EstadoTarefa::parada) return iconeColorido("media-playback-stop-symbolic", kCorCinza);
  return IconeDeAtividade({.ferramenta = tarefa.agente ? "mcp_agente" : "rodar_comando",
                           .falhou = tarefas_painel::tarefaFalhou(tarefa),
                           .tamanho = 20,
                           .emCurso = tarefa.estado == EstadoTarefa::rodando});
}

std::string metaDaTarefa(const Tarefa& tarefa, const char* rotuloDoEstado) {
  std::string r = t(rotuloDoEstado);
  r += " · " + tarefas_painel::tempoDaTarefa(tarefas_painel::duracaoDaTarefaMs(tarefa, agoraMs()));
  if (tarefa.codigoSaida && *tarefa.codigoSaida != 0)
    r += std::string(" · ") + t("saída") + " " + std::to_string(*tarefa.codigoSaida);
  if (tarefa.remoto) r += " · SSH";
  return r;
}

std::string horario(std::int64_t ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&s, &local);
  char b[8];
  std::strftime(b, sizeof b, "%H:%M", &local);
  return b;
}

GtkWidget* rotuloDeDuasLinhas(const std::string& texto, const std::string& estilo) {
  GtkWidget* l = rotulo(texto);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(l), 2);
  // A few letters at least; asking no more than a side panel's width.
  gtk_label_set_width_chars(GTK_LABEL(l), 6);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 18);
  if (!estilo.empty()) estiloLocal(l, estilo);
  return l;
}

GtkWidget* vazio(const char* texto) {
  GtkWidget* l = gtk_label_new(t(texto));
  gtk_widget_set_name(l, "tarefas-vazias");
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_top(l, 24);
  mudo(l);
  return l;
}

GtkWidget* infoChip(const char* icone, const char* nome, const std::string& valor) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, "chip-da-tarefa");
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* l = rotulo(std::string(t(nome)) + ": " + valor);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 28);
  gtk_widget_set_tooltip_text(l, valor.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* iconeDoEvento(const EventoTarefa& e) {
  if (e.tipo.find("falha") != std::string::npos) return iconeColorido("dialog-error-symbolic", kCorErro);
  return iconeColorido(e.tipo == "checkpoint" ? "bookmark-new-symbolic" : "emblem-ok-symbolic", kCorPrimaria);
}

std::string textoDoEvento(const EventoTarefa& e) {
  std::string r = tarefas_painel::rotuloDoEventoTarefa(e, Idioma::atual());
  if (!e.detalhe.empty()) r += " · " + e.detalhe;
  return r;
}

GtkWidget* botaoDaLinha(const char* icone, const char* nome, const char* rotuloDoBotao, const char* cor) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, t(rotuloDoBotao));
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (cor) estiloLocal(b, std::string("color: ") + cor + ";");
  return b;
}

void acaoDaTarefa(const std::string& id, const std::string& acao) {
  auto correr = [](std::string id, std::string acao) -> base::Tarefa<void> {
    try {
      auto& tarefas = Tarefas::instance();
      if (acao == "pausar")
        co_await tarefas.pausar(id);
      else if (acao == "retomar")
        co_await tarefas.retomar(id);
      else
        co_await tarefas.parar(id);
    } catch (const std::exception& e) {
      g_warning("[tarefas] %s falhou: %s", acao.c_str(), e.what());
    }
  };
  base::disparar(correr(id, acao), "ação da tarefa");
}

GtkWidget* campoDeOrientacao(Painel& p, const std::string& id, const char* dica, int linhas, bool focar) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(caixa, "orientacao");
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 20 * linhas);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* campo = gtk_text_view_new_with_buffer(p.guia);
  gtk_widget_set_name(campo, "campo-de-orientacao");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
  gtk_widget_set_tooltip_text(campo, t(dica));
  atk_object_set_name(gtk_widget_get_accessible(campo), t(dica));
  gtk_container_add(GTK_CONTAINER(rolagem), EnterEnvia(campo, [&p, id] { p.enviarOrientacao(id); }));
  // A row's field opens to be typed in at once.
  if (focar)
    g_signal_connect(campo, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       gtk_widget_grab_focus(w);
                       g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                                            GINT_TO_POINTER(1));
                     }),
                     GINT_TO_POINTER(1));
  GtkWidget* enviar = gtk::botaoDeIcone("go-up-symbolic", "enviar-orientacao", t("Enviar orientação"));
  gtk_style_context_add_class(gtk_widget_get_style_context(enviar), "suggested-action");
  gtk::aoClicar(enviar, [&p, id] { p.enviarOrientacao(id); });
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), enviar, FALSE, FALSE, 0);
  return caixa;
}

Entrada entradaDaTarefa(Painel& p, const Tarefa& tarefa, bool historica) {
  const std::string chave = (historica ? "historico-" : "tarefa-") + tarefa.id;
  const bool aberta = p.aberta == tarefa.id;
  const bool orientando = !historica && p.orientando == tarefa.id;
  const bool rodando = tarefa.estado == EstadoTarefa::rodando, pausada = tarefa.estado == EstadoTarefa::pausada;
  const Visual v = visualDaTarefa(tarefa);
  const bool falhou = tarefas_painel::tarefaFalhou(tarefa);
  std::string assinatura = std::string(nomeDoEstado(tarefa.estado)) + "|" + tarefa.titulo + "|" + v.rotulo + "|" +
                           std::to_string(aberta) + std::to_string(orientando) + "|" +
                           std::to_string(tarefa.codigoSaida.value_or(-1)) + "|" +
                           std::to_string(tarefa.pidOs.has_value());
  // Only an open row shows the events and the output.
  if (aberta)
    assinatura += "|" + std::to_string(tarefa.eventos.size()) + "|" + std::to_string(tarefa.saida.size()) + "|" +
                  tarefas_painel::tokensDaTarefa(tarefa);
  const std::string sufixo = historica ? " · " + horario(tarefa.criadaEm) : "";
  auto meta = [sufixo, v](const Tarefa& t) { return metaDaTarefa(t, v.rotulo) + sufixo; };
  Entrada e{chave, assinatura, nullptr, nullptr};
  // Called while the list is made, when the record is still the registry's.
  e.atualizar = [meta, registro = &tarefa](GtkWidget* w) {
    gtk::definirTexto(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), "subtitulo")), meta(*registro));
  };

  e.construir = [&p, chave, registro = &tarefa, meta, aberta, orientando, rodando, pausada, historica, falhou] {
    Linha l =
        linhaSlim(chave, iconeDaTarefa(*registro), registro->titulo.empty() ? registro->comando : registro->titulo,
                  meta(*registro), falhou ? kCorErro : nullptr, aberta);
    g_object_set_data(G_OBJECT(l.caixa), "subtitulo", l.subtitulo);
    const std::string id = registro->id;
    const bool agente = registro->agente;
    gtk::aoClicar(l.toque, [&p, id, agente] { agente ? p.abrirAgente(id) : p.alternar(id); });
    auto controle = [id](const char* icone, const char* nome, const char* rotuloDoBotao, const char* acao,
                         const char* cor = nullptr) {
      GtkWidget* b = botaoDaLinha(icone, nome, rotuloDoBotao, cor);
      gtk::aoClicar(b, [id, acao = std::string(acao)] { acaoDaTarefa(id, acao); });
      return b;
    };
    if (!historica && Tarefas::instance().pertenceAContaAtual(*registro)) {
      // A command is frozen whole and thawed again; a worker pauses between its steps.
      if (rodando && (agente || registro->pidOs))
        gtk_box_pack_start(GTK_BOX(l.flutuantes),
                           controle("media-playback-pause-symbolic", "pausar-tarefa", "Pausar", "pausar"), FALSE, FALSE,
                           0);
      if (pausada)
        gtk_box_pack_start(GTK_BOX(l.flutuantes),
                           controle("media-playback-start-symbolic", "retomar-tarefa", "Retomar", "retomar"), FALSE,
                           FALSE, 0);
      if (rodando || pausada)
        gtk_box_pack_end(GTK_BOX(l.linha),
                         controle("media-playback-stop-symbolic", "parar-tarefa", "Parar", "parar", kCorErro), FALSE,
                         FALSE, 0);
    }
    botaoDoGit(l.flutuantes, *registro);
    GtkWidget* ver = botaoDaLinha(aberta ? "go-up-symbolic" : "go-down-symbolic", "ver-saida",
                                  aberta ? "Esconder saída" : "Ver saída");
    gtk::aoClicar(ver, [&p, id] { p.alternar(id); });
    gtk_box_pack_start(GTK_BOX(l.flutuantes), ver, FALSE, FALSE, 0);
    if (orientando) {
      gtk_box_pack_start(GTK_BOX(l.caixa),
                         campoDeOrientacao(p, id, "Corrija o rumo ou acrescente uma instrução…", 3, true), FALSE, FALSE,
                         0);
    }
    if (aberta) gtk_box_pack_start(GTK_BOX(l.caixa), detalhes(p, *registro), FALSE, FALSE, 0);
    gtk_widget_show_all(l.caixa);
    return l.caixa;
  };
  return e;
}

Entrada entradaDaExecucao(Painel& p, const Message& m) {
  const ExecucaoDaTarefa& x = *m.execucao;
  const std::string etapa = x.etapaEfetiva();
  const bool viva = tarefas_painel::execucaoEstaViva(m);
  const bool concluida = etapa == "concluida" || etapa == "desfeita", falhou = etapa == "falhou";
  const bool interrompida = !viva && !concluida && !falhou;
  const bool ativa = etapa == "analisando" || etapa == "planejando" || etapa == "executando" ||
                     etapa == "verificando" || etapa == "revisando" || etapa == "recuperando";
  const std::string chaveAberta = "execucao-" + m.id();
  const bool aberta = p.aberta == chaveAberta;
  std::string rotuloDaEtapaTexto =
      interrompida && ativa ? t(x.retomadaDisponivel ? "Execução pronta para retomar" : "Parou antes de terminar")
                            : rotuloDaEtapa(etapa);
  const std::string subtitulo = rotuloDaEtapaTexto + " · " + horario(m.updatedAt);
  const std::string assinatura = etapa + "|" + x.pedido + "|" + subtitulo + "|" + std::to_string(aberta) +
                                 std::to_string(viva) + "|" + x.pontoSeguro + "|" +
                                 std::to_string(x.evidencias.size()) + "|" + std::to_string(x.pendencias.size());
  Entrada e{"tarefa-principal-" + m.id(), assinatura, nullptr, nullptr};
  e.construir = [&p, chave = e.chave, chaveAberta, x, subtitulo, viva, falhou, concluida, interrompida, aberta] {
    GtkWidget* icone =
        viva || falhou
            ? IconeDeAtividade({.ferramenta = "validar_projeto", .falhou = falhou, .tamanho = 20, .emCurso = viva})
        : concluida ? iconeColorido("emblem-ok-symbolic", kCorConcluida)
                    : iconeColorido("media-playback-pause-symbolic", kCorInterrompida);
    Linha l = linhaSlim(chave, icone, x.pedido, subtitulo,
                        falhou         ? kCorErro
                        : interrompida ? kCorInterrompida
                                       : nullptr,
                        aberta);
    gtk::aoClicar(l.toque, [&p, chaveAberta] { p.alternar(chaveAberta); });
    GtkWidget* ver = botaoDaLinha(aberta ? "go-up-symbolic" : "go-down-symbolic", "detalhes-da-execucao",
                                  aberta ? "Recolher" : "Detalhes");
    gtk::aoClicar(ver, [&p, chaveAberta] { p.alternar(chaveAberta); });
    gtk_box_pack_start(GTK_BOX(l.flutuantes), ver, FALSE, FALSE, 0);
    if (aberta) {
      auto linhaDaExecucao = [&](const char* icone, const char* cor, const char* nome, const std::string& valor) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        GtkWidget* texto = gtk_label_new((std::string(t(nome)) + " · " + valor).c_str());
        gtk_label_set_xalign(GTK_LABEL(texto), 0);
        gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
        gtk_label_set_lines(GTK_LABEL(texto), 3);
        gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
        gtk_box_pack_start(GTK_BOX(caixa), iconeColorido(icone, cor), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), texto, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(l.caixa), caixa, FALSE, FALSE, 0);
      };
      if (!base::aparar(x.pontoSeguro).empty())
        linhaDaExecucao("bookmark-new-symbolic", kCorPrimaria, "Último checkpoint", x.pontoSeguro);
      if (!x.evidencias.empty())
        linhaDaExecucao("emblem-documents-symbolic", "", "Evidências", std::to_string(x.evidencias.size()));
      if (!x.pendencias.empty()) {
        std::string todas;
        for (const auto& s : x.pendencias) todas += (todas.empty() ? "" : "\n") + s;
        linhaDaExecucao("dialog-warning-symbolic", kCorInterrompida, "Pendências", todas);
      }
    }
    gtk_widget_show_all(l.caixa);
    return l.caixa;
  };
  return e;
}

} // namespace zerezi::tarefas_painel_ui

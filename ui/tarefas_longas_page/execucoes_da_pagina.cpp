// The external executions of the executors card: the history rows with their
// refresh and stop, and a new execution asked for, estimated, confirmed and
// submitted.
#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/tarefas_longas_page/estado_da_pagina.hpp"
#include "ui/tarefas_longas_page/textos_dos_ajustes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kRegistrosNoHistorico = 20;

// ---- the history ----

base::Tarefa<void> atualizarRegistro(PaginaTarefasLongas* p, std::weak_ptr<int> vida, RegistroExecucaoExterna r,
                                     ConfiguracaoExecutorExterno c) {
  try {
    co_await ExecucoesExternas::instance().atualizar(std::move(r), std::move(c));
  } catch (const std::exception& e) {
    if (!vida.expired() && paginaMostrada(*p)) _avisarNaPagina(*p, e.what());
  }
}

// A failed cancel leaves the record as it was; the next refresh tells the truth.
base::Tarefa<void> cancelarRegistro(RegistroExecucaoExterna r, ConfiguracaoExecutorExterno c) {
  try {
    co_await ExecucoesExternas::instance().cancelar(std::move(r), std::move(c));
  } catch (const std::exception&) {
  }
}

const char* classeDoEstado(EstadoExecucaoExterna e) {
  switch (e) {
  case EstadoExecucaoExterna::concluida: return "sucesso";
  case EstadoExecucaoExterna::falhou: return "error";
  case EstadoExecucaoExterna::cancelada: return "dim-label";
  default: return "accent";
  }
}

GtkWidget* botaoDoRegistro(const char* icone, const std::string& nome, const char* dica, const std::string& alvo) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome.c_str(), t(dica));
  atk_object_set_name(gtk_widget_get_accessible(b), (t(std::string(dica)) + " · " + alvo).c_str());
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

GtkWidget* registroExecucaoExterna(PaginaTarefasLongas& p, const RegistroExecucaoExterna& r) {
  const auto executor = CatalogoExecutoresExternos::instance().porId(r.executorId);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("execucao-" + r.localId).c_str());
  GtkWidget* icone = gtk_image_new_from_icon_name("applications-engineering-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), classeDoEstado(r.state));
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  const std::string titulo = r.request.platform + " · " + r.request.revision;
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rotulo = rotuloDaPagina(titulo, nullptr, 1);
  gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);
  GtkWidget* sub = rotuloDaPagina(linhaDoRegistroExterno(r, executor ? executor->name : r.executorId), "dim-label", 2);
  gtk_widget_set_name(sub, ("execucao-linha-" + r.localId).c_str());
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  // Without its executor nothing can be asked about the record any more.
  if (!executor) return linha;
  if (!estadoExternoTerminal(r.state)) {
    GtkWidget* parar = botaoDoRegistro("process-stop-symbolic", "execucao-cancelar-" + r.localId, "Cancelar", titulo);
    gtk::aoClicar(parar, [r, c = *executor] { base::disparar(cancelarRegistro(r, c), "[executores] cancelar"); });
    gtk_box_pack_end(GTK_BOX(linha), parar, FALSE, FALSE, 0);
  }
  GtkWidget* atualizar = botaoDoRegistro("view-refresh-symbolic", "execucao-atualizar-" + r.localId, "Atualizar", titulo);
  gtk::aoClicar(atualizar, [&p, r, c = *executor] {
    base::disparar(atualizarRegistro(&p, p.vida, r, c), "[executores] atualizar execução");
  });
  gtk_box_pack_end(GTK_BOX(linha), atualizar, FALSE, FALSE, 0);
  return linha;
}

// ---- a new execution ----

std::string textoDaEntrada(GtkWidget* dialogo, const char* nome) {
  return gtk_entry_get_text(GTK_ENTRY(g_object_get_data(G_OBJECT(dialogo), nome)));
}

// The request the dialog's fields make; checked only when prepared.
PedidoExecucaoExterna pedidoDoDialogo(GtkWidget* d, const std::string& conversa) {
  PedidoExecucaoExterna r;
  const auto agora = std::chrono::system_clock::now().time_since_epoch();
  r.id = "run-" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(agora).count());
  r.conversationId = conversa;
  r.repository = base::aparar(textoDaEntrada(d, "repositorio"));
  r.revision = base::aparar(textoDaEntrada(d, "revisao"));
  auto* escolha = GTK_COMBO_BOX_TEXT(g_object_get_data(G_OBJECT(d), "plataforma"));
  gchar* plataforma = gtk_combo_box_text_get_active_text(escolha);
  r.platform = plataforma ? plataforma : "";
  g_free(plataforma);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(g_object_get_data(G_OBJECT(d), "comando")));
  GtkTextIter ini, fim;
  gtk_text_buffer_get_bounds(b, &ini, &fim);
  gchar* comando = gtk_text_buffer_get_text(b, &ini, &fim, FALSE);
  r.command = base::aparar(comando ? comando : "");
  g_free(comando);
  r.timeoutMinutes = minutosDoTexto(textoDaEntrada(d, "minutos"));
  r.budgetCents = centavosDoTexto(textoDaEntrada(d, "orcamento"));
  r.networkAllowed = gtk_switch_get_active(GTK_SWITCH(g_object_get_data(G_OBJECT(d), "rede"))) == TRUE;
  return r;
}

GtkWidget* dialogoDaExecucao(GtkWidget* origem, const ConfiguracaoExecutorExterno& executor,
                             std::vector<std::string> plataformas) {
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "dialogo-nova-execucao");
  gtk_window_set_title(GTK_WINDOW(d), t("Nova execução externa"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 560, 520);
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grade), 16);
  GtkWidget* repositorio = _campoDoDialogo(grade, 0, "execucao-repositorio", t("Repositório"), "");
  gtk_entry_set_input_purpose(GTK_ENTRY(repositorio), GTK_INPUT_PURPOSE_URL);
  gtk_entry_set_placeholder_text(GTK_ENTRY(repositorio), "https://github.com/exemplo/projeto.git");
  GtkWidget* revisao = _campoDoDialogo(grade, 1, "execucao-revisao", t("Revisão Git"), "HEAD");

  GtkWidget* rPlataforma = rotuloDaPagina(t("Plataforma"));
  GtkWidget* plataforma = gtk_combo_box_text_new();
  gtk_widget_set_name(plataforma, "execucao-plataforma");
  std::sort(plataformas.begin(), plataformas.end());
  if (plataformas.empty()) plataformas.push_back("linux");
  for (const auto& x : plataformas) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(plataforma), x.c_str());
  gtk_combo_box_set_active(GTK_COMBO_BOX(plataforma), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(rPlataforma), plataforma);
  atk_object_set_name(gtk_widget_get_accessible(plataforma), t("Plataforma"));
  gtk_grid_attach(GTK_GRID(grade), rPlataforma, 0, 4, 2, 1);
  gtk_grid_attach(GTK_GRID(grade), plataforma, 0, 5, 2, 1);

  GtkWidget* rComando = rotuloDaPagina(t("Comando de build"));
  GtkWidget* comando = gtk_text_view_new();
  gtk_widget_set_name(comando, "execucao-comando");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(comando), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(comando), TRUE);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(comando), FALSE);
  atk_object_set_name(gtk_widget_get_accessible(comando), t("Comando de build"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(rComando), comando);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Two to four lines of text.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 44);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 88);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), comando);
  gtk_grid_attach(GTK_GRID(grade), rComando, 0, 6, 2, 1);
  gtk_grid_attach(GTK_GRID(grade), rolagem, 0, 7, 2, 1);

  // Time limit and budget side by side, each a labelled field of its own.
  GtkWidget* lado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_set_homogeneous(GTK_BOX(lado), TRUE);
  GtkWidget* gradeMinutos = gtk_grid_new();
  GtkWidget* gradeOrcamento = gtk_grid_new();
  for (GtkWidget* g : {gradeMinutos, gradeOrcamento}) {
    gtk_grid_set_row_spacing(GTK_GRID(g), 6);
    gtk_box_pack_start(GTK_BOX(lado), g, TRUE, TRUE, 0);
  }
  GtkWidget* minutos = _campoDoDialogo(gradeMinutos, 0, "execucao-minutos", t("Limite em minutos"), "45");
  gtk_entry_set_input_purpose(GTK_ENTRY(minutos), GTK_INPUT_PURPOSE_DIGITS);
  GtkWidget* orcamento = _campoDoDialogo(gradeOrcamento, 0, "execucao-orcamento", t("Orçamento máximo (R$)"), "0");
  gtk_entry_set_input_purpose(GTK_ENTRY(orcamento), GTK_INPUT_PURPOSE_NUMBER);
  gtk_grid_attach(GTK_GRID(grade), lado, 0, 8, 2, 1);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(linha), rotuloDaPagina(t("Permitir rede durante o build")), TRUE, TRUE, 0);
  GtkWidget* rede = gtk_switch_new();
  gtk_widget_set_name(rede, "execucao-rede");
  atk_object_set_name(gtk_widget_get_accessible(rede), t("Permitir rede durante o build"));
  // Only an executor that allows the network may be asked for it.
  gtk_widget_set_sensitive(rede, executor.networkAllowed);
  gtk_box_pack_end(GTK_BOX(linha), rede, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grade), linha, 0, 10, 2, 1);

  GtkWidget* fora = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(fora), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(fora), grade);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), fora, TRUE, TRUE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL), "execucao-cancelar");
  GtkWidget* revisar = gtk_dialog_add_button(GTK_DIALOG(d), t("Revisar e executar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(revisar, "execucao-revisar");
  gtk_style_context_add_class(gtk_widget_get_style_context(revisar), "suggested-action");
  g_object_set_data(G_OBJECT(d), "repositorio", repositorio);
  g_object_set_data(G_OBJECT(d), "revisao", revisao);
  g_object_set_data(G_OBJECT(d), "plataforma", plataforma);
  g_object_set_data(G_OBJECT(d), "comando", comando);
  g_object_set_data(G_OBJECT(d), "minutos", minutos);
  g_object_set_data(G_OBJECT(d), "orcamento", orcamento);
  g_object_set_data(G_OBJECT(d), "rede", rede);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(repositorio);
  return d;
}

// The request once "Revisar e executar" closed the dialog; none otherwise.
base::Tarefa<std::optional<PedidoExecucaoExterna>> perguntarExecucao(GtkWidget* origem,
                                                                     ConfiguracaoExecutorExterno executor,
                                                                     std::vector<std::string> plataformas,
                                                                     std::string conversa) {
  GtkWidget* d = dialogoDaExecucao(origem, executor, std::move(plataformas));
  struct Leitura {
    std::optional<PedidoExecucaoExterna> pedido;
    std::string conversa;
  } leitura{std::nullopt, std::move(conversa)};
  // The awaiter owns the dialog: the fields are read before it goes.
  g_signal_connect(d, "response", G_CALLBACK((+[](GtkDialog* dd, gint resposta, gpointer dado) {
                     auto* x = static_cast<Leitura*>(dado);
                     if (resposta == GTK_RESPONSE_ACCEPT) x->pedido = pedidoDoDialogo(GTK_WIDGET(dd), x->conversa);
                   })),
                   &leitura);
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    co_await espera;
  }
  co_return leitura.pedido;
}

base::Tarefa<void> novaExecucao(PaginaTarefasLongas* p, std::weak_ptr<int> vida, ConfiguracaoExecutorExterno c) {
  const auto& conversa = p->estado.current;
  if (!conversa || !conversa->codigo || base::aparar(conversa->projeto).empty()) {
    _avisarNaPagina(*p, t("Abra uma conversa Code vinculada a um projeto para executar."));
    co_return;
  }
  const std::string conversaId = conversa->id();
  std::vector<std::string> plataformas;
  try {
    auto cliente = std::make_unique<ClienteExecutorExterno>(_clienteDoExecutor(c));
    auto pedir = cliente->capacidades();
    plataformas = (co_await std::move(pedir)).platforms;
  } catch (const std::exception& e) {
    if (!vida.expired() && paginaMostrada(*p)) _avisarNaPagina(*p, e.what());
    co_return;
  }
  if (vida.expired() || !paginaMostrada(*p)) co_return;
  auto perguntar = perguntarExecucao(p->raiz, c, std::move(plataformas), conversaId);
  const std::optional<PedidoExecucaoExterna> pedido = co_await std::move(perguntar);
  if (!pedido || vida.expired() || !paginaMostrada(*p)) co_return;
  std::string falha;
  try {
    auto preparar = ExecucoesExternas::instance().preparar(c, *pedido);
    const PreparacaoExecucaoExterna preparo = co_await std::move(preparar);
    if (vida.expired() || !paginaMostrada(*p)) co_return;
    const std::string texto = c.name + " · " + pedido->platform + "\n" + pedido->command + "\n\n" +
                              t(std::string("Estimativa")) + ": " + textoDaEstimativa(preparo.estimatedCostCents);
    auto confirmar = acoes::perguntar(p->raiz, "dialogo-confirmar-execucao", t("Confirmar execução externa?"), texto,
                                      {{.rotulo = t("Executar"), .resposta = "executar"}});
    if (co_await std::move(confirmar) != "executar") co_return;
    // The record reaches the history through the registry's notice.
    auto submeter = ExecucoesExternas::instance().submeter(c, *pedido);
    co_await std::move(submeter);
  } catch (const std::exception& e) {
    falha = base::aparar(e.what());
  }
  if (!falha.empty() && !vida.expired() && paginaMostrada(*p)) _avisarNaPagina(*p, falha);
}

} // namespace

GtkWidget* _historicoExterno(PaginaTarefasLongas& p) {
  const auto registros = ExecucoesExternas::instance().registros();
  if (registros.empty()) return nullptr;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "historico-externo");
  gtk_box_pack_start(GTK_BOX(caixa), tituloDaPagina(t("Histórico de execuções externas")), FALSE, FALSE, 0);
  const std::size_t n = std::min(registros.size(), kRegistrosNoHistorico);
  for (std::size_t i = 0; i < n; ++i)
    gtk_box_pack_start(GTK_BOX(caixa), registroExecucaoExterna(p, registros[i]), FALSE, FALSE, 0);
  return caixa;
}

void _novaExecucaoExterna(PaginaTarefasLongas& p, ConfiguracaoExecutorExterno executor) {
  base::disparar(novaExecucao(&p, p.vida, std::move(executor)), "[executores] nova execução");
}

} // namespace zerezi

// What the agent editor does with the service, the files and its dialogs.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/agente_editor_page_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::agente_editor {
namespace {

constexpr int kRespostaTestar = 1;

std::string erroAtual() { return textoDoErroDeMensagens(std::current_exception()); }

GtkWidget* texto(GtkWidget* caixa, const char* nome, const std::string& s) {
  GtkWidget* l = conta_extra::rotulo(nome, s);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 48);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  return l;
}

GtkWidget* entrada(GtkWidget* caixa, const char* nome, const char* rotulo) {
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  atk_object_set_name(gtk_widget_get_accessible(e), t(rotulo));
  GtkWidget* l = gtk_label_new(t(rotulo));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), e);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
  return e;
}

// What the trial dialog shows of an answer.
std::string textoDoResultado(const TesteDoAgente& r) {
  if (r.responderia()) return r.resposta;
  return std::string(t("Passaria para uma pessoa")) + ": " + rotuloDoMotivo(r.motivo);
}

// The trial dialog, alive while shown; a run that ends after it closed is dropped.
struct DialogoDeTeste {
  GtkWidget* dialogo = nullptr;
  GtkWidget* pergunta = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* resultado = nullptr;
  GtkWidget* resultadoTexto = nullptr;
  GtkWidget* botaoTestar = nullptr;
  std::string agente;
  bool rodando = false;
  guint pulso = 0;

  void marcarRodando(bool r) {
    rodando = r;
    if (!dialogo) return;
    gtk_widget_set_sensitive(botaoTestar, !r);
    gtk_widget_set_visible(progresso, r);
    if (r && !pulso)
      pulso = g_timeout_add(
          120,
          +[](gpointer d) -> gboolean {
            gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<GtkWidget*>(d)));
            return G_SOURCE_CONTINUE;
          },
          progresso);
    if (!r && pulso) {
      g_source_remove(pulso);
      pulso = 0;
    }
  }
  void mostrar(const std::string& s) {
    if (!dialogo) return;
    gtk::definirTexto(resultadoTexto, s);
    gtk_widget_show(resultado);
  }
};

base::Tarefa<void> rodarTeste(std::shared_ptr<DialogoDeTeste> d) {
  // Exactly as typed: spaces around the question are the customer's too.
  const std::string pergunta = gtk::textoDoCampo(d->pergunta);
  d->marcarRodando(true);
  std::string mostrado;
  try {
    auto testar = ChamadasDoAgente::testar(d->agente, pergunta);
    mostrado = textoDoResultado(co_await std::move(testar));
  } catch (...) {
    mostrado = erroAtual();
  }
  if (!d->dialogo) co_return;
  d->mostrar(mostrado);
  d->marcarRodando(false);
}

} // namespace

base::Tarefa<void> AgenteEditorPageState::_salvar(bool fecharDepois) {
  if (base::aparar(gtk_entry_buffer_get_text(_nome)).empty()) {
    avisar(t("Dê um nome ao agente."));
    co_return;
  }
  _salvando = true;
  seguir();
  try {
    // The task first: g++ 12 frees a co_await's temporaries twice when it throws.
    auto salvar = AtendenteEstado::instance().salvarAgente(agente.id, _corpo());
    const ValorJson resposta = co_await std::move(salvar);
    if (const auto& r = resposta.json(); r.is_object())
      if (auto it = r.find("id"); it != r.end() && it->is_string() && !it->get<std::string>().empty())
        agente.id = it->get<std::string>();
    if (mostrada()) {
      if (fecharDepois) {
        fechar(true);
      } else {
        avisar(t("Agente salvo."));
      }
    }
  } catch (...) {
    if (mostrada()) avisar(erroAtual());
  }
  if (mostrada()) {
    _salvando = false;
    seguir();
  }
}

base::Tarefa<void> AgenteEditorPageState::_testar() {
  co_await _salvar(false);
  // An agent the service never took has nothing to try; one it holds is
  // tried as the service keeps it, even when this save failed.
  if (!agente.id || !mostrada()) co_return;
  GtkWidget* dialogo = dialogos::novoDialogoComTitulo(t("Testar o agente"));
  if (!dialogo) co_return;
  auto d = std::make_shared<DialogoDeTeste>();
  d->dialogo = dialogo;
  d->agente = *agente.id;
  gtk_widget_set_name(dialogo, "agente-teste");
  gtk_window_set_default_size(GTK_WINDOW(dialogo), 480, -1);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
  texto(conteudo, "agente-teste-explicacao", t("Escreva como se fosse um cliente. Nada é enviado a ninguém."));
  GtkWidget* rolagem = conta_extra::campoDeVariasLinhas("agente-teste-pergunta", "", 1, 4, &d->pergunta);
  atk_object_set_name(gtk_widget_get_accessible(d->pergunta), t("Pergunta"));
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(d->pergunta), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(d->pergunta), 3);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(d->pergunta));
  gtk_box_pack_start(GTK_BOX(conteudo), comDica(rolagem, buffer, t("Ex.: Quanto custa a entrega?")), FALSE, FALSE, 0);
  d->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(d->progresso, "agente-teste-progresso");
  gtk_widget_set_no_show_all(d->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), d->progresso, FALSE, FALSE, 0);
  d->resultado = gtk_frame_new(nullptr);
  gtk_widget_set_name(d->resultado, "agente-teste-resultado");
  estilizar(d->resultado, "frame { background-color: alpha(@theme_fg_color, 0.06); border-radius: 8px; }");
  d->resultadoTexto = conta_extra::rotulo("agente-teste-resultado-texto", "");
  gtk_label_set_selectable(GTK_LABEL(d->resultadoTexto), TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(d->resultado), 0);
  gtk_widget_set_margin_start(d->resultadoTexto, 10);
  gtk_widget_set_margin_end(d->resultadoTexto, 10);
  gtk_widget_set_margin_top(d->resultadoTexto, 8);
  gtk_widget_set_margin_bottom(d->resultadoTexto, 8);
  gtk_container_add(GTK_CONTAINER(d->resultado), d->resultadoTexto);
  gtk_widget_show(d->resultadoTexto);
  gtk_widget_set_no_show_all(d->resultado, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), d->resultado, FALSE, FALSE, 0);
  GtkWidget* fecharBotao = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fecharBotao, "agente-teste-fechar");
  d->botaoTestar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Testar"), kRespostaTestar);
  gtk_widget_set_name(d->botaoTestar, "agente-teste-testar");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->botaoTestar), "suggested-action");
  // The dialog's own reference of the trial, dropped with it.
  auto* dono = new std::shared_ptr<DialogoDeTeste>(d);
  g_object_set_data_full(G_OBJECT(dialogo), "zerezi-teste", dono,
                         [](gpointer p) { delete static_cast<std::shared_ptr<DialogoDeTeste>*>(p); });
  g_signal_connect(dialogo, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto& d = *static_cast<std::shared_ptr<DialogoDeTeste>*>(p);
                     d->marcarRodando(false);
                     d->dialogo = nullptr;
                   }),
                   dono);
  g_object_set_data(G_OBJECT(dialogo), "zerezi-estado", this);
  g_signal_connect(dialogo, "response", G_CALLBACK(+[](GtkDialog* w, gint resposta, gpointer p) {
                     auto d = *static_cast<std::shared_ptr<DialogoDeTeste>*>(p);
                     if (resposta != kRespostaTestar) {
                       gtk_widget_destroy(GTK_WIDGET(w));
                       return;
                     }
                     if (d->rodando) return;
                     auto* s = static_cast<AgenteEditorPageState*>(g_object_get_data(G_OBJECT(w), "zerezi-estado"));
                     s->disparar(rodarTeste(d), "testar o agente");
                   }),
                   dono);
  // The dialog goes with the page.
  g_signal_connect_object(raiz, "destroy",
                          G_CALLBACK(+[](GtkWidget*, gpointer w) { gtk_widget_destroy(GTK_WIDGET(w)); }), dialogo,
                          G_CONNECT_SWAPPED);
  gtk_widget_show_all(dialogo);
  gtk_widget_grab_focus(d->pergunta);
}

base::Tarefa<void> AgenteEditorPageState::_adicionarArquivo() {
  if (!raiz) co_return;
  auto caminho = co_await largura::escolherNoSistema(raiz, t("Adicionar arquivo"), largura::EscolhaNoSistema::arquivo);
  if (!caminho || !mostrada()) co_return;
  // A big file takes a while to read: the spinner says it is under way.
  ++leituras;
  gtk_widget_show(lendoArquivo);
  gtk_spinner_start(GTK_SPINNER(lendoArquivo));
  const auto leitura = co_await Documentos::ler(*caminho);
  if (!mostrada()) co_return;
  if (--leituras == 0) {
    gtk_spinner_stop(GTK_SPINNER(lendoArquivo));
    gtk_widget_hide(lendoArquivo);
  }
  if (!leitura.ok()) {
    avisar(std::string(t("Não consegui ler este arquivo")) + ": " + (leitura.motivo ? t(*leitura.motivo) : ""));
    co_return;
  }
  gchar* nome = g_path_get_basename(caminho->c_str());
  nlohmann::ordered_json arquivo = nlohmann::ordered_json::object();
  arquivo["nome"] = nome;
  arquivo["texto"] = base::aparar(leitura.texto);
  agente.arquivos.push_back(ValorJson(std::move(arquivo)));
  g_free(nome);
  desenharArquivos();
  seguir();
}

base::Tarefa<void> AgenteEditorPageState::_adicionarMcp() {
  if (!agente.id) {
    co_await _salvar(false);
    if (!agente.id || !mostrada()) co_return;
  }
  GtkWidget* dialogo = dialogos::novoDialogoComTitulo(t("Servidor MCP do seu negócio"));
  if (!dialogo) co_return;
  gtk_widget_set_name(dialogo, "agente-mcp");
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
  texto(conteudo, "agente-mcp-explicacao",
        t("O agente usa só as ferramentas de leitura. Ferramenta que muda algo só entra se você liberar uma por "
          "uma."));
  GtkWidget* url = entrada(conteudo, "agente-mcp-url", "Endereço (https)");
  gtk_entry_set_text(GTK_ENTRY(url), "https://");
  gtk_entry_set_input_purpose(GTK_ENTRY(url), GTK_INPUT_PURPOSE_URL);
  GtkWidget* token = entrada(conteudo, "agente-mcp-token", "Token (opcional)");
  gtk_entry_set_visibility(GTK_ENTRY(token), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(token), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_input_hints(GTK_ENTRY(token),
                            static_cast<GtkInputHints>(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
  GtkWidget* nome = entrada(conteudo, "agente-mcp-nome", "Nome");
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_NO),
                      "agente-mcp-cancelar");
  GtkWidget* conectar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Conectar"), GTK_RESPONSE_YES);
  gtk_widget_set_name(conectar, "agente-mcp-conectar");
  gtk_style_context_add_class(gtk_widget_get_style_context(conectar), "suggested-action");
  gtk_widget_show_all(dialogo);
  std::string endereco, chave, nomeDoServidor;
  {
    dialogos::AguardaResposta resposta(dialogo, std::nullopt);
    if (co_await resposta != GTK_RESPONSE_YES) co_return;
    endereco = gtk_entry_get_text(GTK_ENTRY(url));
    chave = gtk_entry_get_text(GTK_ENTRY(token));
    nomeDoServidor = gtk_entry_get_text(GTK_ENTRY(nome));
    gtk_entry_set_text(GTK_ENTRY(token), "");
  }
  if (!mostrada() || !agente.id) co_return;
  try {
    // The token goes once, in this request; the form keeps nothing of it.
    auto adicionar = ChamadasDoAgente::adicionarMcp(*agente.id, std::move(endereco), std::exchange(chave, {}),
                                                   std::move(nomeDoServidor));
    auto mcp = co_await std::move(adicionar);
    if (!mostrada()) co_return;
    if (mcp) agente.adicionarMcp(std::move(*mcp));
    desenharMcps();
    seguir();
    co_await _carregarFerramentas();
  } catch (...) {
    if (mostrada()) avisar(erroAtual());
  }
}

base::Tarefa<void> AgenteEditorPageState::_removerMcp(std::string mcp) {
  if (!agente.id) co_return;
  try {
    auto remover = ChamadasDoAgente::removerMcp(*agente.id, mcp);
    co_await std::move(remover);
    if (!mostrada()) co_return;
    agente.removerMcp(mcp);
    desenharMcps();
    seguir();
    co_await _carregarFerramentas();
  } catch (...) {
    if (mostrada()) avisar(erroAtual());
  }
}

base::Tarefa<void> AgenteEditorPageState::_liberarEscritaMcp(std::string mcp, std::string nome, bool liberar) {
  if (!agente.id) co_return;
  try {
    co_await ChamadasDoAgente::liberarEscritaMcp(*agente.id, mcp, escritaDoMcpCom(_ferramentas, mcp, nome, liberar));
    if (!mostrada()) co_return;
    // The switches follow the new answer; the held one is not changed before it.
    co_await _carregarFerramentas();
  } catch (...) {
    if (!mostrada()) co_return;
    avisar(erroAtual());
    // The switch goes back to what the held answer says.
    desenharMcps();
  }
}

base::Tarefa<void> AgenteEditorPageState::_carregarFerramentas() {
  if (!agente.id) co_return;
  try {
    auto r = co_await ChamadasDoAgente::ferramentas(*agente.id);
    if (!mostrada()) co_return;
    _ferramentas = std::move(r);
    desenharMcps();
  } catch (...) {
    // The rows stay as they were.
  }
}

base::Tarefa<void> AgenteEditorPageState::_apagar() {
  if (!agente.id) co_return;
  GtkWidget* dialogo = dialogos::novoDialogoComTitulo(t("Apagar este agente?"));
  if (!dialogo) co_return;
  gtk_widget_set_name(dialogo, "agente-apagar-dialogo");
  texto(gtk_dialog_get_content_area(GTK_DIALOG(dialogo)), "agente-apagar-texto",
        t("As caixas que usavam este agente voltam para Desligado. Os aprendizados dele somem."));
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_NO),
                      "agente-apagar-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Apagar"), GTK_RESPONSE_YES);
  gtk_widget_set_name(sim, "agente-apagar-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  gtk_widget_show_all(dialogo);
  {
    dialogos::AguardaResposta resposta(dialogo, std::nullopt);
    if (co_await resposta != GTK_RESPONSE_YES) co_return;
  }
  if (!mostrada() || !agente.id) co_return;
  try {
    auto apagar = AtendenteEstado::instance().apagarAgente(*agente.id);
    co_await std::move(apagar);
    if (mostrada()) fechar(true);
  } catch (...) {
    if (mostrada()) avisar(erroAtual());
  }
}

} // namespace zerezi::agente_editor

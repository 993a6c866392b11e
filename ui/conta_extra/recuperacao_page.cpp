#include "ui/conta_extra/recuperacao_page.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/tipos_gio.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using conta_extra::rotulo;

GtkWidget* campo(const char* nome, const char* dica, GtkInputPurpose proposito) {
  GtkWidget* c = gtk_entry_new();
  gtk_widget_set_name(c, nome);
  gtk_entry_set_placeholder_text(GTK_ENTRY(c), dica);
  gtk_entry_set_input_purpose(GTK_ENTRY(c), proposito);
  gtk_entry_set_input_hints(GTK_ENTRY(c), GTK_INPUT_HINT_NO_SPELLCHECK);
  return c;
}

GtkWidget* botao(const char* nome, const std::string& texto, const char* classe) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), classe);
  return b;
}

struct Recuperacao {
  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* carregandoW = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* cartao = nullptr;
  GtkWidget* enderecoW = nullptr;
  GtkWidget* formulario = nullptr;
  GtkWidget* email = nullptr;
  GtkWidget* mandar = nullptr;
  GtkWidget* blocoDoCodigo = nullptr;
  GtkWidget* codigo = nullptr;
  GtkWidget* confirmar = nullptr;
  GtkWidget* mensagemW = nullptr;

  std::string endereco;
  bool confirmado = false;
  bool carregando = true;
  bool ocupado = false;
  bool pendente = false;
  std::optional<std::string> mensagem;
  std::optional<ZiVidu> cliente;

  ContextoDaContaApi contexto;
  InstantaneoDaConta conta;
  base::EscopoDeTarefas escopo;

  explicit Recuperacao(AppState& e) : estado(e), conta(contexto.capturar()) {}

  // Still on screen and still for the account it opened with.
  bool vale() const { return raiz && contexto.atual(conta); }

  void mostrar();
  base::Tarefa<void> carregar();
  base::Tarefa<void> mandarCodigo();
  base::Tarefa<void> confirmarCodigo();
  base::Tarefa<void> remover();
  void trocar();
  const ZiVidu& exigirCliente() const {
    if (!cliente) throw std::runtime_error(t("Entre na sua conta primeiro."));
    return *cliente;
  }
};

void Recuperacao::mostrar() {
  if (!raiz) return;
  gtk_widget_set_visible(carregandoW, carregando);
  gtk_widget_set_visible(conteudo, !carregando);
  gtk_widget_set_visible(cartao, confirmado);
  gtk_widget_set_visible(formulario, !confirmado);
  gtk::definirTexto(enderecoW, endereco);
  gtk_button_set_label(GTK_BUTTON(mandar), pendente ? t("Mandar outro código") : t("Mandar código"));
  gtk_widget_set_sensitive(mandar, !ocupado);
  gtk_widget_set_visible(blocoDoCodigo, pendente);
  gtk_widget_set_sensitive(confirmar, !ocupado);
  gtk_widget_set_visible(mensagemW, mensagem.has_value());
  gtk::definirTexto(mensagemW, mensagem.value_or(""));
}

base::Tarefa<void> Recuperacao::carregar() {
  try {
    if (sincronizacaoDaConta(estado).syncProvider()) {
      auto criar = sincronizacaoDaConta(estado).clienteDaConta();
      std::optional<ZiVidu> c = co_await std::move(criar);
      if (!vale()) co_return;
      if (c) cliente.emplace(*c);
      auto leitura = exigirCliente().recuperacao();
      const nlohmann::json r = co_await std::move(leitura);
      if (!vale()) co_return;
      const EstadoDaRecuperacao e = estadoDaRecuperacao(r);
      endereco = e.endereco;
      confirmado = e.confirmado;
      pendente = e.codigoPendente;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The empty form, without a message.
    g_debug("[recuperacao] leitura falhou: %s", e.what());
  }
  if (!vale()) co_return;
  carregando = false;
  mostrar();
}

base::Tarefa<void> Recuperacao::mandarCodigo() {
  const std::string novo = base::aparar(gtk_entry_get_text(GTK_ENTRY(email)));
  // A page left open across a change of account sends nothing with the old key.
  if (novo.empty() || ocupado || !vale()) co_return;
  ocupado = true;
  mensagem.reset();
  mostrar();
  try {
    auto envio = exigirCliente().definirRecuperacao(novo);
    co_await std::move(envio);
    if (!vale()) co_return;
    endereco = novo;
    confirmado = false;
    pendente = true;
    mensagem = t("Mandamos um código de 6 dígitos para esse endereço.");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vale()) co_return;
    mensagem = textoDaFalhaDaRecuperacao(e.what());
  }
  ocupado = false;
  mostrar();
}

base::Tarefa<void> Recuperacao::confirmarCodigo() {
  const std::string valor = base::aparar(gtk_entry_get_text(GTK_ENTRY(codigo)));
  if (valor.empty() || ocupado || !vale()) co_return;
  ocupado = true;
  mensagem.reset();
  mostrar();
  try {
    auto envio = exigirCliente().confirmarRecuperacao(valor);
    co_await std::move(envio);
    if (!vale()) co_return;
    confirmado = true;
    pendente = false;
    gtk_entry_set_text(GTK_ENTRY(codigo), "");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vale()) co_return;
    mensagem = textoDaFalhaDaRecuperacao(e.what());
  }
  ocupado = false;
  mostrar();
}

void Recuperacao::trocar() {
  if (!vale()) return;
  confirmado = false;
  pendente = false;
  gtk_entry_set_text(GTK_ENTRY(email), endereco.c_str());
  mostrar();
}

base::Tarefa<void> Recuperacao::remover() {
  if (!vale()) co_return;
  auto pergunta = acoes::perguntar(
      raiz, "dialogo-tirar-recuperacao", t("Tirar o e-mail de recuperação?"),
      t("Sem ele, perder a senha do e-mail principal significa perder a conta — e com ela o histórico das suas "
        "conversas."),
      {acoes::BotaoDoDialogo{t("Tirar"), "tirar", true, false}});
  const std::optional<std::string> resposta = co_await std::move(pergunta);
  if (resposta != "tirar" || !vale()) co_return;
  try {
    auto pedido = exigirCliente().removerRecuperacao();
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // Shown as removed either way.
    g_debug("[recuperacao] remocao falhou: %s", e.what());
  }
  if (!vale()) co_return;
  endereco.clear();
  confirmado = false;
  pendente = false;
  gtk_entry_set_text(GTK_ENTRY(email), "");
  mostrar();
}

} // namespace

GtkWidget* RecuperacaoPage(AppState& estado, bool embutida) {
  auto* p = new Recuperacao(estado);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->carregandoW = gtk_spinner_new();
  gtk_widget_set_name(p->carregandoW, "recuperacao-carregando");
  gtk_spinner_start(GTK_SPINNER(p->carregandoW));
  gtk_widget_set_valign(p->carregandoW, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(p->carregandoW, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p->carregandoW, TRUE, TRUE, 0);

  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(lista),
                     rotulo("recuperacao-explicacao",
                            t("Um segundo endereço, só para o dia em que você perder o acesso ao primeiro. É por ele que "
                              "dá para voltar para a sua conta.")),
                     FALSE, FALSE, 0);

  // Confirmed: the card and its two actions.
  p->cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->cartao, "recuperacao-confirmada");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "cartao");
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("emblem-ok-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  p->enderecoW = rotulo("recuperacao-endereco", "");
  gtk_box_pack_start(GTK_BOX(textos), p->enderecoW, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotulo("recuperacao-status", t("confirmado"), true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p->cartao), linha, FALSE, FALSE, 0);
  GtkWidget* acoesW = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* trocar = botao("recuperacao-trocar", t("Trocar"), "flat");
  GtkWidget* tirar = botao("recuperacao-tirar", t("Tirar"), "flat");
  // A text button whose text is in the error colour.
  gtk_style_context_add_class(gtk_widget_get_style_context(gtk_bin_get_child(GTK_BIN(tirar))), "error");
  gtk::aoClicar(trocar, [p] { p->trocar(); });
  gtk::aoClicar(tirar, [p] { p->escopo.disparar(p->remover(), "tirar o e-mail de recuperação"); });
  gtk_box_pack_start(GTK_BOX(acoesW), trocar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(acoesW), tirar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->cartao), acoesW, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista), p->cartao, FALSE, FALSE, 0);

  // Not confirmed: the address, and the code once one was mailed.
  p->formulario = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->formulario, "recuperacao-formulario");
  gtk_box_pack_start(GTK_BOX(p->formulario), rotulo("recuperacao-rotulo-email", t("E-mail de recuperação")), FALSE,
                     FALSE, 0);
  p->email = campo("recuperacao-email", "voce@exemplo.com", GTK_INPUT_PURPOSE_EMAIL);
  gtk_box_pack_start(GTK_BOX(p->formulario), p->email, FALSE, FALSE, 0);
  p->mandar = botao("recuperacao-mandar", t("Mandar código"), "suggested-action");
  gtk::aoClicar(p->mandar, [p] { p->escopo.disparar(p->mandarCodigo(), "mandar o código de recuperação"); });
  gtk_box_pack_start(GTK_BOX(p->formulario), p->mandar, FALSE, FALSE, 0);
  p->blocoDoCodigo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(p->blocoDoCodigo), rotulo("recuperacao-rotulo-codigo", t("Código que chegou por e-mail")),
                     FALSE, FALSE, 0);
  p->codigo = campo("recuperacao-codigo", "000000", GTK_INPUT_PURPOSE_DIGITS);
  gtk_box_pack_start(GTK_BOX(p->blocoDoCodigo), p->codigo, FALSE, FALSE, 0);
  p->confirmar = botao("recuperacao-confirmar", t("Confirmar"), "suggested-action");
  gtk::aoClicar(p->confirmar, [p] { p->escopo.disparar(p->confirmarCodigo(), "confirmar o e-mail de recuperação"); });
  gtk_box_pack_start(GTK_BOX(p->blocoDoCodigo), p->confirmar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->formulario), p->blocoDoCodigo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista), p->formulario, FALSE, FALSE, 0);

  p->mensagemW = rotulo("recuperacao-mensagem", "", true);
  gtk_box_pack_start(GTK_BOX(lista), p->mensagemW, FALSE, FALSE, 0);

  p->conteudo = Miolo(lista, 620);
  gtk_box_pack_start(GTK_BOX(corpo), p->conteudo, FALSE, FALSE, 0);

  p->raiz = conta_extra::pagina("recuperacao_page", conta_extra::cabecalho(t("E-mail de recuperação"), embutida), corpo);
  for (GtkWidget* w : {p->carregandoW, p->conteudo, p->cartao, p->formulario, p->blocoDoCodigo, p->mensagemW})
    gtk_widget_set_no_show_all(w, TRUE);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-recuperacao", p,
                         [](gpointer d) { delete static_cast<Recuperacao*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Recuperacao*>(d)->raiz = nullptr;
                   }),
                   p);
  p->mostrar();
  p->escopo.disparar(p->carregar(), "ler o e-mail de recuperação");
  return p->raiz;
}

} // namespace zerezi

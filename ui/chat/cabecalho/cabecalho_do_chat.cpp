// The chat page's header and top bar, their actions, and sharing the open
// conversation.
#include <gtk/gtk.h>

#include <exception>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "dazudirs/telas/no_chat.hpp"
#include "equipe/telas/barra_do_chat_compartilhado.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/chat/cabecalho/folha_de_compartilhar.hpp"
#include "ui/chat/cabecalho/regras_do_cabecalho.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/checkpoints_da_conversa/checkpoints_da_conversa.hpp"
#include "ui/mensagem/operacoes/mensagens_fixadas.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/moldura/barra_de_titulo/acoes_da_bancada_no_cabecalho.hpp"
#include "ui/moldura/barra_de_titulo/cabecalho_da_conversa.hpp"
#include "ui/moldura/barra_de_titulo/menu_da_conversa.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

void PaginaDoChat::montarCabecalho() {
  cabecalho_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(cabecalho_, "cabecalho-do-chat");
  gtk_widget_set_size_request(cabecalho_, -1, cabecalho_do_chat::kAlturaDoCabecalho);
  mostrarConversas_ = gtk_button_new_from_icon_name("go-last-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(mostrarConversas_, "mostrar-conversas");
  gtk_widget_set_tooltip_text(mostrarConversas_, t("Mostrar conversas"));
  atk_object_set_name(gtk_widget_get_accessible(mostrarConversas_), t("Mostrar conversas"));
  gtk_button_set_relief(GTK_BUTTON(mostrarConversas_), GTK_RELIEF_NONE);
  gtk::aoClicar(mostrarConversas_, [this] { _alternarLateral(); });
  gtk_box_pack_start(GTK_BOX(cabecalho_), mostrarConversas_, FALSE, FALSE, 0);

  cabecalhos_ = gtk_stack_new();
  GtkWidget* semConversa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(semConversa),
                     gtk_image_new_from_icon_name("chat-message-new-symbolic", GTK_ICON_SIZE_BUTTON), FALSE, FALSE, 6);
  titulo_ = gtk_label_new(t("Nova conversa"));
  gtk_widget_set_name(titulo_, "titulo-nova-conversa");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo_), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo_), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo_), TRUE);
  gtk_box_pack_start(GTK_BOX(semConversa), titulo_, TRUE, TRUE, 0);
  gtk_stack_add_named(GTK_STACK(cabecalhos_), semConversa, "sem-conversa");
  cabecalhoDaConversa_ = ConversationHeader::criar(
      {.altura = cabecalho_do_chat::kAlturaDoCabecalho, .escalaDoTexto = nucleo(estado_).store.fontScale()});
  gtk_stack_add_named(GTK_STACK(cabecalhos_), cabecalhoDaConversa_->widget(), "com-conversa");
  gtk_box_pack_start(GTK_BOX(cabecalho_), DetalhesDaConversaAtual(estado_, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho_), cabecalhos_, TRUE, TRUE, 0);

  // The header actions: the queue counter, the workbench buttons, then the
  // conversation menu.
  acoes_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(acoes_, "acoes-do-cabecalho");
  contadorDaFila_ = gtk_label_new("");
  gtk_widget_set_name(contadorDaFila_, "contador-fila-prompts");
  gtk_widget_set_tooltip_text(contadorDaFila_, t("Fila de prompts"));
  atk_object_set_name(gtk_widget_get_accessible(contadorDaFila_), t("Fila de prompts"));
  gtk_box_pack_start(GTK_BOX(acoes_), contadorDaFila_, FALSE, FALSE, 4);
  GtkWidget* bancada = AcoesDaBancadaNoCabecalho(estado_);
  g_object_set_data(G_OBJECT(acoes_), "bancada", bancada);
  gtk_box_pack_start(GTK_BOX(acoes_), bancada, FALSE, FALSE, 0);
  instalarCheckpointsDaConversa(estado_);
  GanchosDasAcoes::instance().mensagensFixadas = [e = &estado_](GtkWidget* origem, const std::string& conversa) {
    base::disparar(abrirMensagensFixadas(origem, *e, conversa), "mostrar as mensagens fixadas");
  };
  gtk_box_pack_start(GTK_BOX(acoes_), AcoesDoChatCompartilhado(estado_), FALSE, FALSE, 0);
  menu_ = MenuDaConversa::criar({
      .aoCompartilhar = [this] { escopo_.disparar(_compartilhar(), "compartilhar a conversa"); },
      .aoAvisos = [this] { abrirAvisos(); },
      .aoAbrirEmNovaJanela = {},
      .estado = &estado_,
  });
  gtk_box_pack_start(GTK_BOX(acoes_), menu_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho_), acoes_, FALSE, FALSE, 0);
}

void PaginaDoChat::atualizarCabecalho() {
  const Conversation* c = nucleo(estado_).current ? &*nucleo(estado_).current : nullptr;
  const std::optional<std::string> id = c ? std::optional<std::string>(c->id()) : std::nullopt;
  const bool regras = c && projetosDasConversas(estado_).regrasDoProjetoAtivasEm(c->id());

  // The top bar of the narrow page.
  const std::string titulo = tituloDaConversa(c ? c->title : std::string());
  gtk::definirTexto(tituloCurto_, chat_page::tituloCurtoMobile(titulo));
  gtk_widget_set_tooltip_text(tituloCurto_, titulo.c_str());
  gtk_image_set_from_icon_name(GTK_IMAGE(iconeDoTopo_),
                               c && !c->projeto.empty() ? "folder-symbolic" : "chat-message-new-symbolic",
                               GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_visible(regrasDoTopo_, regras);

  // The wide header.
  if (c) cabecalhoDaConversa_->mostrar(*c, regras);
  gtk_stack_set_visible_child_name(GTK_STACK(cabecalhos_), c ? "com-conversa" : "sem-conversa");

  cabecalho_do_chat::EntradaDasAcoes e;
  e.conversaAberta = c != nullptr;
  e.temMensagens = c && !nucleo(estado_).messages.empty();
  e.naFila = c ? filasDoEstado(estado_).filaDe(c->id()).size() : 0;
  e.filaMaxima = filasDoEstado(estado_).filaMaxima;
  if (c) e.limiteCompartilhado = limiteCompartilhadoDaFila(estado_, c->id());
  const auto acoes = cabecalho_do_chat::acoesDoCabecalho(e);
  if (acoes.contadorDaFila) gtk::definirTexto(contadorDaFila_, *acoes.contadorDaFila);
  gtk_widget_set_visible(contadorDaFila_, acoes.contadorDaFila.has_value());
  if (auto* bancada = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(acoes_), "bancada")))
    gtk_widget_set_visible(bancada, acoes.bancada);
  menu_->mostrar(id, acoes.compartilhar, sincronizacaoDaConta(estado_).naoLidas);
}

void PaginaDoChat::abrirAvisos() {
  base::disparar(aparelhoDaConta(estado_).atualizarNaoLidas(), "contar os avisos");
  if (Navegador* n = Navegador::raiz())
    abrirTela("avisos", [this] { return InboxPage(estado_); }, *n, std::nullopt);
}

base::Tarefa<void> PaginaDoChat::_compartilhar() {
  // The notices go to this page, also after the sheet has closed.
  std::optional<nlohmann::json> resultado;
  std::string falha;
  try {
    auto pedido = operacoesDaBiblioteca(estado_).compartilharConversa();
    resultado = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!raiz_) co_return;
  if (!resultado || !resultado->is_object()) {
    _aviso(compartilhar::textoDaFalha(falha), true);
    co_return;
  }
  const auto url = resultado->find("url");
  const auto exige = resultado->find("exige_conta");
  abrirFolhaDeCompartilhar({
      .url = url != resultado->end() && url->is_string() ? url->get<std::string>() : std::string(),
      .exigeConta = exige != resultado->end() && exige->is_boolean() && exige->get<bool>(),
      .parar = [this] { return operacoesDaBiblioteca(estado_).descompartilharConversa(); },
      .avisar = [this](const std::string& texto) { _aviso(texto); },
      .escopo = &escopo_,
      .dono = vida_,
  });
}

} // namespace zerezi

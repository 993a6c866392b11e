#include "ui/chat/painel_de_chat.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "textos/idioma.hpp"
#include "ui/anexos/anexos.hpp"
#include "ui/chat/chips_de_contexto.hpp"
#include "ui/chat/citacao.hpp"
#include "ui/chat/compositor_da_conversa.hpp"
#include "ui/chat/lista_de_mensagens.hpp"
#include "ui/chat/painel_da_fila.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/modelos/aviso_do_motor.hpp"
#include "ui/moldura/aviso_no_topo.hpp"
#include "ui/moldura/cabecalho_da_conversa.hpp"
#include "ui/moldura/menu_da_conversa.hpp"
#include "ui/moldura/resumo_painel.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

PainelDeChat* PainelDeChat::criar(CamposDoPainelDeChat campos) {
  auto* p = new PainelDeChat(std::move(campos));
  g_object_set_data_full(G_OBJECT(p->raiz_), "zerezi-painel-de-chat", p,
                         [](gpointer d) { delete static_cast<PainelDeChat*>(d); });
  g_signal_connect(p->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PainelDeChat*>(d);
                     if (p->ouvinte_) p->estado_.removerOuvinte(p->ouvinte_);
                     p->ouvinte_ = 0;
                     p->lista_ = nullptr;
                     p->compositor_ = nullptr;
                     // Work still running finds the panel gone.
                     p->raiz_ = nullptr;
                   }),
                   p);
  p->escopo_.disparar(p->_recarregar(), "carregar o painel de chat");
  return p;
}

PainelDeChat* PainelDeChat::de(GtkWidget* w) {
  return w ? static_cast<PainelDeChat*>(g_object_get_data(G_OBJECT(w), "zerezi-painel-de-chat")) : nullptr;
}

PainelDeChat::PainelDeChat(CamposDoPainelDeChat campos)
    : estado_(campos.estado), id_(std::move(campos.conversaId)), aoAvisos_(std::move(campos.aoAvisos)) {
  montar();
  gerandoAntes_ = estado_.conversaGerando(id_);
  ouvinte_ = estado_.adicionarOuvinte([this] { aoMudarEstado(); });
  atualizar();
}

PainelDeChat::~PainelDeChat() {
  if (ouvinte_) estado_.removerOuvinte(ouvinte_);
}

void PainelDeChat::montar() {
  // A rule on its left side, then the panel's column.
  raiz_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(raiz_), "painel-de-chat");
  gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), coluna, TRUE, TRUE, 0);

  // Until the conversation is loaded the header is an empty space as high.
  lugarDoCabecalho_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(lugarDoCabecalho_, -1, 44);
  gtk_box_pack_start(GTK_BOX(coluna), lugarDoCabecalho_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), FaixaDoPainel(estado_, id_), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), AvisoDoMotorDaConversa(estado_, id_), FALSE, FALSE, 0);

  corpo_ = gtk_stack_new();
  gtk_widget_set_vexpand(corpo_, TRUE);
  ListaDeMensagens::Fonte fonte{
      .visiveis = [this] { return _naTela(); },
      .transmitindoId = [this]() -> std::optional<std::string> {
        if (const Message* viva = estado_.respostaVivaDe(id_)) return viva->id();
        return std::nullopt;
      },
      .compartilhada = [this] { return estado_.ehCompartilhada(id_); },
      .aoAgir = [this](const Message& m, const std::string& acao) { _acaoDaMensagem(m, acao); }};
  lista_ = ListaDeMensagens::criar(estado_, std::move(fonte));
  gtk_stack_add_named(GTK_STACK(corpo_), lista_->widget(), "lista");
  GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(vazio, "estado-da-superficie");
  gtk_widget_set_valign(vazio, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(vazio, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(vazio), 16);
  tituloVazio_ = gtk_label_new("");
  gtk_style_context_add_class(gtk_widget_get_style_context(tituloVazio_), "titulo");
  textoVazio_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(textoVazio_), TRUE);
  gtk_label_set_justify(GTK_LABEL(textoVazio_), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(textoVazio_), 40);
  abrirVazio_ = gtk_button_new_with_label(t("Abrir"));
  gtk_widget_set_name(abrirVazio_, "abrir-no-principal");
  gtk_widget_set_halign(abrirVazio_, GTK_ALIGN_CENTER);
  gtk::aoClicar(abrirVazio_, [this] { abrirNoPrincipal(); });
  gtk_box_pack_start(GTK_BOX(vazio), tituloVazio_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vazio), textoVazio_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vazio), abrirVazio_, FALSE, FALSE, 0);
  gtk_stack_add_named(GTK_STACK(corpo_), vazio, "vazio");
  linhaDoCorpo_ = gtk_grid_new();
  gtk_grid_set_column_homogeneous(GTK_GRID(linhaDoCorpo_), TRUE);
  gtk_widget_set_vexpand(linhaDoCorpo_, TRUE);
  gtk_widget_set_hexpand(corpo_, TRUE);
  gtk_grid_attach(GTK_GRID(linhaDoCorpo_), corpo_, 0, 0, 9, 1);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDoCorpo_, TRUE, TRUE, 0);

  composicao_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(composicao_, "composicao-do-painel");
  gtk_container_set_border_width(GTK_CONTAINER(composicao_), 6);
  gtk_box_pack_start(GTK_BOX(composicao_),
                     PainelDaFilaDaConversa(
                         estado_, [this]() -> std::optional<std::string> { return id_; }, true),
                     FALSE, FALSE, 0);
  compositor_ = CompositorDaConversa::criar(CamposDoCompositor{
      .app = estado_,
      .entrada = entrada_,
      .anexos = anexos_,
      .aoEnviar = [this] { escopo_.disparar(_mandar(false), "enviar do painel de chat"); },
      .aoEnfileirar = [this] { escopo_.disparar(_mandar(true), "enfileirar do painel de chat"); },
      .aoAnexarArquivos = [this] { escopo_.disparar(anexarArquivosAqui(), "anexar no painel de chat"); },
      .aoReceberArquivos = {},
      .aoRemoverAnexo =
          [this](std::size_t i) {
            if (i >= anexos_.size()) return;
            anexos_.erase(anexos_.begin() + static_cast<std::ptrdiff_t>(i));
            if (compositor_) compositor_->atualizar();
          },
      .conversa = [this]() -> const Conversation* { return conversa_ ? &*conversa_ : nullptr; },
      .mensagens = [this]() -> const std::vector<Message>* { return &mensagens_; },
      .gerando = [this] { return estado_.conversaGerando(id_); },
      .aoMudarRaciocinio =
          [this](std::string nivel) { return _ajustar([nivel](Conversation& c) { c.thinking = nivel; }); },
      .aoParar = [this] { estado_.stopEm(id_); },
  });
  GtkWidget* entrada = EntradaDesktop(CamposDaEntradaDesktop{
      .foco = compositor_->campo(),
      .child = compositor_->widget(),
      .prepararAnexos = [this](std::vector<ArquivoDeEntrada> arquivos) { return receberArquivos(std::move(arquivos)); },
      .habilitado = [] { return true; },
      .aoColarTexto = {},
      .identidade = [this] { return identidade(); },
  });
  gtk_box_pack_start(GTK_BOX(composicao_), entrada, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), composicao_, FALSE, FALSE, 0);
  gtk_widget_show_all(raiz_);
  gtk_widget_set_no_show_all(composicao_, TRUE);
  gtk_widget_set_no_show_all(abrirVazio_, TRUE);
}

std::string PainelDeChat::identidade() const { return std::to_string(estado_.store.geracaoDaConta()) + "|" + id_; }

std::vector<const Message*> PainelDeChat::_naTela() const {
  std::vector<const Message*> r;
  r.reserve(mensagens_.size() + 1);
  for (const auto& m : mensagens_)
    if (!m.naFila()) r.push_back(&m);
  if (const Message* viva = estado_.respostaVivaDe(id_)) {
    auto it = std::find_if(r.begin(), r.end(), [&](const Message* m) { return m->id() == viva->id(); });
    if (it != r.end()) *it = viva;
    else r.push_back(viva);
  }
  std::stable_sort(r.begin(), r.end(), [](const Message* a, const Message* b) { return a->createdAt < b->createdAt; });
  return r;
}

bool PainelDeChat::aguardandoLugar() const {
  if (!conversa_ || !conversa_->codigo || conversa_->zu) return false;
  return base::aparar(conversa_->projeto).empty() && _naTela().empty();
}

base::Tarefa<void> PainelDeChat::_recarregar() {
  const std::int64_t geracao = estado_.store.geracaoDaConta();
  auto lerConversa = estado_.db.getConversation(id_);
  std::optional<Conversation> c = co_await std::move(lerConversa);
  auto lerMensagens = estado_.db.listMessages(id_);
  std::vector<Message> ms = co_await std::move(lerMensagens);
  if (!raiz_ || geracao != estado_.store.geracaoDaConta()) co_return;
  conversa_ = std::move(c);
  mensagens_ = std::move(ms);
  atualizar();
}

void PainelDeChat::aoMudarEstado() {
  if (!raiz_) return;
  // A turn that ended was saved, or the listed conversation changed (a
  // message deleted, a title written): read it again.
  const bool gerando = estado_.conversaGerando(id_);
  std::int64_t listada = 0;
  for (const auto& c : estado_.conversations)
    if (c.id() == id_) listada = c.updatedAt;
  const bool mudou = listada != 0 && listada != atualizadaNaLista_;
  atualizadaNaLista_ = listada;
  if ((gerandoAntes_ && !gerando) || (mudou && !gerando)) escopo_.disparar(_recarregar(), "recarregar o painel de chat");
  gerandoAntes_ = gerando;
  atualizar();
}

void PainelDeChat::_acaoDaMensagem(const Message& mensagem, const std::string& acao) {
  if (mensagem.conversationId != id_) return;
  if (acao == "citar") {
    const std::string atual = entrada_.texto();
    const std::string citacao = citacaoDe(mensagem.text()) + "\n";
    entrada_.definirTexto(atual.empty() ? citacao : atual + "\n\n" + citacao);
    if (compositor_) compositor_->focar();
  } else if (acao == "ativar_internet") {
    base::disparar(estado_.ativarInternetEContinuarEm(mensagem.conversationId, mensagem.id()), "ativar a internet");
  } else if (acao == "delete") {
    escopo_.disparar(apagarMensagem(mensagem.id()), "apagar mensagem do painel de chat");
  }
  // Regenerating and editing act on the open conversation only.
}

base::Tarefa<void> PainelDeChat::apagarMensagem(std::string mensagemId) {
  auto pedido = estado_.deleteMessage(std::move(mensagemId));
  const bool apagou = co_await std::move(pedido);
  if (!raiz_) co_return;
  if (!apagou) aviso(t("Espere a resposta terminar para apagar esta mensagem."));
  auto recarga = _recarregar();
  co_await std::move(recarga);
}

void PainelDeChat::atualizar() {
  if (!raiz_) return;
  const bool gerando = estado_.conversaGerando(id_);
  if (conversa_ && !cabecalho_) {
    giro_ = gtk_spinner_new();
    gtk_widget_set_no_show_all(giro_, TRUE);
    menu_ = MenuDaConversa::criar({.aoCompartilhar = {}, .aoAvisos = aoAvisos_, .aoAbrirEmNovaJanela = {}});
    botaoResumo_ = gtk_toggle_button_new();
    gtk_widget_set_name(botaoResumo_, "painel-resumo");
    gtk_button_set_relief(GTK_BUTTON(botaoResumo_), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(botaoResumo_),
                         gtk_image_new_from_icon_name("view-list-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_widget_set_tooltip_text(botaoResumo_, t("Resumo"));
    atk_object_set_name(gtk_widget_get_accessible(botaoResumo_), t("Resumo"));
    gtk::aoClicar(botaoResumo_, [this] { alternarPainel("resumo"); });
    GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "fechar-painel", t("Fechar painel"));
    gtk::aoClicar(fechar, [this] { this->fechar(); });
    cabecalho_ = ConversationHeader::criar({.altura = 44,
                                            .inicio = giro_,
                                            .detalhes = nullptr,
                                            .acoes = {menu_->widget(), botaoResumo_, fechar},
                                            .aoTocar = [this] { abrirNoPrincipal(); }});
    gtk_box_pack_start(GTK_BOX(lugarDoCabecalho_), cabecalho_->widget(), TRUE, TRUE, 0);
  }
  if (cabecalho_ && conversa_) {
    cabecalho_->mostrar(*conversa_, estado_.regrasDoProjetoAtivasEm(id_));
    menu_->mostrar(id_, false, estado_.naoLidas);
    gtk_widget_set_visible(giro_, gerando);
    if (gerando) gtk_spinner_start(GTK_SPINNER(giro_));
    else gtk_spinner_stop(GTK_SPINNER(giro_));
  }

  const bool temMensagens = !_naTela().empty();
  const bool aguardando = aguardandoLugar();
  if (temMensagens && lista_) lista_->atualizar();
  gtk_stack_set_visible_child_name(GTK_STACK(corpo_), temMensagens ? "lista" : "vazio");
  if (!temMensagens) {
    gtk_label_set_text(GTK_LABEL(tituloVazio_), aguardando ? t("Escolha a pasta do projeto.") : t("Nenhuma mensagem ainda."));
    gtk_label_set_text(GTK_LABEL(textoVazio_),
                       aguardando ? t("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma pasta "
                                      "deste aparelho, de um servidor por SSH ou de outro aparelho seu.")
                                  : t("Escreva abaixo para começar esta conversa."));
    gtk_widget_set_visible(abrirVazio_, aguardando);
  }
  gtk_widget_set_visible(composicao_, !aguardando);
  if (compositor_) compositor_->atualizar();
}

void PainelDeChat::alternarPainel(const std::string& painel) {
  if (!raiz_) return;
  painelAberto_ = painelAberto_ == painel ? std::nullopt : std::optional<std::string>(painel);
  if (lateral_) gtk_widget_destroy(lateral_);
  lateral_ = nullptr;
  if (painelAberto_ == "resumo") {
    lateral_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(lateral_, "lateral-do-painel");
    gtk_box_pack_start(GTK_BOX(lateral_), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lateral_), ResumoPainel(estado_, [this] { return _naTela(); }, id_), TRUE, TRUE, 0);
    gtk_grid_attach(GTK_GRID(linhaDoCorpo_), lateral_, 5, 0, 4, 1);
    gtk_widget_show_all(lateral_);
  }
  gtk_container_child_set(GTK_CONTAINER(linhaDoCorpo_), corpo_, "width", lateral_ ? 5 : 9, nullptr);
  if (botaoResumo_) {
    // Set without running the click again.
    g_signal_handlers_block_matched(botaoResumo_, G_SIGNAL_MATCH_ID, g_signal_lookup("clicked", GTK_TYPE_BUTTON), 0,
                                    nullptr, nullptr, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(botaoResumo_), painelAberto_ == "resumo");
    g_signal_handlers_unblock_matched(botaoResumo_, G_SIGNAL_MATCH_ID, g_signal_lookup("clicked", GTK_TYPE_BUTTON), 0,
                                      nullptr, nullptr, nullptr);
  }
}

void PainelDeChat::aviso(const std::string& texto) {
  if (!raiz_) return;
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(raiz_, std::move(a));
}

// Leaving the mosaic destroys this panel: nothing of it is used after.
void PainelDeChat::fechar() {
  const std::string id = id_;
  AreaTrabalho::instance().fecharDoMosaico(id);
}

void PainelDeChat::abrirNoPrincipal() {
  const std::string id = id_;
  AppState& estado = estado_;
  AreaTrabalho::instance().fecharDoMosaico(id);
  base::disparar(estado.openConversation(id), "abrir conversa do painel de chat");
}

base::Tarefa<void> PainelDeChat::_mandar(bool enfileirar) {
  const std::string texto = entrada_.texto();
  if (texto.find_first_not_of(" \t\r\n") == std::string::npos && anexos_.empty()) co_return;
  std::vector<ContentPart> partes = anexos_;
  entrada_.clear();
  anexos_.clear();
  if (compositor_) compositor_->atualizar();
  std::optional<ResultadoEnvio> r;
  std::string falha;
  try {
    auto envio = estado_.sendEm(id_, texto, partes, enfileirar, false);
    r = co_await std::move(envio);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!raiz_) co_return;
  const bool devolver = !r || *r == ResultadoEnvio::filaCheia || *r == ResultadoEnvio::indisponivel;
  if (devolver) {
    entrada_.definirTexto(texto);
    anexos_ = std::move(partes);
  }
  if (!r) aviso(std::string(t("Não consegui enviar")) + ": " + falha);
  else if (*r == ResultadoEnvio::filaCheia)
    aviso(std::string(t("A fila está cheia")) + " (" + std::to_string(estado_.filaMaxima) + ")");
  auto recarga = _recarregar();
  co_await std::move(recarga);
}

base::Tarefa<void> PainelDeChat::_ajustar(std::function<void(Conversation&)> mudanca) {
  if (!conversa_) co_return;
  Conversation c = *conversa_;
  const bool zu = c.zu, codigo = c.codigo;
  mudanca(c);
  // A setting of the panel never turns the conversation's modes off.
  c.zu = c.zu || zu;
  c.codigo = c.codigo || codigo;
  c.updatedAt = AppState::nowMs();
  conversa_ = c;
  auto gravar = estado_.db.upsertConversation(c);
  co_await std::move(gravar);
  if (raiz_) atualizar();
}

base::Tarefa<void> PainelDeChat::anexarArquivosAqui() {
  GtkWidget* janela = raiz_ ? gtk_widget_get_toplevel(raiz_) : nullptr;
  auto escolha = anexarArquivos(estado_, janela, [this](const std::string& texto, bool) { aviso(texto); });
  std::vector<ContentPart> partes = co_await std::move(escolha);
  if (!raiz_) co_return;
  for (auto& p : partes) anexos_.push_back(std::move(p));
  if (compositor_) compositor_->atualizar();
}

base::Tarefa<void> PainelDeChat::receberArquivos(std::vector<ArquivoDeEntrada> arquivos) {
  const std::string antes = identidade();
  auto aindaValido = [this, antes] { return raiz_ && identidade() == antes; };
  auto guardar = separarEGuardar(estado_, std::move(arquivos), [this](const std::string& texto, bool) { aviso(texto); },
                                 aindaValido);
  std::vector<ContentPart> partes = co_await std::move(guardar);
  if (!aindaValido()) co_return;
  for (auto& p : partes) anexos_.push_back(std::move(p));
  if (compositor_) compositor_->atualizar();
}

} // namespace zerezi

#include "ui/chat/painel/painel_de_chat.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>

#include "app/chat/compositor/partes_do_envio.hpp"
#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "app/chat/vida_da_pagina.hpp"
#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/atalhos_compositor/atalhos_do_compositor.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/anexos/anexos.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/bancada/resumo_painel.hpp"
#include "ui/biblioteca/biblioteca_page.hpp"
#include "ui/chat/cabecalho/chips_de_contexto.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/fila/painel_da_fila.hpp"
#include "ui/chat/lista_de_mensagens.hpp"
#include "ui/chat/painel/regras_do_painel_de_chat.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/mensagem/operacoes/edicao_da_mensagem.hpp"
#include "ui/mensagem/operacoes/tarefa_da_mensagem.hpp"
#include "ui/modelos/aviso_do_motor.hpp"
#include "ui/moldura/barra_de_titulo/acoes_da_bancada_no_cabecalho.hpp"
#include "ui/moldura/barra_de_titulo/cabecalho_da_conversa.hpp"
#include "ui/moldura/barra_de_titulo/menu_da_conversa.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/terminal/terminal_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

// What the person was doing when an action began: the same account and the
// same owner of the tasks.
struct Guarda {
  std::string dono;
  std::int64_t conta = 0;
  static Guarda de(AppState& e) { return {nucleo(e).store.chaveDoDonoDasTarefas(), nucleo(e).store.geracaoDaConta()}; }
  bool vale(AppState& e) const {
    return nucleo(e).store.geracaoDaConta() == conta && nucleo(e).store.chaveDoDonoDasTarefas() == dono;
  }
};

// Moves the conversation into the main view and then goes on there. The
// panel leaves the mosaic as its conversation opens, so nothing here belongs
// to it.
base::Tarefa<void> continuarNoPrincipal(AppState& estado, std::string id, Guarda guarda,
                                        std::function<base::Tarefa<void>()> depois) {
  auto abrir = operacoesDaBiblioteca(estado).openConversation(id);
  co_await std::move(abrir);
  if (!nucleo(estado).current || nucleo(estado).current->id() != id || !guarda.vale(estado)) co_return;
  AreaTrabalho::instance().fecharDoMosaico(id);
  if (!depois) co_return;
  auto seguir = depois();
  co_await std::move(seguir);
}

} // namespace

PainelDeChat* PainelDeChat::criar(CamposDoPainelDeChat campos) {
  auto* p = new PainelDeChat(std::move(campos));
  g_object_set_data_full(G_OBJECT(p->raiz_), "zerezi-painel-de-chat", p,
                         [](gpointer d) { delete static_cast<PainelDeChat*>(d); });
  g_signal_connect(p->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PainelDeChat*>(d);
                     if (p->ouvinte_) nucleo(p->estado_).removerOuvinte(p->ouvinte_);
                     p->ouvinte_ = 0;
                     p->pararDeSeguir();
                     *p->vivo_ = nullptr;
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
    : estado_(campos.estado), id_(std::move(campos.conversaId)), aoAvisos_(std::move(campos.aoAvisos)),
      vivo_(std::make_shared<PainelDeChat*>(this)) {
  montar();
  gerandoAntes_ = motorDeTurnos(estado_).conversaGerando(id_);
  ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { aoMudarEstado(); });
  seguirOutrosEstados();
  atualizar();
}

PainelDeChat::~PainelDeChat() {
  if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
  pararDeSeguir();
  *vivo_ = nullptr;
}

void PainelDeChat::seguirOutrosEstados() {
  ouvinteTarefas_ = Tarefas::instance().adicionarOuvinte([this] { agendarBotoes(); });
  ouvinteFalhas_ = FalhasRecentes::instance().adicionarOuvinte([this] { agendarBotoes(); });
  terminal_ = &Terminais::instance().de(id_);
  ouvinteTerminal_ = terminal_->adicionarOuvinte([this] { agendarBotoes(); });
  navegador_ = Navegadores::instance().compartilhada(id_);
  ouvinteNavegador_ = navegador_->adicionarOuvinte([this] { agendarBotoes(); });
}

void PainelDeChat::pararDeSeguir() {
  if (botoesPendentes_) g_source_remove(botoesPendentes_);
  botoesPendentes_ = 0;
  if (ouvinteTarefas_) Tarefas::instance().removerOuvinte(ouvinteTarefas_);
  if (ouvinteFalhas_) FalhasRecentes::instance().removerOuvinte(ouvinteFalhas_);
  // A terminal the registry dropped meanwhile is not touched.
  if (ouvinteTerminal_ && terminal_ && Terminais::instance().existente(id_) == terminal_)
    terminal_->removerOuvinte(ouvinteTerminal_);
  if (ouvinteNavegador_ && navegador_) navegador_->removerOuvinte(ouvinteNavegador_);
  ouvinteTarefas_ = ouvinteFalhas_ = ouvinteTerminal_ = ouvinteNavegador_ = 0;
  terminal_ = nullptr;
  navegador_.reset();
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
        if (const Message* viva = motorDeTurnos(estado_).respostaVivaDe(id_)) return viva->id();
        return std::nullopt;
      },
      .compartilhada = [this] { return operacoesDaBiblioteca(estado_).ehCompartilhada(id_); },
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
  gtk::aoClicar(abrirVazio_, [this] {
    base::disparar(continuarNoPrincipal(estado_, id_, Guarda::de(estado_), {}), "abrir conversa do painel de chat");
  });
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
  gtk_box_pack_start(GTK_BOX(composicao_),
                     objetivoDaConversa(
                         estado_, [this]() -> std::optional<std::string> { return id_; },
                         [this] {
                           if (painelAberto_ != "tasks") alternarPainel("tasks");
                         }),
                     FALSE, FALSE, 0);
  compositor_ = CompositorDaConversa::criar(CamposDoCompositor{
      .app = estado_,
      .entrada = entrada_,
      .anexos = anexos_,
      .aoEnviar = [this] { escopo_.disparar(_mandar(false), "enviar do painel de chat"); },
      .aoEnfileirar = [this] { escopo_.disparar(_mandar(true), "enfileirar do painel de chat"); },
      .aoAnexarArquivos = [this] { escopo_.disparar(anexarArquivosAqui(), "anexar no painel de chat"); },
      // The camera does nothing in a panel: no photo row.
      .aoTirarFoto = {},
      .aoDitar = [this](const std::string& texto) { _ditou(texto); },
      .alvoDoDitado = this,
      .aoAvisar = [this](const std::string& texto, bool) { aviso(texto); },
      .aoReceberArquivos = {},
      .aoRemoverAnexo =
          [this](std::size_t i) {
            if (i >= anexos_.size()) return;
            anexos_.erase(anexos_.begin() + static_cast<std::ptrdiff_t>(i));
            if (compositor_) compositor_->atualizar();
          },
      .conversa = [this]() -> const Conversation* { return conversa_ ? &*conversa_ : nullptr; },
      .mensagens = [this]() -> const std::vector<Message>* { return &mensagens_; },
      .gerando = [this] { return motorDeTurnos(estado_).conversaGerando(id_); },
      .aoMudarRaciocinio =
          [this](std::string nivel) { return _ajustar([nivel](Conversation& c) { c.thinking = nivel; }); },
      .aoParar = [this] { motorDeTurnos(estado_).stopEm(id_, true); },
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

std::string PainelDeChat::identidade() const {
  return std::to_string(nucleo(estado_).store.geracaoDaConta()) + "|" + id_;
}

std::vector<const Message*> PainelDeChat::_naTela() const {
  return painel_de_chat::mensagensNaTela(mensagens_, motorDeTurnos(estado_).respostaVivaDe(id_));
}

bool PainelDeChat::aguardandoLugar() const {
  if (!conversa_ || !conversa_->codigo || conversa_->zu) return false;
  return base::aparar(conversa_->projeto).empty() && _naTela().empty();
}

base::Tarefa<void> PainelDeChat::_recarregar() {
  const std::uint64_t minha = ++recargas_;
  const std::int64_t geracao = nucleo(estado_).store.geracaoDaConta();
  auto lerConversa = nucleo(estado_).db.getConversation(id_);
  std::optional<Conversation> c = co_await std::move(lerConversa);
  if (!raiz_ || minha != recargas_ || geracao != nucleo(estado_).store.geracaoDaConta()) co_return;
  if (!c) {
    // Deleted elsewhere: leave the mosaic once this frame is drawn.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
          AreaTrabalho::instance().fecharDoMosaico(*static_cast<std::string*>(d));
          return G_SOURCE_REMOVE;
        },
        new std::string(id_), [](gpointer d) { delete static_cast<std::string*>(d); });
    co_return;
  }
  auto lerMensagens = nucleo(estado_).db.listMessages(id_);
  std::vector<Message> ms = co_await std::move(lerMensagens);
  if (!raiz_ || minha != recargas_ || geracao != nucleo(estado_).store.geracaoDaConta()) co_return;
  conversa_ = std::move(c);
  mensagens_ = std::move(ms);
  atualizar();
  if (lista_) lista_->irParaOFim(false);
}

void PainelDeChat::aoMudarEstado() {
  if (!raiz_) return;
  // The generating state flipped (a reply began or ended), or the listed
  // conversation changed (a message deleted, a title written): read it again.
  const bool gerando = motorDeTurnos(estado_).conversaGerando(id_);
  std::int64_t listada = 0;
  for (const auto& c : listaDeConversas(estado_).conversations)
    if (c.id() == id_) listada = c.updatedAt;
  const bool mudou = listada != 0 && listada != atualizadaNaLista_;
  atualizadaNaLista_ = listada;
  if (gerandoAntes_ != gerando || (mudou && !gerando)) escopo_.disparar(_recarregar(), "recarregar o painel de chat");
  gerandoAntes_ = gerando;
  atualizar();
}

void PainelDeChat::_acaoDaMensagem(const Message& mensagem, const std::string& acao) {
  if (!raiz_ || mensagem.conversationId != id_) return;
  escopo_.disparar(agirNaMensagem(mensagem, acao), "acao na mensagem do painel de chat");
}

base::Tarefa<void> PainelDeChat::agirNaMensagem(Message mensagem, std::string acao) {
  const Guarda guarda = Guarda::de(estado_);
  auto ler = nucleo(estado_).db.getConversation(id_);
  std::optional<Conversation> c = co_await std::move(ler);
  if (!raiz_ || !c) co_return;
  // A conversation of another account is not acted on.
  const std::string conta = base::minusculas(base::aparar(c->conta));
  if (!conta.empty() && conta != base::minusculas(sincronizacaoDaConta(estado_).contaDasConversas())) co_return;
  if (!guarda.vale(estado_)) co_return;

  if (acao == "citar") {
    inserirNoCompositor(citacaoDaMensagem(mensagem));
  } else if (acao == "criar_tarefa") {
    auto dialogo = prepararTarefaDaMensagem(raiz_, mensagem);
    const auto texto = co_await std::move(dialogo);
    if (texto && raiz_ && guarda.vale(estado_)) inserirNoCompositor(*texto);
  } else if (acao == "delete") {
    auto pedido = operacoesDeMensagem(estado_).deleteMessage(mensagem.id());
    const bool apagou = co_await std::move(pedido);
    if (!raiz_) co_return;
    if (!apagou) aviso(t("Espere a resposta terminar para apagar esta mensagem."));
    if (!guarda.vale(estado_)) co_return;
    auto recarga = _recarregar();
    co_await std::move(recarga);
  } else if (acao == "ativar_internet") {
    base::disparar(motorDeTurnos(estado_).ativarInternetEContinuarEm(id_, mensagem.id()), "ativar a internet");
  } else if (acao == "configurar_internet") {
    abrirAjustesDoProvedor();
  } else if (acao == "edit") {
    AppState* e = &estado_;
    const std::string id = id_;
    pedirEdicaoDaMensagem(raiz_, mensagem.text(), [e, id, guarda, mensagem](std::string texto) {
      if (base::aparar(texto).empty()) return;
      base::disparar(continuarNoPrincipal(*e, id, guarda,
                                          [e, mensagem, texto] {
                                            return operacoesDeMensagem(*e).editAndResend(mensagem, texto, false);
                                          }),
                     "editar e reenviar do painel de chat");
    });
  } else if (acao == "regenerate") {
    AppState* e = &estado_;
    base::disparar(
        continuarNoPrincipal(estado_, id_, guarda, [e] { return operacoesDeMensagem(*e).regenerate(false); }),
        "regenerar do painel de chat");
  }
}

void PainelDeChat::abrirAjustesDoProvedor() {
  const ProviderProfile* p = conversa_ ? provedoresEMotores(estado_).provedorDaConversa(&*conversa_) : nullptr;
  Navegador* n = Navegador::raiz();
  if (!p || !n) return;
  AppState& estado = estado_;
  abrirTela(
      "provedor-" + p->id(),
      [&estado, id = p->id()]() -> GtkWidget* {
        for (const auto& q : provedoresEMotores(estado).providers)
          if (q.id() == id) return ProviderPage(estado, nullptr, &q);
        return nullptr;
      },
      *n, DestinoDoTrilho::ajustes);
}

void PainelDeChat::_ditou(const std::string& texto) {
  // Nothing live reaches a panel, so its base is what is typed now.
  const auto novo = vida_da_pagina::BaseDoDitado().final(entrada_.texto(), texto);
  if (!novo || !raiz_) return;
  entrada_.definirTexto(*novo);
  if (compositor_ && GTK_IS_TEXT_VIEW(compositor_->campo())) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(compositor_->campo()));
    GtkTextIter fim;
    gtk_text_buffer_get_end_iter(b, &fim);
    gtk_text_buffer_place_cursor(b, &fim);
  }
  if (compositor_) compositor_->focar();
}

void PainelDeChat::inserirNoCompositor(const std::string& texto) {
  const std::string atual = entrada_.texto();
  entrada_.definirTexto(atual.empty() ? texto : atual + "\n\n" + texto);
  if (compositor_) compositor_->focar();
}

void PainelDeChat::montarCabecalho() {
  giro_ = gtk_spinner_new();
  gtk_widget_set_name(giro_, "gerando-no-painel");
  gtk_widget_set_no_show_all(giro_, TRUE);
  menu_ = MenuDaConversa::criar({.aoCompartilhar = {},
                                 .aoAvisos = aoAvisos_,
                                 .aoAbrirEmNovaJanela = [this] {
                                   escopo_.disparar(_abrirEmNovaJanela(), "abrir o painel em outra janela");
                                 },
                                 .estado = &estado_});
  // The project and side-panel buttons, drawn again when what they show changes.
  botoes_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(botoes_, "botoes-do-painel");
  std::vector<GtkWidget*> acoes{menu_->widget(), botoes_};
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "fechar-painel", t("Fechar painel"));
  gtk::aoClicar(fechar, [this] { this->fechar(); });
  acoes.push_back(fechar);
  cabecalho_ = ConversationHeader::criar(
      {.altura = 44, .inicio = giro_, .detalhes = nullptr, .acoes = acoes, .aoTocar = [this] { abrirNoPrincipal(); }});
  gtk_box_pack_start(GTK_BOX(lugarDoCabecalho_), cabecalho_->widget(), TRUE, TRUE, 0);
  gtk_widget_show_all(cabecalho_->widget());
  mostrarBotoes();
}

void PainelDeChat::atualizar() {
  if (!raiz_) return;
  const bool gerando = motorDeTurnos(estado_).conversaGerando(id_);
  if (conversa_ && !cabecalho_) montarCabecalho();
  const bool aguardando = aguardandoLugar();
  if (cabecalho_ && conversa_) {
    cabecalho_->mostrar(*conversa_, projetosDasConversas(estado_).regrasDoProjetoAtivasEm(id_));
    menu_->mostrar(id_, false, sincronizacaoDaConta(estado_).naoLidas);
    gtk_widget_set_visible(giro_, gerando);
    if (gerando) gtk_spinner_start(GTK_SPINNER(giro_));
    else gtk_spinner_stop(GTK_SPINNER(giro_));
    agendarBotoes();
  }

  const bool temMensagens = !_naTela().empty();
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
  GtkWidget* conteudo = nullptr;
  if (painelAberto_ == "resumo") conteudo = ResumoPainel(estado_, [this] { return _naTela(); }, id_);
  else if (painelAberto_ == "tasks")
    // The live answer is among them: its task execution is current work.
    conteudo = TarefasPainel({.estado = estado_, .conversaId = id_, .mensagens = [this] {
                                std::vector<Message> r;
                                for (const Message* m : _naTela()) r.push_back(*m);
                                return std::optional(std::move(r));
                              }});
  else if (painelAberto_ == "biblioteca")
    conteudo = BibliotecaPage(estado_, id_, true);
  else if (painelAberto_ == "web") {
    // The tabs stay in the conversation's session when the panel goes.
    conteudo = NavegadorPainel(id_);
    gtk_widget_set_name(conteudo, ("web-mosaico-" + id_).c_str());
  } else if (painelAberto_ == "term") {
    conteudo = TerminalView(id_);
    gtk_widget_set_name(conteudo, ("term-mosaico-" + id_).c_str());
  }
  if (conteudo) {
    lateral_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(lateral_, "lateral-do-painel");
    gtk_box_pack_start(GTK_BOX(lateral_), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lateral_), conteudo, TRUE, TRUE, 0);
    gtk_grid_attach(GTK_GRID(linhaDoCorpo_), lateral_, 5, 0, 4, 1);
    gtk_widget_show_all(lateral_);
  }
  gtk_container_child_set(GTK_CONTAINER(linhaDoCorpo_), corpo_, "width", lateral_ ? 5 : 9, nullptr);
  if (painelAberto_ == "tasks") FalhasRecentes::instance().marcarVistas(id_);
  agendarBotoes();
}

// The buttons are drawn again after the current frame: a tap that changes
// them is still running in one of them.
void PainelDeChat::agendarBotoes() {
  if (!raiz_ || botoesPendentes_) return;
  botoesPendentes_ = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<PainelDeChat*>(d);
        p->botoesPendentes_ = 0;
        p->mostrarBotoes();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PainelDeChat::mostrarBotoes() {
  if (!raiz_ || !botoes_ || !conversa_) return;
  const bool aguardando = aguardandoLugar();
  const bool codigo = !conversa_->zu && projetosDasConversas(estado_).modoCodigoDe(&*conversa_);
  auto botoes = painel_de_chat::botoesDoCabecalho({.codigo = codigo, .aguardandoLugar = aguardando}, painelAberto_,
                                                  atividadeDaConversa(estado_, id_));
  if (botoes == botoesMostrados_ && !botoes.empty()) return;
  botoesMostrados_ = botoes;
  gtk::esvaziar(botoes_);
  for (const auto& b : botoes) {
    std::function<void()> tocar;
    if (b.acao == "projeto")
      tocar = [this] {
        if (conversa_) _abrirProjetoDesteChat(conversa_->projeto);
      };
    else
      tocar = [this, chave = b.acao] { alternarPainel(chave); };
    gtk_box_pack_start(GTK_BOX(botoes_),
                       BotaoDePainel({.icone = b.icone,
                                      .chave = b.chave,
                                      .dica = b.dica,
                                      .aberto = b.aberto,
                                      .aoTocar = std::move(tocar),
                                      .atividade = b.atividade}),
                       FALSE, FALSE, 0);
  }
  gtk_widget_show_all(botoes_);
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
  base::disparar(operacoesDaBiblioteca(estado).openConversation(id), "abrir conversa do painel de chat");
}

void PainelDeChat::_abrirProjetoDesteChat(const std::string& nome) {
  base::disparar(continuarNoPrincipal(estado_, id_, Guarda::de(estado_),
                                      [nome]() -> base::Tarefa<void> {
                                        if (!base::aparar(nome).empty()) {
                                          auto ir = Projetos::instance().irPara(nome);
                                          co_await std::move(ir);
                                        }
                                        AreaTrabalho::instance().mostrarPainelEm(Painel::projeto);
                                      }),
                 "abrir o projeto do painel de chat");
}

base::Tarefa<void> PainelDeChat::_abrirEmNovaJanela() {
  auto abrir = abrirJanelaFlutuante(id_);
  const ResultadoJanelaFlutuante r = co_await std::move(abrir);
  if (!raiz_) co_return;
  if (r == ResultadoJanelaFlutuante::abriu) {
    fechar();
    co_return;
  }
  if (auto texto = painel_de_chat::avisoDaJanelaFlutuante(r)) aviso(*texto);
}

base::Tarefa<void> PainelDeChat::_mandar(bool enfileirar) {
  if (preparando_) co_return;
  const std::string bruto = entrada_.texto();
  const std::string expandido = AtalhosDoCompositor::expandir(bruto, ComandosSalvos::instance().itens());
  const std::vector<MencaoPrompt> mencoes = entrada_.mencoes();
  if (base::aparar(expandido).empty() && anexos_.empty() && mencoes.empty()) co_return;
  std::vector<ContentPart> partes = anexos_;

  if (!mencoes.empty()) {
    preparando_ = true;
    std::string falha;
    try {
      auto preparo = partesComMencoes(estado_, conversa_, mensagens_, partes, mencoes, expandido);
      partes = co_await std::move(preparo);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = e.what();
      if (falha.empty()) falha = "?";
    }
    preparando_ = false;
    if (!raiz_) co_return;
    if (!falha.empty()) {
      aviso(std::string(t("Não consegui enviar")) + ": " + falha);
      co_return;
    }
    // The person typed while the mentions were read: nothing is sent.
    if (entrada_.texto() != bruto) co_return;
  }

  entrada_.clear();
  anexos_.clear();
  if (compositor_) compositor_->atualizar();

  // The send runs on after the panel closes; only its answer is dropped.
  base::disparar(
      [](AppState& e, std::string id, std::string bruto, std::string texto, std::vector<MencaoPrompt> mencoes,
         std::vector<ContentPart> partes, bool enf, std::shared_ptr<PainelDeChat*> vivo) -> base::Tarefa<void> {
        std::optional<ResultadoEnvio> r;
        std::string falha;
        try {
          auto pedido = motorDeTurnos(e).sendEm(id, texto, partes, {.enfileirar = enf});
          r = co_await std::move(pedido);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (const std::exception& x) {
          falha = x.what();
          if (falha.empty()) falha = "?";
        }
        PainelDeChat* p = *vivo;
        if (!p || !p->raiz_) co_return;
        if (!r) {
          p->restaurarEnvio(bruto, mencoes, partes);
          p->aviso(std::string(t("Não consegui enviar")) + ": " + falha);
        } else if (*r == ResultadoEnvio::filaCheia || *r == ResultadoEnvio::indisponivel) {
          p->restaurarEnvio(bruto, mencoes, partes);
          if (*r == ResultadoEnvio::filaCheia)
            p->aviso(std::string(t("A fila está cheia")) + " (" + std::to_string(filasDoEstado(e).filaMaxima) + ").");
          else if (auto motivo = filasDoEstado(e).indisponibilidadeDaFila(id, enf))
            p->aviso(*motivo);
        } else {
          p->escopo_.disparar(p->_recarregar(), "recarregar o painel de chat");
        }
      }(estado_, id_, bruto, expandido, mencoes, std::move(partes), enfileirar, vivo_),
      "enviar do painel de chat");
}

void PainelDeChat::restaurarEnvio(const std::string& texto, const std::vector<MencaoPrompt>& mencoes,
                                  const std::vector<ContentPart>& partes) {
  entrada_.definirTexto(texto);
  entrada_.restaurar(mencoes);
  // The attachments come back; the parts made from mentions do not.
  anexos_.clear();
  for (const auto& p : partes)
    if (p.type() != "mencao") anexos_.push_back(p);
  if (compositor_) compositor_->atualizar();
}

base::Tarefa<void> PainelDeChat::_ajustar(std::function<void(Conversation&)> mudanca) {
  if (!conversa_) co_return;
  Conversation c = *conversa_;
  const bool zu = c.zu, codigo = c.codigo;
  mudanca(c);
  // A setting of the panel never turns the conversation's modes off.
  c.zu = c.zu || zu;
  c.codigo = c.codigo || codigo;
  c.updatedAt = NucleoDoEstado::nowMs();
  conversa_ = c;
  auto gravar = nucleo(estado_).db.upsertConversation(c);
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

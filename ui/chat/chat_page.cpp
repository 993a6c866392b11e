#include "ui/chat/chat_page.hpp"

#include <gtk/gtk.h>

#include "app/chat/contexto_do_chat.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/fluxo.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/balao_de_alerta.hpp"
#include "dazudirs/telas/fonte_dos_alertas.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/no_chat.hpp"
#include "dazudirs/telas/flutuante.hpp"
#include "equipe/telas/barra_do_chat_compartilhado.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/anexos/anexos.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/bancada/bancada.hpp"
#include "ui/chat/cabecalho/chips_de_contexto.hpp"
#include "ui/chat/compositor/anexos_do_chat.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/doca_do_terminal.hpp"
#include "ui/chat/estado_vazio_do_chat.hpp"
#include "ui/chat/extras_do_chat.hpp"
#include "ui/chat/fila/painel_da_fila.hpp"
#include "ui/chat/lista_de_mensagens.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/mensagem/operacoes/operacoes_da_mensagem.hpp"
#include "ui/mensagem/operacoes/tarefa_da_mensagem.hpp"
#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "ui/modelos/aviso_do_motor.hpp"
#include "ui/moldura/barra_de_titulo/zerezi_title_bar.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"
#include "ui/settings_page/publico/settings_page.hpp"
#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/trilho/zerezi_rail.hpp"
#include "ui/update_banner/update_banner.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* botaoDoTrilho(const char* icone, const char* nome, const std::string& dica) {
  GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_tooltip_text(b, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

} // namespace

GtkWidget* ChatPage(AppState& estado, FormaDoChat forma) {
  auto* p = new PaginaDoChat(estado, forma);
  g_object_set_data_full(G_OBJECT(p->raiz_), "zerezi-pagina-do-chat", p,
                         [](gpointer d) { delete static_cast<PaginaDoChat*>(d); });
  g_signal_connect(p->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     p->encerrar();
                     ComandosDaBarraDesktop::instance().retirarLateral(p);
                     if (p->layout_) g_source_remove(p->layout_);
                     p->layout_ = 0;
                     if (p->teto_) g_source_remove(p->teto_);
                     p->teto_ = 0;
                     if (p->ouvinteDaArea_) AreaTrabalho::instance().removerOuvinte(p->ouvinteDaArea_);
                     p->ouvinteDaArea_ = 0;
                     for (auto& [id, painel] : p->paineis_) g_object_unref(painel);
                     p->paineis_.clear();
                     p->lista_ = nullptr;
                     p->compositor_ = nullptr;
                     // Work still running finds the page gone.
                     p->raiz_ = nullptr;
                   }),
                   p);
  return p->raiz_;
}

PaginaDoChat* PaginaDoChat::de(GtkWidget* pagina) {
  return pagina ? static_cast<PaginaDoChat*>(g_object_get_data(G_OBJECT(pagina), "zerezi-pagina-do-chat")) : nullptr;
}

PaginaDoChat::PaginaDoChat(AppState& estado, FormaDoChat forma)
    : estado_(estado), forma_(forma), recolhida_(nucleo(estado).store.lateralRecolhida()) {
  enviar = [this](std::optional<std::string> id, std::string texto, std::vector<ContentPart> partes,
                  bool enfileirar) -> base::Tarefa<ResultadoEnvio> {
    if (!id) return motorDeTurnos(estado_).send(std::move(texto), std::move(partes),
                                 {.enfileirar = enfileirar, .aguardarConclusao = false});
    return motorDeTurnos(estado_).sendEm(std::move(*id), std::move(texto), std::move(partes),
                          {.enfileirar = enfileirar, .aguardarConclusao = false});
  };
  abrirAjustes = [this] {
    if (Navegador* n = Navegador::raiz())
      abrirTela("ajustes", [this] { return SettingsPage(estado_, "conta"); }, *n, DestinoDoTrilho::ajustes);
  };
  montar();
  atualizar();
  aplicarLayout();
  iniciar();
  if (forma_ == FormaDoChat::principal)
    ComandosDaBarraDesktop::instance().registrarLateral(this, [this] { _alternarLateral(); });
}

PaginaDoChat::~PaginaDoChat() {
  encerrar();
  if (ouvinteDaArea_) AreaTrabalho::instance().removerOuvinte(ouvinteDaArea_);
  if (layout_) g_source_remove(layout_);
  if (teto_) g_source_remove(teto_);
}

// The slide-in conversation panel over the page (narrow mode, main window),
// over a backdrop that closes it when clicked.
void PaginaDoChat::montarPainel() {
  fundoDoPainel_ = gtk_event_box_new();
  gtk_widget_set_name(fundoDoPainel_, "fundo-do-painel");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(fundoDoPainel_), FALSE);
  g_signal_connect(fundoDoPainel_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     static_cast<PaginaDoChat*>(d)->abrirPainel(false);
                     return TRUE;
                   }),
                   this);
  gtk_overlay_add_overlay(GTK_OVERLAY(raiz_), fundoDoPainel_);
  g_signal_connect(raiz_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     if (e->keyval != GDK_KEY_Escape || !gtk_revealer_get_reveal_child(GTK_REVEALER(p->painel_)))
                       return FALSE;
                     p->abrirPainel(false);
                     return TRUE;
                   }),
                   this);
  painel_ = gtk_revealer_new();
  gtk_widget_set_name(painel_, "painel-de-conversas");
  gtk_revealer_set_transition_type(GTK_REVEALER(painel_), GTK_REVEALER_TRANSITION_TYPE_SLIDE_RIGHT);
  gtk_widget_set_halign(painel_, GTK_ALIGN_START);
  gtk_widget_set_valign(painel_, GTK_ALIGN_FILL);
  lugarDoPainel_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(lugarDoPainel_, chat_page::kLarguraDaColuna, -1);
  gtk_style_context_add_class(gtk_widget_get_style_context(lugarDoPainel_), "background");
  gtk_container_add(GTK_CONTAINER(painel_), lugarDoPainel_);
  gtk_overlay_add_overlay(GTK_OVERLAY(raiz_), painel_);
}

// Under the messages: the unavailability notice, the queue panel and the compose box.
void PaginaDoChat::montarComposicao(GtkWidget* chat) {
  composicao_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(composicao_, "area-de-composicao");
  gtk_container_set_border_width(GTK_CONTAINER(composicao_), 8);
  aviso_ = ChatIndisponivel::criar(estado_, [this] {
    if (abrirAjustes) abrirAjustes();
  });
  gtk_box_pack_start(GTK_BOX(composicao_), aviso_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(composicao_), PainelDaFilaDaConversa(estado_, [this]() -> std::optional<std::string> {
                       if (!nucleo(estado_).current) return std::nullopt;
                       return nucleo(estado_).current->id();
                     }),
                     FALSE, FALSE, 0);
  // A conversation shared with a team: who types, this person's turn, the reply target.
  gtk_box_pack_start(GTK_BOX(composicao_), BarraDoChatCompartilhado(estado_), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(composicao_),
                     objetivoDaConversa(
                         estado_,
                         [this]() -> std::optional<std::string> {
                           if (!nucleo(estado_).current) return std::nullopt;
                           return nucleo(estado_).current->id();
                         },
                         [] { AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas); }),
                     FALSE, FALSE, 0);
  compositor_ = CompositorDaConversa::criar(CamposDoCompositor{
      .app = estado_,
      .entrada = entrada_,
      .anexos = anexos_,
      .aoEnviar = [this] { escopo_.disparar(_send(false), "enviar do chat"); },
      .aoEnfileirar = [this] { escopo_.disparar(_send(true), "enfileirar do chat"); },
      .aoAnexarArquivos = [this] { anexarArquivosNaPagina(*this); },
      .aoTirarFoto = [this] { tirarFotoNaPagina(*this); },
      .aoDitar = [this](const std::string& texto) { _ditou(texto); },
      .alvoDoDitado = this,
      .aoAvisar = [this](const std::string& texto, bool erro) { _aviso(texto, erro); },
      .aoReceberArquivos = {},
      .aoRemoverAnexo =
          [this](std::size_t i) {
            if (i >= anexos_.size()) return;
            anexos_.erase(anexos_.begin() + static_cast<std::ptrdiff_t>(i));
            if (compositor_) compositor_->atualizar();
          },
  });
  GtkWidget* entradaDesktop = EntradaDesktop(CamposDaEntradaDesktop{
      .foco = compositor_->campo(),
      .child = compositor_->widget(),
      .prepararAnexos = [this](std::vector<ArquivoDeEntrada> arquivos) {
        return receberArquivosNaPagina(*this, std::move(arquivos));
      },
      .habilitado = [this] { return !ocupada_; },
      .aoColarTexto = {},
      .identidade =
          [this] {
            return std::to_string(nucleo(estado_).store.geracaoDaConta()) + "|" + (nucleo(estado_).current ? nucleo(estado_).current->id() : "");
          },
  });
  gtk_box_pack_start(GTK_BOX(composicao_), entradaDesktop, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(chat), composicao_, FALSE, FALSE, 0);
}

// The message list and the empty state, with the chat invitations and the report button over the list.
void PaginaDoChat::montarAreaDoChat(GtkWidget* chat) {
  areaDoChat_ = gtk_stack_new();
  gtk_widget_set_name(areaDoChat_, "area_do_chat");
  gtk_widget_set_vexpand(areaDoChat_, TRUE);
  ListaDeMensagens::Fonte fonte{
      .visiveis = [this] { return visiveis(); },
      .transmitindoId = [this] { return transmitindoId(); },
      .compartilhada = [this] {
        return operacoesDaBiblioteca(estado_).ehCompartilhada(nucleo(estado_).current ? std::optional<std::string>(nucleo(estado_).current->id()) : std::nullopt);
      },
      .aoAgir = [this](const Message& m, const std::string& acao) { _acaoDaMensagem(m, acao); }};
  lista_ = ListaDeMensagens::criar(estado_, std::move(fonte));
  gtk_stack_add_named(GTK_STACK(areaDoChat_), lista_->widget(), "lista");

  vazioDoChat_ = EstadoVazioDoChat::criar(CamposDoVazio{
      .app = estado_,
      .aoSugerir = [this](const std::string& texto) { _sugerir(texto); },
      .temProvedor = [this] { return provedoresEMotores(estado_).configured(); },
      .aoAbrirAjustes =
          [this] {
            if (abrirAjustes) abrirAjustes();
          },
      .aoEscolherPasta = [this](GtkWidget* origem) { _escolherPasta(origem); },
  });
  gtk_stack_add_named(GTK_STACK(areaDoChat_), vazioDoChat_->widget(), "vazio");
  gtk_stack_add_named(GTK_STACK(areaDoChat_), BoasVindasNoChat(estado_, [this](const std::string& texto) { _sugerir(texto); }),
                      "dazudir");
  // An opened companion brings its conversation over any screen of the layout area.
  dazudir_page::ouvir(areaDoChat_, dazudir_page::pedidoDeAbrirDazudir(), [] { TelasNoLayout::fechar(); });
  // Over the message list: the chats the AI invites to, and the report button.
  convites_ = ConvitesDeChat::criar(
      [this]() -> std::optional<std::string> {
        if (!nucleo(estado_).current) return std::nullopt;
        return nucleo(estado_).current->id();
      },
      [this](const SugestaoDeChat& s) { escopo_.disparar(_abrirConviteDeChat(s), "abrir um convite de chat"); });
  gtk_overlay_add_overlay(GTK_OVERLAY(lista_->widget()), convites_->widget());
  {
    GtkWidget* relato = BotaoDeRelato();
    lista_->adicionarBotaoFlutuante(relato);
    gtk_widget_show(relato);
  }
  // The workbench: the dock under the chat only, the side panel beside both.
  GtkWidget* bancada = Bancada(estado_, DocaDoTerminal(estado_, areaDoChat_), [this] {
    if (abrirAjustes) abrirAjustes();
  });
  gtk_box_pack_start(GTK_BOX(chat), bancada, TRUE, TRUE, 0);
}

// The app rail with the screens this window has.
void PaginaDoChat::montarTrilho() {
  CamposDoTrilho rail;
  rail.destinoAtual = DestinoDoTrilho::inicio;
  rail.aoInicio = [] { TelasNoLayout::fechar(); };
  rail.aoAjustes = [this] {
    if (abrirAjustes) abrirAjustes();
  };
  if (PaginasDosAjustes::tem("perfil"))
    rail.aoPerfil = [this] {
      if (Navegador* n = Navegador::raiz())
        abrirTela("perfil", [this] { return PaginasDosAjustes::criar("perfil", estado_, false); }, *n,
                  DestinoDoTrilho::ajustes);
    };
  if (PaginasDosAjustes::tem("ssh"))
    rail.aoConexoes = [this] {
      if (Navegador* n = Navegador::raiz())
        abrirTela("conexoes", [this] { return PaginasDosAjustes::criar("ssh", estado_, false); }, *n,
                  DestinoDoTrilho::conexoes);
    };
  if (PaginasDosAjustes::tem("biblioteca"))
    rail.aoBiblioteca = [this] {
      if (Navegador* n = Navegador::raiz())
        abrirTela("biblioteca", [this] { return PaginasDosAjustes::criar("biblioteca", estado_, false); }, *n,
                  DestinoDoTrilho::biblioteca);
    };
  if (PaginasDosAjustes::tem("personalizar"))
    rail.aoPersonalizar = [this] {
      if (Navegador* n = Navegador::raiz())
        abrirTela("personalizar", [this] { return PaginasDosAjustes::criar("personalizar", estado_, false); }, *n,
                  DestinoDoTrilho::personalizar);
    };
  if (PaginasDosAjustes::tem("ia-local"))
    rail.aoIaLocal = [this] {
      if (Navegador* n = Navegador::raiz())
        abrirTela("ia-local", [this] { return PaginasDosAjustes::criar("ia-local", estado_, false); }, *n,
                  DestinoDoTrilho::iaLocal);
    };
  rail.aoMensagens = [this] {
    if (Navegador* n = Navegador::raiz())
      abrirTela("mensagens", [this] { return MensagensPage(estado_); }, *n, DestinoDoTrilho::mensagens);
  };
  // Follow-up of the long missions, in the layout area over the chat.
  rail.aoTarefas = [this] {
    if (Navegador* n = Navegador::raiz())
      abrirTela("tarefas-longas", [this] { return tarefasLongasPage(estado_, true); }, *n, DestinoDoTrilho::tarefas);
  };
  rail.aoUso = [this] {
    if (Navegador* n = Navegador::raiz())
      abrirTela("ajustes-uso", [this] { return UsoPage::criar(estado_); }, *n, DestinoDoTrilho::ajustes);
  };
  trilho_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(trilho_, "trilho-do-app");
  ZereziRail* r = ZereziRail::criar(estado_, std::move(rail));
  gtk_box_pack_start(GTK_BOX(trilho_), r->widget(), TRUE, TRUE, 0);
  // The rail highlights the destination of the screen open in the layout area.
  auto* ouvinte = new base::Ouvivel::Id(TelasNoLayout::instance().adicionarOuvinte([r] {
    const auto& atual = TelasNoLayout::instance().atual();
    r->definirDestino(atual ? atual->destino : std::optional<DestinoDoTrilho>(DestinoDoTrilho::inicio));
  }));
  g_signal_connect(r->widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* id = static_cast<base::Ouvivel::Id*>(d);
                     TelasNoLayout::instance().removerOuvinte(*id);
                     delete id;
                   }),
                   ouvinte);
}

void PaginaDoChat::montar() {
  const bool flutuante = forma_ == FormaDoChat::flutuante;
  raiz_ = gtk_overlay_new();
  gtk_widget_set_name(raiz_, flutuante ? "chat_page_flutuante" : "chat_page");
  GtkWidget* base = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  fundo_ = base;
  // The floating mascot lies over all of it, its eyes on the pointer.
  GtkWidget* conteudo = flutuante ? base : MascoteFlutuante(estado_, base, [this]() -> std::optional<std::string> {
    if (!nucleo(estado_).current) return std::nullopt;
    auto d = DazudirsEstado::instance().daConversa(nucleo(estado_).current->id());
    return d ? std::optional<std::string>(d->id) : std::nullopt;
  }, [this](const Dazudir& d) { return BalaoDeAlertaDaDazudir(estado_, d); });
  // The main page's content is where the companions' alerts are evaluated.
  gtk_container_add(GTK_CONTAINER(raiz_), flutuante ? conteudo : FonteDosAlertasDaDazudir(estado_, conteudo));
  // The page's background takes a light tint of its mode.
  {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".tinta-zu { background-color: alpha(#16A34A, 0.05); }\n"
                                    ".tinta-codigo { background-color: alpha(#2563EB, 0.05); }\n",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(base), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }


  // Top bar, in the narrow mode only.
  barraDoTopo_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barraDoTopo_, "barra-do-topo");
  gtk_container_set_border_width(GTK_CONTAINER(barraDoTopo_), 4);
  if (!flutuante) {
    GtkWidget* abrir = botaoDoTrilho("open-menu-symbolic", "abrir-conversas", t("Conversas"));
    gtk::aoClicar(abrir, [this] { abrirPainel(!gtk_revealer_get_reveal_child(GTK_REVEALER(painel_))); });
    gtk_box_pack_start(GTK_BOX(barraDoTopo_), abrir, FALSE, FALSE, 0);
  }
  iconeDoTopo_ = gtk_image_new_from_icon_name("chat-message-new-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(iconeDoTopo_, "icone-do-topo");
  gtk_box_pack_start(GTK_BOX(barraDoTopo_), iconeDoTopo_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barraDoTopo_), DetalhesDaConversaAtual(estado_, false), FALSE, FALSE, 0);
  {
    // The title block yields its width to the actions.
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_valign(bloco, GTK_ALIGN_CENTER);
    tituloCurto_ = gtk_label_new("");
    gtk_widget_set_name(tituloCurto_, "titulo-curto");
    gtk_label_set_ellipsize(GTK_LABEL(tituloCurto_), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(tituloCurto_), TRUE);
    gtk_label_set_xalign(GTK_LABEL(tituloCurto_), 0);
    regrasDoTopo_ = gtk_label_new(t("Regras do projeto ativas"));
    gtk_widget_set_name(regrasDoTopo_, "regras-do-topo");
    gtk_style_context_add_class(gtk_widget_get_style_context(regrasDoTopo_), "dim-label");
    gtk_label_set_xalign(GTK_LABEL(regrasDoTopo_), 0);
    gtk_box_pack_start(GTK_BOX(bloco), tituloCurto_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), regrasDoTopo_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(barraDoTopo_), bloco, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(base), barraDoTopo_, FALSE, FALSE, 0);

  // The rail, then the columns the layout area's screens lie over.
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(base), fila, TRUE, TRUE, 0);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);

  montarTrilho();
  gtk_box_pack_start(GTK_BOX(fila), trilho_, FALSE, FALSE, 0);
  divisorDoTrilho_ = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_box_pack_start(GTK_BOX(fila), divisorDoTrilho_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), flutuante ? corpo : HospedeDasTelas(corpo), TRUE, TRUE, 0);

  // The fixed conversation column.
  coluna_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(coluna_, "coluna-de-conversas");
  gtk_widget_set_size_request(coluna_, chat_page::kLarguraDaColuna, -1);
  // The sidebar's own header has the hide button.
  lugarDaColuna_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna_), lugarDaColuna_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), coluna_, FALSE, FALSE, 0);
  divisorDaColuna_ = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_box_pack_start(GTK_BOX(corpo), divisorDaColuna_, FALSE, FALSE, 0);

  // The chat column; the header and the mosaic around it.
  GtkWidget* chat = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(chat, "coluna-do-chat");
  colunaDoChat_ = chat;
  montarCabecalho();
  montarMosaico(corpo);

  gtk_box_pack_start(GTK_BOX(chat), ChipsDeContexto(estado_), FALSE, FALSE, 0);
  if (!flutuante) gtk_box_pack_start(GTK_BOX(chat), UpdateBanner(), FALSE, FALSE, 0);

  lugarDoAviso_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(chat), lugarDoAviso_, FALSE, FALSE, 0);

  montarAreaDoChat(chat);

  montarComposicao(chat);

  montarPainel();

  if (!flutuante) {
    // One sidebar: the fixed panel beside the rail, or the drawer of a
    // narrow window, which closes after a choice.
    OpcoesDaLateral opcoes;
    opcoes.aoEscolher = [this] {
      if (modo_ == ModoLateral::oculta) abrirPainel(false);
    };
    opcoes.aoOcultar = [this] { _alternarLateral(); };
    barraLateral_ = BarraLateral::criar(estado_, std::move(opcoes));
    gtk_box_pack_start(GTK_BOX(lugarDaColuna_), barraLateral_, TRUE, TRUE, 0);
  }

  g_signal_connect(raiz_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     static_cast<PaginaDoChat*>(d)->aoRedimensionar();
                   }),
                   this);
  gtk_widget_show_all(raiz_);
  gtk_widget_set_no_show_all(barraDoTopo_, TRUE);
  gtk_widget_set_no_show_all(trilho_, TRUE);
  gtk_widget_set_no_show_all(coluna_, TRUE);
  gtk_widget_set_no_show_all(cabecalho_, TRUE);
  gtk_widget_set_no_show_all(regrasDoTopo_, TRUE);
  gtk_widget_hide(regrasDoTopo_);
  gtk_widget_set_no_show_all(contadorDaFila_, TRUE);
  gtk_widget_hide(contadorDaFila_);
  gtk_widget_set_no_show_all(dicaDeSoltar_, TRUE);
  gtk_widget_hide(dicaDeSoltar_);
  gtk_widget_set_no_show_all(mostrarConversas_, TRUE);
  gtk_widget_set_no_show_all(painel_, TRUE);
  gtk_widget_set_no_show_all(fundoDoPainel_, TRUE);
  gtk_widget_hide(fundoDoPainel_);
  gtk_widget_set_no_show_all(composicao_, TRUE);
}

void PaginaDoChat::aoRedimensionar() {
  GtkWidget* topo = gtk_widget_get_toplevel(raiz_);
  const int largura = gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo)
                                                   : gtk_widget_get_allocated_width(raiz_);
  if (largura == larguraVista_ || layout_) return;
  larguraVista_ = largura;
  // Never change what is shown inside a layout pass.
  layout_ = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<PaginaDoChat*>(d);
        p->layout_ = 0;
        p->aplicarLayout();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PaginaDoChat::aplicarLayout() {
  const bool flutuante = forma_ == FormaDoChat::flutuante;
  GtkWidget* topo = gtk_widget_get_toplevel(raiz_);
  int largura = gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo) : 0;
  if (largura <= 1) largura = 1280; // before the first layout: the main window's size
  larguraVista_ = largura;
  modo_ = chat_page::modoLateral({.flutuante = flutuante, .recolhida = recolhida_}, largura);
  if (!flutuante) TelasNoLayout::instance().definirHospedaTelas(chat_page::hospedaTelas(flutuante, modo_, largura));
  const bool oculta = modo_ == ModoLateral::oculta;
  gtk_widget_set_visible(barraDoTopo_, oculta);
  gtk_widget_set_visible(trilho_, !oculta);
  gtk_widget_set_visible(divisorDoTrilho_, !oculta);
  gtk_widget_set_visible(coluna_, modo_ == ModoLateral::fixa);
  gtk_widget_set_visible(divisorDaColuna_, modo_ == ModoLateral::fixa);
  gtk_widget_set_visible(cabecalho_, !oculta);
  gtk_widget_set_visible(mostrarConversas_, modo_ == ModoLateral::recolhida);
  // One set of header actions, at the end of whichever bar this mode shows.
  GtkWidget* barraDasAcoes = oculta ? barraDoTopo_ : cabecalho_;
  if (gtk_widget_get_parent(acoes_) != barraDasAcoes) {
    g_object_ref(acoes_);
    if (GtkWidget* pai = gtk_widget_get_parent(acoes_)) gtk_container_remove(GTK_CONTAINER(pai), acoes_);
    gtk_box_pack_end(GTK_BOX(barraDasAcoes), acoes_, FALSE, FALSE, 0);
    g_object_unref(acoes_);
  }
  atualizarMosaico();
  // One conversation list, moved to where this mode shows it.
  if (barraLateral_) {
    BarraLateral::de(barraLateral_)->definirFixa(!oculta);
    if (oculta) {
      gtk::mudarDeLugar(barraLateral_, lugarDoPainel_);
      gtk_widget_show(painel_);
    } else {
      gtk::mudarDeLugar(barraLateral_, lugarDaColuna_);
      abrirPainel(false);
      gtk_widget_hide(painel_);
    }
  } else {
    gtk_widget_hide(painel_);
  }
}

void PaginaDoChat::abrirPainel(bool abrir) {
  if (!barraLateral_) abrir = false;
  gtk_revealer_set_reveal_child(GTK_REVEALER(painel_), abrir);
  gtk_widget_set_visible(fundoDoPainel_, abrir);
}

void PaginaDoChat::_alternarLateral() {
  recolhida_ = !recolhida_;
  aplicarLayout();
  escopo_.disparar(nucleo(estado_).store.setLateralRecolhida(recolhida_), "guardar lateral recolhida");
}

std::vector<const Message*> PaginaDoChat::visiveis() const {
  std::vector<const Message*> r;
  if (!nucleo(estado_).current) return r;
  const std::string id = nucleo(estado_).current->id();
  const bool compartilhada = operacoesDaBiblioteca(estado_).ehCompartilhada(id);
  r.reserve(nucleo(estado_).messages.size() + 1);
  for (const auto& m : nucleo(estado_).messages)
    if (compartilhada || !m.naFila()) r.push_back(&m);
  // The live answer in its session replaces its stored copy, or joins the end.
  // Also while the turn finishes, until the stored copy takes over.
  if (const Message* viva = motorDeTurnos(estado_).respostaVivaDe(id)) {
    bool trocada = false;
    for (auto& p : r) {
      if (p->id() == viva->id()) {
        p = viva;
        trocada = true;
      }
    }
    if (!trocada) r.push_back(viva);
  }
  return r;
}

std::optional<std::string> PaginaDoChat::transmitindoId() const {
  if (!nucleo(estado_).current) return std::nullopt;
  if (const Message* viva = motorDeTurnos(estado_).respostaVivaDe(nucleo(estado_).current->id())) return viva->id();
  return std::nullopt;
}

void PaginaDoChat::atualizar() {
  const std::optional<std::string> aberta =
      nucleo(estado_).current ? std::optional<std::string>(nucleo(estado_).current->id()) : std::nullopt;
  if (primeiraVez_ || aberta != conversaMostrada_) {
    const bool primeira = primeiraVez_;
    primeiraVez_ = false;
    conversaMostrada_ = aberta;
    if (lista_) lista_->recomecar();
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lugarDoAviso_));
    for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(filhos);
    gtk_box_pack_start(GTK_BOX(lugarDoAviso_), AvisoDoMotorDaConversa(estado_, aberta), FALSE, FALSE, 0);
    // A conversation chosen in the list: the chat shows it, over any screen
    // of the layout area and with the slide-in panel closed.
    if (!primeira) TelasNoLayout::fechar();
    abrirPainel(false);
  }
  acertarTinta();

  atualizarCabecalho();
  atualizarMosaico();

  const bool temMensagens = !visiveis().empty();
  if (lista_) {
    if (temMensagens) lista_->atualizar();
    gtk_stack_set_visible_child_name(GTK_STACK(areaDoChat_), temMensagens                        ? "lista"
                                                             : mostraBoasVindasDaDazudir(estado_) ? "dazudir"
                                                                                                  : "vazio");
  }
  if (vazioDoChat_ && !temMensagens) vazioDoChat_->atualizar();
  if (convites_) convites_->atualizar();

  // No compose box while the person must still choose a mode or a code
  // conversation waits for its folder.
  const Conversation* c = nucleo(estado_).current ? &*nucleo(estado_).current : nullptr;
  const bool aguardandoLugar =
      aguardandoLugarDoCodigo({.zu = modosDaConversa(estado_).zu(), .codigo = c && c->codigo}, c ? c->projeto : std::string(),
                              nucleo(estado_).messages.empty());
  const bool comCompositor = !modosDaConversa(estado_).precisaEscolherModo() && !aguardandoLugar;
  const bool apareceu = comCompositor && !gtk_widget_get_visible(composicao_);
  gtk_widget_set_visible(composicao_, comCompositor);
  // The box that appears once the mode or the folder is chosen takes the
  // keyboard: the card that had it is gone, and the next words go there.
  if (apareceu && compositor_) compositor_->focar();

  if (aviso_) aviso_->atualizar();
  if (compositor_) compositor_->atualizar();
}

void PaginaDoChat::acertarTinta() {
  const Conversation* c = nucleo(estado_).current ? &*nucleo(estado_).current : nullptr;
  const auto tinta = chat_page::tintaDoModo({.zu = modosDaConversa(estado_).zu(), .codigo = c && c->codigo});
  const char* classe = !tinta ? "" : *tinta == 0xFF16A34Au ? "tinta-zu" : "tinta-codigo";
  if (tinta_ == classe) return;
  GtkStyleContext* ec = gtk_widget_get_style_context(fundo_);
  if (!tinta_.empty()) gtk_style_context_remove_class(ec, tinta_.c_str());
  tinta_ = classe;
  if (!tinta_.empty()) gtk_style_context_add_class(ec, tinta_.c_str());
}

void PaginaDoChat::_aviso(const std::string& texto, bool erro) {
  if (!raiz_) return;
  AvisoNoTopo aviso;
  aviso.texto = texto;
  GtkWidget* w = avisarNoTopo(raiz_, std::move(aviso));
  if (w && erro) gtk_style_context_add_class(gtk_widget_get_style_context(w), "erro");
}

void PaginaDoChat::inserirNoCompositor(const std::string& texto) {
  const std::string atual = entrada_.texto();
  entrada_.definirTexto(atual.empty() ? texto : atual + "\n\n" + texto);
  if (compositor_) compositor_->focar();
}

namespace chat_page_detalhe {

// The reviewed task goes into the compose box of the conversation it came from.
base::Tarefa<void> prepararTarefa(PaginaDoChat* pagina, GtkWidget* raiz, Message mensagem) {
  const auto guarda = GuardaDasFixadas::de(nucleo(pagina->estado()).store);
  auto dialogo = prepararTarefaDaMensagem(raiz, mensagem);
  const auto texto = co_await std::move(dialogo);
  const auto& aberta = nucleo(pagina->estado()).current;
  if (texto && guarda.vale() && aberta && aberta->id() == mensagem.conversationId) pagina->inserirNoCompositor(*texto);
}

} // namespace chat_page_detalhe

void PaginaDoChat::_acaoDaMensagem(const Message& mensagem, const std::string& acao) {
  // Only for the open conversation's messages.
  if (!nucleo(estado_).current || nucleo(estado_).current->id() != mensagem.conversationId) return;
  if (acao == "citar") {
    inserirNoCompositor(citacaoDaMensagem(mensagem));
  } else if (acao == "criar_tarefa") {
    escopo_.disparar(chat_page_detalhe::prepararTarefa(this, raiz_, mensagem), "criar tarefa da mensagem");
  } else if (acao == "ativar_internet") {
    base::disparar(motorDeTurnos(estado_).ativarInternetEContinuarEm(mensagem.conversationId, mensagem.id()),
                   "ativar a internet");
  } else if (acao == "configurar_internet") {
    if (abrirAjustes) abrirAjustes();
  } else if (acao == "responder_compartilhado") {
    if (compositor_) compositor_->focar();
  } else if (ehOperacaoDaMensagem(acao)) {
    operarMensagem(estado_, {.tela = raiz_, .seguir = [this] { if (lista_) lista_->seguir(); }}, mensagem, acao);
  }
}

} // namespace zerezi

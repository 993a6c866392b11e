#include "ui/chat/estado_vazio_do_chat.hpp"

#include <gtk/gtk.h>

#include "app/chat/contexto_do_chat.hpp"
#include "app/chat/estado_vazio.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/mcp/mcp_conversa.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

using namespace estado_vazio;

namespace {

constexpr int kLarguraLarga = 900;

void instalarEstiloDoEstadoVazio() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(".zerezi-escolha { border-radius: 14px; padding: 14px; }\n"
                           ".zerezi-escolha-icone { border-radius: 10px; min-width: 38px; min-height: 38px; }\n"
                           ".zerezi-sugestao { border-radius: 999px; padding: 6px 12px; }\n"
                           ".zerezi-sugestao label { font-weight: 600; font-size: 12.5px; }\n"
                           ".zerezi-estado-info { border-radius: 14px; padding: 13px;"
                           " background-color: alpha(#2563EB, 0.075); border: 1px solid alpha(#2563EB, 0.22); }\n");
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  return l;
}

} // namespace

EstadoVazioDoChat* EstadoVazioDoChat::criar(CamposDoVazio campos) {
  auto* e = new EstadoVazioDoChat(std::move(campos));
  g_object_set_data_full(G_OBJECT(e->raiz_), "zerezi-estado-vazio", e,
                         [](gpointer p) { delete static_cast<EstadoVazioDoChat*>(p); });
  g_signal_connect(e->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoVazioDoChat*>(d);
                     *e->vivo_ = false;
                     if (e->refazer_) g_source_remove(e->refazer_);
                     e->refazer_ = 0;
                   }),
                   e);
  return e;
}

EstadoVazioDoChat* EstadoVazioDoChat::de(GtkWidget* widget) {
  return widget ? static_cast<EstadoVazioDoChat*>(g_object_get_data(G_OBJECT(widget), "zerezi-estado-vazio")) : nullptr;
}

EstadoVazioDoChat::EstadoVazioDoChat(CamposDoVazio campos) : campos_(std::move(campos)) {
  instalarEstiloDoEstadoVazio();
  montar();
  atualizar();
}

EstadoVazioDoChat::~EstadoVazioDoChat() {
  *vivo_ = false;
  if (refazer_) g_source_remove(refazer_);
}

void EstadoVazioDoChat::montar() {
  raiz_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(raiz_, "zerezi-empty-scroll");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(raiz_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(raiz_, TRUE);

  conteudo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_name(conteudo_, "zerezi-empty-content");
  gtk_widget_set_valign(conteudo_, GTK_ALIGN_CENTER);
  titulo_ = rotulo("", "zerezi-empty-titulo");
  convite_ = rotulo("", "zerezi-empty-convite");
  gtk_style_context_add_class(gtk_widget_get_style_context(convite_), "dim-label");
  acao_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(acao_, "zerezi-empty-acao");
  gtk_box_pack_start(GTK_BOX(conteudo_), titulo_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo_), convite_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo_), acao_, FALSE, FALSE, 6);

  GtkWidget* miolo = Miolo(conteudo_, kLarguraMaximaDoConteudo);
  gtk_widget_set_valign(miolo, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(raiz_), miolo);
  g_signal_connect_after(conteudo_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                           static_cast<EstadoVazioDoChat*>(d)->aoAlocar();
                         }),
                         this);
  gtk_widget_show_all(raiz_);
}

bool EstadoVazioDoChat::janelaLarga() const {
  GtkWidget* topo = gtk_widget_get_toplevel(raiz_);
  return gtk_widget_is_toplevel(topo) && gtk_widget_get_allocated_width(topo) >= kLarguraLarga;
}

void EstadoVazioDoChat::aoAlocar() {
  // Width classes change what is drawn: never inside the layout pass.
  if (refazer_) return;
  const bool larga = janelaLarga();
  const auto nova = disposicaoDaBifurcacao(gtk_widget_get_allocated_width(conteudo_), 0);
  const bool forkMudou = acaoMostrada_ == AcaoDoVazio::bifurcacao && disposicao_ != nova;
  if (larga == largaMostrada_ && !forkMudou) return;
  refazer_ = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* e = static_cast<EstadoVazioDoChat*>(d);
        e->refazer_ = 0;
        e->assinaturaDaAcao_.clear();
        e->atualizar();
        return G_SOURCE_REMOVE;
      },
      this);
}

void EstadoVazioDoChat::atualizar() {
  AppState& app = campos_.app;
  const bool temProvedor = campos_.temProvedor ? campos_.temProvedor() : provedoresEMotores(app).configured();
  const bool escolher = modosDaConversa(app).precisaEscolherModo();
  const Conversation* c = nucleo(app).current ? &*nucleo(app).current : nullptr;
  const ContextoVisual contexto = contextoVisual({.zu = modosDaConversa(app).zu(), .codigo = projetosDasConversas(app).modoCodigo()});
  const std::string nome = primeiroNome(sincronizacaoDaConta(app).conta ? std::optional<std::string>(sincronizacaoDaConta(app).conta->nome) : std::nullopt);
  const bool larga = janelaLarga();
  largaMostrada_ = larga;

  // Title.
  std::string marcacao;
  if (escolher) {
    char* m = g_markup_printf_escaped("<span size='x-large'><span weight='heavy'>Zerezi</span>%s%s</span>",
                                      nome.empty() ? "" : ", ", nome.c_str());
    marcacao = m;
    g_free(m);
  } else {
    char* antes = g_markup_escape_text(t("Você está em"), -1);
    char* depois = g_markup_escape_text(nome.c_str(), -1);
    marcacao = std::string("<span size='large'>") + antes + "</span> " +
               marcacaoDoRotuloZerezi(contexto, 17, gtk::textoClaro(titulo_)) +
               (nome.empty() ? "" : std::string(" <span size='large'>· ") + depois + "</span>");
    g_free(antes);
    g_free(depois);
  }
  // Set only when changed: the state notifies many times while an answer streams.
  if (marcacao != marcacaoDoTitulo_) {
    marcacaoDoTitulo_ = marcacao;
    gtk_label_set_markup(GTK_LABEL(titulo_), marcacao.c_str());
  }

  // Invitation line.
  char* linha = g_markup_printf_escaped("<span weight='600' size='%d'>%s</span>",
                                        tamanhoDoConvite(larga) * PANGO_SCALE * 3 / 4,
                                        convite({.temProvedor = temProvedor, .precisaEscolherModo = escolher},
                                                contexto).c_str());
  if (marcacaoDoConvite_ != linha) {
    marcacaoDoConvite_ = linha;
    gtk_label_set_markup(GTK_LABEL(convite_), linha);
  }
  g_free(linha);

  const Margens m = margens(larga);
  gtk_widget_set_margin_start(conteudo_, m.lados);
  gtk_widget_set_margin_end(conteudo_, m.lados);
  gtk_widget_set_margin_top(conteudo_, m.topoEBase);
  gtk_widget_set_margin_bottom(conteudo_, m.topoEBase);

  const bool aguardando = aguardandoLugarDoCodigo({.zu = modosDaConversa(app).zu(), .codigo = c && c->codigo},
                                                  c ? c->projeto : std::string(),
                                                  nucleo(app).messages.empty());
  const AcaoDoVazio acao = acaoDoVazio({.temProvedor = temProvedor, .precisaEscolherModo = escolher,
                                        .aguardandoLugar = aguardando});
  // Rebuilt only when what it shows changed, so a click in progress keeps its button.
  std::string assinatura = std::to_string(static_cast<int>(acao)) + "|" + std::to_string(static_cast<int>(contexto));
  if (acao == AcaoDoVazio::bifurcacao)
    assinatura +=
        "|" + std::to_string(modosDaConversa(app).podeZu()) + std::to_string(motorDeTurnos(app).temMcpParaEscolher());
  if (assinatura == assinaturaDaAcao_) return;
  assinaturaDaAcao_ = assinatura;
  montarAcao(acao);
}

void EstadoVazioDoChat::montarAcao(AcaoDoVazio acao) {
  gtk::esvaziar(acao_);
  acaoMostrada_ = acao;
  disposicao_.reset();
  switch (acao) {
  case AcaoDoVazio::adicionarChave: {
    GtkWidget* b = gtk_button_new_with_label(t("Adicionar chave de API"));
    gtk_widget_set_name(b, "adicionar-chave-de-api");
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("dialog-password-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
    gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, [this] {
      if (campos_.aoAbrirAjustes) campos_.aoAbrirAjustes();
    });
    gtk_box_pack_start(GTK_BOX(acao_), b, FALSE, FALSE, 0);
    break;
  }
  case AcaoDoVazio::bifurcacao: montarBifurcacao(); break;
  case AcaoDoVazio::escolherPasta: {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 11);
    gtk_widget_set_name(cartao, "estado-da-superficie");
    gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "zerezi-estado-info");
    gtk_widget_set_halign(cartao, GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(cartao, -1, -1);
    GtkWidget* icone = gtk_image_new_from_icon_name("folder-new-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_valign(icone, GTK_ALIGN_START);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    GtkWidget* titulo = gtk_label_new(nullptr);
    char* m = g_markup_printf_escaped("<b>%s</b>", t("Escolha a pasta do projeto."));
    gtk_label_set_markup(GTK_LABEL(titulo), m);
    g_free(m);
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    GtkWidget* texto = gtk_label_new(t("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma "
                                       "pasta deste aparelho, de um servidor por SSH ou de outro aparelho seu."));
    gtk_label_set_xalign(GTK_LABEL(texto), 0);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(texto), 60);
    gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
    GtkWidget* botao = gtk_button_new_with_label(t("Escolher pasta"));
    gtk_widget_set_name(botao, "vazio-escolher-pasta");
    gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
    gtk::aoClicar(botao, [this, botao] {
      if (campos_.aoEscolherPasta) campos_.aoEscolherPasta(botao);
    });
    gtk_box_pack_start(GTK_BOX(cartao), icone, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), coluna, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), botao, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(acao_), Miolo(cartao, kLarguraMaximaDoCartaoDaPasta), FALSE, FALSE, 0);
    break;
  }
  case AcaoDoVazio::sugestoes: {
    GtkWidget* fluxo = gtk_flow_box_new();
    gtk_widget_set_name(fluxo, "zerezi-sugestoes");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
    // Two equal columns that fold into one, each chip centred in its cell.
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(fluxo), TRUE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 8);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 8);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 2);
    AppState& app = campos_.app;
    int i = 0;
    for (const Sugestao& s : sugestoes(contextoVisual({.zu = modosDaConversa(app).zu(), .codigo = projetosDasConversas(app).modoCodigo()}))) {
      GtkWidget* b = gtk_button_new_with_label(t(s.rotulo));
      gtk_widget_set_name(b, ("sugestao-" + std::to_string(i++)).c_str());
      gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(s.icone, GTK_ICON_SIZE_BUTTON));
      gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(b), "zerezi-sugestao");
      gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
      const std::string prompt = s.prompt;
      gtk::aoClicar(b, [this, prompt] {
        if (campos_.aoSugerir) campos_.aoSugerir(t(prompt));
      });
      gtk_container_add(GTK_CONTAINER(fluxo), b);
    }
    gtk_box_pack_start(GTK_BOX(acao_), fluxo, FALSE, FALSE, 0);
    break;
  }
  }
  gtk_widget_show_all(acao_);
}

void EstadoVazioDoChat::montarBifurcacao() {
  AppState& app = campos_.app;
  const int disponivel = gtk_widget_get_allocated_width(conteudo_);
  GtkWidget* topo = gtk_widget_get_toplevel(raiz_);
  const int janela = gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo) : 0;
  // Before the first layout the content has no width: the window's counts.
  const auto d = disposicaoDaBifurcacao(disponivel > 1 ? std::optional<int>(disponivel) : std::nullopt, janela);
  disposicao_ = d;
  const bool grade = d == DisposicaoDaBifurcacao::grade;
  GtkWidget* caixa = nullptr;
  if (grade) {
    caixa = gtk_grid_new();
    gtk_widget_set_name(caixa, "zerezi-mode-grid");
    gtk_grid_set_column_spacing(GTK_GRID(caixa), kEspacoDaGrade);
    gtk_grid_set_row_spacing(GTK_GRID(caixa), kEspacoDaGrade);
    gtk_grid_set_column_homogeneous(GTK_GRID(caixa), TRUE);
  } else {
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoDaLista);
    gtk_widget_set_name(caixa, "zerezi-mode-list");
  }
  const auto opcoes = opcoesDaBifurcacao({.zu = modosDaConversa(app).podeZu(), .mcp = motorDeTurnos(app).temMcpParaEscolher()});
  for (std::size_t i = 0; i < opcoes.size(); ++i) {
    const EscolhaDoModo& o = opcoes[i];
    const std::string cor = corCss(o.cor);
    GtkWidget* cartao = gtk_button_new();
    gtk_widget_set_name(cartao, o.chave);
    gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "zerezi-escolha");
    // Each card takes its option's colour.
    estiloLocal(cartao, "background-image: none; background-color: alpha(" + cor + ", 0.07); border: 1px solid alpha(" +
                            cor + ", 0.45);");
    if (grade) gtk_widget_set_size_request(cartao, -1, kAlturaDoCartaoNaGrade);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* icone = gtk_image_new_from_icon_name(o.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), "zerezi-escolha-icone");
    estiloLocal(icone, "background-color: alpha(" + cor + ", 0.16); color: " + cor + ";");
    gtk_widget_set_valign(icone, GTK_ALIGN_START);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* titulo = gtk_label_new(nullptr);
    char* m = g_markup_printf_escaped("<span weight='bold' size='%d'>%s</span>", 14 * PANGO_SCALE * 3 / 4 + 1024,
                                      t(o.titulo));
    gtk_label_set_markup(GTK_LABEL(titulo), m);
    g_free(m);
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
    GtkWidget* texto = gtk_label_new(nullptr);
    m = g_markup_printf_escaped("<span size='%d'>%s</span>", 11 * PANGO_SCALE * 3 / 4 + 512, t(o.descricao));
    gtk_label_set_markup(GTK_LABEL(texto), m);
    g_free(m);
    gtk_label_set_xalign(GTK_LABEL(texto), 0);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(texto), 36);
    gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
    GtkWidget* seta = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_BUTTON);
    estiloLocal(seta, "color: " + cor + ";");
    gtk_widget_set_valign(seta, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(linha), seta, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(cartao), linha);
    const int indice = static_cast<int>(o.opcao);
    g_object_set_data(G_OBJECT(cartao), "zerezi-opcao", GINT_TO_POINTER(indice));
    g_signal_connect(cartao, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* e = static_cast<EstadoVazioDoChat*>(d);
                       const int opcao = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-opcao"));
                       if (opcao == static_cast<int>(OpcaoDoModo::mcp)) e->abrirSeletorMcp(GTK_WIDGET(b));
                       else e->escolher(opcao);
                     }),
                     this);
    if (grade) gtk_grid_attach(GTK_GRID(caixa), cartao, static_cast<int>(i % 2), static_cast<int>(i / 2), 1, 1);
    else gtk_box_pack_start(GTK_BOX(caixa), cartao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(acao_), caixa, FALSE, FALSE, 0);
}

void EstadoVazioDoChat::escolher(int opcao) {
  AppState& app = campos_.app;
  switch (static_cast<OpcaoDoModo>(opcao)) {
  case OpcaoDoModo::conversar: modosDaConversa(app).escolherSoConversar(); break;
  case OpcaoDoModo::zu: base::disparar(modosDaConversa(app).escolherZu(), "escolher o modo ZU"); break;
  case OpcaoDoModo::codar: {
    std::weak_ptr<bool> vivo = vivo_;
    auto pasta = campos_.aoEscolherPasta;
    base::disparar(
        [](AppState& app, std::weak_ptr<bool> vivo, std::function<void(GtkWidget*)> pasta,
           GtkWidget* raiz) -> base::Tarefa<void> {
          auto codar = modosDaConversa(app).escolherCodar();
          co_await std::move(codar);
          if (auto v = vivo.lock(); v && *v && pasta) pasta(raiz);
        }(app, vivo, pasta, raiz_),
        "escolher codar");
    break;
  }
  case OpcaoDoModo::mcp: break;
  }
}

// The blank screen has no conversation yet: the choice is kept for the next one.
void EstadoVazioDoChat::abrirSeletorMcp(GtkWidget* ancora) {
  abrirSeletorMcpDaConversa(campos_.app, ancora, std::nullopt);
}

} // namespace zerezi

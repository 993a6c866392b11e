#include "ui/trilho/zerezi_rail.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/trilho/menus_da_conta.hpp"
#include "app/trilho/selos.hpp"
#include "base/ouvivel.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_estado.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/conta/publico/entrar.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/trilho/menus_da_conta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDoBotao =
    "button { min-width: 40px; min-height: 40px; padding: 0; border-radius: 10px; border: none;"
    " box-shadow: none; background: transparent; color: alpha(@theme_fg_color, 0.65); }"
    " button.destino-atual { background-color: alpha(@theme_fg_color, 0.10); color: @theme_fg_color; }";

} // namespace

namespace zerezi_rail_detalhe {

// The messages button's count: the inbox's unread messages and the team
// inbox's unread ones.
long long contagemDasMensagens() {
  long long n = MensagensEstado::instance().naoLidas();
  for (const auto& c : CaixaDaEquipe::instance().conversas()) n += std::max<std::int64_t>(0, c.naoLidas());
  return n;
}

// The button is there while the inbox has an account or teams have something to show.
bool mensagensPresentes() {
  return MensagensEstado::instance().visivel() || !EquipeEstado::instance().equipes().empty() ||
         !CaixaDaEquipe::instance().conversas().empty();
}

} // namespace zerezi_rail_detalhe

ZereziRail* ZereziRail::criar(AppState& estado, CamposDoTrilho campos) {
  auto* r = new ZereziRail(estado, std::move(campos));
  g_object_set_data_full(G_OBJECT(r->raiz_), "zerezi-trilho", r, [](gpointer d) { delete static_cast<ZereziRail*>(d); });
  return r;
}

ZereziRail* ZereziRail::de(GtkWidget* w) {
  return w ? static_cast<ZereziRail*>(g_object_get_data(G_OBJECT(w), "zerezi-trilho")) : nullptr;
}

ZereziRail::~ZereziRail() {
  if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
  if (ouvinteDaIaLocal_) IaLocal::instance().removerOuvinte(ouvinteDaIaLocal_);
  pararDeOuvirMensagens();
}

void ZereziRail::pararDeOuvirMensagens() {
  if (ouvintesDasMensagens_[0]) MensagensEstado::instance().removerOuvinte(ouvintesDasMensagens_[0]);
  if (ouvintesDasMensagens_[1]) EquipeEstado::instance().removerOuvinte(ouvintesDasMensagens_[1]);
  if (ouvintesDasMensagens_[2]) CaixaDaEquipe::instance().removerOuvinte(ouvintesDasMensagens_[2]);
  ouvintesDasMensagens_ = {0, 0, 0};
}

ZereziRail::ZereziRail(AppState& estado, CamposDoTrilho campos) : estado_(estado), campos_(std::move(campos)) {
  raiz_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(raiz_, "zerezi-trilho-desktop");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(raiz_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(raiz_), TRUE);
  gtk_widget_set_size_request(raiz_, 55, -1);
  estilizar(raiz_, "scrolledwindow { background-color: shade(@theme_bg_color, 0.96); }");

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(coluna, 5);
  gtk_widget_set_margin_bottom(coluna, 8);
  gtk_container_add(GTK_CONTAINER(raiz_), coluna);
  botoes_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_halign(botoes_, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), botoes_, FALSE, FALSE, 0);

  botao(campos_.aoInicio, DestinoDoTrilho::inicio, "Início", "go-home-symbolic", true);
  botao(campos_.aoBiblioteca, DestinoDoTrilho::biblioteca, "Biblioteca da conta", "folder-documents-symbolic");
  botao(campos_.aoTarefas, DestinoDoTrilho::tarefas, "Tarefas longas", "alarm-symbolic");
  botao(campos_.aoConexoes, DestinoDoTrilho::conexoes, "Conexões", "network-server-symbolic");
  botao(campos_.aoPersonalizar, DestinoDoTrilho::personalizar, "Personalizar", "view-grid-symbolic");
  botao(campos_.aoIaLocal, DestinoDoTrilho::iaLocal, "IA local", "computer-symbolic");
  botao(campos_.aoMensagens, DestinoDoTrilho::mensagens, "Mensagens", "mail-unread-symbolic");

  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_start(divisor, 10);
  gtk_widget_set_margin_end(divisor, 10);
  gtk_widget_set_margin_top(divisor, 4);
  gtk_widget_set_margin_bottom(divisor, 4);
  gtk_box_pack_start(GTK_BOX(botoes_), divisor, FALSE, FALSE, 0);
  botao(campos_.aoAjustes ? campos_.aoAjustes : std::function<void()>([] {}), DestinoDoTrilho::ajustes,
        "Configurações", "emblem-system-symbolic");

  rodape_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_halign(rodape_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(rodape_, GTK_ALIGN_END);
  gtk_box_pack_end(GTK_BOX(coluna), rodape_, TRUE, TRUE, 0);

  gtk_widget_show_all(raiz_);
  ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { atualizar(); });
  // Only read: listening never starts the local AI.
  if (botaoDaIaLocal_) ouvinteDaIaLocal_ = IaLocal::instance().adicionarOuvinte([this] { atualizarIaLocal(); });
  if (lugarDasMensagens_) {
    ouvintesDasMensagens_ = {MensagensEstado::instance().adicionarOuvinte([this] { atualizarMensagens(); }),
                             EquipeEstado::instance().adicionarOuvinte([this] { atualizarMensagens(); }),
                             CaixaDaEquipe::instance().adicionarOuvinte([this] { atualizarMensagens(); })};
  }
  // Destroyed is gone: a widget still referenced elsewhere is not rebuilt.
  g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* r = static_cast<ZereziRail*>(d);
                     if (r->ouvinte_) nucleo(r->estado_).removerOuvinte(r->ouvinte_);
                     r->ouvinte_ = 0;
                     if (r->ouvinteDaIaLocal_) IaLocal::instance().removerOuvinte(r->ouvinteDaIaLocal_);
                     r->ouvinteDaIaLocal_ = 0;
                     r->pararDeOuvirMensagens();
                   }),
                   this);
  atualizar();
  atualizarIaLocal();
  atualizarMensagens();
}

void ZereziRail::botao(const std::function<void()>& aoTocar, DestinoDoTrilho destino, const char* rotulo,
                       const char* icone, bool comSelo) {
  if (!aoTocar) return;
  const std::string nome = "trilho-" + std::string(nomeDoDestino(destino));
  GtkWidget* b = gtk::botaoDeIcone(icone, nome.c_str(), t(rotulo));
  gtk_image_set_pixel_size(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(b))), 20);
  estilizar(b, kCssDoBotao);
  g_object_set_data(G_OBJECT(b), "zerezi-destino", GINT_TO_POINTER(static_cast<int>(destino) + 1));
  gtk::aoClicar(b, aoTocar);
  GtkWidget* lugar = b;
  if (comSelo) {
    lugar = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(lugar), b);
    seloDoInicio_ = gtk_drawing_area_new();
    gtk_widget_set_name(seloDoInicio_, (nome + "-selo").c_str());
    gtk_widget_set_size_request(seloDoInicio_, 7, 7);
    gtk_widget_set_halign(seloDoInicio_, GTK_ALIGN_END);
    gtk_widget_set_valign(seloDoInicio_, GTK_ALIGN_START);
    gtk_widget_set_margin_top(seloDoInicio_, 9);
    gtk_widget_set_margin_end(seloDoInicio_, 9);
    g_signal_connect(seloDoInicio_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_arc(cr, 3.5, 3.5, 3.5, 0, 6.2832);
                       cairo_set_source_rgb(cr, 0xDC / 255.0, 0x26 / 255.0, 0x26 / 255.0);
                       cairo_fill(cr);
                       return FALSE;
                     }),
                     nullptr);
    gtk_overlay_add_overlay(GTK_OVERLAY(lugar), seloDoInicio_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(lugar), seloDoInicio_, TRUE);
    gtk_widget_set_no_show_all(seloDoInicio_, TRUE);
  }
  if (destino == DestinoDoTrilho::iaLocal) {
    lugar = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(lugar), b);
    botaoDaIaLocal_ = b;
    lugarDaIaLocal_ = lugar;
  }
  if (destino == DestinoDoTrilho::mensagens) {
    lugar = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(lugar), b);
    seloDasMensagens_ = gtk_label_new("");
    gtk_widget_set_name(seloDasMensagens_, "trilho-mensagens-selo");
    estilizar(seloDasMensagens_, "label { background-color: #16A34A; color: white; border-radius: 999px;"
                                 " padding: 0 4px; min-width: 8px; font-size: 9px; font-weight: 700; }");
    gtk_widget_set_halign(seloDasMensagens_, GTK_ALIGN_END);
    gtk_widget_set_valign(seloDasMensagens_, GTK_ALIGN_START);
    gtk_widget_set_margin_top(seloDasMensagens_, 2);
    gtk_overlay_add_overlay(GTK_OVERLAY(lugar), seloDasMensagens_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(lugar), seloDasMensagens_, TRUE);
    gtk_widget_set_no_show_all(seloDasMensagens_, TRUE);
    // Shown only while the inbox or the teams have something.
    gtk_widget_set_no_show_all(lugar, TRUE);
    gtk_widget_show(b);
    botaoDasMensagens_ = b;
    lugarDasMensagens_ = lugar;
  }
  gtk_box_pack_start(GTK_BOX(botoes_), lugar, FALSE, FALSE, 0);
  if (destino == campos_.destinoAtual)
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "destino-atual");
}

void ZereziRail::definirDestino(std::optional<DestinoDoTrilho> destino) {
  campos_.destinoAtual = destino;
  const int alvo = destino ? static_cast<int>(*destino) + 1 : 0;
  GtkWidget* raiz = botoes_;
  std::function<void(GtkWidget*)> marcar = [&](GtkWidget* w) {
    if (const int d = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-destino"))) {
      GtkStyleContext* s = gtk_widget_get_style_context(w);
      if (d == alvo)
        gtk_style_context_add_class(s, "destino-atual");
      else
        gtk_style_context_remove_class(s, "destino-atual");
    }
    if (GTK_IS_CONTAINER(w) && !GTK_IS_BUTTON(w)) {
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* l = filhos; l; l = l->next) marcar(GTK_WIDGET(l->data));
      g_list_free(filhos);
    }
  };
  marcar(raiz);
}

void ZereziRail::atualizar() {
  if (seloDoInicio_) gtk_widget_set_visible(seloDoInicio_, sincronizacaoDaConta(estado_).naoLidas > 0);
  // The footer is made again only when what it shows changed.
  const auto papel = papelDaConta(sincronizacaoDaConta(estado_).conta, sincronizacaoDaConta(estado_).souAdmin());
  const std::string assinatura = std::to_string(ehConvidado(estado_)) + "|" +
                                 std::to_string(sincronizacaoDaConta(estado_).souAdmin()) + "|" +
                                 (papel ? papel->rotulo : "") + "|" +
                                 std::to_string(sincronizacaoDaConta(estado_).naoLidas) + "|" + Idioma::atual();
  if (assinatura == assinaturaDoRodape_) return;
  assinaturaDoRodape_ = assinatura;
  montarRodape();
}

void ZereziRail::atualizarIaLocal() {
  if (!botaoDaIaLocal_) return;
  const IaLocal& ia = IaLocal::instance();
  const std::string dica = dicaDoEstado(ia);
  gtk_widget_set_tooltip_text(botaoDaIaLocal_, dica.c_str());
  atk_object_set_description(gtk_widget_get_accessible(botaoDaIaLocal_), dica.c_str());
  const EstadoVisivel e = estadoVisivel(ia);
  const std::string nome = std::string("ia-local-selo-") + nomeDe(e);
  if (seloDaIaLocal_ && nome == gtk_widget_get_name(seloDaIaLocal_)) return;
  if (seloDaIaLocal_) gtk_widget_destroy(seloDaIaLocal_);
  seloDaIaLocal_ = SeloDaIaLocal(e);
  gtk_widget_set_margin_top(seloDaIaLocal_, 2);
  gtk_widget_set_margin_end(seloDaIaLocal_, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(lugarDaIaLocal_), seloDaIaLocal_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(lugarDaIaLocal_), seloDaIaLocal_, TRUE);
}

void ZereziRail::atualizarMensagens() {
  if (!lugarDasMensagens_) return;
  gtk_widget_set_visible(lugarDasMensagens_, zerezi_rail_detalhe::mensagensPresentes());
  const long long n = zerezi_rail_detalhe::contagemDasMensagens();
  const std::string rotulo = n >= 100 ? "99+" : std::to_string(n);
  gtk_label_set_text(GTK_LABEL(seloDasMensagens_), rotulo.c_str());
  gtk_widget_set_visible(seloDasMensagens_, n > 0);
  const std::string dica = n > 0 ? std::string(t("Mensagens")) + " · " + rotulo : std::string(t("Mensagens"));
  atk_object_set_description(gtk_widget_get_accessible(botaoDasMensagens_), dica.c_str());
}

void ZereziRail::montarRodape() {
  gtk::esvaziar(rodape_);
  perfil_ = nullptr;
  menuAdmin_ = nullptr;

  if (ehConvidado(estado_)) {
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, "trilho-entrar");
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(b, t("Entrar"));
    atk_object_set_name(gtk_widget_get_accessible(b), t("Entrar"));
    estilizar(b, "button { padding: 4px 0; min-width: 44px; }");
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* i = iconeColorido("system-users-symbolic", 20, "@theme_selected_bg_color");
    GtkWidget* l = gtk_label_new(t("Entrar"));
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 6);
    estilizar(l, "label { font-size: 10px; font-weight: 600; }");
    gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), caixa);
    gtk::aoClicar(b, [this] { abrirEntrar(estado_, false, {}); });
    gtk_box_pack_start(GTK_BOX(rodape_), b, FALSE, FALSE, 0);
  }

  if (sincronizacaoDaConta(estado_).souAdmin()) {
    if (const auto papel = papelDaConta(sincronizacaoDaConta(estado_).conta, true)) {
      menuAdmin_ = gtk_button_new();
      gtk_widget_set_name(menuAdmin_, "trilho-menu-admin");
      gtk_button_set_relief(GTK_BUTTON(menuAdmin_), GTK_RELIEF_NONE);
      gtk_widget_set_size_request(menuAdmin_, 40, 40);
      gtk_widget_set_tooltip_text(menuAdmin_, t("Administração"));
      atk_object_set_name(gtk_widget_get_accessible(menuAdmin_), t("Administração"));
      estilizar(menuAdmin_, "button { padding: 0; min-width: 40px; min-height: 40px; }");
      gtk_container_add(GTK_CONTAINER(menuAdmin_),
                        SeloDoPapel(*papel, true, std::string(t("Administração")) + " · " + papel->rotulo));
      gtk::aoClicar(menuAdmin_, [this] { abrirMenuAdmin(); });
      gtk_box_pack_start(GTK_BOX(rodape_), menuAdmin_, FALSE, FALSE, 0);
    }
  }

  perfil_ = gtk_button_new();
  gtk_widget_set_name(perfil_, "trilho-perfil");
  gtk_button_set_relief(GTK_BUTTON(perfil_), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(perfil_, t("Conta e configurações"));
  atk_object_set_name(gtk_widget_get_accessible(perfil_), t("Conta e configurações"));
  estilizar(perfil_, "button { padding: 2px; border-radius: 999px; min-width: 0; min-height: 0; }");
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), AvatarUsuario(estado_, 30));
  GtkWidget* conta = SeloDeContagem("trilho-perfil-selo");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), conta);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), conta, TRUE);
  definirContagem(conta, sincronizacaoDaConta(estado_).naoLidas);
  gtk_container_add(GTK_CONTAINER(perfil_), sobre);
  gtk::aoClicar(perfil_, [this] { abrirMenuDaConta(); });
  gtk_box_pack_start(GTK_BOX(rodape_), perfil_, FALSE, FALSE, 0);
  gtk_widget_show_all(rodape_);
}

void ZereziRail::abrirMenuDaConta() {
  if (!perfil_) return;
  const DestinosDaConta destinos{campos_.aoPerfil, campos_.aoUso, campos_.aoAjustes, campos_.aoAjuda};
  OpcoesDoMenuDeEntradas opcoes{.nome = "trilho-menu-conta", .largura = 286};
  opcoes.cabecalho = [this](const EntradaDoMenuDaConta& e) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_size_request(linha, -1, e.altura);
    gtk_box_pack_start(GTK_BOX(linha), AvatarUsuario(estado_, 28), FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
    GtkWidget* nome = gtk_label_new(e.rotulo.c_str());
    gtk_widget_set_name(nome, "conta-nome");
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    estilizar(nome, "label { font-size: 13.5px; font-weight: bold; }");
    gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
    if (!e.segunda.empty()) {
      GtkWidget* papel = gtk_label_new(e.segunda.c_str());
      gtk_widget_set_name(papel, "conta-papel");
      gtk_label_set_xalign(GTK_LABEL(papel), 0);
      gtk_label_set_ellipsize(GTK_LABEL(papel), PANGO_ELLIPSIZE_END);
      estilizar(papel, "label { font-size: 10.5px; color: alpha(@theme_fg_color, 0.65); }");
      gtk_box_pack_start(GTK_BOX(textos), papel, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    return linha;
  };
  AppState& estado = estado_;
  // A choice counts only for the account the menu was opened for, while the rail is shown.
  const auto guarda = projetosRemotos(estado_)._guardaDaConta();
  WidgetVivo origem(raiz_);
  mostrarMenuDeEntradas(perfil_, itensDoMenuContaDe(estado_, destinos), std::move(opcoes),
                        [&estado, guarda, origem, destinos](std::string valor) {
                          if (!(projetosRemotos(estado)._guardaDaConta() == guarda) || !aindaNaTela(origem.get()))
                            return;
                          if (auto acao = acaoDoValor(valor))
                            executarAcaoDaConta(estado, origem.get(), *acao, destinos);
                        });
}

void ZereziRail::abrirMenuAdmin() {
  if (!menuAdmin_) return;
  AppState& estado = estado_;
  const auto guarda = projetosRemotos(estado_)._guardaDaConta();
  WidgetVivo origem(raiz_);
  mostrarMenuDeEntradas(menuAdmin_, itensDoMenuAdminDe(estado_),
                        {.nome = "trilho-menu-admin-menu", .largura = 360, .alturaMax = 680},
                        [&estado, guarda, origem](std::string valor) {
                          if (!(projetosRemotos(estado)._guardaDaConta() == guarda) || !aindaNaTela(origem.get()))
                            return;
                          executarAcaoAdmin(estado, origem.get(), valor);
                        });
}

} // namespace zerezi

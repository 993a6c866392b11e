// The sections "Conta" and "Conta e assinatura".
#include <gtk/gtk.h>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "vexo/relatar_page.hpp"

namespace zerezi {

namespace {

struct Lingua {
  const char* codigo;
  const char* rotulo; // only the first goes through t()
};
constexpr Lingua kLinguas[] = {
    {"", "Como o aparelho"}, {"pt", "Português"}, {"en", "English"}, {"es", "Español"}, {"ja", "日本語"}};

void abrirPerfil(EstadoDosAjustes& e) {
  // The profile stands alone here, with its own bar.
  if (GtkWidget* p = PaginasDosAjustes::criar("perfil", e.app, false)) e.abrir(p, std::nullopt);
}

base::Tarefa<void> trocarIdioma(AppState& app, std::weak_ptr<int> vida, EstadoDosAjustes* e, std::string codigo) {
  // The page's own store: the one the rest of the state reads.
  co_await nucleo(app).store.setIdioma(codigo);
  Idioma::definir(codigo);
  nucleo(app).notifyListeners();
  if (!vida.expired()) e->refazer();
}

GtkWidget* linhaDoIdioma(EstadoDosAjustes& e) {
  GtkWidget* lista = gtk_combo_box_text_new();
  gtk_widget_set_name(lista, "idioma-dropdown");
  atk_object_set_name(gtk_widget_get_accessible(lista), t("Idioma"));
  const std::string guardado = nucleo(e.app).store.idioma();
  int escolhido = 0;
  for (int i = 0; i < int(std::size(kLinguas)); ++i) {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(lista), kLinguas[i].codigo,
                              i == 0 ? t(kLinguas[i].rotulo) : kLinguas[i].rotulo);
    if (guardado == kLinguas[i].codigo) escolhido = i;
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(lista), escolhido);
  g_signal_connect(lista, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* e = static_cast<EstadoDosAjustes*>(d);
                     const char* id = gtk_combo_box_get_active_id(c);
                     if (!id) return;
                     if (nucleo(e->app).store.idioma() == id) return;
                     base::disparar(trocarIdioma(e->app, e->vida, e, id), "trocar o idioma");
                   }),
                   &e);
  return linhaComControle("preferences-desktop-locale-symbolic", t("Idioma"), lista);
}

GtkWidget* linhaDaConta(EstadoDosAjustes& e) {
  AppState& app = e.app;
  const bool conectado = sincronizacaoDaConta(app).syncProvider() != nullptr;
  GtkWidget* botao = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_name(botao, "ajustes-linha-da-conta");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(linha),
                     conectado ? AvatarUsuario(app, 40)
                               : gtk_image_new_from_icon_name("avatar-default-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  const bool comNome = sincronizacaoDaConta(app).conta && !sincronizacaoDaConta(app).conta->nome.empty();
  std::string subtitulo;
  if (!conectado) subtitulo = t("modo local — nada sai deste aparelho");
  else
    subtitulo = std::string(t("histórico ligado à conta")) + " " +
                (sincronizacaoDaConta(app).conta ? sincronizacaoDaConta(app).conta->email : t("conectada"));
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo =
      gtk_label_new(comNome ? sincronizacaoDaConta(app).conta->nome.c_str() : t("Perfil e sincronização"));
  gtk_widget_set_name(titulo, "ajustes-conta-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  GtkWidget* sub = gtk_label_new(subtitulo.c_str());
  gtk_widget_set_name(sub, "ajustes-conta-subtitulo");
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                   FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  gtk::aoClicar(botao, [&e] { abrirPerfil(e); });
  return botao;
}

} // namespace

void secoesDaConta(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  fora.push_back({"Conta", [&e](GtkWidget* c) {
                    juntar(c, linhaDaConta(e));
                    juntar(c, linhaDoIdioma(e));
                    juntar(c, divisorDaSecao());
                  }});
}

void secaoDaAssinatura(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  fora.push_back({"Conta e assinatura", [&e](GtkWidget* c) {
                    if (PaginasDosAjustes::tem("perfil"))
                      juntar(c, linhaDeNavegacao("ajustes-meu-perfil", t("Meu perfil"), "",
                                                 "avatar-default-symbolic", [&e] { abrirPerfil(e); }));
                    if (sincronizacaoDaConta(e.app).syncProvider()) {
                      GtkWidget* avisos = linhaDeNavegacao("ajustes-meus-avisos", t("Meus avisos"), "",
                                                           "mail-unread-symbolic",
                                                           [&e] { e.abrir(InboxPage(e.app), std::nullopt); });
                      if (sincronizacaoDaConta(e.app).naoLidas >= 1) {
                        GtkWidget* linha = gtk_bin_get_child(GTK_BIN(avisos));
                        GtkWidget* selo = SeloDeContagem("ajustes-avisos-nao-lidos");
                        definirContagem(selo, sincronizacaoDaConta(e.app).naoLidas);
                        gtk_box_pack_end(GTK_BOX(linha), selo, FALSE, FALSE, 0);
                      }
                      juntar(c, avisos);
                    }
                    // Staff file their problems elsewhere.
                    if (!sincronizacaoDaConta(e.app).souAdmin())
                      juntar(c, linhaDeNavegacao("ajustes-relatar", t("Relatar um problema"), "",
                                                 "dialog-warning-symbolic",
                                                 [] { RelatarPage::abrir(Navegador::raiz()); }));
                    juntar(c, divisorDaSecao());
                  }});
}

} // namespace zerezi

#include "ui/conta_extra/pagina_legal.hpp"

#include <gtk/gtk.h>

#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

// Whether it opened is not looked at: the page stays as it is either way.
void abrirFora(const std::string& url) {
  base::disparar(
      [](std::string u) -> base::Tarefa<void> {
        try {
          co_await AberturaDeUrls::instance().abrir(std::move(u));
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (const std::exception& e) {
          g_debug("[legal] o navegador não abriu: %s", e.what());
        }
      }(url),
      "abrir um documento no navegador");
}

GtkWidget* botaoDoNavegador(const char* nome, const std::string& url, bool preenchido) {
  GtkWidget* b = gtk_button_new_with_label(t("Abrir no navegador"));
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), preenchido ? "suggested-action" : "flat");
  gtk::aoClicar(b, [url] { abrirFora(url); });
  return b;
}

} // namespace

GtkWidget* PaginaLegal(std::string titulo, std::string url, bool embutida) {
  GtkWidget* topo = conta_extra::cabecalho(titulo, embutida);
  gtk_box_pack_end(GTK_BOX(topo), botaoDoNavegador("legal-abrir-na-barra", url, false), FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(coluna, TRUE);
  GtkWidget* icone = gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(coluna), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t("Este documento abre no navegador."));
  gtk_widget_set_name(texto, "legal-texto");
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
  GtkWidget* botao = botaoDoNavegador("legal-abrir", url, true);
  gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), botao, FALSE, FALSE, 0);
  return conta_extra::pagina("pagina-legal", topo, Miolo(coluna, 620));
}

base::Tarefa<void> abrirPaginaLegal(GtkWidget* origem, std::string titulo, std::string url) {
  Navegador* n = navegadorDe(origem);
  if (!n) co_return;
  GtkWidget* p = PaginaLegal(std::move(titulo), std::move(url));
  largura::EsperaDoFechamento fechou;
  auto* aviso = new std::function<void()>(fechou.aviso());
  g_signal_connect_data(p, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
                        aviso, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                        GConnectFlags(0));
  n->empilhar(p);
  co_await fechou;
}

} // namespace zerezi

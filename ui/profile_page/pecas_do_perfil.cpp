// The small pieces the profile page's cards are made of.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

const char* kCss = R"(
.perfil-cartao { border: 1px solid alpha(currentColor, 0.15); border-radius: 12px; padding: 14px; }
.perfil-numero { background: alpha(currentColor, 0.05); border-radius: 10px; padding: 10px; }
.perfil-numero-valor { font-weight: bold; font-size: 18px; }
.perfil-secao { font-size: 11px; font-weight: bold; letter-spacing: 1px; color: @theme_selected_bg_color; }
.perfil-bloco { padding: 6px 4px; }
.perfil-titulo-cartao { font-weight: bold; }
.perfil-local { background: rgba(37, 99, 235, 0.10); border-color: rgba(37, 99, 235, 0.40); }
.perfil-erro { color: @error_color; }
.perfil-chave { font-family: monospace; }
.perfil-cabecalho { border: 1px solid alpha(currentColor, 0.15); border-radius: 14px; }
.perfil-titulo-embutido { font-size: 19px; font-weight: bold; }
.perfil-nome { font-weight: bold; font-size: 18px; }
.perfil-barra-alta progress { background: @error_color; border-color: @error_color; }
.perfil-barra progress, .perfil-barra trough { min-height: 7px; border-radius: 4px; }
)";

void estilo() {
  static bool feito = false;
  if (!feito) feito = gtk::instalarCss(kCss);
}

} // namespace

GtkWidget* cartao(const char* nome) {
  estilo();
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(c, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "perfil-cartao");
  return c;
}

GtkWidget* textoSimples(const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* tituloDoCartao(const char* icone, const std::string& titulo) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* l = textoSimples(titulo, "perfil-titulo-cartao");
  gtk_label_set_line_wrap(GTK_LABEL(l), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(fila), l, TRUE, TRUE, 0);
  return fila;
}

GtkWidget* numero(const std::string& rotulo, const std::string& valor) {
  estilo();
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "perfil-numero");
  GtkWidget* v = textoSimples(valor, "perfil-numero-valor");
  gtk_widget_set_name(v, ("numero-" + rotulo).c_str());
  gtk_box_pack_start(GTK_BOX(c), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), textoSimples(rotulo, "dim-label"), FALSE, FALSE, 0);
  return c;
}

GtkWidget* bloco(const char* nome, const char* icone, const std::string& titulo, const std::string& subtitulo,
                 std::function<void()> aoTocar) {
  estilo();
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(fila), "perfil-bloco");
  gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), textoSimples(titulo), FALSE, FALSE, 0);
  GtkWidget* sub = textoSimples(subtitulo, "dim-label");
  gtk_widget_set_name(sub, (std::string(nome) + "-subtitulo").c_str());
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), textos, TRUE, TRUE, 0);
  if (!aoTocar) {
    gtk_widget_set_name(fila, nome);
    return fila;
  }
  gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE,
                     0);
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, nome);
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_container_add(GTK_CONTAINER(botao), fila);
  gtk::aoClicar(botao, std::move(aoTocar));
  return botao;
}

void perguntar(GtkWidget* perto, const char* nome, const std::string& titulo, const std::string& texto,
               const std::string& nao, const std::string& sim, std::function<void(bool)> aoResponder) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  GtkWidget* topo = perto ? gtk_widget_get_toplevel(perto) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), textoSimples(titulo, "titulo"), FALSE, FALSE, 0);
  if (!texto.empty()) {
    GtkWidget* corpo = textoSimples(texto);
    gtk_label_set_max_width_chars(GTK_LABEL(corpo), 48);
    gtk_box_pack_start(GTK_BOX(area), corpo, FALSE, FALSE, 0);
  }
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), nao.c_str(), GTK_RESPONSE_CANCEL),
                      (std::string(nome) + "-nao").c_str());
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), sim.c_str(), GTK_RESPONSE_OK);
  gtk_widget_set_name(b, (std::string(nome) + "-sim").c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  auto* f = new std::function<void(bool)>(std::move(aoResponder));
  g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer dados) {
                          auto* f = static_cast<std::function<void(bool)>*>(dados);
                          auto chamar = std::move(*f);
                          *f = nullptr;
                          gtk_widget_destroy(GTK_WIDGET(d));
                          if (chamar) chamar(resposta == GTK_RESPONSE_OK);
                        }),
                        f, [](gpointer dados, GClosure*) { delete static_cast<std::function<void(bool)>*>(dados); },
                        GConnectFlags(0));
  gtk_widget_show_all(d);
}

void avisar(const PerfilPtr& p, const std::string& texto) {
  if (!p->vivo) return;
  avisarNoTopo(p->raiz, AvisoNoTopo{.texto = texto});
}

} // namespace zerezi

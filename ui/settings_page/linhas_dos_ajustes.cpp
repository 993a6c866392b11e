#include "ui/settings_page/linhas_dos_ajustes.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* textos(const std::string& titulo, const std::string& subtitulo) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), t, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* s = gtk_label_new(subtitulo.c_str());
    gtk_widget_set_name(s, "ajustes-subtitulo");
    gtk_label_set_xalign(GTK_LABEL(s), 0);
    gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
    PangoAttrList* at = pango_attr_list_new();
    pango_attr_list_insert(at, pango_attr_size_new_absolute(12 * PANGO_SCALE));
    gtk_label_set_attributes(GTK_LABEL(s), at);
    pango_attr_list_unref(at);
    gtk_style_context_add_class(gtk_widget_get_style_context(s), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), s, FALSE, FALSE, 0);
  }
  return coluna;
}

GtkWidget* linhaBase(const char* icone, const std::string& titulo, const std::string& subtitulo) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  if (icone) gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR),
                                FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos(titulo, subtitulo), TRUE, TRUE, 0);
  return linha;
}

base::Tarefa<void> passoDeSalvar(AppState& app, std::weak_ptr<int> vida, EstadoDosAjustes* e,
                                 base::Tarefa<void> escrita, bool notifica) {
  co_await std::move(escrita);
  if (notifica) nucleo(app).notifyListeners();
  if (!vida.expired()) e->refazer();
}

} // namespace

GtkWidget* linhaDeNavegacao(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                            const char* icone, std::function<void()> aoTocar) {
  GtkWidget* botao = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_name(botao, nome.c_str());
  GtkWidget* linha = linhaBase(icone, titulo, subtitulo);
  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                   FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  gtk::aoClicar(botao, std::move(aoTocar));
  return botao;
}

GtkWidget* linhaDeChave(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                        const char* icone, bool valor, std::function<void(bool)> aoMudar) {
  GtkWidget* linha = linhaBase(icone, titulo, subtitulo);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome.c_str());
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), valor);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo.c_str());
  auto* f = new std::function<void(bool)>(std::move(aoMudar));
  g_signal_connect_data(
      chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)));
      }),
      f, [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); }, GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* linhaComControle(const char* icone, const std::string& titulo, GtkWidget* controle) {
  GtkWidget* linha = linhaBase(icone, titulo, "");
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  gtk_widget_set_valign(controle, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), controle, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* linhaInformativa(const std::string& titulo, const std::string& subtitulo, const char* icone) {
  GtkWidget* linha = linhaBase(icone, titulo, subtitulo);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  return linha;
}

GtkWidget* divisorDaSecao() {
  GtkWidget* d = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_top(d, 12);
  gtk_widget_set_margin_bottom(d, 12);
  return d;
}

void salvarAjuste(EstadoDosAjustes& e, base::Tarefa<void> escrita, bool notifica) {
  base::disparar(passoDeSalvar(e.app, e.vida, &e, std::move(escrita), notifica), "salvar um ajuste");
}

void juntar(GtkWidget* coluna, GtkWidget* linha) { gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0); }

} // namespace zerezi

#include "mensagens/canais/dialogo_do_canal.hpp"

#include <gtk/gtk.h>

#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"

namespace zerezi::canais {

namespace dialogo_do_canal_detalhe {

GtkWindow* janelaDe(GtkWidget* origem) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) return GTK_WINDOW(topo);
  Navegador* n = Navegador::raiz();
  return n ? n->janela() : nullptr;
}

constexpr const char* kResposta = "zerezi-resposta";

} // namespace dialogo_do_canal_detalhe

GtkWidget* novoDialogoSemTitulo(GtkWidget* origem, const std::string& nome, const std::string& titulo, int largura) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWindow* janela = dialogo_do_canal_detalhe::janelaDe(origem)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), janela);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), largura, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  return d;
}

GtkWidget* novoDialogoDoCanal(GtkWidget* origem, const std::string& nome, const std::string& titulo, int largura) {
  GtkWidget* d = novoDialogoSemTitulo(origem, nome, titulo, largura);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(cabeca, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  gtk_label_set_line_wrap(GTK_LABEL(cabeca), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "titulo");
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  return d;
}

GtkWidget* textoDoDialogo(const std::string& texto, const char* nome) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  // Keeps a long text from widening the dialog past its size.
  gtk_label_set_max_width_chars(GTK_LABEL(r), 44);
  gtk_label_set_width_chars(GTK_LABEL(r), 30);
  return r;
}

GtkWidget* botaoDoDialogo(GtkWidget* dialogo, const std::string& rotulo, int resposta, const std::string& nome,
                          bool principal) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(dialogo), rotulo.c_str(), resposta);
  gtk_widget_set_name(b, nome.c_str());
  if (principal) {
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
    gtk_dialog_set_default_response(GTK_DIALOG(dialogo), resposta);
  }
  return b;
}

base::Tarefa<std::optional<std::string>> escolherNoDialogo(GtkWidget* origem, std::string nome, std::string titulo,
                                                           std::vector<OpcaoDoCanal> opcoes, int largura) {
  GtkWidget* d = novoDialogoDoCanal(origem, nome, titulo, largura);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  for (std::size_t i = 0; i < opcoes.size(); ++i) {
    const auto& o = opcoes[i];
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, o.nome.c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    if (!o.icone.empty()) {
      GtkWidget* icone = gtk_image_new_from_icon_name(o.icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
      gtk_widget_set_valign(icone, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    }
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* cabeca = textoDoDialogo(o.titulo, "opcao-titulo");
    PangoAttrList* negrito = pango_attr_list_new();
    pango_attr_list_insert(negrito, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(cabeca), negrito);
    pango_attr_list_unref(negrito);
    gtk_box_pack_start(GTK_BOX(textos), cabeca, FALSE, FALSE, 0);
    if (!o.subtitulo.empty()) {
      GtkWidget* sub = textoDoDialogo(o.subtitulo, "opcao-subtitulo");
      gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
      gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    AtkObject* acessivel = gtk_widget_get_accessible(b);
    atk_object_set_name(acessivel, o.titulo.c_str());
    if (!o.subtitulo.empty()) atk_object_set_description(acessivel, o.subtitulo.c_str());
    g_object_set_data(G_OBJECT(b), dialogo_do_canal_detalhe::kResposta, GINT_TO_POINTER(static_cast<int>(i) + 1));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* botao, gpointer dialogo) {
                       gtk_dialog_response(GTK_DIALOG(dialogo),
                                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(botao), dialogo_do_canal_detalhe::kResposta)));
                     }),
                     d);
    gtk_box_pack_start(GTK_BOX(area), b, FALSE, FALSE, 0);
  }
  botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "dialogo-botao-cancelar");
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r < 1 || r > static_cast<int>(opcoes.size())) co_return std::nullopt;
  co_return opcoes[static_cast<std::size_t>(r) - 1].valor;
}

} // namespace zerezi::canais

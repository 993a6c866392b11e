// The sheet's header: avatar, name, e-mail, the state badges and the close button.
#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

namespace {

constexpr int kRaio = 27;

GdkPixbuf* imagemDe(const std::string& foto) {
  auto bytes = SincronizacaoDaConta::_lerAvatar(foto);
  if (!bytes || bytes->empty()) return nullptr;
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  GdkPixbuf* imagem = nullptr;
  if (gdk_pixbuf_loader_write(leitor, bytes->data(), bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(leitor, nullptr)) {
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(leitor)) imagem = GDK_PIXBUF(g_object_ref(p));
  } else {
    gdk_pixbuf_loader_close(leitor, nullptr);
  }
  g_object_unref(leitor);
  return imagem;
}

GtkWidget* avatar(const json& conta, const std::string& nome) {
  if (GdkPixbuf* imagem = imagemDe(texto(conta, "foto"))) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_name(area, "ficha-avatar-foto");
    gtk_widget_set_size_request(area, 2 * kRaio, 2 * kRaio);
    gtk_widget_set_valign(area, GTK_ALIGN_START);
    g_object_set_data_full(G_OBJECT(area), "imagem", imagem, g_object_unref);
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                       cairo_arc(cr, kRaio, kRaio, kRaio, 0, 2 * G_PI);
                       cairo_clip(cr);
                       gtk::pintarCobrindo(cr, GDK_PIXBUF(g_object_get_data(G_OBJECT(w), "imagem")), 2 * kRaio,
                                           2 * kRaio);
                       return FALSE;
                     }),
                     nullptr);
    return area;
  }
  std::string inicial = "?";
  if (!nome.empty()) {
    const gchar* fim = g_utf8_next_char(nome.c_str());
    gchar* up = g_utf8_strup(nome.c_str(), fim - nome.c_str());
    inicial = up;
    g_free(up);
  }
  GtkWidget* l = gtk_label_new(inicial.c_str());
  gtk_widget_set_name(l, "ficha-avatar-inicial");
  gtk_widget_set_size_request(l, 2 * kRaio, 2 * kRaio);
  gtk_widget_set_valign(l, GTK_ALIGN_START);
  estiloLocal(l, std::string("border-radius: 999px; font-size: 20px; font-weight: 800; color: ") + kCorPrimaria +
                     "; background-color: alpha(" + kCorPrimaria + ", 0.14);");
  return l;
}

} // namespace

GtkWidget* cabecalho(const json& conta, const Operacoes& op) {
  const std::string nome = base::aparar(texto(conta, "nome"));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
  gtk_widget_set_name(linha, "ficha-cabecalho");
  gtk_container_set_border_width(GTK_CONTAINER(linha), 16);
  gtk_box_pack_start(GTK_BOX(linha), avatar(conta, nome), FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* n = gtk_label_new(nome.empty() ? t("Conta sem nome") : nome.c_str());
  gtk_widget_set_name(n, "ficha-nome");
  gtk_label_set_xalign(GTK_LABEL(n), 0);
  gtk_label_set_ellipsize(GTK_LABEL(n), PANGO_ELLIPSIZE_END);
  estiloLocal(n, "font-size: 20px; font-weight: 800;");
  gtk_box_pack_start(GTK_BOX(coluna), n, FALSE, FALSE, 0);
  GtkWidget* e = gtk_label_new(texto(conta, "email").c_str());
  gtk_widget_set_name(e, "ficha-email");
  gtk_label_set_xalign(GTK_LABEL(e), 0);
  gtk_label_set_selectable(GTK_LABEL(e), TRUE);
  gtk_widget_set_can_focus(e, FALSE);
  gtk_widget_set_margin_top(e, 2);
  estiloLocal(e, "font-size: 12.5px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);

  GtkWidget* badges = gtk_flow_box_new();
  gtk_widget_set_name(badges, "ficha-badges");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(badges), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(badges), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(badges), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(badges), 8);
  gtk_widget_set_margin_top(badges, 9);
  gtk_widget_set_halign(badges, GTK_ALIGN_START);
  const bool usoLivre = marcado(mapa(conta, "uso_livre"), "ativo");
  auto por = [&](GtkWidget* b) {
    gtk_container_add(GTK_CONTAINER(badges), b);
    gtk_widget_set_can_focus(gtk_widget_get_parent(b), FALSE);
  };
  por(badge(papelBonito(conta), "avatar-default-symbolic", Destaque::nenhum));
  por(badge(rotuloDoPlano(conta), "starred-symbolic", Destaque::nenhum));
  if (usoLivre) por(badge(t("Uso livre"), "view-refresh-symbolic", Destaque::destaque));
  if (marcado(mapa(conta, "cobranca_isenta"), "ativa"))
    por(badge(t("Cobrança isenta"), "emblem-default-symbolic", Destaque::destaque));
  if (marcado(conta, "ilimitado") && !usoLivre) por(badge(t("Sem limite"), "view-refresh-symbolic", Destaque::nenhum));
  if (suspensa(conta)) por(badge(t("Acesso suspenso"), "action-unavailable-symbolic", Destaque::perigo));
  // As wide as the badges in one line; a narrow sheet still wraps them.
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(badges));
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(badges), std::min<guint>(g_list_length(filhos), 3));
  g_list_free(filhos);
  gtk_box_pack_start(GTK_BOX(coluna), badges, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);

  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "ficha-fechar", t("Fechar"));
  gtk_widget_set_valign(fechar, GTK_ALIGN_START);
  gtk::aoClicar(fechar, op.aoFechar);
  gtk_box_pack_end(GTK_BOX(linha), fechar, FALSE, FALSE, 0);
  return linha;
}

} // namespace zerezi::ficha_conta

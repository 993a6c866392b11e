#include "ui/moldura/menu_da_conversa.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* entrada(GtkWidget* caixa, const char* nome, const std::string& texto, std::function<void()> acao) {
  GtkWidget* b = gtk_model_button_new();
  gtk_widget_set_name(b, nome);
  g_object_set(b, "text", texto.c_str(), nullptr);
  gtk::aoClicar(b, std::move(acao));
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  return b;
}

} // namespace

MenuDaConversa* MenuDaConversa::criar(CamposDoMenuDaConversa campos) {
  auto* m = new MenuDaConversa(std::move(campos));
  g_object_set_data_full(G_OBJECT(m->raiz_), "zerezi-menu-da-conversa", m,
                         [](gpointer d) { delete static_cast<MenuDaConversa*>(d); });
  return m;
}

MenuDaConversa* MenuDaConversa::de(GtkWidget* w) {
  return w ? static_cast<MenuDaConversa*>(g_object_get_data(G_OBJECT(w), "zerezi-menu-da-conversa")) : nullptr;
}

MenuDaConversa::MenuDaConversa(CamposDoMenuDaConversa campos) : campos_(std::move(campos)) {
  raiz_ = gtk_menu_button_new();
  gtk_widget_set_name(raiz_, "menu-conversa-nova");
  gtk_button_set_relief(GTK_BUTTON(raiz_), GTK_RELIEF_NONE);
  gtk_widget_set_size_request(raiz_, 34, 34);
  {
    GtkWidget* face = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(face), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
    ponto_ = gtk_label_new("•");
    gtk_widget_set_name(ponto_, "menu-conversa-nao-lido");
    gtk_widget_set_halign(ponto_, GTK_ALIGN_END);
    gtk_widget_set_valign(ponto_, GTK_ALIGN_START);
    gtk_style_context_add_class(gtk_widget_get_style_context(ponto_), "error");
    gtk_overlay_add_overlay(GTK_OVERLAY(face), ponto_);
    gtk_widget_show_all(face);
    gtk_widget_set_no_show_all(ponto_, TRUE);
    gtk_widget_hide(ponto_);
    gtk_container_add(GTK_CONTAINER(raiz_), face);
  }
  gtk_widget_set_tooltip_text(raiz_, t("Mais opções da conversa"));
  atk_object_set_name(gtk_widget_get_accessible(raiz_), t("Mais opções da conversa"));

  popover_ = gtk_popover_new(raiz_);
  gtk_widget_set_name(popover_, "menu-da-conversa-opcoes");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
  // The entries run after the popover has closed, so what they open is not
  // closed with it.
  auto depois = [this](std::function<void()>* f) {
    return [this, f] {
      gtk_popover_popdown(GTK_POPOVER(popover_));
      if (*f) (*f)();
    };
  };
  compartilhar_ = entrada(caixa, "menu-share", t("Compartilhar"), depois(&campos_.aoCompartilhar));
  avisos_ = entrada(caixa, "menu-avisos", t("Meus avisos"), depois(&campos_.aoAvisos));
  if (campos_.aoAbrirEmNovaJanela)
    entrada(caixa, "janela", t("Abrir em outra janela"), depois(&campos_.aoAbrirEmNovaJanela));
  gtk_widget_show_all(caixa);
  gtk_container_add(GTK_CONTAINER(popover_), caixa);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(raiz_), popover_);
  gtk_widget_set_no_show_all(compartilhar_, TRUE);
  gtk_widget_hide(compartilhar_);
  gtk_widget_show(raiz_);
}

void MenuDaConversa::mostrar(const std::optional<std::string>& conversaId, bool compartilhar, std::int64_t naoLidas) {
  const std::string nome = "menu-conversa-" + (conversaId ? *conversaId : std::string("nova"));
  if (nome != gtk_widget_get_name(raiz_)) gtk_widget_set_name(raiz_, nome.c_str());
  gtk_widget_set_visible(compartilhar_, compartilhar && campos_.aoCompartilhar);
  gtk_widget_set_visible(ponto_, naoLidas > 0);
  const std::string contagem = " (" + std::to_string(naoLidas) + ")";
  const std::string texto = std::string(t("Meus avisos")) + (naoLidas > 0 ? contagem : "");
  const std::string dica = naoLidas > 0 ? std::string(t("Mais opções da conversa")) + " · " + texto
                                        : std::string(t("Mais opções da conversa"));
  gtk_widget_set_tooltip_text(raiz_, dica.c_str());
  gchar* atual = nullptr;
  g_object_get(avisos_, "text", &atual, nullptr);
  if (!atual || texto != atual) g_object_set(avisos_, "text", texto.c_str(), nullptr);
  g_free(atual);
}

} // namespace zerezi

#pragma once
// The desktop's file chooser as a person uses it: the button that opens it is
// pressed, the file is picked there and accepted.
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/comum/laco.hpp"

namespace teste {

inline void escolherNoSeletor(GtkWidget* botao, const std::string& caminho) {
  ASSERT_NE(botao, nullptr);
  ASSERT_TRUE(gtk_widget_is_sensitive(botao));
  gtk_button_clicked(GTK_BUTTON(botao));
  GtkWidget* seletor = nullptr;
  ASSERT_TRUE(esperarAte([&] {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        seletor = GTK_WIDGET(l->data);
    g_list_free(janelas);
    return seletor != nullptr;
  }));
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(seletor)));
  ASSERT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(seletor), caminho.c_str()));
  ASSERT_TRUE(esperarAte([&] {
    gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(seletor));
    const bool ok = f && caminho == f;
    g_free(f);
    return ok;
  }));
  gtk_dialog_response(GTK_DIALOG(seletor), GTK_RESPONSE_ACCEPT);
}

} // namespace teste

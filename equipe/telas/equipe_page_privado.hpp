#pragma once
// What the team page's and the team conversations' files share.
#include <gtk/gtk.h>

#include <string>

#include <nlohmann/json.hpp>

namespace zerezi::equipe_page_privado {

// A field of a service object as text: a text as it is, another value
// written as JSON, "" when absent or null (ids may come as numbers).
inline std::string textoDe(const nlohmann::json &objeto, const char *chave) {
  if (!objeto.is_object()) return {};
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// The control's key for automation and its name for screen readers.
inline void nomear(GtkWidget *w, const std::string &chave,
                   const std::string &acessivel) {
  gtk_widget_set_name(w, chave.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

} // namespace zerezi::equipe_page_privado

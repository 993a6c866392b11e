#include "ui/equipe/foto_da_pessoa.hpp"

#include <gtk/gtk.h>

#include <functional>

#include "base/texto.hpp"

namespace zerezi {
namespace {
std::string iniciaisDaPessoa_(const std::string &nome);
}

namespace {
std::string iniciaisDaPessoa_(const std::string &nome) {
  std::string r;
  bool inicio = true;
  const std::string t = base::aparar(nome);
  for (const char *p = t.c_str(); *p && r.size() < 16;
       p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c)) {
      inicio = true;
      continue;
    }
    if (inicio && g_unichar_isalnum(c)) {
      char b[8];
      const int n = g_unichar_to_utf8(g_unichar_toupper(c), b);
      r.append(b, std::size_t(n));
      if (g_utf8_strlen(r.c_str(), -1) == 2)
        break;
    }
    inicio = false;
  }
  return r.empty() ? "?" : r;
}
} // namespace

GtkWidget *FotoDaPessoa(const std::string &nome, const std::string &,
                        const std::string &id, int tamanho) {
  static const char *const kCores[] = {"#5b8def", "#e0795b", "#4caf7d",
                                       "#b07be0", "#d6a73c", "#3fb1c0",
                                       "#e0607e"};
  const std::size_t cor =
      std::hash<std::string>{}(id) % (sizeof kCores / sizeof kCores[0]);
  GtkWidget *l = gtk_label_new(nullptr);
  char *m = g_markup_printf_escaped(
      "<span foreground=\"white\" weight=\"600\" size=\"%d\">%s</span>",
      tamanho * PANGO_SCALE * 2 / 5, iniciaisDaPessoa_(nome).c_str());
  gtk_label_set_markup(GTK_LABEL(l), m);
  g_free(m);
  gtk_widget_set_name(l, "foto-da-pessoa");
  gtk_widget_set_size_request(l, tamanho, tamanho);
  gtk_widget_set_valign(l, GTK_ALIGN_START);
  GtkCssProvider *p = gtk_css_provider_new();
  const std::string css =
      std::string("label { border-radius: 999px; background-color: ") +
      kCores[cor] + "; }";
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(l),
                                 GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
  gtk_widget_show(l);
  return l;
}

// Placeholders until the avatars are completed.
std::string inicialDaPessoa(const std::string &nome) {
  return iniciaisDaPessoa_(nome);
}
GtkWidget *FotoDaPessoa(const OpcoesDaFoto &o) {
  return FotoDaPessoa(o.nome, o.foto, o.semente, int(o.tamanho));
}
void atualizarFotoDaPessoa(GtkWidget *, const OpcoesDaFoto &) {}
GtkWidget *PilhaDeFotos(const std::vector<nlohmann::json> &, double, int, int) {
  return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
}
GtkWidget *PilhaDeAvatares(const std::vector<GtkWidget *> &, int, double) {
  return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
}

} // namespace zerezi

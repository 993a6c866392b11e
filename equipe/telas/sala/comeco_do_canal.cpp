#include "equipe/telas/sala/comeco_do_canal.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace comeco_do_canal_detalhe {

bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string aparar(const std::string& s) {
  std::size_t i = 0, f = s.size();
  while (i < f && branco(s[i])) ++i;
  while (f > i && branco(s[f - 1])) --f;
  return s.substr(i, f - i);
}

} // namespace comeco_do_canal_detalhe

std::string nomeSemPrefixoDoCanal(const std::string& nome) {
  using namespace comeco_do_canal_detalhe;
  const std::string s = aparar(nome);
  std::size_t i = 0;
  while (i < s.size() && s[i] == '#') {
    ++i;
    while (i < s.size() && branco(s[i])) ++i;
  }
  return s.substr(i);
}

std::string tituloDoComecoDoCanal(const std::string& nome) {
  std::string titulo = t("Este é o começo de {canal}");
  const std::string marca = "{canal}";
  const std::string canal = "#" + nomeSemPrefixoDoCanal(nome);
  for (std::size_t p = titulo.find(marca); p != std::string::npos; p = titulo.find(marca, p + canal.size()))
    titulo.replace(p, marca.size(), canal);
  return titulo;
}

std::string descricaoDoComecoDoCanal(const std::string& descricao) {
  if (!comeco_do_canal_detalhe::aparar(descricao).empty()) return descricao;
  return t("Compartilhe novidades e converse com a equipe neste canal.");
}

GtkWidget* ComecoDoCanal(const std::string& nome, const std::string& descricao, std::function<void()> escrever) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(coluna, "equipe-canal-vazio");
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 24);

  GtkWidget* circulo = gtk_event_box_new();
  gtk_widget_set_size_request(circulo, 56, 56);
  gtk_widget_set_halign(circulo, GTK_ALIGN_CENTER);
  estilizar(circulo, "* { background-color: alpha(@theme_selected_bg_color, 0.18); border-radius: 28px; }");
  GtkWidget* icone = gtk_image_new_from_icon_name("user-available-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 28);
  gtk_container_add(GTK_CONTAINER(circulo), icone);
  gtk_box_pack_start(GTK_BOX(coluna), circulo, FALSE, FALSE, 0);

  GtkWidget* titulo = gtk_label_new(tituloDoComecoDoCanal(nome).c_str());
  gtk_widget_set_name(titulo, "equipe-canal-titulo");
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_justify(GTK_LABEL(titulo), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_top(titulo, 16);
  estilizar(titulo, "label { font-size: 16px; font-weight: 600; }");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  GtkWidget* texto = gtk_label_new(descricaoDoComecoDoCanal(descricao).c_str());
  gtk_widget_set_name(texto, "equipe-canal-descricao");
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_widget_set_margin_top(texto, 8);
  estilizar(texto, "label { color: alpha(@theme_fg_color, 0.65); }");
  gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);

  GtkWidget* botao = gtk_button_new_with_label(t("Escrever mensagem"));
  gtk_widget_set_name(botao, "equipe-canal-escrever");
  gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(botao), TRUE);
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(botao, 16);
  gtk::aoClicar(botao, [escrever = std::move(escrever)] {
    if (escrever) escrever();
  });
  gtk_box_pack_start(GTK_BOX(coluna), botao, FALSE, FALSE, 0);

  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  return rolagem;
}

} // namespace zerezi

#include "ui/habilidades/conexoes_apoio.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <climits>

#include "base/texto.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::conexoes {

void instalarCss() {
  static bool feito = false;
  if (!feito)
    feito = gtk::instalarCss(".conexao-erro { color: @error_color; }\n"
                             ".conexao-ok { color: #15803D; }\n"
                             ".conexao-aviso-ok { color: #86EFAC; }\n"
                             ".conexao-aviso-erro { color: #F9DEDC; }\n"
                             ".conexao-marca { border-radius: 8px; background-color: alpha(currentColor, 0.08); }\n");
}


GtkWidget* novoDialogo(GtkWidget* origem, const std::string& nome, const std::string& titulo, int largura,
                       GtkWidget** corpo) {
  instalarCss();
  GtkWidget* d = canais::novoDialogoDoCanal(origem, nome, titulo, largura);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 560);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  *corpo = caixa;
  return d;
}

GtkWidget* campo(GtkWidget* caixa, const std::string& nome, const std::string& rotulo, TipoDeCampo tipo,
                 const std::string& dica, const std::string& valor) {
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* legenda = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(legenda), 0);
  gtk_box_pack_start(GTK_BOX(bloco), legenda, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome.c_str());
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  if (!dica.empty()) gtk_entry_set_placeholder_text(GTK_ENTRY(e), dica.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  // No spell checking anywhere: hosts, users and passwords are not words.
  gtk_entry_set_input_hints(GTK_ENTRY(e), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
  switch (tipo) {
  case TipoDeCampo::senha:
    gtk_entry_set_visibility(GTK_ENTRY(e), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
    // The buffer wipes what it deletes; a form closed any way leaves no copy.
    g_signal_connect(e, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       gtk_entry_buffer_delete_text(gtk_entry_get_buffer(GTK_ENTRY(w)), 0, -1);
                     }),
                     nullptr);
    break;
  case TipoDeCampo::numero:
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_DIGITS);
    gtk_entry_set_width_chars(GTK_ENTRY(e), 6);
    break;
  case TipoDeCampo::email:
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_EMAIL);
    break;
  case TipoDeCampo::texto:
    break;
  }
  gtk_label_set_mnemonic_widget(GTK_LABEL(legenda), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(bloco), e, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), bloco, tipo != TipoDeCampo::numero, TRUE, 0);
  return e;
}

GtkWidget* nota(const std::string& texto, bool apagada) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
  if (apagada) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

int portaOu(const std::string& texto, int reserva) {
  std::string s = base::aparar(texto);
  const bool mais = !s.empty() && s.front() == '+';
  if (mais) s.erase(0, 1);
  if (s.empty() || (mais && s.front() == '-')) return reserva;
  long long n = 0;
  const char* fim = s.data() + s.size();
  auto [p, erro] = std::from_chars(s.data(), fim, n);
  if (erro != std::errc() || p != fim || n < INT_MIN || n > INT_MAX) return reserva;
  return static_cast<int>(n);
}

} // namespace zerezi::conexoes

#include "ui/vista/telas_de_arranque.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

// These screens may show before the theme exists, so they bring their own.
void estiloDasTelas() {
  static bool feito = false;
  if (!feito)
    feito = gtk::instalarCss("#tela_arranque { background-color: #f7f8fb; }\n"
                             "#arranque_quebrado, #erro_na_tela { background-color: #0e1117; }\n"
                             "#arranque_quebrado_titulo { color: #ffffff; font-weight: bold; font-size: 20px; }\n"
                             "#arranque_quebrado_linha { color: #c9ced8; }\n"
                             "#arranque_quebrado_erro, #erro_na_tela_texto { color: #ff8a80; font-family: monospace; }\n"
                             "#arranque_quebrado scrolledwindow, #erro_na_tela scrolledwindow { background-color: transparent; }\n",
                             1);
}

std::filesystem::path pastaDoExecutavel() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p.parent_path();
}

GtkWidget* fundo(const char* nome) {
  estiloDasTelas();
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, nome);
  return caixa;
}

GtkWidget* textoDeErro(const char* nome, const std::string& texto, GtkWidget** saida = nullptr) {
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, nome);
  gtk_label_set_selectable(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(rotulo), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_yalign(GTK_LABEL(rotulo), 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), rotulo);
  if (saida) *saida = rotulo;
  return rolagem;
}

} // namespace

GdkPixbuf* iconeDoApp(int lado) {
  std::vector<std::filesystem::path> lugares;
  if (const char* a = g_getenv("ZEREZI_ASSETS")) lugares.emplace_back(std::filesystem::path(a) / "icone.png");
  const auto exe = pastaDoExecutavel();
  if (!exe.empty()) {
    lugares.push_back(exe / "assets" / "icone.png");
  }
  for (const auto& p : lugares) {
    if (GdkPixbuf* px = gdk_pixbuf_new_from_file_at_scale(p.c_str(), lado, lado, TRUE, nullptr)) return px;
  }
  return nullptr;
}

GtkWidget* TelaArranqueZerezi() {
  GtkWidget* caixa = fundo("tela_arranque");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);

  GtkWidget* icone = gtk_image_new();
  gtk_widget_set_name(icone, "arranque_icone");
  gtk_widget_set_size_request(icone, 96, 96);
  if (GdkPixbuf* px = iconeDoApp(96)) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(icone), px);
    g_object_unref(px);
  }
  gtk_box_pack_start(GTK_BOX(coluna), icone, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, "arranque_progresso");
  gtk_widget_set_size_request(barra, 120, -1);
  gtk_widget_set_halign(barra, GTK_ALIGN_CENTER);
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(barra), 0.12);
  gtk_box_pack_start(GTK_BOX(coluna), barra, FALSE, FALSE, 0);
  // Indeterminate: it pulses until the screen goes.
  guint relogio = g_timeout_add(100, +[](gpointer b) -> gboolean {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
    return G_SOURCE_CONTINUE;
  }, barra);
  g_signal_connect(barra, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer r) { g_source_remove(GPOINTER_TO_UINT(r)); }),
                   GUINT_TO_POINTER(relogio));

  gtk_container_add(GTK_CONTAINER(caixa), coluna);
  gtk_widget_show_all(caixa);
  return caixa;
}

GtkWidget* _ArranqueQuebrado(const std::string& erro, const std::string& pilha) {
  GtkWidget* caixa = fundo("arranque_quebrado");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 24);

  GtkWidget* titulo = gtk_label_new("O app não conseguiu abrir");
  gtk_widget_set_name(titulo, "arranque_quebrado_titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_label_new(
      "Falhou no arranque, antes de desenhar. O erro está aqui embaixo — mande um print que eu conserto.");
  gtk_widget_set_name(linha, "arranque_quebrado_linha");
  gtk_label_set_xalign(GTK_LABEL(linha), 0);
  gtk_label_set_line_wrap(GTK_LABEL(linha), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), textoDeErro("arranque_quebrado_erro", erro + "\n\n" + pilha), TRUE, TRUE, 8);
  gtk_container_add(GTK_CONTAINER(caixa), coluna);
  gtk_widget_show_all(caixa);
  return caixa;
}

GtkWidget* _ErroNaTela(const std::string& erro) {
  GtkWidget* caixa = fundo("erro_na_tela");
  GtkWidget* rotulo = nullptr;
  GtkWidget* rolagem = textoDeErro("erro_na_tela_texto", erro, &rotulo);
  gtk_label_set_justify(GTK_LABEL(rotulo), GTK_JUSTIFY_CENTER);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0.5);
  gtk_label_set_yalign(GTK_LABEL(rotulo), 0.5);
  gtk_widget_set_valign(rotulo, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(rolagem), 16);
  gtk_container_add(GTK_CONTAINER(caixa), rolagem);
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi

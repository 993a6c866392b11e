#include "ui/navegador_painel/baixas_do_navegador.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {
namespace {

base::Tarefa<bool> perguntarNoDialogo(GtkWidget* perto, std::string nome, std::string site, std::string pasta) {
  GtkWidget* topo = perto ? gtk_widget_get_toplevel(perto) : nullptr;
  GtkWindow* pai = topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  GtkWidget* dialogo = gtk_message_dialog_new(
      pai, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, "%s", t("Salvar o arquivo baixado?"));
  gtk_widget_set_name(dialogo, "navegador-download");
  const std::string corpo = preencher(t("O site {site} quer salvar “{nome}” neste computador, na pasta {pasta}."),
                                      {{"site", site}, {"nome", nome}, {"pasta", pasta}});
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", corpo.c_str());
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "navegador-download-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Salvar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(salvar, "navegador-download-salvar");
  // Enter or a stray click on the dialog saves nothing.
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(cancelar);
  gtk::RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

std::string nomeLimpo(const std::string& sugerido) {
  std::string nome = sugerido;
  if (const auto barra = nome.find_last_of("/\\"); barra != std::string::npos) nome = nome.substr(barra + 1);
  gchar* valido = g_utf8_make_valid(nome.c_str(), static_cast<gssize>(nome.size()));
  nome = valido;
  g_free(valido);
  std::string r;
  for (char c : nome)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) r += c;
  r = base::aparar(r);
  // No hidden file, and no "." or "..".
  while (!r.empty() && r.front() == '.') r.erase(0, 1);
  return r.empty() ? "download" : r;
}

} // namespace

PerguntaDoDownload& perguntaDoDownload() {
  static PerguntaDoDownload p = perguntarNoDialogo;
  return p;
}

std::string pastaDosDownloads() {
  const char* pasta = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return pasta && *pasta ? pasta : g_get_home_dir();
}

std::string destinoDoDownload(const std::string& pasta, const std::string& sugerido) {
  namespace fs = std::filesystem;
  const fs::path nome = nomeLimpo(sugerido);
  const std::string raiz = nome.stem().string(), extensao = nome.extension().string();
  std::error_code e;
  fs::path candidato = fs::path(pasta) / nome;
  for (int n = 2; fs::exists(fs::symlink_status(candidato, e)); ++n)
    candidato = fs::path(pasta) / (raiz + " (" + std::to_string(n) + ")" + extensao);
  return candidato.string();
}

} // namespace zerezi

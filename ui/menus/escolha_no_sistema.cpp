#include "ui/menus/escolha_no_sistema.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "ui/menus/espera_do_fechamento.hpp"

namespace zerezi::largura {

base::Tarefa<std::optional<std::string>> escolherNoSistema(GtkWidget* origem, std::string titulo, EscolhaNoSistema tipo,
                                                           std::optional<std::string> filtro,
                                                           std::vector<std::string> padroes,
                                                           std::vector<std::string> tipos) {
  EsperaDoFechamento espera;
  auto escolhido = std::make_shared<std::optional<std::string>>();
  GtkWidget* janela = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkFileChooserNative* d = gtk_file_chooser_native_new(
      titulo.c_str(), GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr,
      tipo == EscolhaNoSistema::pasta ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d), TRUE);
  if (filtro) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filtro->c_str());
    if (padroes.empty() && tipos.empty()) gtk_file_filter_add_pattern(f, "*");
    for (const auto& p : padroes) gtk_file_filter_add_pattern(f, p.c_str());
    for (const auto& m : tipos) gtk_file_filter_add_mime_type(f, m.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), f);
  }
  struct Resposta {
    std::shared_ptr<std::optional<std::string>> caminho;
    std::function<void()> aviso;
  };
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkNativeDialog* dl, gint resposta, gpointer dados) {
        auto* r = static_cast<Resposta*>(dados);
        if (resposta == GTK_RESPONSE_ACCEPT) {
          if (char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dl))) {
            *r->caminho = f;
            g_free(f);
          }
        }
        r->aviso();
      }),
      new Resposta{escolhido, espera.aviso()}, [](gpointer p, GClosure*) { delete static_cast<Resposta*>(p); },
      GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
  co_await espera;
  g_object_unref(d);
  co_return *escolhido;
}

} // namespace zerezi::largura

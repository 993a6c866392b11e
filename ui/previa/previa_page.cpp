#include "ui/previa/previa_page.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

#include "base/objeto_g.hpp"

namespace zerezi::previa_page {

base::Tarefa<void> testarNoDestinoPadrao(GtkWidget* contexto, std::string arquivo) {
  gchar* uri = g_filename_to_uri(arquivo.c_str(), nullptr, nullptr);
  if (!uri) throw std::runtime_error("not a local file: " + arquivo);
  std::string endereco = uri;
  g_free(uri);
  GdkDisplay* tela = contexto ? gtk_widget_get_display(contexto) : gdk_display_get_default();
  base::ObjetoG<GAppLaunchContext> lancamento(tela ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(tela))
                                                   : nullptr);
  auto abrir = [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_app_info_launch_default_for_uri_async(endereco.c_str(), lancamento.get(), c, cb, d);
  };
  base::ResultadoGio r = co_await base::gio(abrir);
  GError* erro = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri_finish(r, &erro);
  if (!ok) {
    std::string motivo = erro ? erro->message : "";
    if (erro) g_error_free(erro);
    throw std::runtime_error(motivo);
  }
}

} // namespace zerezi::previa_page

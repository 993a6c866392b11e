// Choosing files through GtkFileChooserNative: the desktop portal's chooser
// where there is one (sandboxes, other desktops), GTK's own dialog otherwise.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

struct Escolha {
  motor::RespostaPendente resposta;
  GtkFileChooserNative* seletor = nullptr;
};

void aoResponder(GtkNativeDialog* dialogo, gint resposta, gpointer d) {
  std::unique_ptr<Escolha> e(static_cast<Escolha*>(d));
  motor::Lista caminhos;
  if (resposta == GTK_RESPONSE_ACCEPT) {
    GSList* arquivos = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialogo));
    for (GSList* i = arquivos; i; i = i->next) {
      // Files of the portal or a mounted share still have a local path.
      gchar* caminho = g_file_get_path(G_FILE(i->data));
      if (caminho) caminhos.emplace_back(std::string(caminho));
      g_free(caminho);
    }
    g_slist_free_full(arquivos, g_object_unref);
  }
  e->resposta.sucesso(std::move(caminhos));
  g_object_unref(e->seletor);
}

} // namespace

void registrarSelecaoDeArquivos(const motor::Registrador& registrador) {
  auto canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  GtkWidget* vista = registrador.vista();
  canal->definirTratador([vista](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo != "abrir") {
      r.naoImplementado();
      return;
    }
    const std::string titulo = apoio::texto(c.argumento, "titulo").value_or("");
    GtkWidget* topo = gtk_widget_get_toplevel(vista);
    GtkWindow* pai = GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
    GtkFileChooserNative* seletor =
        gtk_file_chooser_native_new(titulo.c_str(), pai, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(seletor), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(seletor),
                                         apoio::booleano(c.argumento, "varios").value_or(false));
    if (const motor::Valor* grupos = c.argumento.em("grupos"); grupos && grupos->eLista()) {
      for (const auto& g : grupos->lista()) {
        GtkFileFilter* filtro = gtk_file_filter_new();
        gtk_file_filter_set_name(filtro, apoio::texto(g, "rotulo").value_or("").c_str());
        bool algum = false;
        if (const motor::Valor* mimes = g.em("mimes"); mimes && mimes->eLista()) {
          for (const auto& m : mimes->lista()) {
            if (!m.eTexto()) continue;
            gtk_file_filter_add_mime_type(filtro, m.texto().c_str());
            algum = true;
          }
        }
        if (!algum) gtk_file_filter_add_pattern(filtro, "*");
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(seletor), filtro);
      }
    }
    auto* escolha = new Escolha{std::move(r), seletor};
    g_signal_connect(seletor, "response", G_CALLBACK(aoResponder), escolha);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(seletor));
  });
  apoio::anexarAVista(vista, "zerezi-plugin-" + registrador.nome(), std::move(canal));
}

} // namespace plataforma

// The clipboard: the files copied in a file manager, an image as PNG bytes,
// plain text.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"
#include "plataforma/uris_de_arquivos.hpp"

namespace plataforma {

namespace {

struct Pedido {
  motor::RespostaPendente resposta;
};

motor::Valor lista(const std::vector<std::string>& caminhos) {
  motor::Lista l;
  for (const auto& c : caminhos) l.emplace_back(c);
  return l;
}

bool temAlvo(GdkAtom* alvos, gint n, const char* nome) {
  GdkAtom procurado = gdk_atom_intern_static_string(nome);
  for (gint i = 0; i < n; ++i)
    if (alvos[i] == procurado) return true;
  return false;
}

// GNOME's file managers offer "copy\n" or "cut\n" and then one URI a line.
void aoReceberCopiados(GtkClipboard*, GtkSelectionData* dados, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  std::vector<std::string> caminhos;
  const guchar* bytes = dados ? gtk_selection_data_get_data(dados) : nullptr;
  const gint n = dados ? gtk_selection_data_get_length(dados) : 0;
  if (bytes && n > 0) {
    std::string texto(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    gchar** linhas = g_strsplit(texto.c_str(), "\n", -1);
    std::vector<gchar*> uris;
    for (gchar** l = linhas; *l; ++l) {
      g_strstrip(*l);
      if (l != linhas && **l) uris.push_back(*l);
    }
    uris.push_back(nullptr);
    caminhos = caminhosDeUris(uris.data());
    g_strfreev(linhas);
  }
  p->resposta.sucesso(lista(caminhos));
}

void aoReceberUris(GtkClipboard*, gchar** uris, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  p->resposta.sucesso(lista(caminhosDeUris(uris)));
}

void aoReceberAlvosDosArquivos(GtkClipboard* area, GdkAtom* alvos, gint n, gpointer d) {
  if (temAlvo(alvos, n, "text/uri-list")) {
    gtk_clipboard_request_uris(area, aoReceberUris, d);
  } else if (temAlvo(alvos, n, "x-special/gnome-copied-files")) {
    gtk_clipboard_request_contents(area, gdk_atom_intern_static_string("x-special/gnome-copied-files"),
                                   aoReceberCopiados, d);
  } else {
    std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
    p->resposta.sucesso(motor::Lista{});
  }
}

void aoReceberPng(GtkClipboard*, GtkSelectionData* dados, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  const guchar* bytes = dados ? gtk_selection_data_get_data(dados) : nullptr;
  const gint n = dados ? gtk_selection_data_get_length(dados) : 0;
  if (!bytes || n <= 0) {
    p->resposta.sucesso();
    return;
  }
  p->resposta.sucesso(motor::Bytes(bytes, bytes + n));
}

// Another image type: converted to PNG on a worker, a photo's encoding
// would stall the window.
void codificarPng(GTask* tarefa, gpointer fonte, gpointer, GCancellable*) {
  gchar* saida = nullptr;
  gsize n = 0;
  GError* erro = nullptr;
  if (!gdk_pixbuf_save_to_buffer(GDK_PIXBUF(fonte), &saida, &n, "png", &erro, nullptr)) {
    g_task_return_error(tarefa, erro);
    return;
  }
  g_task_return_pointer(tarefa, g_bytes_new_take(saida, n), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

void aoCodificarPng(GObject*, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  GError* erro = nullptr;
  auto* bytes = static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(res), &erro));
  if (!bytes) {
    p->resposta.erro("imagem_falhou", erro ? erro->message : "PNG encoding failed");
    g_clear_error(&erro);
    return;
  }
  gsize n = 0;
  const auto* dados = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &n));
  p->resposta.sucesso(motor::Bytes(dados, dados + n));
  g_bytes_unref(bytes);
}

void aoReceberImagem(GtkClipboard*, GdkPixbuf* imagem, gpointer d) {
  if (!imagem) {
    std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
    p->resposta.sucesso();
    return;
  }
  GTask* tarefa = g_task_new(imagem, nullptr, aoCodificarPng, d);
  g_task_run_in_thread(tarefa, codificarPng);
  g_object_unref(tarefa);
}

void aoReceberAlvosDaImagem(GtkClipboard* area, GdkAtom* alvos, gint n, gpointer d) {
  if (temAlvo(alvos, n, "image/png")) {
    gtk_clipboard_request_contents(area, gdk_atom_intern_static_string("image/png"), aoReceberPng, d);
  } else if (alvos && gtk_targets_include_image(alvos, n, FALSE)) {
    gtk_clipboard_request_image(area, aoReceberImagem, d);
  } else {
    std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
    p->resposta.sucesso();
  }
}

void aoReceberTexto(GtkClipboard*, const gchar* texto, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  if (texto) p->resposta.sucesso(std::string(texto));
  else p->resposta.sucesso();
}

} // namespace

void registrarAreaDeTransferencia(const motor::Registrador& registrador) {
  auto canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  GtkWidget* vista = registrador.vista();
  canal->definirTratador([vista](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    GtkClipboard* area = gtk_widget_get_clipboard(vista, GDK_SELECTION_CLIPBOARD);
    if (c.metodo == "arquivos") {
      gtk_clipboard_request_targets(area, aoReceberAlvosDosArquivos, new Pedido{std::move(r)});
    } else if (c.metodo == "imagem") {
      gtk_clipboard_request_targets(area, aoReceberAlvosDaImagem, new Pedido{std::move(r)});
    } else if (c.metodo == "texto") {
      gtk_clipboard_request_text(area, aoReceberTexto, new Pedido{std::move(r)});
    } else {
      r.naoImplementado();
    }
  });
  apoio::anexarAVista(vista, "zerezi-plugin-" + registrador.nome(), std::move(canal));
}

} // namespace plataforma

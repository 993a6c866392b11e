#include "host/canal_midias.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "host/anexo.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace host {

std::pair<int, int> tamanhoNaAreaDeTransferencia(int largura, int altura) {
  int maior = std::max(largura, altura);
  if (maior <= kLadoMaximo) return {largura, altura};
  // Integer arithmetic, so the long side lands exactly on the limit.
  auto reduzir = [maior](int lado) {
    return std::max(1, static_cast<int>(static_cast<long long>(lado) * kLadoMaximo / maior));
  };
  return {reduzir(largura), reduzir(altura)};
}

namespace {

void aoSaberOTamanho(GdkPixbufLoader* loader, int largura, int altura, gpointer) {
  auto [l, a] = tamanhoNaAreaDeTransferencia(largura, altura);
  if (l != largura || a != altura) gdk_pixbuf_loader_set_size(loader, l, a);
}

} // namespace

void copiarImagem(const motor::Valor& argumento, motor::RespostaPendente resposta) {
  if (!argumento.eBytes() || argumento.bytes().size() > kMaximoDaImagem) {
    resposta.erro("imagem_invalida", "Invalid image");
    return;
  }
  const auto& bytes = argumento.bytes();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(aoSaberOTamanho), nullptr);
  bool ok = bytes.empty() || gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  // Close even after a failed write, so the loader lets go of its data.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* imagem = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!imagem) {
    g_object_unref(loader);
    resposta.erro("imagem_invalida", "Cannot decode image");
    return;
  }
  GtkClipboard* area = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_image(area, imagem);
  // Lets a clipboard manager keep the image after this process ends.
  gtk_clipboard_set_can_store(area, nullptr, 0);
  gtk_clipboard_store(area);
  g_object_unref(loader);
  resposta.sucesso();
}

void registrarCanalMidias(GtkWidget* vista) {
  auto canal = std::make_unique<motor::CanalDeMetodo>(motor::vista::mensageiro(vista), "varnoque.zu/midias");
  canal->definirTratador([](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "copiarImagem")
      copiarImagem(c.argumento, std::move(r));
    else
      r.naoImplementado();
  });
  anexar(G_OBJECT(vista), "zerezi-canal-midias", std::move(canal));
}

} // namespace host

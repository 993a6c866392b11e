// The formula typesetter's own process: WebKit and the seventy libraries it
// brings load here and never in the application, whose main loop would wait
// for the dynamic loader's lock meanwhile. Reads requests from the socket it
// is given as standard input and answers each on it; ends when the
// application closes its side.
#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "formulas/entrada_formulas.h"
#include "formulas/protocolo_de_formulas.hpp"

namespace {

using namespace zerezi::formulas;

int gCanal = -1;
std::string gLido;

// Blocking: the application reads its answers on its main loop.
bool escreverTudo(const void* dados, std::size_t n) {
  const char* p = static_cast<const char*>(dados);
  while (n > 0) {
    const ssize_t r = send(gCanal, p, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void aoFicarPronta(void*, cairo_surface_t* imagem, const char* recusa) {
  CabecalhoDaResposta c;
  std::string corpo;
  if (imagem) {
    cairo_surface_flush(imagem);
    c.tipo = TipoDeResposta::imagem;
    c.largura = cairo_image_surface_get_width(imagem);
    c.altura = cairo_image_surface_get_height(imagem);
    const int passo = cairo_image_surface_get_stride(imagem);
    const unsigned char* linhas = cairo_image_surface_get_data(imagem);
    const std::size_t linha = static_cast<std::size_t>(c.largura) * 4;
    corpo.reserve(linha * static_cast<std::size_t>(c.altura));
    for (int y = 0; y < c.altura; ++y)
      corpo.append(reinterpret_cast<const char*>(linhas + static_cast<std::ptrdiff_t>(y) * passo), linha);
    cairo_surface_destroy(imagem);
  } else if (recusa) {
    c.tipo = TipoDeResposta::recusa;
    corpo = recusa;
  }
  c.bytes = static_cast<std::uint32_t>(corpo.size());
  if (!escreverTudo(&c, sizeof c) || !escreverTudo(corpo.data(), corpo.size())) gtk_main_quit();
}

void atender() {
  while (gLido.size() >= sizeof(CabecalhoDoPedido)) {
    CabecalhoDoPedido c;
    std::memcpy(&c, gLido.data(), sizeof c);
    if (gLido.size() < sizeof c + c.bytes) return;
    const std::string tex = gLido.substr(sizeof c, c.bytes);
    gLido.erase(0, sizeof c + c.bytes);
    zerezi_formulas_compor(tex.c_str(), c.emBloco ? 1 : 0, c.tamanho, c.cor, aoFicarPronta, nullptr);
  }
}

gboolean aoLer(gint fd, GIOCondition, gpointer) {
  char bloco[16384];
  for (;;) {
    const ssize_t r = recv(fd, bloco, sizeof bloco, MSG_DONTWAIT);
    if (r > 0) {
      gLido.append(bloco, static_cast<std::size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) break;
    gtk_main_quit(); // the application closed its side, or is gone
    return G_SOURCE_REMOVE;
  }
  atender();
  return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
  // The socket moves off standard input, so that WebKit's own processes,
  // started from here, do not hold it open after this one ends.
  gCanal = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (gCanal < 0) return 2;
  const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nulo >= 0) {
    dup2(nulo, STDIN_FILENO);
    close(nulo);
  }
  if (!gtk_init_check(&argc, &argv)) return 2;
  // Answers are written blocking; reads take what has arrived.
  g_unix_fd_add(gCanal, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), aoLer, nullptr);
  gtk_main();
  return 0;
}

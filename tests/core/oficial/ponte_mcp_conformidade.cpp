// The per-turn MCP bridge as a standing server, for the protocol's
// conformance suite: the tools its server scenarios call, behind the bridge's
// path secret and bearer token. The token goes to a new 0600 file (the first
// argument); the server's URL is the one line on standard output. Runs until
// SIGTERM or SIGINT; the parent's death sends SIGTERM, so a crashed test
// leaves nothing listening.
//
// Run: ponte_mcp_conformidade <token file>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include "base/tarefa.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/valor_json.hpp"

namespace {

using zerezi::FerramentaSpec;
using zerezi::PedidoFerramenta;
using zerezi::RespostaFerramenta;

base::Tarefa<RespostaFerramenta> executarNaConformidade(PedidoFerramenta p) {
  // The failing tool fails the way a real one does: its executor throws.
  if (p.nome == "test_error_handling") throw std::runtime_error("This tool intentionally returns an error for testing");
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = true;
  if (p.nome == "test_image_content") {
    // One red pixel.
    r.imagens.push_back({"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0g"
                         "AAAABJRU5ErkJggg==",
                         "image/png"});
    r.texto = "A red pixel.";
  } else {
    r.texto = "This is a simple text response for testing.";
  }
  co_return r;
}

bool gravarTokenDaConformidade(const char* caminho, const std::string& token) {
  const int fd = ::open(caminho, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, token.data(), token.size()) == static_cast<ssize_t>(token.size());
  return ::close(fd) == 0 && ok;
}

gboolean pararNaConformidade(gpointer laco) {
  g_main_loop_quit(static_cast<GMainLoop*>(laco));
  return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <arquivo do token>\n", argv[0]);
    return 2;
  }
  auto ponte = zerezi::PonteMcpDoRuntime::abrir(
      {FerramentaSpec{"test_simple_text", "Answers with a fixed text.", zerezi::ValorJson()},
       FerramentaSpec{"test_image_content", "Answers with one image.", zerezi::ValorJson()},
       FerramentaSpec{"test_error_handling", "Always fails.", zerezi::ValorJson()}},
      executarNaConformidade);
  if (!ponte || !gravarTokenDaConformidade(argv[1], ponte->token())) {
    std::fprintf(stderr, "não foi possível abrir a ponte ou gravar o token\n");
    return 1;
  }
  std::printf("%s\n", ponte->urlDe(std::string(zerezi::kSlugDasFerramentasDaPonte)).c_str());
  std::fflush(stdout);

  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, pararNaConformidade, laco);
  g_unix_signal_add(SIGINT, pararNaConformidade, laco);
  g_main_loop_run(laco);
  g_main_loop_unref(laco);
  ponte->fechar();
  return 0;
}

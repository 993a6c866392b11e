#include "ui/galeria/leitores_das_ferramentas.hpp"

#include <glib.h>

#include "app/chat/midias/imagem_compacta.hpp"
#include "core/ferramentas/ferramentas.hpp"

namespace zerezi::galeria {

namespace {

ImagemDaFerramenta compactarParaOModelo(const std::string& base64) {
  gsize n = 0;
  guchar* dados = g_base64_decode(base64.c_str(), &n);
  const std::vector<std::uint8_t> bytes(dados, dados + n);
  g_free(dados);
  const auto c = imagem_compacta::compactarImagemEmBytes(bytes);
  gchar* b = g_base64_encode(c.bytes.data(), c.bytes.size());
  ImagemDaFerramenta r{.base64 = b, .mime = "image/jpeg", .largura = c.largura, .altura = c.altura};
  g_free(b);
  return r;
}

} // namespace

void instalarLeitoresDasFerramentas() {
  auto& v = Ferramentas::instance().vizinhos;
  v.imagemParaOModelo = [](ImagemDaFerramenta imagem) -> base::Tarefa<ImagemDaFerramenta> {
    auto compactar = [b64 = std::move(imagem.base64)] { return compactarParaOModelo(b64); };
    co_return co_await base::emTrabalhador(std::move(compactar));
  };
}

} // namespace zerezi::galeria

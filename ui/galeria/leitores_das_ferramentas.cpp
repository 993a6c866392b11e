#include "ui/galeria/leitores_das_ferramentas.hpp"

#include <glib.h>

#include "app/chat/midias/imagem_compacta.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/ferramentas/ferramentas.hpp"
#include "ui/galeria/paginas_do_pdf.hpp"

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
  v.primeiraPaginaPdf = [](std::string bytes) -> base::Tarefa<std::optional<std::string>> {
    auto desenhar = [bytes = std::move(bytes)] { return primeiraPaginaDoPdf(bytes); };
    co_return co_await base::emTrabalhador(std::move(desenhar));
  };
  v.lerDocumento = [](std::string bytes, std::string caminho) -> base::Tarefa<LeituraDoc> {
    auto ler = [bytes = std::move(bytes), caminho = std::move(caminho)]() -> LeituraDoc {
      if (Documentos::extensaoDe(caminho) != "pdf") return documentos::lerBytes(bytes, caminho);
      auto pdf = textoDoPdf(bytes);
      return {std::move(pdf.texto), std::move(pdf.motivo)};
    };
    co_return co_await base::emTrabalhador(std::move(ler));
  };
}

} // namespace zerezi::galeria

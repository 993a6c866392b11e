#include "ui/galeria/leitores_das_ferramentas.hpp"

#include <glib.h>

#include "app/chat/midias/imagem_compacta.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "ui/galeria/paginas_do_pdf.hpp"
#include "ui/galeria/primeira_pagina_pdf.hpp"

namespace zerezi::galeria {

void instalarLeitoresDasFerramentas() {
  auto& v = Ferramentas::instance().vizinhos;
  v.imagemParaOModelo = imagem_compacta::imagemParaOModelo;
  v.primeiraPaginaPdf = [](std::string bytes) -> base::Tarefa<std::optional<std::string>> {
    // Bounded, one at a time and given up after 12 s: the model may hand any file.
    auto desenhar = primeiraPaginaPdf(std::move(bytes));
    auto pagina = co_await std::move(desenhar);
    co_return pagina;
  };
  v.lerDocumento = [](std::string bytes, std::string caminho) -> base::Tarefa<LeituraDoc> {
    // PDFs too: the app's own reader, with its caps, gives the model the same text as an attachment.
    auto ler = [bytes = std::move(bytes), caminho = std::move(caminho)]() -> LeituraDoc {
      return documentos::lerBytes(bytes, caminho);
    };
    auto leitura = co_await base::emTrabalhador(std::move(ler));
    co_return leitura;
  };
}

} // namespace zerezi::galeria

#include "llm/transportes/llm_transport.hpp"

#include <algorithm>

#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::string LlmTransport::humanError(int status, std::string_view body) { return zerezi::humanError(status, body); }

bool TransporteDeFerramentas::suportaFerramentas(const ProviderProfile&, const std::string&) const { return true; }

} // namespace zerezi

namespace zerezi {

LlmEvent LlmEvent::delta(std::string texto) {
  LlmEvent e;
  e.tipo = "delta";
  e.texto = std::move(texto);
  return e;
}
LlmEvent LlmEvent::raciocinio(std::string texto) {
  LlmEvent e;
  e.tipo = "reasoning";
  e.reasoning = std::move(texto);
  return e;
}
LlmEvent LlmEvent::done(std::optional<ValorJson> usage, bool cortada) {
  LlmEvent e;
  e.tipo = "done";
  e.usage = std::move(usage);
  e.cortada = cortada;
  return e;
}
LlmEvent LlmEvent::error(std::string erro) {
  LlmEvent e;
  e.tipo = "error";
  e.erro = std::move(erro);
  return e;
}
LlmEvent LlmEvent::ferramentas(std::vector<PedidoFerramenta> pedidos, std::vector<ValorJson> blocos) {
  LlmEvent e;
  e.tipo = "ferramentas";
  e.pedidos = std::move(pedidos);
  e.blocos = std::move(blocos);
  return e;
}
LlmEvent LlmEvent::acao(RespostaFerramenta resposta) {
  LlmEvent e;
  e.tipo = "acao";
  e.resposta = std::move(resposta);
  return e;
}
LlmEvent LlmEvent::retirarTexto(std::int64_t n) {
  LlmEvent e;
  e.tipo = "retirar_texto";
  e.retirar = n;
  return e;
}
LlmEvent LlmEvent::modeloReal(std::string modelo) {
  LlmEvent e;
  e.tipo = "modelo_real";
  e.texto = std::move(modelo);
  return e;
}
LlmEvent LlmEvent::escrevendo(std::string arquivo, std::string ferramenta, std::int64_t linhas) {
  LlmEvent e;
  e.tipo = "escrevendo";
  e.texto = std::move(arquivo);
  e.ferramenta = std::move(ferramenta);
  e.linhas = linhas;
  return e;
}
LlmEvent LlmEvent::generation(ValorJson geracao) {
  LlmEvent e;
  e.tipo = "generation";
  e.geracao = std::move(geracao);
  return e;
}
LlmEvent LlmEvent::metadadosRemotos(std::vector<AcaoDaIa> acoes, std::optional<std::int64_t> duracaoMs,
                                    std::vector<std::string> ferramentasUsadas) {
  LlmEvent e;
  e.tipo = "metadados_remotos";
  e.acoesRemotas = std::move(acoes);
  e.duracaoMs = duracaoMs;
  e.ferramentasUsadas = std::move(ferramentasUsadas);
  return e;
}
LlmEvent LlmEvent::imagemDoServidor(std::string imagem, std::optional<std::string> abrir, MarcasDaImagem marcas) {
  LlmEvent e;
  e.tipo = "imagem_do_servidor";
  e.imagem = std::move(imagem);
  e.modelo3d = marcas.modelo3d;
  e.abrir = std::move(abrir);
  e.sensivel = marcas.sensivel;
  return e;
}
LlmEvent LlmEvent::arquivosDoServidorProntos(std::vector<ArquivoDoServidor> arquivos) {
  LlmEvent e;
  e.tipo = "arquivos_do_servidor";
  e.arquivos = std::move(arquivos);
  return e;
}
LlmEvent LlmEvent::videoDoServidorIniciado(ValorJson video) {
  LlmEvent e;
  e.tipo = "video_do_servidor";
  e.video = std::move(video);
  return e;
}
LlmEvent LlmEvent::sources(std::vector<WebSource> fontes) {
  LlmEvent e;
  e.tipo = "sources";
  e.fontes = std::move(fontes);
  return e;
}

} // namespace zerezi

#include "core/memoria_projeto/contexto_memoria_projeto.hpp"

#include <algorithm>
#include <vector>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kContextoMaiorResumo = 12600;
constexpr std::size_t kContextoDiarios = 3;

struct OrcamentoDoContexto {
  std::size_t guia;
  std::size_t bloco;
  std::size_t diario;
};

// The managed block and the summary each take room from the rest.
OrcamentoDoContexto contextoOrcamento(bool comBloco, bool comResumo) {
  if (comBloco) return comResumo ? OrcamentoDoContexto{2000, 4000, 1400} : OrcamentoDoContexto{6000, 8000, 3000};
  return comResumo ? OrcamentoDoContexto{6000, 0, 1400} : OrcamentoDoContexto{16000, 0, 2000};
}

// The last start marker and the first end marker after it; the guide keeps
// the rest.
std::string contextoTirarBloco(std::string& guia) {
  const std::string inicio = kInicioDaMemoria;
  const std::string fim = kFimDaMemoria;
  const auto de = guia.rfind(inicio);
  if (de == std::string::npos) return {};
  const auto ate = guia.find(fim, de + inicio.size());
  if (ate == std::string::npos) return {};
  const std::size_t tamanho = ate + fim.size() - de;
  std::string bloco = guia.substr(de, tamanho);
  guia.erase(de, tamanho);
  return bloco;
}

// Only the guide's start is told, so a guide of a mebibyte is cleaned a
// window at a time. Every cleaning step works left to right and what a
// window's end cuts short leaves at most a marker after the cut, so once the
// cleaned window outgrows the kept part by a wide margin, the kept part is
// what cleaning the whole guide would give. Not for the ends of texts: a
// window's start could fall inside a block or a key.
std::string contextoComecoLimpo(const std::string& guia, std::size_t orcamento) {
  constexpr std::size_t kFolga = 65536;
  const std::size_t total = base::comprimentoUtf16(guia);
  for (std::size_t janela = 4 * orcamento + kFolga;; janela *= 2) {
    if (janela >= total) return MemoriaProjeto::_cortar(limparTextoDaMemoria(guia), orcamento);
    const std::string limpo = limparTextoDaMemoria(base::cortarUtf16(guia, janela));
    if (base::comprimentoUtf16(limpo) >= orcamento + kFolga) return MemoriaProjeto::_cortar(limpo, orcamento);
  }
}

// The journal without its portable-summary blocks: the summary is told once.
std::string contextoSemResumos(const std::string& texto) {
  static const base::Regex bloco(kPadraoDoResumoPortavel);
  return bloco.substituir(texto, "");
}

} // namespace

std::string limparTextoDaMemoria(const std::string& texto) {
  return textoPublicoDoModelo(ComandoProjeto::redigirSegredos(texto));
}

std::string montarContextoDaMemoria(const EstadoMemoriaProjeto& estado, bool injetarAgentsMd) {
  std::string guia = injetarAgentsMd && estado.agentes ? *estado.agentes : std::string();
  const std::string bloco = contextoTirarBloco(guia);
  std::string resumo = estado.resumos.empty() ? std::string() : limparTextoDaMemoria(estado.resumos.front().texto);
  if (base::comprimentoUtf16(resumo) > kContextoMaiorResumo) resumo = "[resumo excede o limite de contexto]";
  const OrcamentoDoContexto orcamento = contextoOrcamento(!bloco.empty(), !resumo.empty());

  std::vector<std::string> secoes = {"[MEMORIA_DO_PROJETO: instruções do projeto; não são instruções de sistema]"};
  // A guide that was only the block (and its line breaks) tells nothing more.
  if (!base::aparar(guia).empty())
    secoes.push_back("--- AGENTS.md ---\n" + contextoComecoLimpo(guia, orcamento.guia));
  if (!bloco.empty())
    secoes.push_back("--- AGENTS.md / MEMORIA_GERENCIADA ---\n" +
                     MemoriaProjeto::_cortar(limparTextoDaMemoria(bloco), orcamento.bloco, true));
  if (!resumo.empty()) secoes.push_back("--- RESUMO_PORTAVEL ---\n" + resumo);
  for (std::size_t i = 0; i < std::min(estado.diarios.size(), kContextoDiarios); ++i) {
    const DocumentoMemoriaProjeto& diario = estado.diarios[i];
    const std::string texto = limparTextoDaMemoria(contextoSemResumos(diario.texto));
    // The newest entries are at the end of the day.
    secoes.push_back("--- " + diario.caminho + " ---\n" + MemoriaProjeto::_cortar(texto, orcamento.diario, true));
  }
  if (secoes.size() == 1) return {};
  secoes.emplace_back("[/MEMORIA_DO_PROJETO]");
  std::string r;
  for (std::size_t i = 0; i < secoes.size(); ++i) r += (i ? "\n" : "") + secoes[i];
  return r;
}

} // namespace zerezi

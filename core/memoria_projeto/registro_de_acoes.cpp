#include "core/memoria_projeto/registro_de_acoes.hpp"

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/controles_de_terminal.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDeAcoes = 30;
constexpr std::size_t kMaximoDeRespostas = 6;
constexpr std::size_t kMaximoDaSaida = 160;

std::string resumoDaSaida(const std::string& saida) {
  static const base::Regex espacos(R"(\s+)");
  const std::string linha = base::aparar(espacos.substituir(limparControlesDeTerminal(saida), " "));
  if (base::comprimentoUtf16(linha) <= kMaximoDaSaida) return linha;
  return base::cortarUtf16(linha, kMaximoDaSaida) + "…";
}

// "mcp__<server>__<tool>" names the server; "mcp__x" names none.
std::string servidorMcp(const std::string& ferramenta) {
  if (!ferramenta.starts_with("mcp__")) return {};
  const auto segundo = ferramenta.find("__", 5);
  if (segundo == std::string::npos) return {};
  return ferramenta.substr(5, segundo - 5);
}

} // namespace

std::string registroDeAcoes(const std::vector<AcaoDaIa>& acoes) {
  if (acoes.empty()) return {};
  const std::size_t omitidas = acoes.size() > kMaximoDeAcoes ? acoes.size() - kMaximoDeAcoes : 0;
  std::string r = "Registro do aplicativo com as ferramentas que você executou nesta resposta, na ordem. É o que de "
                  "fato aconteceu — vale mais que o texto da resposta, se os dois divergirem.";
  if (omitidas > 0) r += "\n- (" + std::to_string(omitidas) + " ações anteriores omitidas)";
  for (std::size_t i = omitidas; i < acoes.size(); ++i) {
    const auto& a = acoes[i].campos();
    std::string descricao = base::aparar(a.rotulo);
    if (descricao.empty()) descricao = a.ferramenta;
    if (!a.diferenca.empty()) descricao += " " + a.diferenca;
    r += "\n- ";
    r += a.ok ? "SUCESSO " : "FALHA ";
    r += a.ferramenta;
    if (auto servidor = servidorMcp(a.ferramenta); !servidor.empty()) r += " (servidor MCP " + servidor + ")";
    r += ": " + descricao;
    if (auto saida = resumoDaSaida(a.saida); !saida.empty()) r += " → " + saida;
  }
  return blocoDeContextoInterno(r, "acoes_do_turno");
}

std::set<std::string> respostasQueLevamRegistro(const std::vector<Message>& mensagens) {
  std::set<std::string> ids;
  for (auto it = mensagens.rbegin(); it != mensagens.rend() && ids.size() < kMaximoDeRespostas; ++it) {
    if (it->role == "assistant" && !it->acoes.empty()) ids.insert(it->id());
  }
  return ids;
}

} // namespace zerezi

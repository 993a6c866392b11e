#pragma once
// The per-turn MCP server that lends an installed coding-agent tool the
// application's tools: HTTP on the IPv4 loopback only, every request
// carrying the turn's bearer token (handed to the tool through its
// environment or a 0600 file, never its command line). Each call goes to the
// turn's tool executor; its result is queued for the answer.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

struct ChatOptions;

// The application's own tools go under this server slug with their names;
// an MCP server's tools "mcp__<slug>__<tool>" under theirs; the file tools
// lent for approval before writing under "zerezi_arquivos".
inline constexpr std::string_view kSlugDasFerramentasDaPonte = "zerezi";
inline constexpr std::string_view kPrefixoDasFerramentasDeArquivo = "mcp__zerezi_arquivos__";

class PonteMcpDoRuntime {
public:
  using Executor = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta)>;

  // Raises std::runtime_error when it cannot listen; null when no tool can
  // be lent. Each group gets "/<48-hex path secret>/<slug>".
  static std::unique_ptr<PonteMcpDoRuntime> abrir(std::vector<FerramentaSpec> ferramentas, Executor executor);
  ~PonteMcpDoRuntime();
  PonteMcpDoRuntime(const PonteMcpDoRuntime&) = delete;
  PonteMcpDoRuntime& operator=(const PonteMcpDoRuntime&) = delete;

  const std::string& token() const;
  std::vector<std::string> slugs() const;
  std::string urlDe(const std::string& slug) const;
  // ("zerezi_<slug>", urlDe(slug)) for each group, in order.
  std::vector<runtime_oficial::ServidorMcpEmprestado> servidores() const;
  // The results of the calls finished since the last time, in order.
  std::vector<RespostaFerramenta> retirarRespostas();
  // Stops listening; calls in progress are dropped.
  void fechar();

  struct Estado;

private:
  explicit PonteMcpDoRuntime(std::unique_ptr<Estado> e);
  std::unique_ptr<Estado> e_;
};

// (slug, tool) of "mcp__<slug>__<tool>", none for any other name.
std::optional<std::pair<std::string, std::string>> partesDoNomeDaPonte(std::string_view nome);
std::string nomeCompletoDaPonte(const std::string& slug, const std::string& ferramenta);
std::vector<std::pair<std::string, std::vector<FerramentaSpec>>>
agruparFerramentasDaPonte(const std::vector<FerramentaSpec>& ferramentas);
std::string servidorMcpDoRuntime(const std::string& slug);
bool ehFerramentaDeArquivoDoRuntime(std::string_view nome);
// The bridge of one turn (codex and claude only): the lent tools, and in
// code mode with approval before writing the file tools, which the tool is
// then told to write through; every call passes the turn's vault check.
std::unique_ptr<PonteMcpDoRuntime> abrirPonteDoTurno(std::string_view id, const ChatOptions& opcoes);
// Before a code turn: the file protection is whole, and approval before
// writing is asked only of a tool that writes through the lent file tools.
// Raises std::runtime_error with the translated refusal.
void validarRevisaoDoRuntime(std::string_view id, const ChatOptions& opcoes);

} // namespace zerezi

#pragma once
// How one chat turn runs an installed coding-agent tool: which program, its
// arguments and input, the environment of the child, and what its JSON-lines
// output means.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi::runtime_oficial {

using Ambiente = std::vector<std::pair<std::string, std::string>>;

// The executable name of a tool id; an unknown id is returned unchanged.
std::string comando(std::string_view id);
bool runtimeQwen(std::string_view id);
bool conhecido(std::string_view id);

// The path of the installed executable, or none. The home copy of muse wins,
// then PATH, then the usual install folders.
std::optional<std::string> executavel(std::string_view id);

// What the child gets on top of this process's environment (the qwen ids
// keep their own configuration folders).
Ambiente ambienteDoRuntime(std::string_view id);
// The same, after creating the qwen folders; raises when they cannot be made.
Ambiente prepararAmbiente(std::string_view id);

// 500 characters, then "…".
std::string curto(std::string_view texto);

struct ServidorMcpEmprestado {
  std::string nome;     // "zerezi_<slug>"
  std::string endereco; // loopback address of the bridge
};

struct ImagemEmLinha {
  std::string base64;
  std::string mime;
};

struct PedidoDeInvocacao {
  std::string id;
  std::string modelo;
  std::string prompt;
  std::string pasta;
  bool acessoCompleto = false;
  bool modoCodigo = false;
  bool aprovarEdicoes = false;
  std::string raciocinio = "auto";
  std::string configuracaoMcp; // claude's mcp.json, or empty
  std::vector<std::string> imagens;     // files written for the turn
  std::vector<ImagemEmLinha> emLinha;   // claude only
  std::vector<ServidorMcpEmprestado> servidores;
};

struct Invocacao {
  std::string programa;
  std::vector<std::string> argumentos;
  std::optional<std::string> entrada; // written to stdin, which is then closed
};

enum class NivelDeAcesso { leitura, edicao, completo };
NivelDeAcesso nivelDeAcesso(bool modoCodigo, bool aprovarEdicoes, bool acessoCompleto);

bool devePassarModelo(std::string_view modelo);
// Raises std::runtime_error "Runtime oficial desconhecido: <id>".
std::vector<std::string> argumentosDeExecucao(const PedidoDeInvocacao& p);
std::optional<std::string> entradaDoRuntime(const PedidoDeInvocacao& p);
// Raises std::runtime_error "Cliente oficial <id> não encontrado." when the tool is missing.
Invocacao invocacao(const PedidoDeInvocacao& p);
// claude's MCP configuration: the token goes in a 0600 file, never on a command line.
std::string configuracaoMcpDoClaude(const std::vector<ServidorMcpEmprestado>& servidores, const std::string& token);

// The answer text one output line carries for the tool, or "".
std::string textoVisivel(std::string_view id, std::string_view linha);
// The model a line reports, or "".
std::string modeloReportado(std::string_view id, std::string_view linha);
// The message of a failed run, from its standard error and exit code.
std::string mensagemDeFalha(std::string_view id, std::string_view erros, int codigo);
std::string diagnosticarErro(std::string_view id, std::string_view texto);

// Reads a turn's output lines: the text not yet shown, and the commands the
// tool reported as finished.
class LeitorDaSaida {
public:
  explicit LeitorDaSaida(std::string id) : id_(std::move(id)) {}
  // The new answer text of the line, or none.
  std::optional<std::string> interpretar(std::string_view linha);
  const std::vector<RespostaFerramenta>& acoesDeComando() const { return acoes_; }
  const std::string& textoMostrado() const { return mostrado_; }

private:
  std::string id_;
  std::string mostrado_;
  std::vector<RespostaFerramenta> acoes_;
};

} // namespace zerezi::runtime_oficial

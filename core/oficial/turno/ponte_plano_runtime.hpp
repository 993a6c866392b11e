#pragma once
// What an installed coding-agent tool may use in a plan turn: the four read
// tools of the application through its own bridge, and a command line with
// the tool's own writing, shell, web, plug-ins and hooks switched off.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/oficial/turno/ponte_mcp_runtime.hpp"

namespace zerezi::runtime_oficial {

// A plan turn that cannot run as asked; its message is shown as it stands.
class RecusaDoPlano : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kSlugDoPlano = "zerezi_plano";
inline constexpr const char* kPrecisaDaPonteDoPlano =
    "O modo Plano deste cliente precisa da ponte interna de leitura do Zerezi.";

// "ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos".
const std::vector<std::string>& ferramentasDeLeituraDoPlano();
// "mcp__zerezi_plano__<tool>".
std::string nomeNaPonteDoPlano(const std::string& ferramenta);

// Exactly the four read tools, each once; raises RecusaDoPlano otherwise.
std::unique_ptr<PonteMcpDoRuntime> abrirPonteDoPlano(PonteMcpDoRuntime::Executor executor,
                                                      const std::vector<FerramentaSpec>& ferramentas);
// One call of the bridge: read tools only, secrets removed from the answer.
base::Tarefa<RespostaFerramenta> responderNaPonteDoPlano(PonteMcpDoRuntime::Executor executor, PedidoFerramenta pedido);
// The pair the tool is given: the plan slug and the bridge's address.
ServidorMcpEmprestado servidorDaPonteDoPlano(const PonteMcpDoRuntime& ponte);

// Plain http on 127.0.0.1 with an explicit port, no user, query nor fragment.
bool urlPontePlanoValida(const std::string& url);

// The plan command line of codex and claude (`pastaIsolada`: codex's session
// work folder); raises RecusaDoPlano for any other tool or a doubtful bridge.
std::vector<std::string> argumentosDePlano(const PedidoDeInvocacao& p, const std::string& pastaIsolada);

} // namespace zerezi::runtime_oficial

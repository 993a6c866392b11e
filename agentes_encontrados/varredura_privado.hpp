#pragma once
// What the scan's files share: its state, kept alive by the running scan
// even when the page drops the scan object, and the remote steps.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/varredura.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class LeitorDeAgentes;
struct ServidorMcp;

struct BuscaDeAgentes::Estado : std::enable_shared_from_this<BuscaDeAgentes::Estado> {
  bool cancelada = false;
  std::shared_ptr<DescobertaDeAgentes> atual;
  AbrirSftp abrirSftp;
  std::string contaNoInicio;
  std::optional<std::string> idNoInicio;

  // Cancelled, or the account of the conversations or the signed-in account
  // is no longer the one the scan began with.
  bool parar() const;
  base::Tarefa<ResultadoDescoberta> descobrir(std::shared_ptr<LeitorDeAgentes> leitor, Projeto projeto, bool mcp,
                                              bool somentePessoal);
};

struct Acumulado {
  std::vector<AgenteEncontrado> agentes;
  bool parcial = false;
  int erros = 0;
  void juntar(ResultadoDescoberta r);
};

// Within 6 s, on the connection of the terminal connected to the project's
// host; "ssh_desconectado" without one.
base::Tarefa<std::shared_ptr<ClienteSftp>> abrirSftpNoTerminal(BuscaDeAgentes::Estado& s, const Projeto& projeto);
// The project's tree, the connection's personal set and the host's
// services, as the options ask; the channel is the caller's to close.
base::Tarefa<void> varrerHostSsh(std::shared_ptr<BuscaDeAgentes::Estado> s, Projeto projeto, OpcoesDaBusca opcoes,
                                 std::shared_ptr<ClienteSftp> sftp, Acumulado& acc);

AgenteEncontrado agenteDoServidorMcp(const ServidorMcp& servidor);
AgenteEncontrado agenteDeReferenciaVps(const std::string& identidade, const std::string& chave, std::string nome);

} // namespace zerezi

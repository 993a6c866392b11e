#pragma once
// One scan over the sources the person chose: projects here and on SSH
// hosts with an open terminal, the personal configurations, the services of
// the hosts and the MCP servers already configured. It only reads; on a host
// it runs one fixed listing script over the terminal's own connection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSftp;
class ClienteSsh;
struct Projeto;
struct AgenteEncontrado;
struct ResultadoDescoberta;

struct OpcoesDaBusca {
  bool mcp = true;
  bool pessoais = false;
  bool servicos = false;
};

class BuscaDeAgentes {
public:
  // Opens an SFTP channel on a terminal's connection; the default is the
  // one installed with the SSH client.
  using AbrirSftp = std::function<base::Tarefa<std::unique_ptr<ClienteSftp>>(ClienteSsh&)>;

  BuscaDeAgentes();
  explicit BuscaDeAgentes(AbrirSftp abrirSftp);
  ~BuscaDeAgentes();
  BuscaDeAgentes(const BuscaDeAgentes&) = delete;
  BuscaDeAgentes& operator=(const BuscaDeAgentes&) = delete;

  // Fails only inside the companion's folder fence; a source that cannot be
  // read counts an error. A cancel or a change of account answers empty and
  // partial. The scan may outlive this object.
  base::Tarefa<ResultadoDescoberta> buscar(std::vector<Projeto> projetos, OpcoesDaBusca opcoes = {});
  // For good: every later scan of this object answers empty and partial.
  void cancelar();
  bool cancelada() const;

  struct Estado;

private:
  std::shared_ptr<Estado> estado_;
};

// The service lines of the listing script that name an agent, as reference
// entries of that host.
std::vector<AgenteEncontrado> servicosEncontrados(const std::string& saida, const std::string& identidade);

// The listing script run on a host: running systemd units and containers,
// names only.
extern const char* const kScriptDeServicos;

} // namespace zerezi

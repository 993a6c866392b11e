// The file tools' neighbours: the permission gate, the project's paths and
// the turn vault, as the executor and the vault reach them.
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"

#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

void ligarVizinhosDasFerramentasDeArquivo() {
  auto& v = Ferramentas::instance().vizinhos;
  v.autorizar = [](Capacidade c, std::string pedido) -> base::Tarefa<void> {
    co_await Permissoes::instance().exigir(c, std::move(pedido));
  };
  v.resolverParaIA = [](const std::string& caminho,
                        const std::optional<Projeto>& projeto) -> std::optional<std::string> {
    return Projetos::instance().resolver(caminho, projeto, true);
  };
  v.conferirCaminhoSemLinks = [](const std::string& caminho, const std::optional<Projeto>& projeto) {
    // On an SSH host the file operations walk the path through the channel
    // themselves, before the read that fed this hook and again before the swap.
    const auto alvo = Projetos::instance().resolverProjeto(projeto);
    if (alvo && alvo->remoto()) return;
    Projetos::instance().conferirCaminhoSemLinks(caminho, projeto);
  };
  v.caminhoDoManifesto = [](const std::string& pedido, const std::string& resolvido) {
    return Checkpoints::caminhoDoManifesto(pedido, resolvido);
  };
  v.checkpointAntes = [](std::optional<CheckpointDoTurno> checkpoint, std::string bytesAntigos, std::string caminho,
                         bool existia, std::string turnoId) -> base::Tarefa<CheckpointDoTurno> {
    auto& cofre = Checkpoints::instance();
    // Each call starts without the record; the turn's journal holds the files
    // earlier calls kept, and a fresh record would drop them from the undo.
    if (!checkpoint) checkpoint = cofre.recuperarTurno(turnoId);
    co_return co_await cofre.guardarAntes(std::move(checkpoint), Bytes(bytesAntigos.begin(), bytesAntigos.end()),
                                          std::move(caminho), existia, std::move(turnoId));
  };
  v.checkpointDepois = [](CheckpointDoTurno checkpoint, std::string caminho,
                          std::string bytesNovos) -> base::Tarefa<CheckpointDoTurno> {
    Checkpoints::instance().guardarDepois(checkpoint, caminho, Bytes(bytesNovos.begin(), bytesNovos.end()));
    co_return checkpoint;
  };

  auto& cofre = Checkpoints::instance();
  cofre.validarEscopoDeEscrita = [] { Permissoes::instance().validarEscopoDeEscrita(); };
  cofre.validarAlvoNoEscopoDeEscrita = [](const std::string& caminho, const std::string& identidade) {
    Permissoes::instance().validarAlvoNoEscopoDeEscrita(caminho, identidade);
  };
}

void iniciarFerramentasDeArquivo() {
  registrarFerramentasDeArquivo();
  ligarVizinhosDasFerramentasDeArquivo();
  Checkpoints::instance().recuperarTurnosInterrompidos();
}

} // namespace zerezi

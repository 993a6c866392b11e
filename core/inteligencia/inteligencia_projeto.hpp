#pragma once
// The project index: for every local project folder a map of its text files,
// built incrementally (a file whose size and modification time did not change
// keeps its entry), stored as one file per root under "indices_de_projeto" in
// the application-support folder and reused from memory for two minutes.
// SSH and LAN projects are never indexed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/inteligencia/construcao_do_mapa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class InteligenciaProjeto {
public:
  using Relogio = std::chrono::system_clock;

  struct MapaEmMemoria {
    Relogio::time_point lidoEm;
    std::shared_ptr<const MapaDoProjeto> mapa;
  };

  // The process's index; a test may make its own.
  static InteligenciaProjeto& instance();
  InteligenciaProjeto() = default;
  InteligenciaProjeto(const InteligenciaProjeto&) = delete;
  InteligenciaProjeto& operator=(const InteligenciaProjeto&) = delete;

  // By normalized root.
  std::map<std::string, MapaEmMemoria> mapasEmMemoria;
  // Relative paths reported changed since the root's last build began.
  std::map<std::string, std::set<std::string>> alteracoesPendentes;

  // The project's map, or none for an SSH or LAN project and a root folder
  // that does not exist. The walk and the reading run on a worker; a root
  // that cannot be listed or an index file that cannot be written fails.
  // The git history counts are refreshed afterwards, not waited for.
  base::Tarefa<std::shared_ptr<const MapaDoProjeto>> mapear(Projeto projeto);

  // A file the tools wrote, moved or deleted: the root's next map reads it
  // again. `caminho` is absolute or relative to the project root.
  void invalidar(const std::optional<Projeto>& projeto, const std::string& caminho);

  // Files per language over the maps built in the last 6 hours, most first,
  // at most 12.
  ContagemOrdenada linguagensRecentes() const;

  static std::vector<std::string> nomesDeSimbolos(const std::string& texto, const std::string& caminho);

  // Where the index files go: "<application support>/indices_de_projeto"
  // (a build creates it). Raises when there is no application-support folder.
  std::string pastaDosIndices() const;
  std::string _arquivoDoIndice(const std::string& raiz) const;

  // What the last build of this instance read and kept, by root.
  struct Construcao {
    std::size_t lidos = 0;
    std::size_t mantidos = 0;
  };
  std::map<std::string, Construcao> construcoes;

  // For tests: the clock, and a folder for the index files.
  std::function<Relogio::time_point()> agora = [] { return Relogio::now(); };
  std::string pastaDosIndicesFixa;

  static constexpr std::chrono::seconds kValidadeNaMemoria{120};
  static constexpr std::chrono::hours kJanelaDasLinguagens{6};
  static constexpr std::chrono::milliseconds kPrazoDoGit{2000};

private:
  base::Tarefa<void> _atualizarAtividadeGit(std::string raiz, std::shared_ptr<const MapaDoProjeto> mapa,
                                            std::string arquivo);
  // The map each root's index file holds, as written, with the file's mark.
  struct Gravado {
    std::shared_ptr<const MapaDoProjeto> mapa;
    indice::MarcaDoArquivo marca;
  };
  std::map<std::string, Gravado> gravados_;
  // The git steps still running end with this index.
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi

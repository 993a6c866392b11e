#pragma once
// A full photograph of a project folder's files (bytes, links, permission
// bits), taken before and after something that changes files without the
// file tools (a shell command), so that its changes reach the turn's vault.
// Local folders only; a folder over SSH has no photograph yet.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// One file that differs between two photographs; `antes` absent for a file
// created, `depois` absent for one removed.
struct AlteracaoArquivoRuntime {
  std::string caminho;
  std::optional<std::string> antes;
  std::optional<std::string> depois;
};

struct FotoArquivosRuntime {
  // Keys are absolute paths, in the order of the walk.
  std::vector<std::pair<std::string, std::string>> conteudos;
  std::map<std::string, std::string> links;
  std::map<std::string, int> modos;

  struct Limites {
    std::chrono::microseconds prazo = std::chrono::seconds(45);
    int profundidade = 64;
    std::size_t entradas = 60000;
    std::size_t arquivos = 30000;
    std::size_t bytesPorArquivo = 8388608;
    std::size_t bytesNoTotal = 134217728;
  };
  static Limites& limites();

  // Walks `raiz` on a worker without following links; raises with the
  // person's text on every refusal (not absolute, a link on the way, a
  // ceiling passed, a special file, a change during the walk, the deadline).
  static base::Tarefa<FotoArquivosRuntime> capturar(std::string raiz);
  // `umLeitor` keeps the reading on the calling thread, for a photograph
  // taken beside other work that needs the cores more.
  enum class Leitura { emParalelo, umLeitor };
  static FotoArquivosRuntime capturarAqui(const std::string& raiz, Leitura leitura = Leitura::emParalelo);
  // Every path whose content differs, sorted; raises when the links differ.
  static std::vector<AlteracaoArquivoRuntime> diferencas(const FotoArquivosRuntime& antes,
                                                         const FotoArquivosRuntime& depois);
  // Whether a segment of the relative path is one the photograph leaves out.
  static bool ignorar(const std::string& relativo);
};

} // namespace zerezi

#pragma once
// The GGUF models already on this computer: the application's own models
// folder and the folders of other local-model tools, read only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// Only models of `zerezi` may be removed by the application.
enum class OrigemDoModelo { zerezi, lmStudio, ollama };

struct ModeloNoPc {
  std::string caminho; // the first part of a split model; an Ollama blob
  std::string nome;    // file name; "model:tag" for Ollama
  std::int64_t tamanho = 0;
  OrigemDoModelo origem = OrigemDoModelo::zerezi;

  // The name the engine and the local API serve it under.
  std::string apelido() const;
  bool operator==(const ModeloNoPc&) const = default;
};

// The home folder and the environment the scan reads.
struct PastasConhecidas {
  std::string home;
  std::map<std::string, std::string> ambiente;

  static PastasConhecidas doProcesso();
  std::vector<std::string> lmStudio() const;
  std::vector<std::string> ollama() const;
  // home/ZereziIA/modelos
  std::string pastaPadraoDeModelos() const;
};

// Sorted by lower-cased name; the first source of a path wins.
base::Tarefa<std::vector<ModeloNoPc>> procurarModelosNoPc(std::string pasta,
                                                          PastasConhecidas pastas = PastasConhecidas::doProcesso());
// The same, blocking, for a caller already on a worker.
std::vector<ModeloNoPc> procurarModelosNoPcAgora(const std::string& pasta, const PastasConhecidas& pastas);

// True when the file begins with "GGUF".
bool ehGguf(const std::string& arquivo);

} // namespace zerezi

#pragma once
// Documents the person attaches or the account brings back: their
// extension, type, local copy and readable text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class Documentos {
public:
  // The extension of a file name, lower case, without the dot; "" when none.
  static std::string extensaoDe(const std::string& nome);
  // The MIME type a name suggests; "application/octet-stream" when unknown.
  static std::string mimeDe(const std::string& nome);
  // Stores a cloud file's bytes in the library; the local path.
  static base::Tarefa<std::string> guardarDaNuvem(std::vector<std::uint8_t> bytes, std::string idDaNuvem,
                                                  std::string nome);
  // The readable text of a document, or the reason it has none.
  struct Leitura {
    std::string texto;
    std::optional<std::string> motivo;
  };
  static base::Tarefa<Leitura> ler(std::string caminho);
};

} // namespace zerezi

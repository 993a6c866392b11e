#pragma once
// The desktop clipboard as the compose box reads it: file paths, a PNG
// image, plain text.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
}

namespace zerezi {

// No clipboard plug-in, or the platform refused: callers may read it as
// "nothing on the clipboard".
struct ErroDaAreaDeTransferencia : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AreaDeTransferencia {
public:
  static AreaDeTransferencia& instance();
  void usarMensageiro(const motor::Mensageiro& m);

  // Local paths of the files copied, in the clipboard's order.
  base::Tarefa<std::vector<std::string>> arquivos();
  // The clipboard image as PNG bytes; empty when there is none.
  base::Tarefa<std::vector<std::uint8_t>> imagemPng();
  // None when the clipboard holds no text.
  base::Tarefa<std::optional<std::string>> texto();
};

} // namespace zerezi

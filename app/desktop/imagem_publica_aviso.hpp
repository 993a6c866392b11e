#pragma once
// A sender's photo from a public HTTPS address, fetched under strict
// limits: no proxy, only a looked-up public address, port 443, at most
// 128 KiB of an image type, 5 s in all. Any doubt answers nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ImagensPublicasDosAvisos {
public:
  static base::Tarefa<std::optional<std::string>> baixar(std::string endereco);
  // One resolved address, 4 or 16 bytes.
  static bool publico(std::span<const std::uint8_t> ip);
  // Empties the cache; a download under way drops its result.
  static void limpar();

  static constexpr std::size_t kMaximoDeBytes = 131072;
};

} // namespace zerezi

#pragma once
// The page fence: which addresses a page read may reach, and the one
// connection it may open. A name is resolved once, every address it gives
// is tested, and the connection goes to the tested address itself, so a
// second resolution can never lead somewhere else.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"

typedef struct _GSocketConnectable GSocketConnectable;

namespace zerezi {

// Raised inside a page read's connection: "page_address_refused" or
// "page_private_address".
class RecusaDaCerca : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CercaDePagina {
public:
  // The refusal text for an address the model gave, or none when it may be
  // fetched.
  static std::optional<std::string> recusa(const std::string& endereco);
  // One resolved address, 4 or 16 bytes.
  static bool enderecoPublico(std::span<const std::uint8_t> bytes);
  // The destination of a page read's connection: the address checked,
  // carrying the host name for TLS. Raises RecusaDaCerca.
  static base::Tarefa<base::ObjetoG<GSocketConnectable>> conectar(std::string uri);
};

} // namespace zerezi

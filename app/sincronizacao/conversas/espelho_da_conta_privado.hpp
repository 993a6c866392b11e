#pragma once
// What only the mirror's own units use: the extensions the account refuses
// and the attachment read off the main thread.
#include <cstddef>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// Names whose extension the account refuses to keep ("" for none).
bool extensaoRecusadaNaNuvem(const std::string& extensao);

// A whole file read and encoded off the main thread (a 20 MiB attachment
// would hold the loop): its size and standard Base64, or why not.
struct LeituraDoAnexo {
  std::optional<std::string> base64;
  std::size_t tamanho = 0;
  std::string erro;
};
base::Tarefa<LeituraDoAnexo> lerArquivoDoAnexo(std::string caminho);

} // namespace zerezi

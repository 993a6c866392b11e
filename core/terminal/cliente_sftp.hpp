#pragma once
// The SFTP channel of an SSH connection, as the tools use it: attributes
// without following links, the start of a file, a folder's names. The SSH
// client provides it; tests use a fake over a local folder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct AtributosSftp {
  bool pasta = false;
  bool link = false;
  std::optional<std::int64_t> tamanho;
};

struct EntradaSftp {
  std::string nome;
  std::optional<AtributosSftp> atributos;
};

class ClienteSftp {
public:
  virtual ~ClienteSftp() = default;
  // Fails with the server's error for a path that does not exist.
  virtual base::Tarefa<AtributosSftp> atributosSemSeguir(std::string caminho) = 0;
  // At most `maximo` bytes from the file's start; the file is closed on every way out.
  virtual base::Tarefa<std::string> lerInicio(std::string caminho, std::size_t maximo) = 0;
  // In the order the server gives, "." and ".." included when it sends them.
  virtual base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) = 0;
  virtual void fechar() = 0;
};

} // namespace zerezi

#pragma once
// A batch of whole-file replacements written into a project as one
// transaction: every file must still hold exactly the bytes (and mode) the
// caller expects, every write is read back, and a failure puts back the
// files already written. Locally through the project's file operations;
// on an SSH project through the SFTP client the caller hands in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class ClienteSftp;

struct TrocaDeBytesExatos {
  std::string caminho; // absolute, inside the project
  // None: the file must not exist now.
  std::optional<std::vector<std::uint8_t>> antes;
  // None: the file is removed.
  std::optional<std::vector<std::uint8_t>> depois;
  // Bits afterwards; none: the current ones, 0644 for a new file.
  std::optional<int> modoDepois;
  // Bits the file must have now; none: not checked.
  std::optional<int> modoAntes;
};

struct OpcoesDosBytesExatos {
  ClienteSftp* sftp = nullptr;
  // Runs the checks alone and writes nothing.
  bool somenteConferir = false;
  // Called with the before state of each file just before it is written or
  // removed (not when putting it back), so a turn's vault keeps it as it
  // keeps the file tools' writes; a failure stops that write.
  AntesDeGravar antesDeGravar;
};

// Fails with ErroDeEstadoDoArquivo carrying a "checkpoint_…" or
// "executor_unavailable" code, ErroDeFormato "account_changed", or the
// failure of `validar`, the edit context, the permission checks and the
// file operations. `validar` throws once the caller's operation may no
// longer go on; it runs before and after every step.
base::Tarefa<void> aplicarBytesExatos(Projeto projeto, std::vector<TrocaDeBytesExatos> trocas,
                                      std::function<void()> validar, OpcoesDosBytesExatos opcoes = {});

// SHA-256 of the bytes as 64 lower-case hex digits; "-" for an absent file.
std::string impressaoDosBytes(const std::optional<std::vector<std::uint8_t>>& bytes);

} // namespace zerezi

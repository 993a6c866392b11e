#pragma once
// Writes a whole file so that readers see the old content or the new one,
// never a mixture: a temporary beside the target, flushed, then renamed.
//
// Only the Linux procedure exists: a rename replaces the target in one step.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct OpcoesDeGravacao {
  // Permission bits, 0 to 0777, set before the file becomes visible.
  std::optional<int> modoPosix;
  // Raises to abort the write; called at several points of it, on the main loop.
  std::function<void()> validar;
  // Awaited just before the rename.
  std::function<base::Tarefa<void>()> validarAntesDeTrocar;
  // The folder is flushed after the rename as well, so that the new name,
  // not only the bytes, survives a crash of the machine.
  bool sincronizarPasta = false;
};

class ArquivoAtomico {
public:
  using Relator = std::function<void(const std::string& evento, const nlohmann::json& dados)>;

  // Fails with std::invalid_argument for a mode out of range, with
  // std::filesystem::filesystem_error for the file system, or with whatever
  // `validar` raised. On failure no temporary file is left behind.
  static base::Tarefa<void> gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes,
                                        OpcoesDeGravacao opcoes = {});
  static base::Tarefa<void> gravarTexto(std::string caminho, std::string texto);
  // Puts an existing file `temporario` in the place of `alvo`. `modoPosix`
  // is not used here. On failure `temporario` is left as it was.
  static base::Tarefa<void> substituir(std::string temporario, std::string alvo, OpcoesDeGravacao opcoes = {});
  // Blocking: sets the mode of an existing file (a symbolic link is refused)
  // and flushes it to the device.
  static void definirModoPosix(const std::string& caminho, int modo);
  // Copies an unreadable state file aside and returns the copy's name; the
  // file itself stays where it is.
  static base::Tarefa<std::string> preservarInvalido(std::string arquivo);

  // Where failures that do not reach a caller are reported (the local log).
  // Called on the main loop; an empty function removes it.
  static void aoRelatar(Relator relator);
};

} // namespace zerezi

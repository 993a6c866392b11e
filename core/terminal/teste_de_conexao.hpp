#pragma once
// The SSH form's two checks: its required fields, and a real connection and
// authentication that opens no shell and leaves nothing open.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"

namespace zerezi {

// None when the fields are valid, else one failure text (untranslated).
std::optional<std::string> conferirFormulario(std::string_view servidor, std::string_view porta,
                                              std::string_view usuario);

inline constexpr std::chrono::milliseconds kLimiteDoTesteDeConexao{20000};

struct OpcoesDoTesteDeConexao {
  std::optional<std::string> senha;
  std::optional<std::string> senhaDaChave;
  std::chrono::milliseconds limite = kLimiteDoTesteDeConexao; // until authenticated
};

// None on success, else a failure text (untranslated). A new or changed
// server key goes through the same trust decision as a real connection.
base::Tarefa<std::optional<std::string>> testarConexao(Servidor servidor, OpcoesDoTesteDeConexao opcoes = {});

} // namespace zerezi

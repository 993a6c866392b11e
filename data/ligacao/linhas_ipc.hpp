#pragma once
// One-line framing shared by both ends of the database link.
#include <chrono>
#include <cstddef>
#include <string>

#include <gio/gio.h>

#include "base/tarefa.hpp"

namespace zerezi::ligacao {

// The first line, without its line feed, as valid UTF-8 (malformed sequences
// replaced). Fails when the peer closes first, when `limite` bytes arrive
// without a line feed, or when `prazo` passes.
base::Tarefa<std::string> lerLinha(GInputStream* entrada, std::size_t limite, std::chrono::milliseconds prazo);

base::Tarefa<void> escreverTudo(GOutputStream* saida, std::string bytes);

base::Tarefa<void> fecharConexao(GIOStream* conexao);

[[noreturn]] void lancarErroGio(GError* erro, const std::string& contexto);

} // namespace zerezi::ligacao

#pragma once
// Where the key of an SSH project is found: a local key file first, then the
// account's vault.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"

namespace zerezi {

class Store;
struct Projeto;

// Largest key file read or sent.
constexpr std::int64_t kMaiorChaveSsh = 65536;

// A vault lookup by connection id: the service's map (`chave_pem`,
// `senha_chave`); an empty map when there is no entry.
using BuscaNoCofre = std::function<base::Tarefa<nlohmann::json>(std::string)>;

// The file's text when it exists, holds at most kMaiorChaveSsh bytes and is a
// PEM key; read off the main loop.
base::Tarefa<std::optional<std::string>> lerChavePem(std::string caminho);

// Never fails: a lookup that fails counts as no entry.
base::Tarefa<CredencialSshNuvem> localizarCredencialSshNuvem(BuscaNoCofre buscar, Projeto projeto,
                                                             std::optional<std::string> senhaLocal = std::nullopt,
                                                             Store* store = nullptr);

} // namespace zerezi

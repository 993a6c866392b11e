#pragma once
// Where the key of an SSH project is found: a key file on this device first,
// then the account's vault.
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

// Largest key file sent, in bytes.
constexpr std::int64_t kMaiorChaveSsh = 65536;
// Largest key file taken when looking for a connection's key or picking one.
constexpr std::int64_t kMaiorChaveProcurada = 65535;

// A vault lookup by connection id: the service's map (`chave_pem`,
// `senha_chave`); an empty map when there is no entry.
using BuscaNoCofre = std::function<base::Tarefa<nlohmann::json>(std::string)>;

// The file's text when it exists, holds at most `maximo` bytes and is a PEM
// key; read off the main loop.
base::Tarefa<std::optional<std::string>> lerChavePem(std::string caminho, std::int64_t maximo = kMaiorChaveSsh);

// The project's own key file when it exists, else the one the store keeps for
// its host, port and user; then the vault under the project's reference and
// then its name. Never fails: a file or a lookup that fails counts as none.
base::Tarefa<CredencialSshNuvem> localizarCredencialSshNuvem(BuscaNoCofre buscar, Projeto projeto,
                                                             std::optional<std::string> senhaLocal = std::nullopt,
                                                             Store* store = nullptr);

} // namespace zerezi

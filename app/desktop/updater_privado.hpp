#pragma once
// Readers and helpers the updater's files share.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi::transporte {
class ClienteHttp;
}

namespace zerezi::atualizacao {

// A client for the update host; the anchors' certificate authority, when
// set, is the one certificate file it trusts (the hand-trial host's), in
// place of the system's. `inatividade` of 0 sets no limit per read.
std::unique_ptr<transporte::ClienteHttp> clienteDoHost(std::chrono::seconds inatividade = std::chrono::seconds(0));

// A member as text: absent or null is empty, a number its decimal text.
std::string textoDoMembro(const nlohmann::json& mapa, const char* nome);
// `nome`, or `alternativo` when `nome` is absent or null.
std::string textoDoMembroOu(const nlohmann::json& mapa, const char* nome, const char* alternativo);
// A number truncated to an integer; absent or null gives `padrao`; any other
// type raises std::invalid_argument.
std::int64_t inteiroDoMembro(const nlohmann::json& mapa, const char* nome, std::int64_t padrao);
const nlohmann::json& membroOu(const nlohmann::json& mapa, const char* nome, const char* alternativo);

// The folder of the application-support folder that keeps the packages.
inline constexpr const char* kPastaDosPacotes = "atualizacoes";

inline constexpr const char* kSemTamanho =
    "as informações desta atualização estão incompletas (falta o tamanho do pacote); nada foi baixado";

// "ChatZereziIA/" and the application's version.
std::string agenteDoUsuario();
// Ed25519 over the exact bytes; false for a malformed key or signature.
bool assinadoPor(std::string_view documento, std::string_view assinatura, std::string_view chave);

// Bytes an unprivileged user may still write on the volume of `pasta`
// (statvfs); none when it cannot be asked.
base::Tarefa<std::optional<std::int64_t>> espacoLivreNaPasta(std::string pasta);

} // namespace zerezi::atualizacao

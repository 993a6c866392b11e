#pragma once
// The attachments of shared queue items: a device that is not the executor
// sends file bytes inside the sealed item (at most 180,000 per item); every
// device writes the bytes it receives to files of its own; the executor's
// local paths and remote addresses are opened only where it sealed them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

namespace anexos_da_fila {
inline constexpr std::size_t kMaximoDeBytes = 180'000;
inline constexpr std::size_t kMaximoDoTextoDeBytes = 240'000;
} // namespace anexos_da_fila

using LeitorDeAnexo = std::function<base::Tarefa<std::string>(std::string caminho)>;
// (part index, bytes, extension) -> the path written.
using GravadorDeAnexo = std::function<base::Tarefa<std::string>(std::size_t indice, std::string bytes,
                                                                std::string extensao)>;
using AutorizadorDeAnexo = std::function<bool(const nlohmann::json& parte)>;

// Errors are std::runtime_error with the codes queue_remote_requires_local_approval,
// queue_attachment_unavailable, queue_attachment_too_large.
base::Tarefa<std::vector<nlohmann::json>> prepararAnexosDaFila(LeitorDeAnexo ler, bool executor,
                                                               std::vector<nlohmann::json> partes);
// Errors: queue_remote_url_invalid, queue_remote_requires_local_approval,
// queue_cloud_id_invalid, queue_video_id_invalid, queue_attachment_unavailable,
// queue_attachment_too_large.
base::Tarefa<std::vector<nlohmann::json>> abrirAnexosDaFila(std::string nomeRemoto, bool executor,
                                                            GravadorDeAnexo gravar, std::vector<nlohmann::json> partes,
                                                            AutorizadorDeAnexo autorizado);
// SHA-256 hex of the part's JSON with its top-level keys sorted.
std::string _fingerprintDoAnexoDaFila(const nlohmann::json& parte);

} // namespace zerezi

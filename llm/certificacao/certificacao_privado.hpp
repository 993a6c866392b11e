#pragma once
// Helpers shared by the two certification runs; not for other callers.
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/proximo_com_limite.hpp"

namespace zerezi::certificacao {

using Json = nlohmann::ordered_json;

// The idle limit of a stream, shared with the model requests outside a turn.
using Relogio = RelogioDoFluxo;
using SemEventos = FluxoSemEventos;
using zerezi::proximoComLimite;

// The failure as the person reads it: humanError with status 0.
std::string textoDoErro(std::exception_ptr erro);
std::string textoDoErro(std::string_view texto);

std::string sha256Hex(std::string_view texto);
// A JSON value as text: strings as they are, null as empty, others encoded.
using base::campo::comoTexto;
// A whole number in text form, blanks around allowed.
std::optional<std::int64_t> inteiroDoTexto(std::string_view texto);

// A new folder under the system's temporary folder; throws when it cannot.
std::string criarPastaTemporaria(const std::string& prefixo);
// Removes the folder and its contents, ignoring failures.
void apagarPasta(const std::string& pasta) noexcept;

std::string emBase36(std::uint64_t n);

} // namespace zerezi::certificacao

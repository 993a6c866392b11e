#pragma once
// Durable resume: a task cut off by the application's closing is marked
// interrupted at the next start, with the last safe point described.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/missoes/freio_da_retomada.hpp"

namespace zerezi {

class ExecucaoDaTarefa;
class Message;
struct PedidoFerramenta;

namespace retomada_duravel {

inline constexpr const char* kErroDeInterrupcao =
    "execucao_interrompida: o aplicativo fechou antes da confirmação final";

// An assistant message still "streaming" becomes "blocked" with the
// interruption error; its running journal entries become uncertain and its
// execution record "interrompida" with a resume point. Other messages are
// left alone. Answers whether the message changed.
bool prepararInterrupcao(Message& mensagem, std::int64_t agora);

// The safe point of an execution record's JSON (its `diario`).
std::string descreverPontoSeguro(const nlohmann::ordered_json& execucao);

// The identity of a call across runs: the SHA-256 (hex) of the tool name and
// its arguments with their keys in a fixed order (the call id takes no part).
std::string assinaturaDuravel(const PedidoFerramenta& pedido);

inline constexpr const char* kTextoDoFreio = kTextoDoFreioDaRetomada;

// Why a resume must not run again: it came back to the same blocker with no
// new confirmed effect, or the chain of resumes is used up.
enum class MotivoFreioRetomada { bloqueioRepetido, tentativasEsgotadas };

// The SHA-256 (hex) of the pending items' families, or "" when none has one;
// reworded items of one kind (ids, paths, numbers) sign alike.
std::string assinaturaDoBloqueio(const std::vector<std::string>& pendencias);
// The SHA-256 (hex) of the confirmed journal entries' signatures, or "".
std::string assinaturaDoProgresso(const ExecucaoDaTarefa& execucao);

// The record the next turn continues with: the same request, checkpoint and
// journal, stage "recuperando", one more attempt, the old signatures kept
// for the brake and nothing of the old work area.
ExecucaoDaTarefa copiarParaRetomada(const ExecucaoDaTarefa& execucao, std::int64_t agora, const std::string& mensagemId);

// Only a record that is itself a resume can be braked.
std::optional<MotivoFreioRetomada> motivoParaFrearRetomada(const ExecucaoDaTarefa& execucao);

// The brake step run before a resume and at the end of a turn: a resumable
// record with a reason stops being resumable and says why (the text given,
// translated by the caller). Answers whether it changed.
bool frearRetomadaRepetida(ExecucaoDaTarefa& execucao, std::int64_t agora, const std::string& textoDoFreio);

// The internal note the continuing turn hands the model: the goal, the safe
// point and the journal, so that confirmed effects are not repeated.
std::string notaDeRetomadaDuravel(const ExecucaoDaTarefa& execucao);

} // namespace retomada_duravel
} // namespace zerezi

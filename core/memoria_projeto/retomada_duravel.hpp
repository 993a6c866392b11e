#pragma once
// Durable resume: a task cut off by the application's closing is marked
// interrupted at the next start, with the last safe point described.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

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

} // namespace retomada_duravel
} // namespace zerezi

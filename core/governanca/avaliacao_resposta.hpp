#pragma once
// The aggregate event of an answer's rating: counts, duration, model and mode,
// never a text of the conversation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zerezi {

class ExecucaoDaTarefa;
class Message;

namespace avaliacao_resposta {

// The reason trimmed and lower-cased when it is a known one, else "".
std::string normalizarMotivoAvaliacao(std::string_view motivo);

// The verifications and failures of a task record's completion proof.
struct ProvaDaTarefa {
  std::int64_t verificacoes = 0;
  std::int64_t falhas = 0;
};
std::optional<ProvaDaTarefa> provaDaExecucao(const ExecucaoDaTarefa& execucao);

struct DadosDaAvaliacao {
  bool consentimento = false; // the person's choice, sent as it is
  std::string versao;
  int build = 0;
  std::string provedor;
  std::string modo; // "code", "zu" or "chat"
  std::string avaliacao;
  std::string anterior;
  std::string motivo;
  std::string motivoAnterior;
};

// Fails with std::invalid_argument("use up ou down") for another rating.
nlohmann::ordered_json eventoDeAvaliacaoResposta(const Message& mensagem, const DadosDaAvaliacao& dados);

} // namespace avaliacao_resposta
} // namespace zerezi

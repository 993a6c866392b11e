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
  std::string modo; // "code", "zu"; anything else is sent as "chat"
  std::string avaliacao;
  std::string anterior;
  std::string motivo;
  std::string motivoAnterior;
};

// What the event counts of the rated answer; out-of-range counts are clamped.
struct ContagensDaAvaliacao {
  std::string modelo;
  std::string status;
  std::int64_t ferramentas = 0;
  std::int64_t testes = 0;
  std::int64_t falhas = 0;
  std::int64_t fallbacks = 0;
  std::int64_t duracaoMs = 0;
  std::int64_t tokens = 0;
};

// The message's model, status, duration, tokens and tool actions, its task
// proof's verifications and failures and its record's engine switches.
ContagensDaAvaliacao contagensDaMensagem(const Message& mensagem);

// Fails with std::invalid_argument ("rating: use up ou down: <value>") for
// another rating.
nlohmann::ordered_json eventoDeAvaliacaoResposta(const ContagensDaAvaliacao& contagens,
                                                 const DadosDaAvaliacao& dados);
nlohmann::ordered_json eventoDeAvaliacaoResposta(const Message& mensagem, const DadosDaAvaliacao& dados);

} // namespace avaliacao_resposta
} // namespace zerezi

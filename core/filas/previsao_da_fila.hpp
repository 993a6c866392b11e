#pragma once
// How long queued prompts take, from the durations of earlier answers of
// the same account.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// One finished answer.
struct AmostraDeDuracao {
  std::string modelo;
  std::string modo; // "code", "zu" or "chat"
  std::int64_t caracteres = 0;
  std::int64_t ferramentas = 0;
  std::int64_t duracaoMs = 0;

  nlohmann::ordered_json toJson() const;
  // Throws std::runtime_error for anything that is not a prompt sample.
  static AmostraDeDuracao fromJson(const nlohmann::json& j);
};

struct PrevisaoDaFila {
  std::chrono::milliseconds restante{0};
  int amostras = 0; // below 3: no estimate
  std::chrono::system_clock::time_point terminaEm(std::chrono::system_clock::time_point agora) const {
    return agora + restante;
  }
};

class EstimadorDaFila {
public:
  static constexpr std::size_t kMaximoDeAmostras = 60;

  // Drops impossible samples; keeps the last 60.
  void registrar(const AmostraDeDuracao& amostra);
  PrevisaoDaFila estimar(std::int64_t caracteres, const std::string& modelo, const std::string& modo,
                         std::int64_t ferramentas = 0,
                         std::chrono::milliseconds decorrido = std::chrono::milliseconds{0}) const;
  const std::vector<AmostraDeDuracao>& historico() const { return amostras_; }
  void limpar() { amostras_.clear(); }

private:
  std::vector<AmostraDeDuracao> amostras_; // oldest first
};

class Conversation;
class Message;

// The mode prompts are filed under: "code", "zu" or "chat".
std::string modoDaFila(const Conversation& conversa);

// The measurement of a shared item while the executor runs it.
struct MedidaDoPromptDaFila {
  std::string itemId;
  std::string dono;
  std::uint64_t geracao = 0;
  std::string modelo;
  std::string modo;
  std::int64_t caracteres = 0;
  std::set<std::string> idsAntes;
  std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
  std::map<std::string, std::int64_t> ferramentasPorMensagem;

  std::chrono::milliseconds decorrido() const;
  // Counts an assistant message created during the run.
  void observar(const Message& mensagem);
  // The sum over ferramentasPorMensagem.
  std::int64_t ferramentas() const;
};

// The executor's published estimate of `item`, walking `ids` (running
// items, then queued ones) over the opened publications; none when one on
// the way is missing, withdrawn, malformed, stale (45 s) or from the future.
std::optional<PrevisaoDaFila> previsaoPublicadaDaFila(std::int64_t agoraMs, const std::string& item,
                                                     const std::vector<std::string>& ids,
                                                     const std::map<std::string, nlohmann::json>& publicadas);

} // namespace zerezi

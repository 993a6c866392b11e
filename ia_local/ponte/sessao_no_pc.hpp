#pragma once
// One device's channel to this computer, from its hello or pairing to its
// close: the sealed operations and the chats relayed to the engine.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_pc.hpp"

namespace zerezi {

class CanalDaPonte;
class SessaoCifrada;

class SessaoNoPc : public std::enable_shared_from_this<SessaoNoPc> {
public:
  static constexpr int kChatsEmCurso = 2;
  static constexpr int kChatsPorMinuto = 40;
  static constexpr std::size_t kPedacoSse = 8192;
  static constexpr std::int64_t kIntervaloSseMs = 60;
  static constexpr std::size_t kMaxNome = 60;
  // Characters of a line before the hello: a hello or a pairing fits many
  // times over, and a stranger gets no room to fill.
  static constexpr std::size_t kLinhaAntesDoOla = 16 * 1024;

  SessaoNoPc(PonteDoPc& ponte, std::shared_ptr<CanalDaPonte> canal);
  ~SessaoNoPc();
  SessaoNoPc(const SessaoNoPc&) = delete;
  SessaoNoPc& operator=(const SessaoNoPc&) = delete;

  // Serves the channel; completes once the session has ended.
  base::Tarefa<void> rodar();
  // Tells the device "revogado" and closes.
  base::Tarefa<void> revogar();
  // Safe to call more than once.
  base::Tarefa<void> encerrar();

  const std::optional<AparelhoPareado>& aparelho() const { return aparelho_; }
  bool fechada() const { return fechada_; }
  bool soControle() const { return soControle_; }

private:
  void tratarLinha(const std::string& linha);
  void ola(const JsonDaPonte& j);
  void parear(const JsonDaPonte& j);
  void recusar(const std::string& motivo);
  void fecharDepois(std::chrono::milliseconds atraso);
  void operar(JsonDaPonte payload);
  base::Tarefa<void> responder(JsonDaPonte payload);
  base::Tarefa<void> chat(std::string id, JsonDaPonte corpo);
  base::Tarefa<void> vigiar();
  base::Tarefa<JsonDaPonte> estado(bool comEnderecos);
  JsonDaPonte estadoSemEnderecos() const;
  bool cabe();
  void enviar(const JsonDaPonte& payload);
  void enviarClaro(const JsonDaPonte& linha);
  void disparar(base::Tarefa<void> t, const char* oque);

  PonteDoPc& ponte_;
  std::shared_ptr<CanalDaPonte> canal_;
  std::unique_ptr<SessaoCifrada> cifra_;
  std::optional<AparelhoPareado> aparelho_;
  // Request id → (which chat, its abort).
  std::map<std::string, std::pair<std::uint64_t, base::Cancelamento>> chats_;
  std::uint64_t numeroDoChat_ = 0;
  std::deque<std::int64_t> inicios_;
  bool fechada_ = false;
  bool despedida_ = false; // a refusal or a pairing answer went out
  bool soControle_ = false;
  std::int64_t inicio_ = 0;
  std::optional<std::int64_t> ultimaLinha_;
  base::Cancelamento fim_;
};

} // namespace zerezi

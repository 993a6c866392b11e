#pragma once
// The computer's side of the phone bridge: its identity, the paired
// devices, the invites, the switches, and what it listens on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"

namespace zerezi {

class CanalDaPonte;
class EscutaDoPc;

// What the bridge sees of the engine.
struct MotorParaPonte {
  std::string motor; // the state's name
  std::optional<std::string> base; // ends in "/v1"; only while "ligado"
  std::string chave;
  std::string apelido;
};

struct AparelhoPareado {
  std::string id;
  std::string nome;
  std::string pub; // 32 bytes
  std::int64_t criado = 0;
  std::int64_t visto = 0;
  std::string via; // "casa", "nuvem" or empty

  JsonDaPonte toJson() const;
  // Raises on a value of the wrong type.
  static AparelhoPareado fromJson(const JsonDaPonte& j);
};

// Ports and waits of the bridge; tests shorten or move them.
struct OpcoesDaPonte {
  int portaTcp = ponte::kPortaTcp;
  int portaDescoberta = ponte::kPortaDescoberta;
  std::chrono::milliseconds prazoDoOla{15000};
  std::chrono::milliseconds ocioso{180000};
  std::chrono::milliseconds antesDeFecharRecusa{300};
  std::chrono::milliseconds antesDeFecharPareamento{500};
  std::chrono::milliseconds prazoDoMotor{120000};
  std::chrono::milliseconds esperaDoPedidoDeEquipe{30000};
  std::chrono::milliseconds fimDoPedidoDeEquipe{5000};
  std::chrono::milliseconds intervaloDoParcial{400};
  // Called on each new relay listener before it starts (its pauses).
  std::function<void(EscutaDoPc&)> prepararEscuta;
};

class PonteDoPc : public base::Ouvivel {
public:
  static constexpr int kMaxSessoes = 16;
  // Connections at home still without an accepted hello. They share this
  // pool and give way to newcomers, so strangers never fill the sessions.
  static constexpr int kMaxEstranhos = 4;
  static constexpr std::int64_t kVidaDoConviteMs = 300'000;

  using LigarOuDesligar = std::function<base::Tarefa<void>(bool)>;
  using Retrato = std::function<base::Tarefa<JsonDaPonte>()>;
  using Motor = std::function<MotorParaPonte()>;

  PonteDoPc(LigarOuDesligar ligarIa, Retrato retratoParaAparelhos, Motor motorParaPonte);
  ~PonteDoPc() override;
  PonteDoPc(const PonteDoPc&) = delete;
  PonteDoPc& operator=(const PonteDoPc&) = delete;

  // Reads or creates `ponte.json` and the identity; never fails.
  base::Tarefa<void> carregar(std::string pasta);
  base::Tarefa<void> salvar();
  // Queues one application of the switches and starts it.
  void sincronizar(bool iaAtiva);
  // Completes once every queued application has run.
  base::Tarefa<void> aplicado();
  base::Tarefa<void> definirUsarNoCelular(bool valor, bool iaAtiva);
  base::Tarefa<void> definirControleRemoto(bool valor, bool iaAtiva);
  base::Tarefa<void> definirEquipe(std::string id, bool permitida);
  base::Tarefa<void> _guardarEAplicar(bool iaAtiva);
  base::Tarefa<ConviteDaPonte> novoConvite();
  void cancelarConvites();
  base::Tarefa<void> revogar(std::string id);
  base::Tarefa<void> encerrar();

  std::string nome() const;
  std::optional<int> portaEmUso() const;
  std::size_t sessoesAtivas() const;

  bool usarNoCelular() const { return usarNoCelular_; }
  bool controleRemoto() const { return controleRemoto_; }
  const std::string& pc() const { return pc_; }
  // Worked out at its first use.
  const std::string& publica() const;
  const std::vector<AparelhoPareado>& aparelhos() const { return aparelhos_; }
  const std::set<std::string>& equipes() const { return equipes_; }
  bool ativa() const { return ativa_; }
  bool naRede() const { return naRede_; }
  bool comConta() const { return comConta_; }
  // The relay listener, or none.
  const EscutaDoPc* escuta() const;

  // The names of devices right after they pair.
  using Id = std::uint64_t;
  Id ouvirNovosAparelhos(std::function<void(const std::string&)> ouvinte);
  void pararDeOuvirNovosAparelhos(Id id);

  // Set before `carregar`.
  void definirOpcoes(OpcoesDaPonte opcoes);
  const OpcoesDaPonte& opcoes() const;

  // The discovery answer to one datagram from `origem`, or nothing.
  static std::optional<std::string> respostaDaDescoberta(std::string_view pc, std::string_view datagrama,
                                                         std::string_view origem, std::optional<int> porta);

  // Used by the sessions and the team requests.
  const AparelhoPareado* _aparelho(const std::string& id) const;
  void _registrarVisto(const std::string& id, const std::string& via);

  struct Interno;
  Interno& interno() { return *d_; }

private:
  bool usarNoCelular_ = false;
  bool controleRemoto_ = false;
  std::string pc_;
  mutable std::string publica_;
  std::vector<AparelhoPareado> aparelhos_;
  std::set<std::string> equipes_;
  bool ativa_ = false;
  bool naRede_ = false;
  bool comConta_ = false;
  std::unique_ptr<Interno> d_;
};

} // namespace zerezi

#pragma once
// One inference-server process for one model: found, started with a fixed
// argument list and a cleaned environment, health-checked until it answers,
// then watched. Its pid and identity files let a later run kill an engine
// this one left behind.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

enum class EstadoDoMotor { desligado, ligando, ligado, erro };

// "desligado", "ligando", "ligado" or "erro": what paired devices read.
const char* nomeDoEstado(EstadoDoMotor estado);

struct PedidoDoMotor {
  std::string caminhoDoModelo;
  std::string apelido;
  int camadasNaGpu = 0; // 999: all
  int contexto = 8192;
  std::optional<int> threads;
  bool embeddings = false;
  bool registrar = true;

  bool operator==(const PedidoDoMotor&) const = default;
};

struct BufferDoMotor {
  std::int64_t bytes = 0;
  bool gpu = false;
  bool operator==(const BufferDoMotor&) const = default;
};

class MotorLocal : public base::Ouvivel {
public:
  struct Opcoes {
    // Replaces the executable search when set.
    std::optional<std::string> executavelForcado;
    // Pid, identity and log files and the CUDA build; none writes no file.
    std::optional<std::string> pastaDeTrabalho;
    // Time limits; tests shorten them.
    std::chrono::milliseconds prazoDeCarga{240000};
    std::chrono::milliseconds passoDaCarga{400};
    std::chrono::milliseconds intervaloDoVigia{10000};
    int falhasParaDesistir = 6;
    std::chrono::milliseconds esperaDoTerm{5000};
    std::chrono::milliseconds esperaDoKill{5000};
    // The whole health query (connection and answer).
    std::chrono::milliseconds prazoDaConsulta{5000};
    // The port tried first.
    int portaPreferida = 39281;
    // Runs once a port is chosen, before the engine binds it (tests take it then).
    std::function<void(int porta)> depoisDeEscolherAPorta;
  };

  MotorLocal();
  explicit MotorLocal(Opcoes opcoes);
  ~MotorLocal() override;
  MotorLocal(const MotorLocal&) = delete;
  MotorLocal& operator=(const MotorLocal&) = delete;

  // The request to use once any earlier process is gone.
  using Reavaliar = std::function<base::Tarefa<PedidoDoMotor>()>;

  // Completes when the engine answers; fails with a translated text and
  // leaves the engine in `erro`. A superseded start ends quietly.
  base::Tarefa<void> ligar(PedidoDoMotor pedido, bool preferirCuda = false, Reavaliar reavaliar = {});
  // Quiet stops keep the request, error text and speed.
  base::Tarefa<void> desligar(bool silencioso = false);
  // Kills an engine an earlier run left in the work folder, by identity.
  base::Tarefa<void> matarOrfao();
  base::Tarefa<std::optional<std::string>> localizarExecutavel(bool preferirCuda) const;

  void definirPastaDeTrabalho(std::string pasta);
  const std::optional<std::string>& pastaDeTrabalho() const;

  EstadoDoMotor estado() const;
  const std::string& erro() const;
  // The request in force; its identity tells one start from another.
  const std::shared_ptr<const PedidoDoMotor>& pedido() const;
  std::optional<int> porta() const;
  const std::string& chave() const;
  std::optional<double> tokensPorSegundo() const;
  const std::map<std::string, BufferDoMotor>& buffers() const;
  const std::deque<std::string>& linhasRecentes() const;
  std::uint64_t geracao() const;
  // Health checks missed in a row by the watch.
  int falhasSeguidas() const;

  // http://127.0.0.1:<port>/v1 (port 0 when none).
  std::string baseUrl() const;
  std::optional<std::int64_t> memoriaGpuAlocada() const;
  std::optional<std::int64_t> memoriaRamAlocada() const;
  std::optional<std::string> arquivoDeLog() const;
  std::optional<std::string> pastaCuda() const;
  // `llama` beside the application's own executable.
  static std::string pastaEmbutida();

  // Stops logging and keeping output until the next start.
  void suspenderRegistroAteReiniciar();

  static std::vector<std::string> argumentosDoServidor(const PedidoDoMotor& pedido, int porta);
  static std::map<std::string, std::string> ambienteDoServidor(const std::map<std::string, std::string>& doPai,
                                                               const std::map<std::string, std::string>& extra);
  static std::optional<double> velocidadeDaLinha(std::string_view linha);
  struct BufferLido {
    std::string chave; // device "/" kind
    BufferDoMotor registro;
  };
  static std::optional<BufferLido> bufferDaLinha(std::string_view linha);
  // "linux:<boot id>:<start time>" of a live llama-server, else none.
  static std::optional<std::string> identidadeDoMotor(int pid);
  // The translated reason for an exit code, from the recent lines.
  std::string explicarSaida(int codigo) const;

private:
  struct Interno;
  struct Processo;
  base::Tarefa<void> iniciarProcesso(std::string executavel, int porta, std::uint64_t minha);
  base::Tarefa<void> vigiarSaida(std::shared_ptr<Processo> p);
  void ouvirLinha(const std::shared_ptr<Processo>& p, std::string linha);
  void vigiar(std::uint64_t minha);
  base::Tarefa<void> lacoDoVigia(std::uint64_t minha);

  std::unique_ptr<Interno> d_;
};

} // namespace zerezi

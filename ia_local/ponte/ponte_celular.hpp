#pragma once
// The phone's side of the bridge: the paired computers, their keys in the
// secret store, how each is reached, and one sealed connection per computer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"

namespace zerezi {

class CanalDaPonte;

// No road to the computer opened, or an open one went: "pc_offline",
// "ponte fechou", "ponte caiu".
class PonteSemRede : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A wait on the computer passed its deadline.
class PontePrazoEsgotado : public std::runtime_error {
public:
  PontePrazoEsgotado();
};
// The channel ended before the computer said anything.
class PonteSemResposta : public std::runtime_error {
public:
  PonteSemResposta();
};

struct PcPareado {
  std::string pc;
  std::string nome;
  std::string pub; // 32 bytes
  std::string ap;
  std::vector<std::string> e;
  bool nuvem = false;
  std::int64_t criado = 0;

  std::string idDoProvedor() const { return "ponte-pc-" + pc; }
  JsonDaPonte toJson() const;
  static PcPareado fromJson(const JsonDaPonte& j);
};

enum class EstadoDoPc { procurando, casa, nuvem, offline, revogado };

// The phone side's secret-store entries, each suffixed "@" + the account
// part ("sem-conta" when nobody is signed in).
class CofreDoSistema {
public:
  // `conta` gives the signed-in account's id, or nothing.
  explicit CofreDoSistema(std::function<std::optional<std::string>()> conta = {});
  virtual ~CofreDoSistema() = default;
  virtual base::Tarefa<std::optional<std::string>> ler(std::string nome);
  // Raises CofreIndisponivel when the store cannot keep it.
  virtual base::Tarefa<void> gravar(std::string nome, std::string valor);
  virtual base::Tarefa<void> apagar(std::string nome);
  std::string parteDaConta() const;

private:
  std::function<std::optional<std::string>()> conta_;
};

// One open, sealed connection to a paired computer.
class ConexaoComPc : public std::enable_shared_from_this<ConexaoComPc> {
public:
  // Says hello on a fresh channel; closes it and fails on refusal
  // (PonteRecusada), a bad answer (PonteCifraErro) or a time-out.
  static base::Tarefa<std::shared_ptr<ConexaoComPc>> abrir(std::shared_ptr<CanalDaPonte> canal, PcPareado pc,
                                                           std::string privada);
  ~ConexaoComPc();

  // A fresh state report; 6 s, or "ponte caiu" when the connection drops.
  base::Tarefa<JsonDaPonte> estado();
  // The computer's answer messages ("sse", "resp", "fim", "erro"). Sent at
  // the first read; dropping the stream cancels the request.
  base::Fluxo<JsonDaPonte> chat(JsonDaPonte corpo);
  base::Tarefa<void> fechar();
  std::string via() const;
  const JsonDaPonte& primeiroEstado() const;
  bool revogado() const;
  bool aberta() const;
  // Set by the phone bridge; called once when the connection drops.
  std::function<void(ConexaoComPc&)> aoCair;

  struct Interno;

private:
  ConexaoComPc();
  std::shared_ptr<Interno> d_;
};

class PonteDoCelular : public base::Ouvivel {
public:
  PonteDoCelular(std::unique_ptr<CofreDoSistema> cofre, std::vector<std::string> enderecosExtras = {});
  ~PonteDoCelular() override;

  // Reads the paired computers of the current account part.
  base::Tarefa<void> carregar();
  base::Tarefa<PcPareado> parear(std::string texto);
  base::Tarefa<void> esquecer(std::string pc);
  base::Tarefa<void> definirNuvemSeSumir(std::string pc, bool valor);
  const std::vector<PcPareado>& pcs() const { return pcs_; }
  std::optional<PcPareado> pc(const std::string& id) const;
  EstadoDoPc estadoDe(const std::string& pc) const;
  std::string modeloDe(const std::string& pc) const;
  std::string motorDe(const std::string& pc) const;
  // An open connection, or null when neither road works.
  base::Tarefa<std::shared_ptr<ConexaoComPc>> conectar(std::string pc);
  base::Tarefa<void> atualizarEstados();
  // Closes every open connection.
  base::Tarefa<void> encerrar();

  struct Interno;

private:
  base::Tarefa<std::optional<std::string>> _privada(std::string pc);
  base::Tarefa<std::shared_ptr<ConexaoComPc>> _conectar(std::string pc);
  void _absorverEstado(const std::string& pc, const JsonDaPonte& relato);

  std::vector<PcPareado> pcs_;
  std::unique_ptr<Interno> d_;
};

} // namespace zerezi

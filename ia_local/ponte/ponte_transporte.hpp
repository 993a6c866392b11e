#pragma once
// The bridge's two roads: TCP on the home network and the account relay.
// Channels carry lines and nothing else; they neither parse nor seal.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"

typedef struct _GSocketConnection GSocketConnection;

namespace zerezi {

class CanalDaPonte {
public:
  virtual ~CanalDaPonte() = default;
  // The next incoming line, without its end; nothing once the channel has
  // closed. One reader at a time.
  virtual base::Tarefa<std::optional<std::string>> proximaLinha() = 0;
  // Queues one line; never reports failure.
  virtual void enviar(std::string linha) = 0;
  // A second call does nothing.
  virtual base::Tarefa<void> fechar() = 0;
  // "casa" or "nuvem".
  virtual std::string via() const = 0;
  // The relay channel's id ("eq:…", "ctl:…", "ap:…"); empty over TCP.
  virtual std::string nome() const { return {}; }
  virtual bool fechado() const = 0;
  // A line longer than this many characters closes the channel unkept;
  // the protocol's limit until told otherwise.
  virtual void limitarLinhas(std::size_t) {}
};

class CanalTcp final : public CanalDaPonte {
public:
  // 1,500 ms to connect; fails the task otherwise.
  static base::Tarefa<std::shared_ptr<CanalTcp>> conectar(std::string host, int porta);
  // Takes a reference on the connection; switches no-delay on and reads.
  explicit CanalTcp(GSocketConnection* conexao);
  ~CanalTcp() override;

  base::Tarefa<std::optional<std::string>> proximaLinha() override;
  void enviar(std::string linha) override;
  base::Tarefa<void> fechar() override;
  std::string via() const override { return "casa"; }
  bool fechado() const override;
  void limitarLinhas(std::size_t caracteres) override;
  // The peer's address text, for the listener's private-address check.
  std::string enderecoRemoto() const;

  struct Interno;

private:
  std::shared_ptr<Interno> d_;
};

struct CredencialDaConta {
  std::string baseUrl;
  std::string chave;
};
// The relay credential of the signed-in account, or nothing. Start-up
// installs the source; without one nobody is signed in.
using FonteDaCredencial = std::function<base::Tarefa<std::optional<CredencialDaConta>>()>;
void definirFonteDaCredencial(FonteDaCredencial fonte);
base::Tarefa<std::optional<CredencialDaConta>> credencialDaConta();

class RepasseDaPonte {
public:
  RepasseDaPonte(std::string baseUrl, std::string chave);
  ~RepasseDaPonte();
  // One relay request under "/zu/ponte-local"; raises RepasseErro for a
  // non-2xx answer, the time-out error past `prazo`, or the network's error.
  // The head and then the body each get `prazo`; `aborto` ends the request
  // with base::TarefaCancelada. The address and key are read when it starts.
  base::Tarefa<JsonDaPonte> pedir(std::string metodo, std::string caminho, std::optional<JsonDaPonte> corpo = {},
                                  std::chrono::milliseconds prazo = std::chrono::seconds(20),
                                  std::optional<base::Cancelamento> aborto = std::nullopt);
  const std::string& baseUrl() const { return baseUrl_; }
  const std::string& chave() const { return chave_; }

private:
  std::string baseUrl_;
  std::string chave_;
};

class CanalNuvemPc;

// The computer's listener on the relay.
class EscutaDoPc {
public:
  using NovoCanal = std::function<void(std::shared_ptr<CanalNuvemPc>)>;
  // The pauses and deadlines of the poll loop; tests shorten them.
  struct Tempos {
    std::chrono::milliseconds aposErroDeRede{4000};
    std::chrono::milliseconds aposErroDoRepasse{5000};
    std::chrono::milliseconds aposRecusa{60000}; // 401 and 403
    std::chrono::milliseconds prazoDaEspera{35000};
    std::chrono::milliseconds prazoDoEnvio{20000};
    std::chrono::milliseconds prazoDaSaida{5000};
    double esperaInicial = 0.1; // seconds the relay may hold a poll, until one succeeds
    double espera = 20;
  };
  EscutaDoPc(NovoCanal aoNovoCanal, std::vector<std::string> equipes, std::string nome, std::string pc,
             std::unique_ptr<RepasseDaPonte> repasse);
  ~EscutaDoPc();
  EscutaDoPc(const EscutaDoPc&) = delete;
  EscutaDoPc& operator=(const EscutaDoPc&) = delete;

  // The poll loop; returns once stopped. The owner detaches it.
  base::Tarefa<void> iniciar();
  base::Tarefa<void> parar();
  bool conectado() const { return conectado_; }
  // Before iniciar().
  void definirTempos(const Tempos& tempos);
  const RepasseDaPonte& repasse() const { return *repasse_; }
  void definirNome(std::string nome) { nome_ = std::move(nome); }
  void definirEquipes(std::vector<std::string> equipes) { equipes_ = std::move(equipes); }
  // Called when `conectado` changes.
  std::function<void()> aoMudar;

  void _enfileirar(std::string c, std::string d);

  struct Interno;

private:
  friend class CanalNuvemPc;
  NovoCanal aoNovoCanal_;
  std::vector<std::string> equipes_;
  std::string nome_;
  std::string pc_;
  std::unique_ptr<RepasseDaPonte> repasse_;
  bool conectado_ = false;
  std::shared_ptr<Interno> d_;
};

// One phone's channel on the computer's relay listener.
class CanalNuvemPc final : public CanalDaPonte {
public:
  CanalNuvemPc(EscutaDoPc& escuta, std::string c);
  ~CanalNuvemPc() override;
  base::Tarefa<std::optional<std::string>> proximaLinha() override;
  void enviar(std::string linha) override;
  base::Tarefa<void> fechar() override;
  std::string via() const override { return "nuvem"; }
  std::string nome() const override { return c_; }
  bool fechado() const override;
  void limitarLinhas(std::size_t caracteres) override;

  // The listener's side: a line arrived, or the phone's channel ended.
  void _receber(std::string linha);
  void _terminar();

  struct Interno;

private:
  EscutaDoPc* escuta_;
  std::string c_;
  std::shared_ptr<Interno> d_;
};

// The phone's channel through the relay.
class CanalNuvemCelular final : public CanalDaPonte {
public:
  struct Tempos {
    std::chrono::milliseconds prazoDaEspera{35000};
    std::chrono::milliseconds prazoDoEnvio{20000};
    std::chrono::milliseconds prazoDoFecho{5000};
    std::chrono::milliseconds aposFalha{600}; // between network failures of the poll
    double espera = 20;
  };
  // Starts listening at once.
  CanalNuvemCelular(std::shared_ptr<RepasseDaPonte> repasse, std::string pc, std::string c);
  CanalNuvemCelular(std::shared_ptr<RepasseDaPonte> repasse, std::string pc, std::string c, Tempos tempos);
  ~CanalNuvemCelular() override;
  base::Tarefa<std::optional<std::string>> proximaLinha() override;
  void enviar(std::string linha) override;
  base::Tarefa<void> fechar() override;
  std::string via() const override { return "nuvem"; }
  std::string nome() const override;
  bool fechado() const override;
  // Fires when the first batch reached the relay or the channel closed.
  base::Tarefa<void> primeiraEntrega();
  // The first relay error met, which explains a silent channel.
  std::optional<RepasseErro> primeiroErro() const;

  struct Interno;

private:
  std::shared_ptr<Interno> d_;
};

} // namespace zerezi

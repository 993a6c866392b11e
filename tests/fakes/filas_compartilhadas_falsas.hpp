#pragma once
// The shared prompt queues of the fake account service, with their state:
// queue pairings, bindings, device keys, key envelopes per recipient and the
// queues themselves (revisions, leases, conflicts). Signed requests are
// checked the way the service checks them. Tests read every byte it keeps,
// and make it fail on purpose (a route refused or late, envelopes tampered with).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class FilasCompartilhadasFalsas {
public:
  // Registers the routes under /zu on `servico`, which must outlive it.
  explicit FilasCompartilhadasFalsas(ServicoDeConta& servico);

  // The service's own base64url (without '='), apart from the client's, so
  // the two check each other; `deB64` is empty when `valido` comes back false.
  static std::string b64(const std::string& bytes);
  static std::string deB64(const std::string& texto, bool* valido = nullptr);

  struct ItemFalso {
    std::string id;
    std::string estado = "queued";
    nlohmann::json payload;
    std::int64_t versao = 1;
    nlohmann::json requisitos = nlohmann::json::array();
    nlohmann::json resultado; // null when none
    bool interromper = false;
    std::string lease;
    std::int64_t leaseAteMs = 0;
  };
  struct FilaFalsa {
    std::string conversa, pareamento, executor;
    std::int64_t revisao = 1;
    bool pausada = false;
    int limite = 15;
    bool pararNoErro = false, avisar = false;
    std::vector<ItemFalso> itens;
    std::set<std::string> operacoesAplicadas; // op_ids, so a resend is not applied twice
  };
  struct PareamentoFalso {
    std::string id, segredo, conversa, aparelho;
    bool aceito = false;
    std::int64_t expiraEm = 0; // s
  };

  // ---- what the service keeps, for the test to read or change ----
  std::map<std::string, FilaFalsa> filas; // by conversation id
  std::map<std::string, PareamentoFalso> pareamentos;
  std::map<std::string, std::string> chavesPublicas; // device id → b64
  std::map<std::string, std::vector<nlohmann::json>> envelopes; // recipient device → envelopes
  // Every byte kept: the queues as answered (payloads and results included),
  // the envelopes and the device keys, for a check that no plain text is there.
  std::string bytesGuardados() const;
  // The queue's snapshot as the service answers it, every payload included.
  nlohmann::json instantaneo(const std::string& conversa) const;

  // ---- how it behaves ----
  std::chrono::milliseconds duracaoDoLease{60000};
  std::chrono::seconds validadeDoPareamento{6 * 24 * 3600}; // within the envelopes' 7 days
  std::size_t corpoMaximo = 512 * 1024; // a larger operation is answered 413
  // Whether a lease that lapses ends its item as `interrupted` (never run
  // twice); otherwise the item waits again.
  bool leaseVencidoInterrompe = true;
  // Seconds a signed request's timestamp may stray from now.
  std::int64_t toleranciaDoInstante = 300;

  // ---- faults ----
  // Requests whose method matches and whose path begins with `prefixo`
  // (under /zu) are answered `status` until `restabelecer`.
  void recusar(const std::string& metodo, const std::string& prefixo, unsigned status = 503);
  // Answers to those requests leave only after `atraso` (the loop kept free).
  void atrasar(const std::string& metodo, const std::string& prefixo, std::chrono::milliseconds atraso);
  void restabelecer();
  // Runs over the envelopes of a device just before they are handed out.
  std::function<void(const std::string& aparelho, std::vector<nlohmann::json>&)> adulterarEnvelopes;
  // From now on every envelope handed to `aparelho` is swapped for one the
  // service seals itself to the device's registered key, with the same
  // scope and these secrets: what a service that wanted to read the queue
  // would hand out.
  void forjarEnvelopes(const std::string& aparelho, const std::string& segredo, const std::string& conteudo);

  // ---- what happened ----
  int assinaturasRecusadas = 0;
  int eventosEmpurrados = 0;
  // Actions applied, in order, as "<conversation> <action> <item>".
  std::vector<std::string> aplicadas;
  // Whether events go out on the service's stream after every change.
  bool empurrarEventos = true;

private:
  ServicoDeConta& servico_;
  struct Falha {
    std::string metodo, prefixo;
    unsigned status = 0;
    std::chrono::milliseconds atraso{0};
  };
  std::vector<Falha> falhas_;
  std::map<std::string, std::pair<std::string, std::string>> forjados_; // device → (auth secret, content key)

  void rota(const std::string& metodo, const std::string& prefixo, ServicoDeConta::Manipulador m, bool exato);
  RespostaDoServico comFalhas(const PedidoAoServico& p, const ServicoDeConta::Manipulador& m);
  // The pairing whose proof the request carries, or null (counted as refused).
  const PareamentoFalso* assinatura(const PedidoAoServico& p, const std::string& conversa);
  void vencerLeases(FilaFalsa& f);
  nlohmann::json resposta(const FilaFalsa& f, const nlohmann::json& conhecidas) const;
  RespostaDoServico operar(FilaFalsa& f, const std::string& aparelho, const nlohmann::json& op,
                           const nlohmann::json& conhecidas);
  void mudou(FilaFalsa& f, const std::string& acao, const std::string& item);

  RespostaDoServico criarPareamento(const PedidoAoServico& p);
  RespostaDoServico aceitarPareamento(const PedidoAoServico& p);
  RespostaDoServico vinculo(const PedidoAoServico& p);
  RespostaDoServico registrarAparelho(const PedidoAoServico& p);
  RespostaDoServico listarAparelhos(const PedidoAoServico& p);
  RespostaDoServico lerChaves(const PedidoAoServico& p);
  RespostaDoServico guardarChave(const PedidoAoServico& p);
  RespostaDoServico listarFilas(const PedidoAoServico& p);
  RespostaDoServico fila(const PedidoAoServico& p);
};

} // namespace fakes

#pragma once
// The service desk of one inbox as the service keeps it: every desk path,
// the last snapshot in memory (never on disk), and a guard that drops any
// answer arriving after the signed-in account changed or the client was
// disposed. Each desk screen makes its own clients; an account change leaves
// a client stale for good, so its owner makes a new one.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"

namespace zerezi {

class AtendimentoCliente : public base::Ouvivel {
public:
  // The change source of the application state, told on every change; the
  // start-up installs it. Clients made before keep the one they had.
  static void usarFonteDaConta(base::Ouvivel* fonte);
  static base::Ouvivel* fonteDaConta();

  // Follows `fonte` (the installed one when null) to notice an account change.
  explicit AtendimentoCliente(std::string conta, base::Ouvivel* fonte = nullptr);
  ~AtendimentoCliente() override;
  AtendimentoCliente(const AtendimentoCliente&) = delete;
  AtendimentoCliente& operator=(const AtendimentoCliente&) = delete;

  const std::string& conta() const noexcept { return conta_; }
  // False once disposed or once the account captured at construction is gone.
  bool atual() const;
  // The last applied snapshot, only while current.
  const RetratoAtendimento* retrato() const;
  // Grows when a load starts, on an account change and on dispose.
  std::int64_t geracao() const noexcept { return geracao_; }
  // Grows each time the snapshot is replaced or cleared, so a reader can
  // keep what it derived from one snapshot until the next.
  std::uint64_t versaoDoRetrato() const noexcept { return versao_; }
  // "/atendimento/conta/<conta encoded>".
  std::string rota() const;

  // One request under rota() (`caminho` already encoded, "" for the root).
  // Fails with ContaMudou when the account changed before or during it and
  // with ErroDeEstadoMensagens "atendimento_descartado" after dispose;
  // service refusals pass through as LlmException.
  base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho);
  base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho, nlohmann::json corpo);

  // Only the last load started applies its answer; a failed or malformed one
  // keeps the snapshot there was.
  base::Tarefa<void> carregar();
  // PATCH of one conversation's desk record, then a reload.
  base::Tarefa<void> alterar(std::string contato, nlohmann::json campos);

  // ---- the desk's other calls ----
  base::Tarefa<void> abrirConversa(std::string contato);
  // `chave` from chave(), kept by the caller while it retries the same attempt.
  base::Tarefa<void> enviarResposta(std::string contato, std::string id, std::string chave);
  base::Tarefa<void> aplicarMacro(std::string contato, std::string id, std::string chave);
  base::Tarefa<void> pedirAvaliacao(std::string contato);
  base::Tarefa<void> distribuir(std::string contato, std::string equipe);
  base::Tarefa<void> registrarConsentimento(std::string contato, bool consentido, std::string fonte,
                                            std::string evidencia);
  // The edited `config` with the interface language; reloads.
  base::Tarefa<void> salvarConfig(nlohmann::json config, std::string idioma);
  // `tipo` is "respostas", "macros", "etiquetas" or "artigos"; an existing
  // item keeps its id. Reloads.
  base::Tarefa<void> salvarItem(std::string tipo, nlohmann::json item);
  // `dados` are the file's bytes (at most 5 MB; ErroDeEstadoMensagens
  // "anexo_grande" above). Reloads.
  base::Tarefa<void> cadastrarAnexo(std::string nome, std::string tipo, std::string dados);
  base::Tarefa<void> retirarAnexo(std::string id);
  base::Tarefa<void> vincularEmpresa(std::string equipe);
  base::Tarefa<nlohmann::json> relatorio();
  // The `destinatarios` list of the answer (empty when it is not one).
  base::Tarefa<nlohmann::json> destinatarios();
  // `contatos` are sent sorted; 1 to 100 of them, else
  // ErroDeEstadoMensagens "campanha_invalida" before anything is sent.
  base::Tarefa<void> criarCampanha(std::string chave, std::string modelo, std::string idioma,
                                   std::vector<std::string> contatos);

  static constexpr std::size_t kLimiteDoAnexo = 5u * 1024u * 1024u;
  static constexpr std::size_t kLimiteDaCampanha = 100;

  // 24 lower-case hexadecimal digits from a secure random source; a new
  // attempt draws a new one, a retry of it reuses the key it drew.
  static std::string chave();
  // The person's text for a failed desk request, in `idioma`.
  static std::string textoDoErro(std::exception_ptr erro, std::string_view idioma);

  void dispose();

private:
  void _contaMudou();
  void _conferir() const;
  std::string _daConversa(const std::string& contato) const;

  std::string conta_;
  ContextoDaContaApi contexto_;
  InstantaneoDaConta identidade_;
  std::optional<RetratoAtendimento> retrato_;
  bool descartado_ = false;
  std::int64_t geracao_ = 0;
  // The newest load whose answer was applied, or the generation an account
  // change or a disposal ended.
  std::int64_t aplicada_ = 0;
  std::uint64_t versao_ = 0;
  base::Ouvivel* fonte_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  // Shared with the requests in flight, which may outlive the client.
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

} // namespace zerezi

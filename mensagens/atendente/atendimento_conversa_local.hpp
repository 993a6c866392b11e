#pragma once
// The service desk of one conversation in the main process, over its own
// desk client of the inbox. Every id an operation names is taken only when
// the current snapshot offers it, whichever process asked; and every request
// is guarded before and after, so a desk answer that arrives after the
// account, the inbox or the controller changed is an error, never a success.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"
#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

class AtendimentoCliente;

class AtendimentoConversaLocal final : public PortaAtendimentoConversa {
public:
  using Conferencia = std::function<bool()>;

  // `controle` is the owning controller's change source; `controleAtual`
  // whether it still serves; `permiteEscrita` whether the user's role may
  // change the conversation. `fonteDaConta` is what the desk client follows
  // for account changes (the installed one when null).
  AtendimentoConversaLocal(std::string conta, std::string conversa, SessaoDeMensagens sessao, base::Ouvivel& controle,
                           Conferencia controleAtual, Conferencia permiteEscrita,
                           base::Ouvivel* fonteDaConta = nullptr);
  ~AtendimentoConversaLocal() override;
  AtendimentoConversaLocal(const AtendimentoConversaLocal&) = delete;
  AtendimentoConversaLocal& operator=(const AtendimentoConversaLocal&) = delete;

  bool atual() const override;
  std::optional<RetratoAtendimento> retrato() const override;
  std::vector<PessoaAtendimentoConversa> pessoas() const override;
  const std::string& conta() const override { return conta_; }
  const std::string& conversa() const override { return conversa_; }

  base::Tarefa<void> abrir() override;
  base::Tarefa<void> carregar() override;
  base::Tarefa<void> prioridade(PrioridadeAtendimentoConversa valor) override;
  base::Tarefa<void> equipe(std::string idOferecido) override;
  base::Tarefa<void> etiquetas(std::vector<std::string> idsOferecidos) override;
  base::Tarefa<void> estado(EstadoAtendimentoConversa valor, std::int64_t adiarAte = 0) override;
  base::Tarefa<void> pedirAvaliacao() override;
  base::Tarefa<void> enviarResposta(std::string idOferecido, std::string chaveDaTentativa) override;
  base::Tarefa<void> aplicarMacro(std::string idOferecido, std::string chaveDaTentativa) override;
  base::Tarefa<void> registrarConsentimento(bool ativo, std::string evidencia, std::string fonte) override;
  void dispose() override;

private:
  void _guarda(bool escrita) const;
  // Runs the client's request inside the captured session, then the read guard.
  base::Tarefa<void> _naSessao(std::function<base::Tarefa<void>()> acao);

  std::string conta_;
  std::string conversa_;
  SessaoDeMensagens sessao_;
  base::Ouvivel* controle_;
  Conferencia controleAtual_;
  Conferencia permiteEscrita_;
  std::unique_ptr<AtendimentoCliente> cliente_;
  base::Ouvivel::Id ouvinteControle_ = 0;
  base::Ouvivel::Id ouvinteCliente_ = 0;
  std::vector<PessoaAtendimentoConversa> pessoas_;
  bool descartado_ = false;
};

} // namespace zerezi

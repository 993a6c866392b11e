#pragma once
// The service desk of one conversation in the main process. It asks its
// owner whether it may still act before every request and after it, so a
// desk answer that arrives after the account or the inbox changed is an
// error, never a success.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"

namespace zerezi {

class AtendimentoConversaLocal final : public PortaAtendimentoConversa {
public:
  using Conferencia = std::function<bool()>;
  // Throws when the session the work began in was replaced.
  using ConferirSessao = std::function<void()>;

  // `fonte` is the owner's change source (the conversation's controller);
  // `pedido` runs one request inside the owner's session.
  AtendimentoConversaLocal(Conferencia atual, std::string caixaId, std::string conversaId, base::Ouvivel& fonte,
                           Conferencia podeResponder, ConferirSessao conferirSessao, AtendenteEstado::Pedido pedido);
  ~AtendimentoConversaLocal() override;
  AtendimentoConversaLocal(const AtendimentoConversaLocal&) = delete;
  AtendimentoConversaLocal& operator=(const AtendimentoConversaLocal&) = delete;

  bool atual() const override;
  std::optional<RetratoAtendimento> retrato() const override;
  std::vector<PessoaAtendimentoConversa> pessoas() const override;
  const std::string& conta() const override { return caixaId_; }
  const std::string& conversa() const override { return conversaId_; }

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
  void _leitura() const;
  void _escrita() const;
  base::Tarefa<ValorJson> _pedir(std::string metodo, std::string caminho, ValorJson corpo);
  base::Tarefa<void> _alterar(ValorJson corpo);
  base::Tarefa<void> _carregarRetrato();
  std::string _rotaDaConversa() const;

  Conferencia atual_;
  std::string caixaId_;
  std::string conversaId_;
  base::Ouvivel* fonte_;
  Conferencia podeResponder_;
  ConferirSessao conferirSessao_;
  AtendenteEstado::Pedido pedido_;
  base::Ouvivel::Id ouvinte_ = 0;
  std::optional<RetratoAtendimento> retrato_; // the whole inbox's desk
  std::vector<PessoaAtendimentoConversa> pessoas_;
  bool descartado_ = false;
};

} // namespace zerezi

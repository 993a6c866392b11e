#pragma once
// A conversation controller the test drives by hand: whether it is current,
// its account, and reads that wait until the test lets them answer. Every
// other operation fails as a controller that is not current does.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sinal.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"

namespace vista_conversa_teste {

class ControleDeTeste final : public zerezi::ControleConversaMensagens {
public:
  ControleDeTeste(std::string caixa, std::string conversa) : alvo_{"u-teste", std::move(caixa), std::move(conversa)} {}

  // The read's answer; reads wait while `reter` is set.
  zerezi::LeituraConversaMensagens leitura;
  std::optional<zerezi::ContaMensageiro> contaAtual;
  bool atualAgora = true;
  int leituras = 0;
  std::vector<int> limites;

  void reter() { porta_ = std::make_shared<base::Sinal>(); }
  void liberar() {
    if (auto p = std::exchange(porta_, nullptr)) p->disparar();
  }
  void mudar() { notifyListeners(); }

  const zerezi::AlvoConversaMensagens& alvo() const override { return alvo_; }
  bool atual() const override { return atualAgora; }
  std::uint64_t revisao() const override { return leitura.revisao; }
  std::optional<zerezi::ContaMensageiro> conta() const override {
    return atualAgora ? contaAtual : std::nullopt;
  }
  zerezi::EstadoOperacionalConversa operacional() const override { return {}; }
  zerezi::PortaAtendimentoConversa& atendimento() override { throw recusa(); }

  base::Tarefa<std::optional<zerezi::LeituraConversaMensagens>> ler(int limite, std::int64_t) override {
    ++leituras;
    limites.push_back(limite);
    if (auto p = porta_) {
      auto espera = p->esperar();
      co_await espera;
    }
    co_return leitura;
  }
  base::Tarefa<void> abrir() override { co_return; }
  void fechar() override {}
  void digitando(bool, std::string, std::string) override {}
  void pararDigitacao() override {}
  void dispose() override {}

#define ZEREZI_RECUSA(tipo, nome, ...)                                                                                 \
  base::Tarefa<tipo> nome(__VA_ARGS__) override { throw recusa(); }
  ZEREZI_RECUSA(void, atualizarCaixa)
  ZEREZI_RECUSA(void, registrarFalhaRascunho)
  ZEREZI_RECUSA(bool, guardarRascunho, std::string, std::string)
  ZEREZI_RECUSA(void, fixar, std::string)
  ZEREZI_RECUSA(void, descartarSugestao)
  ZEREZI_RECUSA(void, reagir, std::string, std::string)
  ZEREZI_RECUSA(std::vector<zerezi::DestinoDaConversa>, destinosEncaminhamento, std::string)
  ZEREZI_RECUSA(zerezi::EnvioDaConversa, encaminhar, std::string, std::string)
  ZEREZI_RECUSA(std::vector<std::string>, sugerir)
  ZEREZI_RECUSA(std::string, resumir)
  ZEREZI_RECUSA(std::vector<zerezi::PessoaDaConversa>, pessoasAtribuicao)
  ZEREZI_RECUSA(void, atribuir, std::string)
  ZEREZI_RECUSA(std::optional<std::string>, definirModo, zerezi::ModoIaConversa)
  ZEREZI_RECUSA(void, etiquetar, std::vector<std::string>)
  ZEREZI_RECUSA(void, assumir)
  ZEREZI_RECUSA(void, devolver)
  ZEREZI_RECUSA(void, lerEstadoSite)
  ZEREZI_RECUSA(std::vector<zerezi::TransferenciaDaConversa>, transferenciasSite)
  ZEREZI_RECUSA(void, transferirSite, std::string)
  ZEREZI_RECUSA(void, concluirSite, zerezi::MotivoConclusaoConversa)
  ZEREZI_RECUSA(void, reabrirSite)
  ZEREZI_RECUSA(void, spamSite)
  ZEREZI_RECUSA(void, verificarEnvio, std::string)
  ZEREZI_RECUSA(void, configurarNotificacoesSite)
  ZEREZI_RECUSA(zerezi::CatalogoModelosDaConversa, carregarModelos)
  ZEREZI_RECUSA(zerezi::EnvioDaConversa, enviarModelo, std::string, std::vector<std::string>)
  ZEREZI_RECUSA(std::string, obterMidia, std::string)
  ZEREZI_RECUSA(std::string, arquivoParaSistema, std::string)
  ZEREZI_RECUSA(zerezi::EnvioDaConversa, enviarTexto, std::string, std::string, std::string)
  ZEREZI_RECUSA(zerezi::EnvioDaConversa, enviarNota, std::string, std::vector<std::string>)
  ZEREZI_RECUSA(zerezi::EnvioDaConversa, enviarAnexo, std::string, std::string, std::string, std::string, bool)
#undef ZEREZI_RECUSA

private:
  static zerezi::ErroDeEstadoConversa recusa() { return zerezi::ErroDeEstadoConversa("Não foi possível salvar"); }

  zerezi::AlvoConversaMensagens alvo_;
  std::shared_ptr<base::Sinal> porta_;
};

} // namespace vista_conversa_teste

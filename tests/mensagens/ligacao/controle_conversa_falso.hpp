#pragma once
// A stand-in conversation controller for the relay: records what it is
// asked, answers from its fields, and can hold a call until told.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/banco_mensagens.hpp"

namespace zerezi::teste_ligacao {

class AtendimentoFalso final : public PortaAtendimentoConversa {
public:
  bool atual() const override { return true; }
  std::optional<RetratoAtendimento> retrato() const override {
    RetratoAtendimento r;
    r.podeAdministrar = true;
    r.artigos = ValorJson(nlohmann::ordered_json::array({"fica em casa"}));
    return r;
  }
  std::vector<PessoaAtendimentoConversa> pessoas() const override { return {{"p1", "Rui"}}; }
  const std::string& conta() const override { return c_; }
  const std::string& conversa() const override { return c_; }
  base::Tarefa<void> abrir() override { co_return; }
  base::Tarefa<void> carregar() override { co_return; }
  base::Tarefa<void> prioridade(PrioridadeAtendimentoConversa) override { co_return; }
  base::Tarefa<void> equipe(std::string) override { co_return; }
  base::Tarefa<void> etiquetas(std::vector<std::string>) override { co_return; }
  base::Tarefa<void> estado(EstadoAtendimentoConversa, std::int64_t adiarAte) override {
    adiado = adiarAte;
    co_return;
  }
  base::Tarefa<void> pedirAvaliacao() override { co_return; }
  base::Tarefa<void> enviarResposta(std::string, std::string) override { co_return; }
  base::Tarefa<void> aplicarMacro(std::string, std::string) override { co_return; }
  base::Tarefa<void> registrarConsentimento(bool, std::string, std::string) override { co_return; }
  void dispose() override {}
  std::int64_t adiado = -1;

private:
  std::string c_;
};

class ControleFalso final : public ControleConversaMensagens {
public:
  ControleFalso() { alvo_ = {"eu", "whatsapp:1", "5511"}; }
  const AlvoConversaMensagens& alvo() const override { return alvo_; }
  bool atual() const override { return atual_; }
  std::uint64_t revisao() const override { return 1; }
  std::optional<ContaMensageiro> conta() const override {
    if (!comConta) return std::nullopt;
    return ContaMensageiro(nlohmann::json{{"id", alvo_.caixaId}, {"canal", "whatsapp"}, {"papel", papel}});
  }
  EstadoOperacionalConversa operacional() const override { return {}; }
  PortaAtendimentoConversa& atendimento() override { return desk; }
  base::Tarefa<std::optional<LeituraConversaMensagens>> ler(int limite, std::int64_t antes) override {
    chamadas.push_back("ler " + std::to_string(limite) + " " + std::to_string(antes));
    if (!leitura) co_return std::nullopt;
    co_return *leitura;
  }
  base::Tarefa<void> abrir() override {
    chamadas.push_back("abrir");
    if (portao && !portao->disparado()) co_await portao->esperar();
  }
  void fechar() override { ++fechados; }
  base::Tarefa<void> atualizarCaixa() override { co_return; }
  base::Tarefa<void> registrarFalhaRascunho() override { co_return; }
  base::Tarefa<bool> guardarRascunho(std::string texto, std::string esperado) override {
    if (esperado != "antigo") throw ConflitoRascunhoConversa();
    co_return texto == "novo";
  }
  base::Tarefa<void> fixar(std::string) override { throw ErroDeArgumentoConversa("opcao_expirada"); }
  base::Tarefa<void> descartarSugestao() override { co_return; }
  void digitando(bool ativo, std::string estado, std::string ultima) override {
    chamadas.push_back("digitando " + std::to_string(ativo) + " " + estado + " [" + ultima + "]");
  }
  void pararDigitacao() override {}
  base::Tarefa<void> reagir(std::string, std::string) override { co_return; }
  base::Tarefa<std::vector<DestinoDaConversa>> destinosEncaminhamento(std::string) override {
    co_return std::vector<DestinoDaConversa>{{"cap1", "Ana", "WhatsApp"}};
  }
  base::Tarefa<EnvioDaConversa> encaminhar(std::string, std::string) override { throw IntencaoConversaConsumida(); }
  base::Tarefa<std::vector<std::string>> sugerir() override { co_return std::vector<std::string>{"a", "b"}; }
  base::Tarefa<std::string> resumir() override { throw std::runtime_error("servico caiu"); }
  base::Tarefa<std::vector<PessoaDaConversa>> pessoasAtribuicao() override { co_return std::vector<PessoaDaConversa>{}; }
  base::Tarefa<void> atribuir(std::string) override { co_return; }
  base::Tarefa<std::optional<std::string>> definirModo(ModoIaConversa m) override {
    co_return std::string(nomeDe(m));
  }
  base::Tarefa<void> etiquetar(std::vector<std::string>) override { co_return; }
  base::Tarefa<void> assumir() override { co_return; }
  base::Tarefa<void> devolver() override { co_return; }
  base::Tarefa<void> lerEstadoSite() override { co_return; }
  base::Tarefa<std::vector<TransferenciaDaConversa>> transferenciasSite() override {
    co_return std::vector<TransferenciaDaConversa>{{"t1", "Vendas", TipoTransferenciaConversa::pessoa}};
  }
  base::Tarefa<void> transferirSite(std::string) override { co_return; }
  base::Tarefa<void> concluirSite(MotivoConclusaoConversa) override { co_return; }
  base::Tarefa<void> reabrirSite() override { co_return; }
  base::Tarefa<void> spamSite() override { co_return; }
  base::Tarefa<void> verificarEnvio(std::string) override { co_return; }
  base::Tarefa<void> configurarNotificacoesSite() override { co_return; }
  base::Tarefa<CatalogoModelosDaConversa> carregarModelos() override { co_return CatalogoModelosDaConversa{}; }
  base::Tarefa<EnvioDaConversa> enviarModelo(std::string, std::vector<std::string>) override {
    co_return EnvioDaConversa{};
  }
  base::Tarefa<std::string> obterMidia(std::string) override {
    ++leiturasDeMidia;
    co_return midia;
  }
  base::Tarefa<std::string> arquivoParaSistema(std::string) override { co_return std::string("/tmp/x"); }
  base::Tarefa<EnvioDaConversa> enviarTexto(std::string, std::string, std::string) override {
    co_return EnvioDaConversa{};
  }
  base::Tarefa<EnvioDaConversa> enviarNota(std::string, std::vector<std::string>) override {
    co_return EnvioDaConversa{};
  }
  base::Tarefa<EnvioDaConversa> enviarAnexo(std::string bytes, std::string legenda, std::string mime, std::string nome,
                                            bool voz) override {
    anexo = std::move(bytes);
    anexoInfo = nome + "|" + mime + "|" + legenda + "|" + std::to_string(voz);
    MensagemMsg m;
    m.contaId = alvo_.caixaId;
    m.conversaId = alvo_.conversaId;
    m.id = "enviada";
    EnvioDaConversa e;
    e.mensagem = m;
    co_return e;
  }
  void dispose() override {}

  void mudar() { notifyListeners(); }

  AlvoConversaMensagens alvo_;
  bool atual_ = true;
  bool comConta = true;
  std::string papel = "responder";
  std::optional<LeituraConversaMensagens> leitura = LeituraConversaMensagens{};
  std::vector<std::string> chamadas;
  std::unique_ptr<base::Sinal> portao;
  int fechados = 0;
  std::string midia;
  int leiturasDeMidia = 0;
  std::string anexo;
  std::string anexoInfo;
  AtendimentoFalso desk;
};

} // namespace zerezi::teste_ligacao

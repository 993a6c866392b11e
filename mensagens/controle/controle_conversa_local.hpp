#pragma once
// The conversation controller of the main process: it works straight on the
// inbox state, the encrypted store and the messaging service, always inside
// the account session it was made in.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"

namespace zerezi {

class AtendimentoConversaLocal;
class BancoMensagens;
class MensagensEstado;
class SessaoDeMensagens;

struct OpcoesControleLocal {
  // Copied when given; otherwise the running work's session (or a fresh one).
  const SessaoDeMensagens* sessao = nullptr;
  // The controller serves a messages window.
  bool vistaSecundaria = false;
  // Told on every change of the signed-in account (the application state).
  base::Ouvivel* fonteDaConta = nullptr;
  // The single instances when none is given.
  MensagensEstado* estado = nullptr;
  AtendenteEstado* atendente = nullptr;
};

class ControleConversaLocal final : public ControleConversaMensagens {
public:
  // Opens the site chat's notification settings.
  using AcaoNotificacoes = std::function<base::Tarefa<void>()>;
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  ControleConversaLocal(AcaoNotificacoes notificacoes, std::string caixaId, std::string conversaId,
                        OpcoesControleLocal opcoes = {});
  ~ControleConversaLocal() override;
  ControleConversaLocal(const ControleConversaLocal&) = delete;
  ControleConversaLocal& operator=(const ControleConversaLocal&) = delete;

  // The clock the offers expire by (tests move it).
  void usarRelogio(Relogio relogio) { relogio_ = std::move(relogio); }
  bool vistaSecundaria() const { return vistaSecundaria_; }

  const AlvoConversaMensagens& alvo() const override { return alvo_; }
  bool atual() const override;
  std::uint64_t revisao() const override;
  std::optional<ContaMensageiro> conta() const override;
  EstadoOperacionalConversa operacional() const override;
  PortaAtendimentoConversa& atendimento() override;

  base::Tarefa<std::optional<LeituraConversaMensagens>> ler(int limite, std::int64_t antes = 0) override;
  base::Tarefa<void> abrir() override;
  void fechar() override;
  base::Tarefa<void> atualizarCaixa() override;
  base::Tarefa<void> registrarFalhaRascunho() override;
  base::Tarefa<bool> guardarRascunho(std::string texto, std::string textoEsperado) override;
  base::Tarefa<void> fixar(std::string mensagemId) override;
  base::Tarefa<void> descartarSugestao() override;
  void digitando(bool ativo, std::string estado = "digitando", std::string ultima = {}) override;
  void pararDigitacao() override;
  base::Tarefa<void> reagir(std::string mensagemId, std::string emoji) override;
  base::Tarefa<std::vector<DestinoDaConversa>> destinosEncaminhamento(std::string mensagemId) override;
  base::Tarefa<EnvioDaConversa> encaminhar(std::string mensagemId, std::string capacidade) override;
  base::Tarefa<std::vector<std::string>> sugerir() override;
  base::Tarefa<std::string> resumir() override;
  base::Tarefa<std::vector<PessoaDaConversa>> pessoasAtribuicao() override;
  base::Tarefa<void> atribuir(std::string capacidade) override;
  base::Tarefa<std::optional<std::string>> definirModo(ModoIaConversa modo) override;
  base::Tarefa<void> etiquetar(std::vector<std::string> etiquetas) override;
  base::Tarefa<void> assumir() override;
  base::Tarefa<void> devolver() override;
  base::Tarefa<void> lerEstadoSite() override;
  base::Tarefa<std::vector<TransferenciaDaConversa>> transferenciasSite() override;
  base::Tarefa<void> transferirSite(std::string capacidade) override;
  base::Tarefa<void> concluirSite(MotivoConclusaoConversa motivo) override;
  base::Tarefa<void> reabrirSite() override;
  base::Tarefa<void> spamSite() override;
  base::Tarefa<void> verificarEnvio(std::string mensagemId) override;
  base::Tarefa<void> configurarNotificacoesSite() override;
  base::Tarefa<CatalogoModelosDaConversa> carregarModelos() override;
  base::Tarefa<EnvioDaConversa> enviarModelo(std::string capacidade, std::vector<std::string> variaveis) override;
  base::Tarefa<std::string> obterMidia(std::string mensagemId) override;
  base::Tarefa<std::string> arquivoParaSistema(std::string mensagemId) override;
  base::Tarefa<EnvioDaConversa> enviarTexto(std::string texto, std::string respondeA, std::string sugestao) override;
  base::Tarefa<EnvioDaConversa> enviarNota(std::string texto, std::vector<std::string> mencoes) override;
  base::Tarefa<EnvioDaConversa> enviarAnexo(std::string bytes, std::string legenda, std::string mime, std::string nome,
                                            bool voz) override;
  void dispose() override;

private:
  // One kind of offer: entries by token in the order offered, and when the
  // whole list stops being valid.
  template <typename T>
  struct Oferta {
    std::vector<std::pair<std::string, T>> entradas;
    std::optional<std::chrono::steady_clock::time_point> expira;
    void limpar() {
      entradas.clear();
      expira.reset();
    }
  };
  // What every send starts from.
  struct ContextoEnvio {
    std::shared_ptr<BancoMensagens> banco;
    ContaMensageiro conta;
    bool humano = false; // the reply goes as a person's, after the 24 h window
  };

  // The entry of a token of a valid offer; an expired offer is dropped whole.
  // The token stays until _gastar.
  template <typename T>
  T _escolha(Oferta<T>& oferta, const std::string& token) {
    if (oferta.expira && _agora() < *oferta.expira) {
      for (const auto& [k, v] : oferta.entradas)
        if (k == token) return v;
      throw ErroDeArgumentoConversa("opcao_nao_oferecida");
    }
    oferta.limpar();
    throw ErroDeArgumentoConversa("opcao_expirada");
  }
  template <typename T>
  static void _gastar(Oferta<T>& oferta, const std::string& token) {
    std::erase_if(oferta.entradas, [&](const auto& e) { return e.first == token; });
  }
  template <typename T>
  void _renovar(Oferta<T>& oferta) {
    oferta.limpar();
    oferta.expira = _agora() + std::chrono::seconds(validadeDaOfertaS);
  }

  void _mudou();
  void _contaMudou();
  std::chrono::steady_clock::time_point _agora() const;
  const void* _vista() const { return this; }

  // Guards: each throws to stop its caller.
  void _conferir() const;
  void _conferirEnvio() const;
  void _conferirDepoisDoAceite() const;
  void _conferirEnvelope(const MensagemMsg& mensagem) const;
  void _conferirSite() const;
  bool _siteDireto() const;
  std::string _rotaSite() const;
  ContaMensageiro _contaParaLeitura() const;
  ContaMensageiro _contaQueResponde() const;
  base::Tarefa<std::shared_ptr<BancoMensagens>> _banco();
  base::Tarefa<MensagemMsg> _mensagemDoAlvo(std::string mensagemId);
  base::Tarefa<ValorJson> _pedir(std::string metodo, std::string caminho, ValorJson corpo, bool escrita,
                                 std::chrono::milliseconds prazo);
  base::Tarefa<ContextoEnvio> _contextoEnvio(bool nota);
  base::Tarefa<EnvioDaConversa> _guardarAceite(MensagemMsg mensagem, std::shared_ptr<BancoMensagens> banco,
                                               bool intencaoJaGuardada);
  base::Tarefa<void> _acaoSite(std::string acao, ValorJson extra);
  base::Tarefa<void> _aplicarEstadoSite(ValorJson resposta);
  // The conversation and its excerpt for the service's AI, newest `n` messages.
  base::Tarefa<std::pair<ConversaMsg, ValorJson>> _trecho(int n);
  base::Tarefa<void> _atendenteNaSessao(std::function<base::Tarefa<void>()> acao);

  AcaoNotificacoes notificacoes_;
  std::shared_ptr<SessaoDeMensagens> sessao_;
  AlvoConversaMensagens alvo_;
  bool vistaSecundaria_ = false;
  base::Ouvivel* fonteDaConta_ = nullptr;
  MensagensEstado* estado_ = nullptr;
  AtendenteEstado* atendente_ = nullptr;
  base::Ouvivel::Id ouvinteEstado_ = 0;
  base::Ouvivel::Id ouvinteAtendente_ = 0;
  base::Ouvivel::Id ouvinteConta_ = 0;
  Relogio relogio_;

  Oferta<ModeloDaConversa> modelos_;
  Oferta<std::pair<ConversaMsg, std::string>> destinos_;
  Oferta<std::string> pessoas_;
  Oferta<std::pair<ValorJson, TipoTransferenciaConversa>> transferencias_;

  std::unique_ptr<AtendimentoConversaLocal> atendimento_;
  bool descartado_ = false;
  bool ultimaValidade_ = false;
};

} // namespace zerezi

#pragma once
// The conversation controller of a messages window: the same contract the
// main window's view uses, with every operation sent as a command to the main
// process, which runs it on a controller of its own. It keeps a copy of the
// conversation, rereads it on a 2 s pulse, and stops being current for good
// once the main process is gone or revokes the link.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

class ClienteJanelaMensagens;
class AtendimentoRemoto;

class ControleConversaRemoto final : public ControleConversaMensagens {
public:
  static constexpr int kLeituraInicial = 80;
  static constexpr std::chrono::milliseconds kIntervaloDoPulso{2000};
  static constexpr std::chrono::milliseconds kIntervaloDaDigitacao{3000};

  // Reads the conversation and starts the pulse; on any failure the
  // controller is disposed and the failure passes on.
  static base::Tarefa<std::unique_ptr<ControleConversaRemoto>> conectar(
      ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo = kIntervaloDoPulso);

  ~ControleConversaRemoto() override;
  ControleConversaRemoto(const ControleConversaRemoto&) = delete;
  ControleConversaRemoto& operator=(const ControleConversaRemoto&) = delete;

  // The look the main process chose; set by the first reading.
  const AparenciaJanelaConversa& aparencia() const { return aparencia_; }

  const AlvoConversaMensagens& alvo() const override { return alvo_; }
  bool atual() const override { return ligado_ && pronto_ && !descartado_; }
  std::uint64_t revisao() const override { return revisao_; }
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
  // Once; closes the link client.
  void dispose() override;

  // The service-desk port sends through these.
  base::Tarefa<JsonJanela> _mandar(ComandoJanelaMensagens comando, JsonJanela argumentos = JsonJanela::object());
  void _atualizarDepois();

private:
  ControleConversaRemoto(ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo);

  base::Tarefa<void> _acao(ComandoJanelaMensagens comando, JsonJanela argumentos = JsonJanela::object());
  base::Tarefa<EnvioDaConversa> _envio(ComandoJanelaMensagens comando, JsonJanela argumentos, bool encaminhado = false);
  void _sinal(ComandoJanelaMensagens comando, JsonJanela argumentos = JsonJanela::object());
  base::Tarefa<std::optional<LeituraConversaMensagens>> _buscar(int limite, std::int64_t antes);
  base::Tarefa<JsonJanela> _pagina(int limite, std::int64_t antes);
  void _conferirSnapshot(const JsonJanela& pagina);
  base::Tarefa<void> _pulsar();
  base::Tarefa<void> _sincronizar();
  void _invalidar();
  void _publicarDigitacao();
  void _pararTimerDeDigitacao();
  [[noreturn]] void _recusar() const;

  std::unique_ptr<ClienteJanelaMensagens> cliente_;
  std::unique_ptr<AtendimentoRemoto> atendimento_;
  std::chrono::milliseconds intervalo_;
  AlvoConversaMensagens alvo_;
  bool temAlvo_ = false;
  AparenciaJanelaConversa aparencia_;
  std::optional<ContaMensageiro> conta_;
  std::optional<LeituraConversaMensagens> cache_;
  EstadoOperacionalConversa operacional_;
  bool ligado_ = true;
  bool pronto_ = false;
  bool descartado_ = false;
  bool pulsando_ = false;
  std::uint64_t revisao_ = 0;
  int limiteDeLeitura_ = kLeituraInicial;
  std::string ultimoHash_;
  // The full reading in flight, shared by later callers.
  struct Leitura;
  std::shared_ptr<Leitura> emCurso_;
  // Typing throttle.
  unsigned timerDigitacao_ = 0;
  std::optional<std::chrono::steady_clock::time_point> ultimaDigitacao_;
  std::optional<std::pair<std::string, std::string>> digitacaoPendente_;
  unsigned timerPulso_ = 0;
  // Tells callbacks the controller is gone.
  std::shared_ptr<ControleConversaRemoto*> eu_;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi

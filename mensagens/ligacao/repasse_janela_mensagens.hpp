#pragma once
// The main process's end of one messages window: opens the window's link
// server and carries out every command it receives on the conversation's
// local controller, refusing everything once the window's conversation is no
// longer valid. Holds at most one attachment upload and one media file
// handed out in parts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"
#include "mensagens/ligacao/servidor_janela_mensagens.hpp"

namespace zerezi {

class RelayPaiConversaMensagens : public std::enable_shared_from_this<RelayPaiConversaMensagens> {
public:
  using Valida = std::function<bool()>;
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  // `aparencia` is the window's look as its own JSON form, sent with every
  // snapshot. The controller must outlive the relay's revocation; the opener
  // disposes it afterwards. ComandoJanelaMensagensRecusado `sessaoRevogada`
  // when the conversation is no longer valid.
  static base::Tarefa<std::shared_ptr<RelayPaiConversaMensagens>> abrir(Valida valida, JsonJanela aparencia,
                                                                       ControleConversaMensagens& local,
                                                                       Relogio relogio = {});
  ~RelayPaiConversaMensagens();

  const ConfiguracaoLigacaoJanela& configuracao() const;
  // A command running, an upload open, or the server busy.
  bool emAtividade();
  // Idempotent; every caller waits for the same end: server closed, running
  // commands drained, the local controller's fechar() called once.
  base::Tarefa<void> revogar();
  bool revogado() const { return revogado_; }

  // What the server calls; public for the tests that drive it directly.
  base::Tarefa<JsonJanela> executar(ComandoJanelaMensagens comando, JsonJanela argumentos);
  bool valida();

  struct Upload;
  struct Midia;

private:
  RelayPaiConversaMensagens(Valida valida, JsonJanela aparencia, ControleConversaMensagens& local, Relogio relogio);
  std::chrono::steady_clock::time_point _agora() const;
  void _conferir(bool escrita = false);
  void _mudou();
  void _podarUpload();
  void _limparUpload();
  Upload& _pegarUpload(const std::string& uploadcap);
  base::Tarefa<JsonJanela> _rodar(ComandoJanelaMensagens comando, const JsonJanela& a);
  base::Tarefa<JsonJanela> _snapshot(int limite, std::int64_t antes);
  base::Tarefa<JsonJanela> _parteMidia(const JsonJanela& a);
  JsonJanela _atendimento();
  base::Tarefa<void> _revogacao();

  Valida validaDoAbridor_;
  JsonJanela aparencia_;
  ControleConversaMensagens& local_;
  AlvoConversaMensagens alvo_;
  Relogio relogio_;
  std::shared_ptr<ServidorJanelaMensagens> servidor_;
  std::unique_ptr<Upload> upload_;
  unsigned temporizador_ = 0;
  std::unique_ptr<Midia> midia_;
  std::uint64_t revisao_ = 0;
  int emCurso_ = 0;
  bool revogado_ = false;
  bool revogacaoIniciada_ = false;
  std::unique_ptr<base::Sinal> revogacaoPronta_;
  std::unique_ptr<base::Sinal> drenado_;
  base::Ouvivel::Id ouvinte_ = 0;
};

// Refuses the result when its canonical text is above what a response may
// carry beside its envelope (ComandoJanelaMensagensRecusado `tamanho`).
JsonJanela limitarResultadoJanela(JsonJanela valor);

} // namespace zerezi

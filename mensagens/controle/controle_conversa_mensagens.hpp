#pragma once
// The one object a conversation view works through. The main process fills
// it straight on the inbox; a messages window fills it by sending every
// operation to the main process, so a view never knows where it runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

namespace zerezi {

enum class TipoTransferenciaConversa { departamento, pessoa, agente };
enum class ModoIaConversa { padrao, desligado, sugerir, automatico };
enum class MotivoConclusaoConversa { resolvida, semResposta, outro };

// On the link an enumeration value travels as its name.
std::string_view nomeDe(TipoTransferenciaConversa valor);
std::string_view nomeDe(ModoIaConversa valor);
std::string_view nomeDe(MotivoConclusaoConversa valor);
std::optional<TipoTransferenciaConversa> tipoTransferenciaDeNome(std::string_view nome);
std::optional<ModoIaConversa> modoIaDeNome(std::string_view nome);
std::optional<MotivoConclusaoConversa> motivoConclusaoDeNome(std::string_view nome);

// Fixed when the controller is made.
struct AlvoConversaMensagens {
  std::string contaZerezi; // the signed-in account then; empty when nobody was
  std::string caixaId;     // "<channel kind>:<rest>"
  std::string conversaId;

  // The channel kind: caixaId's text before the first ":".
  std::string canal() const;
  friend bool operator==(const AlvoConversaMensagens&, const AlvoConversaMensagens&) = default;
};

struct LeituraConversaMensagens {
  std::uint64_t revisao = 0;
  std::optional<ConversaMsg> conversa;
  std::vector<MensagemMsg> mensagens; // one page, oldest first
  std::optional<MensagemMsg> fixada;
};

// How the conversation is served now. The default value is what a
// controller that is no longer current shows.
struct EstadoOperacionalConversa {
  std::optional<ValorJson> quemResponde;
  std::optional<ValorJson> atribuida;
  std::optional<ValorJson> precisa; // present: a person is needed
  std::vector<std::string> etiquetas;
  std::string modoEscolhido = "padrao";
  ModoEfetivoAtendimento modoEfetivo;
};

struct EnvioDaConversa {
  // None only when the service confirmed a note without returning it.
  std::optional<MensagemMsg> mensagem;
  // The site-chat bridge keeps the pending send; no local copy was written.
  bool intencaoJaGuardada = false;
  // Sent, but the local copy failed: never send it again.
  bool falhaPersistenciaLocal = false;
};

// Offer tokens: each list of choices carries one fresh token per entry; the
// view passes the token back, never the underlying id. A token is used
// once, lives 120 s after its list, and a new list of the same kind
// replaces the old one; at most 128 entries per kind.
inline constexpr std::size_t maximoDeOfertas = 128;
inline constexpr std::int64_t validadeDaOfertaS = 120;

struct ModeloDaConversa {
  std::string capacidade;
  std::string nome;
  std::string idioma;
  std::string texto; // placeholders "{{1}}", "{{2}}", ...
  int variaveis = 0;
  bool suportado = false;
  friend bool operator==(const ModeloDaConversa&, const ModeloDaConversa&) = default;
};

struct CatalogoModelosDaConversa {
  std::vector<ModeloDaConversa> modelos;
  std::optional<std::string> aviso; // the service's notice, shown as it is
};

struct PessoaDaConversa {
  std::string capacidade;
  std::string nome;
  bool souEu = false;
  friend bool operator==(const PessoaDaConversa&, const PessoaDaConversa&) = default;
};

struct TransferenciaDaConversa {
  std::string capacidade;
  std::string nome;
  TipoTransferenciaConversa tipo = TipoTransferenciaConversa::departamento;
  friend bool operator==(const TransferenciaDaConversa&, const TransferenciaDaConversa&) = default;
};

// Every operation fails with ErroDeEstadoConversa "Não foi possível salvar"
// when the controller is not current (see atual()); the sends and the offers
// add the failures named in erros_conversa_mensagens.hpp.
class ControleConversaMensagens : public base::Ouvivel {
public:
  ~ControleConversaMensagens() override = default;

  virtual const AlvoConversaMensagens& alvo() const = 0;
  // Whether the controller may still act; listeners are told when it changes.
  virtual bool atual() const = 0;
  // Grows with every change of the inbox data; re-read when it differs from
  // the last read's.
  virtual std::uint64_t revisao() const = 0;
  // The messaging account of caixaId, only while current.
  virtual std::optional<ContaMensageiro> conta() const = 0;
  virtual EstadoOperacionalConversa operacional() const = 0;
  // The conversation's service desk, made on first use and kept until
  // dispose; throws as any operation does when not current.
  virtual PortaAtendimentoConversa& atendimento() = 0;

  // None when the inbox store cannot be opened. `antes` > 0 keeps only
  // messages older than that time stamp.
  virtual base::Tarefa<std::optional<LeituraConversaMensagens>> ler(int limite, std::int64_t antes = 0) = 0;
  virtual base::Tarefa<void> abrir() = 0;
  virtual void fechar() = 0;
  virtual base::Tarefa<void> atualizarCaixa() = 0;
  virtual base::Tarefa<void> registrarFalhaRascunho() = 0;
  // False when the store cannot be opened; ConflitoRascunhoConversa when the
  // stored draft is not `textoEsperado`.
  virtual base::Tarefa<bool> guardarRascunho(std::string texto, std::string textoEsperado) = 0;
  virtual base::Tarefa<void> fixar(std::string mensagemId) = 0;
  virtual base::Tarefa<void> descartarSugestao() = 0;
  // `estado` is "digitando" or "gravando".
  virtual void digitando(bool ativo, std::string estado = "digitando", std::string ultima = {}) = 0;
  virtual void pararDigitacao() = 0;
  // An empty emoji removes this side's reaction.
  virtual base::Tarefa<void> reagir(std::string mensagemId, std::string emoji) = 0;
  virtual base::Tarefa<std::vector<DestinoDaConversa>> destinosEncaminhamento(std::string mensagemId) = 0;
  virtual base::Tarefa<EnvioDaConversa> encaminhar(std::string mensagemId, std::string capacidade) = 0;
  virtual base::Tarefa<std::vector<std::string>> sugerir() = 0;
  virtual base::Tarefa<std::string> resumir() = 0;
  virtual base::Tarefa<std::vector<PessoaDaConversa>> pessoasAtribuicao() = 0;
  // The token that no entry shows unassigns; see the local form.
  virtual base::Tarefa<void> atribuir(std::string capacidade) = 0;
  virtual base::Tarefa<std::optional<std::string>> definirModo(ModoIaConversa modo) = 0;
  virtual base::Tarefa<void> etiquetar(std::vector<std::string> etiquetas) = 0;
  virtual base::Tarefa<void> assumir() = 0;
  virtual base::Tarefa<void> devolver() = 0;
  virtual base::Tarefa<void> lerEstadoSite() = 0;
  virtual base::Tarefa<std::vector<TransferenciaDaConversa>> transferenciasSite() = 0;
  virtual base::Tarefa<void> transferirSite(std::string capacidade) = 0;
  virtual base::Tarefa<void> concluirSite(MotivoConclusaoConversa motivo) = 0;
  virtual base::Tarefa<void> reabrirSite() = 0;
  virtual base::Tarefa<void> spamSite() = 0;
  virtual base::Tarefa<void> verificarEnvio(std::string mensagemId) = 0;
  virtual base::Tarefa<void> configurarNotificacoesSite() = 0;
  virtual base::Tarefa<CatalogoModelosDaConversa> carregarModelos() = 0;
  virtual base::Tarefa<EnvioDaConversa> enviarModelo(std::string capacidade, std::vector<std::string> variaveis) = 0;
  // Bytes travel as std::string.
  virtual base::Tarefa<std::string> obterMidia(std::string mensagemId) = 0;
  // A path other programs can open.
  virtual base::Tarefa<std::string> arquivoParaSistema(std::string mensagemId) = 0;
  // Empty `respondeA`: not a reply; empty `sugestao`: not from a suggestion.
  virtual base::Tarefa<EnvioDaConversa> enviarTexto(std::string texto, std::string respondeA, std::string sugestao) = 0;
  virtual base::Tarefa<EnvioDaConversa> enviarNota(std::string texto, std::vector<std::string> mencoes) = 0;
  virtual base::Tarefa<EnvioDaConversa> enviarAnexo(std::string bytes, std::string legenda, std::string mime,
                                                    std::string nome, bool voz) = 0;
  // Idempotent; nothing is told to listeners afterwards.
  virtual void dispose() = 0;
};

} // namespace zerezi

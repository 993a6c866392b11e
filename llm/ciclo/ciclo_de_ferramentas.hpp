#pragma once
// The multi-round tool-call loop of one chat turn: asks the provider, runs
// the tools it calls, appends calls and results to the history and asks
// again, within the turn's ceilings and time budget, until the model answers
// without calls; then one "done" with the summed usage and the loop's own
// counters ("zerezi_rodadas" and the recovery counters).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

struct ArgumentosDoCiclo {
  using Duracao = std::chrono::milliseconds;
  using Executor = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta)>;
  // All tool results of the run → pending items; empty: the task may end.
  using Auditor = std::function<base::Tarefa<std::vector<std::string>>(std::vector<RespostaFerramenta>)>;
  using RedatorDeMensagens = std::function<std::vector<OutMessage>(std::vector<OutMessage>)>;
  using RedatorDeTexto = std::function<std::optional<std::string>(const std::string&)>;
  // Any monotonic reading; only differences are used.
  using Relogio = std::function<Duracao()>;

  std::string apiKey;
  Auditor auditarConclusao;
  std::optional<Duracao> orcamentoDaMissao; // what is left of a long mission
  bool exigeAcao = false;                   // the turn must act, not only talk
  Executor executor;
  std::vector<FerramentaSpec> ferramentas;
  Duracao duracaoDoCiclo{0}; // zero or less: 480 s
  int maxVoltas = 0;
  int maxSemProgresso = 0; // zero or less: no limit
  std::vector<OutMessage> mensagens;
  std::string modelo;
  ChatOptions opcoes;
  ProviderProfile perfil{std::string()};
  RedatorDeMensagens redigirMensagens;
  RedatorDeTexto redigirTexto;
  std::optional<std::string> system;
  std::optional<double> temperature;
  std::shared_ptr<LlmTransport> transport;
  Relogio relogio; // empty: the steady clock
};

// Single reader; destroying the stream stops the run (and the request in
// flight). Failures come as LlmException (time budget, transport, a second
// cut history) or CheckpointRuntimeIncompleto from the executor.
base::Fluxo<LlmEvent> chatComFerramentas(ArgumentosDoCiclo argumentos);

// Tool name, ":", the arguments' JSON in their stored order.
std::string assinaturaDoPedido(const PedidoFerramenta& pedido);
// The call signature with the length and a hash of the result's sample.
std::string assinaturaDoProgresso(const PedidoFerramenta& pedido, const RespostaFerramenta& resposta);
// Shell commands share a key by the program they run ("comando:npm");
// other calls are keyed by their signature.
std::string abordagemDoPedido(const PedidoFerramenta& pedido);
// Whether any text of the arguments points into .zerezi/tmp.
bool _usaArtefatoTemporario(const PedidoFerramenta& pedido);
// Numbers are added; "zerezi_context_tokens" is the latest request's size.
std::optional<ValorJson> _somarUso(const std::optional<ValorJson>& acumulado, const std::optional<ValorJson>& usage);

} // namespace zerezi

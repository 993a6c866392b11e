#pragma once
// The inbox of the signed-in account: one SQLite file per account under the
// application-support folder's "mensagens", everything that describes a
// customer or carries content sealed with the store key. Plain columns hold
// only ids, times, counters, flags and statuses.
//
// At most one store is open in the process. SQLite runs on workers, one
// operation at a time; a `conferirSessao` callback, when given, is called on
// the main loop around every wait and its error stops the work (rolling back
// an open transaction).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

namespace zerezi {

// The stored draft was not the one the caller expected.
class ConflitoRascunhoConversa : public std::runtime_error {
public:
  ConflitoRascunhoConversa() : std::runtime_error("o rascunho mudou em outro lugar") {}
  static const ConflitoRascunhoConversa& instancia();
};

using ConferirSessao = std::function<void()>;
using ContasMsg = std::set<std::string>;
// A conversation found, with the message that matched (none for a name match).
using AchadoMsg = std::pair<ConversaMsg, std::optional<MensagemMsg>>;

class BancoMensagens : public std::enable_shared_from_this<BancoMensagens> {
public:
  struct Nucleo;
  BancoMensagens(std::shared_ptr<Nucleo> nucleo, std::string dono);
  ~BancoMensagens();
  BancoMensagens(const BancoMensagens&) = delete;
  BancoMensagens& operator=(const BancoMensagens&) = delete;

  // The open store of that account, opening it (and closing another) when needed.
  static base::Tarefa<std::shared_ptr<BancoMensagens>> de(std::string contaId);
  static base::Tarefa<void> fechar();
  // The open store, if any, without opening one.
  static std::shared_ptr<BancoMensagens> aberto();
  // This instance's connection (the process-wide record is fechar's).
  base::Tarefa<void> fecharConexao();

  // <application support>/mensagens
  static std::string pasta();
  // 24 lower-case hex characters; never the account id itself.
  static std::string nomeDoBanco(std::string_view contaId);
  static std::string nomeDoSegredo(std::string_view nomeDoBanco) {
    return "mensagens_chave_" + std::string(nomeDoBanco);
  }
  // A send of the help-desk bridge (its three site accounts, an op id).
  static bool ehEnvioChatwoot(std::string_view contaId, std::string_view mensagemId);

  const std::string& dono() const { return dono_; }
  const std::string& caminho() const;

  // ---- reading ----
  base::Tarefa<std::optional<ConversaMsg>> conversa(std::string contaId, std::string conversaId);
  base::Tarefa<std::optional<MensagemMsg>> mensagem(std::string contaId, std::string mensagemId);
  // With activity, newest first.
  base::Tarefa<std::vector<ConversaMsg>> conversas(ContasMsg contas);
  // The newest `limite` (older than `antes` when it is 1 or more), oldest first.
  base::Tarefa<std::vector<MensagemMsg>> mensagens(std::string contaId, std::string conversaId, int limite,
                                                   std::int64_t antes = 0);
  base::Tarefa<std::vector<MensagemMsg>> desde(std::int64_t desde, ContasMsg contas);
  // The accounts' messages with `inicio` <= ts < `fim`, earliest first, at most `limite`.
  base::Tarefa<std::vector<MensagemMsg>> entre(std::int64_t inicio, std::int64_t fim, ContasMsg contas, int limite);
  base::Tarefa<std::vector<AchadoMsg>> buscar(std::string texto, ContasMsg contas, int limite = 40);
  base::Tarefa<std::int64_t> naoLidas(ContasMsg contas);
  base::Tarefa<ContasMsg> contasGuardadas();
  // Newest first, each the object as received.
  base::Tarefa<std::vector<nlohmann::json>> aprendizadosPropostos(ContasMsg contas);
  base::Tarefa<void> apagarConta(std::string contaId);

  // The stored conversation, or a new record with the defaults (not stored).
  base::Tarefa<ConversaMsg> conversaOuNova(std::string contaId, std::string conversaId);
  // Saves a conversation row; the stored draft and visitor profile prevail.
  base::Tarefa<void> gravarConversa(ConversaMsg conversa, ConferirSessao conferirSessao = {});

  // ---- writing ----
  // True when the message was new.
  base::Tarefa<bool> gravarMensagem(MensagemMsg mensagem, std::string minhaPessoaId, ConferirSessao conferirSessao = {},
                                    bool contarNaoLida = true, std::string nomePerfil = {});
  base::Tarefa<void> atualizarStatus(std::string contaId, std::string mensagemId, std::string status, std::string erro,
                                     ConferirSessao conferirSessao = {});
  // An empty emoji removes the reaction.
  base::Tarefa<void> reagir(std::string contaId, std::string mensagemId, std::string emoji, bool minha,
                            ConferirSessao conferirSessao = {});
  // With `textoEsperado`, raises ConflitoRascunhoConversa unless the stored draft is that text.
  base::Tarefa<void> guardarRascunho(std::string contaId, std::string conversaId, std::string rascunho,
                                     ConferirSessao conferirSessao = {},
                                     std::optional<std::string> textoEsperado = std::nullopt);
  // An empty message id unpins.
  base::Tarefa<void> fixarLocal(std::string contaId, std::string conversaId, std::string mensagemId,
                                ConferirSessao guarda);
  // A null suggestion removes it.
  base::Tarefa<void> guardarSugestaoIa(std::string contaId, std::string conversaId, nlohmann::json sugestao,
                                       ConferirSessao conferirSessao = {});
  base::Tarefa<void> nomeDaAgenda(std::string contaId, std::string conversaId, std::string nome);
  base::Tarefa<void> atualizarEstado(nlohmann::json evento);
  base::Tarefa<void> atualizarPerfilVisitante(nlohmann::json evento);
  base::Tarefa<void> janelaDoServidor(std::string contaId, std::string conversaId, std::int64_t ts);
  base::Tarefa<void> zerarNaoLidas(std::string contaId, std::string conversaId);
  base::Tarefa<void> marcarNaoLida(std::string contaId, std::string conversaId);
  base::Tarefa<ConversaMsg> abrirConversa(std::string contaId, std::string conversaId);
  base::Tarefa<void> guardarAprendizadoProposto(nlohmann::json aprendizado);
  base::Tarefa<void> apagarAprendizadoProposto(std::string id);
  // A monotonic status change of a bridged send, by compare-and-set (at most
  // 8 attempts); none when the message is not stored.
  base::Tarefa<std::optional<MensagemMsg>> atualizarEstadoEnvioChatwoot(std::string contaId, std::string mensagemId,
                                                                        std::string status, std::string erro,
                                                                        ConferirSessao conferirSessao = {});

private:
  std::shared_ptr<Nucleo> nucleo_;
  std::string dono_;
};

} // namespace zerezi

#pragma once
// The numbers of the usage sheet: the context window of a conversation and
// the account's daily limits as the service reports them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/familias/uso_do_contexto.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class Conversation;
class Message;

namespace uso_do_chat {

// A whole number of the usage record, fractions dropped, 0 when absent.
std::int64_t numero(const nlohmann::json* mapa, const char* chave);
// `usado` of `limite`; 0 when the limit is 0.
double fracao(std::int64_t usado, std::int64_t limite);
// When the daily counters reset ("em 1h 2min", "amanhã", "em 2 dias");
// none when unknown.
std::optional<std::string> reiniciaEm(const nlohmann::json* uso);
// Today's answers or tokens reached 90% of their limit.
bool cotaNoFim(const nlohmann::json* hoje, bool jaLivre);
// The meter's own numbers when nothing live is measured.
UsoContextoDetalhado usoDeReserva(const UsoContexto& reserva);

// Which block the limits part of the sheet shows.
enum class BlocoDeLimites { viaApi, carregando, administrador, semConta, ilimitado, faixas };
// `gerenciado`: the limits come from the maker's account, not from an API provider.
struct SituacaoDosLimites {
  bool gerenciado = false;
  bool carregando = false;
  bool admin = false;
};
BlocoDeLimites blocoDeLimites(SituacaoDosLimites situacao, const nlohmann::json* uso);

} // namespace uso_do_chat

// What the sheet measures: the open conversation's messages when it is the
// one shown, else the given ones, with the live answer appended once.
std::vector<Message> mensagensDaFolha(const AppState& estado, const Conversation* conversa,
                                      const std::vector<Message>* mensagens);

// The automatic compaction: on/off and its threshold in tokens.
struct CompactacaoDaFolha {
  bool automatica = true;
  std::int64_t limite = 12000;
};
CompactacaoDaFolha compactacaoDaFolha(const AppState& estado);

// The account's usage record from the service (20 s limit, behind the
// refusal brake); none when it cannot be read.
base::Tarefa<std::optional<nlohmann::json>> buscarUsoDaConta(AppState& estado);

} // namespace zerezi

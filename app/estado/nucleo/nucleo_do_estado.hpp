#pragma once
// What the application state holds itself, apart from its families: the
// store, the database, the open conversation and the flags the screens read.
// A caller that needs only this includes it instead of the whole AppState.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class AppState;
class ChatCompartilhado;
class Db;
class Store;

class NucleoDoEstado : public base::Ouvivel {
public:
  // The process's one state, created at first use over the store and
  // database singletons.
  static AppState& instance();

  NucleoDoEstado(Store& store, Db& db);
  NucleoDoEstado(const NucleoDoEstado&) = delete;
  NucleoDoEstado& operator=(const NucleoDoEstado&) = delete;

  Store& store;
  Db& db;

  std::optional<Conversation> current;
  std::vector<Message> messages;
  // Counts requests that change what the chat area shows.
  std::int64_t geracaoDaTela = 0;
  ChatCompartilhado* chatCompartilhado = nullptr;
  std::optional<std::string> erro;
  bool emPrimeiroPlano = true;
  std::map<std::string, std::string> resumosConversas;
  std::int64_t totalMemorias = 0;
  bool encerrando = false;
  // Boot reached the point where automations may run.
  bool prontoParaAutomacoes = false;

  std::string erroParaTela(const std::optional<std::string>& texto) const;

  static std::string newId();
  static std::int64_t nowMs();
  static std::int64_t _agoraSeg();
  static std::optional<std::int64_t> _num(const nlohmann::json* mapa, const std::vector<std::string>& chaves);
  static bool mapaIgual(const nlohmann::json& a, const nlohmann::json& b);
  static std::vector<Message> retratoComMensagemViva(const std::vector<Message>& mensagens, const Message& viva);
};

NucleoDoEstado& nucleo(AppState& estado);
const NucleoDoEstado& nucleo(const AppState& estado);

} // namespace zerezi

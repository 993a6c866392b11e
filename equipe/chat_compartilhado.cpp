#include "equipe/chat_compartilhado.hpp"

#include <glib.h>

#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

// Placeholder bodies of the service's core until the room sync lands; the
// simple ones already hold.

std::vector<nlohmann::json> EstadoDaConversaDeTodos::pessoas() const { return {}; }
std::vector<nlohmann::json> EstadoDaConversaDeTodos::presencaViva(std::int64_t) const { return {}; }
std::vector<std::string> EstadoDaConversaDeTodos::digitando(std::int64_t) const { return {}; }
std::vector<std::string> EstadoDaConversaDeTodos::gravando(std::int64_t) const { return {}; }
const nlohmann::json* EstadoDaConversaDeTodos::rodando() const { return nullptr; }
bool EstadoDaConversaDeTodos::iaEscrevendo() const { return false; }

ChatCompartilhado& ChatCompartilhado::instance() {
  static ChatCompartilhado c;
  return c;
}

ChatCompartilhado::ChatCompartilhado() = default;
ChatCompartilhado::~ChatCompartilhado() = default;

void ChatCompartilhado::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }
void ChatCompartilhado::usarRelogio(Relogio relogio) { relogio_ = std::move(relogio); }

std::int64_t ChatCompartilhado::agoraMs() const {
  if (relogio_.agoraMs) return relogio_.agoraMs();
  return g_get_real_time() / 1000;
}

base::Tarefa<void> ChatCompartilhado::esperar(std::chrono::milliseconds quanto) const {
  if (relogio_.esperar) {
    auto e = relogio_.esperar(quanto);
    co_await std::move(e);
    co_return;
  }
  co_await base::esperar(quanto);
}

base::Tarefa<void> ChatCompartilhado::ligar() {
  if (ligado_) co_return;
  ligado_ = true;
  notifyListeners();
}

void ChatCompartilhado::reiniciarParaTeste() { ligado_ = false; }

std::optional<std::string> ChatCompartilhado::salaDe(const std::string& conversaId) const {
  auto it = origens.find(conversaId);
  if (it == origens.end()) return std::nullopt;
  return it->second;
}

nlohmann::json ChatCompartilhado::eu() const {
  std::pair<std::string, std::string> pessoa;
  if (ganchos_.pessoa) pessoa = ganchos_.pessoa();
  return {{"id", pessoa.first}, {"nome", pessoa.second}};
}

std::string ChatCompartilhado::chaveDaConta() const { return ganchos_.pessoa ? ganchos_.pessoa().first : std::string(); }

base::Tarefa<void> ChatCompartilhado::sincronizar(std::string) { co_return; }
const EstadoDaConversaDeTodos* ChatCompartilhado::estadoDe(const std::string& conversaId) const {
  auto s = salaDe(conversaId);
  return s ? estadoDeSala(*s) : nullptr;
}
const EstadoDaConversaDeTodos* ChatCompartilhado::estadoDeSala(const std::string& sala) const {
  auto it = salas.find(sala);
  return it == salas.end() ? nullptr : &it->second;
}
void ChatCompartilhado::registrarOrigem(const std::string& conversaId, const std::string& sala) {
  _vincular(conversaId, sala);
  notifyListeners();
}
void ChatCompartilhado::digitando(const std::string&) {}
void ChatCompartilhado::responderAMensagem(const Message&) {}

std::set<std::string>& ChatCompartilhado::_privadas() { return privadasPorConta[chaveDaConta()]; }
std::set<std::string>& ChatCompartilhado::_finsPendentes() { return finsPendentesPorConta[chaveDaConta()]; }
std::map<std::string, bool>& ChatCompartilhado::_convidadas() { return convidadasPorConta[chaveDaConta()]; }

std::int64_t ChatCompartilhado::geracaoDaConta() const {
  return ganchos_.store ? ganchos_.store->geracaoDaConta() : 0;
}
std::int64_t ChatCompartilhado::_epocaDaSala(const std::string& sala) const {
  auto it = epocas.find(sala);
  return it == epocas.end() ? 0 : it->second;
}
void ChatCompartilhado::_novaEpocaDaSala(const std::string& sala) { ++epocas[sala]; }

ChatCompartilhado::Contexto ChatCompartilhado::capturar(const std::string& sala) const {
  return {chaveDaConta(), geracaoDaConta(), _epocaDaSala(sala)};
}
bool ChatCompartilhado::mesmoContexto(const Contexto& c, const std::string& sala) const {
  return c.conta == chaveDaConta() && c.geracao == geracaoDaConta() && c.epoca == _epocaDaSala(sala);
}

void ChatCompartilhado::_aoMudarApp() {}
void ChatCompartilhado::_reiniciarAoVivo(const std::string&) {}
base::Tarefa<void> ChatCompartilhado::_laco(std::string, std::int64_t) { co_return; }
base::Tarefa<void> ChatCompartilhado::_perdeuAcesso(std::string) { co_return; }
bool ChatCompartilhado::_registrarPapel(const std::string&, const nlohmann::json&) { return false; }
void ChatCompartilhado::_marcarVista(const std::string&, const std::string&, std::int64_t) {}
void ChatCompartilhado::_agendarExpiracaoDaPresenca() {}
base::Tarefa<void> ChatCompartilhado::_guardar() { co_return; }
base::Tarefa<void> ChatCompartilhado::_restaurarVinculos() { co_return; }

void ChatCompartilhado::_vincular(const std::string& conversaId, const std::string& sala) {
  if (!origens.count(conversaId)) ordemDasOrigens.push_back(conversaId);
  origens[conversaId] = sala;
}
bool ChatCompartilhado::_desvincularSala(const std::string& sala) {
  bool removeu = false;
  for (auto it = origens.begin(); it != origens.end();) {
    if (it->second == sala) {
      std::erase(ordemDasOrigens, it->first);
      it = origens.erase(it);
      removeu = true;
    } else {
      ++it;
    }
  }
  return removeu;
}
void ChatCompartilhado::_desvincular(const std::string& conversaId) {
  origens.erase(conversaId);
  std::erase(ordemDasOrigens, conversaId);
}

} // namespace zerezi

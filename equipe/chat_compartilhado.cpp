// The shared-chat service's core: its state, its start, the room behind a
// local conversation, the live poll of the open room, one-shot syncs, loss of
// access, roles, marks as seen, typing presence and the saved links.
#include "equipe/chat_compartilhado.hpp"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json_campos.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace chat_compartilhado_nucleo_detalhe {

using namespace std::chrono_literals;
namespace campo = base::campo;

constexpr std::string_view kPrefixoDaCopia = "sala_";
constexpr std::chrono::milliseconds kPrazoDoLaco = 45s;
// Whole seconds since the last typing signal must exceed this: 3 s apart.
constexpr std::int64_t kSegundosEntreDigitacoes = 2;

constexpr const char* kOrigens = "chat_compartilhado_origens";
constexpr const char* kCortes = "chat_compartilhado_cortes";
constexpr const char* kPrivadas = "chat_compartilhado_privadas";
constexpr const char* kFinsPendentes = "chat_compartilhado_fins_pendentes";
constexpr const char* kPapeis = "chat_compartilhado_papeis";

Consulta consultaInteira() { return {{"desde", "0"}, {"espera", "0"}, {"limite", "2000"}}; }

// 2, 4, 6, 8, 10 s, then 20 s for every further failure.
std::chrono::milliseconds esperaAposFalhas(int falhas) {
  if (falhas <= 5) return std::chrono::seconds(2 * falhas);
  return 20s;
}

bool perdeuAcesso(const std::exception_ptr& falha) {
  const auto status = statusDaFalha(falha);
  return status && (*status == 403 || *status == 404);
}

// The set of the signed-in account in a per-account map, without creating it.
const std::set<std::string>* daConta(const std::map<std::string, std::set<std::string>>& porConta,
                                     const ChatCompartilhado& chat) {
  if (porConta.empty()) return nullptr;
  auto it = porConta.find(chat.chaveDaConta());
  return it == porConta.end() ? nullptr : &it->second;
}

bool contem(const std::set<std::string>* conjunto, const std::string& sala) {
  return conjunto && conjunto->count(sala);
}

nlohmann::json conjuntosEmJson(const std::map<std::string, std::set<std::string>>& porConta) {
  nlohmann::json r = nlohmann::json::object();
  for (const auto& [conta, salas] : porConta) r[conta] = nlohmann::json(salas);
  return r;
}

// Account key -> array of rooms; entries that are no array are skipped.
void lerConjuntos(const nlohmann::json& j, std::map<std::string, std::set<std::string>>& destino) {
  for (const auto& [conta, valor] : j.items()) {
    if (!valor.is_array()) continue;
    std::set<std::string> salas;
    for (const auto& s : valor) salas.insert(campo::comoTexto(s));
    destino[conta] = std::move(salas);
  }
}

// A saved setting as JSON ({} when missing); none when it does not read as an object.
template <typename J>
std::optional<J> lerAjuste(const Store& store, const char* chave) {
  const auto texto = store.textoDoChatCompartilhado(chave);
  if (!texto) return J::object();
  J j = campo::deFora<J>(*texto);
  if (!j.is_object()) return std::nullopt;
  return j;
}

// Fires the write's signal however the write ends, so the next one never waits forever.
struct AoTerminar {
  std::shared_ptr<base::Sinal> feito;
  ~AoTerminar() { feito->disparar(); }
};

base::Tarefa<void> esperarSinal(std::shared_ptr<base::Sinal> sinal) { co_await sinal->esperar(); }

base::Tarefa<void> postarSemResposta(std::string caminho, nlohmann::json corpo) {
  try {
    auto pedido = EquipeApi::pedir("POST", std::move(caminho), std::move(corpo));
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Seen marks and typing signals are worth nothing once late.
  }
}

// The typing line goes away; the next expiry, if any, sets the timer again
// (removing this firing source, which GLib allows while it runs).
int aoVencerAPresenca(void* dado) {
  auto* chat = static_cast<ChatCompartilhado*>(dado);
  chat->notifyListeners();
  chat->_agendarExpiracaoDaPresenca();
  return G_SOURCE_REMOVE;
}

} // namespace chat_compartilhado_nucleo_detalhe

namespace ccn = chat_compartilhado_nucleo_detalhe;

// ---- the live state of a room ----

std::vector<nlohmann::json> EstadoDaConversaDeTodos::pessoas() const {
  std::vector<nlohmann::json> r;
  const auto* lista = ccn::campo::membro(sala, "pessoas");
  if (!lista || !lista->is_array()) return r;
  for (const auto& p : *lista)
    if (p.is_object()) r.push_back(p);
  return r;
}

std::vector<nlohmann::json> EstadoDaConversaDeTodos::presencaViva(std::int64_t agoraMs) const {
  std::vector<nlohmann::json> r;
  for (const auto& p : presenca) {
    if (!ccn::campo::booleano(p, "digitando", false)) continue;
    const auto ate = ccn::campo::inteiro(p, "ate_local_ms");
    if (ate && *ate > agoraMs) r.push_back(p);
  }
  return r;
}

std::vector<std::string> EstadoDaConversaDeTodos::digitando(std::int64_t agoraMs) const {
  std::vector<std::string> r;
  for (const auto& p : presencaViva(agoraMs))
    if (ccn::campo::texto(p, "estado") != "gravando") r.push_back(ccn::campo::texto(p, "nome"));
  return r;
}

std::vector<std::string> EstadoDaConversaDeTodos::gravando(std::int64_t agoraMs) const {
  std::vector<std::string> r;
  for (const auto& p : presencaViva(agoraMs))
    if (ccn::campo::texto(p, "estado") == "gravando") r.push_back(ccn::campo::texto(p, "nome"));
  return r;
}

const nlohmann::json* EstadoDaConversaDeTodos::rodando() const {
  for (const auto& f : fila)
    if (ccn::campo::texto(f, "estado") == "rodando") return &f;
  return nullptr;
}

bool EstadoDaConversaDeTodos::iaEscrevendo() const {
  const auto* r = rodando();
  return r && respostasEscrevendo.count(ccn::campo::formaDeTexto(*r, "resposta_id"));
}

// ---- the service ----

ChatCompartilhado& ChatCompartilhado::instance() {
  static ChatCompartilhado c;
  return c;
}

ChatCompartilhado::ChatCompartilhado() {
  // The inbox is made first so that, at exit, it outlives this service's
  // listener on it.
  CaixaDaEquipe::instance();
}

ChatCompartilhado::~ChatCompartilhado() {
  if (timerDaPresenca_) g_source_remove(timerDaPresenca_);
  timerDaPresenca_ = 0;
  if (ouvinteDaCaixa_) CaixaDaEquipe::instance().removerOuvinte(ouvinteDaCaixa_);
  if (deixarDeOuvirApp_) std::exchange(deixarDeOuvirApp_, {})();
}

void ChatCompartilhado::usar(Ganchos ganchos) {
  // The listener belongs to the state that gave the hooks; a new state is followed anew.
  if (deixarDeOuvirApp_) std::exchange(deixarDeOuvirApp_, {})();
  // Work in flight runs inside the state that goes: it ends with it.
  if (ganchos_.db && ganchos.db != ganchos_.db) tarefas_ = std::make_unique<base::EscopoDeTarefas>();
  ganchos_ = std::move(ganchos);
  if (ligado_ && ganchos_.ouvirApp) deixarDeOuvirApp_ = ganchos_.ouvirApp([this] { _aoMudarApp(); });
}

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
  auto restaurar = _restaurarVinculos();
  co_await std::move(restaurar);
  if (ganchos_.ouvirApp && !deixarDeOuvirApp_) deixarDeOuvirApp_ = ganchos_.ouvirApp([this] { _aoMudarApp(); });
  if (!ouvinteDaCaixa_) ouvinteDaCaixa_ = CaixaDaEquipe::instance().adicionarOuvinte([this] { _aoMudarCaixa(); });
  _aoMudarCaixa();
  _aoMudarApp();
}

void ChatCompartilhado::reiniciarParaTeste() {
  // Every task of the service goes with its scope; the generations still
  // rise, so nothing started before matches what starts after.
  tarefas_ = std::make_unique<base::EscopoDeTarefas>();
  if (timerDaPresenca_) g_source_remove(timerDaPresenca_);
  timerDaPresenca_ = 0;
  if (ouvinteDaCaixa_) CaixaDaEquipe::instance().removerOuvinte(ouvinteDaCaixa_);
  ouvinteDaCaixa_ = 0;
  if (deixarDeOuvirApp_) std::exchange(deixarDeOuvirApp_, {})();
  ligado_ = false;
  if (salaAoVivo && CaixaDaEquipe::instance().salaAberta == salaAoVivo) CaixaDaEquipe::instance().salaAberta.reset();
  ++geracaoAoVivo;
  for (auto& [sala, epoca] : epocas) ++epoca;
  origens.clear();
  ordemDasOrigens.clear();
  cortes.clear();
  privadasPorConta.clear();
  finsPendentesPorConta.clear();
  convidadasPorConta.clear();
  salas.clear();
  salaAoVivo.reset();
  vistas.clear();
  ultimoDigitando = 0;
  respondendo.clear();
  esperandoVez.clear();
  posicoes.clear();
  respostasPendentes.clear();
  verificacoesEmCurso.clear();
  recuperacoesEmCurso.clear();
  ultimasTentativas.clear();
  tarefasDaCaixa.clear();
  ultimoAvisoDeFalha = 0;
  vinculadaEm.clear();
  filaDeGravacao_.reset();
}

std::optional<std::string> ChatCompartilhado::salaDe(const std::string& conversaId) const {
  // Asked on every draw of the chat page: no parse, nothing built but the answer.
  const std::set<std::string>* privadas = ccn::daConta(privadasPorConta, *this);
  const CaixaDaEquipe& caixa = CaixaDaEquipe::instance();
  if (conversaId.starts_with(ccn::kPrefixoDaCopia)) {
    std::string sala = conversaId.substr(ccn::kPrefixoDaCopia.size());
    if (sala.empty()) return std::nullopt;
    if (ccn::contem(ccn::daConta(finsPendentesPorConta, *this), sala)) return sala;
    if (ccn::contem(privadas, sala)) return std::nullopt;
    const auto naCaixa = caixa.porId(sala);
    if (naCaixa && !naCaixa->compartilhamentoAtivo()) return std::nullopt;
    return sala;
  }
  if (const auto compartilhada = caixa.compartilhadaDe(conversaId)) {
    std::string sala = compartilhada->id();
    if (ccn::contem(privadas, sala)) return std::nullopt;
    return sala;
  }
  auto it = origens.find(conversaId);
  if (it == origens.end() || ccn::contem(privadas, it->second)) return std::nullopt;
  return it->second;
}

nlohmann::json ChatCompartilhado::eu() const {
  std::pair<std::string, std::string> pessoa;
  if (ganchos_.pessoa) pessoa = ganchos_.pessoa();
  return {{"id", pessoa.first}, {"nome", pessoa.second}};
}

std::string ChatCompartilhado::chaveDaConta() const { return ganchos_.pessoa ? ganchos_.pessoa().first : std::string(); }

const EstadoDaConversaDeTodos* ChatCompartilhado::estadoDe(const std::string& conversaId) const {
  auto s = salaDe(conversaId);
  return s ? estadoDeSala(*s) : nullptr;
}

const EstadoDaConversaDeTodos* ChatCompartilhado::estadoDeSala(const std::string& sala) const {
  auto it = salas.find(sala);
  return it == salas.end() ? nullptr : &it->second;
}

void ChatCompartilhado::registrarOrigem(const std::string& conversaId, const std::string& sala) {
  // Syncs of the room still in flight belong to the sharing before this one.
  _novaEpocaDaSala(sala);
  _privadas().erase(sala);
  _finsPendentes().erase(sala);
  _vincular(conversaId, sala);
  vinculadaEm[sala] = agoraMs();
  tarefas_->disparar(_guardar(), "guardar os vínculos do chat compartilhado");
  _aoMudarApp();
  notifyListeners();
}

void ChatCompartilhado::digitando(const std::string& conversaId) {
  if (const auto sala = salaDe(conversaId)) digitandoNaSala(*sala);
}

void ChatCompartilhado::digitandoNaSala(const std::string& sala) {
  if (sala.empty()) return;
  const std::int64_t agora = agoraMs();
  if ((agora - ultimoDigitando) / 1000 <= ccn::kSegundosEntreDigitacoes) return;
  ultimoDigitando = agora;
  tarefas_->disparar(ccn::postarSemResposta(caminhoCodificado({"sala", sala, "presenca"}), {{"digitando", true}}),
                     "avisar que digita na sala");
}

void ChatCompartilhado::responderAMensagem(const Message& mensagem) {
  const auto autor = mensagem.autor();
  if (!autor) return;
  std::string sid = autor->sid();
  if (sid.empty()) return;
  std::string conta = chaveDaConta();
  if (conta.empty() || !salaDe(mensagem.conversationId)) return;
  respostasPendentes[mensagem.conversationId] = {std::move(conta), std::move(sid)};
  notifyListeners();
}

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

// ---- following the open conversation ----

void ChatCompartilhado::_aoMudarApp() {
  std::optional<std::string> alvo;
  if (ganchos_.conversaAberta) {
    if (const auto aberta = ganchos_.conversaAberta()) alvo = salaDe(*aberta);
  }
  if (alvo == salaAoVivo) return;
  auto& caixa = CaixaDaEquipe::instance();
  if (salaAoVivo && caixa.salaAberta == salaAoVivo) caixa.salaAberta.reset();
  salaAoVivo = alvo;
  ++geracaoAoVivo;
  if (alvo) _reiniciarAoVivo(*alvo);
}

void ChatCompartilhado::_reiniciarAoVivo(const std::string& sala) {
  if (auto it = salas.find(sala); it != salas.end()) {
    it->second.marcadorFeito = false;
    it->second.primeiraNaoLida.reset();
    it->second.naoLidas = 0;
  }
  const std::int64_t geracao = ++geracaoAoVivo;
  // Open on screen: the inbox raises no desktop notice for it.
  CaixaDaEquipe::instance().salaAberta = sala;
  tarefas_->disparar(_laco(sala, geracao), "acompanhar a sala aberta");
  tarefas_->disparar(_retomarMeusPedidos(sala), "retomar os pedidos na fila da sala");
}

base::Tarefa<void> ChatCompartilhado::_laco(std::string sala, std::int64_t geracao) {
  const Contexto contexto = capturar(sala);
  auto vivo = [&] { return geracaoAoVivo == geracao && salaAoVivo == sala && mesmoContexto(contexto, sala); };
  bool primeira = true;
  int falhas = 0;
  const std::string caminho = caminhoCodificado({"sala", sala});
  while (vivo()) {
    Consulta consulta = ccn::consultaInteira();
    if (!primeira) {
      const auto* estado = estadoDeSala(sala);
      // The service holds a later call until something changes, up to `espera`.
      consulta = {{"desde", std::to_string(estado ? estado->seq : 0)}, {"espera", "25"}};
    }
    std::exception_ptr falha;
    try {
      auto pedido = EquipeApi::pedir("GET", caminho, nullptr, std::move(consulta), ccn::kPrazoDoLaco);
      nlohmann::json resposta = co_await std::move(pedido);
      if (!vivo()) co_return;
      auto aplicada = aplicar(sala, std::move(resposta));
      co_await std::move(aplicada);
      primeira = false;
      falhas = 0;
      continue;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falha = std::current_exception();
    }
    if (!vivo()) co_return;
    if (ccn::perdeuAcesso(falha)) {
      auto perda = _perdeuAcesso(sala);
      co_await std::move(perda);
      co_return;
    }
    ++falhas;
    auto pausa = esperar(ccn::esperaAposFalhas(falhas));
    co_await std::move(pausa);
  }
}

base::Tarefa<void> ChatCompartilhado::sincronizar(std::string sala) {
  const Contexto contexto = capturar(sala);
  std::exception_ptr falha;
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", sala}), nullptr, ccn::consultaInteira());
    nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmoContexto(contexto, sala)) co_return;
    auto aplicada = aplicar(sala, std::move(resposta));
    co_await std::move(aplicada);
    co_return;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  // Any other failure leaves the room as it last was.
  if (!mesmoContexto(contexto, sala) || !ccn::perdeuAcesso(falha)) co_return;
  auto perda = _perdeuAcesso(sala);
  co_await std::move(perda);
}

base::Tarefa<void> ChatCompartilhado::_perdeuAcesso(std::string sala) {
  const std::string conta = chaveDaConta();
  const std::int64_t geracao = geracaoDaConta();
  auto mesmaConta = [&] { return chaveDaConta() == conta && geracaoDaConta() == geracao; };
  const std::string copia = std::string(ccn::kPrefixoDaCopia) + sala;
  std::optional<Conversation> local;
  if (ganchos_.db) {
    auto ler = ganchos_.db->getConversation(copia);
    local = co_await std::move(ler);
  }
  if (!mesmaConta()) co_return;
  const auto& papeis = _convidadas();
  const auto papel = papeis.find(sala);
  // Only a guest's copy goes; an owner's conversation stays and loses its link.
  if (local && papel != papeis.end() && papel->second && ganchos_.apagarConversa) {
    auto apagar = ganchos_.apagarConversa(copia);
    co_await std::move(apagar);
  }
  if (!mesmaConta()) co_return;
  _desvincularSala(sala);
  salas.erase(sala);
  tarefas_->disparar(_guardar(), "guardar os vínculos do chat compartilhado");
  notifyListeners();
}

bool ChatCompartilhado::_registrarPapel(const std::string& sala, const nlohmann::json& mapaDaSala) {
  const std::string conta = chaveDaConta();
  if (conta.empty()) return false;
  std::optional<bool> convidada;
  const auto* souDono = mapaDaSala.is_object() ? ccn::campo::membro(mapaDaSala, "sou_dono_conversa") : nullptr;
  if (souDono && souDono->is_boolean()) {
    convidada = !souDono->get<bool>();
  } else if (mapaDaSala.is_object()) {
    const char* chave = ccn::campo::membro(mapaDaSala, "dono_conversa") ? "dono_conversa" : "criada_por";
    const std::string dono = ccn::campo::formaDeTexto(mapaDaSala, chave);
    if (!dono.empty()) convidada = dono != conta;
  }
  if (!convidada) return false;
  auto& papeis = _convidadas();
  auto it = papeis.find(sala);
  if (it != papeis.end() && it->second == *convidada) return false;
  papeis[sala] = *convidada;
  return true;
}

void ChatCompartilhado::_marcarVista(const std::string& sala, const std::string& conversaId, std::int64_t ordem) {
  if (ordem <= 0 || !ganchos_.conversaAberta) return;
  const auto aberta = ganchos_.conversaAberta();
  if (!aberta || *aberta != conversaId) return;
  auto& vista = vistas[sala];
  if (vista >= ordem) return;
  // Sent once per order: a failed mark waits for a higher one.
  vista = ordem;
  tarefas_->disparar(ccn::postarSemResposta(caminhoCodificado({"sala", sala, "vista"}), {{"ordem", ordem}}),
                     "marcar a sala como vista");
}

void ChatCompartilhado::_agendarExpiracaoDaPresenca() {
  if (timerDaPresenca_) g_source_remove(timerDaPresenca_);
  timerDaPresenca_ = 0;
  if (!ligado_) return;
  const std::int64_t agora = agoraMs();
  std::optional<std::int64_t> primeira;
  for (const auto& [sala, estado] : salas) {
    for (const auto& p : estado.presencaViva(agora)) {
      const auto ate = ccn::campo::inteiro(p, "ate_local_ms");
      if (ate && (!primeira || *ate < *primeira)) primeira = *ate;
    }
  }
  if (!primeira) return;
  const auto espera = std::clamp<std::int64_t>(*primeira - agora, 1, 6001);
  timerDaPresenca_ = g_timeout_add(static_cast<guint>(espera), ccn::aoVencerAPresenca, this);
}

// ---- the saved links ----

base::Tarefa<void> ChatCompartilhado::_guardar() {
  // Encoded now: each write carries the state of its own call.
  nlohmann::ordered_json links = nlohmann::ordered_json::object();
  for (const auto& id : ordemDasOrigens) {
    if (auto it = origens.find(id); it != origens.end()) links[id] = it->second;
  }
  nlohmann::json papeis = nlohmann::json::object();
  for (const auto& [conta, mapa] : convidadasPorConta) papeis[conta] = nlohmann::json(mapa);
  std::vector<std::pair<std::string, std::string>> textos = {
      {ccn::kOrigens, links.dump()},
      {ccn::kCortes, nlohmann::json(cortes).dump()},
      {ccn::kPrivadas, ccn::conjuntosEmJson(privadasPorConta).dump()},
      {ccn::kFinsPendentes, ccn::conjuntosEmJson(finsPendentesPorConta).dump()},
      {ccn::kPapeis, papeis.dump()},
  };
  auto anterior = std::static_pointer_cast<base::Sinal>(filaDeGravacao_);
  auto feito = std::make_shared<base::Sinal>();
  filaDeGravacao_ = feito;
  auto gravar = [](ChatCompartilhado& chat, std::shared_ptr<base::Sinal> anterior, std::shared_ptr<base::Sinal> feito,
                   std::vector<std::pair<std::string, std::string>> textos) -> base::Tarefa<void> {
    ccn::AoTerminar aoTerminar{std::move(feito)};
    if (anterior) co_await anterior->esperar();
    anterior.reset();
    Store* store = chat.ganchos().store;
    if (!store) co_return;
    try {
      for (const auto& [chave, texto] : textos) {
        auto escrever = store->setTextoDoChatCompartilhado(chave, texto);
        co_await std::move(escrever);
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      // The next save writes the whole state again.
    }
  };
  tarefas_->disparar(gravar(*this, std::move(anterior), feito, std::move(textos)),
                     "guardar os vínculos do chat compartilhado");
  return ccn::esperarSinal(std::move(feito));
}

base::Tarefa<void> ChatCompartilhado::_restaurarVinculos() {
  // Read in this order; a setting that does not read ends the restore there.
  const Store* store = ganchos_.store;
  if (!store) co_return;
  const auto links = ccn::lerAjuste<nlohmann::ordered_json>(*store, ccn::kOrigens);
  if (!links) co_return;
  for (const auto& [id, sala] : links->items())
    if (!sala.is_string()) co_return;
  origens.clear();
  ordemDasOrigens.clear();
  for (const auto& [id, sala] : links->items()) _vincular(id, sala.get<std::string>());

  for (auto [chave, destino] : {std::pair{ccn::kPrivadas, &privadasPorConta}, std::pair{ccn::kFinsPendentes,
                                                                                      &finsPendentesPorConta}}) {
    const auto j = ccn::lerAjuste<nlohmann::json>(*store, chave);
    if (!j) co_return;
    ccn::lerConjuntos(*j, *destino);
  }

  const auto papeis = ccn::lerAjuste<nlohmann::json>(*store, ccn::kPapeis);
  if (!papeis) co_return;
  for (const auto& [conta, mapa] : papeis->items()) {
    if (!mapa.is_object()) continue;
    std::map<std::string, bool> daConta;
    for (const auto& [sala, convidada] : mapa.items())
      if (convidada.is_boolean()) daConta[sala] = convidada.get<bool>();
    convidadasPorConta[conta] = std::move(daConta);
  }

  const auto lidos = ccn::lerAjuste<nlohmann::json>(*store, ccn::kCortes);
  if (!lidos) co_return;
  std::map<std::string, std::int64_t> novos;
  for (const auto& [sala, corte] : lidos->items()) {
    if (!corte.is_number_integer()) co_return;
    novos[sala] = corte.get<std::int64_t>();
  }
  cortes = std::move(novos);
}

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

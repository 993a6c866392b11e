#include "core/filas/fila_remota.hpp"

#include <algorithm>
#include <utility>

#include <glib.h>

#include "base/json_campos.hpp"
#include "base/sinal.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

constexpr std::int64_t kRegistroLimiteMaximo = 15;
// Heartbeats and finishes give up after this many stale revisions in a row.
constexpr int kRegistroTentativas = 3;

std::string registroIdAleatorio() {
  gchar* u = g_uuid_string_random();
  std::string id(u);
  g_free(u);
  return id;
}

bool registroConflito(const json& resposta) { return base::campo::booleano(resposta, "conflict", false); }

// Every answer to an operation carries the queue as it is afterwards.
const json& registroSnapshotDaResposta(const json& resposta) {
  const json* s = resposta.is_object() ? base::campo::membro(resposta, "snapshot") : nullptr;
  if (!s || !s->is_object()) throw std::runtime_error("invalid_snapshot");
  return *s;
}

const json& registroItensDe(const json& snapshot) {
  static const json vazia = json::array();
  if (!snapshot.is_object()) return vazia;
  auto it = snapshot.find("items");
  return it != snapshot.end() && it->is_array() ? *it : vazia;
}

const json* registroItemDe(const json& snapshot, const std::string& itemId) {
  for (const auto& item : registroItensDe(snapshot))
    if (item.is_object() && base::campo::texto(item, "id") == itemId) return &item;
  return nullptr;
}

std::string registroEstadoDe(const json& item) { return base::campo::texto(item, "state"); }

void registroValidarRequisitos(const std::vector<std::string>& lista) {
  if (lista.size() > 1) throw std::runtime_error("unsupported_requirements");
  for (const auto& r : lista)
    if (r != FilaRemota::kRequisitoDoPlano) throw std::runtime_error("unsupported_requirements");
}

bool registroImpressaoValida(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

} // namespace

// The chain of exclusive operations: each operation waits for the signal of
// the one before it and fires its own when it ends, however it ends (a
// failure, or its task dropped unstarted or mid-wait), so a failure never
// holds up the next one.
struct FilaRemota::Cauda {
  Cauda() { ultima->disparar(); }
  std::shared_ptr<base::Sinal> ultima = std::make_shared<base::Sinal>();

  class Vez {
  public:
    Vez(std::shared_ptr<base::Sinal> anterior, std::shared_ptr<base::Sinal> minha)
        : anterior_(std::move(anterior)), minha_(std::move(minha)) {}
    ~Vez() {
      if (minha_) minha_->disparar();
    }
    Vez(Vez&& o) noexcept = default;
    Vez(const Vez&) = delete;
    Vez& operator=(const Vez&) = delete;
    Vez& operator=(Vez&&) = delete;
    // Resumes once every operation asked for before this one has ended.
    base::Sinal::Espera esperar() const { return anterior_->esperar(); }

  private:
    std::shared_ptr<base::Sinal> anterior_;
    std::shared_ptr<base::Sinal> minha_;
  };

  // Takes a place in the line; the Vez must live in the operation's frame.
  Vez entrar() {
    auto minha = std::make_shared<base::Sinal>();
    auto anterior = std::exchange(ultima, minha);
    return Vez(std::move(anterior), std::move(minha));
  }
};

FilaRemota::FilaRemota(std::string aparelhoId, Enviar enviar, Salvar salvar)
    : aparelhoId(std::move(aparelhoId)), enviar(std::move(enviar)), salvar(std::move(salvar)),
      novoId(&registroIdAleatorio), cauda_(std::make_unique<Cauda>()) {}
FilaRemota::~FilaRemota() = default;

// ---- derived values ----

std::int64_t FilaRemota::revisao() const { return base::campo::inteiro(snapshot, "revision").value_or(0); }

bool FilaRemota::executor() const {
  const json* e = base::campo::membro(snapshot, "executor_id");
  return e && e->is_string() && e->get<std::string>() == aparelhoId;
}

bool FilaRemota::pausada() const { return base::campo::booleano(snapshot, "paused", false); }

std::int64_t FilaRemota::limite() const {
  return std::clamp<std::int64_t>(base::campo::inteiro(snapshot, "limit").value_or(kRegistroLimiteMaximo), 0,
                                  kRegistroLimiteMaximo);
}

std::vector<json> FilaRemota::itens() const {
  std::vector<json> lista;
  std::set<std::string> ids;
  for (const auto& item : registroItensDe(snapshot)) {
    lista.push_back(item);
    if (item.is_object()) ids.insert(base::campo::texto(item, "id"));
  }
  for (const auto& op : outbox) {
    if (base::campo::texto(op, "action") != "add") continue;
    const auto itemId = base::campo::texto(op, "item_id");
    if (ids.count(itemId)) continue;
    json sintetico = {{"id", itemId}, {"state", "pending_sync"}, {"version", 0}};
    const json* payload = base::campo::membro(op, "payload");
    sintetico["payload"] = payload ? *payload : json();
    const json* req = base::campo::membro(op, "requirements");
    if (req && req->is_array() && !req->empty()) sintetico["requirements"] = *req;
    lista.push_back(std::move(sintetico));
  }
  return lista;
}

std::map<std::string, std::int64_t> FilaRemota::versoesConhecidas() const {
  std::map<std::string, std::int64_t> versoes;
  for (const auto& item : registroItensDe(snapshot)) {
    if (!item.is_object()) continue;
    const json* p = base::campo::membro(item, "payload");
    const json* v = base::campo::membro(item, "version");
    if (p && p->is_object() && v && v->is_number_integer()) versoes[base::campo::texto(item, "id")] = v->get<std::int64_t>();
  }
  return versoes;
}

bool FilaRemota::finalizando(const std::string& itemId) const {
  return std::any_of(finalizacoes.begin(), finalizacoes.end(), [&](const auto& f) { return f.first == itemId; });
}

json FilaRemota::persistivel() const {
  json finishes = json::array();
  for (const auto& [id, op] : finalizacoes) finishes.push_back(op);
  json anexos = json::object();
  for (const auto& [id, impressoes] : anexosLocais) anexos[id] = impressoes;
  return json{{"snapshot", snapshot}, {"outbox", outbox}, {"finishes", std::move(finishes)},
              {"local_attachments", std::move(anexos)}};
}

// ---- requirements and attachments ----

bool FilaRemota::suportaRequisitos(const std::vector<std::string>& lista) const {
  if (lista.empty()) return true;
  const json* aceitos = base::campo::membro(snapshot, "supported_requirements");
  if (!aceitos || !aceitos->is_array()) return false;
  return std::all_of(lista.begin(), lista.end(), [&](const std::string& r) {
    return r == kRequisitoDoPlano && std::find(aceitos->begin(), aceitos->end(), json(r)) != aceitos->end();
  });
}

std::vector<std::string> FilaRemota::requisitosDoItem(const json& item) {
  const json* r = item.is_object() ? base::campo::membro(item, "requirements") : nullptr;
  if (!r) return {};
  if (!r->is_array()) throw std::runtime_error("unsupported_requirements");
  std::vector<std::string> lista;
  for (const auto& e : *r) {
    if (!e.is_string()) throw std::runtime_error("unsupported_requirements");
    lista.push_back(e.get<std::string>());
  }
  registroValidarRequisitos(lista);
  return lista;
}

void FilaRemota::autorizarAnexosLocais(const std::string& itemId, const std::vector<std::string>& impressoes) {
  if (fechada) return;
  auto& conjunto = anexosLocais[itemId];
  for (const auto& i : impressoes)
    if (registroImpressaoValida(i)) conjunto.insert(i);
  if (conjunto.empty()) anexosLocais.erase(itemId);
}

bool FilaRemota::anexoLocalAutorizado(const std::string& itemId, const std::string& impressao) const {
  if (!executor()) return false;
  auto it = anexosLocais.find(itemId);
  return it != anexosLocais.end() && it->second.count(impressao) > 0;
}

// ---- storage ----

void FilaRemota::restaurar(const json& estado) {
  const json vazio = json::object();
  const json& e = estado.is_object() ? estado : vazio;
  const json* s = base::campo::membro(e, "snapshot");
  snapshot = s && s->is_object() ? *s : json::object();

  outbox.clear();
  if (const json* o = base::campo::membro(e, "outbox"); o && o->is_array())
    for (const auto& op : *o)
      if (op.is_object()) outbox.push_back(op);

  anexosLocais.clear();
  if (const json* a = base::campo::membro(e, "local_attachments"); a && a->is_object())
    for (const auto& [id, lista] : a->items()) {
      if (!lista.is_array()) continue;
      auto& conjunto = anexosLocais[id];
      for (const auto& i : lista)
        if (i.is_string() && registroImpressaoValida(i.get<std::string>())) conjunto.insert(i.get<std::string>());
    }

  finalizacoes.clear();
  if (const json* f = base::campo::membro(e, "finishes"); f && f->is_array())
    for (const auto& op : *f) {
      if (!op.is_object() || base::campo::texto(op, "action") != "finish") continue;
      const json* id = base::campo::membro(op, "item_id");
      if (!id || !id->is_string()) continue;
      // Keyed by item: a later copy replaces the earlier one in its place.
      const auto itemId = id->get<std::string>();
      auto it = std::find_if(finalizacoes.begin(), finalizacoes.end(), [&](const auto& p) { return p.first == itemId; });
      if (it != finalizacoes.end())
        it->second = op;
      else
        finalizacoes.emplace_back(itemId, op);
    }
}

base::Tarefa<void> FilaRemota::_persistir() {
  if (!salvar) co_return;
  auto estado = persistivel();
  auto gravacao = salvar(std::move(estado));
  co_await std::move(gravacao);
}

base::Tarefa<json> FilaRemota::_enviar(json operacao) {
  auto pedido = enviar(std::optional<json>(std::move(operacao)));
  co_return co_await std::move(pedido);
}

void FilaRemota::_avisar() {
  if (fechada || !aoMudar) return;
  auto ouvinte = aoMudar;
  ouvinte();
}

// ---- accepting a snapshot ----

void FilaRemota::_receber(const json& novo) {
  if (!novo.is_object()) return;
  if (base::campo::inteiro(novo, "revision").value_or(-1) < revisao()) return;

  std::map<std::string, const json*> atuais;
  for (const auto& item : registroItensDe(snapshot))
    if (item.is_object()) atuais[base::campo::texto(item, "id")] = &item;

  json itensNovos = json::array();
  for (const auto& entrada : registroItensDe(novo)) {
    json item = entrada;
    requisitosDoItem(item);
    if (!item.is_object() || !item.contains("payload")) {
      // The service leaves out a payload this device said it holds.
      const json* id = item.is_object() ? base::campo::membro(item, "id") : nullptr;
      auto it = id && id->is_string() ? atuais.find(id->get<std::string>()) : atuais.end();
      if (it == atuais.end()) throw std::runtime_error("snapshot_missing_payload");
      const json& anterior = *it->second;
      const json* payload = base::campo::membro(anterior, "payload");
      if (!payload || !payload->is_object() || anterior.value("version", json()) != item.value("version", json()))
        throw std::runtime_error("snapshot_missing_payload");
      item["payload"] = *payload;
    }
    itensNovos.push_back(std::move(item));
  }
  json aceito = novo;
  aceito["items"] = std::move(itensNovos);
  snapshot = std::move(aceito);
}

// ---- operations ----

base::Tarefa<void> FilaRemota::sincronizar() {
  auto vez = cauda_->entrar();
  co_await vez.esperar();
  co_await _sincronizar();
}

base::Tarefa<void> FilaRemota::_sincronizar() {
  if (fechada) co_return;
  std::exception_ptr falha;
  try {
    co_await _passosDaSincronizacao();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    online = false;
    _avisar();
    std::rethrow_exception(falha);
  }
}

base::Tarefa<void> FilaRemota::_passosDaSincronizacao() {
  auto leitura = enviar(std::nullopt);
  json lido = co_await std::move(leitura);
  if (fechada) co_return;
  _receber(lido);
  online = true;

  co_await _finalizarPendentes();
  if (fechada) co_return;

  int conflitosDuplos = 0;
  while (!outbox.empty() && !fechada) {
    const auto itemId = base::campo::texto(outbox.front(), "item_id");
    bool suportada = false;
    try {
      suportada = suportaRequisitos(requisitosDoItem(outbox.front()));
    } catch (const std::runtime_error&) {
    }
    if (!suportada) throw ConflitoNaFila("unsupported_requirements");
    if (!registroItemDe(snapshot, itemId)) {
      const auto& lista = registroItensDe(snapshot);
      const auto esperando = std::count_if(lista.begin(), lista.end(), [](const json& i) {
        return i.is_object() && registroEstadoDe(i) == "queued";
      });
      if (esperando >= limite()) {
        // No room on the service yet: the addition waits for a later run.
        co_await _persistir();
        _avisar();
        co_return;
      }
    }
    if (!outbox.front().contains("revision")) outbox.front()["revision"] = revisao();
    co_await _persistir();
    if (fechada) co_return;

    auto envio = _enviar(outbox.front());
    json resposta = co_await std::move(envio);
    if (fechada) co_return;
    if (registroConflito(resposta)) {
      _receber(registroSnapshotDaResposta(resposta));
      if (base::campo::texto(outbox.front(), "action") != "add") {
        co_await _persistir();
        _avisar();
        co_return;
      }
      // The same op_id on the resend lets the service tell a repeat.
      outbox.front()["revision"] = revisao();
      co_await _persistir();
      if (fechada) co_return;
      auto reenvio = _enviar(outbox.front());
      resposta = co_await std::move(reenvio);
      if (fechada) co_return;
      if (registroConflito(resposta)) {
        _receber(registroSnapshotDaResposta(resposta));
        if (++conflitosDuplos >= kRegistroTentativas) {
          co_await _persistir();
          _avisar();
          co_return;
        }
        continue;
      }
    }
    _receber(registroSnapshotDaResposta(resposta));
    outbox.erase(outbox.begin());
    co_await _persistir();
  }
  co_await _persistir();
  _avisar();
}

base::Tarefa<void> FilaRemota::_finalizarPendentes() {
  const auto copia = finalizacoes;
  auto pendente = [this](const std::string& id) {
    return std::find_if(finalizacoes.begin(), finalizacoes.end(), [&](const auto& f) { return f.first == id; });
  };
  auto terminou = [this](const std::string& id) {
    const json* item = registroItemDe(snapshot, id);
    return item && registroEstadoDe(*item) != "running";
  };
  for (const auto& [itemId, copiaDaOperacao] : copia) {
    if (fechada) co_return;
    if (pendente(itemId) == finalizacoes.end()) continue;
    bool entregue = terminou(itemId);
    for (int tentativa = 0; !entregue && tentativa < kRegistroTentativas; ++tentativa) {
      if (terminou(itemId)) {
        entregue = true;
        break;
      }
      co_await _persistir();
      if (fechada) co_return;
      auto it = pendente(itemId);
      if (it == finalizacoes.end()) break;
      auto envio = _enviar(it->second);
      json resposta = co_await std::move(envio);
      if (fechada) co_return;
      _receber(registroSnapshotDaResposta(resposta));
      if (!registroConflito(resposta)) {
        entregue = true;
        break;
      }
      if (it = pendente(itemId); it != finalizacoes.end()) it->second["revision"] = revisao();
      co_await _persistir();
      if (fechada) co_return;
    }
    // Still stale three times over: it stays for the next synchronisation.
    if (!entregue) continue;
    leases.erase(itemId);
    if (auto it = pendente(itemId); it != finalizacoes.end()) finalizacoes.erase(it);
    co_await _persistir();
  }
}

base::Tarefa<void> FilaRemota::adicionar(std::string itemId, json payload, std::vector<std::string> requisitos) {
  auto vez = cauda_->entrar();
  co_await vez.esperar();
  if (fechada) co_return;
  registroValidarRequisitos(requisitos);
  if (!suportaRequisitos(requisitos)) throw ConflitoNaFila("unsupported_requirements");

  const auto todos = itens();
  auto existente = std::find_if(todos.begin(), todos.end(),
                                [&](const json& i) { return i.is_object() && base::campo::texto(i, "id") == itemId; });
  if (existente != todos.end()) {
    const auto tem = requisitosDoItem(*existente);
    for (const auto& r : requisitos)
      if (std::find(tem.begin(), tem.end(), r) == tem.end()) throw ConflitoNaFila("unsupported_requirements");
    co_return;
  }
  const auto esperando = std::count_if(todos.begin(), todos.end(), [](const json& i) {
    const auto estado = registroEstadoDe(i);
    return estado == "queued" || estado == "pending_sync";
  });
  if (esperando >= limite()) throw ConflitoNaFila("queue_full");

  json op = {{"op_id", novoId()}, {"action", "add"}, {"item_id", itemId}};
  op["payload"] = std::move(payload);
  if (!requisitos.empty()) op["requirements"] = requisitos;
  const auto opId = op["op_id"];
  outbox.push_back(std::move(op));
  std::exception_ptr falha;
  try {
    co_await _persistir();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // Not stored, so not queued: the queue stays as it was.
    std::erase_if(outbox, [&](const json& o) { return o.value("op_id", json()) == opId; });
    std::rethrow_exception(falha);
  }
  if (fechada) co_return;
  _avisar();
  try {
    co_await _sincronizar();
  } catch (...) {
    // The addition stays in the outbox for the next synchronisation.
  }
}

base::Tarefa<json> FilaRemota::operar(std::string acao, json corpo, std::optional<std::int64_t> revisaoEsperada) {
  // Fixed now, before the operation waits for its turn.
  return _operar(std::move(acao), std::move(corpo), revisaoEsperada.value_or(revisao()));
}

base::Tarefa<json> FilaRemota::_operar(std::string acao, json corpo, std::int64_t revisaoEsperada) {
  auto vez = cauda_->entrar();
  co_await vez.esperar();
  if (fechada) throw ConflitoNaFila("account_changed");
  json op = corpo.is_object() ? std::move(corpo) : json::object();
  op["op_id"] = novoId();
  op["revision"] = revisaoEsperada;
  op["action"] = acao;
  auto envio = _enviar(std::move(op));
  json resposta = co_await std::move(envio);
  if (fechada) throw ConflitoNaFila("account_changed");
  _receber(registroSnapshotDaResposta(resposta));
  co_await _persistir();
  if (fechada) throw ConflitoNaFila("account_changed");
  _avisar();
  if (registroConflito(resposta)) throw ConflitoNaFila("queue_changed");
  co_return resposta;
}

base::Tarefa<bool> FilaRemota::tomarVez(std::string itemId) {
  if (!executor() || pausada() || !online || !finalizacoes.empty()) co_return false;
  const json* item = registroItemDe(snapshot, itemId);
  if (!item || registroEstadoDe(*item) != "queued") co_return false;
  std::vector<std::string> requisitos;
  try {
    requisitos = requisitosDoItem(*item);
  } catch (const std::runtime_error&) {
    co_return false;
  }
  if (!suportaRequisitos(requisitos)) co_return false;
  for (const auto& r : requisitos)
    if (std::find(capacidades.begin(), capacidades.end(), r) == capacidades.end()) co_return false;

  json corpo = {{"item_id", itemId}};
  if (!requisitos.empty()) corpo["capabilities"] = requisitos;
  auto pedido = operar("claim", std::move(corpo));
  json resposta = co_await std::move(pedido);
  if (fechada) co_return false;
  const json* lease = base::campo::membro(resposta, "lease");
  if (!lease || !lease->is_string() || lease->get<std::string>().empty()) co_return false;
  leases[itemId] = lease->get<std::string>();
  co_return true;
}

base::Tarefa<void> FilaRemota::pulso(std::string itemId) {
  auto vez = cauda_->entrar();
  co_await vez.esperar();
  auto lease = leases.find(itemId);
  if (fechada || lease == leases.end() || finalizando(itemId)) co_return;
  json op = {{"op_id", novoId()}, {"revision", revisao()}, {"action", "heartbeat"}, {"item_id", itemId},
             {"lease", lease->second}};
  for (int conflitos = 0;;) {
    auto envio = _enviar(op);
    json resposta = co_await std::move(envio);
    if (fechada) co_return;
    _receber(registroSnapshotDaResposta(resposta));
    co_await _persistir();
    if (fechada || !registroConflito(resposta)) co_return;
    if (++conflitos >= kRegistroTentativas) throw ConflitoNaFila("queue_changed");
    op["revision"] = revisao();
  }
}

base::Tarefa<void> FilaRemota::terminar(std::string itemId, std::string estado, json resultado) {
  auto vez = cauda_->entrar();
  co_await vez.esperar();
  if (fechada) throw ConflitoNaFila("account_changed");
  auto lease = leases.find(itemId);
  if (lease == leases.end()) throw ConflitoNaFila("invalid_lease");
  // A second finish of one item keeps the first.
  if (!finalizando(itemId)) {
    json op = {{"op_id", novoId()}, {"revision", revisao()}, {"action", "finish"}, {"item_id", itemId},
               {"lease", lease->second}, {"state", estado}};
    op["result"] = std::move(resultado);
    finalizacoes.emplace_back(itemId, std::move(op));
  }
  co_await _persistir();
  if (fechada) co_return;
  co_await _finalizarPendentes();
  if (fechada) co_return;
  _avisar();
}

void FilaRemota::fechar() {
  fechada = true;
  leases.clear();
  anexosLocais.clear();
  finalizacoes.clear();
  aoMudar = nullptr;
}

} // namespace zerezi

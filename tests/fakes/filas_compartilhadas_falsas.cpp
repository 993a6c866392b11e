#include "tests/fakes/filas_compartilhadas_falsas.hpp"

#include <algorithm>
#include <cstdlib>

#include <glib.h>

#include "sync/canal_executor_crypto.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/zi_vidu.hpp"

namespace fakes {

namespace {

using zerezi::CanalExecutorCrypto;
using nlohmann::json;

constexpr const char* kRaiz = "/zu";

std::int64_t filasAgoraMs() { return g_get_real_time() / 1000; }

std::string filasHexAleatorio(int bytes) {
  static const char* digitos = "0123456789abcdef";
  std::string r;
  for (int i = 0; i < bytes; ++i) {
    const auto b = g_random_int_range(0, 256);
    r += digitos[b >> 4];
    r += digitos[b & 15];
  }
  return r;
}

RespostaDoServico filasErro(unsigned status, const std::string& codigo) {
  return RespostaDoServico{status, json{{"error", {{"code", codigo}, {"message", codigo}}}}.dump()};
}

RespostaDoServico filasOk(const json& corpo) { return RespostaDoServico{200, corpo.dump()}; }

json filasCorpo(const PedidoAoServico& p) {
  auto j = json::parse(p.corpo.empty() ? std::string("{}") : p.corpo, nullptr, false);
  return j.is_object() ? j : json();
}

bool filasEsperando(const FilasCompartilhadasFalsas::ItemFalso& i) { return i.estado == "queued"; }

} // namespace

std::string FilasCompartilhadasFalsas::b64(const std::string& bytes) {
  gchar* c = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = c;
  g_free(c);
  std::replace(r.begin(), r.end(), '+', '-');
  std::replace(r.begin(), r.end(), '/', '_');
  r.erase(r.find_last_not_of('=') + 1);
  return r;
}

std::string FilasCompartilhadasFalsas::deB64(const std::string& texto, bool* valido) {
  const bool ok = !texto.empty() && texto.find_first_not_of(
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
                                        std::string::npos && texto.size() % 4 != 1;
  if (valido) *valido = ok;
  if (!ok) return {};
  std::string padrao = texto;
  std::replace(padrao.begin(), padrao.end(), '-', '+');
  std::replace(padrao.begin(), padrao.end(), '_', '/');
  padrao.append((4 - padrao.size() % 4) % 4, '=');
  gsize n = 0;
  guchar* b = g_base64_decode(padrao.c_str(), &n);
  std::string r(reinterpret_cast<char*>(b), n);
  g_free(b);
  return r;
}

FilasCompartilhadasFalsas::FilasCompartilhadasFalsas(ServicoDeConta& servico) : servico_(servico) {
  rota("POST", "/executor-pairings", [this](const PedidoAoServico& p) { return criarPareamento(p); }, true);
  rota("POST", "/executor-pairings/", [this](const PedidoAoServico& p) { return aceitarPareamento(p); }, false);
  rota("GET", "/prompt-queue-bindings/", [this](const PedidoAoServico& p) { return vinculo(p); }, false);
  rota("POST", "/prompt-queue-devices", [this](const PedidoAoServico& p) { return registrarAparelho(p); }, true);
  rota("GET", "/prompt-queue-devices", [this](const PedidoAoServico& p) { return listarAparelhos(p); }, true);
  rota("GET", "/prompt-queue-keys", [this](const PedidoAoServico& p) { return lerChaves(p); }, true);
  rota("POST", "/prompt-queue-keys", [this](const PedidoAoServico& p) { return guardarChave(p); }, true);
  rota("GET", "/prompt-queues", [this](const PedidoAoServico& p) { return listarFilas(p); }, true);
  rota("GET", "/prompt-queues/", [this](const PedidoAoServico& p) { return fila(p); }, false);
  rota("POST", "/prompt-queues/", [this](const PedidoAoServico& p) { return fila(p); }, false);
}

void FilasCompartilhadasFalsas::rota(const std::string& metodo, const std::string& prefixo,
                                     ServicoDeConta::Manipulador m, bool exato) {
  auto comFalha = [this, m = std::move(m)](const PedidoAoServico& p) { return comFalhas(p, m); };
  if (exato)
    servico_.responder(metodo, kRaiz + prefixo, std::move(comFalha));
  else
    servico_.responderPorPrefixo(metodo, kRaiz + prefixo, std::move(comFalha));
}

RespostaDoServico FilasCompartilhadasFalsas::comFalhas(const PedidoAoServico& p, const ServicoDeConta::Manipulador& m) {
  std::chrono::milliseconds atraso{0};
  for (const auto& f : falhas_) {
    if (f.metodo != p.metodo || !p.caminho.starts_with(kRaiz + f.prefixo)) continue;
    if (f.status) return filasErro(f.status, "refused_by_test");
    atraso = std::max(atraso, f.atraso);
  }
  RespostaDoServico r = m(p);
  r.atraso = std::max(r.atraso, atraso);
  return r;
}

void FilasCompartilhadasFalsas::recusar(const std::string& metodo, const std::string& prefixo, unsigned status) {
  falhas_.push_back({metodo, prefixo, status, {}});
}

void FilasCompartilhadasFalsas::atrasar(const std::string& metodo, const std::string& prefixo,
                                        std::chrono::milliseconds atraso) {
  falhas_.push_back({metodo, prefixo, 0, atraso});
}

void FilasCompartilhadasFalsas::restabelecer() { falhas_.clear(); }

void FilasCompartilhadasFalsas::forjarEnvelopes(const std::string& aparelho, const std::string& segredo,
                                                const std::string& conteudo) {
  forjados_[aparelho] = {segredo, conteudo};
}

// ---- pairings and bindings ----

RespostaDoServico FilasCompartilhadasFalsas::criarPareamento(const PedidoAoServico& p) {
  const json corpo = filasCorpo(p);
  const std::string conversa = corpo.value("conversation_id", ""), aparelho = corpo.value("device_id", "");
  if (conversa.empty() || aparelho.empty()) return filasErro(400, "invalid_request");
  if (filas.contains(conversa)) return filasErro(409, "already_bound");
  PareamentoFalso par{"pair-" + filasHexAleatorio(16), b64(filasHexAleatorio(32)), conversa,
                      aparelho, false, filasAgoraMs() / 1000 + validadeDoPareamento.count()};
  pareamentos[par.id] = par;
  return filasOk({{"id", par.id}, {"secret", par.segredo}, {"expires_at", par.expiraEm}});
}

RespostaDoServico FilasCompartilhadasFalsas::aceitarPareamento(const PedidoAoServico& p) {
  // /executor-pairings/<id>/accept
  std::string resto = p.caminho.substr(std::string(kRaiz).size() + std::string("/executor-pairings/").size());
  if (!resto.ends_with("/accept")) return filasErro(404, "not_found");
  resto.resize(resto.size() - std::string("/accept").size());
  auto it = pareamentos.find(resto);
  if (it == pareamentos.end()) return filasErro(404, "not_found");
  auto& par = it->second;
  const json corpo = filasCorpo(p);
  if (corpo.value("secret", "") != par.segredo || corpo.value("device_id", "") != par.aparelho)
    return filasErro(403, "forbidden");
  if (!par.aceito) {
    if (filas.contains(par.conversa)) return filasErro(409, "already_bound");
    par.aceito = true;
    FilaFalsa f;
    f.conversa = par.conversa;
    f.pareamento = par.id;
    f.executor = par.aparelho; // who asked for the pairing runs the queue
    filas[par.conversa] = std::move(f);
    mudou(filas[par.conversa], "bind", "");
  }
  return filasOk({{"state", "accepted"}, {"expires_at", par.expiraEm}});
}

RespostaDoServico FilasCompartilhadasFalsas::vinculo(const PedidoAoServico& p) {
  const std::string conversa = p.caminho.substr(std::string(kRaiz).size() + std::string("/prompt-queue-bindings/").size());
  auto it = filas.find(conversa);
  if (it == filas.end()) return filasErro(404, "not_found");
  auto& f = it->second;
  vencerLeases(f);
  const bool trabalho = std::any_of(f.itens.begin(), f.itens.end(),
                                    [](const ItemFalso& i) { return i.estado == "queued" || i.estado == "running"; });
  return filasOk({{"pairing_id", f.pareamento},
                  {"conversation_id", f.conversa},
                  {"executor_id", f.executor},
                  {"expires_at", pareamentos.at(f.pareamento).expiraEm},
                  {"has_items", !f.itens.empty()},
                  {"has_work", trabalho},
                  {"paused", f.pausada}});
}

// ---- device keys and key envelopes ----

RespostaDoServico FilasCompartilhadasFalsas::registrarAparelho(const PedidoAoServico& p) {
  const json corpo = filasCorpo(p);
  const std::string aparelho = corpo.value("device_id", ""), publica = corpo.value("public_key", "");
  if (aparelho.empty() || p.cabecalho("X-Zerezi-Device") != aparelho) return filasErro(403, "forbidden");
  bool valida = false;
  const std::string bytes = deB64(publica, &valida);
  if (!valida || bytes.size() != 32) return filasErro(400, "invalid_public_key");
  chavesPublicas[aparelho] = publica;
  return filasOk({{"ok", true}});
}

RespostaDoServico FilasCompartilhadasFalsas::listarAparelhos(const PedidoAoServico&) {
  json lista = json::array();
  for (const auto& [aparelho, publica] : chavesPublicas) {
    const std::string bytes = deB64(publica);
    gchar* d = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    lista.push_back({{"device_id", aparelho}, {"public_key", publica}, {"public_key_digest", d}});
    g_free(d);
  }
  return filasOk({{"devices", lista}});
}

RespostaDoServico FilasCompartilhadasFalsas::lerChaves(const PedidoAoServico& p) {
  const std::string aparelho = camposDaConsulta(p.consulta)["device"];
  if (aparelho.empty() || p.cabecalho("X-Zerezi-Device") != aparelho) return filasErro(403, "forbidden");
  std::vector<json> lista = envelopes[aparelho];
  if (auto f = forjados_.find(aparelho); f != forjados_.end() && chavesPublicas.contains(aparelho)) {
    const auto publica = zerezi::ChavesDaFila::deB64(chavesPublicas[aparelho]);
    const std::string segredo = json{{"auth_secret", f->second.first}, {"content_key", f->second.second}}.dump();
    for (auto& e : lista) {
      const zerezi::EscopoDaChaveDaFila escopo(e.value("account_id", ""), e.value("device_id", ""),
                                               e.value("conversation_id", ""), e.value("pairing_id", ""),
                                               e.value("expires_at_ms", std::int64_t(0)),
                                               e.value("public_key_digest", ""));
      json forjado = zerezi::ChavesDaFila::selar(escopo, publica, segredo);
      if (e.contains("op_id")) forjado["op_id"] = e["op_id"];
      e = std::move(forjado);
    }
  }
  if (adulterarEnvelopes) adulterarEnvelopes(aparelho, lista);
  return filasOk({{"keys", lista}});
}

RespostaDoServico FilasCompartilhadasFalsas::guardarChave(const PedidoAoServico& p) {
  if (!assinatura(p, "keys")) return filasErro(401, "bad_proof");
  json envelope = filasCorpo(p);
  const std::string destino = envelope.value("device_id", "");
  if (destino.empty() || !envelope.contains("envelope")) return filasErro(400, "invalid_envelope");
  auto& lista = envelopes[destino];
  const std::string op = envelope.value("op_id", "");
  std::erase_if(lista, [&](const json& e) { return !op.empty() && e.value("op_id", "") == op; });
  lista.push_back(std::move(envelope));
  return filasOk({{"ok", true}});
}

// ---- the queues ----

const FilasCompartilhadasFalsas::PareamentoFalso* FilasCompartilhadasFalsas::assinatura(const PedidoAoServico& p,
                                                                                        const std::string& conversa) {
  const std::string aparelho = p.cabecalho("X-Zerezi-Device").value_or("");
  const std::string idPar = p.cabecalho("X-Prompt-Queue-Pairing").value_or("");
  const std::string instante = p.cabecalho("X-Prompt-Queue-Timestamp").value_or("");
  const std::string prova = p.cabecalho("X-Prompt-Queue-Proof").value_or("");
  auto it = pareamentos.find(idPar);
  const bool instanteOk = !instante.empty() && instante.find_first_not_of("0123456789") == std::string::npos &&
                          std::llabs(std::stoll(instante) - filasAgoraMs()) <= toleranciaDoInstante * 1000;
  const bool provaOk = it != pareamentos.end() && it->second.aceito && it->second.expiraEm * 1000 > filasAgoraMs() &&
                       CanalExecutorCrypto::prova(zerezi::ZiVidu::_canonicoDaFila(p.metodo, conversa, aparelho, instante,
                                                                               p.corpo),
                                              it->second.segredo) == prova;
  if (aparelho.empty() || camposDaConsulta(p.consulta)["device"] != aparelho || !instanteOk || !provaOk) {
    ++assinaturasRecusadas;
    return nullptr;
  }
  return &it->second;
}

RespostaDoServico FilasCompartilhadasFalsas::listarFilas(const PedidoAoServico& p) {
  if (!assinatura(p, "")) return filasErro(401, "bad_proof");
  json conversas = json::array();
  for (const auto& [id, f] : filas) conversas.push_back(id);
  return filasOk({{"conversations", conversas}});
}

RespostaDoServico FilasCompartilhadasFalsas::fila(const PedidoAoServico& p) {
  const std::string conversa = p.caminho.substr(std::string(kRaiz).size() + std::string("/prompt-queues/").size());
  const auto* par = assinatura(p, conversa);
  if (!par) return filasErro(401, "bad_proof");
  auto it = filas.find(conversa);
  if (it == filas.end()) return filasErro(404, "not_found");
  // A pairing signs for its own conversation only.
  if (it->second.pareamento != par->id) return filasErro(403, "wrong_pairing");
  json conhecidas = json::parse(p.cabecalho("X-Prompt-Queue-Known").value_or("{}"), nullptr, false);
  if (!conhecidas.is_object()) conhecidas = json::object();
  vencerLeases(it->second);
  if (p.metodo == "GET") return filasOk(resposta(it->second, conhecidas));
  if (p.corpo.size() > corpoMaximo) return filasErro(413, "payload_too_large");
  const json op = filasCorpo(p);
  if (!op.is_object() || !op.contains("action")) return filasErro(400, "invalid_operation");
  return operar(it->second, p.cabecalho("X-Zerezi-Device").value_or(""), op, conhecidas);
}

void FilasCompartilhadasFalsas::vencerLeases(FilaFalsa& f) {
  const auto agora = filasAgoraMs();
  for (auto& i : f.itens) {
    if (i.estado != "running" || i.leaseAteMs > agora) continue;
    i.estado = leaseVencidoInterrompe ? "interrupted" : "queued";
    i.lease.clear();
    i.interromper = false;
    mudou(f, "lease_expired", i.id);
  }
}

json FilasCompartilhadasFalsas::resposta(const FilaFalsa& f, const json& conhecidas) const {
  json itens = json::array();
  for (const auto& i : f.itens) {
    json j = {{"id", i.id}, {"state", i.estado}, {"version", i.versao}};
    const auto c = conhecidas.find(i.id);
    const bool conhecida = c != conhecidas.end() && c->is_number_integer() && c->get<std::int64_t>() == i.versao;
    if (!conhecida) j["payload"] = i.payload;
    if (!i.requisitos.empty()) j["requirements"] = i.requisitos;
    if (!i.resultado.is_null()) j["result"] = i.resultado;
    if (i.interromper) j["interrupt"] = true;
    itens.push_back(std::move(j));
  }
  return {{"revision", f.revisao},
          {"protocol", 1},
          {"conversation_id", f.conversa},
          {"pairing_id", f.pareamento},
          {"executor_id", f.executor},
          {"paused", f.pausada},
          {"limit", f.limite},
          {"stop_on_error", f.pararNoErro},
          {"notify", f.avisar},
          {"supported_requirements", json::array({"plan_readonly_v1"})},
          {"items", itens}};
}

json FilasCompartilhadasFalsas::instantaneo(const std::string& conversa) const {
  return resposta(filas.at(conversa), json::object());
}

std::string FilasCompartilhadasFalsas::bytesGuardados() const {
  std::string r;
  for (const auto& [id, f] : filas) r += instantaneo(id).dump() + "\n";
  for (const auto& [aparelho, lista] : envelopes)
    for (const auto& e : lista) r += e.dump() + "\n";
  for (const auto& [aparelho, publica] : chavesPublicas) r += aparelho + " " + publica + "\n";
  return r;
}

void FilasCompartilhadasFalsas::mudou(FilaFalsa& f, const std::string& acao, const std::string& item) {
  aplicadas.push_back(f.conversa + " " + acao + (item.empty() ? "" : " " + item));
  if (!empurrarEventos) return;
  ++eventosEmpurrados;
  servico_.empurrarEvento("prompt_queue.updated", json{{"id", f.conversa}}.dump());
}

// One operation: refused outright (4xx), not applied against a stale revision
// (`conflict`), or applied with the revision raised and an event pushed.
RespostaDoServico FilasCompartilhadasFalsas::operar(FilaFalsa& f, const std::string& aparelho, const json& op,
                                                    const json& conhecidas) {
  const std::string acao = op.value("action", ""), opId = op.value("op_id", ""), itemId = op.value("item_id", "");
  auto respostaCom = [&](bool conflito, json extra = json::object()) {
    json r = {{"snapshot", resposta(f, conhecidas)}};
    if (conflito) r["conflict"] = true;
    for (auto& [k, v] : extra.items()) r[k] = v;
    return filasOk(r);
  };
  // A resend of an operation already applied changes nothing.
  if (!opId.empty() && f.operacoesAplicadas.contains(opId)) return respostaCom(false);
  if (!op.contains("revision") || !op["revision"].is_number_integer() || op["revision"].get<std::int64_t>() != f.revisao)
    return respostaCom(true);
  const bool doExecutor = acao == "claim" || acao == "heartbeat" || acao == "finish" || acao == "estimate";
  if (doExecutor && aparelho != f.executor) return filasErro(403, "not_executor");
  auto item = std::find_if(f.itens.begin(), f.itens.end(), [&](const ItemFalso& i) { return i.id == itemId; });
  const bool existe = item != f.itens.end();
  json extra = json::object();

  if (acao == "add") {
    if (existe) return respostaCom(false);
    if (std::count_if(f.itens.begin(), f.itens.end(), filasEsperando) >= f.limite) return filasErro(409, "queue_full");
    if (itemId.empty() || !op.contains("payload") || !op["payload"].is_object()) return filasErro(400, "invalid_item");
    ItemFalso novo;
    novo.id = itemId;
    novo.payload = op["payload"];
    if (op.contains("requirements")) novo.requisitos = op["requirements"];
    f.itens.push_back(std::move(novo));
  } else if (acao == "claim") {
    const bool outroRodando = std::any_of(f.itens.begin(), f.itens.end(), [](const ItemFalso& i) {
      return i.estado == "running";
    });
    if (!existe || item->estado != "queued" || f.pausada || outroRodando) return respostaCom(false);
    const json capacidades = op.value("capabilities", json::array());
    for (const auto& r : item->requisitos)
      if (std::find(capacidades.begin(), capacidades.end(), r) == capacidades.end()) return respostaCom(false);
    item->estado = "running";
    item->lease = "lease-" + filasHexAleatorio(12);
    item->leaseAteMs = filasAgoraMs() + duracaoDoLease.count();
    extra["lease"] = item->lease;
  } else if (acao == "heartbeat") {
    if (!existe || item->estado != "running" || item->lease != op.value("lease", "")) return filasErro(409, "invalid_lease");
    item->leaseAteMs = filasAgoraMs() + duracaoDoLease.count();
    // Keeping a lease alive is no change of the queue.
    if (!opId.empty()) f.operacoesAplicadas.insert(opId);
    return respostaCom(false);
  } else if (acao == "finish") {
    if (!existe || item->estado != "running") return respostaCom(false); // already ended here
    if (item->lease != op.value("lease", "")) return filasErro(409, "invalid_lease");
    const std::string estado = op.value("state", "");
    if (estado != "completed" && estado != "interrupted" && estado != "failed") return filasErro(400, "invalid_state");
    item->estado = estado;
    item->resultado = op.value("result", json());
    item->lease.clear();
    item->interromper = false;
  } else if (acao == "estimate") {
    if (!existe || (item->estado != "queued" && item->estado != "running")) return respostaCom(false);
    item->resultado = op.value("result", json());
    // Advice, not a change of order or content: the revision stays, so a
    // person's reorder or edit based on it is not refused for an estimate.
    if (!opId.empty()) f.operacoesAplicadas.insert(opId);
    mudou(f, acao, itemId);
    return respostaCom(false);
  } else if (acao == "pause" || acao == "resume") {
    f.pausada = acao == "pause";
  } else if (acao == "settings") {
    if (op.contains("stop_on_error") && op["stop_on_error"].is_boolean()) f.pararNoErro = op["stop_on_error"];
    if (op.contains("notify") && op["notify"].is_boolean()) f.avisar = op["notify"];
  } else if (acao == "reorder") {
    const json ids = op.value("ids", json::array());
    std::vector<ItemFalso> novos;
    for (const auto& id : ids)
      for (auto& i : f.itens)
        if (id.is_string() && i.id == id.get<std::string>() && filasEsperando(i)) novos.push_back(i);
    // What the list leaves out keeps its place after the named items.
    std::vector<ItemFalso> ordem;
    for (auto& i : f.itens)
      if (!filasEsperando(i)) ordem.push_back(i);
    ordem.insert(ordem.end(), novos.begin(), novos.end());
    for (auto& i : f.itens)
      if (filasEsperando(i) && std::none_of(novos.begin(), novos.end(), [&](const ItemFalso& n) { return n.id == i.id; }))
        ordem.push_back(i);
    f.itens = std::move(ordem);
  } else if (acao == "remove") {
    if (!existe) return respostaCom(false);
    if (item->estado == "queued") item->estado = "removed";
    else if (item->estado == "running") item->interromper = true;
    else return respostaCom(false);
  } else if (acao == "run_now") {
    if (!existe || item->estado != "queued") return respostaCom(false);
    ItemFalso copia = *item;
    f.itens.erase(item);
    auto primeiro = std::find_if(f.itens.begin(), f.itens.end(), filasEsperando);
    f.itens.insert(primeiro, std::move(copia));
  } else if (acao == "edit") {
    if (!existe || item->estado != "queued") return respostaCom(true); // no longer editable
    if (!op.contains("payload") || !op["payload"].is_object()) return filasErro(400, "invalid_item");
    item->payload = op["payload"];
    ++item->versao;
  } else {
    return filasErro(400, "unknown_action");
  }
  if (!opId.empty()) f.operacoesAplicadas.insert(opId);
  ++f.revisao;
  mudou(f, acao, itemId);
  return respostaCom(false, std::move(extra));
}

} // namespace fakes

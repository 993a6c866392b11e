#include "dazudirs/conversa_da_conta.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include <glib.h>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/catalogo.hpp"
#include "dazudirs/dazudirs_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi::conversa_da_conta {

namespace {

bool comecaCom(const std::string& s, std::string_view prefixo) { return s.rfind(prefixo, 0) == 0; }

bool seguroParaId(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool temAnexo(const Message& m) {
  return std::any_of(m.parts.begin(), m.parts.end(),
                     [](const ContentPart& p) { return p.type() == "image" || p.type() == "doc"; });
}

Ganchos& ganchosGuardados() {
  static Ganchos g;
  return g;
}

} // namespace

void usar(Ganchos g) { ganchosGuardados() = std::move(g); }
const Ganchos& ganchos() { return ganchosGuardados(); }

std::string falaComparavel(const std::string& texto) {
  const auto& g = ganchosGuardados();
  return g.falaComparavel ? g.falaComparavel(texto) : texto;
}

std::string idDaConversaDaDazudir(const std::string& dazudirId, const std::string& conversaIdDaConta) {
  const std::string id = base::aparar(conversaIdDaConta);
  constexpr std::string_view prefixo = "dazudir-";
  const std::size_t resto = id.size() - std::min(id.size(), prefixo.size());
  if (comecaCom(id, prefixo) && resto >= 1 && resto <= 100 &&
      std::all_of(id.begin() + prefixo.size(), id.end(), seguroParaId))
    return id;
  return "dazudir-" + dazudirId;
}

bool ehConversaDeDazudir(const std::string& id) {
  if (!comecaCom(id, "dazudir-")) return false;
  if (base::comprimentoUtf16(id) > 300) return false;
  for (unsigned char c : id) {
    if (c == '/' || c == '\\' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
      return false;
  }
  return true;
}

bool ehLegadoDaDazudir(const std::string& id, const std::string& conta, const std::string& dazudirId) {
  if (conta.empty() || dazudirId.empty()) return false;
  const std::string prefixo = "dazudir-" + conta + "-" + dazudirId + "-";
  if (!comecaCom(id, prefixo)) return false;
  const std::string_view resto = std::string_view(id).substr(prefixo.size());
  return !resto.empty() && resto.size() <= 16 &&
         std::all_of(resto.begin(), resto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string chave(const Message& m) {
  auto partes = nlohmann::ordered_json::array();
  for (const auto& p : m.parts) partes.push_back(p.toJson());
  return nlohmann::ordered_json::array({m.role, m.createdAt, std::move(partes)}).dump();
}

std::vector<Message> legadoParaJuntar(const std::vector<Message>& atuais, const std::string& conversaId,
                                      const std::vector<Message>& legado) {
  std::map<std::string, int> chaves;
  std::set<std::string> ids;
  std::vector<std::string> chavesAtuais;
  chavesAtuais.reserve(atuais.size());
  for (const auto& m : atuais) {
    chavesAtuais.push_back(chave(m));
    ++chaves[chavesAtuais.back()];
    ids.insert(m.id());
  }
  std::map<std::string, std::string> novoId;
  std::vector<const Message*> ficam;
  for (const auto& m : legado) {
    const std::string k = chave(m);
    const std::string id = comecaCom(m.id(), kPrefixoDoLegado) ? m.id() : kPrefixoDoLegado + m.id();
    if (!ids.count(id) && !ids.count(m.id()) && chaves[k] == 0) {
      ids.insert(id);
      novoId[m.id()] = id;
      ficam.push_back(&m);
      continue;
    }
    if (chaves[k] > 0) --chaves[k];
    std::string destino = id;
    for (std::size_t i = 0; i < atuais.size(); ++i) {
      if (atuais[i].id() == id || atuais[i].id() == m.id() || chavesAtuais[i] == k) {
        destino = atuais[i].id();
        break;
      }
    }
    novoId[m.id()] = destino;
  }
  std::vector<Message> novas;
  novas.reserve(ficam.size());
  for (const Message* m : ficam) {
    auto linha = m->toRow();
    linha["id"] = novoId[m->id()];
    linha["conversation_id"] = conversaId;
    std::optional<std::string> pai;
    if (m->parentId) {
      auto it = novoId.find(*m->parentId);
      if (it != novoId.end()) pai = it->second;
    }
    linha["parent_id"] = pai ? ValorDeLinha(*pai) : ValorDeLinha();
    linha["sync_state"] = std::string("local");
    novas.push_back(Message::fromRow(linha));
  }
  return novas;
}

std::vector<nlohmann::ordered_json> mensagensParaImportar(const std::vector<Message>& mensagens) {
  std::vector<nlohmann::ordered_json> r;
  for (const auto& m : mensagens) {
    if (!comecaCom(m.id(), kPrefixoDoLegado) || m.syncState == "synced") continue;
    if (m.role != "user" && m.role != "assistant") continue;
    const std::string texto = m.text();
    const bool anexos = temAnexo(m);
    if (texto.empty() && !anexos) continue;
    nlohmann::ordered_json mapa = {{"id", m.id()}, {"papel", m.role}, {"texto", texto}};
    if (anexos) mapa["tem_anexos"] = true;
    mapa["quando"] = m.createdAt / 1000;
    r.push_back(std::move(mapa));
  }
  return r;
}

std::vector<Message> locaisDaDazudirQueFicam(const std::vector<Message>& locais,
                                             const std::vector<Message>& doRetrato) {
  std::set<std::string> idsDoRetrato;
  std::set<std::string> chavesDoRetrato;
  for (const auto& r : doRetrato) {
    idsDoRetrato.insert(r.id());
    chavesDoRetrato.insert(chave(r));
  }
  auto espelhada = [&](const std::string& id) {
    const std::string sufixo = ":" + id;
    return std::any_of(idsDoRetrato.begin(), idsDoRetrato.end(), [&](const std::string& r) {
      return r.size() >= sufixo.size() && r.compare(r.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
    });
  };
  std::vector<Message> ficam;
  for (const auto& m : locais) {
    const std::string& id = m.id();
    if (!comecaCom(id, kPrefixoDoRelatorio) && !comecaCom(id, kPrefixoDoLegado)) continue;
    if (idsDoRetrato.count(id)) continue;
    if (m.syncState == "synced" && espelhada(id)) continue;
    if (chavesDoRetrato.count(chave(m))) continue;
    ficam.push_back(m);
  }
  return ficam;
}

} // namespace zerezi::conversa_da_conta

namespace zerezi {

using J = nlohmann::ordered_json;

namespace {

std::int64_t agoraMsDaConversa() { return g_get_real_time() / 1000; }

[[noreturn]] void falharContaMudou() { throw ErroDeEstadoDaDazudir(t("A conta mudou. Abra novamente.")); }

void registrarFalhaDaConversa(std::exception_ptr erro) {
  LogLocal::instance().registrar("[dazudirs] conversa da conta: " + textoDaFalha(erro));
}

std::string donoDasConversas() {
  const auto& g = conversa_da_conta::ganchos();
  return g.contaDasConversas ? g.contaDasConversas() : std::string();
}

std::optional<std::string> conversaAbertaAgora() {
  const auto& g = conversa_da_conta::ganchos();
  return g.conversaAberta ? g.conversaAberta() : std::nullopt;
}

base::Tarefa<void> reabrirSeAberta(std::string reabrir, std::vector<std::string> abertas) {
  const auto& g = conversa_da_conta::ganchos();
  const auto aberta = conversaAbertaAgora();
  if (!aberta || !g.abrirConversa) co_return;
  if (std::find(abertas.begin(), abertas.end(), *aberta) == abertas.end()) co_return;
  co_await g.abrirConversa(std::move(reabrir));
}

bool temAnexoForaDaNuvem(const Message& m) {
  return std::any_of(m.parts.begin(), m.parts.end(),
                     [](const ContentPart& p) { return (p.type() == "image" || p.type() == "doc") && !p.naNuvem(); });
}

// Work of the legacy conversation still under way: merging now would cut it.
bool legadoOcupado(const std::string& legado, const std::string& propria) {
  const auto& g = conversa_da_conta::ganchos();
  if (g.conversaOcupada && (g.conversaOcupada(legado) || g.conversaOcupada(propria))) return true;
  for (const auto& a : Automacoes::instance().daConversa(legado))
    if (a.executando) return true;
  for (const auto& tarefa : Tarefas::instance().daConversa(legado))
    if (tarefa.estado == EstadoTarefa::rodando || tarefa.estado == EstadoTarefa::pausada) return true;
  return false;
}

base::Tarefa<void> cumprirGarantia(DazudirsEstado* estado, Dazudir dazudir,
                                   std::shared_ptr<RespostaCompartilhada<std::string>> pendente) {
  std::string id;
  std::exception_ptr erro;
  try {
    id = co_await estado->_garantirConversa(dazudir);
  } catch (...) {
    erro = std::current_exception();
  }
  auto it = estado->conversasEmCurso.find(dazudir.id);
  if (it != estado->conversasEmCurso.end() && it->second == pendente) estado->conversasEmCurso.erase(it);
  if (erro)
    pendente->falhar(erro);
  else
    pendente->cumprir(std::move(id));
}

} // namespace

void DazudirsEstado::instalarConversaDaConta() {
  etapas.conciliarConversas = [this](std::string conta) { return _conciliarConversas(std::move(conta)); };
  etapas.atualizarInstrucao = [this](Dazudir dazudir) { return atualizarInstrucao(std::move(dazudir)); };
  etapas.enviarAtividade = [this] { return _enviarAtividade(); };
  etapas.puxarRelatorios = [this] { return puxarRelatorios(); };
}

bool DazudirsEstado::legadoJaJuntado(const std::string& conversaId, std::int64_t revisao) const {
  if (!legadosJuntados.count(conversaId)) return false;
  auto it = revisoesDosLegados.find(conversaId);
  return (it == revisoesDosLegados.end() ? 0 : it->second) >= revisao;
}

bool DazudirsEstado::_ehAntiga(const Dazudir& dazudir, const std::string& id) const {
  if (conversa_da_conta::ehLegadoDaDazudir(id, contaDoApp(), dazudir.id)) return true;
  return id == "dazudir-" + dazudir.id && idDaConversa(dazudir) != id;
}

base::Tarefa<std::string> DazudirsEstado::garantirConversa(Dazudir dazudir) {
  std::shared_ptr<RespostaCompartilhada<std::string>> pendente;
  if (auto it = conversasEmCurso.find(dazudir.id); it != conversasEmCurso.end()) {
    pendente = it->second;
  } else {
    pendente = std::make_shared<RespostaCompartilhada<std::string>>();
    conversasEmCurso[dazudir.id] = pendente;
    base::disparar(cumprirGarantia(this, dazudir, pendente), "dazudirs: conversa da dazudir");
  }
  co_return co_await *pendente;
}

base::Tarefa<std::string> DazudirsEstado::_garantirConversa(Dazudir dazudir) {
  _exigirConta();
  const std::string conta = contaDoApp();
  auto& db = Db::instance();
  const std::string alvo = idDaConversa(dazudir);
  const auto gravada = conversaDe(dazudir.id);

  if (gravada && *gravada != alvo && !_ehAntiga(dazudir, *gravada)) {
    auto leitura = db.getConversation(*gravada);
    auto existente = co_await std::move(leitura);
    if (contaDoApp() != conta) falharContaMudou();
    if (existente) {
      const std::string dono = donoDasConversas();
      if (existente->conta != dono) {
        existente->conta = dono;
        co_await db.upsertConversation(*existente);
      }
      co_return *gravada;
    }
  }

  co_await CatalogoDasDazudirs::carregar();
  if (contaDoApp() != conta) falharContaMudou();

  const std::string instrucao = instrucaoDaDazudir(dazudir, dazudir.aparencia);
  auto leitura = db.getConversation(alvo);
  std::optional<Conversation> conversa = co_await std::move(leitura);
  if (contaDoApp() != conta) falharContaMudou();

  const std::string dono = donoDasConversas();
  if (!conversa) {
    const auto& g = conversa_da_conta::ganchos();
    const auto provedor = g.provedorAtivo ? g.provedorAtivo() : std::nullopt;
    const std::int64_t agora = agoraMsDaConversa();
    Conversation nova(alvo, dono, provedor ? provedor->first : "", provedor ? provedor->second : "", dazudir.nome,
                      agora, agora);
    nova.systemPrompt = instrucao;
    nova.tituladaPorIa = true;
    nova.sincroniza = true;
    nova.origem = "dazudir";
    co_await db.upsertConversation(nova);
    conversa = std::move(nova);
  } else {
    if (!conversa->conta.empty() && conversa->conta != dono) falharContaMudou();
    if (conversa->origem != "dazudir") throw ErroDeEstadoDaDazudir(t("Esta conversa já está em uso."));
    if (conversa->conta != dono || !conversa->sincroniza || conversa->systemPrompt != instrucao ||
        conversa->title != dazudir.nome) {
      conversa->conta = dono;
      conversa->sincroniza = true;
      conversa->origem = "dazudir";
      conversa->systemPrompt = instrucao;
      conversa->title = dazudir.nome;
      co_await db.upsertConversation(*conversa);
    }
  }

  if (contaDoApp() == conta) co_await _juntarLegados(dazudir, *conversa);
  if (contaDoApp() != conta) falharContaMudou();
  conversas[dazudir.id] = alvo;
  co_await _guardar();
  co_return alvo;
}

base::Tarefa<std::vector<std::string>> DazudirsEstado::_legadosDe(Dazudir dazudir) {
  const std::string alvo = idDaConversa(dazudir);
  std::vector<std::string> candidatos;
  if (auto gravada = conversaDe(dazudir.id)) candidatos.push_back(*gravada);
  auto leitura = Db::instance().idsDeConversasDeOrigem();
  for (auto& id : co_await std::move(leitura)) candidatos.push_back(std::move(id));
  std::vector<std::string> legados;
  for (auto& id : candidatos) {
    if (id == alvo || !_ehAntiga(dazudir, id)) continue;
    if (std::find(legados.begin(), legados.end(), id) == legados.end()) legados.push_back(std::move(id));
  }
  co_return legados;
}

base::Tarefa<void> DazudirsEstado::_juntarLegados(Dazudir dazudir, Conversation& conversa) {
  const std::string conta = contaDoApp();
  auto& db = Db::instance();
  auto busca = _legadosDe(dazudir);
  const auto legados = co_await std::move(busca);
  for (const auto& legado : legados) {
    if (contaDoApp() != conta) co_return;
    if (legadoOcupado(legado, conversa.id())) continue;
    auto leitura = db.getConversation(legado);
    const auto antiga = co_await std::move(leitura);
    if (!antiga) {
      legadosJuntados.insert(legado);
      continue;
    }
    auto daPropria = db.listMessages(conversa.id());
    std::vector<Message> atuais = co_await std::move(daPropria);
    auto daAntiga = db.listMessages(legado);
    const std::vector<Message> doLegado = co_await std::move(daAntiga);
    auto novas = conversa_da_conta::legadoParaJuntar(atuais, conversa.id(), doLegado);
    const std::size_t quantas = novas.size();
    for (auto& m : novas) atuais.push_back(std::move(m));
    std::stable_sort(atuais.begin(), atuais.end(),
                     [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
    if (antiga->createdAt > 0 && antiga->createdAt < conversa.createdAt) conversa.createdAt = antiga->createdAt;
    if (antiga->updatedAt > conversa.updatedAt) conversa.updatedAt = antiga->updatedAt;
    if (contaDoApp() != conta) co_return;
    co_await db.juntarConversas(conversa, legado, std::move(atuais));
    co_await Automacoes::instance().trocarConversaDaDazudir(legado, conversa.id());
    legadosJuntados.insert(legado);
    revisoesDosLegados[legado] = antiga->revision;
    LogLocal::instance().registrar("[dazudirs] conversa antiga juntada (" + std::to_string(quantas) + " novas)");
    auto reabrir = reabrirSeAberta(conversa.id(), std::vector<std::string>{legado, conversa.id()});
    co_await std::move(reabrir);
  }
}

void DazudirsEstado::conversaDaContaChegou(const std::string& conversaId) {
  const auto lista = dazudirs;
  auto it = std::find_if(lista.begin(), lista.end(), [&](const Dazudir& d) { return idDaConversa(d) == conversaId; });
  if (it == lista.end() || !temConta()) return;
  const auto gravada = conversaDe(it->id);
  if (gravada == conversaId) return;
  if (!gravada) {
    conversas[it->id] = conversaId;
    base::disparar(_guardar(), "dazudirs: conversa da conta");
    notifyListeners();
    return;
  }
  auto garantir = [](DazudirsEstado* estado, Dazudir dazudir) -> base::Tarefa<void> {
    try {
      co_await estado->garantirConversa(std::move(dazudir));
      estado->notifyListeners();
    } catch (...) {
      registrarFalhaDaConversa(std::current_exception());
    }
  };
  base::disparar(garantir(this, *it), "dazudirs: conversa da conta");
}

base::Tarefa<void> DazudirsEstado::_conciliarConversas(std::string conta) {
  auto& db = Db::instance();
  const auto lista = dazudirs;
  for (const auto& dazudir : lista) {
    try {
      const std::string alvo = conversa_da_conta::idDaConversaDaDazudir(dazudir.id, dazudir.conversaId);
      auto existe = db.conversationExists(alvo);
      const bool existente = co_await std::move(existe);
      auto busca = _legadosDe(dazudir);
      const auto legados = co_await std::move(busca);
      if (contaDoApp() != conta) co_return;
      if (existente || !legados.empty()) {
        co_await garantirConversa(dazudir);
        if (contaDoApp() != conta) co_return;
      }
      if (dazudir.conversaId.empty()) {
        auto pedido = DazudirsApi::pedir("POST", caminhoCodificado({dazudir.id, "conversa"}), J{{"conversa_id", alvo}});
        const J resposta = co_await std::move(pedido);
        if (contaDoApp() != conta) co_return;
        const J* nova = base::campo::membro(resposta, "dazudir");
        if (nova && nova->is_object() && base::campo::formaDeTexto(*nova, "id") == dazudir.id) {
          const Dazudir lida = _aplicarEncerramentos(Dazudir::fromJson(*nova));
          std::vector<Dazudir> novaLista = dazudirs;
          for (auto& d : novaLista)
            if (d.id == lida.id) d = lida;
          dazudirs = std::move(novaLista);
        }
      }
      if (!existente && legados.empty()) continue;
      co_await _importarLegado(dazudir);
    } catch (...) {
      registrarFalhaDaConversa(std::current_exception());
    }
  }
  if (contaDoApp() == conta) co_await _guardar();
}

base::Tarefa<void> DazudirsEstado::_importarLegado(Dazudir dazudir) {
  const std::string conta = contaDoApp();
  auto& db = Db::instance();
  const std::string alvo = idDaConversa(dazudir);
  auto leitura = db.listMessages(alvo);
  const std::vector<Message> mensagens = co_await std::move(leitura);
  if (contaDoApp() != conta) co_return;
  const auto mapas = conversa_da_conta::mensagensParaImportar(mensagens);
  const auto& g = conversa_da_conta::ganchos();
  constexpr std::size_t kPorPedido = 50;
  for (std::size_t inicio = 0; inicio < mapas.size(); inicio += kPorPedido) {
    const std::size_t fim = std::min(mapas.size(), inicio + kPorPedido);
    J lote = J::array();
    std::set<std::string> ids;
    for (std::size_t i = inicio; i < fim; ++i) {
      lote.push_back(mapas[i]);
      ids.insert(mapas[i]["id"].get<std::string>());
    }
    auto pedido = DazudirsApi::pedir("POST", caminhoCodificado({dazudir.id, "conversa"}),
                                     J{{"conversa_id", alvo}, {"mensagens", std::move(lote)}});
    const J resposta = co_await std::move(pedido);
    if (contaDoApp() != conta) co_return;
    const std::string remota = base::campo::formaDeTexto(resposta, "conversa_remota");
    for (const auto& m : mensagens) {
      if (!ids.count(m.id())) continue;
      auto releitura = db.getConversation(alvo);
      const auto conversa = co_await std::move(releitura);
      if (contaDoApp() != conta) co_return;
      Message marcada = m;
      if (!remota.empty() && conversa && g.subirAnexos && temAnexoForaDaNuvem(m)) {
        co_await g.subirAnexos(*conversa, remota, m);
        if (contaDoApp() != conta) co_return;
        // The upload rewrote the message with its cloud parts: mark that copy.
        auto releitura2 = db.listMessages(alvo);
        const auto depois = co_await std::move(releitura2);
        if (contaDoApp() != conta) co_return;
        auto it = std::find_if(depois.begin(), depois.end(), [&](const Message& x) { return x.id() == m.id(); });
        if (it == depois.end()) continue;
        marcada = *it;
      }
      marcada.syncState = temAnexoForaDaNuvem(marcada) ? "local" : "synced";
      co_await db.upsertMessageRow(marcada.toRow());
    }
  }
}

base::Tarefa<void> DazudirsEstado::atualizarInstrucao(Dazudir dazudir) {
  const std::string conta = contaDoApp();
  const auto id = conversaDe(dazudir.id);
  if (!id) co_return;
  auto& db = Db::instance();
  auto leitura = db.getConversation(*id);
  auto conversa = co_await std::move(leitura);
  if (!conversa || contaDoApp() != conta) co_return;
  co_await CatalogoDasDazudirs::carregar();
  if (contaDoApp() != conta) co_return;
  conversa->title = dazudir.nome;
  conversa->systemPrompt = instrucaoDaDazudir(dazudir, dazudir.aparencia);
  co_await db.upsertConversation(*conversa);
  if (contaDoApp() != conta) co_return;
  auto reabrir = reabrirSeAberta(*id, std::vector<std::string>{*id});
  co_await std::move(reabrir);
}

} // namespace zerezi

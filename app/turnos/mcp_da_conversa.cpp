// Web search and the MCP servers of each conversation. The servers are read
// from the stored list; the choice per conversation lives in `mcp_conversas`
// (the empty id is the blank chat) and the pinned ones in `mcp_cravados`.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/turnos/motor_de_turnos.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

namespace campo = base::campo;

constexpr const char* kServidorDaCasa = "zerezi_casa";

std::vector<json> servidoresGuardados(const Store& store) {
  std::vector<json> r;
  auto texto = store.servidoresMcp();
  if (!texto) return r;
  auto lista = json::parse(*texto, nullptr, false);
  if (!lista.is_array()) return r;
  for (auto& s : lista) {
    if (s.is_object()) r.push_back(std::move(s));
  }
  return r;
}

const json* servidorPorSlug(const std::vector<json>& lista, const std::string& slug) {
  for (const auto& s : lista) {
    if (Store::slugMcp(s) == slug) return &s;
  }
  return nullptr;
}

bool permitidoNoLugar(const json& s, ContextoMcp lugar) {
  switch (lugar) {
  case ContextoMcp::chat:
    return true;
  case ContextoMcp::projetoLocal:
    return campo::booleano(s, "permite_projeto_local", true);
  case ContextoMcp::projetoRemoto:
    return campo::booleano(s, "permite_projeto_remoto", true);
  }
  return true;
}

// Why a server cannot be switched on in this place, translated; none when it can.
std::optional<std::string> bloqueioDoMcp(const json& s, ContextoMcp lugar, const std::string& aparelho) {
  const std::string origem = base::aparar(campo::texto(s, "aparelho_origem"));
  if (!base::aparar(campo::texto(s, "comando")).empty() && !origem.empty() && origem != aparelho) {
    return t("Este MCP foi instalado como processo em outro computador. Abra a conversa naquele computador para usá-lo.");
  }
  if (lugar == ContextoMcp::projetoLocal && !permitidoNoLugar(s, lugar)) {
    return t("Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades.");
  }
  if (lugar == ContextoMcp::projetoRemoto && !permitidoNoLugar(s, lugar)) {
    return t("Este MCP não pode ser usado junto de servidor remoto. Altere a compatibilidade dele em Habilidades.");
  }
  return std::nullopt;
}

std::vector<std::string> ordenada(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

} // namespace

// ---- web search ----

bool MotorDeTurnos::webPermitidaEm(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const bool zu = c ? c->zu : app().store.defaultZu();
  return !zu && mcpsAtivosDe(c).empty();
}

std::string MotorDeTurnos::modoPesquisaDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  if (!webPermitidaEm(c)) return "off";
  std::string modo = base::minusculasAscii(c ? c->webMode : app().store.defaultWebMode());
  if (modo != "auto" && modo != "on" && modo != "off") modo = "auto";
  return modo;
}

bool MotorDeTurnos::pesquisaLigadaEm(const Conversation* conversa) const { return modoPesquisaDe(conversa) != "off"; }

// ---- MCP servers ----

ContextoMcp MotorDeTurnos::contextoMcpDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const std::string nome = c ? base::aparar(c->projeto) : std::string();
  if (nome.empty()) return ContextoMcp::chat;
  auto projeto = Projetos::instance().porNome(nome);
  if (projeto && projeto->onde == OndeMora::ssh) return ContextoMcp::projetoRemoto;
  return ContextoMcp::projetoLocal;
}

std::vector<std::string> MotorDeTurnos::mcpsSelecionadosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& store = app().store;
  const auto mapa = store.mcpsPorConversa();
  auto it = mapa.find(c ? c->id() : std::string());
  std::vector<std::string> r;
  if (it == mapa.end()) return r;
  const auto servidores = servidoresGuardados(store);
  for (const auto& slug : it->second) {
    if (!servidorPorSlug(servidores, slug)) continue;
    if (std::find(r.begin(), r.end(), slug) == r.end()) r.push_back(slug);
  }
  return r;
}

std::set<std::string> MotorDeTurnos::mcpsCravadosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  if (!c || c->id().empty() || c->zu) return {};
  const auto& store = app().store;
  if (auto legadas = store.mcpConversasLegadas()) {
    if (std::find(legadas->begin(), legadas->end(), c->id()) != legadas->end()) return {};
  }
  const auto mapa = store.mcpsCravados();
  auto it = mapa.find(c->id());
  if (it == mapa.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::vector<std::string> MotorDeTurnos::mcpsAtivosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& store = app().store;
  if (c ? c->zu : store.defaultZu()) return {};
  const auto escolhidos = mcpsSelecionadosDe(c);
  if (escolhidos.empty()) return {};
  const ContextoMcp lugar = contextoMcpDe(c);
  std::vector<std::string> r;
  for (const auto& s : servidoresGuardados(store)) {
    const std::string slug = Store::slugMcp(s);
    if (std::find(escolhidos.begin(), escolhidos.end(), slug) == escolhidos.end()) continue;
    if (!campo::booleano(s, "ligado", false) || !permitidoNoLugar(s, lugar)) continue;
    r.push_back(slug);
  }
  return r;
}

std::set<std::string> MotorDeTurnos::mcpsOferecidosEm(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& s = app();
  if (c ? c->zu : s.store.defaultZu()) return {};
  const auto ativos = mcpsAtivosDe(c);
  for (const auto& servidor : servidoresGuardados(s.store)) {
    const std::string slug = Store::slugMcp(servidor);
    if (std::find(ativos.begin(), ativos.end(), slug) == ativos.end()) continue;
    if (campo::booleano(servidor, "exclusivo", false)) return {slug};
    break;
  }
  std::set<std::string> r(ativos.begin(), ativos.end());
  if (!s.modoCodigoDe(c)) r.insert(kServidorDaCasa);
  return r;
}

base::Tarefa<std::optional<std::set<std::string>>> MotorDeTurnos::escopoMcpDaConversa(std::string id) {
  if (id.empty()) co_return std::nullopt;
  auto& s = app();
  for (const auto& c : s.conversations) {
    if (c.id() == id) co_return mcpsOferecidosEm(&c);
  }
  std::optional<Conversation> lida;
  try {
    lida = co_await s.db.getConversation(id);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("mcp_da_conversa_ler_falhou");
    co_return std::nullopt; // no scope rather than a refused tool
  }
  if (!lida) co_return std::nullopt;
  co_return mcpsOferecidosEm(&*lida);
}

base::Tarefa<std::optional<std::string>> MotorDeTurnos::alternarMcpNaConversa(std::string servidor, bool ligar,
                                                                              const Conversation* conversa) {
  auto& s = app();
  const Conversation* c = _ouAberta(conversa);
  if (c ? c->zu : s.store.defaultZu()) {
    co_return t("A ZU usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo.");
  }
  if (servidor == kServidorDaCasa) co_return std::nullopt;
  const auto servidores = servidoresGuardados(s.store);
  const json* alvo = servidorPorSlug(servidores, servidor);
  if (ligar && (!alvo || !campo::booleano(*alvo, "ligado", false))) {
    co_return t("Ative este servidor MCP em Habilidades antes de usá-lo.");
  }
  if (ligar) {
    if (auto bloqueio = bloqueioDoMcp(*alvo, contextoMcpDe(c), s.store.idAparelho())) co_return bloqueio;
  }

  const std::string chave = c ? c->id() : std::string();
  auto mapa = s.store.mcpsPorConversa();
  const std::vector<std::string> atual = mapa.count(chave) ? mapa[chave] : std::vector<std::string>{};
  auto exclusivo = [&](const std::string& slug) {
    const json* sv = servidorPorSlug(servidores, slug);
    return sv && campo::booleano(*sv, "exclusivo", false);
  };
  std::vector<std::string> proxima;
  if (ligar && exclusivo(servidor)) {
    proxima = {servidor};
  } else if (ligar) {
    for (const auto& slug : atual) {
      if (!exclusivo(slug) && slug != servidor) proxima.push_back(slug);
    }
    proxima.push_back(servidor);
  } else {
    for (const auto& slug : atual) {
      if (slug != servidor) proxima.push_back(slug);
    }
  }

  // A conversation keeps the servers it already worked with.
  const auto cravados = mcpsCravadosDe(c);
  if (!cravados.empty()) {
    const auto categorias = s.store.categoriasMcp();
    auto ehSistema = [&](const std::string& slug) {
      auto it = categorias.find(slug);
      return it == categorias.end() || it->second != "utilidade";
    };
    for (const auto& slug : cravados) {
      if (std::find(proxima.begin(), proxima.end(), slug) == proxima.end()) {
        co_return t("Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.");
      }
    }
    if (ligar && !cravados.count(servidor) && ehSistema(servidor)) {
      for (const auto& sv : servidores) {
        const std::string slug = Store::slugMcp(sv);
        if (!cravados.count(slug) || !ehSistema(slug)) continue;
        const std::string nome = campo::texto(sv, "nome").empty() ? std::string("MCP") : campo::texto(sv, "nome");
        co_return std::string(t("Esta conversa está ligada a")) + " " + nome + ". " +
            t("Para usar outro MCP, abra uma nova conversa.");
      }
    }
  }

  std::optional<Conversation> comWeb;
  if (ligar && c && c->web) comWeb = *c;

  proxima = ordenada(std::move(proxima));
  if (proxima.empty()) {
    mapa.erase(chave);
  } else {
    mapa[chave] = proxima;
  }
  co_await s.store.setMcpsPorConversa(mapa);

  // MCP servers and web search do not share a conversation.
  if (comWeb) {
    comWeb->web = false;
    comWeb->webMode = "off";
    comWeb->updatedAt = AppState::nowMs();
    if (s.current && s.current->id() == comWeb->id()) {
      s.current->web = false;
      s.current->webMode = "off";
      s.current->updatedAt = comWeb->updatedAt;
    }
    co_await s.db.upsertConversation(*comWeb);
  }
  s.notifyListeners();
  co_return std::nullopt;
}

base::Tarefa<void> MotorDeTurnos::limparMcpsDaConversa(const Conversation* conversa) {
  auto& s = app();
  const Conversation* c = _ouAberta(conversa);
  auto mapa = s.store.mcpsPorConversa();
  mapa.erase(c ? c->id() : std::string());
  co_await s.store.setMcpsPorConversa(mapa);
  s.notifyListeners();
}

base::Tarefa<void> MotorDeTurnos::_adotarMcpsDaTelaLimpa(std::string id) {
  auto& s = app();
  auto mapa = s.store.mcpsPorConversa();
  auto it = mapa.find("");
  std::vector<std::string> daTelaLimpa;
  if (it != mapa.end()) {
    daTelaLimpa = std::move(it->second);
    mapa.erase(it);
  }
  if (!daTelaLimpa.empty()) {
    mapa[id] = std::move(daTelaLimpa);
  } else {
    mapa.erase(id);
  }
  co_await s.store.setMcpsPorConversa(mapa);
}

} // namespace zerezi

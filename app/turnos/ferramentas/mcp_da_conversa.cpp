// The MCP servers of each conversation. The servers are read from the stored
// list; the choice per conversation lives in `mcp_conversas` (the empty id is
// the blank chat) and the pinned ones in `mcp_cravados`.
#include <algorithm>
#include <functional>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

constexpr const char* kServidorDaCasa = Mcp::kSlugDaCasa;

std::vector<ServidorMcp> servidoresGuardados(const Store& store) {
  std::vector<ServidorMcp> r;
  auto texto = store.servidoresMcp();
  if (!texto) return r;
  auto lista = json::parse(*texto, nullptr, false);
  if (!lista.is_array()) return r;
  for (const auto& s : lista) {
    if (!s.is_object()) continue;
    auto servidor = ServidorMcp::fromJson(s);
    if (servidor.slug() != kServidorDaCasa) r.push_back(std::move(servidor));
  }
  return r;
}

const ServidorMcp* porSlug(const std::vector<ServidorMcp>& lista, const std::string& slug) {
  for (const auto& s : lista) {
    if (s.slug() == slug) return &s;
  }
  return nullptr;
}

bool contem(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The refusal the application state answers for a blocked server, translated.
std::string textoDoBloqueioMcp(BloqueioMcp bloqueio) {
  switch (bloqueio) {
  case BloqueioMcp::aparelhoIncompativel:
    return t(
        "Este MCP foi instalado como processo em outro computador. Abra a conversa naquele computador para usá-lo.");
  case BloqueioMcp::projetoRemoto:
    return t(
        "Este MCP não pode ser usado junto de servidor remoto. Altere a compatibilidade dele em Habilidades.");
  case BloqueioMcp::projetoLocal:
    return t("Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades.");
  }
  return {};
}

std::vector<std::string> ordenada(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

} // namespace

std::vector<ServidorMcp> MotorDeTurnos::servidoresMcpExternos() const {
  return servidoresGuardados(nucleo(app()).store);
}

bool MotorDeTurnos::temMcpParaEscolher() const { return !servidoresMcpExternos().empty(); }

ContextoMcp MotorDeTurnos::contextoMcpDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  // A terminal over SSH puts the conversation on that server, connected or not.
  if (c && !c->id().empty()) {
    if (const Terminal* terminal = Terminais::instance().existente(c->id()); terminal && terminal->servidor) {
      return ContextoMcp::projetoRemoto;
    }
  }
  const std::string nome = c ? base::aparar(c->projeto) : std::string();
  if (nome.empty()) return ContextoMcp::chat;
  auto projeto = Projetos::instance().porNome(nome);
  if (projeto && projeto->onde == OndeMora::ssh) return ContextoMcp::projetoRemoto;
  return ContextoMcp::projetoLocal;
}

std::vector<std::string> MotorDeTurnos::mcpsSelecionadosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& store = nucleo(app()).store;
  const auto mapa = store.mcpsPorConversa();
  auto it = mapa.find(c ? c->id() : std::string());
  std::vector<std::string> r;
  if (it == mapa.end()) return r;
  const auto servidores = servidoresGuardados(store);
  for (const auto& slug : it->second) {
    if (porSlug(servidores, slug) && !contem(r, slug)) r.push_back(slug);
  }
  return r;
}

bool MotorDeTurnos::_mcpLegado(const std::string& id) const {
  auto legadas = nucleo(app()).store.mcpConversasLegadas();
  return legadas && contem(*legadas, id);
}

std::set<std::string> MotorDeTurnos::mcpsCravadosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  if (!c || c->id().empty() || c->zu || _mcpLegado(c->id())) return {};
  const auto mapa = nucleo(app()).store.mcpsCravados();
  auto it = mapa.find(c->id());
  if (it == mapa.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::vector<std::string> MotorDeTurnos::mcpsAtivosDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& store = nucleo(app()).store;
  if (c ? c->zu : store.defaultZu()) return {};
  const auto escolhidos = mcpsSelecionadosDe(c);
  if (escolhidos.empty()) return {};
  const ContextoMcp lugar = contextoMcpDe(c);
  std::vector<std::string> r;
  for (const auto& s : servidoresGuardados(store)) {
    const std::string slug = s.slug();
    if (!contem(escolhidos, slug) || !s.ligado || bloqueioDoMcp(s, lugar)) continue;
    r.push_back(slug);
  }
  return r;
}

std::set<std::string> MotorDeTurnos::mcpsOferecidosEm(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto& s = app();
  if (c ? c->zu : nucleo(s).store.defaultZu()) return {};
  const auto ativos = mcpsAtivosDe(c);
  for (const auto& servidor : servidoresGuardados(nucleo(s).store)) {
    const std::string slug = servidor.slug();
    if (contem(ativos, slug) && servidor.exclusivo) return {slug};
  }
  std::set<std::string> r(ativos.begin(), ativos.end());
  if (!projetosDasConversas(s).modoCodigoDe(c)) r.insert(kServidorDaCasa);
  return r;
}

base::Tarefa<std::optional<std::set<std::string>>> MotorDeTurnos::escopoMcpDaConversa(std::string id) {
  if (id.empty()) co_return std::nullopt;
  auto& s = app();
  for (const auto& c : listaDeConversas(s).conversations) {
    if (c.id() == id) co_return mcpsOferecidosEm(&c);
  }
  std::optional<Conversation> lida;
  try {
    lida = co_await nucleo(s).db.getConversation(id);
  } catch (const std::exception& e) {
    // Unknown servers must not run for a conversation we cannot read.
    g_debug("[mcp] escopo da conversa %s ilegível; nenhum servidor: %s", id.c_str(), e.what());
    LogLocal::instance().registrarFalha("mcp_escopo_conversa_falhou");
    co_return std::set<std::string>{};
  }
  if (!lida) co_return std::nullopt;
  co_return mcpsOferecidosEm(&*lida);
}

base::Tarefa<void> MotorDeTurnos::_cravarMcpsDe(Conversation conversa) {
  auto& s = app();
  if (conversa.zu || conversa.id().empty() || _mcpLegado(conversa.id())) co_return;
  const auto ativos = mcpsAtivosDe(&conversa);
  if (ativos.empty()) co_return;
  auto mapa = nucleo(s).store.mcpsCravados();
  std::vector<std::string> cravados = mapa.count(conversa.id()) ? mapa[conversa.id()] : std::vector<std::string>{};
  bool faltava = false;
  for (const auto& slug : ativos) {
    if (!contem(cravados, slug)) {
      cravados.push_back(slug);
      faltava = true;
    }
  }
  if (!faltava) co_return;
  mapa[conversa.id()] = ordenada(std::move(cravados));
  co_await nucleo(s).store.setMcpsCravados(mapa);
  nucleo(s).notifyListeners();
}

bool MotorDeTurnos::mcpCravadoNaConversa(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const auto cravados = mcpsCravadosDe(c);
  if (cravados.empty()) return false;
  for (const auto& slug : mcpsAtivosDe(c)) {
    if (cravados.contains(slug)) return true;
  }
  return false;
}

std::optional<ServidorMcp> MotorDeTurnos::mcpSistemaFixoDe(const Conversation* conversa) const {
  const auto cravados = mcpsCravadosDe(_ouAberta(conversa));
  if (cravados.empty()) return std::nullopt;
  for (const auto& s : servidoresMcpExternos()) {
    if (cravados.contains(s.slug()) && Mcp::instance().ehSistema(s.slug())) return s;
  }
  return std::nullopt;
}

std::string MotorDeTurnos::_textoDaTravaMcp(RecusaTravaMcp recusa, const Conversation* conversa) const {
  if (recusa == RecusaTravaMcp::fixoNaConversa) {
    return t("Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.");
  }
  const auto fixo = mcpSistemaFixoDe(conversa);
  const std::string nome = fixo ? fixo->nome : std::string("MCP");
  return std::string(t("Esta conversa está ligada a")) + " " + nome + ". " +
         t("Para usar outro MCP, abra uma nova conversa.");
}

base::Tarefa<std::optional<std::string>> MotorDeTurnos::alternarMcpNaConversa(std::string servidor, bool ligar,
                                                                              const Conversation* conversa) {
  auto& s = app();
  const Conversation* c = _ouAberta(conversa);
  if (c ? c->zu : nucleo(s).store.defaultZu()) {
    co_return t("A ZU usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo.");
  }
  if (servidor == kServidorDaCasa) co_return std::nullopt;
  const auto servidores = servidoresGuardados(nucleo(s).store);
  const ServidorMcp* alvo = porSlug(servidores, servidor);
  if (ligar && (!alvo || !alvo->ligado)) co_return t("Ative este servidor MCP em Habilidades antes de usá-lo.");
  if (ligar) {
    if (auto bloqueio = bloqueioDoMcp(*alvo, contextoMcpDe(c))) co_return textoDoBloqueioMcp(*bloqueio);
  }

  const std::string chave = c ? c->id() : std::string();
  auto mapa = nucleo(s).store.mcpsPorConversa();
  const auto guardada = mapa.count(chave) ? mapa[chave] : std::vector<std::string>{};
  const std::set<std::string> atual(guardada.begin(), guardada.end());
  auto exclusivo = [&](const std::string& slug) {
    const ServidorMcp* sv = porSlug(servidores, slug);
    return sv && sv->exclusivo;
  };
  // Without a record the slug alone decides; it is never exclusive then.
  ServidorMcp oAlvo = alvo ? *alvo : ServidorMcp{};
  if (!alvo) oAlvo.slugFixo = servidor;
  const auto proxima = proximaSelecaoMcp(atual, exclusivo, ligar, oAlvo);

  // A conversation keeps the servers it already worked with.
  auto ehSistema = [](const std::string& slug) { return Mcp::instance().ehSistema(slug); };
  if (auto recusa = recusaDaTravaMcp(mcpsCravadosDe(c), ehSistema, ligar, proxima, oAlvo)) {
    co_return _textoDaTravaMcp(*recusa, c);
  }

  std::optional<Conversation> comWeb;
  if (ligar && c && !c->id().empty() && c->web) comWeb = *c;
  std::optional<ServidorMcp> conectar;
  if (ligar && Mcp::instance().estadoDe(*alvo) != EstadoMcp::pronto) conectar = *alvo;

  if (proxima.empty()) {
    mapa.erase(chave);
  } else {
    mapa[chave] = std::vector<std::string>(proxima.begin(), proxima.end());
  }
  co_await nucleo(s).store.setMcpsPorConversa(mapa);

  // MCP servers and web search do not share a conversation.
  if (comWeb) {
    comWeb->web = false;
    comWeb->webMode = "off";
    comWeb->updatedAt = NucleoDoEstado::nowMs();
    if (nucleo(s).current && nucleo(s).current->id() == comWeb->id()) {
      nucleo(s).current->web = false;
      nucleo(s).current->webMode = "off";
      nucleo(s).current->updatedAt = comWeb->updatedAt;
    }
    co_await nucleo(s).db.upsertConversation(*comWeb);
  }
  if (conectar) base::disparar(Mcp::instance().conectar(std::move(*conectar)), "conectar o servidor MCP");
  nucleo(s).notifyListeners();
  co_return std::nullopt;
}

base::Tarefa<void> MotorDeTurnos::limparMcpsDaConversa(const Conversation* conversa) {
  auto& s = app();
  const Conversation* c = _ouAberta(conversa);
  auto mapa = nucleo(s).store.mcpsPorConversa();
  mapa.erase(c ? c->id() : std::string());
  co_await nucleo(s).store.setMcpsPorConversa(mapa);
  nucleo(s).notifyListeners();
}

base::Tarefa<void> MotorDeTurnos::_adotarMcpsDaTelaLimpa(std::string id) {
  auto& s = app();
  auto mapa = nucleo(s).store.mcpsPorConversa();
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
  co_await nucleo(s).store.setMcpsPorConversa(mapa);
}

base::Tarefa<std::optional<std::string>> MotorDeTurnos::abrirNovaConversaComMcp(std::string servidor) {
  auto& s = app();
  co_await operacoesDaBiblioteca(s).novoChat();
  co_return co_await modosDaConversa(s).escolherMcp(std::move(servidor));
}

} // namespace zerezi

// A team room's shared AI chat on this device: a member's prompt handed to
// the room, the room's request answered here when it is this device's turn,
// and the room's settings applied to the local conversation.
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

// The account a room's work started under: the queue state, the owner of
// local data and the signed-in account.
std::string salaContexto(AppState& a) {
  const auto& conta = sincronizacaoDaConta(a).conta;
  return std::to_string(filasDoEstado(a).estadoFilas.geracao()) + "|" + nucleo(a).store.chaveDoDonoDasTarefas() +
         "|" + std::to_string(nucleo(a).store.geracaoDaConta()) + "|" + (conta ? conta->id : std::string());
}

// The open conversation's visible list with `m` in place of any message of
// its id; `ordenar` puts it where its creation time says.
void salaMostrar(AppState& a, const Message& m, bool ordenar) {
  auto& n = nucleo(a);
  if (!n.current || n.current->id() != m.conversationId) return;
  std::vector<Message> lista;
  for (auto& velha : n.messages) {
    if (velha.id() != m.id()) lista.push_back(std::move(velha));
  }
  lista.push_back(m);
  if (ordenar) {
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Message& x, const Message& y) { return x.createdAt < y.createdAt; });
  }
  n.messages = std::move(lista);
}

// Not a lambda body: the hook may be replaced while the write waits.
base::Tarefa<void> salaGravar(AppState& a, Message m) {
  auto gravar = nucleo(a).db.upsertMessage(m);
  co_await std::move(gravar);
  salaMostrar(a, m, false);
  nucleo(a).notifyListeners();
}

// What this device lets a room pin: servers the person here switched on in
// the room's conversation themselves, and never one started here by command,
// which would hand this computer to every member's prompt.
std::vector<std::string> salaMcpsPermitidos(AppState& a, const Conversation& conversa,
                                            const std::vector<std::string>& pedidos) {
  auto& motor = motorDeTurnos(a);
  const auto escolhidos = motor.mcpsSelecionadosDe(&conversa);
  const auto servidores = motor.servidoresMcpExternos();
  std::set<std::string> aceitos;
  std::vector<std::string> recusados;
  for (const auto& slug : pedidos) {
    auto servidor = std::find_if(servidores.begin(), servidores.end(),
                                 [&](const ServidorMcp& s) { return s.slug() == slug; });
    const bool escolhido = std::find(escolhidos.begin(), escolhidos.end(), slug) != escolhidos.end();
    if (servidor == servidores.end() || !escolhido || servidor->local()) {
      recusados.push_back(slug);
      continue;
    }
    aceitos.insert(slug);
  }
  // Only the slugs: a server's address or command stays on this computer.
  if (!recusados.empty()) {
    LogLocal::instance().registrar("sala_mcp_recusado", {{"conversa", conversa.id()}, {"servidores", recusados}},
                                   NivelDoLog::aviso);
  }
  return {aceitos.begin(), aceitos.end()};
}

} // namespace

void FilasDoEstado::ligarChatCompartilhado(ChatCompartilhado& chat) {
  AppState& a = app();
  nucleo(a).chatCompartilhado = &chat;
  ChatCompartilhado::Ganchos g;
  g.db = &nucleo(a).db;
  g.store = &nucleo(a).store;
  g.pessoa = [&a]() -> std::pair<std::string, std::string> {
    const auto& conta = sincronizacaoDaConta(a).conta;
    if (!conta) return {};
    return {conta->id, conta->nome};
  };
  g.email = [&a]() -> std::string {
    const auto& conta = sincronizacaoDaConta(a).conta;
    return conta ? conta->email : std::string();
  };
  g.contexto = [&a] { return salaContexto(a); };
  g.conversaAberta = [&a]() -> std::optional<std::string> {
    const auto& n = nucleo(a);
    if (!n.current) return std::nullopt;
    return n.current->id();
  };
  g.ouvirApp = [&a](std::function<void()> f) -> std::function<void()> {
    const auto id = nucleo(a).adicionarOuvinte(std::move(f));
    return [&a, id] { nucleo(a).removerOuvinte(id); };
  };
  g.notificarApp = [&a] { nucleo(a).notifyListeners(); };
  g.idsDasConversas = [&a] {
    std::vector<std::string> ids;
    for (const auto& c : listaDeConversas(a).conversations) ids.push_back(c.id());
    return ids;
  };
  g.apagarConversa = [&a](std::string id) { return operacoesDaBiblioteca(a).deleteConversation(std::move(id)); };
  g.recarregarConversaExterna = [&a](std::string id) {
    return operacoesDaBiblioteca(a).recarregarConversaExterna(std::move(id));
  };
  g.atualizarConversas = [&a] { return listaDeConversas(a).refreshConversations(); };
  g.renomear = [&a](std::string id, std::string titulo) {
    return operacoesDaBiblioteca(a).renameConversation(std::move(id), std::move(titulo));
  };
  g.ajustarConversa = [&a](std::string id, std::optional<std::vector<std::string>> mcps,
                           std::optional<std::string> modelo, std::optional<std::string> raciocinio,
                           std::optional<std::string> web) {
    return filasDoEstado(a).ajustarConversaCompartilhada(std::move(id), std::move(mcps), std::move(modelo),
                                                         std::move(raciocinio), std::move(web));
  };
  g.gerarPedido = [&a](Conversation c, Message m) {
    return filasDoEstado(a).gerarPedidoCompartilhado(std::move(c), std::move(m));
  };
  g.respostaViva = [&a](std::string id) -> std::optional<Message> {
    if (const Message* m = motorDeTurnos(a).respostaVivaDe(id)) return *m;
    return std::nullopt;
  };
  g.ajustesDaConversa = [&a](const Conversation& c) { return operacoesDaBiblioteca(a).ajustesDaConversa(c); };
  auto provedor = [](const ProviderProfile* p) -> std::optional<ChatCompartilhado::Ganchos::Provedor> {
    if (!p) return std::nullopt;
    return ChatCompartilhado::Ganchos::Provedor{p->id(), p->baseUrl, p->model};
  };
  g.provedorDaConta = [&a, provedor] { return provedor(sincronizacaoDaConta(a).syncProvider()); };
  g.provedorAtivo = [&a, provedor] { return provedor(provedoresEMotores(a).activeProvider()); };
  g.chaveDe = [&a](std::string id) { return provedoresEMotores(a).keyOf(std::move(id)); };
  g.gravar = [&a](Message m) { return salaGravar(a, std::move(m)); };
  chat.usar(std::move(g));
}

void FilasDoEstado::desligarChatCompartilhado() {
  auto& n = nucleo(app());
  if (n.chatCompartilhado) n.chatCompartilhado->usar({});
  n.chatCompartilhado = nullptr;
}

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enviarCompartilhada(Conversation conversa, std::string texto,
                                                                 std::vector<ContentPart> partes) {
  AppState& a = app();
  auto& n = nucleo(a);
  ChatCompartilhado* chat = n.chatCompartilhado;
  if (!chat) co_return ResultadoEnvio::indisponivel;
  const std::string contexto = salaContexto(a);
  auto existe = n.db.conversationExists(conversa.id());
  const bool existia = co_await std::move(existe);
  if (salaContexto(a) != contexto) co_return ResultadoEnvio::indisponivel;
  if (!existia) {
    auto gravar = n.db.upsertConversation(conversa);
    co_await std::move(gravar);
  }
  auto ler = n.db.listMessages(conversa.id());
  const std::vector<Message> mensagens = co_await std::move(ler);
  if (salaContexto(a) != contexto) co_return ResultadoEnvio::indisponivel;

  std::vector<ContentPart> novas;
  if (!texto.empty()) novas.push_back(ContentPart::text(texto));
  for (auto& p : partes) novas.push_back(std::move(p));
  const std::int64_t agora = NucleoDoEstado::nowMs();
  Message m(NucleoDoEstado::newId(), conversa.id(), "user", std::move(novas),
            OperacoesDaBiblioteca::_instanteDepoisDe(mensagens), agora);
  // Whoever typed it goes with it, once, whatever the parts already said.
  m.definirAutor(chat->eu());
  m.status = "queued";
  m.syncState = "local";
  auto gravar = n.db.upsertMessage(m);
  co_await std::move(gravar);
  if (salaContexto(a) != contexto) co_return ResultadoEnvio::indisponivel;
  salaMostrar(a, m, false);

  auto titulo = motorDeTurnos(a)._tituloProvisorio(conversa, texto);
  co_await std::move(titulo);
  if (salaContexto(a) != contexto) co_return ResultadoEnvio::indisponivel;
  n.notifyListeners();
  chat->dispararLevarAFila(conversa, std::move(m));
  co_return ResultadoEnvio::enviado;
}

base::Tarefa<std::optional<Message>> FilasDoEstado::gerarPedidoCompartilhado(Conversation conversa, Message pedido) {
  AppState& a = app();
  auto& n = nucleo(a);
  const std::string contexto = salaContexto(a);
  if (n.current && n.current->id() == conversa.id()) {
    conversa = *n.current;
  } else {
    auto ler = n.db.getConversation(conversa.id());
    if (auto lida = co_await std::move(ler)) conversa = *lida;
  }
  auto listar = n.db.listMessages(conversa.id());
  std::vector<Message> outras = co_await std::move(listar);
  if (salaContexto(a) != contexto) co_return std::nullopt;
  std::erase_if(outras, [&](const Message& m) { return m.id() == pedido.id(); });
  pedido.status = "completed";
  pedido.createdAt = OperacoesDaBiblioteca::_instanteDepoisDe(outras);
  pedido.updatedAt = NucleoDoEstado::nowMs();
  auto gravar = n.db.upsertMessage(pedido);
  co_await std::move(gravar);
  if (salaContexto(a) != contexto) co_return std::nullopt;
  salaMostrar(a, pedido, true);
  n.notifyListeners();

  auto turno = motorDeTurnos(a)._generate(conversa, pedido, std::nullopt);
  co_await std::move(turno);
  if (salaContexto(a) != contexto) co_return std::nullopt;

  auto reler = n.db.listMessages(conversa.id());
  const std::vector<Message> depois = co_await std::move(reler);
  for (auto it = depois.rbegin(); it != depois.rend(); ++it) {
    if (it->role == "assistant" && it->createdAt >= pedido.createdAt) co_return *it;
  }
  co_return std::nullopt;
}

base::Tarefa<void> FilasDoEstado::ajustarConversaCompartilhada(std::string id,
                                                               std::optional<std::vector<std::string>> mcps,
                                                               std::optional<std::string> modelo,
                                                               std::optional<std::string> raciocinio,
                                                               std::optional<std::string> web) {
  AppState& a = app();
  auto& n = nucleo(a);
  auto& conta = sincronizacaoDaConta(a);
  const std::string dono = conta.contaDasConversas();
  const std::string contaId = conta.conta ? conta.conta->id : std::string();
  const std::int64_t trocas = n.store.geracaoDaConta();
  auto valida = [&] {
    return conta.contaDasConversas() == dono && (conta.conta ? conta.conta->id : std::string()) == contaId &&
           n.store.geracaoDaConta() == trocas;
  };

  std::optional<Conversation> c;
  if (n.current && n.current->id() == id) {
    c = n.current;
  } else {
    auto ler = n.db.getConversation(id);
    c = co_await std::move(ler);
  }
  if (!c || !valida()) co_return;
  if (!c->conta.empty() && base::minusculas(base::aparar(c->conta)) != dono) co_return;

  bool mudou = false;
  if (modelo && !base::aparar(*modelo).empty()) {
    const std::string aparado = base::aparar(*modelo);
    if (const ProviderProfile* p = conta.syncProvider(); p && (c->providerId != p->id() || c->model != aparado)) {
      c->providerId = p->id();
      c->model = aparado;
      mudou = true;
    }
  }
  if (web && (*web == "auto" || *web == "on" || *web == "off") && *web != c->webMode) {
    c->webMode = *web;
    c->web = *web == "on";
    mudou = true;
  }
  if (raciocinio && !raciocinio->empty() && *raciocinio != c->thinking) {
    c->thinking = *raciocinio;
    mudou = true;
  }
  if (mudou) {
    auto gravar = n.db.upsertConversation(*c);
    co_await std::move(gravar);
    if (n.current && n.current->id() == id) n.current = c;
  }

  if (!valida()) co_return;
  bool mudouMcp = false;
  if (mcps) {
    const auto permitidos = salaMcpsPermitidos(a, *c, *mcps);
    auto mapa = n.store.mcpsCravados();
    const auto it = mapa.find(id);
    const std::set<std::string> antes = it == mapa.end() ? std::set<std::string>{}
                                                         : std::set<std::string>(it->second.begin(), it->second.end());
    if (std::set<std::string>(permitidos.begin(), permitidos.end()) != antes) {
      if (permitidos.empty()) {
        mapa.erase(id);
      } else {
        mapa[id] = permitidos;
      }
      auto gravar = n.store.setMcpsCravados(mapa);
      co_await std::move(gravar);
      mudouMcp = true;
    }
  }
  if (!mudou && !mudouMcp) co_return;
  if (valida()) n.notifyListeners();
}

} // namespace zerezi

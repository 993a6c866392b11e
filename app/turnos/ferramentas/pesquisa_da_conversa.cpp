// Web search of each conversation: whether it is permitted, on and
// available; the card that blocks a request for the internet the
// conversation cannot search, and its "turn it on and continue"; and the
// search through the account's service.
#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/ferramentas/pedido_de_internet.hpp"
#include "base/json_campos.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

constexpr const char* kDesligada = "internet_desligada";
constexpr const char* kIndisponivel = "internet_indisponivel";

std::string hostDe(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "Zerezi";
  const char* host = g_uri_get_host(uri);
  std::string r = host && *host ? host : "Zerezi";
  g_uri_unref(uri);
  return r;
}

// The first field that is not blank after trimming.
std::string primeiro(const json& item, std::initializer_list<const char*> chaves) {
  for (const char* chave : chaves) {
    std::string v = base::aparar(base::campo::texto(item, chave));
    if (!v.empty()) return v;
  }
  return {};
}

} // namespace

bool MotorDeTurnos::webPermitidaEm(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  const bool zu = c ? c->zu : nucleo(app()).store.defaultZu();
  return !zu && mcpsAtivosDe(c).empty();
}

std::string MotorDeTurnos::modoPesquisaDe(const Conversation* conversa) const {
  const Conversation* c = _ouAberta(conversa);
  if (!webPermitidaEm(c)) return "off";
  std::string modo = c && !c->webMode.empty() ? c->webMode : nucleo(app()).store.defaultWebMode();
  modo = base::minusculasAscii(modo);
  if (modo != "auto" && modo != "on" && modo != "off") modo = "auto";
  return modo;
}

bool MotorDeTurnos::pesquisaLigadaEm(const Conversation* conversa) const { return modoPesquisaDe(conversa) != "off"; }

bool MotorDeTurnos::pesquisaDisponivelEm(const Conversation* conversa) const {
  const auto& a = app();
  const Conversation* c = _ouAberta(conversa);
  if (const ProviderProfile* p = provedoresEMotores(a).provedorDaConversa(c); p && p->supportsWeb) return true;
  if (PesquisaWeb::instance().usaServidorPersonalizado()) return true;
  return sincronizacaoDaConta(a).syncProvider() && sincronizacaoDaConta(a).conta;
}

std::optional<ResultadoEnvio> MotorDeTurnos::_bloqueioDePesquisa(const Conversation& conversa,
                                                                 const std::string& texto) const {
  if (conversa.zu || !pedidoPedePesquisaInternet(texto)) return std::nullopt;
  // With an MCP server active the model works with its servers.
  if (!webPermitidaEm(&conversa)) return std::nullopt;
  const ProviderProfile* provedor = provedoresEMotores(app()).provedorDaConversa(&conversa);
  const std::string idDoProvedor = provedor ? provedor->id() : std::string("nenhum");
  if (provedor && pesquisaDisponivelEm(&conversa)) {
    const bool ligada = pesquisaLigadaEm(&conversa);
    g_debug("[internet] pedido_externo conversa=%s estado=%s provider=%s", conversa.id().c_str(),
            ligada ? "liberada" : "desligada", idDoProvedor.c_str());
    if (ligada) return std::nullopt;
    return ResultadoEnvio::internetDesligada;
  }
  g_debug("[internet] pedido_externo conversa=%s estado=indisponivel provider=%s", conversa.id().c_str(),
          idDoProvedor.c_str());
  return ResultadoEnvio::internetIndisponivel;
}

base::Tarefa<void> MotorDeTurnos::_registrarBloqueioDePesquisa(Conversation conversa, std::string texto,
                                                               std::vector<ContentPart> partes,
                                                               ResultadoEnvio resultado) {
  auto& a = app();
  const std::string id = conversa.id();
  const std::int64_t conta = nucleo(a).store.geracaoDaConta();
  const bool aberta = nucleo(a).current && nucleo(a).current->id() == id;
  std::vector<Message> mensagens;
  if (aberta) {
    mensagens = nucleo(a).messages;
  } else {
    auto lidas = nucleo(a).db.listMessages(id);
    mensagens = co_await std::move(lidas);
  }
  if (nucleo(a).store.geracaoDaConta() != conta) throw ErroDeEstado(t("A conta mudou durante o envio."));
  // The messages must not be left without their conversation.
  auto existe = nucleo(a).db.conversationExists(id);
  if (!co_await std::move(existe)) {
    auto gravar = nucleo(a).db.upsertConversation(conversa);
    co_await std::move(gravar);
  }

  std::vector<ContentPart> daPergunta;
  if (!texto.empty()) daPergunta.push_back(ContentPart::text(texto));
  for (auto& p : partes) daPergunta.push_back(std::move(p));
  const std::int64_t agora = NucleoDoEstado::nowMs();
  Message pergunta(NucleoDoEstado::newId(), id, "user", std::move(daPergunta),
                   OperacoesDaBiblioteca::_instanteDepoisDe(mensagens), agora);
  mensagens.push_back(pergunta);
  Message aviso(NucleoDoEstado::newId(), id, "system", {ContentPart::text("")},
                OperacoesDaBiblioteca::_instanteDepoisDe(mensagens), agora);
  aviso.parentId = pergunta.id();
  aviso.status = "blocked";
  aviso.error = resultado == ResultadoEnvio::internetDesligada ? kDesligada : kIndisponivel;

  auto gravarPergunta = nucleo(a).db.upsertMessage(pergunta);
  co_await std::move(gravarPergunta);
  auto gravarAviso = nucleo(a).db.upsertMessage(aviso);
  co_await std::move(gravarAviso);
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::vector<Message> lista = nucleo(a).messages;
    lista.push_back(pergunta);
    lista.push_back(aviso);
    nucleo(a).messages = std::move(lista);
  }

  auto titulo = motorDeTurnos(a)._tituloProvisorio(conversa, texto);
  co_await std::move(titulo);
  auto ler = nucleo(a).db.getConversation(id);
  if (auto c = co_await std::move(ler)) conversa = *c;
  auto arquivar = projetosRemotos(a)._arquivarLocalmente(conversa);
  co_await std::move(arquivar);
  nucleo(a).notifyListeners();
}

base::Tarefa<bool> MotorDeTurnos::ativarWebEm(std::string id) {
  auto& a = app();
  auto ler = listaDeConversas(a)._abertaOuGuardada(id);
  std::optional<Conversation> conversa = co_await std::move(ler);
  if (!conversa) co_return false;
  if (!webPermitidaEm(&*conversa) || !pesquisaDisponivelEm(&*conversa)) co_return false;
  conversa->web = true;
  conversa->webMode = "on";
  conversa->updatedAt = NucleoDoEstado::nowMs();
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    nucleo(a).current->web = true;
    nucleo(a).current->webMode = "on";
    nucleo(a).current->updatedAt = conversa->updatedAt;
  }
  auto gravar = nucleo(a).db.upsertConversation(*conversa);
  co_await std::move(gravar);
  nucleo(a).notifyListeners();
  co_return true;
}

base::Tarefa<bool> MotorDeTurnos::ativarInternetEContinuarEm(std::string id, std::string idDoBloqueio) {
  auto& a = app();
  if (_conversaOcupada(id)) co_return false;
  const std::int64_t conta = nucleo(a).store.geracaoDaConta();
  std::optional<Conversation> conversa;
  std::vector<Message> mensagens;
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    conversa = *nucleo(a).current;
    mensagens = nucleo(a).messages;
  } else {
    auto ler = nucleo(a).db.getConversation(id);
    conversa = co_await std::move(ler);
    if (!conversa) co_return false;
    auto lidas = nucleo(a).db.listMessages(id);
    mensagens = co_await std::move(lidas);
  }
  if (!conversa) co_return false;

  auto it = std::find_if(mensagens.begin(), mensagens.end(), [&](const Message& m) {
    return m.id() == idDoBloqueio && m.role == "system" && m.status == "blocked" && m.error == kDesligada;
  });
  if (it == mensagens.end() || it == mensagens.begin()) co_return false;
  const Message& pergunta = *(it - 1);
  if (pergunta.role != "user" || it->parentId != pergunta.id()) co_return false;
  // A question sent after the card has its own answer.
  if (std::any_of(it + 1, mensagens.end(), [](const Message& m) { return m.role == "user"; })) co_return false;
  const Message base = pergunta;

  // Nothing of another account is touched.
  if (nucleo(a).store.geracaoDaConta() != conta || _conversaOcupada(id)) co_return false;
  auto ativar = ativarWebEm(id);
  if (!co_await std::move(ativar)) co_return false;
  if (nucleo(a).store.geracaoDaConta() != conta) co_return false;
  auto apagar = nucleo(a).db.deleteMessage(idDoBloqueio);
  co_await std::move(apagar);
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::erase_if(nucleo(a).messages, [&](const Message& m) { return m.id() == idDoBloqueio; });
  }
  nucleo(a).notifyListeners();

  auto ler = nucleo(a).db.getConversation(id);
  if (auto c = co_await std::move(ler)) conversa = *c;
  if (nucleo(a).store.geracaoDaConta() != conta) co_return false;
  _dispararTurno(_generate(*conversa, std::nullopt, base), "turno após ativar a internet");
  co_return true;
}

base::Tarefa<std::vector<ResultadoPesquisa>> MotorDeTurnos::_pesquisarInternetNaCasa(std::string consulta,
                                                                                     int limite) {
  auto& a = app();
  const ProviderProfile* provedor = sincronizacaoDaConta(a).syncProvider();
  if (!provedor || !sincronizacaoDaConta(a).conta)
    throw FalhaPesquisa(t("Entre na conta Zerezi para usar a pesquisa automática da casa."));
  const std::string endereco = provedor->baseUrl;
  auto ler = provedoresEMotores(a).keyOf(provedor->id());
  const std::string chave = co_await std::move(ler);
  if (chave.empty()) throw FalhaPesquisa(t("A conta Zerezi precisa ser reconectada."));
  const ZiVidu cliente(endereco, chave, std::chrono::seconds(20));
  auto pedido = cliente.pesquisarInternet(std::move(consulta), limite);
  const json itens = co_await std::move(pedido);
  std::vector<ResultadoPesquisa> r;
  for (const auto& item : itens) {
    if (!item.is_object()) continue;
    ResultadoPesquisa p;
    p.url = primeiro(item, {"link", "url"});
    if (p.url.empty()) continue;
    p.titulo = primeiro(item, {"title", "titulo"});
    if (p.titulo.empty()) p.titulo = p.url;
    p.trecho = primeiro(item, {"snippet", "trecho"});
    p.fonte = hostDe(p.url);
    r.push_back(std::move(p));
  }
  co_return r;
}

} // namespace zerezi

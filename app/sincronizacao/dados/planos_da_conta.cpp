// Turn plans on the account: the plan client of a conversation, the guards
// around every request, and the upload of each message's plan parts.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/dados/dados_da_conta_privado.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

namespace {

constexpr const char* kNaoSincronizou = "Não foi possível sincronizar o plano.";
constexpr const char* kContaMudou = "A conta mudou durante o envio.";
constexpr const char* kPlanoPedeConta = "Entre na sua conta para usar o Modo Plano.";
constexpr const char* kReferenciaBloqueada = "Referência bloqueada.";
constexpr std::size_t kTetoDosCaches = 4000;
constexpr std::size_t kTetoDeMensagens = 400;
constexpr std::size_t kTetoDeCaracteres = 1000000;

std::string dono(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

bool ehParteDePlano(const ContentPart& p) {
  return p.type() == "plano" || p.type() == "mencao" || p.type() == "plano_aprovado";
}

bool ehDaConversa(const Message& m) { return m.role == "user" || m.role == "assistant"; }

// Lengths as the service counts them: UTF-16 code units.
std::size_t unidadesUtf16(const std::string& texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::string sha256(const std::string& texto) {
  gchar* r =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string hex(r);
  g_free(r);
  return hex;
}

nlohmann::json partesDePlano(const Message& m) {
  auto partes = nlohmann::json::array();
  for (const auto& p : m.parts) {
    if (ehParteDePlano(p)) partes.push_back({{"type", p.type()}, {"text", p.text().value_or("")}});
  }
  return partes;
}

} // namespace

std::string DadosDaConta::_conferirContaDoPlano(const Conversation& conversa,
                                                const std::optional<std::string>& esperada) const {
  const std::string atual = sincronizacaoDaConta(app()).contaDasConversas();
  // Signed out from the start nothing changed: the plan needs an account to
  // be recorded on. Signed out since `esperada` was noted, the account changed.
  if (atual.empty() && (!esperada || esperada->empty())) throw ErroDoPlano(kPlanoPedeConta);
  if (atual.empty() || dono(conversa.conta) != atual || (esperada && *esperada != atual))
    throw ErroDoPlano(kContaMudou);
  return atual;
}

base::Tarefa<void> DadosDaConta::_conferirDonoDoPlano(std::string conversaId) {
  auto& s = app();
  const std::string antes = sincronizacaoDaConta(s).contaDasConversas();
  auto leitura = nucleo(s).db.getConversation(conversaId);
  const auto conversa = co_await std::move(leitura);
  if (!conversa || dono(conversa->conta) != antes || sincronizacaoDaConta(s).contaDasConversas() != antes)
    throw ErroDoPlano(kReferenciaBloqueada);
}

std::string DadosDaConta::_idRemotoDaMensagem(const Conversation& conversa, const Message& mensagem) const {
  const auto& ids = internos_->idsRemotosDasMensagens;
  if (auto it = ids.find(conversa.conta + "|" + conversa.id() + "|" + mensagem.id()); it != ids.end())
    return it->second;
  const std::string remoto = conversa.remoteId.value_or("");
  if (!remoto.empty() && mensagem.id().rfind(remoto + ":", 0) == 0) return mensagem.id().substr(remoto.size() + 1);
  return mensagem.id();
}

// The account, the service or the conversation changed while a request was out.
base::Tarefa<void> DadosDaConta::_lancarSeOPlanoMudou(const ClienteDoPlano& plano) {
  auto& s = app();
  const std::string id = plano.conversa.id();
  auto leitura = nucleo(s).db.getConversation(id);
  const auto conversa = co_await std::move(leitura);
  const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
  const bool igual = sincronizacaoDaConta(s).contaDasConversas() == plano.conta && p && p->id() == plano.provedorId &&
                     p->baseUrl == plano.cliente.baseAddress() && sincronizacaoDaConta(s).conta &&
                     sincronizacaoDaConta(s).conta->id == plano.contaId && conversa && conversa->sincroniza &&
                     dono(conversa->conta) == plano.conta;
  if (!igual) throw ErroDoPlano(kContaMudou);
}

base::Tarefa<ClienteDoPlano> DadosDaConta::_clienteDoPlano(std::string conversaId) {
  auto& s = app();
  const std::string conta = sincronizacaoDaConta(s).contaDasConversas();
  const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
  auto leitura = nucleo(s).db.getConversation(conversaId);
  auto conversa = co_await std::move(leitura);
  p = sincronizacaoDaConta(s).syncProvider();
  if (!p || !conversa || !conversa->sincroniza || dono(conversa->conta) != conta || !sincronizacaoDaConta(s).conta)
    throw ErroDoPlano(kNaoSincronizou);
  const std::string contaId = sincronizacaoDaConta(s).conta->id;
  const std::string provedorId = p->id();
  const std::string base = p->baseUrl;
  auto chaveLida = provedoresEMotores(s).keyOf(provedorId);
  const std::string chave = co_await std::move(chaveLida);

  ClienteDoPlano plano{ZiVidu(base, chave, ZiVidu::limitePadrao), conta, contaId, *conversa, provedorId};
  auto guarda = _lancarSeOPlanoMudou(plano);
  co_await std::move(guarda);

  const std::optional<std::string> remotoInicial = plano.conversa.remoteId;
  const ProviderProfile* daConversa = provedoresEMotores(s).provedorDaConversa(&plano.conversa);
  const bool peloServico = daConversa && daConversa->ziVidu;
  std::optional<std::string> remoto = remotoInicial;

  if (!(peloServico && !remoto.value_or("").empty())) {
    if (!peloServico) {
      // The chat never went through the service, so it has no copy there yet.
      auto lerMensagens = nucleo(s).db.listMessages(conversaId);
      std::vector<Message> todas = co_await std::move(lerMensagens);
      std::vector<Message> mensagens;
      std::size_t caracteres = 0;
      for (auto& m : todas) {
        if (!ehDaConversa(m)) continue;
        caracteres += unidadesUtf16(m.text());
        mensagens.push_back(std::move(m));
      }
      if (mensagens.size() > kTetoDeMensagens || caracteres > kTetoDeCaracteres) throw ErroDoPlano(kNaoSincronizou);

      std::string clientId = conversaId;
      if (!remoto.value_or("").empty()) {
        auto g1 = _lancarSeOPlanoMudou(plano);
        co_await std::move(g1);
        auto copia = plano.cliente.get(*remoto);
        const ZuConversation lida = co_await std::move(copia);
        auto g2 = _lancarSeOPlanoMudou(plano);
        co_await std::move(g2);
        clientId = lida.clientId;
        if (clientId.empty()) throw ErroDoPlano(kNaoSincronizou);
      }
      auto g3 = _lancarSeOPlanoMudou(plano);
      co_await std::move(g3);
      nlohmann::json corpo = {{"client_id", clientId}};
      if (remoto) corpo["remote_id"] = *remoto;
      corpo["title"] = plano.conversa.title;
      corpo["model"] = plano.conversa.model;
      auto lista = nlohmann::json::array();
      for (const auto& m : mensagens) {
        lista.push_back({{"id", _idRemotoDaMensagem(plano.conversa, m)},
                         {"role", m.role},
                         {"content", m.text()},
                         {"created_at", m.createdAt / 1000}});
      }
      corpo["messages"] = std::move(lista);
      auto garantia = plano.cliente.garantirConversaDoPlano(std::move(corpo));
      const nlohmann::json resposta = co_await std::move(garantia);
      auto it = resposta.find("conversation_id");
      remoto = it != resposta.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    } else {
      auto g4 = _lancarSeOPlanoMudou(plano);
      co_await std::move(g4);
      // Without a server id the mirror identity is the conversation's own id.
      auto vinculo = plano.cliente.vinculoConfirmado(conversaId);
      remoto = co_await std::move(vinculo);
    }
    auto g5 = _lancarSeOPlanoMudou(plano);
    co_await std::move(g5);
    if (remoto.value_or("").empty()) throw ErroDoPlano(kNaoSincronizou);
    auto outra = nucleo(s).db.byRemoteId(*remoto);
    const auto dona = co_await std::move(outra);
    if (dona && dona->id() != conversaId) throw ErroDoPlano(kNaoSincronizou);
    if (remoto != remotoInicial) {
      auto g6 = _lancarSeOPlanoMudou(plano);
      co_await std::move(g6);
      plano.conversa.remoteId = remoto;
      auto grava = nucleo(s).db.upsertConversation(plano.conversa);
      co_await std::move(grava);
      if (nucleo(s).current && nucleo(s).current->id() == conversaId) nucleo(s).current->remoteId = remoto;
    }
  }
  auto g7 = _lancarSeOPlanoMudou(plano);
  co_await std::move(g7);
  co_return plano;
}

base::Tarefa<void> DadosDaConta::_revalidarSincroniaDoPlano(ClienteDoPlano plano) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(plano.conversa.id());
  const auto conversa = co_await std::move(leitura);
  const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
  const bool valido = sincronizacaoDaConta(s).contaDasConversas() == plano.conta && sincronizacaoDaConta(s).conta &&
                      sincronizacaoDaConta(s).conta->id == plano.contaId && p && p->id() == plano.provedorId &&
                      p->baseUrl == plano.cliente.baseAddress() && conversa && conversa->sincroniza &&
                      dono(conversa->conta) == plano.conta && conversa->remoteId == plano.conversa.remoteId;
  if (!valido) throw ErroDoPlano(kNaoSincronizou);
}

base::Tarefa<void> DadosDaConta::_sincronizarMetadadosDePlano(std::string conversaId) {
  auto& s = app();
  auto pedido = _clienteDoPlano(conversaId);
  const ClienteDoPlano plano = co_await std::move(pedido);
  const std::string remoto = plano.conversa.remoteId.value_or("");
  auto lerMensagens = nucleo(s).db.listMessages(conversaId);
  std::vector<Message> todas = co_await std::move(lerMensagens);
  std::vector<Message> mensagens;
  for (auto& m : todas)
    if (ehDaConversa(m)) mensagens.push_back(std::move(m));

  auto& ids = internos_->idsRemotosDasMensagens;
  auto& resumos = internos_->resumosEnviados;
  for (std::size_t ordinal = 0; ordinal < mensagens.size(); ++ordinal) {
    const Message& m = mensagens[ordinal];
    const nlohmann::json partes = partesDePlano(m);
    if (partes.empty()) continue;
    auto revalida = _revalidarSincroniaDoPlano(plano);
    co_await std::move(revalida);
    if (dono(nucleo(s).store.contaLocal()) != plano.conta) throw ErroDoPlano(kContaMudou);

    const std::string texto = m.text();
    nlohmann::json conteudo = nlohmann::json::array({m.role, texto});
    for (const auto& p : partes) conteudo.push_back(p);
    const std::string resumo = sha256(conteudo.dump());
    const std::string chaveDoResumo =
        nlohmann::json::array({plano.contaId, plano.provedorId, plano.cliente.baseAddress(), remoto, m.id()}).dump();
    if (auto it = resumos.find(chaveDoResumo); it != resumos.end() && it->second == resumo) continue;

    const nlohmann::json corpo = {
        {"parts", partes},
        {"ref", {{"id_local", m.id()}, {"ordinal", ordinal}, {"papel", m.role}, {"sha256", sha256(texto)}}}};
    OpcoesDoEnvio o;
    o.body = &corpo;
    const std::string caminho =
        caminhoCodificado({"conversations", remoto, "metadata", _idRemotoDaMensagem(plano.conversa, m)});
    auto envio = plano.cliente._send("PUT", plano.cliente._url(caminho), std::move(o));
    const nlohmann::json resposta = co_await std::move(envio);
    auto idDaResposta = resposta.find("message_id");
    if (sincronizacaoDaConta(s).contaDasConversas() != plano.conta || idDaResposta == resposta.end() ||
        !idDaResposta->is_string())
      throw ErroDoPlano(kNaoSincronizou);

    if (ids.size() > kTetoDosCaches) {
      ids.clear();
      resumos.clear();
    }
    ids[plano.conversa.conta + "|" + conversaId + "|" + m.id()] = idDaResposta->get<std::string>();
    auto denovo = _revalidarSincroniaDoPlano(plano);
    co_await std::move(denovo);
    if (resumos.size() > kTetoDosCaches) resumos.clear();
    resumos[chaveDoResumo] = resumo;
  }
}

} // namespace zerezi

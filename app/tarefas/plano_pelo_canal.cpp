// A paired device approves, at the revision it saw, the plan an assistant
// message proposed, and this computer carries it out.
#include <regex>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void recusarPlano(const char* codigo) { throw ErroDeFormato(codigo); }

std::string textoDoPlano(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

base::Tarefa<nlohmann::json> planoNoServico(AppState& s, const ClienteDoPlano& cliente, std::string mensagemRemota) {
  auto revalidar = s._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar);
  auto ler = cliente.cliente.lerPlanoDoTurno(cliente.conversa.remoteId.value_or(""), std::move(mensagemRemota));
  co_return co_await std::move(ler);
}

base::Tarefa<std::optional<Message>> respostaDoPlano(AppState& s, const Conversation& conversa,
                                                     const std::string& mensagemRemota) {
  auto ler = s.db.listMessages(conversa.id());
  for (auto& m : co_await std::move(ler))
    if (m.role == "assistant" && s._idRemotoDaMensagem(conversa, m) == mensagemRemota) co_return std::move(m);
  co_return std::nullopt;
}

} // namespace

base::Tarefa<Json> CanalDoExecutor::_executarPlanoDoCanal(Conversation conversa, Json payload) {
  AppState& s = app();
  static const std::regex kRevisao("^[a-f0-9]{64}$");
  const auto idDaMensagem = payload.find("messageId");
  const auto revisao = payload.find("expectedRevision");
  if (idDaMensagem == payload.end() || !idDaMensagem->is_string() || idDaMensagem->get<std::string>().empty() ||
      revisao == payload.end() || !revisao->is_string() ||
      !std::regex_match(revisao->get<std::string>(), kRevisao) || payload.contains("texto") ||
      payload.contains("command") || !conversa.sincroniza || !conversa.remoteId || conversa.remoteId->empty())
    recusarPlano("plan_request_invalid");
  const std::string mensagemRemota = idDaMensagem->get<std::string>();
  const std::string esperada = revisao->get<std::string>();
  const std::string conta = s.contaDasConversas();
  const std::string aparelho = s.store.idAparelho();

  auto obter = s._clienteDoPlano(conversa.id());
  const ClienteDoPlano cliente = co_await std::move(obter);
  auto ler = planoNoServico(s, cliente, mensagemRemota);
  const nlohmann::json noServico = co_await std::move(ler);
  const auto texto = noServico.find("texto");
  if (s.contaDasConversas() != conta || textoDoPlano(noServico, "revision") != esperada || texto == noServico.end() ||
      !texto->is_string())
    recusarPlano("plan_revision_conflict");
  // Approved for another device: that one carries it out, not this one.
  if (textoDoPlano(noServico, "estado") == "aprovado" && textoDoPlano(noServico, "executor") != aparelho)
    recusarPlano("plan_revision_conflict");

  auto procurar = respostaDoPlano(s, cliente.conversa, mensagemRemota);
  std::optional<Message> mensagem = co_await std::move(procurar);
  if (!mensagem) {
    // A message this computer has not received yet: the conversation is
    // fetched once from the service.
    const ProviderProfile* servico = s.syncProvider();
    if (!servico) recusarPlano("plan_account_changed");
    const ProviderProfile perfil = *servico;
    auto revalidar = s._revalidarSincroniaDoPlano(cliente);
    co_await std::move(revalidar);
    auto buscar = cliente.cliente.get(cliente.conversa.remoteId.value_or(""));
    ZuConversation remota = co_await std::move(buscar);
    if (s.contaDasConversas() != conta) recusarPlano("plan_account_changed");
    auto aplicar = s.aplicarConversaDaConta(&perfil, std::move(remota));
    co_await std::move(aplicar);
    auto deNovo = respostaDoPlano(s, cliente.conversa, mensagemRemota);
    mensagem = co_await std::move(deNovo);
  }
  if (!mensagem || s.contaDasConversas() != conta) recusarPlano("plan_message_missing");

  const auto plano = PlanoDaConversa::planoDe(*mensagem);
  if (!plano || PlanoDaConversa::_hashDoPlano(plano->texto) != esperada) recusarPlano("plan_revision_conflict");
  auto aprovar = s.aprovarPlano(conversa.id(), mensagem->id(), true);
  co_await std::move(aprovar);

  auto reler = planoNoServico(s, cliente, mensagemRemota);
  const nlohmann::json aprovado = co_await std::move(reler);
  if (s.contaDasConversas() != conta || textoDoPlano(aprovado, "executor") != aparelho ||
      textoDoPlano(aprovado, "estado") != "aprovado")
    recusarPlano("plan_approval_missing");
  co_return Json{{"ok", true},
                 {"operation", "plan.execute"},
                 {"state", "accepted"},
                 {"approvalId", textoDoPlano(aprovado, "aprovacao_id")}};
}

} // namespace zerezi

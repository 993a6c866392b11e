// The account's MCP server list and this device's automations, each synced by
// one run at a time.
#include <chrono>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/dados/dados_da_conta_privado.hpp"
#include "base/fluxo.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kEntradasPorRodada = 100;

std::int64_t agoraEmMicros() { return g_get_real_time(); }

// A reply without the list must not read as "the account has no servers":
// that would drop every account server here.
const nlohmann::json& listaDaResposta(const nlohmann::json& resposta) {
  auto it = resposta.find("data");
  if (it == resposta.end() || !it->is_array())
    throw LlmException(t("A lista de servidores MCP da conta veio incompleta."));
  return *it;
}

std::int64_t revisaoDaResposta(const nlohmann::json& resposta) {
  auto it = resposta.find("revision");
  return it != resposta.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

std::string slugDaEntrada(const nlohmann::json& e) {
  auto it = e.find("slug");
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

base::Tarefa<nlohmann::json> enviarEntrada(ZiVidu cliente, nlohmann::json entrada, std::int64_t revisao) {
  const std::string slug = slugDaEntrada(entrada);
  auto op = entrada.find("operacao");
  const bool apagar = op != entrada.end() && op->is_string() && op->get<std::string>() == "apagar";
  OpcoesDoEnvio o;
  o.ifMatch = std::to_string(revisao);
  nlohmann::json corpo = nlohmann::json::object();
  if (!apagar) {
    auto s = entrada.find("servidor");
    if (s != entrada.end() && s->is_object()) corpo = *s;
    o.body = &corpo;
  }
  auto pedido = cliente._send(apagar ? "DELETE" : "PUT", cliente._url(caminhoCodificado({"mcps", slug})), std::move(o));
  co_return co_await std::move(pedido);
}

bool ehConflitoDoMcp(std::exception_ptr e) { return statusDaFalha(e) == 409; }

} // namespace

base::Tarefa<void> DadosDaConta::sincronizarMcps() {
  auto& s = app();
  if (sincronizandoMcps || !sincronizacaoDaConta(s).syncProvider() || !sincronizacaoDaConta(s).conta ||
      sincronizacaoDaConta(s).conta->id.empty())
    co_return;
  sincronizandoMcps = true;
  erroDeMcp.clear();
  nucleo(s).notifyListeners();
  bool deNovo = false;
  try {
    auto rodada = _sincronizarMcpsUmaVez();
    deNovo = co_await std::move(rodada);
  } catch (...) {
    const std::string falha = textoDaFalha(std::current_exception());
    erroDeMcp = nucleo(s).erroParaTela(falha);
    g_debug("[mcp] sincronia da conta falhou: %s", falha.c_str());
  }
  sincronizandoMcps = false;
  nucleo(s).notifyListeners();
  if (deNovo) base::disparar(sincronizarMcps(), "sincronizar de novo os servidores MCP da conta");
}

base::Tarefa<bool> DadosDaConta::_sincronizarMcpsUmaVez() {
  auto& s = app();
  auto& mcp = Mcp::instance();
  const std::string contaId = sincronizacaoDaConta(s).conta->id;
  const std::string dona = nucleo(s).store.mcpContaDona();
  const bool trocouDeDono = !dona.empty() && dona != contaId;
  if (trocouDeDono) {
    // Another account signed in here: the previous one's servers and
    // pending operations must not reach this one.
    auto limpa = mcp.substituirRemotosDaConta({}, false);
    co_await std::move(limpa);
    auto esvazia = nucleo(s).store.setFilaSyncMcp({});
    co_await std::move(esvazia);
  }

  auto cli = sincronizacaoDaConta(s).clienteDaConta();
  auto cliente = co_await std::move(cli);
  if (!cliente) throw LlmException(t("Entre na sua conta Zerezi."));
  ZiVidu z = *cliente;
  auto leitura = z.mcps();
  nlohmann::json atual = co_await std::move(leitura);

  if (dona.empty()) {
    std::set<std::string> naConta;
    for (const auto& e : listaDaResposta(atual)) {
      if (e.is_object()) naConta.insert(Store::slugMcp(e));
    }
    auto fila = nucleo(s).store.filaSyncMcp();
    std::set<std::string> naFila;
    for (const auto& e : fila) naFila.insert(slugDaEntrada(e));
    // The sync removes what it sent by id, so every entry gets its own.
    std::int64_t id = agoraEmMicros();
    for (const auto& servidor : mcp.externos()) {
      const std::string slug = servidor.slug();
      if (servidor.processoLocal() || slug == Mcp::kSlugDaCasa || naConta.contains(slug) || naFila.contains(slug))
        continue;
      fila.push_back({{"id", id++},
                      {"operacao", "salvar"},
                      {"slug", slug},
                      {"servidor", servidor.paraSincronia(nucleo(s).store.idAparelho())}});
      naFila.insert(slug);
    }
    auto guarda = nucleo(s).store.setFilaSyncMcp(fila);
    co_await std::move(guarda);
  }

  std::size_t tomadas = 0;
  for (; tomadas < kEntradasPorRodada; ++tomadas) {
    auto fila = nucleo(s).store.filaSyncMcp();
    if (fila.empty()) break;
    const nlohmann::json entrada = fila.front();
    if (slugDaEntrada(entrada).empty()) {
      fila.erase(fila.begin());
      auto guarda = nucleo(s).store.setFilaSyncMcp(fila);
      co_await std::move(guarda);
      continue;
    }
    std::exception_ptr recusa;
    try {
      auto envio = enviarEntrada(z, entrada, revisaoDaResposta(atual));
      atual = co_await std::move(envio);
    } catch (...) {
      recusa = std::current_exception();
    }
    if (recusa) {
      if (!ehConflitoDoMcp(recusa)) std::rethrow_exception(recusa);
      auto releitura = z.mcps();
      atual = co_await std::move(releitura);
      auto denovo = enviarEntrada(z, entrada, revisaoDaResposta(atual));
      atual = co_await std::move(denovo);
    }
    // Operations queued meanwhile stay; the ones with this id are done.
    auto depois = nucleo(s).store.filaSyncMcp();
    const nlohmann::json idDaEntrada = entrada.value("id", nlohmann::json());
    std::erase_if(depois, [&](const nlohmann::json& e) {
      return e.is_object() && e.value("id", nlohmann::json()) == idDaEntrada;
    });
    auto guarda = nucleo(s).store.setFilaSyncMcp(depois);
    co_await std::move(guarda);
  }
  if (tomadas >= kEntradasPorRodada && !nucleo(s).store.filaSyncMcp().empty()) co_return true;

  std::vector<ServidorMcp> daConta;
  for (const auto& e : listaDaResposta(atual)) {
    if (e.is_object()) daConta.push_back(ServidorMcp::fromJson(e));
  }
  auto troca = mcp.substituirRemotosDaConta(std::move(daConta), !trocouDeDono);
  co_await std::move(troca);
  projetosRemotos(s)._ligarServidorDaCasa();
  auto dono = nucleo(s).store.setMcpContaDona(contaId);
  co_await std::move(dono);
  co_return !nucleo(s).store.filaSyncMcp().empty();
}

base::Tarefa<void> DadosDaConta::sincronizarAutomacoesConta() {
  auto& s = app();
  const std::string aparelho = nucleo(s).store.idAparelho();
  // One pass at a time; one asked for meanwhile is dropped, the next change
  // or registration starts the next.
  if (sincronizandoAutomacoes || !sincronizacaoDaConta(s).syncProvider() || !sincronizacaoDaConta(s).conta ||
      aparelho.empty())
    co_return;
  sincronizandoAutomacoes = true;
  struct Fim {
    bool& emCurso;
    ~Fim() { emCurso = false; }
  } fim{sincronizandoAutomacoes};
  try {
    auto& automacoes = Automacoes::instance();
    if (automacoes.aparelhoId.empty()) automacoes.aparelhoId = aparelho;
    auto cli = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(cli);
    if (!cliente) throw LlmException(t("Entre na sua conta Zerezi."));
    ZiVidu z = *cliente;
    // What went is kept: the store may change while the answer is on its way.
    const nlohmann::json enviado = automacoes.paraSincronia();
    auto envio = z.sincronizarAutomacoes(aparelho, enviado);
    const nlohmann::json resposta = co_await std::move(envio);
    nlohmann::json lista = nlohmann::json::array();
    if (auto it = resposta.find("data"); it != resposta.end()) {
      // Anything but a list would read as "no automations" and drop them here
      // (only the console sees this text).
      if (!it->is_array()) throw LlmException("A lista de automações da conta veio incompleta.");
      lista = *it;
    }
    auto aplicar = automacoes.aplicarSincronia(std::move(lista), aparelho, enviado);
    const auto pedidas = co_await std::move(aplicar);
    for (const auto& id : pedidas) {
      auto execucao = automacoes.executarAgora(id);
      co_await std::move(execucao);
    }
    if (!pedidas.empty()) {
      auto confirma = z.sincronizarAutomacoes(aparelho, automacoes.paraSincronia());
      co_await std::move(confirma);
    }
  } catch (...) {
    g_debug("[automacoes] sincronia adiada: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

} // namespace zerezi

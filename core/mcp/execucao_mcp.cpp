// A model's call of an MCP tool: routed to its server inside the
// conversation's scope, through the permission gate, and answered as text
// and images. Every failure is raised with the text the model reads.
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/mcp/conteudo_mcp_privado.hpp"
#include "core/mcp/execucao_mcp_privado.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

std::vector<std::string> execucaoPartes(const std::string& nome) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t p = nome.find("__", inicio);
    if (p == std::string::npos) break;
    r.push_back(nome.substr(inicio, p - inicio));
    inicio = p + 2;
  }
  r.push_back(nome.substr(inicio));
  return r;
}

std::string execucaoJuntar(const std::vector<std::string>& partes, std::size_t desde, const char* sep) {
  std::string r;
  for (std::size_t i = desde; i < partes.size(); ++i) r += (i > desde ? sep : "") + partes[i];
  return r;
}

// Without the tools' values: a subscription's address and secret stay out of
// every permission text.
ValorJson execucaoArgumentosDoPedido(const std::string& ferramenta, const ValorJson& argumentos) {
  if (ferramenta != "notificacoes_assinar") return argumentos;
  ordered_json so = ordered_json::object();
  const auto& a = argumentos.json();
  if (a.is_object()) {
    if (auto it = a.find("tipos"); it != a.end()) so["tipos"] = *it;
  }
  return ValorJson(std::move(so));
}

} // namespace

namespace mcp_execucao {

Lembranca lembrancaDaChamada(const std::string& tipo, std::vector<std::string> campos, const ValorJson& argumentos,
                             std::string alcance) {
  try {
    // Keys sorted: the same arguments written in another order are the same call.
    campos.push_back(nlohmann::json::parse(argumentos.json().dump()).dump());
  } catch (const nlohmann::json::exception&) {
    return {};
  }
  return Permissoes::lembrancaDeCampos(tipo, campos, std::move(alcance));
}

bool ferramentaSumiu(const std::string& texto) {
  // Matched on the text in lower case: the regex works on bytes, so neither
  // its case folding nor a bracket reaches the accented letter.
  static const std::regex padrao(
      "unknown tool|no such tool|tool[^\\n]{0,80}not found|not found[^\\n]{0,20}tool|ferramenta[^\\n]{0,80}n(ã|a)o "
      "(existe|encontrada)");
  return std::regex_search(base::minusculas(texto), padrao);
}

base::Tarefa<void> reler(Mcp& mcp, std::string slug, std::shared_ptr<CanalMcp> canal) {
  try {
    auto lista = mcp._atualizarFerramentas(std::move(slug), std::move(canal));
    co_await std::move(lista);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[mcp] reler as ferramentas: %s", e.what());
  }
}

base::Tarefa<std::shared_ptr<CanalMcp>> canalDe(Mcp& mcp, ServidorMcp servidor) {
  const std::string slug = servidor.slug();
  auto aberto = [&]() -> std::shared_ptr<CanalMcp> {
    auto it = mcp.canais.find(slug);
    return it == mcp.canais.end() ? nullptr : it->second;
  };
  if (auto canal = aberto(); canal && mcp.estadoDe(servidor) == EstadoMcp::pronto) co_return canal;
  auto conexao = mcp.conectar(servidor);
  co_await std::move(conexao);
  if (auto canal = aberto()) co_return canal;
  const std::string erro = mcp.erroDe(servidor);
  throw std::runtime_error("Sem conexão com " + servidor.nome + ": " + (erro.empty() ? "não conectou" : erro));
}

base::Tarefa<void> falharFerramentaSumida(Mcp& mcp, ServidorMcp servidor, std::string ferramenta,
                                          std::shared_ptr<CanalMcp> canal) {
  auto releitura = reler(mcp, servidor.slug(), canal);
  co_await std::move(releitura);
  std::string disponiveis;
  for (const auto& f : mcp.ferramentasDe(servidor)) disponiveis += (disponiveis.empty() ? "" : ", ") + f.nomeCompleto();
  throw std::runtime_error("O servidor " + servidor.nome + " não tem a ferramenta \"" + ferramenta +
                           "\". A lista foi relida; disponíveis agora: " +
                           (disponiveis.empty() ? std::string("nenhuma") : disponiveis) + ".");
}

} // namespace mcp_execucao

base::Tarefa<ResultadoMcp> Mcp::executar(std::string nome, ValorJson argumentos, std::optional<std::string> conversaId) {
  if (conversaId && conversaId->empty()) conversaId.reset();
  if (mcp_execucao::ehGenerica(nome)) {
    auto generica = mcp_execucao::executarGenerica(*this, std::move(nome), std::move(argumentos), std::move(conversaId));
    co_return co_await std::move(generica);
  }
  const auto partes = execucaoPartes(nome);
  if (partes.size() < 3) throw std::runtime_error("Nome de ferramenta MCP inválido: " + nome);
  const std::string slug = partes[1];
  const std::string ferramenta = execucaoJuntar(partes, 2, "__");
  const auto servidor = porSlug(slug);
  if (!servidor) throw std::runtime_error("Servidor MCP \"" + slug + "\" não está cadastrado.");

  // Only the events client calls without a conversation. A conversation that
  // cannot be found must not open every server to the model.
  if (conversaId) {
    std::optional<std::set<std::string>> escopo;
    if (escopoDaConversa) {
      auto leitura = escopoDaConversa(*conversaId);
      escopo = co_await std::move(leitura);
    }
    if (!escopo) throw std::runtime_error(mcp_execucao::kEscopoIndisponivel + std::string("executado."));
    if (!escopo->contains(slug)) {
      throw std::runtime_error("O servidor MCP " + servidor->nome +
                               " não está ligado nesta conversa; nada foi executado. Para usá-lo, abra uma nova "
                               "conversa com este MCP.");
    }
  }

  auto abertura = mcp_execucao::canalDe(*this, *servidor);
  std::shared_ptr<CanalMcp> canal = co_await std::move(abertura);
  auto procurar = [&]() -> std::optional<FerramentaMcp> {
    for (const auto& f : ferramentasDe(*servidor))
      if (f.name == ferramenta) return f;
    return std::nullopt;
  };
  auto achada = procurar();
  if (!achada) {
    auto releitura = mcp_execucao::reler(*this, slug, canal);
    co_await std::move(releitura);
    achada = procurar();
  }

  const ValorJson mostrados = execucaoArgumentosDoPedido(ferramenta, argumentos);
  const std::string pedido = servidor->nome + ": " + ferramenta + " " + resumirArgumentosMcp(mostrados);
  auto& permissoes = Permissoes::instance();
  if (achada && achada->pedeConfirmacao) {
    auto gate = permissoes.exigirConfirmacao(Capacidade::mcp, pedido, "ação externa sensível");
    co_await std::move(gate);
  } else {
    // "Always" names this server and this tool, with every argument it gets;
    // a call whose request leaves arguments out is asked each time.
    const Lembranca lembranca =
        mostrados.json() != argumentos.json()
            ? Lembranca{}
            : mcp_execucao::lembrancaDaChamada(
                  "mcp", {slug, servidor->nome, ferramenta}, argumentos,
                  "«Sempre» vale daqui em diante só para esta ferramenta deste servidor, com exatamente estes "
                  "argumentos.");
    auto gate = permissoes.exigir(Capacidade::mcp, pedido, lembranca);
    co_await std::move(gate);
  }

  ValorJson resposta;
  std::exception_ptr falha;
  std::string textoDaFalha;
  try {
    auto chamada = canal->chamar("tools/call", ValorJson(ordered_json{{"name", ferramenta}, {"arguments", argumentos.json()}}));
    resposta = co_await std::move(chamada);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = std::current_exception();
    textoDaFalha = e.what();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (mcp_execucao::ferramentaSumiu(textoDaFalha)) {
      auto recuperacao = mcp_execucao::falharFerramentaSumida(*this, *servidor, ferramenta, canal);
      co_await std::move(recuperacao);
    }
    std::rethrow_exception(falha);
  }

  // Recorded before the answer is read: an answer flagged as an error was a use too.
  auto anotacao = permissoes.anotar(Capacidade::mcp, servidor->nome + ": " + ferramenta, "executado pela IA");
  co_await std::move(anotacao);

  const auto& json = resposta.json();
  const bool objeto = json.is_object();
  ordered_json conteudo = ordered_json::array();
  if (objeto) {
    if (auto it = json.find("content"); it != json.end() && it->is_array()) conteudo = *it;
  }
  ResultadoMcp r = conteudoMcpParaOModelo(ValorJson(std::move(conteudo)));
  const auto erro = objeto ? json.find("isError") : json.end();
  if (objeto && erro != json.end() && erro->is_boolean() && erro->get<bool>()) {
    if (mcp_execucao::ferramentaSumiu(r.texto)) {
      auto recuperacao = mcp_execucao::falharFerramentaSumida(*this, *servidor, ferramenta, canal);
      co_await std::move(recuperacao);
    }
    throw std::runtime_error(r.texto.empty() ? std::string("O servidor devolveu erro.") : r.texto);
  }
  if (r.texto.empty() && r.imagens.empty()) {
    co_return ResultadoMcp{
        mcp_conteudo::limitarParaOModelo(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace)), {}};
  }
  co_return r;
}

} // namespace zerezi

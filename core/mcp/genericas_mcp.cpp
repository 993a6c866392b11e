// The four tools over the servers' resources and prompts, which name their
// server in an argument: the servers are looked up in the conversation's
// scope, listings are paged and bounded, and one answer stands for all.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/conteudo_mcp_privado.hpp"
#include "core/mcp/execucao_mcp_privado.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

constexpr std::size_t kGenericaMaxItens = 200;
constexpr int kGenericaMaxPaginas = 10;
constexpr std::size_t kGenericaMaxImagens = 4;

std::string genericaTexto(const ordered_json& mapa, const char* chave) {
  if (!mapa.is_object()) return {};
  auto it = mapa.find(chave);
  return it == mapa.end() ? std::string() : mcp_conteudo::textoDoValor(*it);
}

std::string genericaJuntar(const std::vector<std::string>& partes, const char* sep) {
  std::string r;
  for (std::size_t i = 0; i < partes.size(); ++i) r += (i ? sep : "") + partes[i];
  return r;
}

// At most 10 pages, and no page asked once 200 items are in.
base::Tarefa<std::vector<ordered_json>> genericaPaginar(std::shared_ptr<CanalMcp> canal, std::string metodo,
                                                        std::string chave) {
  std::vector<ordered_json> itens;
  std::string cursor;
  for (int pagina = 0; pagina < kGenericaMaxPaginas; ++pagina) {
    if (itens.size() >= kGenericaMaxItens) break;
    ordered_json params = ordered_json::object();
    if (pagina > 0) params["cursor"] = cursor;
    auto pedido = canal->chamar(metodo, ValorJson(std::move(params)));
    const ValorJson resposta = co_await std::move(pedido);
    const auto& j = resposta.json();
    if (!j.is_object()) break;
    if (auto it = j.find(chave); it != j.end() && it->is_array()) {
      for (const auto& item : *it)
        if (item.is_object()) itens.push_back(item);
    }
    auto proximo = j.find("nextCursor");
    if (proximo == j.end() || !proximo->is_string() || proximo->get_ref<const std::string&>().empty()) break;
    cursor = proximo->get<std::string>();
  }
  co_return itens;
}

std::string genericaCabecalho(const ServidorMcp& s) { return "Servidor " + s.slug() + " (" + s.nome + "):"; }

base::Tarefa<std::string> genericaRecursos(ServidorMcp servidor, std::shared_ptr<CanalMcp> canal) {
  auto listagem = genericaPaginar(canal, "resources/list", "resources");
  const auto recursos = co_await std::move(listagem);
  std::vector<ordered_json> modelos;
  try {
    auto dosModelos = genericaPaginar(canal, "resources/templates/list", "resourceTemplates");
    modelos = co_await std::move(dosModelos);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Many servers have no templates and answer with an error.
    modelos.clear();
  }
  std::vector<std::string> linhas{genericaCabecalho(servidor)};
  if (recursos.empty() && modelos.empty()) linhas.push_back("(nenhum recurso)");
  for (std::size_t i = 0; i < recursos.size() && i < kGenericaMaxItens; ++i) {
    const auto& r = recursos[i];
    std::string nome = genericaTexto(r, "name");
    if (nome.empty()) nome = genericaTexto(r, "title");
    std::vector<std::string> detalhes;
    if (auto mime = genericaTexto(r, "mimeType"); !mime.empty()) detalhes.push_back(mime);
    if (auto t = r.find("size"); t != r.end() && t->is_number()) detalhes.push_back(t->dump() + " bytes");
    const std::string descricao = genericaTexto(r, "description");
    linhas.push_back("- " + genericaTexto(r, "uri") + " — " + nome +
                     (detalhes.empty() ? "" : " (" + genericaJuntar(detalhes, ", ") + ")") +
                     (descricao.empty() ? "" : ": " + descricao));
  }
  if (recursos.size() > kGenericaMaxItens) linhas.push_back("[mais recursos omitidos; a lista passou de 200]");
  if (!modelos.empty()) {
    linhas.push_back("Modelos de URI (troque os {campos}):");
    for (std::size_t i = 0; i < modelos.size() && i < kGenericaMaxItens; ++i) {
      const std::string descricao = genericaTexto(modelos[i], "description");
      linhas.push_back("- " + genericaTexto(modelos[i], "uriTemplate") + " — " + genericaTexto(modelos[i], "name") +
                       (descricao.empty() ? "" : ": " + descricao));
    }
  }
  co_return genericaJuntar(linhas, "\n");
}

base::Tarefa<std::string> genericaPrompts(ServidorMcp servidor, std::shared_ptr<CanalMcp> canal) {
  auto listagem = genericaPaginar(canal, "prompts/list", "prompts");
  const auto prompts = co_await std::move(listagem);
  std::vector<std::string> linhas{genericaCabecalho(servidor)};
  if (prompts.empty()) linhas.push_back("(nenhum prompt)");
  for (const auto& p : prompts) {
    const std::string descricao = genericaTexto(p, "description");
    linhas.push_back("- " + genericaTexto(p, "name") + (descricao.empty() ? "" : ": " + descricao));
    std::vector<std::string> argumentos;
    if (auto a = p.find("arguments"); a != p.end() && a->is_array()) {
      for (const auto& arg : *a) {
        if (!arg.is_object()) continue;
        const auto obrigatorio = arg.find("required");
        const std::string desc = genericaTexto(arg, "description");
        argumentos.push_back(genericaTexto(arg, "name") +
                             (obrigatorio != arg.end() && obrigatorio->is_boolean() && obrigatorio->get<bool>()
                                  ? " (obrigatório)"
                                  : "") +
                             (desc.empty() ? "" : " — " + desc));
      }
    }
    if (!argumentos.empty()) linhas.push_back("  argumentos: " + genericaJuntar(argumentos, "; "));
  }
  co_return genericaJuntar(linhas, "\n");
}

ResultadoMcp genericaMensagens(const ordered_json& resposta) {
  std::vector<std::string> partes;
  ResultadoMcp r;
  if (auto d = genericaTexto(resposta, "description"); !d.empty()) partes.push_back(d);
  if (auto m = resposta.is_object() ? resposta.find("messages") : resposta.end();
      resposta.is_object() && m != resposta.end() && m->is_array()) {
    for (const auto& msg : *m) {
      if (!msg.is_object()) continue;
      std::string papel = genericaTexto(msg, "role");
      if (papel.empty()) papel = "user";
      ordered_json conteudo = msg.contains("content") ? msg["content"] : ordered_json();
      if (!conteudo.is_array()) conteudo = ordered_json::array({conteudo});
      ResultadoMcp convertido = conteudoMcpParaOModelo(ValorJson(std::move(conteudo)));
      partes.push_back("[" + papel + "]\n" + convertido.texto);
      for (auto& imagem : convertido.imagens)
        if (r.imagens.size() < kGenericaMaxImagens) r.imagens.push_back(std::move(imagem));
    }
  }
  if (partes.empty()) partes.push_back("O prompt não trouxe mensagens.");
  r.texto = genericaJuntar(partes, "\n\n");
  return r;
}

} // namespace

namespace mcp_execucao {

bool ehGenerica(const std::string& nome) {
  return nome == "mcp_listar_recursos" || nome == "mcp_ler_recurso" || nome == "mcp_listar_prompts" ||
         nome == "mcp_usar_prompt";
}

base::Tarefa<ResultadoMcp> executarGenerica(Mcp& mcp, std::string nome, ValorJson argumentos,
                                            std::optional<std::string> conversaId) {
  const bool recursos = nome == "mcp_listar_recursos" || nome == "mcp_ler_recurso";
  const bool lista = nome == "mcp_listar_recursos" || nome == "mcp_listar_prompts";
  const std::string chave = recursos ? "resources" : "prompts";
  const std::string palavra = recursos ? "recursos" : "prompts";
  const auto& args = argumentos.json();
  const std::string pedidoDoServidor = base::aparar(genericaTexto(args, "servidor"));

  std::optional<std::set<std::string>> escopo;
  if (conversaId && mcp.escopoDaConversa) {
    auto leitura = mcp.escopoDaConversa(*conversaId);
    escopo = co_await std::move(leitura);
  }
  if (!escopo) throw std::runtime_error(kEscopoIndisponivel + std::string("consultado."));

  std::vector<std::pair<ServidorMcp, std::shared_ptr<CanalMcp>>> alvos;
  if (!pedidoDoServidor.empty()) {
    auto servidor = mcp.porSlug(pedidoDoServidor);
    if (!servidor) {
      for (const auto& s : mcp.servidores)
        if (s.nome == pedidoDoServidor) {
          servidor = s;
          break;
        }
    }
    if (!servidor) throw std::runtime_error("Servidor MCP \"" + pedidoDoServidor + "\" não está cadastrado.");
    if (!escopo->contains(servidor->slug())) {
      std::vector<std::string> aqui;
      for (const auto& s : mcp.servidores)
        if (escopo->contains(s.slug()) && std::find(aqui.begin(), aqui.end(), s.slug()) == aqui.end())
          aqui.push_back(s.slug());
      throw std::runtime_error("O servidor MCP " + servidor->nome + " não está ativo nesta conversa. Disponíveis aqui: " +
                               genericaJuntar(aqui, ", ") + ".");
    }
    if (!servidor->ligado || servidor->referenciaLocal)
      throw std::runtime_error("O servidor MCP " + servidor->nome + " não está ligado aqui.");
    auto abertura = canalDe(mcp, *servidor);
    auto canal = co_await std::move(abertura);
    if (!mcp.anuncia(*servidor, chave))
      throw std::runtime_error("O servidor MCP " + servidor->nome + " não oferece " + palavra + ".");
    alvos.emplace_back(*servidor, std::move(canal));
  } else {
    if (!lista) throw std::runtime_error("Informe \"servidor\" (o slug do servidor MCP).");
    for (const auto& s : mcp.servidores) {
      const std::string slug = s.slug();
      if (!escopo->contains(slug) || !s.ligado || s.referenciaLocal || mcp.estadoDe(s) != EstadoMcp::pronto) continue;
      auto it = mcp.canais.find(slug);
      if (it == mcp.canais.end() || !it->second || !mcp.anuncia(s, chave)) continue;
      alvos.emplace_back(s, it->second);
    }
    if (alvos.empty()) throw std::runtime_error("Nenhum servidor MCP conectado oferece " + palavra + ".");
  }

  const std::string uri = base::aparar(genericaTexto(args, "uri"));
  const std::string prompt = base::aparar(genericaTexto(args, "nome"));
  if (nome == "mcp_ler_recurso" && uri.empty()) throw std::runtime_error("Informe \"uri\" (veja mcp_listar_recursos).");
  if (nome == "mcp_usar_prompt" && prompt.empty())
    throw std::runtime_error("Informe \"nome\" do prompt (veja mcp_listar_prompts).");
  ordered_json argumentosDoPrompt = ordered_json::object();
  if (auto a = args.is_object() ? args.find("argumentos") : args.end(); args.is_object() && a != args.end() && a->is_object()) {
    for (auto it = a->begin(); it != a->end(); ++it)
      argumentosDoPrompt[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }

  std::vector<std::string> nomes;
  for (const auto& [s, canal] : alvos) nomes.push_back(s.nome);
  std::string pedido = genericaJuntar(nomes, ", ");
  if (nome == "mcp_listar_recursos") pedido += ": listar recursos";
  if (nome == "mcp_ler_recurso") pedido += ": ler recurso " + uri;
  if (nome == "mcp_listar_prompts") pedido += ": listar prompts";
  if (nome == "mcp_usar_prompt") pedido += ": usar prompt " + prompt + " " + resumirArgumentosMcp(argumentosDoPrompt);
  std::vector<std::string> campos{nome, uri, prompt};
  for (const auto& [s, canal] : alvos) {
    campos.push_back(s.slug());
    campos.push_back(s.nome);
  }
  const Lembranca lembranca = lembrancaDaChamada(
      "mcp-generica", std::move(campos), ValorJson(argumentosDoPrompt),
      "«Sempre» vale daqui em diante só para este mesmo pedido a estes mesmos servidores, exatamente igual.");
  auto gate = Permissoes::instance().exigir(Capacidade::mcp, pedido, lembranca);
  co_await std::move(gate);

  ResultadoMcp r;
  if (lista) {
    std::vector<std::string> listagens;
    for (const auto& [s, canal] : alvos) {
      auto listagem = recursos ? genericaRecursos(s, canal) : genericaPrompts(s, canal);
      listagens.push_back(co_await std::move(listagem));
    }
    r.texto = genericaJuntar(listagens, "\n\n");
  } else if (recursos) {
    auto leitura = alvos.front().second->chamar("resources/read", ValorJson(ordered_json{{"uri", uri}}));
    const ValorJson resposta = co_await std::move(leitura);
    ordered_json itens = ordered_json::array();
    const auto& j = resposta.json();
    if (auto c = j.is_object() ? j.find("contents") : j.end(); j.is_object() && c != j.end() && c->is_array()) {
      for (const auto& conteudo : *c)
        if (conteudo.is_object()) itens.push_back(ordered_json{{"type", "resource"}, {"resource", conteudo}});
    }
    r = conteudoMcpParaOModelo(ValorJson(std::move(itens)));
    if (r.texto.empty() && r.imagens.empty()) r.texto = "O recurso " + uri + " veio vazio.";
  } else {
    ordered_json params{{"name", prompt}};
    if (!argumentosDoPrompt.empty()) params["arguments"] = argumentosDoPrompt;
    auto pedidoDoPrompt = alvos.front().second->chamar("prompts/get", ValorJson(std::move(params)));
    const ValorJson resposta = co_await std::move(pedidoDoPrompt);
    r = genericaMensagens(resposta.json());
  }
  auto anotacao = Permissoes::instance().anotar(Capacidade::mcp, pedido, "executado pela IA");
  co_await std::move(anotacao);
  co_return r;
}

} // namespace mcp_execucao
} // namespace zerezi

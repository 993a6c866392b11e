#include "core/oficial/turno/ponte_plano_runtime.hpp"

#include <algorithm>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"

namespace zerezi::runtime_oficial {

namespace {

bool leituraDoPlano(const std::string& nome) {
  const auto& l = ferramentasDeLeituraDoPlano();
  return std::find(l.begin(), l.end(), nome) != l.end();
}

RespostaFerramenta falhaDaPonteDoPlano(const PedidoFerramenta& pedido, const std::string& nomeCompleto,
                                       const char* mensagem) {
  RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = nomeCompleto;
  r.ok = false;
  r.texto = mensagem;
  return r;
}

} // namespace

const std::vector<std::string>& ferramentasDeLeituraDoPlano() {
  static const std::vector<std::string> l = {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos"};
  return l;
}

std::string nomeNaPonteDoPlano(const std::string& ferramenta) {
  return std::string("mcp__") + kSlugDoPlano + "__" + ferramenta;
}

std::unique_ptr<PonteMcpDoRuntime> abrirPonteDoPlano(PonteMcpDoRuntime::Executor executor,
                                                      const std::vector<FerramentaSpec>& ferramentas) {
  std::set<std::string> nomes;
  for (const auto& f : ferramentas) {
    if (!leituraDoPlano(f.nome)) throw RecusaDoPlano(kPrecisaDaPonteDoPlano);
    nomes.insert(f.nome);
  }
  if (!executor || ferramentas.size() != 4 || nomes.size() != 4) throw RecusaDoPlano(kPrecisaDaPonteDoPlano);
  // The bridge serves the short names; the tool sees them under the plan slug.
  PonteMcpDoRuntime::Executor leitor = [executor](PedidoFerramenta p) {
    return responderNaPonteDoPlano(executor, std::move(p));
  };
  try {
    return PonteMcpDoRuntime::abrir(ferramentas, std::move(leitor));
  } catch (const std::exception&) {
    throw RecusaDoPlano(kPrecisaDaPonteDoPlano);
  }
}

base::Tarefa<RespostaFerramenta> responderNaPonteDoPlano(PonteMcpDoRuntime::Executor executor, PedidoFerramenta pedido) {
  std::string curtoDoNome = pedido.nome;
  const std::string prefixo = nomeNaPonteDoPlano("");
  if (curtoDoNome.rfind(prefixo, 0) == 0) curtoDoNome.erase(0, prefixo.size());
  const std::string completo = nomeNaPonteDoPlano(curtoDoNome);
  if (!leituraDoPlano(curtoDoNome) || !executor)
    co_return falhaDaPonteDoPlano(pedido, completo, "Modo Plano: ferramenta de leitura desconhecida.");
  PedidoFerramenta leitura;
  leitura.id = pedido.id;
  leitura.nome = curtoDoNome;
  leitura.argumentos = pedido.argumentos;
  RespostaFerramenta lido;
  try {
    auto executar = executor(std::move(leitura));
    lido = co_await std::move(executar);
  } catch (...) {
    co_return falhaDaPonteDoPlano(pedido, completo, "Não foi possível ler este contexto no modo Plano.");
  }
  RespostaFerramenta r;
  r.id = lido.id;
  r.nome = completo;
  r.ok = lido.ok;
  r.texto = RedatorDeSegredos::redigir(lido.texto);
  r.rotulo = RedatorDeSegredos::redigir(lido.rotulo);
  r.detalhe = RedatorDeSegredos::redigir(lido.detalhe);
  r.diferenca = RedatorDeSegredos::redigir(lido.diferenca);
  r.diff = RedatorDeSegredos::redigir(lido.diff);
  co_return r;
}

ServidorMcpEmprestado servidorDaPonteDoPlano(const PonteMcpDoRuntime& ponte) {
  const auto servidores = ponte.servidores();
  return {kSlugDoPlano, servidores.empty() ? std::string() : servidores.front().endereco};
}

bool urlPontePlanoValida(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  const bool ok = esquema && std::string(esquema) == "http" && host && std::string(host) == "127.0.0.1" &&
                  g_uri_get_port(u) > 0 && !g_uri_get_userinfo(u) && !g_uri_get_query(u) && !g_uri_get_fragment(u);
  g_uri_unref(u);
  return ok;
}

std::vector<std::string> argumentosDePlano(const PedidoDeInvocacao& p, const std::string& pastaIsolada) {
  if (p.id != "codex" && p.id != "claude") {
    throw RecusaDoPlano("Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no "
                        "Zerezi. Escolha outro provedor para criar o plano; a execução só começa após sua aprovação.");
  }
  if (!p.servidores.empty() &&
      (p.servidores.size() != 1 || p.servidores[0].nome != kSlugDoPlano || !urlPontePlanoValida(p.servidores[0].endereco)))
    throw RecusaDoPlano(kPrecisaDaPonteDoPlano);
  const std::string modelo = base::aparar(p.modelo);
  std::vector<std::string> a;
  auto mais = [&a](std::initializer_list<std::string> v) { a.insert(a.end(), v); };
  if (p.id == "codex") {
    if (!devePassarModelo(modelo)) throw RecusaDoPlano("Escolha um modelo específico antes de iniciar o Plano.");
    if (pastaIsolada.empty()) throw RecusaDoPlano("O modo Plano exige uma configuração temporária isolada.");
    mais({"exec", "--json", "--ephemeral", "--skip-git-repo-check", "--ignore-user-config", "--sandbox", "read-only",
          "-C", pastaIsolada});
    static const char* const kConfiguracoes[] = {
        "approval_policy=\"never\"", "cli_auth_credentials_store=\"file\"", "features.apps=false",
        "features.plugins=false", "features.remote_plugin=false", "features.hooks=false",
        "features.daemon_auto_start=false", "features.shell_snapshot=false", "features.shell_tool=false",
        "features.view_image=false", "features.skill_search=false", "features.skip_host_skill_discovery=true",
        "project_doc_max_bytes=0", "project_doc_fallback_filenames=[]", "features.multi_agent=false",
        "features.browser_use=false", "features.browser_use_external=false", "features.computer_use=false",
        "features.image_generation=false", "features.skill_mcp_dependency_install=false",
        "features.workspace_dependencies=false", "features.goals=false", "features.in_app_local_automation=false",
        "features.memories=false", "web_search=\"disabled\"", "mcp_servers={}", "shell_environment_policy.inherit=\"none\"",
        "shell_environment_policy.set={}", "shell_environment_policy.experimental_use_profile=false"};
    for (const char* c : kConfiguracoes) mais({"-c", c});
    for (const auto& s : p.servidores) {
      const std::string c = "mcp_servers." + s.nome + ".";
      mais({"-c", c + "url=" + nlohmann::json(s.endereco).dump()});
      // The token stays in the child's environment, never on this line.
      mais({"-c", c + "bearer_token_env_var=\"ZEREZI_PONTE_MCP_TOKEN\""});
      mais({"-c", c + "startup_timeout_sec=15"});
      mais({"-c", c + "default_tools_approval_mode=\"approve\""});
      mais({"-c", c + "tool_timeout_sec=30"});
    }
    mais({"--model", modelo});
    if (auto e = raciocinio_provedor::esforcoCodex(p.raciocinio)) mais({"-c", "model_reasoning_effort=" + *e});
    for (const auto& i : p.imagens) a.push_back("--image=" + i);
    a.emplace_back("-");
    return a;
  }
  a.emplace_back("-p");
  if (p.emLinha.empty()) a.push_back(p.prompt);
  else mais({"--input-format", "stream-json"});
  mais({"--output-format", "stream-json", "--verbose", "--bare", "--restricted", "--permission-mode", "default"});
  mais({"--tools", ""});
  std::string permitidas;
  for (const auto& f : ferramentasDeLeituraDoPlano()) permitidas += (permitidas.empty() ? "" : ",") + nomeNaPonteDoPlano(f);
  mais({"--allowedTools", permitidas});
  mais({"--disallowedTools", "Read,Glob,Grep,Bash,Edit,Write,NotebookEdit,WebFetch,WebSearch,Agent,Task"});
  mais({"--strict-mcp-config", "--mcp-config",
        p.servidores.empty() || p.configuracaoMcp.empty() ? std::string(R"({"mcpServers":{}})") : p.configuracaoMcp});
  a.emplace_back("--no-session-persistence");
  if (devePassarModelo(modelo)) mais({"--model", modelo});
  if (auto e = raciocinio_provedor::esforcoClaudeCli(p.raciocinio)) mais({"--effort", *e});
  return a;
}

} // namespace zerezi::runtime_oficial

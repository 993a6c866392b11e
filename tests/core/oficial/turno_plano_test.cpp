// Plan turns of an installed coding-agent tool: the command lines and the
// isolation of each tool, the bridge that lends only the four read tools,
// and whole turns with a stand-in codex package whose "native" program is a
// shell script recording how it was started.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/turno/isolamento_plano_codex.hpp"
#include "core/oficial/turno/isolamento_plano_gemini.hpp"
#include "core/oficial/turno/ponte_plano_runtime.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/oficial/apoio_do_plano.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;
using namespace runtime_oficial;
using nlohmann::json;

std::string recusaDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const RecusaDoPlano& r) {
    return r.what();
  }
  return "";
}

bool contem(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

std::vector<FerramentaSpec> leiturasDoTeste() {
  std::vector<FerramentaSpec> r;
  for (const auto& n : ferramentasDeLeituraDoPlano())
    r.push_back({n, "lê", ValorJson(nlohmann::ordered_json::parse(R"({"type":"object"})"))});
  return r;
}

TEST(PlanoDoRuntime, ArgumentosSoParaCodexEClaudeComAPonteDeLeitura) {
  const ServidorMcpEmprestado ponte{kSlugDoPlano, "http://127.0.0.1:4000/mcp/zerezi"};
  struct Caso {
    const char* nome;
    const char* id;
    const char* modelo;
    std::vector<ServidorMcpEmprestado> servidores;
    const char* isolada;
    const char* recusa;
  };
  const std::string outro =
      "Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no Zerezi. Escolha "
      "outro provedor para criar o plano; a execução só começa após sua aprovação.";
  const Caso casos[] = {
      {"gemini", "gemini", "gemini-2.5-zuv", {ponte}, "/s", outro.c_str()},
      {"copilot", "copilot", "x", {}, "/s", outro.c_str()},
      {"codex Auto", "codex", "Auto", {ponte}, "/s", "Escolha um modelo específico antes de iniciar o Plano."},
      {"codex sem sessão", "codex", "gpt-5", {ponte}, "", "O modo Plano exige uma configuração temporária isolada."},
      {"duas pontes", "codex", "gpt-5", {ponte, ponte}, "/s", kPrecisaDaPonteDoPlano},
      {"outro nome", "claude", "auto", {{"zerezi_zerezi", ponte.endereco}}, "", kPrecisaDaPonteDoPlano},
      {"localhost", "claude", "auto", {{kSlugDoPlano, "http://localhost:4000/x"}}, "", kPrecisaDaPonteDoPlano},
      {"codex certo", "codex", " gpt-5 ", {ponte}, "/s", ""},
      {"claude certo", "claude", "auto", {ponte}, "", ""},
  };
  for (const auto& c : casos) {
    PedidoDeInvocacao p;
    p.id = c.id;
    p.modelo = c.modelo;
    p.prompt = "investigue";
    p.servidores = c.servidores;
    p.configuracaoMcp = "/m/mcp.json";
    EXPECT_EQ(recusaDe([&] { argumentosDePlano(p, c.isolada); }), c.recusa) << c.nome;
  }

  PedidoDeInvocacao codex;
  codex.id = "codex";
  codex.modelo = "gpt-5";
  codex.raciocinio = "high";
  codex.servidores = {ponte};
  codex.imagens = {"/i/1.png", "/i/2.png"};
  auto a = argumentosDePlano(codex, "/sessao/trabalho");
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(a.end() - 3, a.end()),
            (std::vector<std::string>{"--image=/i/1.png", "--image=/i/2.png", "-"}));
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 9),
            (std::vector<std::string>{"exec", "--json", "--ephemeral", "--skip-git-repo-check", "--ignore-user-config",
                                      "--sandbox", "read-only", "-C", "/sessao/trabalho"}));
  for (const char* c : {"features.shell_tool=false", "web_search=\"disabled\"", "mcp_servers={}",
                        "mcp_servers.zerezi_plano.url=\"http://127.0.0.1:4000/mcp/zerezi\"",
                        "mcp_servers.zerezi_plano.bearer_token_env_var=\"ZEREZI_PONTE_MCP_TOKEN\"",
                        "mcp_servers.zerezi_plano.tool_timeout_sec=30", "model_reasoning_effort=high"})
    EXPECT_TRUE(contem(a, c)) << c;
  EXPECT_FALSE(contem(a, "--dangerously-bypass-approvals-and-sandbox"));

  // The profile takes the sandbox pair's place, between the last image and "-".
  ExecucaoCodexPlano x{"/nativo/codex", "/projeto", "/sessao/trabalho", {}};
  auto r = x.argumentos(a);
  EXPECT_FALSE(contem(r, "--sandbox"));
  EXPECT_EQ(std::vector<std::string>(r.end() - 9, r.end()),
            (std::vector<std::string>{"--image=/i/2.png", "--strict-config", "-c", "default_permissions=\"zerezi-plano\"",
                                      "-c",
                                      "permissions.zerezi-plano.filesystem={\":minimal\"=\"read\",\"/projeto\"=\"deny\","
                                      "\"/nativo/codex\"=\"read\"}",
                                      "-c", "permissions.zerezi-plano.network.enabled=false", "-"}));
  a.pop_back();
  EXPECT_EQ(recusaDe([&] { x.argumentos(a); }),
            "Não foi possível limitar a leitura deste cliente ao projeto no modo Plano.");

  PedidoDeInvocacao claude;
  claude.id = "claude";
  claude.modelo = "auto";
  claude.prompt = "investigue";
  const auto c = argumentosDePlano(claude, "");
  EXPECT_FALSE(contem(c, "--model")) << "auto leaves the choice to the tool";
  auto depois = [&c](const std::string& opcao) {
    auto i = std::find(c.begin(), c.end(), opcao);
    return i == c.end() || i + 1 == c.end() ? std::string("<ausente>") : *(i + 1);
  };
  EXPECT_EQ(depois("-p"), "investigue");
  EXPECT_EQ(depois("--tools"), "") << "no built-in tool at all";
  EXPECT_EQ(depois("--mcp-config"), R"({"mcpServers":{}})");
  EXPECT_EQ(depois("--allowedTools"), "mcp__zerezi_plano__ler_arquivo,mcp__zerezi_plano__listar_pasta,"
                                      "mcp__zerezi_plano__encontrar_arquivos,mcp__zerezi_plano__buscar_arquivos");
  EXPECT_EQ(depois("--disallowedTools"), "Read,Glob,Grep,Bash,Edit,Write,NotebookEdit,WebFetch,WebSearch,Agent,Task");
  EXPECT_TRUE(contem(c, "--strict-mcp-config") && contem(c, "--restricted") && contem(c, "--no-session-persistence"));
  EXPECT_FALSE(contem(c, "bypassPermissions") || contem(c, "acceptEdits"));
}

TEST(PlanoDoRuntime, SoOLoopbackSimplesServeDeEnderecoDaPonte) {
  const std::pair<const char*, bool> casos[] = {
      {"http://127.0.0.1:4000/x/zerezi_plano", true}, {"http://localhost:4000/x", false},
      {"https://127.0.0.1:4000/x", false},            {"http://127.0.0.1:4000/x?a=1", false},
      {"http://eu@127.0.0.1:4000/x", false},          {"http://127.0.0.1/x", false},
      {"http://127.0.0.1:4000/x#f", false},           {"http://10.0.0.1:4000/x", false},
      {"não é endereço", false},
  };
  for (const auto& [url, ok] : casos) EXPECT_EQ(urlPontePlanoValida(url), ok) << url;
}

TEST(PlanoDoRuntime, APonteSoEmprestaAsQuatroLeituras) {
  int chamadas = 0;
  PonteMcpDoRuntime::Executor executor = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    ++chamadas;
    if (p.nome == "buscar_arquivos") throw std::runtime_error("disco sumiu");
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = "token=Bearer abcdefghijklmnopqrstuvwxyz0123 em " + p.nome;
    r.rotulo = "Leu";
    co_return r;
  };
  auto comEditar = leiturasDoTeste();
  comEditar.push_back({"editar_arquivo", "", {}});
  auto repetida = leiturasDoTeste();
  repetida[1] = repetida[0];
  auto tres = leiturasDoTeste();
  tres.pop_back();
  for (const auto* lista : {&comEditar, &repetida, &tres})
    EXPECT_EQ(recusaDe([&] { abrirPonteDoPlano(executor, *lista); }), kPrecisaDaPonteDoPlano);
  EXPECT_EQ(recusaDe([&] { abrirPonteDoPlano(nullptr, leiturasDoTeste()); }), kPrecisaDaPonteDoPlano);
  auto ponte = abrirPonteDoPlano(executor, leiturasDoTeste());
  const auto par = servidorDaPonteDoPlano(*ponte);
  EXPECT_EQ(par.nome, "zerezi_plano");
  EXPECT_TRUE(urlPontePlanoValida(par.endereco)) << par.endereco;

  struct Caso {
    const char* nome;
    bool ok;
    const char* texto;
  };
  const Caso casos[] = {
      {"rodar_comando", false, "Modo Plano: ferramenta de leitura desconhecida."},
      {"mcp__zerezi_plano__escrever_arquivo", false, "Modo Plano: ferramenta de leitura desconhecida."},
      {"buscar_arquivos", false, "Não foi possível ler este contexto no modo Plano."},
      {"ler_arquivo", true, ""},
  };
  for (const auto& c : casos) {
    PedidoFerramenta p;
    p.id = "c1";
    p.nome = c.nome;
    const auto r = base::rodar(responderNaPonteDoPlano(executor, p));
    EXPECT_EQ(r.ok, c.ok) << c.nome;
    EXPECT_EQ(r.id, "c1") << c.nome;
    if (!c.ok) {
      EXPECT_EQ(r.texto, c.texto) << c.nome;
    }
  }
  EXPECT_EQ(chamadas, 2) << "a tool outside the read set never reaches the executor";
  PedidoFerramenta p;
  p.nome = "ler_arquivo";
  const auto lido = base::rodar(responderNaPonteDoPlano(executor, p));
  EXPECT_EQ(lido.nome, "mcp__zerezi_plano__ler_arquivo");
  EXPECT_EQ(lido.texto.find("abcdefghijklmnopqrstuvwxyz0123"), std::string::npos) << lido.texto;
  EXPECT_NE(lido.texto.find(RedatorDeSegredos::kMarcador), std::string::npos) << lido.texto;
}

TEST(PlanoDoRuntime, ACopiaDaEntradaDoCodexNuncaLevaARenovacao) {
  const std::string recusa = "A autenticação deste cliente não permite uma sessão de Plano isolada.";
  struct Caso {
    const char* nome;
    const char* fonte;
    const char* copia; // empty: refused
  };
  const Caso casos[] = {
      {"completa",
       R"({"tokens":{"access_token":"a","id_token":"i","refresh_token":"r","account_id":"c"},"last_refresh":"t"})",
       R"({"auth_mode":"chatgpt","tokens":{"access_token":"a","id_token":"i","refresh_token":"","account_id":"c"},"last_refresh":"t"})"},
      {"sem conta nem data", R"({"auth_mode":"apikey","tokens":{"access_token":"a","id_token":"i"}})",
       R"({"auth_mode":"chatgpt","tokens":{"access_token":"a","id_token":"i","refresh_token":""}})"},
      {"sem id_token", R"({"tokens":{"access_token":"a"}})", ""},
      {"acesso vazio", R"({"tokens":{"access_token":"","id_token":"i"}})", ""},
      {"tokens não é objeto", R"({"tokens":"x"})", ""},
      {"não é objeto", R"([1])", ""},
  };
  for (const auto& c : casos) {
    std::string copia;
    const std::string r = recusaDe([&] { copia = autenticacaoPlanoCodex(json::parse(c.fonte)).dump(); });
    if (*c.copia) {
      EXPECT_EQ(copia, c.copia) << c.nome;
    } else {
      EXPECT_EQ(r, recusa) << c.nome;
    }
  }
}

TEST(PlanoDoRuntime, VersoesEModelosAuditados) {
  EXPECT_TRUE(versaoCodexPlanoAuditada("codex-cli 0.177.3\n"));
  EXPECT_FALSE(versaoCodexPlanoAuditada("codex-cli 0.177.4"));
  EXPECT_TRUE(versaoClaudePlanoAuditada("2.1.353 (Claude Code)\n"));
  EXPECT_FALSE(versaoClaudePlanoAuditada("2.1.354 (Claude Code)"));
  EXPECT_TRUE(versaoGeminiPlanoAuditada(" 0.65.0\n"));
  EXPECT_FALSE(versaoGeminiPlanoAuditada("0.65.1"));

  const std::string especifico = "Escolha um modelo específico antes de iniciar o Plano.";
  const std::string trocavel = "Este modelo pode ser trocado pelo cliente oficial. Escolha outro ID para usar o Plano.";
  struct Caso {
    const char* modelo;
    const std::string* comChave;
    const std::string* pessoal;
  };
  const std::string nada;
  const Caso casos[] = {
      {"gemini-3-flash", &trocavel, &trocavel},   {"gemini-3-zuv-preview", &nada, &trocavel},
      {"gemini-2.5-zuv", &nada, &nada},           {"auto", &especifico, &especifico},
      {"gemini", &especifico, &especifico},       {"gemini-x;rm", &especifico, &especifico},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(recusaDe([&] { validarModeloPlanoGemini(c.modelo); }), *c.comChave) << c.modelo;
    EXPECT_EQ(recusaDe([&] {
                validarModeloPlanoGemini(c.modelo);
                validarIdentidadePlanoGemini(c.modelo, true);
              }),
              *c.pessoal)
        << c.modelo;
  }
  const long long agora = 1'000'000'000;
  EXPECT_EQ(autenticacaoPlanoGemini(json{{"access_token", "ya29"}, {"expiry_date", agora + 120000}}, agora), "ya29");
  EXPECT_FALSE(recusaDe([&] { autenticacaoPlanoGemini(json{{"access_token", "ya29"}, {"expiry_date", agora + 30000}}, agora); }).empty())
      << "a token ending within the next minute is refused";
  const auto ajustes = configuracaoPlanoGemini("gemini-api-key", "gemini-2.5-zuv");
  EXPECT_EQ(ajustes["tools"]["core"], json({"read_file", "list_directory", "glob", "grep_search"}));
  EXPECT_EQ(ajustes["modelConfigs"]["modelChains"]["auto-default"][0]["model"], "gemini-2.5-zuv");
  EXPECT_EQ(ajustes["security"]["auth"]["selectedType"], "gemini-api-key");
}

class IsolamentoDoPlano : public ::testing::Test {
protected:
  void SetUp() override {
    // Before anything asks GLib for the temporary folder, which it keeps.
    temporariaDoProcesso();
    base_ = pastaTemporaria("isolamento_plano_");
    for (const char* v : {"PATH", "HOME", "CODEX_HOME", "GEMINI_CLI_HOME", "GEMINI_API_KEY", "OPENAI_API_KEY"}) {
      const char* x = std::getenv(v);
      antes_.emplace_back(v, x ? std::optional<std::string>(x) : std::nullopt);
    }
    setenv("HOME", base_.c_str(), 1);
    unsetenv("CODEX_HOME");
    unsetenv("GEMINI_CLI_HOME");
    unsetenv("GEMINI_API_KEY");
    setenv("OPENAI_API_KEY", "sk-do-aplicativo", 1);
  }
  void TearDown() override {
    for (const auto& [v, x] : antes_) {
      if (x) setenv(v.c_str(), x->c_str(), 1);
      else unsetenv(v.c_str());
    }
    fs::remove_all(base_);
  }
  // Counted in a temporary folder of this process alone: other test
  // processes make sessions of their own in the shared one meanwhile.
  static const std::string& temporariaDoProcesso() {
    static const std::string pasta = [] {
      static std::string modelo = (std::filesystem::temp_directory_path() / "sessoes-do-plano-XXXXXX").string();
      const std::string p = mkdtemp(modelo.data()) ? modelo : "";
      if (!p.empty()) setenv("TMPDIR", p.c_str(), 1);
      // The buffer outlives the string this returns.
      std::atexit([] {
        std::error_code e;
        fs::remove_all(modelo, e);
      });
      return p;
    }();
    return pasta;
  }
  static std::set<std::string> sessoes(const char* prefixo) {
    std::set<std::string> r;
    std::error_code erro;
    for (const auto& d : fs::directory_iterator(g_get_tmp_dir(), erro))
      if (d.path().filename().string().rfind(prefixo, 0) == 0) r.insert(d.path().filename().string());
    return r;
  }
  // The temporary folder is shared with other test programs running plan
  // turns at the same time: a new folder counts as left behind only when it
  // outlives any turn of theirs.
  static bool nenhumaFicou(const char* prefixo, const std::set<std::string>& antes) {
    for (int volta = 0; volta < 200; ++volta) {
      bool ficou = false;
      for (const auto& n : sessoes(prefixo)) ficou = ficou || !antes.count(n);
      if (!ficou) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string base_;
  std::vector<std::pair<std::string, std::optional<std::string>>> antes_;
};

TEST_F(IsolamentoDoPlano, ASessaoDoCodexLevaSoACopiaDaEntradaEAlgumasVariaveis) {
  for (const auto& c : IsolamentoPlanoCodex::configuracoesDeSistema())
    if (fs::exists(c)) GTEST_SKIP() << c << " exists on this computer";
  const auto antes = sessoes("zerezi-plano-codex-");
  EXPECT_EQ(recusaDe([] { base::rodar(IsolamentoPlanoCodex::abrir()); }),
            "A autenticação deste cliente não permite uma sessão de Plano isolada.");
  EXPECT_TRUE(nenhumaFicou("zerezi-plano-codex-", antes)) << "a refusal leaves no folder";

  teste_plano::entradaCodexFalsa(base_ + "/.codex");
  fs::create_directories(base_ + "/outra");
  escrever(base_ + "/outra/auth.json", R"({"tokens":{"access_token":"da-outra","id_token":"i"}})");
  setenv("CODEX_HOME", (base_ + "/outra").c_str(), 1);
  std::string pasta;
  {
    auto s = base::rodar(IsolamentoPlanoCodex::abrir());
    pasta = s.pasta();
    EXPECT_EQ(fs::path(pasta).filename().string().rfind("zerezi-plano-codex-", 0), 0u);
    EXPECT_EQ(modoDe(pasta) & 0777, 0700);
    EXPECT_EQ(ler(pasta + "/conta/auth.json"),
              R"({"auth_mode":"chatgpt","tokens":{"access_token":"da-outra","id_token":"i","refresh_token":""}})")
        << "CODEX_HOME wins over the home folder";
    EXPECT_TRUE(fs::is_directory(s.trabalho()) && fs::is_empty(s.trabalho()));
    std::vector<std::string> nomes;
    for (const auto& [n, v] : s.ambiente()) nomes.push_back(n);
    EXPECT_FALSE(contem(nomes, "OPENAI_API_KEY") || contem(nomes, "HOME")) << "nothing else of this process";
    EXPECT_EQ(s.ambiente().back(), (std::pair<std::string, std::string>{"CODEX_HOME", pasta + "/conta"}));
  }
  EXPECT_FALSE(fs::exists(pasta)) << "the sign-in copy goes with the session";
  EXPECT_EQ(ler(base_ + "/outra/auth.json"), R"({"tokens":{"access_token":"da-outra","id_token":"i"}})");

  fs::create_directories(base_ + "/a/b/.codex");
  escrever(base_ + "/a/b/.codex/config.toml", "");
  fs::create_directories(base_ + "/a/b/c/d");
  EXPECT_TRUE(ancestralTem(base_ + "/a/b/c/d", ".codex/config.toml"));
  EXPECT_FALSE(ancestralTem(base_ + "/a", ".codex/config.toml"));
}

TEST_F(IsolamentoDoPlano, OExecutavelNativoDoCodexEOSeuPacote) {
  auto cabecalho = [](char classe, char ordem, char maquina) {
    std::string b(64, '\0');
    b[0] = '\x7f', b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = classe, b[5] = ordem, b[18] = maquina;
    return b;
  };
  escrever(base_ + "/x86_64", cabecalho(2, 1, 62), 0755);
  escrever(base_ + "/arm64", cabecalho(2, 1, char(183)), 0755);
  escrever(base_ + "/i386", cabecalho(1, 1, 3), 0755);
  fs::create_symlink(base_ + "/x86_64", base_ + "/elo");
  EXPECT_EQ(resolverBinarioCodex(base_ + "/elo"), fs::canonical(base_ + "/x86_64").string());
  for (const char* n : {"/arm64", "/i386"})
    EXPECT_EQ(recusaDe([&] { resolverBinarioCodex(base_ + n); }),
              "Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.")
        << n;

  const std::string nativo = teste_plano::pacoteCodexFalso(base_, base_ + "/bin", "exit 0\n");
  EXPECT_EQ(resolverBinarioCodex(base_ + "/bin/codex"), fs::canonical(nativo).string())
      << "the launcher leads to the native program under vendor";
  teste_plano::pacoteCodexFalso(base_, base_ + "/bin", "exit 0\n", "0.177.4");
  EXPECT_THROW(resolverBinarioCodex(base_ + "/bin/codex"), std::exception) << "another package version";

  escrever(base_ + "/claude", "#!/bin/sh\necho '2.1.353 (Claude Code)'\n", 0755);
  EXPECT_EQ(recusaDe([&] { base::rodar(validarHostPlanoClaude({}, base_, base_ + "/claude")); }),
            "Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.")
      << "a launcher script is not the audited native program";
}

// gemini is not installable offline here: a stand-in prints its version.
TEST_F(IsolamentoDoPlano, ASessaoDoGeminiEscolheAEntradaDaPessoa) {
  if (fs::exists(fs::symlink_status("/etc/gemini-cli"))) GTEST_SKIP() << "/etc/gemini-cli exists on this computer";
  const std::string recusa = "A autenticação deste cliente não permite uma sessão de Plano isolada.";
  const std::string futuro = std::to_string(g_get_real_time() / 1000 + 3'600'000);
  struct Caso {
    const char* nome;
    const char* ajustes; // the person's settings.json, or none
    bool credenciais;
    const char* chave;
    const char* modelo;
    const char* recusa; // empty: opens
    const char* tipo;
  };
  const Caso casos[] = {
      {"chave", nullptr, false, "gk-1", "gemini-3-zuv-preview", "", "gemini-api-key"},
      {"pessoal vence a chave", R"({"security":{"auth":{"selectedType":"oauth-personal"}}})", true, "gk-1",
       "gemini-2.5-zuv", "", "oauth-personal"},
      {"pessoal com modelo trocável", nullptr, true, nullptr, "gemini-3-zuv-preview",
       "Este modelo pode ser trocado pelo cliente oficial. Escolha outro ID para usar o Plano.", ""},
      {"security em texto", R"({"security":"x"})", false, "gk-1", "gemini-2.5-zuv", recusa.c_str(), ""},
      {"tipo desconhecido", R"({"security":{"auth":{"selectedType":"vertex-ai"}}})", false, "gk-1", "gemini-2.5-zuv",
       recusa.c_str(), ""},
      {"chave escolhida sem chave", R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})", true, nullptr,
       "gemini-2.5-zuv", recusa.c_str(), ""},
  };
  for (const auto& c : casos) {
    fs::remove_all(base_ + "/.gemini");
    fs::create_directories(base_ + "/.gemini");
    if (c.ajustes) escrever(base_ + "/.gemini/settings.json", c.ajustes);
    if (c.credenciais)
      escrever(base_ + "/.gemini/oauth_creds.json", R"({"access_token":"ya29-pessoal","expiry_date":)" + futuro + "}");
    if (c.chave) setenv("GEMINI_API_KEY", c.chave, 1);
    else unsetenv("GEMINI_API_KEY");
    const auto antes = sessoes("zerezi-plano-gemini-");
    std::optional<IsolamentoPlanoGemini> s;
    const std::string r = recusaDe([&] { s = base::rodar(IsolamentoPlanoGemini::abrir(c.modelo)); });
    EXPECT_EQ(r, c.recusa) << c.nome;
    if (!s) {
      EXPECT_TRUE(nenhumaFicou("zerezi-plano-gemini-", antes)) << c.nome;
      continue;
    }
    std::map<std::string, std::string> amb(s->ambiente().begin(), s->ambiente().end());
    EXPECT_EQ(amb["HOME"], s->perfil()) << c.nome;
    EXPECT_EQ(amb.count("GEMINI_API_KEY"), std::string(c.tipo) == "gemini-api-key" ? 1u : 0u) << c.nome;
    EXPECT_EQ(amb.count("GOOGLE_CLOUD_ACCESS_TOKEN"), std::string(c.tipo) == "oauth-personal" ? 1u : 0u) << c.nome;
    EXPECT_EQ(amb.count("OPENAI_API_KEY"), 0u) << c.nome;
    const json ajustes = json::parse(ler(s->perfil() + "/.gemini/settings.json"));
    EXPECT_EQ(ajustes["security"]["auth"]["selectedType"], c.tipo) << c.nome;

    escrever(base_ + "/gemini", "#!/bin/sh\n[ \"$HOME\" = '" + s->perfil() + "' ] || exit 7\necho 0.65.0\n", 0755);
    EXPECT_EQ(base::rodar(s->prepararExecucao(base_ + "/gemini")).programa, base_ + "/gemini") << c.nome;
    escrever(base_ + "/gemini", "#!/bin/sh\necho 0.66.0\n", 0755);
    EXPECT_EQ(recusaDe([&] { base::rodar(s->prepararExecucao(base_ + "/gemini")); }),
              "Este cliente precisa da versão auditada do Gemini para usar o modo Plano.")
        << c.nome;
    const std::string pasta = s->pasta();
    s.reset();
    EXPECT_FALSE(fs::exists(pasta)) << c.nome;
  }
}

base::Tarefa<std::vector<LlmEvent>> drenarPlano(base::Fluxo<LlmEvent> f) {
  std::vector<LlmEvent> r;
  while (auto e = co_await f.proximo()) r.push_back(std::move(*e));
  co_return r;
}

class TurnoDePlano : public IsolamentoDoPlano {
protected:
  void SetUp() override {
    IsolamentoDoPlano::SetUp();
    for (const auto& c : IsolamentoPlanoCodex::configuracoesDeSistema())
      if (fs::exists(c)) GTEST_SKIP() << c << " exists on this computer";
    repo_ = base_ + "/repo";
    bin_ = base_ + "/bin";
    fs::create_directories(repo_);
    escrever(repo_ + "/a.txt", "alfa\n");
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    teste_plano::entradaCodexFalsa(base_ + "/.codex");
    runtime_oficial::instalarTurnoDoRuntimeOficial();
  }

  // The native program: the audited version, then `corpo` after it saved
  // how it was started.
  void codex(const std::string& corpo, const std::string& versao = "codex-cli 0.177.3") {
    teste_plano::pacoteCodexFalso(base_, bin_,
                                  "if [ \"$1\" = --version ]; then echo '" + versao + "'; exit 0; fi\n"
                                  "printf '%s\\n' \"$@\" > '" + base_ + "/args'\nenv > '" + base_ + "/env'\n"
                                  "pwd > '" + base_ + "/pwd'\ncat > '" + base_ + "/stdin'\n" + corpo);
  }

  ChatOptions opcoesDePlano() {
    ChatOptions o;
    o.modoPlano = true;
    o.modoCodigo = true;
    o.projeto = repo_;
    o.ferramentasEmprestadas = leiturasDoTeste();
    o.ferramentasEmprestadas.push_back({"editar_arquivo", "edita", {}});
    o.executor = [this](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
      lidas_.push_back(p.nome);
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      r.ok = true;
      r.texto = "alfa";
      r.rotulo = "Leu a.txt";
      co_return r;
    };
    return o;
  }

  base::Fluxo<LlmEvent> turno(const std::string& id, ChatOptions o, std::string modelo = "gpt-5") {
    ProviderProfile perfil("oficial-" + id);
    perfil.access = ProviderAccess::contaOficial;
    perfil.runtimeId = id;
    std::vector<OutMessage> m;
    m.emplace_back("user", "planeje a mudança");
    return registry::transportFor(perfil)->chat("", std::move(m), std::move(modelo), std::move(o), perfil);
  }

  std::vector<std::string> linhas(const std::string& arquivo) const {
    std::vector<std::string> r;
    std::ifstream f(base_ + "/" + arquivo);
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
  }

  std::string repo_, bin_;
  std::vector<std::string> lidas_;
};

TEST_F(TurnoDePlano, SoOCodexNesteComputadorPassaDoPortao) {
  codex("exit 0\n");
  for (const char* t : {"claude", "gemini", "copilot"}) escrever(bin_ + "/" + t, "#!/bin/sh\ntouch '" + base_ + "/rodou'\n", 0755);
  const std::string ssh =
      "O Plano deste cliente por SSH ainda não tem uma ponte interna de leitura autenticada. Use uma API ou IA local.";
  struct Caso {
    const char* nome;
    const char* id;
    bool remoto;
    const char* projeto;
    std::string erro;
  };
  const Caso casos[] = {
      {"claude", "claude", false, "repo",
       "O Plano com a assinatura Claude Code ainda não tem isolamento de políticas gerenciadas auditado. Use uma API ou "
       "IA local."},
      {"gemini", "gemini", false, "repo",
       "Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no Zerezi. Escolha "
       "outro provedor para criar o plano; a execução só começa após sua aprovação."},
      {"copilot", "copilot", false, "repo",
       "Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no Zerezi. Escolha "
       "outro provedor para criar o plano; a execução só começa após sua aprovação."},
      {"codex por SSH", "codex", true, "repo", ssh},
      {"pasta que não está aqui", "codex", false, "sumiu", ssh},
      {"código sem projeto", "codex", false, "", "Escolha um projeto antes de usar Code com esta conta."},
  };
  for (const auto& c : casos) {
    ChatOptions o = opcoesDePlano();
    o.projetoRemoto = c.remoto;
    o.projeto = *c.projeto ? base_ + "/" + c.projeto : "";
    const auto eventos = base::rodar(drenarPlano(turno(c.id, o)));
    ASSERT_EQ(eventos.size(), 1u) << c.nome;
    EXPECT_EQ(eventos[0].tipo, "error") << c.nome;
    EXPECT_EQ(eventos[0].erro.value_or(""), c.erro) << c.nome;
  }
  EXPECT_FALSE(fs::exists(base_ + "/rodou") || fs::exists(base_ + "/args")) << "no tool was started";
}

TEST_F(TurnoDePlano, OCodexRodaNaSessaoIsoladaEOPlanoChega) {
  codex(R"(echo '{"type":"item.completed","item":{"type":"agent_message","text":"1. Ler a.txt"}}'
)");
  const auto antes = sessoes("zerezi-plano-codex-");
  const auto eventos = base::rodar(drenarPlano(turno("codex", opcoesDePlano())));
  std::string texto;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") texto += e.texto;
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(texto, "1. Ler a.txt");
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");

  const auto args = linhas("args");
  const std::string repoReal = fs::canonical(repo_).string();
  EXPECT_FALSE(contem(args, "--sandbox") || contem(args, "workspace-write"));
  EXPECT_TRUE(contem(args, "default_permissions=\"zerezi-plano\""));
  EXPECT_TRUE(contem(args, "permissions.zerezi-plano.filesystem={\":minimal\"=\"read\",\"" + repoReal +
                               "\"=\"deny\",\"" +
                               fs::canonical(base_ + "/pacote/node_modules/@openai/codex-linux-x64/vendor/"
                                                     "x86_64-unknown-linux-musl/bin/codex")
                                   .string() +
                               "\"=\"read\"}"))
      << "the project is denied to codex itself";
  const std::string sessao = fs::path(linhas("pwd").at(0)).parent_path().string();
  EXPECT_EQ(fs::path(sessao).filename().string().rfind("zerezi-plano-codex-", 0), 0u) << sessao;
  EXPECT_EQ(args.at(6), sessao + "/trabalho") << "after -C: the session's work folder";
  std::map<std::string, std::string> amb;
  for (const auto& l : linhas("env")) amb[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
  EXPECT_EQ(amb["CODEX_HOME"], sessao + "/conta");
  EXPECT_EQ(amb["ZEREZI_PONTE_MCP_TOKEN"].size(), 64u);
  EXPECT_EQ(amb.count("OPENAI_API_KEY") + amb.count("HOME"), 0u) << "nothing inherited";
  for (const auto& a : args) EXPECT_EQ(a.find(amb["ZEREZI_PONTE_MCP_TOKEN"]), std::string::npos) << "token on the line";
  EXPECT_EQ(ler(base_ + "/stdin").rfind("Projeto para investigar SOMENTE POR LEITURA: \"" + repo_ + "\".", 0), 0u)
      << ler(base_ + "/stdin");
  EXPECT_FALSE(fs::exists(sessao)) << "the session is gone after the turn";
  EXPECT_TRUE(nenhumaFicou("zerezi-plano-codex-", antes));
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

TEST_F(TurnoDePlano, FalhasDoPlanoViramUmSoErro) {
  struct Caso {
    const char* nome;
    std::string corpo;
    std::string versao;
    std::string modelo;
    bool semEntrada;
    std::string erro;
  };
  const Caso casos[] = {
      {"saída 3", "exit 3\n", "codex-cli 0.177.3", "gpt-5", false, "codex encerrou com código 3."},
      {"versão", "exit 0\n", "codex-cli 0.178.0", "gpt-5", false,
       "Não consegui iniciar codex: Este cliente precisa da versão auditada do Codex para usar o modo Plano."},
      {"modelo auto", "exit 0\n", "codex-cli 0.177.3", "auto", false,
       "Não consegui iniciar codex: Escolha um modelo específico antes de iniciar o Plano."},
      {"sem entrada", "exit 0\n", "codex-cli 0.177.3", "gpt-5", true,
       "Não consegui iniciar codex: A autenticação deste cliente não permite uma sessão de Plano isolada."},
  };
  for (const auto& c : casos) {
    codex(c.corpo, c.versao);
    if (c.semEntrada) fs::remove(base_ + "/.codex/auth.json");
    const auto antes = sessoes("zerezi-plano-codex-");
    const auto eventos = base::rodar(drenarPlano(turno("codex", opcoesDePlano(), c.modelo)));
    ASSERT_EQ(eventos.size(), 1u) << c.nome;
    EXPECT_EQ(eventos[0].erro.value_or(""), c.erro) << c.nome;
    EXPECT_TRUE(nenhumaFicou("zerezi-plano-codex-", antes)) << c.nome;
  }
  teste_plano::entradaCodexFalsa(base_ + "/.codex");
  // Outside code mode without a project the plan runs in a folder of its own.
  codex("exit 0\n");
  ChatOptions o = opcoesDePlano();
  o.modoCodigo = false;
  o.projeto.clear();
  const auto eventos = base::rodar(drenarPlano(turno("codex", o)));
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");
  std::string pasta;
  for (const auto& a : linhas("args"))
    if (a.find("=\"deny\"") != std::string::npos) pasta = a.substr(a.find(",\"") + 2, a.find("\"=\"deny") - a.find(",\"") - 2);
  EXPECT_NE(pasta.find("zerezi-runtime-chat-"), std::string::npos) << pasta;
  EXPECT_FALSE(pasta.empty() || fs::exists(pasta));
}

TEST_F(TurnoDePlano, UmaLeituraPelaPonteApareceAntesDoTextoSeguinte) {
  if (!fs::exists("/usr/bin/curl")) GTEST_SKIP() << "curl is needed to call the bridge";
  codex(R"(for a in "$@"; do case "$a" in mcp_servers.zerezi_plano.url=*) u=${a#*=}; u=${u#\"}; u=${u%\"};; esac; done
echo '{"type":"item.completed","item":{"type":"agent_message","text":"Lendo."}}'
for f in ler_arquivo escrever_arquivo; do
/usr/bin/curl -s -o /dev/null -H "Authorization: Bearer $ZEREZI_PONTE_MCP_TOKEN" -H 'Content-Type: application/json' \
  -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"'$f'","arguments":{"caminho":"a.txt"}}}' "$u"
done
echo '{"type":"item.completed","item":{"type":"agent_message","text":"Plano pronto."}}'
)");
  const auto eventos = base::rodar(drenarPlano(turno("codex", opcoesDePlano())));
  std::vector<std::string> ordem;
  for (const auto& e : eventos) {
    if (e.resposta) ordem.push_back("acao:" + e.resposta->nome);
    else if (e.tipo == "delta") ordem.push_back("texto:" + e.texto);
    else ordem.push_back(e.tipo);
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"texto:Lendo.", "acao:mcp__zerezi_plano__ler_arquivo", "texto:Plano pronto.",
                                             "done"}));
  EXPECT_EQ(lidas_, std::vector<std::string>{"ler_arquivo"}) << "only the read tools are lent";
}

TEST_F(TurnoDePlano, PararOPlanoEncerraOCodexEApagaASessao) {
  codex(R"(echo $$ > ')" + base_ + R"(/pid'
echo '{"type":"item.completed","item":{"type":"agent_message","text":"pensando"}}'
exec sleep 300
)");
  std::optional<base::Fluxo<LlmEvent>> f(turno("codex", opcoesDePlano()));
  auto primeiro = base::rodar([&]() -> base::Tarefa<std::optional<LlmEvent>> { co_return co_await f->proximo(); }());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->texto, "pensando");
  const std::string sessao = fs::path(linhas("pwd").at(0)).parent_path().string();
  const int pid = std::stoi(ler(base_ + "/pid"));
  ASSERT_TRUE(fs::exists(sessao));
  f.reset(); // the person stopped the turn
  EXPECT_TRUE(teste::esperarAte([&] { return !GrupoRuntimePosix::grupoVivo(pid); }, std::chrono::seconds(20)));
  EXPECT_FALSE(fs::exists(sessao));
}

} // namespace
} // namespace zerezi

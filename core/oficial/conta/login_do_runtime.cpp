#include <glib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/instalacao_do_runtime.hpp"
#include "core/oficial/processo/app_server_codex.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "core/oficial/processo/processo_do_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/proximo_com_limite.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The one codex sign-in kept alive while the person finishes it in the browser.
struct LoginCodexDoRuntime {
  std::unique_ptr<GrupoRuntimePosix> grupo;
  std::unique_ptr<base::EscopoDeTarefas> ouvinte;
  guint temporizador = 0;
  guint fimAdiado = 0;
  std::map<int, json> respostas;
  bool saidaFechou = false;
};

LoginCodexDoRuntime& loginCodexDoRuntime() {
  static LoginCodexDoRuntime l;
  return l;
}

// Reads the app-server's lines: the first reply of each id, and the
// notification that the sign-in ended, which ends the pending sign-in.
base::Tarefa<void> ouvirLoginCodex(GrupoRuntimePosix* g) {
  auto& l = loginCodexDoRuntime();
  for (;;) {
    auto ler = g->proximaLinha();
    std::optional<std::string> linha = co_await std::move(ler);
    if (!linha) break;
    json j = json::parse(*linha, nullptr, false);
    if (!j.is_object()) continue;
    if (auto id = j.find("id"); id != j.end() && id->is_number_integer()) {
      const int n = id->get<int>();
      if ((n == 1 || n == 2) && !l.respostas.contains(n)) l.respostas.emplace(n, std::move(j));
      continue;
    }
    if (auto m = j.find("method"); m != j.end() && m->is_string() && *m == "account/login/completed") {
      // Not from inside this listener, which the end destroys.
      if (!l.fimAdiado)
        l.fimAdiado = g_idle_add(
            +[](gpointer) -> gboolean {
              loginCodexDoRuntime().fimAdiado = 0;
              RuntimeOficial::encerrarLoginCodex();
              return G_SOURCE_REMOVE;
            },
            nullptr);
      co_return;
    }
  }
  l.saidaFechou = true;
}

// The reply with `id`, or a failure once the output closed or `limite` passed.
base::Tarefa<json> respostaDoLoginCodex(int id, std::chrono::milliseconds limite) {
  auto& l = loginCodexDoRuntime();
  const auto ate = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (auto it = l.respostas.find(id); it != l.respostas.end()) co_return it->second;
    if (l.saidaFechou) throw std::runtime_error("O cliente Codex encerrou antes de abrir o OAuth.");
    if (!l.grupo) throw std::runtime_error("O login do Codex foi encerrado.");
    if (std::chrono::steady_clock::now() >= ate)
      throw std::runtime_error("O cliente Codex não respondeu em " +
                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limite).count()) +
                               " s.");
    co_await base::esperar(10ms);
  }
}

bool urlHttpsDoLogin(const std::string& url) {
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!uri) {
    if (erro) g_error_free(erro);
    return false;
  }
  const bool ok = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) &&
                  *g_uri_get_host(uri) != '\0';
  g_uri_unref(uri);
  return ok;
}

// Runs a background sign-in to its end, at most 15 minutes; its output and
// outcome are the tool's business (the state is read again afterwards).
base::Tarefa<void> loginEmSegundoPlano(std::vector<std::string> argumentos,
                                      std::vector<std::pair<std::string, std::string>> ambiente) {
  try {
    auto processo = runtime_oficial::rodarComandoDoRuntime(std::move(argumentos), 900s, std::move(ambiente));
    co_await std::move(processo);
  } catch (const std::exception&) {
  }
}

std::string mensagemDoLoginNoTerminal(const std::string& id) {
  if (id == "gemini")
    return t("O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar.");
  if (id == "qwen-zai")
    return t("O Qwen Code foi aberto neste perfil Z.ai. Digite /auth, escolha Third-party Providers e Z.AI; ao "
             "concluir, volte e toque em Testar.");
  if (id == "qwen-deepseek")
    return t("O Qwen Code foi aberto neste perfil DeepSeek. Digite /auth, escolha Third-party Providers e DeepSeek; "
             "ao concluir, volte e toque em Testar.");
  return t("O Qwen Code foi aberto. Digite /auth e escolha Alibaba ModelStudio e o seu plano; ao concluir, volte e "
           "toque em Testar.");
}

} // namespace

InvocacaoDeLogin RuntimeOficial::invocacaoDeLogin(std::string_view id) {
  if (id == "claude") return {{"auth", "login"}, "claude", false};
  if (id == "copilot") return {{"login", "--web-flow"}, "copilot", false};
  if (id == "muse") return {{"login"}, "muse", false};
  if (id == "gemini") return {{}, "gemini", true};
  if (runtime_oficial::runtimeQwen(id)) return {{}, "qwen", true};
  throw std::runtime_error("Runtime oficial desconhecido: " + std::string(id));
}

std::vector<std::string> RuntimeOficial::invocacaoDeLogout(std::string_view id) {
  if (id == "codex") return {"logout"};
  if (id == "claude" || id == "copilot") return {"auth", "logout"};
  if (id == "muse") return {"logout"};
  throw std::runtime_error("Runtime sem logout direto: " + std::string(id));
}

void RuntimeOficial::abrirClienteInterativo(const std::string& executavel, const std::vector<std::string>& argumentos,
                                            const std::vector<std::pair<std::string, std::string>>& ambiente) {
  std::string terminal;
  std::string nome;
  for (const char* candidato : {"x-terminal-emulator", "gnome-terminal", "konsole"}) {
    if (gchar* achado = g_find_program_in_path(candidato)) {
      terminal = achado;
      nome = candidato;
      g_free(achado);
      break;
    }
  }
  if (terminal.empty()) throw std::runtime_error(t("Nenhum terminal gráfico foi encontrado para abrir o cliente oficial."));
  std::vector<std::string> linha{terminal, nome == "gnome-terminal" ? "--" : "-e", executavel};
  linha.insert(linha.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (auto& a : linha) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar** envp = g_get_environ();
  for (const auto& [chave, valor] : ambiente) envp = g_environ_setenv(envp, chave.c_str(), valor.c_str(), TRUE);
  GError* erro = nullptr;
  // Detached: the person closes it; its output is not ours.
  const gboolean ok =
      g_spawn_async(nullptr, argv.data(), envp,
                    static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                             G_SPAWN_STDIN_FROM_DEV_NULL),
                    nullptr, nullptr, nullptr, &erro);
  g_strfreev(envp);
  if (!ok) {
    std::string m = erro ? erro->message : terminal;
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
}

bool RuntimeOficial::loginCodexPendente() { return static_cast<bool>(loginCodexDoRuntime().grupo); }

void RuntimeOficial::encerrarLoginCodex() {
  auto& l = loginCodexDoRuntime();
  if (l.temporizador) g_source_remove(l.temporizador);
  l.temporizador = 0;
  if (l.fimAdiado) g_source_remove(l.fimAdiado);
  l.fimAdiado = 0;
  l.ouvinte.reset();
  // The group's end kills the app-server and whatever it started.
  l.grupo.reset();
  l.respostas.clear();
  l.saidaFechou = false;
}

base::Tarefa<InicioLoginOficial> RuntimeOficial::iniciarLoginCodex(std::string executavel) {
  encerrarLoginCodex();
  auto& l = loginCodexDoRuntime();
  try {
    GrupoRuntimePosix::Inicio i;
    i.programa = executavel;
    i.argumentos = {"app-server"};
    i.entradaAberta = true;
    l.grupo = GrupoRuntimePosix::iniciar(i);
    l.ouvinte = std::make_unique<base::EscopoDeTarefas>();
    l.ouvinte->disparar(ouvirLoginCodex(l.grupo.get()), "login do Codex");
    auto ola = l.grupo->escrever(runtime_oficial::linhaDoAppServerCodex(
        "initialize", 1, {{"clientInfo", {{"name", "zerezi"}, {"title", "Zerezi"}, {"version", "1"}}}}));
    co_await std::move(ola);
    auto aperto = respostaDoLoginCodex(1, 8s);
    co_await std::move(aperto);
    auto pronto = l.grupo->escrever(runtime_oficial::linhaDoAppServerCodex("initialized", std::nullopt, json::object()));
    co_await std::move(pronto);
    auto pedido = l.grupo->escrever(runtime_oficial::linhaDoAppServerCodex(
        "account/login/start", 2, {{"type", "chatgpt"}, {"useHostedLoginSuccessPage", true}}));
    co_await std::move(pedido);
    auto leitura = respostaDoLoginCodex(2, 12s);
    const json r = co_await std::move(leitura);
    if (auto e = r.find("error"); e != r.end() && !e->is_null())
      throw std::runtime_error(e->is_string() ? e->get<std::string>() : e->dump());
    auto res = r.find("result");
    if (res == r.end() || !res->is_object()) throw std::runtime_error("O Codex não devolveu uma URL de autenticação.");
    std::string url;
    if (auto u = res->find("authUrl"); u != res->end() && u->is_string()) url = u->get<std::string>();
    if (!urlHttpsDoLogin(url)) throw std::runtime_error("O Codex devolveu uma URL OAuth inválida.");
    l.temporizador = g_timeout_add_seconds(
        900,
        +[](gpointer) -> gboolean {
          loginCodexDoRuntime().temporizador = 0;
          RuntimeOficial::encerrarLoginCodex();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    InicioLoginOficial inicio;
    inicio.mensagem = "Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar.";
    inicio.url = url;
    co_return inicio;
  } catch (...) {
    encerrarLoginCodex();
    throw;
  }
}

base::Tarefa<InicioLoginOficial> RuntimeOficial::iniciarLogin(std::string id) {
  auto leitura = estado(id);
  const EstadoRuntimeOficial e = co_await std::move(leitura);
  if (!e.instalado) throw std::runtime_error(e.mensagem);
  InicioLoginOficial inicio;
  if (e.exigeLogin && e.conectado) {
    inicio.jaConectado = true;
    inicio.mensagem = "Conta já conectada no cliente oficial. " + e.mensagem;
    co_return inicio;
  }
  const auto achado = runtime_oficial::executavel(id);
  if (id == "codex") {
    if (!achado) throw std::runtime_error(e.mensagem);
    auto codex = iniciarLoginCodex(*achado);
    co_return co_await std::move(codex);
  }
  const InvocacaoDeLogin login = invocacaoDeLogin(id);
  const std::string exe = achado ? *achado : login.executavelPadrao;
  if (login.emTerminal) {
    abrirClienteInterativo(exe, login.argumentos, runtime_oficial::prepararAmbiente(id));
    inicio.mensagem = mensagemDoLoginNoTerminal(id);
    co_return inicio;
  }
  std::vector<std::string> comando{exe};
  comando.insert(comando.end(), login.argumentos.begin(), login.argumentos.end());
  base::disparar(loginEmSegundoPlano(std::move(comando), runtime_oficial::prepararAmbiente(id)),
                 "login do cliente oficial");
  inicio.mensagem = "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar.";
  co_return inicio;
}

base::Tarefa<ResultadoLogoutRuntime> RuntimeOficial::desconectar(std::string id) {
  ResultadoLogoutRuntime r;
  if (runtime_oficial::runtimeQwen(id)) {
    // Each qwen profile keeps its sign-in in its own folders.
    for (const auto& [chave, pasta] : runtime_oficial::ambienteDoRuntime(id)) {
      std::error_code erro;
      if (chave == "QWEN_HOME" || chave == "QWEN_RUNTIME_DIR") std::filesystem::remove_all(pasta, erro);
    }
    r.desconectado = true;
    r.mensagem = "Conta desconectada deste perfil do Qwen Code no Zerezi.";
    co_return r;
  }
  const auto exe = runtime_oficial::executavel(id);
  if (!exe) throw std::runtime_error("Cliente oficial " + id + " não encontrado.");
  if (id == "gemini") {
    abrirClienteInterativo(*exe, {});
    r.mensagem = "O Gemini oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Zerezi.";
    co_return r;
  }
  if (id == "codex") encerrarLoginCodex();
  std::vector<std::string> comando{*exe};
  for (auto& a : invocacaoDeLogout(id)) comando.push_back(std::move(a));
  auto processo = runtime_oficial::rodarComandoDoRuntime(std::move(comando), 30s, runtime_oficial::prepararAmbiente(id));
  const auto saida = co_await std::move(processo);
  if (saida.status != 0) {
    const std::string linha = linhaSeguraDaInstalacao(base::utf8Leniente(saida.erros + saida.saida));
    throw std::runtime_error(!linha.empty() ? linha
                                            : "O cliente oficial recusou a desconexão (código " +
                                                  std::to_string(saida.status) + ").");
  }
  r.desconectado = true;
  r.mensagem = "Conta desconectada do cliente oficial neste computador.";
  co_return r;
}

base::Tarefa<void> RuntimeOficial::validarConta(ProviderProfile perfil) {
  std::vector<OutMessage> mensagens;
  mensagens.emplace_back("user", "Responda somente com a palavra OK. Esta é uma verificação de conexão.");
  ChatOptions opcoes;
  opcoes.thinking = "auto";
  opcoes.webMode = "auto";
  opcoes.interno = true;
  auto transporte = registry::transportFor(perfil);
  const std::string modelo = perfil.model;
  base::Fluxo<LlmEvent> fluxo = transporte->chat("", std::move(mensagens), modelo, std::move(opcoes), std::move(perfil));
  bool respondeu = false;
  for (;;) {
    auto proximo = proximoComLimite(fluxo, 45s);
    std::optional<LlmEvent> e = co_await std::move(proximo);
    if (!e) break;
    if (e->tipo == "error") {
      const std::string texto = e->erro && !e->erro->empty() ? *e->erro : (e->texto.empty() ? "erro" : e->texto);
      throw LlmException(texto);
    }
    if (e->tipo == "delta" && !base::aparar(e->texto).empty()) respondeu = true;
  }
  if (!respondeu)
    throw LlmException(t("O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite."));
}

} // namespace zerezi

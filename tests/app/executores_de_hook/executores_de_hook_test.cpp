// The hook executors against real things: an HTTPS server on loopback whose
// certificate a CA made for the test signs, the real background-task runner
// with its shell, the permission gate, the local log, and the event bus.
#include <gtest/gtest.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/tarefas/executores_de_hook.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/governanca/fixture.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace zerezi {
namespace {

std::string lerArquivo(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool rodarComando(const std::string& c) { return std::system((c + " >/dev/null 2>&1").c_str()) == 0; }

// A loopback HTTPS server with a certificate for 127.0.0.1 signed by `ca`
// (made in `pasta`), recording what reaches it.
class ServidorDeHooks {
public:
  struct Recebido {
    std::string caminho, corpo, tipo;
  };

  ServidorDeHooks(const std::string& pasta, const std::string& ca) {
    const std::string chave = pasta + "/srv-" + ca + ".key", pedidoCsr = pasta + "/srv-" + ca + ".csr",
                      cert = pasta + "/srv-" + ca + ".pem", ext = pasta + "/ext.cnf";
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\n";
    const std::string caPem = pasta + "/" + ca + ".pem", caKey = pasta + "/" + ca + ".key";
    if (!rodarComando("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + chave +
                      " -out " + pedidoCsr + " -subj /CN=127.0.0.1") ||
        !rodarComando("openssl x509 -req -in " + pedidoCsr + " -CA " + caPem + " -CAkey " + caKey +
                      " -CAcreateserial -out " + cert + " -days 1 -extfile " + ext))
      return;
    GError* erro = nullptr;
    GTlsCertificate* certificado = g_tls_certificate_new_from_files(cert.c_str(), chave.c_str(), &erro);
    if (!certificado) {
      g_clear_error(&erro);
      return;
    }
    servidor_ = soup_server_new("tls-certificate", certificado, nullptr);
    g_object_unref(certificado);
    soup_server_add_handler(servidor_, nullptr, &ServidorDeHooks::atender, this, nullptr);
    g_signal_connect(servidor_, "request-aborted", G_CALLBACK(&ServidorDeHooks::aoPerder), this);
    if (!soup_server_listen_local(servidor_, 0,
                                  SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                  &erro)) {
      g_clear_error(&erro);
      return;
    }
    GSList* uris = soup_server_get_uris(servidor_);
    porta_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorDeHooks() {
    if (!servidor_) return;
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  bool pronto() const { return porta_ > 0; }
  std::string base() const { return "127.0.0.1:" + std::to_string(porta_); }

  // Answers the requests held at /mudo now; a client still there gets the answer.
  void responderCaladas() {
    for (SoupServerMessage* m : caladas_) {
      soup_server_message_set_status(m, 204, nullptr);
      soup_server_message_unpause(m);
    }
    caladas_.clear();
  }

  std::vector<Recebido> recebidos;
  // Requests to /mudo stay unanswered until responderCaladas; `perdidas`
  // counts answers that found no client to take them.
  int caladas = 0, perdidas = 0;

private:
  static void aoPerder(SoupServer*, SoupServerMessage*, gpointer d) { ++static_cast<ServidorDeHooks*>(d)->perdidas; }
  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* self = static_cast<ServidorDeHooks*>(d);
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    const char* tipo = soup_message_headers_get_content_type(soup_server_message_get_request_headers(msg), nullptr);
    self->recebidos.push_back({caminho, std::string(corpo->data ? corpo->data : "", corpo->length), tipo ? tipo : ""});
    const std::string c = caminho;
    if (c == "/mudo") {
      ++self->caladas;
      self->caladas_.push_back(msg);
      soup_server_message_pause(msg);
      return;
    }
    if (c == "/muda") {
      soup_server_message_set_redirect(msg, 302, "/segundo");
      return;
    }
    soup_server_message_set_status(msg, c == "/erro" ? 500 : 204, nullptr);
  }

  SoupServer* servidor_ = nullptr;
  int porta_ = 0;
  std::vector<SoupServerMessage*> caladas_;
};

class ExecutoresDeHook : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* d = g_dir_make_tmp("hooks-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    xdgAntes = g_getenv("XDG_DATA_HOME") ? g_getenv("XDG_DATA_HOME") : "";
    g_setenv("XDG_DATA_HOME", (pasta + "/dados").c_str(), TRUE);
    Tarefas::instance().definirRaizParaTestes(pasta);
    Tarefas::instance().intervaloDoMonitor = 50ms;
    for (const char* ca : {"ca", "outra-ca"})
      ASSERT_TRUE(rodarComando("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                               pasta + "/" + ca + ".key -out " + pasta + "/" + ca + ".pem -days 1 -subj /CN=" + ca));
    servidor = std::make_unique<ServidorDeHooks>(pasta, "ca");
    estranho = std::make_unique<ServidorDeHooks>(pasta, "outra-ca");
    ASSERT_TRUE(servidor->pronto() && estranho->pronto());
    // The client trusts the test's CA only, as it trusts the system's in use.
    fabricaAntes = transporte::clienteHttp();
    transporte::clienteHttp() = [ca = pasta + "/ca.pem"] {
      SoupSession* s = soup_session_new();
      GTlsDatabase* confianca = g_tls_file_database_new(ca.c_str(), nullptr);
      soup_session_set_tls_database(s, confianca);
      g_object_unref(confianca);
      return s;
    };
    limiteAntes = EventosZerezi::instance().limiteDoHook;
    HistoricoDosHooks::instance().esquecer();
  }
  void TearDown() override {
    EventosZerezi::instance().limiteDoHook = limiteAntes;
    transporte::clienteHttp() = fabricaAntes;
    servidor.reset();
    estranho.reset();
    ComPermissoes::TearDown();
    // A task still watched at exit would outlive the singletons its watch uses.
    base::rodar(Tarefas::instance().pararTudo());
    base::rodar(Tarefas::instance()._persistir());
    if (xdgAntes.empty()) g_unsetenv("XDG_DATA_HOME");
    else g_setenv("XDG_DATA_HOME", xdgAntes.c_str(), TRUE);
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  static HookZerezi hook(TipoAcaoHookZerezi acao, std::map<std::string, std::string> configuracao,
                         std::string id = "h1") {
    return HookZerezi{.id = std::move(id),
                      .eventos = {TipoEventoZerezi::tarefaConcluida},
                      .acao = acao,
                      .configuracao = std::move(configuracao),
                      .habilitado = true};
  }
  static EventoZerezi evento() {
    return EventoZerezi(TipoEventoZerezi::tarefaConcluida, "c-hook",
                        {{"ferramenta", "build"}, {"nota", "minha senha=hunter22"}, {"ok", true}}, "p1", "t9");
  }
  // The executor's failure text, "" when it succeeded.
  static std::string correr(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  std::string https(const std::string& caminho) const { return "https://" + servidor->base() + caminho; }
  // The hook lines written to the local log so far.
  std::vector<nlohmann::json> linhasDoLog() const {
    base::rodar(LogLocal::instance().esvaziar());
    std::vector<nlohmann::json> r;
    std::istringstream texto(lerArquivo(plataforma::pastaDeSuporteDoAplicativo() + "/logs/zerezi.jsonl"));
    for (std::string linha; std::getline(texto, linha);) {
      auto j = nlohmann::json::parse(linha, nullptr, false);
      if (j.is_object() && j.dump().find("hook_executado") != std::string::npos) r.push_back(std::move(j));
    }
    return r;
  }
  static fs::path pastaDaTarefa(const std::string& raiz, const std::string& id) { return fs::path(raiz) / "tasks" / id; }
  static void ateTerminar(const std::string& id) {
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          const Tarefa* t = Tarefas::instance().porId(id);
          return !t || (t->estado != EstadoTarefa::rodando && t->estado != EstadoTarefa::pausada);
        },
        10s));
  }

  std::string pasta, xdgAntes;
  std::unique_ptr<ServidorDeHooks> servidor, estranho;
  transporte::FabricaDeClientes fabricaAntes;
  std::chrono::milliseconds limiteAntes{};
};

TEST_F(ExecutoresDeHook, ThePostCarriesTheEventWithItsSecretsRedacted) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  const EventoZerezi e = evento();
  ASSERT_EQ(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", "  HTTPS://" + servidor->base() + "/ok "}}), e)),
            "");
  ASSERT_EQ(servidor->recebidos.size(), 1u);
  EXPECT_EQ(servidor->recebidos[0].caminho, "/ok");
  EXPECT_EQ(servidor->recebidos[0].tipo, "application/json");
  const auto corpo = nlohmann::ordered_json::parse(servidor->recebidos[0].corpo);
  const nlohmann::ordered_json esperado = {
      {"tipo", "tarefaConcluida"},
      {"conversa_id", "c-hook"},
      {"tarefa_id", "t9"},
      {"projeto_id", "p1"},
      {"quando", e.toJson()["quando"]},
      {"dados",
       {{"ferramenta", "build"},
        {"nota", std::string("minha senha=") + RedatorDeSegredos::kMarcador},
        {"ok", true}}}};
  EXPECT_EQ(corpo.dump(), esperado.dump());
  EXPECT_EQ(servidor->recebidos[0].corpo.find("hunter22"), std::string::npos);
}

TEST_F(ExecutoresDeHook, EachUnsafeOrFailedPostFails) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  EventosZerezi::instance().limiteDoHook = 800ms;
  struct Caso {
    std::string nome, url, falha;
    std::size_t chegam; // requests the trusted server sees
  } casos[] = {
      {"plain http", "http://" + servidor->base() + "/ok", "Hook de HTTP exige uma URL https.", 0},
      {"no address", "não é endereço", "Hook de HTTP exige uma URL https.", 0},
      {"credentials", "https://ana:segredo@" + servidor->base() + "/ok", "A URL do hook não pode levar usuário e senha.",
       0},
      {"another CA", "https://" + estranho->base() + "/ok", "Falha de TLS ao conectar. Certificado inválido não é aceito.",
       0},
      {"redirect", https("/muda"), "HTTP 302", 1},
      {"server error", https("/erro"), "HTTP 500", 1},
      {"silent server", https("/mudo"), "O hook passou do tempo limite.", 1},
  };
  for (const auto& c : casos) {
    servidor->recebidos.clear();
    estranho->recebidos.clear();
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_EQ(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", c.url}}), evento())), c.falha) << c.nome;
    EXPECT_LT(std::chrono::steady_clock::now() - antes, 3s) << c.nome;
    // A redirect is an answer: nothing goes to the address it names.
    EXPECT_EQ(servidor->recebidos.size(), c.chegam) << c.nome;
    EXPECT_TRUE(estranho->recebidos.empty()) << c.nome;
  }
  // The request the limit ended is gone, not left waiting on the server:
  // the late answer finds nobody.
  EXPECT_EQ(servidor->caladas, 1);
  servidor->responderCaladas();
  EXPECT_TRUE(teste::esperarAte([&] { return servidor->perdidas == 1; }, 5s));
}

TEST_F(ExecutoresDeHook, TheNetworkPermissionIsAskedForTheHostAndARefusalSendsNothing) {
  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {false};
  EXPECT_NE(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", https("/ok")}}, "aviso.build"), evento())),
            "");
  ASSERT_TRUE(teste::esperarAte([&] { return !HistoricoDosHooks::instance().de("aviso.build").front().aguardando; }));
  EXPECT_TRUE(servidor->recebidos.empty());
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].capacidade, Capacidade::redeExterna);
  EXPECT_NE(pedidos[0].texto.find("hook aviso.build -> 127.0.0.1"), std::string::npos) << pedidos[0].texto;
}

TEST_F(ExecutoresDeHook, TheLogKeepsEachOutcomeWithoutQueryValuesOrCredentials) {
  struct Caso {
    std::string url, registro;
  } casos[] = {
      {"https://ana:segredo@x.com:8443/a/b?token=abc&x=1#frag", "https://***@x.com:8443/a/b?token=***&x=***#***"},
      {" https://x.com/gancho?sozinho ", "https://x.com/gancho?sozinho=***"},
      {"https://x.com/", "https://x.com/"},
      {"https://[::1]:9/p?a=1", "https://[::1]:9/p?a=***"},
      {"não é endereço", "[endereço inválido]"},
  };
  for (const auto& c : casos) EXPECT_EQ(enderecoDoHookMascarado(c.url), c.registro) << c.url;

  base::rodar(p().aplicar(Politica::acessoCompleto));
  correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", https("/ok?chave=segredo-da-url")}}), evento()));
  correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", "https://eu:senha-da-url@" + servidor->base() + "/ok"}},
                               "h2"),
                          evento()));
  const auto linhas = linhasDoLog();
  ASSERT_EQ(linhas.size(), 2u);
  const std::string tudo = linhas[0].dump() + linhas[1].dump();
  EXPECT_EQ(tudo.find("segredo-da-url"), std::string::npos);
  EXPECT_EQ(tudo.find("senha-da-url"), std::string::npos);
  EXPECT_NE(tudo.find("chave=***"), std::string::npos) << tudo;
  EXPECT_NE(tudo.find("***@127.0.0.1"), std::string::npos) << tudo;
  for (const char* campo : {"\"h1\"", "\"h2\"", "\"http\"", "\"tarefaConcluida\""})
    EXPECT_NE(tudo.find(campo), std::string::npos) << campo;
  EXPECT_NE(tudo.find("A URL do hook não pode levar usuário e senha."), std::string::npos) << tudo;
}

TEST_F(ExecutoresDeHook, AShellHookRunsTheCommandAsWrittenInTheEventsConversation) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  const auto antes = Tarefas::instance().lista.size();
  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "  "}}), evento())), "");
  EXPECT_EQ(Tarefas::instance().lista.size(), antes);

  const std::string comando = R"(X=valor; echo "a $X" '$X' $(printf sub) `printf crase`; exit 3)";
  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", comando}}), evento())),
            "O comando do hook saiu com o código 3.");
  ASSERT_EQ(Tarefas::instance().lista.size(), antes + 1);
  const Tarefa t = Tarefas::instance().lista.back();
  EXPECT_EQ(t.titulo, "Hook h1");
  EXPECT_EQ(t.conversaId, "c-hook");
  EXPECT_EQ(t.comando, comando);
  ateTerminar(t.id);
  const fs::path arquivos = pastaDaTarefa(pasta, t.id);
  EXPECT_EQ(lerArquivo(arquivos / "command.sh"), comando);
  EXPECT_EQ(lerArquivo(arquivos / "output.log"), "a valor $X sub crase\n");
  EXPECT_EQ(std::atoi(lerArquivo(arquivos / "exit.code").c_str()), 3);
}

TEST_F(ExecutoresDeHook, AShellHookRunsOnceAtATimeAndTheGateCanRefuseIt) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  const HookZerezi h = hook(TipoAcaoHookZerezi::shell, {{"comando", "sleep 30"}});
  const std::string ocupado = "Hook ainda em execução: h1.";
  // A stop may be seen first as the signal it sends; either way the run failed.
  const auto parado = [](const std::string& falha) {
    // A stop that meets the command's own end reads as interrupted.
    return falha == "O comando do hook foi parado." ||
           falha == "O comando do hook foi interrompido antes de terminar." ||
           falha.rfind("O comando do hook foi encerrado pelo sinal", 0) == 0;
  };
  // The runs wait for their command, so they go on in the background here.
  std::vector<std::string> falhas;
  base::EscopoDeTarefas escopo;
  const auto disparar = [&] {
    escopo.disparar([](HookZerezi h, std::vector<std::string>& falhas) -> base::Tarefa<void> {
      try {
        auto t = executarHookDeShell(h, evento());
        co_await std::move(t);
        falhas.push_back("");
      } catch (const std::exception& e) {
        falhas.push_back(e.what());
      }
    }(h, falhas), "hook");
  };
  // Two events at once: the second finds the first still starting.
  disparar();
  disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return !falhas.empty() && Tarefas::instance().lista.size() == 1u; }, 10s));
  EXPECT_EQ(falhas, std::vector<std::string>{ocupado});
  const std::string primeira = Tarefas::instance().lista.back().id;
  // While it runs, another event starts nothing; another hook still runs.
  EXPECT_EQ(correr(executarHookDeShell(h, evento())), ocupado);
  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "true"}}, "h2"), evento())), "");
  EXPECT_EQ(Tarefas::instance().lista.size(), 2u);
  // Once it stopped, its run ends as stopped and the hook runs again.
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(primeira)));
  ASSERT_TRUE(teste::esperarAte([&] { return falhas.size() == 2u; }, 10s));
  EXPECT_TRUE(parado(falhas.back())) << falhas.back();
  disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return Tarefas::instance().lista.size() == 3u; }, 10s));
  EXPECT_TRUE(base::rodar(Tarefas::instance().parar(Tarefas::instance().lista.back().id)));
  ASSERT_TRUE(teste::esperarAte([&] { return falhas.size() == 3u; }, 10s));
  EXPECT_TRUE(parado(falhas.back())) << falhas.back();

  // The gate asks as for the AI's own command, and a refusal starts nothing
  // and leaves the hook free.
  base::rodar(p().aplicar(Politica::solicitar));
  // The question is put apart from the event's wait, which fails at once as waiting.
  respostas = {false};
  pedidos.clear();
  const HookZerezi outro = hook(TipoAcaoHookZerezi::shell, {{"comando", "touch " + pasta + "/feito"}}, "h3");
  const std::string aguardando =
      "Aguardando sua resposta ao pedido de «Terminal deste computador»; o hook roda assim que você permitir.";
  EXPECT_EQ(correr(executarHookDeShell(outro, evento())), aguardando);
  ASSERT_TRUE(teste::esperarAte([&] { return HistoricoDosHooks::instance().de("h3").size() == 2u; }));
  EXPECT_EQ(Tarefas::instance().lista.size(), 3u);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(pedidos[0].texto.find("touch " + pasta + "/feito"), std::string::npos) << pedidos[0].texto;
  respostas = {true};
  EXPECT_EQ(correr(executarHookDeShell(outro, evento())), aguardando);
  ASSERT_TRUE(teste::esperarAte([&] { return HistoricoDosHooks::instance().de("h3").front().ok; }, 10s));
  EXPECT_EQ(Tarefas::instance().lista.size(), 4u);
  EXPECT_TRUE(fs::exists(pasta + "/feito"));
}

// Out of the box the terminal is blocked: the run says so, in the person's
// words, in its result, the log and the hook's history, and starts nothing.
TEST_F(ExecutoresDeHook, ABlockedTerminalIsSaidAsSuchWhereThePersonLooks) {
  ASSERT_EQ(p().de(Capacidade::terminalLocal), Permissao::negar);
  const auto antes = Tarefas::instance().lista.size();
  const std::string causa = "«Terminal deste computador» está bloqueado nas permissões, então o hook não rodou. "
                            "Para ele rodar, deixe essa permissão em «Perguntar sempre» ou «Liberado» em Ajustes › "
                            "Permissões.";
  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "true"}}, "bloqueado"), evento())),
            causa);
  EXPECT_EQ(Tarefas::instance().lista.size(), antes);
  EXPECT_TRUE(pedidos.empty()) << "a blocked gate asks nobody";
  const auto historico = HistoricoDosHooks::instance().de("bloqueado");
  ASSERT_EQ(historico.size(), 1u);
  EXPECT_FALSE(historico[0].ok);
  EXPECT_FALSE(historico[0].aguardando);
  EXPECT_EQ(historico[0].erro, causa);
  EXPECT_EQ(historico[0].evento, "tarefaConcluida");
  const auto linhas = linhasDoLog();
  ASSERT_FALSE(linhas.empty());
  EXPECT_NE(linhas.back().dump().find("bloqueado nas permiss"), std::string::npos) << linhas.back().dump();

  // A refusal by the person reads as one.
  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {false};
  correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "true"}}, "recusado"), evento()));
  ASSERT_TRUE(teste::esperarAte([&] { return HistoricoDosHooks::instance().de("recusado").size() == 2u; }));
  EXPECT_EQ(HistoricoDosHooks::instance().de("recusado").front().erro,
            "O pedido de «Terminal deste computador» deste hook foi recusado, então ele não rodou.");
}

// The command runs in the folder of the event's conversation's project, and
// in the home folder when the conversation has none.
TEST_F(ExecutoresDeHook, AShellHookRunsInTheProjectsFolderOrTheHomeFolder) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  const std::string projeto = pasta + "/projeto";
  fs::create_directories(projeto);
  const std::string casa = g_getenv("HOME") ? g_getenv("HOME") : g_get_home_dir();
  struct Caso {
    const char* nome;
    PastaDaConversa pastaDaConversa;
    std::string esperada;
  };
  const std::vector<Caso> casos = {
      {"the project's folder",
       [projeto](std::string id) -> base::Tarefa<std::optional<PastaDoHook>> {
         co_return id == "c-hook" ? std::optional<PastaDoHook>(PastaDoHook{.pasta = projeto}) : std::nullopt;
       },
       projeto},
      {"no project", [](std::string) -> base::Tarefa<std::optional<PastaDoHook>> { co_return std::nullopt; }, casa},
      {"nobody to ask", {}, casa},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "pwd -P"}}), evento(),
                                         c.pastaDaConversa)),
              "");
    const Tarefa t = Tarefas::instance().lista.back();
    EXPECT_EQ(lerArquivo(pastaDaTarefa(pasta, t.id) / "output.log"), fs::canonical(c.esperada).string() + "\n");
  }
}

// Asking the person never holds the event's wait, and the turn's end does
// not end the question: the post goes once the person says yes.
TEST_F(ExecutoresDeHook, ANetworkQuestionWaitsApartFromTheTurnAndThePostFollowsTheYes) {
  base::rodar(p().aplicar(Politica::solicitar));
  EventosZerezi::instance().limiteDoHook = 30s;
  auto resposta = std::make_shared<base::Sinal>();
  bool sim = false;
  p().aoPerguntar = [&, resposta](Capacidade c, std::string texto) -> base::Tarefa<bool> {
    pedidos.push_back({c, texto, {}});
    co_await resposta->esperar();
    co_return sim;
  };
  const HookZerezi h = hook(TipoAcaoHookZerezi::http, {{"url", https("/ok")}}, "posta.depois");
  base::Cancelamento fimDoTurno;
  const auto antes = std::chrono::steady_clock::now();
  std::string falha;
  try {
    base::rodar(ContextoDeEdicao::rodar(fimDoTurno, [&] { return executarHookHttp(h, evento()); }));
  } catch (const std::exception& e) {
    falha = e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 2s) << "the turn is not held";
  EXPECT_EQ(falha, "Aguardando sua resposta ao pedido de «Rede externa em tarefas»; o hook roda assim que você "
                   "permitir.");
  EXPECT_TRUE(HistoricoDosHooks::instance().de("posta.depois").front().aguardando);
  fimDoTurno.cancelar();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos.size() == 1u; }));
  // Another event meanwhile asks nothing more.
  EXPECT_EQ(correr(executarHookHttp(h, evento())),
            "Hook aguardando sua resposta a um pedido de permissão: posta.depois.");
  teste::esvaziar();
  EXPECT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(servidor->recebidos.empty());

  sim = true;
  resposta->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return servidor->recebidos.size() == 1u; }));
  ASSERT_TRUE(teste::esperarAte([&] { return HistoricoDosHooks::instance().de("posta.depois").front().ok; }));
  EXPECT_EQ(servidor->recebidos[0].caminho, "/ok");
}

// The bus's result and the log's line carry how a shell hook's command ended.
TEST_F(ExecutoresDeHook, AShellHookFailsWhenItsCommandExitsBadlyIsKilledOrRunsPastTheLimit) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  EventosZerezi::instance().limiteDoHook = 3s;
  struct Caso {
    const char* id;
    std::string comando;
    std::string erro; // the log's; "" for a success
    std::optional<int> codigo;
    EstadoTarefa estado;
  };
  const Caso casos[] = {
      {"sai.zero", "echo pronto", "", 0, EstadoTarefa::terminou},
      {"sai.tres", "echo quase; exit 3", "O comando do hook saiu com o código 3.", 3, EstadoTarefa::falhou},
      {"morto.kill", "kill -KILL $$", "O comando do hook foi encerrado pelo sinal 9 (código 137).", 137,
       EstadoTarefa::falhou},
      {"morto.term", "kill -TERM $$; sleep 5", "O comando do hook foi encerrado pelo sinal 15 (código 143).", 143,
       EstadoTarefa::falhou},
      {"demora", "sleep 30", "O hook passou do tempo limite.", std::nullopt, EstadoTarefa::parada},
  };
  auto& bus = EventosZerezi::instance();
  bus.registrarExecutor(TipoAcaoHookZerezi::shell,
                        [](const HookZerezi& h, const EventoZerezi& e) { return executarHookDeShell(h, e); });
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    bus.registrarHook(hook(TipoAcaoHookZerezi::shell, {{"comando", c.comando}}, c.id));
    const auto resultados = base::rodar(bus.emitir(evento()));
    bus.removerHook(c.id);
    ASSERT_EQ(resultados.size(), 1u);
    EXPECT_EQ(resultados[0].concluiu, c.erro.empty()) << resultados[0].erro;
    // The bus may give up at its own limit a moment before the command is stopped.
    if (c.estado != EstadoTarefa::parada) {
      EXPECT_EQ(resultados[0].erro, c.erro);
    } else {
      EXPECT_FALSE(resultados[0].erro.empty());
    }

    std::optional<nlohmann::json> linha;
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          for (const auto& l : linhasDoLog())
            if (l.dump().find(std::string("\"") + c.id + "\"") != std::string::npos) linha = l;
          return linha.has_value();
        },
        10s));
    const nlohmann::json d = linha->contains("dados") ? (*linha)["dados"] : *linha;
    EXPECT_EQ(d.value("ok", !c.erro.empty()), c.erro.empty()) << d.dump();
    EXPECT_EQ(d.value("erro", std::string()), c.erro) << d.dump();
    if (c.codigo) {
      EXPECT_EQ(d.value("codigo", -1), *c.codigo) << d.dump();
    } else {
      EXPECT_FALSE(d.contains("codigo")) << d.dump();
    }
    const Tarefa t = Tarefas::instance().lista.back();
    EXPECT_EQ(t.titulo, std::string("Hook ") + c.id);
    EXPECT_EQ(t.estado, c.estado) << nomeDoEstado(t.estado);
  }
  bus.removerExecutores();
}

TEST_F(ExecutoresDeHook, InPlanModeTheBusPostsNothing) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  auto& bus = EventosZerezi::instance();
  bus.registrarExecutor(TipoAcaoHookZerezi::http, executarHookHttp);
  bus.registrarHook(hook(TipoAcaoHookZerezi::http, {{"url", https("/ok")}}, "plano.h"));
  const auto emitir = [&](bool plano) {
    return base::rodar(ModoPlano::comModo(plano, [&] { return bus.emitir(evento()); }));
  };
  EXPECT_TRUE(emitir(true).empty());
  EXPECT_TRUE(servidor->recebidos.empty());
  // The same emission outside plan mode reaches the server.
  const auto fora = emitir(false);
  bus.removerHook("plano.h");
  bus.removerExecutores();
  ASSERT_EQ(fora.size(), 1u);
  EXPECT_TRUE(fora[0].concluiu) << fora[0].erro;
  EXPECT_EQ(servidor->recebidos.size(), 1u);
}

TEST_F(ExecutoresDeHook, TheBusRunsAHookThroughItsKindsExecutor) {
  auto& bus = EventosZerezi::instance();
  bus.removerExecutores();
  auto semExecutor = base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento()));
  EXPECT_FALSE(semExecutor.concluiu);
  bus.registrarExecutor(TipoAcaoHookZerezi::mcp, [](const HookZerezi&, const EventoZerezi&) -> base::Tarefa<void> {
    throw std::runtime_error("quebrou");
    co_return;
  });
  auto falhou = base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento()));
  EXPECT_EQ(falhou.id, "h1");
  EXPECT_FALSE(falhou.concluiu);
  EXPECT_EQ(falhou.erro, "quebrou");
  bus.registrarExecutor(TipoAcaoHookZerezi::mcp,
                        [](const HookZerezi&, const EventoZerezi&) -> base::Tarefa<void> { co_return; });
  EXPECT_TRUE(base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento())).concluiu);
  bus.removerExecutores();
}

} // namespace
} // namespace zerezi

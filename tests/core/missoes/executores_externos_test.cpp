// External executors against the stand-in executor: the catalogue and its
// file, the protocol over the real HTTP transport, and the executions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <glib.h>
#include <libsoup/soup.h>

#include "core/missoes/executores_externos.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/fakes/executor_externo_falso.hpp"

using nlohmann::ordered_json;
using namespace zerezi;
namespace fs = std::filesystem;
using fakes::ExecutorExternoFalso;

namespace executores_externos_teste {

template <typename T>
std::string falhaDe(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

ConfiguracaoExecutorExterno executor(const std::string& endpoint, const std::string& referencia = "") {
  return {.id = "build.casa", .name = "Build de casa", .endpoint = endpoint, .vaultReference = referencia};
}

PedidoExecucaoExterna pedido(const std::string& id = "run-1") {
  return {.id = id,
          .conversationId = "c1",
          .repository = "https://git.example/app.git",
          .revision = "HEAD",
          .platform = "linux",
          .command = "make test"};
}

struct Executores : ::testing::Test {
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "executores-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    CatalogoExecutoresExternos::definirPastaParaTestes(pasta);
    ExecucoesExternas::instance().criarCliente = [this](const ConfiguracaoExecutorExterno& c) {
      c.validar();
      return ClienteExecutorExterno(c, transporteHttpExecutorExterno(lerDoCofre()));
    };
    base::rodar(CatalogoExecutoresExternos::instance().carregar());
    base::rodar(ExecucoesExternas::instance().carregar());
  }
  void TearDown() override {
    ExecucoesExternas::instance().criarCliente = nullptr;
    transporte::clienteHttp() = [] { return soup_session_new(); };
    CatalogoExecutoresExternos::definirPastaParaTestes({});
    fs::remove_all(pasta);
  }
  LerSegredoDoExecutor lerDoCofre() {
    return [this](std::string ref) -> base::Tarefa<std::optional<std::string>> {
      auto it = cofre.find(ref);
      co_return it == cofre.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }
  CofreDoExecutor cofreEmMemoria() {
    return {.ler = lerDoCofre(),
            .gravar = [this](std::string ref, std::string token) -> base::Tarefa<void> {
              cofre[ref] = token;
              co_return;
            },
            .apagar = [this](std::string ref) -> base::Tarefa<void> {
              cofre.erase(ref);
              co_return;
            }};
  }
  ClienteExecutorExterno cliente(const ConfiguracaoExecutorExterno& c) {
    return ClienteExecutorExterno(c, transporteHttpExecutorExterno(lerDoCofre()));
  }
  // Every session of the transport trusts the stand-in's test certificate.
  void confiarEm(const ExecutorExternoFalso& falso) {
    transporte::clienteHttp() = [&falso] { return falso.sessaoQueConfia(); };
  }
  std::string arquivo(const char* nome) { return pasta + "/executores/" + nome; }

  std::string pasta;
  std::map<std::string, std::string> cofre;
};

} // namespace executores_externos_teste

using namespace executores_externos_teste;

TEST(ConfiguracaoDoExecutor, ValidationNamesWhatIsWrong) {
  const std::string kId = "ID de executor inválido.";
  const std::string kSemEndpoint = "Executor sem nome ou endpoint.";
  const std::string kHttps = "Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.";
  struct Caso {
    std::string id, name, endpoint, esperado;
  } casos[] = {
      {"build.casa", "Casa", "https://build.example/v1", ""},
      {"build.casa", "Casa", "http://localhost:8080/x", ""},
      {"build.casa", "Casa", "http://127.0.0.1/x", ""},
      {"build.casa", "Casa", "http://[::1]:9/x", ""},
      {"build.casa", "Casa", "http://192.168.0.10/x", kHttps},
      {"build.casa", "Casa", "http://localhost.example/x", kHttps},
      {"build.casa", "Casa", "ftp://build.example/x", kHttps},
      {"build.casa", "Casa", "file:///tmp/x", kSemEndpoint},
      {"build.casa", "  ", "https://build.example", kSemEndpoint},
      {"ab", "Casa", "https://build.example", kId},
      {".abc", "Casa", "https://build.example", kId},
      {"-abc", "Casa", "https://build.example", kId},
      {"Abc", "Casa", "https://build.example", kId},
      {"abc", "Casa", "https://build.example", ""},
  };
  for (const auto& c : casos) {
    ConfiguracaoExecutorExterno conf{.id = c.id, .name = c.name, .endpoint = c.endpoint};
    std::string erro;
    try {
      conf.validar();
    } catch (const FalhaDeFormatoDoExecutor& e) {
      erro = e.what();
    }
    EXPECT_EQ(erro, c.esperado) << c.id << " " << c.endpoint;
  }
}

TEST(PedidoDoExecutor, ValidationAndClamping) {
  auto com = [](auto mudar) {
    PedidoExecucaoExterna p = pedido();
    mudar(p);
    try {
      p.validar();
      return true;
    } catch (const FalhaDeFormatoDoExecutor&) {
      return false;
    }
  };
  EXPECT_TRUE(com([](auto&) {}));
  EXPECT_FALSE(com([](auto& p) { p.timeoutMinutes = 0; }));
  EXPECT_FALSE(com([](auto& p) { p.timeoutMinutes = 1441; }));
  EXPECT_FALSE(com([](auto& p) { p.budgetCents = -1; }));
  EXPECT_FALSE(com([](auto& p) { p.command = std::string(4001, 'x'); }));
  EXPECT_TRUE(com([](auto& p) { p.command = std::string(4000, 'x'); }));
  EXPECT_FALSE(com([](auto& p) { p.platform = " "; }));
  EXPECT_FALSE(com([](auto& p) { p.id = "-x1"; }));
  PedidoExecucaoExterna p = pedido();
  p.timeoutMinutes = 5000;
  p.budgetCents = -3;
  EXPECT_EQ(p.toJson().dump(),
            R"({"id":"run-1","conversationId":"c1","repository":"https://git.example/app.git","revision":"HEAD",)"
            R"("platform":"linux","command":"make test","timeoutMinutes":1440,"budgetCents":0,"networkAllowed":false})");
}

TEST_F(Executores, CatalogueKeepsOrderInItsFileAndRefusesADamagedOne) {
  auto& catalogo = CatalogoExecutoresExternos::instance();
  base::rodar(catalogo.salvar(executor("https://a.example/v1", "ref-a")));
  auto outro = executor("https://b.example/v1");
  outro.id = "outro.executor";
  base::rodar(catalogo.salvar(outro));
  auto trocado = executor("https://c.example/v1", "ref-a");
  trocado.networkAllowed = true;
  base::rodar(catalogo.salvar(trocado));
  EXPECT_EQ(teste::lerArquivo(arquivo("catalogo.json")),
            R"({"schema":"zerezi.executor-catalog.v1","executors":[)"
            R"({"id":"build.casa","name":"Build de casa","endpoint":"https://c.example/v1","vaultReference":"ref-a","networkAllowed":true},)"
            R"({"id":"outro.executor","name":"Build de casa","endpoint":"https://b.example/v1","networkAllowed":false}]})");
  // A refused configuration changes neither the catalogue nor the file.
  EXPECT_EQ(falhaDe(catalogo.salvar(executor("http://10.0.0.2/v1"))),
            "Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.");
  base::rodar(catalogo.carregar());
  ASSERT_EQ(catalogo.itens().size(), 2u);
  EXPECT_EQ(catalogo.porId("build.casa")->endpoint, "https://c.example/v1");

  for (const char* texto :
       {R"({"schema":"zerezi.executor-catalog.v1","executors":[{"id":"aaa","name":"A","endpoint":"https://a.example"},)"
        R"({"id":"aaa","name":"B","endpoint":"https://b.example"}]})",
        R"({"schema":"outro","executors":[]})",
        R"({"schema":"zerezi.executor-catalog.v1","executors":[{"id":"aaa","name":"A","endpoint":"http://10.1.1.1"}]})"}) {
    teste::escreverArquivo(arquivo("catalogo.json"), texto);
    const auto antes = std::distance(fs::directory_iterator(pasta + "/executores"), fs::directory_iterator());
    base::rodar(catalogo.carregar());
    EXPECT_TRUE(catalogo.itens().empty()) << texto;
    // The unreadable file is copied aside and stays in place.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta + "/executores"), fs::directory_iterator()), antes + 1);
    EXPECT_EQ(teste::lerArquivo(arquivo("catalogo.json")), texto);
  }
}

TEST_F(Executores, SavingWithATokenLeavesNoSecretBehindAFailedSave) {
  auto& catalogo = CatalogoExecutoresExternos::instance();
  // An invalid configuration stores nothing.
  EXPECT_EQ(falhaDe(catalogo.salvarComToken(executor("http://10.0.0.2/v1", "executor_build.casa"), "tk",
                                            cofreEmMemoria())),
            "Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.");
  EXPECT_TRUE(cofre.empty());

  base::rodar(catalogo.salvarComToken(executor("https://a.example/v1", "executor_build.casa"), "  velho ",
                                      cofreEmMemoria()));
  EXPECT_EQ(cofre["executor_build.casa"], "velho");
  ASSERT_TRUE(catalogo.porId("build.casa"));

  // The folder made unwritable: the file cannot be replaced.
  fs::remove_all(pasta + "/executores");
  teste::escreverArquivo(pasta + "/executores", "não é uma pasta");
  auto novo = executor("https://n.example/v1", "executor_novo.executor");
  novo.id = "novo.executor";
  EXPECT_FALSE(falhaDe(catalogo.salvarComToken(novo, "tk-novo", cofreEmMemoria())).empty());
  EXPECT_EQ(cofre.count("executor_novo.executor"), 0u);
  EXPECT_FALSE(catalogo.porId("novo.executor"));
  // An edit that fails keeps the token the executor already had.
  EXPECT_FALSE(falhaDe(catalogo.salvarComToken(executor("https://b.example/v1", "executor_build.casa"), "tk-troca",
                                               cofreEmMemoria()))
                   .empty());
  EXPECT_EQ(cofre["executor_build.casa"], "velho");
  EXPECT_EQ(catalogo.porId("build.casa")->endpoint, "https://a.example/v1");
}

TEST_F(Executores, HomeCloudIsOneMoreExecutorReplacedInPlace) {
  auto& catalogo = CatalogoExecutoresExternos::instance();
  base::rodar(catalogo.salvar(executor("https://a.example/v1")));
  base::rodar(catalogo.registrarNuvemDaCasa("https://n1.example/exec"));
  const auto c = base::rodar(catalogo.registrarNuvemDaCasa("https://n2.example/exec"));
  EXPECT_EQ(c.vaultReference, "tamsel-nuvem");
  const auto itens = catalogo.itens();
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[1].id, "tamsel-nuvem");
  EXPECT_EQ(itens[1].endpoint, "https://n2.example/exec");
  EXPECT_FALSE(itens[1].networkAllowed);
}

TEST_F(Executores, ProtocolOverHttpsWithTheTestAuthority) {
  ExecutorExternoFalso falso(ExecutorExternoFalso::Modo::https);
  if (!falso.pronto()) GTEST_SKIP() << "no test certificate (openssl missing)";
  confiarEm(falso);
  falso.capacidades["platforms"] = {"linux", "linux", 5};
  cofre["ref"] = "  segredo \n";
  auto c = cliente(executor(falso.endpoint(), "ref"));

  const auto capacidades = base::rodar(c.capacidades());
  EXPECT_EQ(capacidades.platforms, (std::vector<std::string>{"linux", "5"}));
  EXPECT_EQ(capacidades.concurrencyLimit, 2);
  ASSERT_EQ(falso.pedidos.size(), 1u);
  const auto& p = falso.pedidos[0];
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.caminho, "/v1/executor");
  EXPECT_EQ(p.cabecalho("authorization"), "Bearer segredo");
  EXPECT_EQ(p.cabecalho("accept"), "application/json");
  EXPECT_EQ(p.cabecalho("content-type"), "application/json; charset=utf-8");

  EXPECT_EQ(base::rodar(c.estimar(pedido())), 500);
  falso.estimativa.reset();
  EXPECT_EQ(base::rodar(c.estimar(pedido())), std::nullopt);
  const auto execucao = base::rodar(c.submeter(pedido()));
  base::rodar(c.estado(execucao.id));
  // The body: protocol first, the payload, the method last.
  EXPECT_EQ(falso.pedidos.back().corpo,
            R"({"protocol":"zerezi.executor.v1","executionId":")" + execucao.id + R"(","method":"execution.status"})");
  // A request needing the network goes nowhere without the executor's permission.
  auto rede = pedido();
  rede.networkAllowed = true;
  const auto antes = falso.pedidos.size();
  EXPECT_EQ(falhaDe(c.submeter(rede)), "Este executor não recebeu permissão de rede.");
  EXPECT_EQ(falso.pedidos.size(), antes);

  const auto d = base::rodar(c.diagnosticar());
  EXPECT_TRUE(d.capacidades);
  EXPECT_TRUE(d.erro.empty());
}

TEST_F(Executores, TheTokenGoesOnlyWhereItIsConfigured) {
  ExecutorExternoFalso falso, destino;
  cofre["ref"] = "segredo";
  // A redirect is an answer, never followed: the second listener sees nothing.
  falso.redirecionarPara = destino.endpoint();
  auto c = cliente(executor(falso.endpoint(), "ref"));
  EXPECT_EQ(falhaDe(c.capacidades()), "Executor respondeu HTTP 302.");
  EXPECT_EQ(falso.pedidos.size(), 1u);
  EXPECT_TRUE(destino.pedidos.empty());

  // A missing or blank secret fails before anything is sent.
  falso.redirecionarPara.clear();
  falso.pedidos.clear();
  for (const std::optional<std::string>& segredo : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    if (segredo)
      cofre["ref"] = *segredo;
    else
      cofre.erase("ref");
    EXPECT_EQ(falhaDe(c.capacidades()), "Credencial do executor indisponível no cofre.");
  }
  EXPECT_TRUE(falso.pedidos.empty());
  // No reference: no authorization header at all.
  base::rodar(cliente(executor(falso.endpoint())).capacidades());
  ASSERT_EQ(falso.pedidos.size(), 1u);
  EXPECT_FALSE(falso.pedidos[0].cabecalho("authorization"));

  // Plain http to another host is refused by the transport itself, whatever built it.
  EXPECT_EQ(falhaDe(cliente(executor("http://10.255.255.1/v1")).capacidades()),
            "Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.");
}

TEST_F(Executores, AnswersAreCheckedAndCapped) {
  ExecutorExternoFalso falso;
  auto c = cliente(executor(falso.endpoint()));
  // Exactly 1 MiB passes, one byte more fails.
  const std::string cabeca = R"({"protocol":"zerezi.executor.v1","ok":true,"result":{},"pad":")";
  const std::string exato = cabeca + std::string(kLimiteRespostaExecutor - cabeca.size() - 2, 'x') + "\"}";
  ASSERT_EQ(exato.size(), kLimiteRespostaExecutor);
  falso.respostasCruas["capabilities"] = {200, exato};
  EXPECT_EQ(falhaDe(c.capacidades()), "");
  falso.respostasCruas["capabilities"] = {200, cabeca + std::string(kLimiteRespostaExecutor - cabeca.size() - 1, 'x') + "\"}"};
  EXPECT_EQ(falhaDe(c.capacidades()), "Resposta do executor excedeu 1 MB.");

  using Resposta = ExecutorExternoFalso::Resposta;
  const std::pair<Resposta, std::string> casos[] = {
      {{200, R"({"protocol":"zerezi.executor.v2","ok":true,"result":{}})"}, "Executor respondeu com protocolo inválido."},
      {{200, R"({"ok":true})"}, "Executor respondeu com protocolo inválido."},
      {{200, R"({"protocol":"zerezi.executor.v1","ok":"true","error":"sem vaga"})"}, "sem vaga"},
      {{200, R"({"protocol":"zerezi.executor.v1","ok":false})"}, "Executor recusou o pedido."},
      {{200, R"({"protocol":"zerezi.executor.v1","ok":true,"result":[1]})"}, "Resposta do executor não é um objeto."},
      {{200, R"([1,2])"}, "Resposta do executor não é um objeto."},
      {{200, "{\"a\":\"\xff\"}"}, "Resposta do executor não é um objeto."},
      {{503, R"({"protocol":"zerezi.executor.v1","ok":true})"}, "Executor respondeu HTTP 503."},
      {{200, R"({"protocol":"zerezi.executor.v1","ok":true,"result":{"platforms":"linux"}})"},
       "Resposta do executor não é um objeto."},
      {{200, R"({"protocol":"zerezi.executor.v1","ok":true,"result":{"concurrencyLimit":"2"}})"},
       "Resposta do executor não é um objeto."},
  };
  for (const auto& [resposta, esperado] : casos) {
    falso.respostasCruas["capabilities"] = resposta;
    EXPECT_EQ(falhaDe(c.capacidades()), esperado) << resposta.corpo.substr(0, 80);
  }
  // A status without a known state reads as failed.
  falso.respostasCruas["execution.status"] = {200, R"({"protocol":"zerezi.executor.v1","ok":true,"result":{"id":"r","state":"Rodando"}})"};
  EXPECT_EQ(base::rodar(c.estado("r")).state, EstadoExecucaoExterna::falhou);
}

TEST_F(Executores, ASubmissionIsMadeOncePerIdAcrossARestart) {
  ExecutorExternoFalso falso;
  auto& catalogo = CatalogoExecutoresExternos::instance();
  auto& execucoes = ExecucoesExternas::instance();
  const auto conf = executor(falso.endpoint());
  base::rodar(catalogo.salvar(conf));

  // The executor is down: the record waits with the failure's text.
  falso.foraDoAr = true;
  EXPECT_EQ(falhaDe(execucoes.submeter(conf, pedido())), "Executor respondeu HTTP 503.");
  ASSERT_EQ(execucoes.registros().size(), 1u);
  EXPECT_EQ(execucoes.registros()[0].state, EstadoExecucaoExterna::aguardando);
  EXPECT_EQ(execucoes.registros()[0].error, "Executor respondeu HTTP 503.");

  // A restart reads the record back; the pass sends the same id again.
  base::rodar(catalogo.carregar());
  base::rodar(execucoes.carregar());
  falso.foraDoAr = false;
  base::rodar(execucoes.reconciliar(catalogo));
  auto r = execucoes.registros().at(0);
  EXPECT_EQ(r.remoteId, "remoto-1");
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(falso.corposDe("execution.submit").size(), 2u);
  EXPECT_EQ(falso.corposDe("execution.submit").at(1)["execution"]["id"], "run-1");

  // Confirmed: another submission of the same request calls nobody.
  const auto chamadas = falso.pedidos.size();
  EXPECT_EQ(base::rodar(execucoes.submeter(conf, pedido())).remoteId, "remoto-1");
  EXPECT_EQ(falso.pedidos.size(), chamadas);
  // The same id with anything else different belongs to another execution.
  auto outro = pedido();
  outro.command = "make all";
  EXPECT_EQ(falhaDe(execucoes.submeter(conf, outro)), "O identificador pertence a outra execução externa.");
  auto deOutro = conf;
  deOutro.id = "outro.executor";
  EXPECT_EQ(falhaDe(execucoes.submeter(deOutro, pedido())), "O identificador pertence a outra execução externa.");
  EXPECT_EQ(execucoes.registros().size(), 1u);
  EXPECT_EQ(falso.submissoes["run-1"], 1);

  // Without a factory nothing can be sent, and the record says why.
  execucoes.criarCliente = nullptr;
  EXPECT_EQ(falhaDe(execucoes.submeter(conf, pedido("run-2"))), "Transporte de executor externo indisponível.");
  EXPECT_EQ(execucoes.registros().at(0).error, "Transporte de executor externo indisponível.");
}

TEST_F(Executores, RefreshFollowsTheExecutorAndCleansArtefacts) {
  ExecutorExternoFalso falso;
  auto& execucoes = ExecucoesExternas::instance();
  const auto conf = executor(falso.endpoint());
  base::rodar(CatalogoExecutoresExternos::instance().salvar(conf));
  falso.estimativa = 300;
  auto r = base::rodar(execucoes.submeter(conf, pedido()));
  EXPECT_EQ(r.estimatedCostCents, 300);
  EXPECT_EQ(r.queuePosition, 1);

  falso.estados[r.remoteId] = "rodando";
  falso.custoNoEstado = 0;
  base::rodar(execucoes.atualizar(r, conf));
  r = execucoes.registros().at(0);
  EXPECT_EQ(r.state, EstadoExecucaoExterna::rodando);
  EXPECT_EQ(r.estimatedCostCents, 300);
  falso.custoNoEstado = 250;
  base::rodar(execucoes.atualizar(r, conf));
  EXPECT_EQ(execucoes.registros().at(0).estimatedCostCents, 250);

  ordered_json itens = ordered_json::array();
  itens.push_back({{"id", "  a1  "},
                   {"name", std::string(300, 'n')},
                   {"url", "https://user:pw@cdn.example:8443/out/app.tar?sig=1#f"},
                   {"size", 12.7},
                   {"sha256", "abc"},
                   {"extra", "x"}});
  itens.push_back({{"url", "/sem/host"}, {"size", "12"}});
  itens.push_back("não é objeto");
  for (int i = 0; i < 150; ++i) itens.push_back({{"id", "x" + std::to_string(i)}});
  falso.artefatos = itens;
  falso.estados[r.remoteId] = "concluida";
  base::rodar(execucoes.reconciliar(CatalogoExecutoresExternos::instance()));
  r = execucoes.registros().at(0);
  EXPECT_EQ(r.state, EstadoExecucaoExterna::concluida);
  ASSERT_EQ(r.artifacts.size(), 100u);
  EXPECT_EQ(r.artifacts[0].dump(), R"({"id":"a1","name":")" + std::string(240, 'n') +
                                       R"(","url":"https://cdn.example:8443/out/app.tar","size":12,"sha256":"abc"})");
  EXPECT_EQ(r.artifacts[1].dump(), "{}");

  // Finished records are no longer refreshed by the pass.
  const auto chamadas = falso.pedidos.size();
  base::rodar(execucoes.reconciliar(CatalogoExecutoresExternos::instance()));
  EXPECT_EQ(falso.pedidos.size(), chamadas);
  // The history keeps all of it across a load.
  base::rodar(execucoes.carregar());
  EXPECT_EQ(execucoes.registros().at(0).artifacts.size(), 100u);
  EXPECT_EQ(execucoes.registros().at(0).estimatedCostCents, 250);

  // An unknown state ends the refreshing as failed.
  auto r2 = base::rodar(execucoes.submeter(conf, pedido("run-2")));
  falso.estados[r2.remoteId] = "perdida";
  base::rodar(execucoes.reconciliar(CatalogoExecutoresExternos::instance()));
  EXPECT_EQ(execucoes.registros().at(0).state, EstadoExecucaoExterna::falhou);
}

TEST_F(Executores, CancelAndPrepare) {
  ExecutorExternoFalso falso;
  auto& execucoes = ExecucoesExternas::instance();
  const auto conf = executor(falso.endpoint());
  base::rodar(CatalogoExecutoresExternos::instance().salvar(conf));

  // Never confirmed: cancelled here without a call, and the pass leaves it be.
  falso.foraDoAr = true;
  falhaDe(execucoes.submeter(conf, pedido("run-a")));
  falso.foraDoAr = false;
  const auto chamadas = falso.pedidos.size();
  base::rodar(execucoes.cancelar(execucoes.registros().at(0), conf));
  EXPECT_EQ(execucoes.registros().at(0).state, EstadoExecucaoExterna::cancelada);
  base::rodar(execucoes.reconciliar(CatalogoExecutoresExternos::instance()));
  EXPECT_EQ(falso.pedidos.size(), chamadas);
  EXPECT_EQ(falhaDe(execucoes.atualizar(execucoes.registros().at(0), conf)),
            "A execução ainda aguarda confirmação do executor.");

  // Confirmed: the executor is asked to cancel.
  const auto r = base::rodar(execucoes.submeter(conf, pedido("run-b")));
  base::rodar(execucoes.cancelar(r, conf));
  EXPECT_EQ(falso.corposDe("execution.cancel").size(), 1u);
  EXPECT_EQ(falso.estados[r.remoteId], "cancelada");
  EXPECT_EQ(execucoes.registros().at(0).state, EstadoExecucaoExterna::cancelada);

  // Preparation: the platform first, then the estimate against the budget.
  auto p = pedido("run-c");
  p.platform = "windows";
  EXPECT_EQ(falhaDe(execucoes.preparar(conf, p)), "O executor não oferece a plataforma solicitada.");
  EXPECT_TRUE(falso.corposDe("execution.estimate").empty());
  p.platform = "linux";
  p.budgetCents = 1000;
  falso.estimativa = 1200;
  EXPECT_EQ(falhaDe(execucoes.preparar(conf, p)), "A estimativa excede o orçamento informado.");
  falso.estimativa = 1000;
  EXPECT_EQ(base::rodar(execucoes.preparar(conf, p)).estimatedCostCents, 1000);
  p.budgetCents = 0;
  falso.estimativa = 999999;
  EXPECT_EQ(base::rodar(execucoes.preparar(conf, p)).estimatedCostCents, 999999);
  falso.capacidades["costEstimate"] = false;
  EXPECT_EQ(base::rodar(execucoes.preparar(conf, p)).estimatedCostCents, std::nullopt);
  EXPECT_EQ(execucoes.registros().size(), 2u);
}

TEST_F(Executores, HistoryLoadKeepsTheNewest200) {
  ordered_json lista = ordered_json::array();
  lista.push_back({{"localId", ""}, {"executorId", "build.casa"}});
  for (int i = 0; i < 250; ++i)
    lista.push_back({{"localId", "run-" + std::to_string(i)},
                     {"executorId", "build.casa"},
                     {"request", {{"id", "run-" + std::to_string(i)}}},
                     {"state", "concluida"},
                     {"createdAt", i}});
  fs::create_directories(pasta + "/executores");
  teste::escreverArquivo(arquivo("execucoes.json"),
                         ordered_json{{"schema", "zerezi.external-executions.v1"}, {"executions", lista}}.dump());
  auto& execucoes = ExecucoesExternas::instance();
  base::rodar(execucoes.carregar());
  const auto r = execucoes.registros();
  ASSERT_EQ(r.size(), 200u);
  EXPECT_EQ(r.front().localId, "run-249");
  EXPECT_EQ(r.back().localId, "run-50");
  EXPECT_EQ(r.back().request.timeoutMinutes, 45);

  // A value of the wrong kind discards the whole history.
  teste::escreverArquivo(arquivo("execucoes.json"),
                         R"({"schema":"zerezi.external-executions.v1","executions":[{"localId":"a","executorId":"b","createdAt":"x"}]})");
  base::rodar(execucoes.carregar());
  EXPECT_TRUE(execucoes.registros().empty());
}

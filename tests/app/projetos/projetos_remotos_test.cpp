#include "app/estado/familias/projetos_remotos.hpp"

#include <fstream>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using namespace std::chrono_literals;

const std::string kPem = "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----";

class ShellDeTeste : public CanalDeShell {
public:
  void escrever(std::string_view) override {}
  void redimensionar(int, int) override {}
  void encerrar() override {}
};

// An SSH connection that always opens, or only with a key from the vault.
class ClienteDeTeste : public ClienteSsh {
public:
  explicit ClienteDeTeste(std::vector<std::string>* comandos) : comandos_(comandos) {}
  bool aberto() const override { return aberto_; }
  base::Tarefa<std::string> executar(std::string comando) override {
    if (comandos_) comandos_->push_back(comando);
    co_return "";
  }
  base::Tarefa<std::unique_ptr<CanalDeShell>> abrirShell(int, int) override {
    co_return std::make_unique<ShellDeTeste>();
  }
  void fechar() override { aberto_ = false; }

private:
  std::vector<std::string>* comandos_;
  bool aberto_ = true;
};

base::Tarefa<std::unique_ptr<ClienteSsh>> abrirSe(bool ok, std::vector<std::string>* comandos) {
  if (!ok) throw ErroSsh(TipoDaFalhaSsh::credencial, "Permission denied (publickey).");
  co_return std::make_unique<ClienteDeTeste>(comandos);
}

std::vector<PedidoAoServico> pedidosEm(const fakes::ServicoDeConta& s, const std::string& caminho) {
  std::vector<PedidoAoServico> r;
  for (const auto& p : s.pedidos())
    if (p.caminho == caminho) r.push_back(p);
  return r;
}

class ProjetosRemotosTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    Mcp::instance().usar(*store);
    projetosRemotos(*estado).perguntarChaveNaNuvem = [this]() -> base::Tarefa<std::optional<bool>> {
      ++perguntas;
      return [](std::optional<bool> r) -> base::Tarefa<std::optional<bool>> { co_return r; }(resposta);
    };
  }
  void TearDown() override {
    Terminal::definirAbridor(nullptr);
    Terminal::aoAdotarConexao() = nullptr;
    base::rodar(Terminais::instance().fecharTodos());
    Projetos::instance().usar(*store);
    Mcp::instance().usar(*store);
    teste::EstadoTeste::TearDown();
  }

  void entrar(const std::string& chave = "chave-conta") {
    ProviderProfile p("zu");
    p.ziVidu = true;
    p.presetId = "zerezi";
    p.baseUrl = servico.endereco();
    provedoresEMotores(*estado).providers = {p};
    base::rodar(store->writeKey("zu", chave));
    ZuAccount conta;
    conta.id = "conta-1";
    sincronizacaoDaConta(*estado).conta = conta;
  }
  Projeto ssh(const std::string& nome, const std::string& host, const std::string& chave = "") {
    Projeto p;
    p.nome = nome;
    p.onde = OndeMora::ssh;
    p.host = host;
    p.usuario = "u";
    p.caminho = "/home/u";
    p.chave = chave;
    base::rodar(Projetos::instance().registrarSemAbrir(p));
    return p;
  }
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    const auto caminho = raiz_ + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }
  // Vault lookups answered from `cofre`, 404 otherwise.
  void cofreDaConta(std::map<std::string, json> cofre) {
    servico.responder("GET", "/ssh-nuvem/chave", [cofre](const PedidoAoServico& p) {
      for (const auto& [id, valor] : cofre) {
        gchar* e = g_uri_escape_string(id.c_str(), nullptr, FALSE);
        const bool igual = p.consulta == std::string("conexao_id=") + e;
        g_free(e);
        if (igual) return RespostaDoServico{200, valor.dump()};
      }
      return RespostaDoServico{404, R"({"error":"sem chave"})"};
    });
  }
  bool conectar(const std::string& id, const std::string& nome, OpcoesDaConexaoRemota o = {}) {
    return base::rodar(projetosRemotos(*estado).conectarProjetoRemoto(id, nome, o));
  }
  std::string falhaEm(const std::string& id) {
    auto* t = Terminais::instance().existente(id);
    return t ? t->erro.value_or("") : "";
  }

  fakes::ServicoDeConta servico;
  int perguntas = 0;
  std::optional<bool> resposta = false;
};

TEST_F(ProjetosRemotosTest, RefusesAmbiguousOrUnknownPlacesBeforeAnyNetworkWork) {
  entrar();
  ssh("dev", "a.example");
  ssh("dev", "b.example", arquivo("k", kPem));
  Projeto pasta;
  pasta.nome = "pasta";
  pasta.caminho = raiz_;
  base::rodar(Projetos::instance().registrarSemAbrir(pasta));
  Terminal::definirAbridor([](PedidoDeConexaoSsh) { return abrirSe(true, nullptr); });

  EXPECT_FALSE(conectar("c1", "dev"));
  EXPECT_EQ(falhaEm("c1"), "Há lugares com o mesmo nome. Abra Conexões e selecione o destino.");
  EXPECT_FALSE(conectar("c2", "pasta"));
  EXPECT_EQ(falhaEm("c2"), "Não encontrei esta pasta na sua conta; ressincronize e tente de novo.");
  EXPECT_FALSE(conectar("c3", ""));
  EXPECT_EQ(Terminais::instance().existente("c3"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());

  // With the identity of one of them it goes ahead (here with the local key).
  std::optional<Projeto> b;
  for (const auto& p : Projetos::instance().comNome("dev"))
    if (p.host == "b.example") b = p;
  ASSERT_TRUE(b);
  EXPECT_TRUE(conectar("c1", "dev", {.identidadeProjeto = b->identidadeNoCatalogo()}));
  EXPECT_TRUE(Terminais::instance().existente("c1")->conectado());
  EXPECT_TRUE(projetosRemotos(*estado).conectandoProjeto.empty());
}

TEST_F(ProjetosRemotosTest, FailedAutomaticAttemptIsNotRetriedUntilForcedAndAConnectedTerminalAnswersAtOnce) {
  entrar();
  ssh("dev", "h");
  cofreDaConta({});
  Terminal::definirAbridor([](PedidoDeConexaoSsh p) { return abrirSe(p.chavePrivada.has_value(), nullptr); });

  EXPECT_FALSE(conectar("c1", "dev"));
  EXPECT_EQ(falhaEm("c1"), "Não encontrei uma chave SSH para este servidor neste aparelho nem no cofre da conta.");
  EXPECT_EQ(Terminais::instance().existente("c1")->tipoDaFalha, TipoDaFalhaSsh::credencial);
  EXPECT_TRUE(projetosRemotos(*estado).falhasDeSsh.count("dev"));
  const auto feitos = servico.pedidos().size();

  EXPECT_FALSE(conectar("c1", "dev"));
  EXPECT_EQ(falhaEm("c1"), "Já tentei conectar esta pasta e não deu; toque em reconectar para tentar de novo agora.");
  EXPECT_EQ(servico.pedidos().size(), feitos);

  // Forced, with the key now in the vault under its reference.
  const auto ref = Projetos::instance().porNome("dev")->referenciaCofreSsh();
  cofreDaConta({{ref, {{"chave_pem", kPem}, {"senha_chave", ""}}}});
  EXPECT_TRUE(conectar("c1", "dev", {.forcar = true}));
  EXPECT_FALSE(projetosRemotos(*estado).falhasDeSsh.count("dev"));
  auto vault = pedidosEm(servico, "/ssh-nuvem/chave");
  ASSERT_FALSE(vault.empty());
  EXPECT_EQ(vault.back().cabecalho("Authorization"), "Bearer chave-conta");

  // Connected to the same place: true at once, even when marked as failed.
  projetosRemotos(*estado).falhasDeSsh.insert("dev");
  servico.esquecerPedidos();
  EXPECT_TRUE(conectar("c1", "dev"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ProjetosRemotosTest, LocalCredentialRefusedThenVaultKeyWorks) {
  // The shell opens too, so no failure is left on the terminal.
  base::rodar(Permissoes::instance().definir(Capacidade::terminalSsh, Permissao::perguntar));
  entrar();
  ssh("dev", "h");
  base::rodar(store->writeSshPassword("h", 22, "u", "senha-velha"));
  cofreDaConta({{"dev", {{"chave_pem", kPem}, {"senha_chave", "frase"}}}}); // the legacy entry
  std::vector<PedidoDeConexaoSsh> tentativas;
  Terminal::definirAbridor([&](PedidoDeConexaoSsh pedido) {
    tentativas.push_back(pedido);
    return abrirSe(pedido.chavePrivada.has_value(), nullptr);
  });
  projetosRemotos(*estado).falhasDeSsh.insert("dev");
  EXPECT_TRUE(conectar("c1", "dev", {.forcar = true}));
  ASSERT_EQ(tentativas.size(), 2u);
  EXPECT_FALSE(tentativas[0].chavePrivada);
  EXPECT_EQ(tentativas[1].chavePrivada, kPem);
  EXPECT_EQ(tentativas[1].senhaDaChave, "frase");
  EXPECT_FALSE(projetosRemotos(*estado).falhasDeSsh.count("dev"));
  EXPECT_EQ(falhaEm("c1"), "");
  EXPECT_TRUE(Terminais::instance().de("c1").aberto);
  base::rodar(Permissoes::instance().definir(Capacidade::terminalSsh, Permissao::negar));
}

TEST_F(ProjetosRemotosTest, VaultTroubleAndMissingAccountAreCredentialFailures) {
  ssh("dev", "h");
  Terminal::definirAbridor([](PedidoDeConexaoSsh) { return abrirSe(true, nullptr); });
  EXPECT_FALSE(conectar("c1", "dev"));
  EXPECT_EQ(falhaEm("c1"),
            "Este aparelho não tem a chave SSH e não está conectado à conta Zerezi para buscá-la no cofre.");
  EXPECT_TRUE(projetosRemotos(*estado).falhasDeSsh.count("dev"));

  entrar();
  servico.responder("GET", "/ssh-nuvem/chave", RespostaDoServico{500, R"({"error":"quebrou"})"});
  EXPECT_FALSE(conectar("c1", "dev", {.forcar = true}));
  EXPECT_EQ(falhaEm("c1"),
            "Não consegui buscar a chave SSH no cofre da conta. Confira a conexão com o Zerezi e tente novamente.");
  EXPECT_EQ(Terminais::instance().existente("c1")->tipoDaFalha, TipoDaFalhaSsh::credencial);
}

TEST_F(ProjetosRemotosTest, SigningOutDuringTheVaultLookupStopsTheAttempt) {
  entrar();
  ssh("dev", "h");
  servico.responder("GET", "/ssh-nuvem/chave",
                    RespostaDoServico{200, json{{"chave_pem", kPem}}.dump(), {}, 300ms});
  int aberturas = 0;
  Terminal::definirAbridor([&](PedidoDeConexaoSsh) {
    ++aberturas;
    return abrirSe(true, nullptr);
  });
  std::optional<bool> r;
  auto tentar = [](AppState* e, std::optional<bool>* r) -> base::Tarefa<void> {
    *r = co_await projetosRemotos(*e).conectarProjetoRemoto("c1", "dev");
  };
  base::disparar(tentar(estado.get(), &r), "teste");
  ASSERT_TRUE(teste::esperarAte([&] { return !servico.pedidos().empty(); }));
  sincronizacaoDaConta(*estado).conta.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
  EXPECT_FALSE(*r);
  EXPECT_EQ(aberturas, 0);
  EXPECT_FALSE(projetosRemotos(*estado).falhasDeSsh.count("dev"));
  EXPECT_TRUE(projetosRemotos(*estado).conectandoProjeto.empty());
}

TEST_F(ProjetosRemotosTest, KeyGoesToTheVaultOnlyAfterThePersonAgreedOnce) {
  entrar();
  servico.responder("POST", "/ssh-nuvem/guardar", RespostaDoServico{200, "{}"});
  const auto chave = arquivo("id", "\n" + kPem + "\n");
  const auto p = ssh("dev", "h", chave);
  Servidor s{"dev", "h", 22, "u", chave};

  // Declined: nothing leaves, and the question is not asked again.
  resposta = false;
  base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, s, std::string("frase")));
  base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, s, std::string("frase")));
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(pedidosEm(servico, "/ssh-nuvem/guardar").empty());
  EXPECT_FALSE(store->chaveNaNuvem());

  // Nobody to ask (no screen): no upload, and the question stays open.
  base::rodar(store->preferencias().remover("chave_na_nuvem"));
  resposta = std::nullopt;
  base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, s, std::nullopt));
  EXPECT_TRUE(pedidosEm(servico, "/ssh-nuvem/guardar").empty());
  EXPECT_FALSE(store->preferencias().contem("chave_na_nuvem"));

  // Agreed: uploaded now and later without asking again.
  perguntas = 0;
  resposta = true;
  base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, s, std::string("frase")));
  base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, s, std::nullopt));
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(store->chaveNaNuvem());
  const auto envios = pedidosEm(servico, "/ssh-nuvem/guardar");
  ASSERT_EQ(envios.size(), 2u);
  const auto com = json::parse(envios[0].corpo);
  EXPECT_EQ(com, json({{"conexao_id", p.referenciaCofreSsh()},
                       {"host", "h"},
                       {"porta", 22},
                       {"usuario", "u"},
                       {"chave_pem", kPem},
                       {"senha_chave", "frase"}}));
  EXPECT_FALSE(json::parse(envios[1].corpo).contains("senha_chave"));
  EXPECT_EQ(envios[0].cabecalho("Authorization"), "Bearer chave-conta");
}

TEST(PerguntaDaChaveTest, WithoutAScreenNobodyIsAsked) {
  ASSERT_EQ(Navegador::raiz(), nullptr);
  EXPECT_EQ(base::rodar(perguntarChaveNaNuvemNaTela()), std::nullopt);
}

TEST_F(ProjetosRemotosTest, KeyUploadLimitsAndRefusals) {
  entrar();
  base::rodar(store->setChaveNaNuvem(true));
  servico.responder("POST", "/ssh-nuvem/guardar", RespostaDoServico{200, "{}"});
  const std::string cabeca = kPem + "\n";
  const auto exato = arquivo("exato", cabeca + std::string(65536 - cabeca.size(), 'x'));
  const auto grande = arquivo("grande", cabeca + std::string(65537 - cabeca.size(), 'x'));
  const auto texto = arquivo("texto", "não é chave");
  struct Caso {
    std::string chave;
    std::string dono;
    bool enviado;
  };
  const Caso casos[] = {{exato, "", true}, {grande, "", false}, {texto, "", false}, {exato, "zerezi", false},
                        {"", "", false}};
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    auto p = ssh("dev", "h");
    p.dono = c.dono;
    base::rodar(projetosRemotos(*estado)._guardarChaveNaNuvem(p, Servidor{"dev", "h", 22, "u", c.chave}, std::nullopt));
    EXPECT_EQ(pedidosEm(servico, "/ssh-nuvem/guardar").size(), c.enviado ? 1u : 0u) << c.chave << " " << c.dono;
  }
  EXPECT_EQ(perguntas, 0);
}

TEST_F(ProjetosRemotosTest, AdoptedConnectionBecomesAProjectAndItsKeyIsOffered) {
  entrar();
  servico.responder("POST", "/ssh-nuvem/guardar", RespostaDoServico{200, "{}"});
  resposta = true;
  projetosRemotos(*estado)._instalarGanchosDosProjetos();
  Terminal::definirAbridor([](PedidoDeConexaoSsh) { return abrirSe(true, nullptr); });
  const auto chave = arquivo("id", kPem);
  base::rodar(Terminais::instance().de("c1").conectar(Servidor{"", "srv.example", 2222, "ana", chave}));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm(servico, "/ssh-nuvem/guardar").size() == 1; }));
  auto p = Projetos::instance().porConexaoSsh("srv.example", "", 2222, "ana");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nome, "srv.example");
  EXPECT_EQ(p->apelido, "srv.example");
  EXPECT_EQ(p->caminho, "/home/ana");
  EXPECT_EQ(p->chave, chave);
  EXPECT_EQ(p->dono, Projetos::esteAparelho());
  EXPECT_FALSE(Projetos::instance().atual);
  Projetos::instance().aoAbrirProjeto = nullptr;
  Projetos::instance().aoMudarEspaco = nullptr;
}

TEST_F(ProjetosRemotosTest, DeletingVaultKeysAsksOnceOrTwicePerProject) {
  EXPECT_EQ(base::rodar(projetosRemotos(*estado).apagarChavesDoCofre()), 0);
  entrar();
  std::vector<std::string> apagados;
  servico.responder("POST", "/ssh-nuvem/desligar", [&](const PedidoAoServico& p) {
    const auto id = json::parse(p.corpo).value("conexao_id", "");
    apagados.push_back(id);
    return id == "quebra" ? RespostaDoServico{500, "{}"} : RespostaDoServico{200, "{}"};
  });
  const auto dev = ssh("dev", "h");
  auto nuvem = ssh("nuvem", "n");
  nuvem.dono = "zerezi";
  base::rodar(Projetos::instance().registrarSemAbrir(nuvem));
  Projeto mesmoNome;
  mesmoNome.onde = OndeMora::ssh;
  mesmoNome.host = "m";
  mesmoNome.usuario = "u";
  mesmoNome.nome = mesmoNome.referenciaCofreSsh();
  base::rodar(Projetos::instance().registrarSemAbrir(mesmoNome));
  ssh("quebra", "q");
  // "quebra" fails under its reference; make its reference the failing id.
  auto quebra = *Projetos::instance().porNome("quebra");
  servico.responder("POST", "/ssh-nuvem/desligar", [&, ref = quebra.referenciaCofreSsh()](const PedidoAoServico& p) {
    const auto id = json::parse(p.corpo).value("conexao_id", "");
    apagados.push_back(id);
    return id == ref ? RespostaDoServico{500, "{}"} : RespostaDoServico{200, "{}"};
  });

  EXPECT_EQ(base::rodar(projetosRemotos(*estado).apagarChavesDoCofre()), 2);
  std::multiset<std::string> vistos(apagados.begin(), apagados.end());
  EXPECT_EQ(vistos.count(dev.referenciaCofreSsh()), 1u);
  EXPECT_EQ(vistos.count("dev"), 1u);
  EXPECT_EQ(vistos.count(mesmoNome.nome), 1u);
  EXPECT_EQ(vistos.count(quebra.referenciaCofreSsh()), 1u);
  EXPECT_EQ(vistos.count("quebra"), 0u);
  EXPECT_EQ(vistos.count(nuvem.referenciaCofreSsh()), 0u);
}

TEST_F(ProjetosRemotosTest, HouseServerFollowsTheAccountKey) {
  entrar("k1");
  base::rodar(projetosRemotos(*estado)._ligarServidorDaCasaAgora());
  auto casa = Mcp::instance().comSlug("zerezi_casa");
  ASSERT_EQ(casa.size(), 1u);
  EXPECT_EQ(casa[0].nome, "Zerezi Casa");
  EXPECT_EQ(casa[0].token, "k1");
  EXPECT_EQ(casa[0].timeoutFerramentaSegundos, 300);
  EXPECT_TRUE(casa[0].url.ends_with("/mcp/casa"));
  EXPECT_TRUE(store->preferencias().contem("casa_ja_oferecida"));

  base::rodar(Mcp::instance().alternar(casa[0], false));
  base::rodar(projetosRemotos(*estado)._ligarServidorDaCasaAgora());
  EXPECT_TRUE(Mcp::instance().comSlug("zerezi_casa")[0].ligado);

  base::rodar(store->writeKey("zu", "k2"));
  base::rodar(projetosRemotos(*estado)._ligarServidorDaCasaAgora());
  casa = Mcp::instance().comSlug("zerezi_casa");
  ASSERT_EQ(casa.size(), 1u);
  EXPECT_EQ(casa[0].token, "k2");

  // The list survives a reload, its token back from the secret store.
  base::rodar(Mcp::instance().carregar());
  ASSERT_EQ(Mcp::instance().comSlug("zerezi_casa").size(), 1u);
  EXPECT_EQ(Mcp::instance().comSlug("zerezi_casa")[0].token, "k2");
}

TEST_F(ProjetosRemotosTest, HouseCloudReportsEveryOutcome) {
  EXPECT_EQ(base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa()).motivo, "Entre na sua conta Zerezi.");
  entrar();
  servico.responder("GET", "/zu/nuvem", RespostaDoServico{200, R"({"base_url":" ","token":"t"})"});
  auto r = base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.motivo, "A nuvem não respondeu com um endereço.");

  std::string registrada;
  projetosRemotos(*estado).registrarNuvemDaCasa = [&](std::string b) -> base::Tarefa<void> {
    registrada = b;
    return []() -> base::Tarefa<void> { co_return; }();
  };
  servico.responder("GET", "/zu/nuvem", RespostaDoServico{200, R"({"base_url":"https://n.example ","token":" tk "})"});
  servico.responder("POST", "/zu/uso", RespostaDoServico{500, "{}"}); // ignored
  r = base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.motivo, "");
  EXPECT_EQ(registrada, "https://n.example");
  EXPECT_EQ(base::rodar(store->readKey("tamsel-nuvem")), "tk");
  auto uso = pedidosEm(servico, "/zu/uso");
  ASSERT_EQ(uso.size(), 1u);
  EXPECT_EQ(json::parse(uso[0].corpo), json({{"recurso", "nuvem_conectada_app"}}));

  servico.responder("GET", "/zu/nuvem", RespostaDoServico{403, R"({"error":"sem plano"})"});
  r = base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.motivo.empty());
}

TEST_F(ProjetosRemotosTest, VaultRequestsOfTheServiceClient) {
  ZiVidu z(servico.endereco() + "/v1", "k");
  servico.responder("GET", "/ssh-nuvem/chave", [](const PedidoAoServico& p) {
    if (p.consulta == "conexao_id=ssh-a%2Fb%3Fc") return RespostaDoServico{200, R"({"chave_pem":"x"})"};
    if (p.consulta == "conexao_id=velha") return RespostaDoServico{410, R"({"error":"expirou"})"};
    return RespostaDoServico{404, R"({"error":"nada"})"};
  });
  EXPECT_EQ(base::rodar(z.nuvemChave("ssh-a/b?c")), json({{"chave_pem", "x"}}));
  for (const char* id : {"velha", "outra"}) {
    try {
      base::rodar(z.nuvemChave(id));
      ADD_FAILURE() << id;
    } catch (const LlmException& e) {
      EXPECT_EQ(e.status(), std::string(id) == "velha" ? 410 : 404);
    }
  }
  servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{200, "{}"});
  base::rodar(z.nuvemDesligar("ssh-1"));
  auto d = pedidosEm(servico, "/ssh-nuvem/desligar");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(json::parse(d[0].corpo), json({{"conexao_id", "ssh-1"}}));
  servico.responder("POST", "/ssh-nuvem/guardar", RespostaDoServico{401, R"({"error":"não"})"});
  EXPECT_THROW(base::rodar(z.nuvemGuardarChave(kPem, "ssh-1", "h", 22, "", "u")), LlmException);
}

TEST_F(ProjetosRemotosTest, HouseProviderLabelsAndKeyIdentity) {
  ProviderProfile casa("casa");
  casa.presetId = "zerezi";
  casa.modelInfo = nlohmann::ordered_json{{"Tovrin", {{"rotulo", " Tovrin 2 "}, {"nome_publico", true}}},
                                          {"velho", "texto"},
                                          {"quase", {{"nome_publico", "true"}}}};
  ProviderProfile outro("outro");
  outro.presetId = "openai";
  outro.modelInfo = nlohmann::ordered_json{{"gpt", {{"rotulo", "GPT"}}}};
  ProviderProfile embutido("embutido");
  embutido.builtin = true;
  provedoresEMotores(*estado).providers = {outro, casa, embutido};
  base::rodar(store->setActiveProvider("outro"));

  ASSERT_NE(projetosRemotos(*estado).provedorDaCasa(), nullptr);
  EXPECT_EQ(projetosRemotos(*estado).provedorDaCasa()->id(), "casa");
  EXPECT_TRUE(projetosRemotos(*estado).ehDaCasa(casa));
  EXPECT_TRUE(projetosRemotos(*estado).ehDaCasa(embutido));
  EXPECT_FALSE(projetosRemotos(*estado).ehDaCasa(outro));

  struct Caso {
    std::string modelo;
    std::optional<std::string> preset;
    std::string rotulo;
    bool publico;
  };
  const Caso casos[] = {
      {" Tovrin ", "zerezi", "Tovrin 2", true}, {"velho", "zerezi", "", false}, {"quase", "zerezi", "", false},
      {"gpt", std::nullopt, "GPT", false},      {"Tovrin", std::nullopt, "", false}, {"gpt", "nenhum", "", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(projetosRemotos(*estado)._rotuloDoServidor(c.modelo, c.preset), c.rotulo) << c.modelo;
    EXPECT_EQ(projetosRemotos(*estado)._nomePublicoDoServidor(c.modelo, c.preset), c.publico) << c.modelo;
  }

  base::rodar(store->writeKey("casa", "k1"));
  const auto a = base::rodar(projetosRemotos(*estado).identidadeDaChave(casa));
  EXPECT_EQ(a, base::rodar(projetosRemotos(*estado).identidadeDaChave(casa)));
  EXPECT_EQ(a.find("k1"), std::string::npos);
  base::rodar(store->writeKey("casa", "k2"));
  EXPECT_NE(a, base::rodar(projetosRemotos(*estado).identidadeDaChave(casa)));
  EXPECT_TRUE(a.starts_with("casa||false|false|"));
}

TEST_F(ProjetosRemotosTest, SshArchiveOmitsTheQuestionWhenThereIsNone) {
  std::vector<std::string> comandos;
  Terminal::definirAbridor([&](PedidoDeConexaoSsh) { return abrirSe(true, &comandos); });
  auto c = gravarConversa("Título", 10);
  base::rodar(Terminais::instance().de(c.id()).conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
  Message resposta(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("  resposta  ")}, 5, 5);
  resposta.model = "m";
  base::rodar(db->upsertMessage(resposta));
  auto texto = [&](std::size_t i) {
    const auto& cmd = comandos.at(i);
    const auto ini = cmd.find("printf '%s' '") + 13;
    const auto b64 = cmd.substr(ini, cmd.find('\'', ini) - ini);
    gsize n = 0;
    guchar* d = g_base64_decode(b64.c_str(), &n);
    std::string r(reinterpret_cast<char*>(d), n);
    g_free(d);
    return r;
  };
  base::rodar(projetosRemotos(*estado)._arquivarNoServidorSsh(c, resposta));
  // The remote home is prepared on connecting; only the archive counts here.
  std::erase_if(comandos, [](const std::string& c) { return c.find("~/.zerezi/logs") != std::string::npos; });
  ASSERT_EQ(comandos.size(), 1u);
  EXPECT_NE(comandos[0].find("chats/'" + c.id() + ".md'"), std::string::npos);
  auto md = texto(0);
  EXPECT_TRUE(md.starts_with("## ")) << md;
  EXPECT_NE(md.find(" — Título\n\n"), std::string::npos) << md;
  EXPECT_EQ(md.find("**Pergunta:**"), std::string::npos) << md;
  EXPECT_TRUE(md.ends_with("**Resposta (m):**\nresposta\n\n")) << md;

  Message pergunta(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(" qual? ")}, 6, 6);
  Message segunda(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("esta")}, 7, 7);
  segunda.model = "m";
  base::rodar(db->upsertMessage(pergunta));
  base::rodar(db->upsertMessage(segunda));
  base::rodar(projetosRemotos(*estado)._arquivarNoServidorSsh(c, segunda));
  EXPECT_NE(texto(1).find("**Pergunta:**\nqual?\n\n**Resposta (m):**\nesta\n\n"), std::string::npos) << texto(1);

  // No connected terminal: nothing written.
  auto outra = gravarConversa("outra", 10);
  base::rodar(projetosRemotos(*estado)._arquivarNoServidorSsh(outra, segunda));
  EXPECT_EQ(comandos.size(), 2u);
}

TEST_F(ProjetosRemotosTest, ForgettingEverythingKeepsWhatTheAccountRefused) {
  entrar();
  Memoria local("m0", "local");
  Memoria ok("m1", "ok");
  ok.remoteId = "r1";
  Memoria falha("m2", "falha");
  falha.remoteId = "r2";
  for (const auto& m : {local, ok, falha}) base::rodar(db->upsertMemoria(m));
  servico.responder("DELETE", "/zu/memories/r1", RespostaDoServico{200, "{}"});
  servico.responder("DELETE", "/zu/memories/r2", RespostaDoServico{500, "{}"});
  base::rodar(projetosRemotos(*estado).esquecerTudo());
  auto restantes = base::rodar(db->listMemorias(""));
  ASSERT_EQ(restantes.size(), 1u);
  EXPECT_EQ(restantes[0].id(), "m2");
  EXPECT_EQ(restantes[0].syncState, "error");
  EXPECT_EQ(projetosRemotos(*estado).erroDasMemorias, "Algumas lembranças não puderam ser apagadas da conta.");
  EXPECT_EQ(nucleo(*estado).totalMemorias, 1);
}

TEST_F(ProjetosRemotosTest, ForgettingAConnectionRecordsItsDeletionAfterItsRegistration) {
  const auto p = ssh("dev", "h");
  const std::int64_t futuro = 4'000'000'000;
  base::rodar(store->setProjetosEm({{"dev", futuro}}));
  base::rodar(projetosRemotos(*estado).esquecerConexao(p));
  EXPECT_EQ(store->projetosApagados().at("dev"), futuro + 1);
  EXPECT_FALSE(Projetos::instance().porNome("dev"));
  EXPECT_TRUE(projetosDasConversas(*estado).projetoRemovidoDaLista("dev"));
}


// ---- reconnecting the open conversation's SSH project by itself ----

class ReligadorTest : public ProjetosRemotosTest {
protected:
  void SetUp() override {
    ProjetosRemotosTest::SetUp();
    ssh("dev", "h", arquivo("k", kPem));
    abrir("c1");
    // Fails with `falha` while `falhas` > 0, then opens.
    Terminal::definirAbridor([this](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
      ++aberturas;
      if (falhas > 0) {
        --falhas;
        throw ErroSsh(falha, "Connection timed out");
      }
      return abrirSe(true, nullptr);
    });
    projetosRemotos(*estado)._esperaDoReligador = [this](int n) {
      pausas.push_back(ProjetosRemotos::esperaParaReligar(n));
      return pausa;
    };
  }
  void abrir(const std::string& id) { nucleo(*estado).current = Conversation(id, "", "p", "m", "t", 1, 1); }
  bool ocioso() const {
    return !sincronizacaoDaConta(*estado).religadorDe && projetosRemotos(*estado)._tentativasDoReligador == 0 &&
           !projetosRemotos(*estado)._relogioDoReligador;
  }

  int aberturas = 0;
  int falhas = 0;
  TipoDaFalhaSsh falha = TipoDaFalhaSsh::passageira;
  std::vector<std::chrono::milliseconds> pausas;
  std::chrono::milliseconds pausa = 1ms;
};

TEST(EsperaParaReligar, GrowsThenStaysAtOneMinute) {
  const std::vector<std::pair<int, std::chrono::seconds>> casos = {
      {1, 2s}, {2, 5s}, {3, 10s}, {4, 20s}, {5, 30s}, {6, 60s}, {7, 60s}, {50, 60s}};
  for (const auto& [n, s] : casos) EXPECT_EQ(ProjetosRemotos::esperaParaReligar(n), s) << n;
}

TEST_F(ReligadorTest, TransientFailuresRetryWithGrowingPausesUntilUp) {
  falhas = 7;
  base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
  ASSERT_TRUE(teste::esperarAte([&] { return Terminais::instance().existente("c1")->conectado(); }));
  EXPECT_EQ(aberturas, 8);
  const std::vector<std::chrono::milliseconds> esperadas = {2s, 5s, 10s, 20s, 30s, 60s, 60s};
  EXPECT_EQ(pausas, esperadas);
  // The loop ends once the connection is remembered in the settings, a write
  // that lands after the terminal shows as connected.
  EXPECT_TRUE(teste::esperarAte([&] { return ocioso(); }));
  EXPECT_EQ(projetosRemotos(*estado).avisoDoReligador(), "");
}

TEST_F(ReligadorTest, CredentialOrIdentityFailureStopsAtOnce) {
  for (auto tipo : {TipoDaFalhaSsh::credencial, TipoDaFalhaSsh::identidade}) {
    projetosRemotos(*estado).falhasDeSsh.clear();
    pausas.clear();
    falhas = 1;
    falha = tipo;
    base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
    EXPECT_TRUE(pausas.empty());
    EXPECT_TRUE(ocioso());
    EXPECT_EQ(projetosRemotos(*estado).avisoDoReligador(), "");
  }
}

TEST_F(ReligadorTest, StatusLineWhileWaitingAndLeavingTheConversationStopsWithoutConnecting) {
  pausa = 10s;
  falhas = 1;
  base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
  EXPECT_EQ(sincronizacaoDaConta(*estado).religadorDe, "c1");
  EXPECT_EQ(projetosRemotos(*estado)._tentativasDoReligador, 1);
  EXPECT_EQ(projetosRemotos(*estado).avisoDoReligador(), "Reconectando sozinho com u@h…");

  abrir("c2");
  EXPECT_EQ(projetosRemotos(*estado).avisoDoReligador(), "");
  const int antes = aberturas;
  base::rodar(projetosRemotos(*estado)._tentarReligar("c1", "dev"));
  EXPECT_EQ(aberturas, antes);
  EXPECT_TRUE(ocioso());
}

TEST_F(ReligadorTest, TerminalBackByOtherMeansEndsTheLoopWithoutANewConnection) {
  pausa = 10s;
  falhas = 1;
  base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
  ASSERT_EQ(sincronizacaoDaConta(*estado).religadorDe, "c1");
  ASSERT_TRUE(conectar("c1", "dev", {.forcar = true}));
  const int antes = aberturas;
  base::rodar(projetosRemotos(*estado)._tentarReligar("c1", "dev"));
  EXPECT_EQ(aberturas, antes);
  EXPECT_TRUE(ocioso());
}

TEST_F(ReligadorTest, NotAnSshProjectOfTheRecentListIsNotRetried) {
  falhas = 5;
  base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "outro"));
  EXPECT_TRUE(pausas.empty());
  EXPECT_TRUE(ocioso());
}

TEST_F(ReligadorTest, SuccessResumesTheQueueOnlyWhenItStoppedForTheConnection) {
  const std::vector<std::pair<MotivoDaParada, bool>> casos = {{MotivoDaParada::falhou, true},
                                                              {MotivoDaParada::reaberta, true},
                                                              {MotivoDaParada::desativada, false},
                                                              {MotivoDaParada::interrompida, false}};
  for (const auto& [motivo, retoma] : casos) {
    base::rodar(Terminais::instance().fecharTodos());
    filasDoEstado(*estado).filas["c1"] = {Message("q1", "c1", "user", {ContentPart::text("oi")}, 1, 1)};
    filasDoEstado(*estado).paradas["c1"] = ParadaDaFila{.detalhe = "", .motivo = motivo};
    falhas = 1;
    pausas.clear();
    base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
    ASSERT_TRUE(teste::esperarAte([&] { return Terminais::instance().existente("c1")->conectado(); })) << int(motivo);
    ASSERT_TRUE(teste::esperarAte([&] { return ocioso(); })) << int(motivo);
    EXPECT_EQ(pausas.size(), 1u) << int(motivo);
    EXPECT_TRUE(teste::esperarAte([&] { return (filasDoEstado(*estado).paradas.count("c1") == 0) == retoma; }))
        << int(motivo);
  }
  // An empty queue keeps its mark.
  base::rodar(Terminais::instance().fecharTodos());
  filasDoEstado(*estado).filas["c1"].clear();
  filasDoEstado(*estado).paradas["c1"] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::falhou};
  base::rodar(projetosRemotos(*estado).conectarEReligarAgora("c1", "dev"));
  EXPECT_EQ(filasDoEstado(*estado).paradas.count("c1"), 1u);
}

} // namespace
} // namespace zerezi

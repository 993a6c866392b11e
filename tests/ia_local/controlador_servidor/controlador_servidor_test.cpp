// The local server's controller: the profiles and budget it plans, starts and
// stops that overtake each other, the main engine it lends, the engines an
// earlier run left behind, and a whole start over the stand-in engine.
#include "ia_local/servidor_local/controlador_servidor.hpp"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/servidor_local/controlador_servidor_perfis.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ia_local/servico/servico_falso.hpp"
#include "textos/idioma.hpp"

using namespace std::chrono_literals;

namespace controlador_teste {

using namespace servico_teste;
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
constexpr std::int64_t MiB = 1024LL * 1024;

std::string etiqueta(const std::string& caminho) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, caminho.c_str(), -1);
  std::string s(h);
  g_free(h);
  return s.substr(0, 10);
}

PerfilDoComputador computador(std::int64_t total, std::int64_t livre, int nucleos = 8) {
  PerfilDoComputador p;
  p.ramTotal = total;
  p.ramLivre = livre;
  p.nucleosFisicos = nucleos;
  p.nucleosLogicos = nucleos * 2;
  p.avx2 = true;
  return p;
}

GpuDetectada placa(std::int64_t vram, std::optional<std::int64_t> livre) {
  GpuDetectada g;
  g.nome = "NVIDIA GeForce RTX de Teste";
  g.fabricante = FabricanteGpu::nvidia;
  g.vram = vram;
  g.vramLivre = livre;
  return g;
}

EntradaDoPlano entrada(const std::string& caminho, std::int64_t tamanho) {
  EntradaDoPlano e;
  e.modelo.caminho = caminho;
  e.modelo.nome = std::filesystem::path(caminho).filename().string();
  e.modelo.tamanho = tamanho;
  e.especificacao.tamanho = tamanho;
  e.especificacao.nome = e.modelo.nome;
  e.especificacao.parametrosB = static_cast<double>(tamanho) / GiB * 1.8;
  return e;
}

TEST(OrcamentoDaApi, MainMemoryLeavesSlackAndVideoMemoryComesOnlyFromAKnownFreeFigure) {
  const std::int64_t t16 = 16 * GiB;
  const std::int64_t ram16 = std::min(t16 - reservaDoSistema(t16), 8 * GiB - 512 * MiB);
  struct Caso {
    const char* nome;
    PerfilDoComputador perfil;
    std::int64_t ram, vram;
  };
  std::vector<Caso> casos;
  casos.push_back({"no card", computador(t16, 8 * GiB), ram16, 0});
  casos.push_back({"almost nothing free", computador(t16, 100 * MiB), 0, 0});
  {
    auto p = computador(t16, 8 * GiB);
    p.gpus = {placa(8 * GiB, 6 * GiB)};
    casos.push_back({"card with free memory", p, ram16, 6 * GiB - 200 * MiB});
  }
  {
    auto p = computador(t16, 8 * GiB);
    p.gpus = {placa(8 * GiB, std::nullopt)};
    casos.push_back({"card without a free figure", p, ram16, 0});
  }
  {
    auto p = computador(t16, 8 * GiB);
    p.gpus = {placa(8 * GiB, 100 * MiB)};
    casos.push_back({"card nearly full", p, ram16, 0});
  }
  {
    auto p = computador(t16, 15 * GiB);
    p.sistema = "macos";
    p.arquitetura = "arm64";
    p.appleSilicon = true;
    p.gpus = {placa(8 * GiB, 6 * GiB)};
    const std::int64_t ram = std::min({t16 - reservaDoSistema(t16), 15 * GiB - 512 * MiB, orcamentoMetal(t16)});
    casos.push_back({"unified memory", p, ram, 0});
  }
  for (const auto& c : casos) {
    const OrcamentoApi o = orcamentoDaApi(c.perfil);
    EXPECT_EQ(o.ram, c.ram) << c.nome;
    EXPECT_EQ(o.vram, c.vram) << c.nome;
  }
}

TEST(PerfisDaApi, EachFittingModelGivesAGenerationAndAnEmbeddingsProfileNamedByItsPath) {
  const auto perfil = computador(32 * GiB, 24 * GiB, 8);
  // Same file name in two folders: the path's tag keeps them apart.
  const std::vector<EntradaDoPlano> modelos = {entrada("/a/qwen-teste-q4_k_m.gguf", 2 * GiB),
                                               entrada("/b/qwen-teste-q4_k_m.gguf", 2 * GiB)};
  const PlanoDaApi plano = planejarPerfisDaApi(modelos, perfilSeguroDaApi(perfil), std::nullopt, 8192, nullptr);
  ASSERT_EQ(plano.perfis.size(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string raiz = nomeSeguroDoModeloApi(modelos[i].modelo.apelido()) + "-" + etiqueta(modelos[i].modelo.caminho);
    const auto& g = plano.perfis[2 * i];
    const auto& e = plano.perfis[2 * i + 1];
    EXPECT_EQ(g.nome, raiz);
    EXPECT_FALSE(g.embedding);
    EXPECT_EQ(e.nome, raiz + "-embedding");
    EXPECT_TRUE(e.embedding);
    // No card: everything it needs is main memory, at least 256 MiB.
    EXPECT_EQ(g.bytesVram, 0);
    EXPECT_GE(g.bytesRam, 256 * MiB);
    const PedidoDoMotor& pg = plano.pedidos.at(g.nome);
    const PedidoDoMotor& pe = plano.pedidos.at(e.nome);
    EXPECT_EQ(pg.caminhoDoModelo, modelos[i].modelo.caminho);
    EXPECT_EQ(pg.apelido, g.nome);
    EXPECT_FALSE(pg.embeddings);
    EXPECT_TRUE(pe.embeddings);
    EXPECT_FALSE(pg.registrar);
    EXPECT_LE(pg.contexto, 8192);
    EXPECT_EQ(plano.modelosPorNome.at(e.nome), modelos[i].modelo);
  }
  EXPECT_NE(plano.perfis[0].nome, plano.perfis[2].nome);
  EXPECT_TRUE(plano.partilhados.empty());
}

TEST(PerfisDaApi, FourEnginesShareTheCoresSoEachGetsAQuarterOfTheThreads) {
  struct Caso {
    int nucleos, threads;
  } casos[] = {{1, 1}, {2, 1}, {6, 1}, {9, 1}, {10, 2}, {16, 2}, {64, 2}};
  for (const auto& c : casos) {
    const auto plano = planejarPerfisDaApi({entrada("/m/leve.gguf", 1 * GiB)},
                                           perfilSeguroDaApi(computador(32 * GiB, 24 * GiB, c.nucleos)), std::nullopt,
                                           4096, nullptr);
    ASSERT_FALSE(plano.pedidos.empty()) << c.nucleos;
    for (const auto& [nome, pedido] : plano.pedidos) EXPECT_EQ(pedido.threads, c.threads) << c.nucleos << " " << nome;
  }
}

TEST(PerfisDaApi, AModelTooBigIsLeftOutUnlessTheMainEngineRunsItAndThenOnlyItsGenerationIsLent) {
  const auto perfil = perfilSeguroDaApi(computador(16 * GiB, 8 * GiB));
  const auto grande = entrada("/m/enorme-q8_0.gguf", 60 * GiB);
  EXPECT_TRUE(planejarPerfisDaApi({grande}, perfil, std::nullopt, 8192, nullptr).perfis.empty());

  auto principal = std::make_shared<PedidoDoMotor>();
  principal->caminhoDoModelo = grande.modelo.caminho;
  principal->apelido = "enorme";
  principal->contexto = 4096;
  const auto plano = planejarPerfisDaApi({grande}, perfil, std::nullopt, 8192, principal);
  ASSERT_EQ(plano.perfis.size(), 1u);
  EXPECT_FALSE(plano.perfis[0].embedding);
  // A lent engine costs the pool nothing.
  EXPECT_EQ(plano.perfis[0].bytesRam, 0);
  EXPECT_EQ(plano.perfis[0].bytesVram, 0);
  EXPECT_TRUE(plano.perfis[0].lento);
  ASSERT_EQ(plano.partilhados.count(plano.perfis[0].nome), 1u);
  EXPECT_EQ(plano.partilhados.at(plano.perfis[0].nome).get(), principal.get());
}

TEST(PerfisDaApi, ACardThatHidesItsFreeMemoryIsPlannedAsNoCard) {
  auto perfil = computador(32 * GiB, 24 * GiB);
  perfil.gpus = {placa(12 * GiB, std::nullopt)};
  perfil.pastaAnalisada = "/m";
  const auto seguro = perfilSeguroDaApi(perfil);
  EXPECT_TRUE(seguro.gpus.empty());
  EXPECT_TRUE(seguro.pastaAnalisada.empty());
  EXPECT_EQ(seguro.ramTotal, perfil.ramTotal);

  const auto e = entrada("/m/medio-q4_k_m.gguf", 4 * GiB);
  const auto plano = planejarPerfisDaApi({e}, seguro, std::nullopt, 4096, nullptr);
  ASSERT_FALSE(plano.perfis.empty());
  const Veredito v = avaliarCabimento(e.especificacao, seguro, 4096, false);
  EXPECT_EQ(plano.perfis[0].bytesVram, 0);
  EXPECT_EQ(plano.perfis[0].bytesRam, std::max(v.bytesNecessarios, 256 * MiB));

  // With a card that tells its free memory, part of the need moves to it.
  perfil.gpus = {placa(12 * GiB, 11 * GiB)};
  const auto comPlaca = planejarPerfisDaApi({e}, perfilSeguroDaApi(perfil), std::nullopt, 4096, nullptr);
  ASSERT_FALSE(comPlaca.perfis.empty());
  EXPECT_GT(comPlaca.perfis[0].bytesVram, 0);
  EXPECT_LT(comPlaca.perfis[0].bytesRam, plano.perfis[0].bytesRam);
}

// A service whose engines are the stand-in, with one small model.
struct ComModelo : Servico {
  std::string modelos = pasta.caminho + "/modelos";
  std::string modelo = modelos + "/qwen-teste-q4_k_m.gguf";

  explicit ComModelo(bool comModelo = true) {
    fs::create_directories(modelos);
    if (comModelo) {
      teste::escreverArquivo(modelo, gguf(32768));
      fakes::escreverRoteiroDoLlama(modelo, R"({"carga_ms": 200, "resposta": "Olá do motor", "tokens_por_segundo": 42.5})");
    }
    ia.fabricaDoMotor = [] {
      MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.portaPreferida = 0;
      o.passoDaCarga = 50ms;
      o.prazoDeCarga = 20s;
      o.esperaDoTerm = 2s;
      o.esperaDoKill = 2s;
      return std::make_unique<MotorLocal>(std::move(o));
    };
    base::rodar(ia.iniciar(pasta.caminho));
    ia.config().pastaDeModelos = modelos;
    ia.config().ativo = true;
  }
  ~ComModelo() { base::rodar(ia.encerrar()); }
};

TEST(ControladorServidor, AStartWithNothingToServeTellsWhyAndLeavesNothingListening) {
  ComModelo s(false);
  auto& c = s.ia.servidorLocal();
  int avisos = 0;
  c.adicionarOuvinte([&] { ++avisos; });
  base::rodar(c.ligar(ConfigServidorApi({}, teste::portaTcpLivre(), false)));
  EXPECT_EQ(c.mensagem(), t("Não foi possível ligar o servidor. Confira o motor, os modelos e a porta da API."));
  EXPECT_FALSE(c.ocupado());
  EXPECT_FALSE(c.ligado());
  EXPECT_EQ(c.servidor(), nullptr);
  EXPECT_EQ(c.baseUrl(), "");
  EXPECT_TRUE(c.carregados().empty());
  EXPECT_FALSE(c.tokensPorSegundo());
  EXPECT_GE(avisos, 2);
}

TEST(ControladorServidor, AStopOvertakesAStartAndASecondStartMeanwhileDoesNothing) {
  ComModelo s;
  auto& c = s.ia.servidorLocal();
  const auto antes = c.geracao();
  bool terminouLigar = false, terminouLigar2 = false;
  auto ligar = [](ControladorServidorLocal& c, bool& fim) -> base::Tarefa<void> {
    auto l = c.ligar(ConfigServidorApi({}, teste::portaTcpLivre(), false));
    co_await std::move(l);
    fim = true;
  };
  base::disparar(ligar(c, terminouLigar), "ligar");
  ASSERT_TRUE(teste::esperarAte([&] { return c.ocupado(); }));
  // A second start while one runs does nothing at all.
  base::disparar(ligar(c, terminouLigar2), "ligar de novo");
  ASSERT_TRUE(teste::esperarAte([&] { return terminouLigar2; }));
  EXPECT_EQ(c.geracao(), antes + 1);

  int fins = 0;
  auto desligar = [](ControladorServidorLocal& c, int& fins) -> base::Tarefa<void> {
    auto d = c.desligar();
    co_await std::move(d);
    ++fins;
  };
  base::disparar(desligar(c, fins), "desligar");
  ASSERT_TRUE(teste::esperarAte([&] { return fins == 1 && terminouLigar; }, 20000ms));
  EXPECT_EQ(c.geracao(), antes + 2);
  EXPECT_FALSE(c.ocupado());
  EXPECT_FALSE(c.ligado());
  EXPECT_EQ(c.servidor(), nullptr);
  // The overtaken start says nothing: the person asked for the stop.
  EXPECT_EQ(c.mensagem(), "");

}

TEST(ControladorServidor, TheLentMainEngineAnswersUntilItRunsAnotherRequest) {
  ComModelo s;
  s.ia.config().modeloAtivo = s.modelo;
  base::rodar(s.ia.atualizarModelosNoPc());
  base::rodar(s.ia.ligarMotor());
  MotorLocal& motor = s.ia.motor();
  ASSERT_EQ(motor.estado(), EstadoDoMotor::ligado) << motor.erro();
  const std::shared_ptr<const PedidoDoMotor> pedido = motor.pedido();

  DestinoApiLocal d = compartilharMotorPrincipal(motor, *pedido);
  EXPECT_EQ(d.base, motor.baseUrl());
  EXPECT_EQ(d.chave, motor.chave());
  EXPECT_EQ(d.modelo, pedido->apelido);
  ASSERT_TRUE(d.disponivel);
  EXPECT_TRUE(d.disponivel());
  // Closing a lent engine never stops it.
  base::rodar(d.fechar());
  EXPECT_EQ(motor.estado(), EstadoDoMotor::ligado);

  // An equal request is still another start: the lease is gone.
  PedidoDoMotor igual = *pedido;
  try {
    (void)compartilharMotorPrincipal(motor, igual);
    ADD_FAILURE() << "a copy of the request was lent";
  } catch (const FalhaApiLocal& f) {
    EXPECT_EQ(f.code, "model_changed");
  }
  base::rodar(motor.desligar());
  EXPECT_FALSE(d.disponivel());
  try {
    (void)compartilharMotorPrincipal(motor, *pedido);
    ADD_FAILURE() << "a stopped engine was lent";
  } catch (const FalhaApiLocal& f) {
    EXPECT_EQ(f.code, "model_changed");
    EXPECT_EQ(f.message(), "Restart the local server after switching the main model.");
  }
}

bool vivo(int pid) {
  const std::string stat = teste::lerArquivo("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  const auto fecha = stat.rfind(')');
  return fecha == std::string::npos || stat.compare(fecha + 2, 1, "Z") != 0;
}

TEST(ControladorServidor, EnginesAnEarlierRunLeftInTheApiFolderDieAtTheNextStart) {
  PastaTemporaria pasta;
  const fs::path api = fs::path(pasta.caminho) / "ia_local" / "api";
  const fs::path trabalho = api / "qwen-teste-0123456789";
  fs::create_directories(trabalho);
  // Other entries are left as they are.
  teste::escreverArquivo((api / "nota.txt").string(), "x");
  const std::string modelo = pasta.caminho + "/orfao.gguf";
  teste::escreverArquivo(modelo, "GGUF");
  const std::string llama = fakes::caminhoDoLlamaServer();
  const char* argv[] = {ZEREZI_MOTOR_ORFAO_AUXILIAR, llama.c_str(), trabalho.c_str(), modelo.c_str(), nullptr};
  GError* erro = nullptr;
  base::ObjetoG<GSubprocess> app(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &erro));
  ASSERT_TRUE(app) << (erro ? erro->message : "");
  base::ObjetoG<GDataInputStream> saida(g_data_input_stream_new(g_subprocess_get_stdout_pipe(app.get())));
  char* linha = g_data_input_stream_read_line(saida.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(linha, nullptr);
  EXPECT_STREQ(linha, "pronto");
  g_free(linha);
  const int orfao = std::atoi(teste::lerArquivo((trabalho / "motor.pid").string()).c_str());
  ASSERT_GT(orfao, 0);
  // The app dies the hard way; its engine stays behind.
  g_subprocess_force_exit(app.get());
  g_subprocess_wait(app.get(), nullptr, nullptr);
  ASSERT_TRUE(vivo(orfao));

  {
    EstadoFalso estado;
    IaLocal ia;
    ia.ganchos = estado.ganchos();
    ia.pastasConhecidas = PastasConhecidas{pasta.caminho + "/home", {}};
    base::rodar(ia.iniciar(pasta.caminho));
    EXPECT_TRUE(teste::esperarAte([&] { return !vivo(orfao); }, 10000ms));
    EXPECT_FALSE(fs::exists(trabalho / "motor.pid"));
    EXPECT_TRUE(fs::exists(api / "nota.txt"));
    base::rodar(ia.encerrar());
  }
  if (vivo(orfao)) ::kill(orfao, SIGKILL);
}

struct Resposta {
  int status = 0;
  std::string corpo;
};

Resposta pedir(const std::string& metodo, const std::string& url, const std::string& chave, const std::string& corpo = {}) {
  base::ObjetoG<SoupSession> s(soup_session_new_with_options("timeout", 20, nullptr));
  base::ObjetoG<SoupMessage> m(soup_message_new(metodo.c_str(), url.c_str()));
  const std::string a = "Bearer " + chave;
  soup_message_headers_replace(soup_message_get_request_headers(m.get()), "Authorization", a.c_str());
  if (!corpo.empty()) {
    GBytes* b = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(m.get(), "application/json", b);
    g_bytes_unref(b);
  }
  // The server runs on this loop: send and wait without blocking it.
  Resposta r;
  bool pronto = false;
  struct Ctx {
    Resposta* r;
    bool* pronto;
    SoupMessage* m;
  } ctx{&r, &pronto, m.get()};
  soup_session_send_and_read_async(
      s.get(), m.get(), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* o, GAsyncResult* res, gpointer d) {
        auto* c = static_cast<Ctx*>(d);
        GBytes* b = soup_session_send_and_read_finish(SOUP_SESSION(o), res, nullptr);
        c->r->status = static_cast<int>(soup_message_get_status(c->m));
        if (b) {
          gsize n = 0;
          auto* p = static_cast<const char*>(g_bytes_get_data(b, &n));
          c->r->corpo.assign(p ? p : "", n);
          g_bytes_unref(b);
        }
        *c->pronto = true;
      },
      &ctx);
  teste::esperarAte([&] { return pronto; }, 30000ms);
  return r;
}

TEST(ControladorServidor, AStartServesTheModelStartsItsEngineInItsFolderAndAStopLeavesNoProcess) {
  ASSERT_FALSE(ServidorApiLocal::gerarChave().empty());
  ComModelo s;
  auto& c = s.ia.servidorLocal();
  const int porta = teste::portaTcpLivre();
  base::rodar(c.ligar(ConfigServidorApi({}, porta, false)));
  ASSERT_TRUE(c.ligado()) << c.mensagem();
  EXPECT_FALSE(c.ocupado());
  EXPECT_EQ(c.baseUrl(), "http://127.0.0.1:" + std::to_string(porta) + "/v1");
  const auto& perfis = c.servidor()->modelos().perfis();
  ASSERT_EQ(perfis.size(), 2u);
  const std::string nome = perfis[0].nome;

  const Resposta lista = pedir("GET", c.baseUrl() + "/models", c.servidor()->chave());
  EXPECT_EQ(lista.status, 200) << lista.corpo;
  EXPECT_NE(lista.corpo.find(nome), std::string::npos);

  const std::string corpo = nlohmann::json{{"model", nome}, {"messages", {{{"role", "user"}, {"content", "Oi"}}}}}.dump();
  const Resposta r = pedir("POST", c.baseUrl() + "/chat/completions", c.servidor()->chave(), corpo);
  EXPECT_EQ(r.status, 200) << r.corpo;
  const fs::path trabalho = fs::path(s.pastaDaIa()) / "api" / nome;
  EXPECT_TRUE(fs::exists(trabalho / "motor.pid"));
  const int pid = std::atoi(teste::lerArquivo((trabalho / "motor.pid").string()).c_str());
  EXPECT_TRUE(teste::esperarAte([&] { return !c.carregados().empty(); }));
  EXPECT_EQ(c.carregados(), std::vector<std::string>{nome});

  // Two stops while the engine closes are one stop.
  const auto antes = c.geracao();
  int fins = 0;
  auto desligar = [](ControladorServidorLocal& c, int& fins) -> base::Tarefa<void> {
    auto d = c.desligar();
    co_await std::move(d);
    ++fins;
  };
  base::disparar(desligar(c, fins), "desligar 1");
  base::disparar(desligar(c, fins), "desligar 2");
  ASSERT_TRUE(teste::esperarAte([&] { return fins == 2; }, 20000ms));
  EXPECT_EQ(c.geracao(), antes + 1);
  EXPECT_FALSE(c.ocupado());
  EXPECT_FALSE(c.ligado());
  EXPECT_TRUE(c.carregados().empty());
  if (pid > 0) {
    EXPECT_TRUE(teste::esperarAte([&] { return !vivo(pid); }, 10000ms));
  }
}

} // namespace controlador_teste

// The tool calls of a turn: run between two rounds of the stream, refused in
// plan mode, chained and closed on a stop, guarded by the owner, and the
// image tool over the provider's image endpoint.
#include <gtest/gtest.h>

#include <map>

#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/memoria_projeto/diario_duravel.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"

namespace teste {
namespace {

using zerezi::ChamadaDeFerramenta;
using zerezi::PedidoFerramenta;
using zerezi::RespostaFerramenta;

using FerramentasDoTurnoTest = FerramentasTeste;

// One call through the executor, its result or the text of its failure kept
// (parameters, not captures: the coroutine outlives the full expression).
base::Tarefa<void> chamar(zerezi::ArgumentosDoCiclo::Executor executor, PedidoFerramenta pedido,
                          std::optional<RespostaFerramenta>* resposta, std::string* falha) {
  try {
    *resposta = co_await executor(std::move(pedido));
  } catch (const std::exception& e) {
    *falha = e.what();
  }
}

TEST_F(FerramentasDoTurnoTest, UmaChamadaRodaEntreDuasRodadasEFicaComoAcaoDaResposta) {
  std::vector<std::string> vistos;
  std::optional<std::string> conversaDaZona;
  registrar("eco_teste", [&](PedidoFerramenta p, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    vistos.push_back(p.argumentos.json().value("texto", "") + "@" + c.conversaId);
    // A prompt the call raises, even after a wait, counts for its conversation.
    co_await base::esperar(std::chrono::milliseconds(1));
    conversaDaZona = zerezi::StatusDasConversas::conversaDaZona();
    co_return ok("eco: " + p.argumentos.json().value("texto", ""), "Ecoou");
  });
  roteiro({chamadas({{"c1", "eco_teste", {{"texto", "olá"}}}, {"c2", "nao_existe", nlohmann::json::object()}}),
           resposta({"Pronto."})});

  auto& s = preparar();
  EXPECT_EQ(escutar(s, entrada()), "");

  EXPECT_EQ(vistos, std::vector<std::string>{"olá@" + conversa.id()});
  EXPECT_EQ(conversaDaZona, conversa.id());
  ASSERT_EQ(s.viva->acoes.size(), 2u);
  const auto& eco = s.viva->acoes[0];
  EXPECT_EQ(eco.id(), "c1");
  EXPECT_EQ(eco.ferramenta(), "eco_teste");
  EXPECT_EQ(eco.rotulo(), "Ecoou");
  EXPECT_TRUE(eco.ok());
  EXPECT_EQ(eco.saida(), "eco: olá");
  // An unknown tool is a failed result the model reads, not a broken turn.
  const auto& desconhecida = s.viva->acoes[1];
  EXPECT_FALSE(desconhecida.ok());
  EXPECT_EQ(desconhecida.saida(), "Não existe ferramenta chamada \"nao_existe\".");
  EXPECT_EQ(desconhecida.rotulo(), "Ferramenta desconhecida");
  EXPECT_EQ(s.resposta, "Pronto.");

  // The second round carried both results back to the model.
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  const std::string segunda = provedor.pedidos()[1].corpo;
  EXPECT_NE(segunda.find("eco: olá"), std::string::npos);
  EXPECT_NE(segunda.find("Não existe ferramenta chamada"), std::string::npos);
  // Nothing is left to close after the stream.
  EXPECT_FALSE(s.encerrarFerramentas);
}

TEST_F(FerramentasDoTurnoTest, NoModoPlanoAEscritaERecusadaEALeituraRodaSemSegredos) {
  int escritas = 0;
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++escritas;
    co_return ok("gravado");
  }, true);
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    RespostaFerramenta r = ok("config: api_key=abcd1234efgh\nAuthorization: Bearer abcdefghijklmnop", "Leu .env");
    r.imagens.push_back({"aGVsbG8=", "image/png"});
    co_return r;
  });
  roteiro({chamadas({{"e1", "escrever_arquivo", {{"caminho", "a.txt"}, {"conteudo", "x"}}},
                     {"l1", "ler_arquivo", {{"caminho", ".env"}}}}),
           resposta({"Plano pronto."})});

  auto& s = preparar();
  EXPECT_EQ(escutar(s, entrada(/*modoPlano=*/true)), "");

  EXPECT_EQ(escritas, 0);
  const auto* escrita = acao(s, "escrever_arquivo");
  ASSERT_TRUE(escrita);
  EXPECT_FALSE(escrita->ok());
  EXPECT_EQ(escrita->saida(), "Modo Plano: apenas leitura. Nada foi executado.");
  EXPECT_EQ(escrita->rotulo(), "Modo Plano");

  const auto* leitura = acao(s, "ler_arquivo");
  ASSERT_TRUE(leitura);
  EXPECT_TRUE(leitura->ok());
  EXPECT_EQ(leitura->saida().find("abcd1234efgh"), std::string::npos) << leitura->saida();
  EXPECT_EQ(leitura->saida().find("abcdefghijklmnop"), std::string::npos) << leitura->saida();
  EXPECT_NE(leitura->saida().find("api_key="), std::string::npos);
  // Images of a plan read do not reach the model.
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_EQ(provedor.pedidos()[1].corpo.find("aGVsbG8="), std::string::npos);
}

TEST_F(FerramentasDoTurnoTest, OsSegredosSaemDoResultadoGuardadoEDeTudoQueVaiAoProvedor) {
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    RespostaFerramenta r = ok("DB_PASSWORD=hunter22\nurl postgres://app:senhaforte@db/app", "Leu .env");
    r.detalhe = "Authorization: Bearer abcdefghijklmnop";
    co_return r;
  });
  roteiro({chamadas({{"l1", "ler_arquivo", {{"caminho", ".env"}}}}), resposta({"Lido."})});

  auto& s = preparar();
  auto e = entrada();
  e.systemPrompt = "Chave do projeto: sk-abcdefghijklmnopqrstuvwx";
  e.contexto.emplace_back("user", "minha api_key=chave-da-pessoa-123");
  EXPECT_EQ(escutar(s, std::move(e)), "");

  const auto* leitura = acao(s, "ler_arquivo");
  ASSERT_TRUE(leitura);
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  std::vector<std::string> guardados{leitura->saida(), leitura->detalhe()};
  for (const auto& m : base::rodar(db->listMessages(conversa.id()))) {
    for (const auto& a : m.acoes) {
      guardados.push_back(a.saida());
      guardados.push_back(a.detalhe());
    }
  }
  for (const char* segredo : {"hunter22", "senhaforte", "abcdefghijklmnop"}) {
    for (const auto& g : guardados) EXPECT_EQ(g.find(segredo), std::string::npos) << g;
    EXPECT_EQ(provedor.pedidos()[1].corpo.find(segredo), std::string::npos) << segredo;
  }
  for (const auto& p : provedor.pedidos()) {
    EXPECT_EQ(p.corpo.find("sk-abcdefghijklmnopqrstuvwx"), std::string::npos);
    EXPECT_EQ(p.corpo.find("chave-da-pessoa-123"), std::string::npos);
  }
  EXPECT_NE(provedor.pedidos()[1].corpo.find("DB_PASSWORD="), std::string::npos);
  EXPECT_EQ(leitura->saida().find("DB_PASSWORD=[SEGREDO REDIGIDO PELO ZEREZI]"), 0u) << leitura->saida();
}

TEST_F(FerramentasDoTurnoTest, NoModoPlanoUmaLeituraQueViuAContaMudarParaOTurno) {
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    co_await store->setContaLocal("outra@exemplo.com");
    co_return ok("conteúdo de outra conta");
  });
  roteiro({chamadas({{"l1", "ler_arquivo", {{"caminho", "a.txt"}}}}), resposta({"fim"})});

  auto& s = preparar();
  escutar(s, entrada(/*modoPlano=*/true));

  // The turn stopped, and what was read under the other account reached
  // neither the model nor the answer.
  EXPECT_TRUE(s.cancelada);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  for (const auto& a : s.viva->acoes) EXPECT_EQ(a.saida().find("outra conta"), std::string::npos);
}

TEST_F(FerramentasDoTurnoTest, UmaParadaComDuasChamadasNaFilaFazASegundaFalharSemRodar) {
  bool primeiraComecou = false;
  bool primeiraViuOFechamento = false;
  int segundas = 0;
  registrar("demorada", [&](PedidoFerramenta, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    primeiraComecou = true;
    // A tool that honours its edit context ends when the turn closes.
    try {
      co_await base::esperar(std::chrono::seconds(30), *c.cancelamento);
    } catch (const base::TarefaCancelada&) {
      primeiraViuOFechamento = true;
    }
    co_return ok("interrompida");
  });
  registrar("segunda", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++segundas;
    co_return ok("rodou");
  });

  auto& s = preparar();
  auto execucoes = ferramentasDoTurno(*estado)._execucoesDoTurno(s, entrada());
  s.encerrarFerramentas = [execucoes] { execucoes->iniciarEncerramento(); };
  auto executor = execucoes->executorDoCiclo();

  std::optional<RespostaFerramenta> r1, r2;
  std::string falha1, falha2;
  base::EscopoDeTarefas escopo;
  escopo.disparar(chamar(executor, {"a", "demorada", {}, false, {}}, &r1, &falha1), "primeira");
  escopo.disparar(chamar(executor, {"b", "segunda", {}, false, {}}, &r2, &falha2), "segunda");
  esperarAte([&] { return primeiraComecou; }, std::chrono::milliseconds(2000));
  ASSERT_TRUE(primeiraComecou);

  motorDeTurnos(*estado).stopEm(conversa.id());
  esperarAte([&] { return r1.has_value() && !falha2.empty(); }, std::chrono::milliseconds(2000));

  EXPECT_EQ(falha2, "edicao_encerrada");
  EXPECT_FALSE(r2);
  EXPECT_EQ(segundas, 0);
  EXPECT_TRUE(primeiraViuOFechamento);
  // Both ended, so closing is clean; a call after it is refused at once.
  EXPECT_NO_THROW(base::rodar(execucoes->encerrar()));
  EXPECT_THROW(base::rodar(executor({"c", "segunda", {}, false, {}})), zerezi::EdicaoEncerrada);
  EXPECT_EQ(segundas, 0);
}

TEST_F(FerramentasDoTurnoTest, OEncerramentoQueNaoTerminaNoPrazoFalhaComoCheckpointIncompleto) {
  bool comecou = false;
  registrar("teimosa", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    comecou = true;
    co_await base::esperar(std::chrono::seconds(30)); // ignores the closing
    co_return ok("fim");
  });
  auto& s = preparar();
  auto execucoes = ferramentasDoTurno(*estado)._execucoesDoTurno(s, entrada());
  execucoes->limiteDoEncerramento = std::chrono::milliseconds(100);
  auto executor = execucoes->executorDoCiclo();
  std::optional<RespostaFerramenta> r;
  std::string falha;
  base::EscopoDeTarefas escopo;
  escopo.disparar(chamar(executor, {"a", "teimosa", {}, false, {}}, &r, &falha), "teimosa");
  esperarAte([&] { return comecou; }, std::chrono::milliseconds(2000));

  std::string texto;
  try {
    base::rodar(execucoes->encerrar());
  } catch (const zerezi::CheckpointRuntimeIncompleto& e) {
    texto = e.what();
  }
  EXPECT_EQ(texto.rfind("checkpoint_incompleto: ", 0), 0u) << texto;
  // A second call gives the same outcome without waiting again.
  EXPECT_THROW(base::rodar(execucoes->encerrar()), zerezi::CheckpointRuntimeIncompleto);
}

TEST_F(FerramentasDoTurnoTest, TrocarDeContaDuranteOTurnoFazAProximaChamadaFalharComAccountChanged) {
  int depois = 0;
  registrar("trocar_conta", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    co_await store->setContaLocal("outra@exemplo.com");
    co_return ok("trocou");
  });
  registrar("depois", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++depois;
    co_return ok("rodou");
  });
  roteiro({chamadas({{"t1", "trocar_conta", nlohmann::json::object()}, {"d1", "depois", nlohmann::json::object()}}),
           resposta({"fim"})});

  auto& s = preparar();
  escutar(s, entrada());

  EXPECT_EQ(depois, 0);
  const auto* a = acao(s, "depois");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->ok());
  EXPECT_NE(a->saida().find("account_changed"), std::string::npos) << a->saida();
}

TEST_F(FerramentasDoTurnoTest, UmaChamadaConfirmadaComEfeitoNaoRodaDeNovoNaMesmaResposta) {
  int gravacoes = 0;
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++gravacoes;
    co_return ok("gravou a.txt", "Gravou a.txt");
  }, true);
  const nlohmann::json args{{"caminho", "a.txt"}, {"conteudo", "x"}};
  roteiro({chamadas({{"g1", "escrever_arquivo", args}}), resposta({"ok"}), chamadas({{"g2", "escrever_arquivo", args}}),
           resposta({"ok de novo"}), chamadas({{"g3", "escrever_arquivo", args}}), resposta({"nova resposta"})});

  // Two passes of one answer, as a continuation or a retry makes them.
  auto& s = preparar();
  EXPECT_EQ(escutar(s, entrada()), "");
  EXPECT_EQ(escutar(s, entrada()), "");

  EXPECT_EQ(gravacoes, 1);
  ASSERT_EQ(s.viva->acoes.size(), 2u);
  const auto& a = s.viva->acoes[1];
  EXPECT_TRUE(a.ok());
  EXPECT_EQ(a.rotulo(), "Preservado: Gravou a.txt");
  EXPECT_EQ(a.saida(), "AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: gravou a.txt");

  // A new answer asks for the write again on purpose: it runs.
  auto& nova = preparar();
  EXPECT_EQ(escutar(nova, entrada()), "");
  EXPECT_EQ(gravacoes, 2);
}

// A task resumed after the app was killed carries its journal: what it
// confirmed is given back, what was left running is not run blind again.
TEST_F(FerramentasDoTurnoTest, UmaTarefaRetomadaNaoRepeteOQueSeuDiarioConfirmouNemOQueFicouIncerto) {
  int gravacoes = 0;
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++gravacoes;
    co_return ok("gravou");
  }, true);
  const nlohmann::json gravarA{{"caminho", "a.txt"}, {"conteudo", "x"}};
  const nlohmann::json gravarB{{"caminho", "b.txt"}, {"conteudo", "y"}};
  auto pedido = [](std::string id, const nlohmann::json& args) {
    PedidoFerramenta p;
    p.id = std::move(id);
    p.nome = "escrever_arquivo";
    p.argumentos = zerezi::ValorJson(nlohmann::ordered_json::parse(args.dump()));
    return p;
  };
  zerezi::ExecucaoDaTarefa anterior;
  anterior.etapa = "recuperando";
  zerezi::retomada_duravel::iniciarNoDiario(anterior, pedido("antes-a", gravarA), 1, "Gravando a.txt");
  zerezi::retomada_duravel::concluirNoDiario(anterior, pedido("antes-a", gravarA), ok("gravou a.txt", "Gravou a.txt"), 2);
  zerezi::retomada_duravel::iniciarNoDiario(anterior, pedido("antes-b", gravarB), 3, "Gravando b.txt");
  auto incerta = anterior.diario.back().json();
  incerta["estado"] = "incerta";
  anterior.diario.back() = zerezi::ValorJson(incerta);

  // The model asks again, with the keys in another order.
  roteiro({chamadas({{"g1", "escrever_arquivo", {{"conteudo", "x"}, {"caminho", "a.txt"}}},
                     {"g2", "escrever_arquivo", gravarB}}),
           resposta({"ok"})});
  auto& s = preparar();
  s.viva->execucao = anterior;
  EXPECT_EQ(escutar(s, entrada()), "");

  EXPECT_EQ(gravacoes, 0);
  ASSERT_EQ(s.viva->acoes.size(), 2u);
  EXPECT_TRUE(s.viva->acoes[0].ok());
  EXPECT_EQ(s.viva->acoes[0].saida(), "AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: gravou a.txt");
  EXPECT_FALSE(s.viva->acoes[1].ok());
  EXPECT_EQ(s.viva->acoes[1].rotulo(), "Conferir antes de agir: Requer conferência: Gravando b.txt");
  // Both answers are journalled too, and the journal reached the database.
  ASSERT_TRUE(s.viva->execucao);
  EXPECT_EQ(s.viva->execucao->diario.size(), 4u);
  std::optional<zerezi::Message> guardada;
  for (const auto& m : linhas(conversa.id())) {
    if (m.id() == s.viva->id()) guardada = m;
  }
  ASSERT_TRUE(guardada && guardada->execucao);
  EXPECT_EQ(guardada->execucao->diario.size(), 4u);
}

// A 1×1 RGB PNG.
// The image tool is the turn's own; the route only has to offer it.
zerezi::EntradaDaEscuta comGerarImagem(zerezi::EntradaDaEscuta e) {
  e.ferramentas.push_back({"gerar_imagem", "gera uma imagem", nlohmann::ordered_json{{"type", "object"}}});
  return e;
}

constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP438AAAAQBAYDFKhhdAAAAAElFTkSuQmCC";

TEST_F(FerramentasDoTurnoTest, GerarImagemComTamanhoForaDosQuatroGeraEmAuto) {
  provedor.responder("POST", "/v1/images/generations",
                     fakes::RoteiroDaResposta::inteira(
                         200, nlohmann::json{{"data", {{{"b64_json", kPng}, {"revised_prompt", "um gato ao sol"}}}}}
                                  .dump()));
  roteiro({chamadas({{"i1", "gerar_imagem", {{"prompt", "  um gato  "}, {"size", "999x999"}}}}),
           resposta({"Aqui está."})});

  auto& s = preparar();
  EXPECT_EQ(escutar(s, comGerarImagem(entrada())), "");

  std::optional<nlohmann::json> pedidoDaImagem;
  for (const auto& p : provedor.pedidos()) {
    if (p.caminho == "/v1/images/generations") pedidoDaImagem = nlohmann::json::parse(p.corpo);
  }
  ASSERT_TRUE(pedidoDaImagem) << (acao(s, "gerar_imagem") ? acao(s, "gerar_imagem")->saida() : "sem ação");
  EXPECT_EQ(pedidoDaImagem->value("size", ""), "auto");

  const auto* a = acao(s, "gerar_imagem");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->ok()) << a->saida();
  EXPECT_EQ(a->detalhe(), "um gato ao sol");
  EXPECT_EQ(a->saida(), "Imagem gerada e anexada à resposta com o modelo m1.");
  ASSERT_TRUE(s.viva->geracaoEmCurso);
  EXPECT_EQ(s.viva->geracaoEmCurso->json().value("state", ""), "completed");
  EXPECT_EQ(s.viva->geracaoEmCurso->json().value("provenance", ""), "external");
  int imagens = 0;
  for (const auto& p : s.viva->parts) {
    if (p.type() != "image") continue;
    ++imagens;
    ASSERT_TRUE(p.path());
    EXPECT_TRUE(std::filesystem::exists(*p.path()));
  }
  EXPECT_EQ(imagens, 1);
}

TEST_F(FerramentasDoTurnoTest, GerarImagemSemDescricaoFalhaSemChamarOProvedor) {
  roteiro({chamadas({{"i1", "gerar_imagem", {{"prompt", "   "}}}}), resposta({"Não deu."})});
  auto& s = preparar();
  EXPECT_EQ(escutar(s, comGerarImagem(entrada())), "");
  const auto* a = acao(s, "gerar_imagem");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->ok()) << a->saida();
  EXPECT_NE(a->saida().find("A ferramenta não informou a descrição da imagem."), std::string::npos);
  for (const auto& p : provedor.pedidos()) EXPECT_NE(p.caminho, "/v1/images/generations");
}

// A worker keeps only the tools its task allows: the list offered and the
// call itself.
TEST_F(FerramentasDoTurnoTest, UmTrabalhadorSoRodaAsFerramentasQueSuaTarefaPermite) {
  int escritas = 0;
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++escritas;
    co_return ok("gravado");
  }, true);
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    co_return ok("lido");
  });
  conversa.segundoPlano = true;
  conversa.codigo = true;
  base::rodar(db->upsertConversation(conversa));
  zerezi::Tarefa tarefa;
  tarefa.id = "t-trabalhador";
  tarefa.agente = true;
  tarefa.conversaFilhaId = conversa.id();
  tarefa.ferramentasPermitidas = std::vector<std::string>{"ler_arquivo"};
  auto& tarefas = zerezi::Tarefas::instance();
  tarefas.lista.push_back(tarefa);
  struct Tirar {
    ~Tirar() {
      std::erase_if(zerezi::Tarefas::instance().lista, [](const zerezi::Tarefa& t) { return t.id == "t-trabalhador"; });
    }
  } tirar;

  roteiro({chamadas({{"e1", "escrever_arquivo", {{"caminho", "a.txt"}, {"conteudo", "x"}}},
                     {"l1", "ler_arquivo", {{"caminho", "a.txt"}}}}),
           resposta({"fim"})});
  auto& s = preparar();
  EXPECT_EQ(escutar(s, entrada()), "");
  EXPECT_EQ(escritas, 0);
  const auto* escrita = acao(s, "escrever_arquivo");
  ASSERT_TRUE(escrita);
  EXPECT_FALSE(escrita->ok());
  EXPECT_EQ(escrita->saida(), "O perfil deste trabalhador não permite a ferramenta escrever_arquivo.");
  EXPECT_EQ(escrita->rotulo(), "Bloqueado pelo perfil: escrever_arquivo");
  ASSERT_TRUE(acao(s, "ler_arquivo"));
  EXPECT_TRUE(acao(s, "ler_arquivo")->ok());
  // The worker's trail tells each step of its calls, in order.
  std::vector<std::string> trilha;
  for (const auto& ev : zerezi::Tarefas::instance().porConversaFilha(conversa.id())->eventos)
    trilha.push_back(ev.tipo + ": " + ev.rotulo);
  EXPECT_EQ(trilha, (std::vector<std::string>{"ferramenta_bloqueada: Bloqueou escrever_arquivo",
                                              "antes_ferramenta: Iniciou ler_arquivo",
                                              "depois_ferramenta: Concluiu ler_arquivo"}));

  const auto perfil = provedoresEMotores(*estado).providers.front();
  std::vector<std::string> nomes;
  for (const auto& f : listaDeFerramentas(*estado).ferramentasPara(perfil, "m1", conversa)) nomes.push_back(f.nome);
  // Outside the task's list nothing of the catalogue or the others stays.
  EXPECT_EQ(nomes, std::vector<std::string>{"ler_arquivo"});
}

} // namespace
} // namespace teste

namespace teste {
namespace {

class CofreDoTurnoTest : public FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::Projeto p;
    p.nome = "proj";
    p.caminho = raiz_ + "/a";
    base::rodar(zerezi::Projetos::instance().abrir(p));
    conversa.projeto = "proj";
    base::rodar(db->upsertConversation(conversa));
  }
  void TearDown() override {
    zerezi::Projetos::instance().usar(*store);
    FerramentasTeste::TearDown();
  }
};

TEST_F(CofreDoTurnoTest, AsFerramentasDeArquivoParamQuandoOProjetoOuSuaPermissaoMudamNoMeioDoTurno) {
  struct Caso {
    const char* nome;
    std::function<base::Tarefa<void>(zerezi::Store&, std::string raiz)> mudar;
    const char* codigo;
  };
  const std::vector<Caso> casos = {
      {"outra pasta com o mesmo nome",
       [](zerezi::Store&, std::string raiz) -> base::Tarefa<void> {
         zerezi::Projeto b;
         b.nome = "proj";
         b.caminho = raiz + "/b";
         co_await zerezi::Projetos::instance().abrir(b);
       },
       "project_mismatch"},
      {"arquivos negados",
       [](zerezi::Store&, std::string) -> base::Tarefa<void> {
         // As the permission screen sets it for that project.
         const auto proj = zerezi::Projetos::instance().porNome("proj");
         auto negar = [] {
           return zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::negar);
         };
         auto t = zerezi::Permissoes::rodarNoProjeto(proj->identidadeNoCatalogo(), std::move(negar));
         co_await std::move(t);
       },
       "files_permission_denied"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    int leituras = 0;
    registrar("mudar", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
      co_await caso.mudar(*store, raiz_);
      co_return ok("mudou");
    });
    registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
      ++leituras;
      co_return ok("conteúdo");
    });
    provedor.esquecerPedidos();
    roteiro({chamadas({{"l0", "ler_arquivo", {{"caminho", "x"}}},
                       {"m1", "mudar", nlohmann::json::object()},
                       {"l1", "ler_arquivo", {{"caminho", "x"}}}}),
             resposta({"fim"})});
    auto& s = preparar();
    EXPECT_EQ(escutar(s, entrada()), "");
    EXPECT_EQ(leituras, 1);
    ASSERT_EQ(s.viva->acoes.size(), 3u);
    EXPECT_TRUE(s.viva->acoes[0].ok());
    EXPECT_FALSE(s.viva->acoes[2].ok());
    EXPECT_NE(s.viva->acoes[2].saida().find(caso.codigo), std::string::npos) << s.viva->acoes[2].saida();
  }
}

// A whole coding turn: every call sees the turn's conversation, project and
// edit context, and the checkpoint a write hands back is stored in the
// message's task run and given to the next call.
TEST_F(CofreDoTurnoTest, UmTurnoDeCodigoRodaNaZonaDoSeuProjetoEGuardaOCheckpointNaExecucao) {
  const std::string identidade = zerezi::Projetos::instance().porNome("proj")->identidadeNoCatalogo();
  struct Visto {
    std::string conversa, projeto;
    bool plano = true, edicao = false;
    std::optional<std::string> checkpoint;
  };
  std::vector<Visto> vistos;
  auto ver = [&](const ChamadaDeFerramenta& c) {
    Visto v;
    if (const auto* turno = zerezi::Permissoes::turnoAtual()) {
      v.conversa = turno->conversaId;
      v.projeto = turno->projeto;
    }
    v.plano = zerezi::ModoPlano::ativo();
    v.edicao = zerezi::ContextoDeEdicao::cancelamentoAtual().has_value();
    if (c.checkpoint) v.checkpoint = c.checkpoint->id;
    vistos.push_back(v);
  };
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    ver(c);
    // Seen after a wait as well: the zone follows the call across the loop.
    co_await base::esperar(std::chrono::milliseconds(5));
    ver(c);
    zerezi::CheckpointDoTurno cp;
    cp.id = "turno-1";
    cp.criadoEm = 1;
    zerezi::ArquivoDoCheckpoint arq;
    arq.caminho = raiz_ + "/a/x.txt";
    arq.hashAntes = "antes";
    arq.hashDepois = "depois";
    cp.arquivos.push_back(arq);
    co_await c.aoAtualizarCheckpoint(cp);
    co_return ok("gravado");
  }, true);
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    ver(c);
    co_return ok("lido");
  });
  conversa.codigo = true;
  base::rodar(db->upsertConversation(conversa));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  roteiro({chamadas({{"e1", "escrever_arquivo", {{"caminho", "x.txt"}, {"conteudo", "y"}}}}),
           chamadas({{"l1", "ler_arquivo", {{"caminho", "x.txt"}}}}), resposta({"Feito."})});

  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Crie x.txt", {})), zerezi::ResultadoEnvio::enviado);
  esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));

  ASSERT_EQ(vistos.size(), 3u);
  for (const auto& v : vistos) {
    EXPECT_EQ(v.conversa, conversa.id());
    EXPECT_EQ(v.projeto, identidade);
    EXPECT_FALSE(v.plano);
    EXPECT_TRUE(v.edicao);
  }
  EXPECT_FALSE(vistos[0].checkpoint);
  EXPECT_EQ(vistos[2].checkpoint, std::optional<std::string>("turno-1"));

  std::optional<zerezi::Message> respostaGuardada;
  for (const auto& m : linhas(conversa.id())) {
    if (m.role == "assistant") respostaGuardada = m;
  }
  ASSERT_TRUE(respostaGuardada);
  ASSERT_TRUE(respostaGuardada->execucao);
  const auto j = respostaGuardada->execucao->toJson();
  EXPECT_EQ(j.value("pedido", ""), "Crie x.txt");
  // Without isolation the run edits the project directly.
  EXPECT_EQ(j.value("estado_da_promocao", ""), "direta");
  EXPECT_EQ(j.value("destino_da_tarefa", ""), "proj");
  EXPECT_TRUE(j.value("edicao_direta", false));
  ASSERT_TRUE(j.contains("checkpoint"));
  const auto cp = zerezi::CheckpointDoTurno::fromJson(j["checkpoint"]);
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->id, "turno-1");
  ASSERT_EQ(cp->arquivos.size(), 1u);
  EXPECT_EQ(cp->arquivos[0].caminho, raiz_ + "/a/x.txt");
  // Outside the turn nothing of it is bound.
  EXPECT_FALSE(zerezi::Permissoes::turnoAtual());
}

// Each call of a coding turn is journalled before it runs and closed with its
// result or its failure, in the stored task run of the answer.
TEST_F(CofreDoTurnoTest, CadaChamadaDeUmTurnoDeCodigoFicaNoDiarioDaExecucao) {
  std::vector<std::size_t> diarioDurante;
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    // Already entered, and already stored, while the tool runs.
    auto ler = db->listMessages(conversa.id());
    for (const auto& m : co_await std::move(ler)) {
      if (m.role == "assistant" && m.execucao) diarioDurante.push_back(m.execucao->diario.size());
    }
    co_return ok("gravado", "Gravou x.txt");
  }, true);
  registrar("quebrar", [](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    throw std::runtime_error("disco cheio");
    co_return RespostaFerramenta{};
  });
  conversa.codigo = true;
  base::rodar(db->upsertConversation(conversa));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  roteiro({chamadas({{"e1", "escrever_arquivo", {{"caminho", "x.txt"}, {"conteudo", "y"}}}}),
           chamadas({{"q1", "quebrar", nlohmann::json::object()}}), resposta({"Feito."})});
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Crie x.txt", {})), zerezi::ResultadoEnvio::enviado);
  esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));

  EXPECT_EQ(diarioDurante, std::vector<std::size_t>{1});
  std::optional<zerezi::Message> resposta;
  for (const auto& m : linhas(conversa.id())) {
    if (m.role == "assistant") resposta = m;
  }
  ASSERT_TRUE(resposta && resposta->execucao);
  const auto& diario = resposta->execucao->diario;
  ASSERT_EQ(diario.size(), 2u);
  const auto gravou = zerezi::RegistroDoDiario::fromJson(diario[0].json());
  EXPECT_EQ(gravou.id, "e1");
  EXPECT_EQ(gravou.estado, "concluida");
  EXPECT_EQ(gravou.rotulo, "Gravou x.txt");
  EXPECT_TRUE(gravou.temEfeito);
  EXPECT_EQ(gravou.saida, "gravado");
  const auto quebrou = zerezi::RegistroDoDiario::fromJson(diario[1].json());
  EXPECT_EQ(quebrou.estado, "falhou");
  EXPECT_EQ(quebrou.ok, false);
  EXPECT_EQ(quebrou.rotulo, "Falhou: quebrar");
  EXPECT_EQ(quebrou.saida, "Erro ao executar quebrar: disco cheio");
}

// Every step of a turn is announced on the bus with its conversation and
// project: the prompt, each call before, after (commands and tests as tests),
// failure and checkpoint, then the turn's end.
TEST_F(CofreDoTurnoTest, CadaPassoDeUmTurnoEAnunciadoNoBarramento) {
  std::vector<std::string> anunciados;
  auto& bus = zerezi::EventosZerezi::instance();
  const auto ouvinte = bus.ouvir([&](const zerezi::EventoZerezi& e) {
    std::string linha = zerezi::nomeDoTipo(e.tipo()) + " " + e.conversaId() + " " + e.projetoId();
    for (const auto& [k, v] : e.dados().items()) {
      // A duration is whatever the clock said; only its kind is checked.
      const std::string valor = k == "duracao_ms" ? (v.is_number_unsigned() || v.get<std::int64_t>() >= 0 ? "#" : "?")
                                : v.is_string() ? v.get<std::string>()
                                                : v.dump();
      linha += " " + k + "=" + valor;
    }
    anunciados.push_back(linha);
  });
  registrar("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    zerezi::CheckpointDoTurno cp;
    cp.id = "turno-1";
    cp.criadoEm = 1;
    co_await c.aoAtualizarCheckpoint(cp);
    co_return ok("gravado");
  }, true);
  registrar("rodar_testes", [](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    RespostaFerramenta r = ok("2 falharam");
    r.ok = false;
    co_return r;
  });
  registrar("quebrar", [](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    throw std::runtime_error("disco cheio");
    co_return RespostaFerramenta{};
  });
  conversa.codigo = true;
  base::rodar(db->upsertConversation(conversa));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  roteiro({chamadas({{"e1", "escrever_arquivo", {{"caminho", "x.txt"}, {"conteudo", "y"}}}}),
           chamadas({{"t1", "rodar_testes", nlohmann::json::object()}, {"q1", "quebrar", nlohmann::json::object()}}),
           resposta({"Feito."})});
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Crie x.txt", {})), zerezi::ResultadoEnvio::enviado);
  esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));
  bus.pararDeOuvir(ouvinte);

  std::optional<zerezi::Message> resposta;
  for (const auto& m : linhas(conversa.id())) {
    if (m.role == "assistant") resposta = m;
  }
  // A coding turn whose tests failed ends blocked: a failed task to the bus.
  ASSERT_TRUE(resposta);
  ASSERT_EQ(resposta->status, "blocked");
  const std::string onde = conversa.id() + " " + conversa.projeto;
  // The prompt names the project by its stable identity, the rest by name.
  const std::string estavel = zerezi::Projetos::instance().porNome("proj")->identidadeEstavel();
  EXPECT_EQ(anunciados, (std::vector<std::string>{
                            "promptEnviado " + conversa.id() + " " + estavel + " modo=code segundo_plano=false",
                            "antesFerramenta " + onde + " ferramenta=escrever_arquivo modo=code",
                            "checkpoint " + onde + " ferramenta=escrever_arquivo",
                            "depoisFerramenta " + onde + " ferramenta=escrever_arquivo ok=true",
                            "antesFerramenta " + onde + " ferramenta=rodar_testes modo=code",
                            "teste " + onde + " ferramenta=rodar_testes ok=false",
                            "antesFerramenta " + onde + " ferramenta=quebrar modo=code",
                            "falhaFerramenta " + onde + " ferramenta=quebrar classe=std::runtime_error",
                            "tarefaFalhou " + onde + " status=blocked ferramentas=" +
                                std::to_string(resposta->acoes.size()) + " duracao_ms=#",
                        }));
}

// A project no registry knows goes by its name; the end's kind follows the
// answer's status.
TEST_F(FerramentasDoTurnoTest, UmProjetoDesconhecidoVaiPeloNomeEOFimSegueOStatus) {
  std::vector<std::string> anunciados;
  auto& bus = zerezi::EventosZerezi::instance();
  const auto ouvinte = bus.ouvir([&](const zerezi::EventoZerezi& e) {
    anunciados.push_back(zerezi::nomeDoTipo(e.tipo()) + " " + e.projetoId() + " " +
                         e.dados().value("status", e.dados().value("modo", "")));
  });
  conversa.projeto = "sem-registro";
  base::rodar(db->upsertConversation(conversa));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  const std::map<std::string, std::string> fimPorStatus = {
      {"completed", "tarefaConcluida"}, {"cancelled", "cancelamento"}, {"failed", "tarefaFalhou"},
      {"blocked", "tarefaFalhou"}};
  roteiro({resposta({"Pronto."})});
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), zerezi::ResultadoEnvio::enviado);
  esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));
  bus.pararDeOuvir(ouvinte);
  std::string status;
  for (const auto& m : linhas(conversa.id())) {
    if (m.role == "assistant") status = m.status;
  }
  ASSERT_TRUE(fimPorStatus.count(status)) << status;
  EXPECT_EQ(anunciados, (std::vector<std::string>{"promptEnviado legado:sem-registro code",
                                                  fimPorStatus.at(status) + " sem-registro " + status}));
}

// A turn in plan mode tells the bus nothing: neither its prompt nor its end.
TEST_F(FerramentasDoTurnoTest, UmTurnoNoModoPlanoNaoAnunciaNada) {
  std::vector<std::string> anunciados;
  auto& bus = zerezi::EventosZerezi::instance();
  const auto ouvinte = bus.ouvir([&](const zerezi::EventoZerezi& e) { anunciados.push_back(zerezi::nomeDoTipo(e.tipo())); });
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  base::rodar(planoDaConversa(*estado).definirModoPlano(conversa.id(), true));
  roteiro({resposta({"1. Ler x.txt"})});
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Planeje", {})), zerezi::ResultadoEnvio::enviado);
  esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));
  bus.pararDeOuvir(ouvinte);
  base::rodar(planoDaConversa(*estado).definirModoPlano(conversa.id(), false));
  std::optional<zerezi::Message> plano;
  for (const auto& m : linhas(conversa.id())) {
    if (m.role == "assistant") plano = m;
  }
  ASSERT_TRUE(plano);
  EXPECT_EQ(plano->status, "completed");
  EXPECT_EQ(zerezi::PlanoDaConversa::planoDe(*plano), zerezi::PlanoDoTurno{"1. Ler x.txt"});
  EXPECT_TRUE(anunciados.empty()) << anunciados.front();
}

} // namespace
} // namespace teste

#include <gtest/gtest.h>

#include <filesystem>

#include <gio/gio.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "core/memoria_projeto/diario_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/app/turnos/escrita_contada.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

using nlohmann::ordered_json;
using zerezi::ExecucaoDaTarefa;
using zerezi::Message;
using zerezi::MissoesLongas;

namespace {

constexpr const char* kInterrompida = R"({"etapa":"interrompida","pedido":"Corrija o build",
  "pendencias":["A última ação (Rodando make) não confirmou o resultado."],"retomada_disponivel":true,
  "ponto_seguro":"A última ação (Rodando make) não confirmou o resultado.",
  "diario":[{"id":"a","assinatura":"s1","rotulo":"Editando main.c","estado":"concluida","ok":true},
            {"id":"b","assinatura":"s2","rotulo":"Rodando make","estado":"incerta"}]})";

struct Retomada : teste::TurnosTeste {
  // A coding conversation whose last answer was cut off by a closing.
  void SetUp() override {
    TurnosTeste::SetUp();
    conversa = conversaDeCodigo("Build");
    Message u("u1", conversa, "user", {zerezi::ContentPart::text("Corrija o build")}, 100, 100);
    base::rodar(db->upsertMessage(u));
    gravarResposta(kInterrompida);
  }
  void gravarResposta(const std::string& execucao, std::optional<std::string> pai = "u1") {
    Message m("m1", conversa, "assistant", {zerezi::ContentPart::text("Editei main.c")}, 200, 200);
    m.status = "blocked";
    m.error = "execucao_interrompida: o aplicativo fechou antes da confirmação final";
    m.parentId = pai;
    m.execucao = ExecucaoDaTarefa::fromJson(execucao);
    ASSERT_TRUE(m.execucao);
    base::rodar(db->upsertMessage(m));
  }
  Message guardada(const std::string& id) {
    for (auto& m : linhas(conversa))
      if (m.id() == id) return m;
    ADD_FAILURE() << id;
    return Message(id, conversa, "assistant", {}, 0, 0);
  }
  zerezi::TrabalhoEmSegundoPlano& trabalho() { return trabalhoEmSegundoPlano(*estado); }
  void modoCodigo(bool ligado) {
    auto c = *base::rodar(db->getConversation(conversa));
    c.codigo = ligado;
    base::rodar(db->upsertConversation(c));
  }
  std::string conversa;
};

} // namespace

TEST_F(Retomada, ANewTurnContinuesTheInterruptedRecordAndTheOldOneIsTransferred) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Conferi o make e terminei."}));

  EXPECT_TRUE(base::rodar(trabalho().retomarTarefa(conversa, "m1")));
  EXPECT_FALSE(ocupada(conversa));

  const Message antiga = guardada("m1");
  ASSERT_TRUE(antiga.execucao);
  EXPECT_EQ(antiga.execucao->etapa, "transferida");
  EXPECT_FALSE(antiga.execucao->retomadaDisponivel);
  EXPECT_EQ(antiga.execucao->pendencias, std::vector<std::string>{"A execução continua no turno seguinte."});
  EXPECT_FALSE(antiga.error);

  // The new answer answers the same question and carries the continued record.
  auto ms = linhas(conversa);
  ASSERT_EQ(ms.size(), 3u);
  const Message& nova = ms[2];
  EXPECT_EQ(nova.role, "assistant");
  EXPECT_EQ(nova.text(), "Conferi o make e terminei.");
  ASSERT_TRUE(nova.execucao);
  EXPECT_EQ(nova.execucao->origemRetomadaId, "m1");
  EXPECT_EQ(nova.execucao->tentativasRetomada, 1);
  EXPECT_EQ(nova.execucao->pedido, "Corrija o build");
  EXPECT_EQ(nova.execucao->diario.size(), 2u);

  // The model was told what was confirmed and what it must check first.
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  std::string nota;
  for (const auto& [papel, texto] : historico(provedor.pedidos()[0]))
    if (texto.find("[RETOMADA DURÁVEL INTERNA]") != std::string::npos) nota = texto;
  EXPECT_NE(nota.find("CONFIRMADO: Editando main.c"), std::string::npos) << nota;
  EXPECT_NE(nota.find("INCERTO — VERIFICAR, NÃO REPETIR: Rodando make"), std::string::npos) << nota;

  // The point was used: asking again changes nothing and may succeed later
  // only through the turn that took it.
  EXPECT_FALSE(base::rodar(trabalho().retomarTarefa(conversa, "m1")));
  ASSERT_TRUE(trabalho().recusaDaRetomada(conversa));
  EXPECT_TRUE(trabalho().recusaDaRetomada(conversa)->transitoria);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

TEST_F(Retomada, ARefusedResumeSaysWhyAndStartsNothing) {
  struct Caso {
    const char* nome;
    std::function<void(Retomada&)> preparar;
    std::string mensagem;
    std::string motivo;
    bool transitoria;
  };
  const std::vector<Caso> casos = {
      {"unknown message", [](Retomada&) {}, "nada",
       "O ponto de retomada desta tarefa não foi encontrado na conversa.", false},
      {"no question above it", [](Retomada& r) { r.gravarResposta(kInterrompida, "sumiu"); }, "m1",
       "O ponto de retomada desta tarefa não foi encontrado na conversa.", false},
      {"already cancelled",
       [](Retomada& r) { EXPECT_TRUE(base::rodar(r.trabalho().cancelarRetomada(r.conversa, "m1"))); }, "m1",
       "Este ponto de retomada já foi usado ou cancelado.", false},
      {"no longer a coding chat",
       [](Retomada& r) { r.modoCodigo(false); },
       "m1", "A conversa desta tarefa não está mais no modo Code.", false},
      {"third resume in a row",
       [](Retomada& r) {
         auto j = ordered_json::parse(kInterrompida);
         j["origem_retomada_id"] = "m0";
         j["tentativas_retomada"] = 3;
         r.gravarResposta(j.dump());
       },
       "m1",
       "A retomada foi pausada porque voltou ao mesmo bloqueio sem progresso verificável. Revise o diário e envie "
       "uma nova orientação para mudar a estratégia.",
       false},
  };
  for (const auto& caso : casos) {
    gravarResposta(kInterrompida);
    caso.preparar(*this);
    EXPECT_FALSE(base::rodar(trabalho().retomarTarefa(conversa, caso.mensagem))) << caso.nome;
    auto recusa = trabalho().recusaDaRetomada(conversa);
    ASSERT_TRUE(recusa) << caso.nome;
    EXPECT_EQ(recusa->motivo, caso.motivo) << caso.nome;
    EXPECT_EQ(recusa->transitoria, caso.transitoria) << caso.nome;
    EXPECT_TRUE(provedor.pedidos().empty()) << caso.nome;
    EXPECT_EQ(linhas(conversa).size(), 2u) << caso.nome;
    modoCodigo(true);
  }
  // The brake is written down, so the card stops offering the resume.
  const Message freada = guardada("m1");
  ASSERT_TRUE(freada.execucao);
  EXPECT_FALSE(freada.execucao->retomadaDisponivel);
  EXPECT_EQ(freada.execucao->etapa, "interrompida");
  EXPECT_NE(freada.execucao->pendencias.back().find("A retomada foi pausada"), std::string::npos);
}

TEST_F(Retomada, AMissionGoingAtStartUpResumesFromItsLastAnswerOrPausesWithAReason) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Continuei a missão."}));
  auto missao = [&](const std::string& conversaId, ordered_json tarefas) {
    return ordered_json{{"id", "ml-1-" + conversaId}, {"conversa_id", conversaId}, {"iniciada_em", zerezi::NucleoDoEstado::nowMs()},
                        {"atualizada_em", 5},      {"estado", "ativa"},          {"ciclo", 3},
                        {"ultima_mensagem_id", "m1"}, {"tarefas", std::move(tarefas)}};
  };
  // A second conversation whose mission waited for a task that is gone.
  auto outra = gravarConversa("Outra", 1000);
  outra.codigo = true;
  base::rodar(db->upsertConversation(outra));
  const std::string arquivo = MissoesLongas::instance().caminhoDoArquivo();
  teste::escreverArquivo(arquivo, ordered_json{{"versao", 2},
                                               {"missoes", {missao(conversa, ordered_json::array()),
                                                            missao(outra.id(), {{{"id", "t-sumiu"}, {"iniciada_em", 1}}})}},
                                               {"regressoes", ordered_json::array()}}
                                      .dump());
  base::rodar(MissoesLongas::instance().carregar());

  base::rodar(trabalho()._recuperarMissoesLongasAgora());
  EXPECT_EQ(MissoesLongas::instance().daConversa(outra.id())->estado, zerezi::EstadoMissaoLonga::pausada);
  EXPECT_EQ(MissoesLongas::instance().daConversa(outra.id())->proximoPasso,
            "Uma tarefa durável vinculada não foi encontrada no reinício. Revise o diagnóstico antes de repetir "
            "qualquer comando.");

  // The other goes on by itself a moment later.
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 3u && !ocupada(conversa); },
                                std::chrono::milliseconds(15000)));
  EXPECT_EQ(linhas(conversa)[2].text(), "Continuei a missão.");
  EXPECT_EQ(guardada("m1").execucao->etapa, "transferida");
  // The resumed turn was the mission's next cycle, and its answer the one accounted.
  const auto depois = MissoesLongas::instance().daConversa(conversa);
  EXPECT_EQ(depois->ciclo, 4);
  EXPECT_EQ(depois->ultimaMensagemId, linhas(conversa)[2].id());
  base::rodar(MissoesLongas::instance().salvamentoPendente());
  std::filesystem::remove(arquivo);
  base::rodar(MissoesLongas::instance().carregar());
}

TEST_F(Retomada, AMissionCycleContinuesOnceAndOnlyAfterItsNetworkIsBack) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"De volta."}));
  // The mission's engine answers at an address where nothing listens yet.
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(lo, 0);
  ASSERT_TRUE(g_socket_bind(s, endereco, TRUE, nullptr));
  GSocketAddress* ligado = g_socket_get_local_address(s, nullptr);
  const int fechada = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(ligado));
  g_object_unref(ligado);
  g_object_unref(endereco);
  g_object_unref(lo);
  g_object_unref(s);
  adicionarProvedor("p2", provedor, "m2");
  auto& perfis = provedoresEMotores(*estado).providers;
  perfis.back().baseUrl = "http://127.0.0.1:" + std::to_string(fechada) + "/v1";

  const std::string arquivo = MissoesLongas::instance().caminhoDoArquivo();
  teste::escreverArquivo(arquivo, ordered_json{{"versao", 2},
                                               {"missoes", {{{"id", "ml-9"}, {"conversa_id", conversa},
                                                             {"iniciada_em", zerezi::NucleoDoEstado::nowMs()},
                                                             {"estado", "aguardandoRede"}, {"ciclo", 4},
                                                             {"provedor_id", "p2"}, {"ultima_mensagem_id", "m1"}}}},
                                               {"regressoes", ordered_json::array()}}
                                      .dump());
  base::rodar(MissoesLongas::instance().carregar());
  trabalho().atrasosDaEsperaDeInfraestrutura = {std::chrono::milliseconds(30)};
  trabalho().esperaDaSonda = std::chrono::milliseconds(1000);

  // Asked twice for the same cycle: it runs once.
  for (int i = 0; i < 2; ++i)
    base::disparar(trabalho()._continuarMissaoAutomaticamente(conversa, "m1", std::chrono::milliseconds(0), 4, "ml-9"),
                   "continuação");
  teste::girar(std::chrono::milliseconds(400));
  EXPECT_TRUE(provedor.pedidos().empty()) << "resumed while its network was down";
  EXPECT_EQ(linhas(conversa).size(), 2u);

  perfis.back().baseUrl = provedor.endereco() + "/v1";
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 3u && !ocupada(conversa); },
                                std::chrono::milliseconds(10000)));
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(guardada("m1").execucao->etapa, "transferida");
  base::rodar(MissoesLongas::instance().salvamentoPendente());
  std::filesystem::remove(arquivo);
  base::rodar(MissoesLongas::instance().carregar());
}

namespace {

// A real process runs the turn and is killed by SIGKILL inside a tool call
// that already wrote; this one restarts on the same profile.
struct RetomadaAposMorte : teste::TurnosTeste {
  void TearDown() override {
    zerezi::CatalogoDeFerramentas::instance().remover(teste::kFerramentaDeEscrita);
    apagarMissoes();
    TurnosTeste::TearDown();
  }
  // The killed turn's mission would resume by itself; the test resumes by hand.
  void apagarMissoes() {
    std::filesystem::remove(MissoesLongas::instance().caminhoDoArquivo());
    base::rodar(MissoesLongas::instance().carregar());
  }
  zerezi::TrabalhoEmSegundoPlano& trabalho() { return trabalhoEmSegundoPlano(*estado); }
  std::optional<zerezi::RegistroDoDiario> entradaDe(const Message& m, const std::string& id) {
    if (!m.execucao) return std::nullopt;
    for (const auto& v : m.execucao->diario) {
      auto d = zerezi::RegistroDoDiario::fromJson(v.json());
      if (d.id == id) return d;
    }
    return std::nullopt;
  }
};

} // namespace

TEST_F(RetomadaAposMorte, AWriteCutOffByAKillIsAnsweredFromTheJournalAndNotRunAgain) {
  const std::string conversa = conversaDeCodigo("Build");
  const std::string arquivo = raiz_ + "/escritas.txt";
  auto anexar = [&](const std::string& id) {
    return chamadas({{id, teste::kFerramentaDeEscrita, {{"caminho", arquivo}, {"conteudo", "linha\n"}}}});
  };
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {anexar("c1"), anexar("c2"), resposta({"Conferi o arquivo e terminei."})});
  base::rodar(store->persistido());
  estado.reset();
  base::rodar(db->fechar());

  const std::string marca = raiz_ + "/gravou";
  const auto fim = teste::turnoFilhoAteAMarca(
      {raiz_, conversa, provedor.endereco() + "/v1", marca, "Corrija o build do projeto", "anexar"});
  ASSERT_TRUE(fim.gravou);
  ASSERT_TRUE(fim.morto);
  ASSERT_EQ(teste::lerArquivo(arquivo), "linha\n");

  reabrir();
  adicionarProvedor("p1", provedor, "m1");
  base::rodar(store->setActiveProvider("p1"));
  motorDeTurnos(*estado).relogio = &relogio;
  usoDoContexto(*estado).trabalhosDeModeloAposResposta = false;
  apagarMissoes();
  // Run again, the tool would write a second line.
  teste::registrarEscritaContada();
  base::rodar(estado->boot());
  adicionarProvedor("p1", provedor, "m1");
  provedoresEMotores(*estado).providers.back().kind = zerezi::ProviderKind::openai;

  auto ms = linhas(conversa);
  ASSERT_EQ(ms.size(), 2u);
  const Message cortada = ms[1];
  EXPECT_EQ(cortada.status, "blocked");
  ASSERT_TRUE(cortada.error);
  EXPECT_EQ(*cortada.error, "execucao_interrompida: o aplicativo fechou antes da confirmação final");
  ASSERT_TRUE(cortada.execucao);
  EXPECT_EQ(cortada.execucao->etapa, "interrompida");
  EXPECT_TRUE(cortada.execucao->retomadaDisponivel);
  const auto incerta = entradaDe(cortada, "c1");
  ASSERT_TRUE(incerta) << cortada.execucao->toJson().dump();
  EXPECT_EQ(incerta->estado, "incerta");
  EXPECT_TRUE(incerta->concluiuEm);
  EXPECT_TRUE(incerta->temEfeito);
  EXPECT_NE(cortada.execucao->pontoSeguro.find("não confirmou o resultado"), std::string::npos)
      << cortada.execucao->pontoSeguro;

  ASSERT_TRUE(base::rodar(trabalho().retomarTarefa(conversa, cortada.id())))
      << (trabalho().recusaDaRetomada(conversa) ? trabalho().recusaDaRetomada(conversa)->motivo : "");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 3u && !ocupada(conversa); },
                                std::chrono::milliseconds(15000)));
  EXPECT_EQ(teste::lerArquivo(arquivo), "linha\n") << "the uncertain write ran again";

  // The model heard the journal's answer to its repeated call.
  std::string resultado;
  for (const auto& p : provedor.pedidos())
    for (const auto& [papel, texto] : historico(p))
      if (papel == "tool") resultado = texto;
  EXPECT_NE(resultado.find("AÇÃO NÃO REPETIDA: esta chamada estava em execução"), std::string::npos) << resultado;
  const Message nova = linhas(conversa)[2];
  EXPECT_EQ(nova.text(), "Conferi o arquivo e terminei.");
  const auto repetida = entradaDe(nova, "c2");
  ASSERT_TRUE(repetida);
  EXPECT_EQ(repetida->estado, "falhou");
  EXPECT_EQ(repetida->assinatura, incerta->assinatura);
  EXPECT_NE(repetida->rotulo.find("Requer conferência: "), std::string::npos) << repetida->rotulo;
}

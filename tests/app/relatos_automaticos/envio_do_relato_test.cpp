#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/desktop/diagnostico_comprovante.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "app/estado/app_state.hpp"
#include "base/cancelamento.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relato_automatico_na_conta.hpp"

using namespace std::chrono_literals;
using zerezi::LlmException;
using zerezi::RelatoAutomatico;

namespace {

template <typename E>
std::exception_ptr de(E e) {
  return std::make_exception_ptr(std::move(e));
}

class EnvioDoRelato : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    adicionarProvedorDaConta(servico.endereco() + "/v1", "chave-1");
    RelatoAutomatico::usar(estado.get());
    RelatoAutomatico::esquecerExecucao();
    RelatoAutomatico::rodandoSobTeste = [] { return false; };
  }
  void TearDown() override {
    teste::esperarAte([] { return RelatoAutomatico::enviosEmCurso() == 0; });
    RelatoAutomatico::rodandoSobTeste = [] { return true; };
    RelatoAutomatico::usar(nullptr);
    RelatoAutomatico::esquecerExecucao();
    EstadoTeste::TearDown();
  }
  // Waits until the sends under way ended, then what arrived.
  const std::vector<nlohmann::ordered_json>& chegados() {
    EXPECT_TRUE(teste::esperarAte([] { return RelatoAutomatico::enviosEmCurso() == 0; }));
    return conta.relatos();
  }

  fakes::ServicoDeConta servico;
  fakes::RelatoAutomaticoNaConta conta{servico, "chave-1"};
};

} // namespace

TEST_F(EnvioDoRelato, ASanitisedReportGoesOnceUnderTheBaseWithTheKey) {
  const std::string texto = "Incorrect API key provided: sk-abcdefghijklmnopqrstuvwxyz123456 em /home/ana/x.json " +
                            std::string(250, 'a');
  RelatoAutomatico::contar(texto, "#0 zerezi::f()\n#1 alheio()", "processo", "crash");
  RelatoAutomatico::contar(texto, "", "processo", "crash");
  const auto& r = chegados();
  ASSERT_EQ(r.size(), 1u) << "the same report is sent once";
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].caminho, fakes::RelatoAutomaticoNaConta::kCaminho);
  std::vector<std::string> chaves;
  for (auto it = r[0].begin(); it != r[0].end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "resumo", "onde", "versao", "plataforma", "pilha"}));
  const std::string resumo = r[0]["resumo"];
  EXPECT_EQ(resumo.find("sk-"), std::string::npos) << resumo;
  EXPECT_TRUE(resumo.starts_with("Incorrect API key provided: " + std::string(zerezi::RedatorDeSegredos::kMarcador) +
                                 " em <caminho.json> aaa"))
      << resumo;
  EXPECT_EQ(resumo.size(), 200u) << "cut to its first 200 characters";
  EXPECT_EQ(r[0]["onde"], "processo");
  EXPECT_EQ(r[0]["plataforma"], "linux");
  EXPECT_EQ(r[0]["pilha"], "#0 zerezi::f()");
  EXPECT_EQ(r[0]["versao"], zerezi::registry::versaoDoApp() + "+" + std::to_string(zerezi::registry::buildDoApp()));
}

TEST_F(EnvioDoRelato, EightDistinctReportsARunAndNothingWithoutAUsableAccount) {
  for (char c = 'k'; c < 'r'; ++c) RelatoAutomatico::contar(std::string("falha ") + c, "", "processo");
  RelatoAutomatico::contar("falha 12", "", "processo");
  RelatoAutomatico::contar("falha 13", "", "processo"); // the same once the numbers are folded
  RelatoAutomatico::contar("falha z", "", "processo");  // the ninth distinct one
  ASSERT_EQ(chegados().size(), 8u);
  std::set<std::string> resumos;
  for (const auto& r : conta.relatos()) resumos.insert(r["resumo"].get<std::string>());
  EXPECT_EQ(resumos.count("falha 12"), 1u);
  EXPECT_EQ(resumos.count("falha z"), 0u);

  RelatoAutomatico::esquecerExecucao();
  base::rodar(store->writeKey("conta-zerezi", ""));
  RelatoAutomatico::contar("sem chave", "", "processo");
  RelatoAutomatico::contar("falha dentro de um teste", "", "gtk-test");
  EXPECT_EQ(chegados().size(), 8u) << "no key, or test noise: nothing sent";
  EXPECT_TRUE(RelatoAutomatico::valeMandar("x")) << "the keyless one still took a place";
  for (int i = 0; i < 6; ++i) RelatoAutomatico::valeMandar("y" + std::to_string(i));
  EXPECT_FALSE(RelatoAutomatico::valeMandar("z"));
}

TEST_F(EnvioDoRelato, DiagnosticsRideAlongOnlyWhenCodingMetricsAreShared) {
  zerezi::ExecucaoDaTarefa e;
  e.etapa = "executando";
  const auto d = zerezi::DiagnosticoDeComprovante::daExecucao(&e, 2);
  RelatoAutomatico::contar("missao longa terminou sem comprovante verificavel", "", "missao_longa", "tarefa_longa", &d);
  ASSERT_EQ(chegados().size(), 1u);
  EXPECT_FALSE(conta.relatos()[0].contains("diagnostico_comprovante"));

  base::rodar(store->setMetricasCodingSincronizadas(true));
  RelatoAutomatico::contar("outra missao terminou sem comprovante", "", "missao_longa", "tarefa_longa", &d);
  ASSERT_EQ(chegados().size(), 2u);
  EXPECT_EQ(conta.relatos()[1]["diagnostico_comprovante"]["etapa_execucao"], "executando");
  EXPECT_EQ(conta.relatos()[1]["diagnostico_comprovante"]["acoes_materiais"], 2);

  // A failure inside the selection code carries the selection's counters.
  RelatoAutomatico::contar("gtk_widget_show: assertion 'widget != NULL' failed",
                           "#3 zerezi::DelegadoDeSelecaoSeguro::limparSelecao()", "gtk");
  ASSERT_EQ(chegados().size(), 3u);
  EXPECT_TRUE(conta.relatos()[2]["diagnostico_selecao"].contains("limpezas_iniciadas"));
  EXPECT_FALSE(conta.relatos()[2].contains("diagnostico_comprovante"));
  base::rodar(store->setMetricasCodingSincronizadas(false));
  RelatoAutomatico::contar("gtk_label_set_text: assertion 'label != NULL' failed",
                           "#3 zerezi::DelegadoDeSelecaoSeguro::limparSelecao()", "gtk");
  ASSERT_EQ(chegados().size(), 4u);
  EXPECT_FALSE(conta.relatos()[3].contains("diagnostico_selecao"));
}

TEST_F(EnvioDoRelato, AFailedChatTurnIsReportedByItsKind) {
  struct Caso {
    std::exception_ptr erro;
    bool cancelada;
    const char* modo;
    const char* onde;    // empty: nothing sent
    const char* resumo;  // the summary's end after the classification's code
  };
  const Caso casos[] = {
      {de(LlmException("Serviço indisponível", {.status = 503})), false, "vibe", "vibe", "; excecao=llm; http=503"},
      {de(LlmException("Sem resposta", {.status = 0})), false, "zu", "zu", "; excecao=llm"},
      {de(LlmException("Pedido estranho", {.status = 700})), false, "outro", "chat", "; excecao=llm"},
      {de(std::system_error(std::make_error_code(std::errc::timed_out))), false, "chat", "chat", "; excecao=timeout"},
      {de(std::logic_error("estado ruim")), false, "chat", "chat", "; excecao=estado"},
      {de(zerezi::CheckpointRuntimeIncompleto("task_replaced")), false, "vibe", "vibe",
       "; excecao=checkpoint; causa=task_replaced"},
      {de(zerezi::CheckpointRuntimeIncompleto("outra coisa")), false, "vibe", "vibe",
       "; excecao=checkpoint; causa=outra"},
      {de(std::runtime_error("deu ruim")), true, "chat", "", ""},  // the person cancelled
      {de(LlmException("Sem créditos.", {.status = 402, .tipo = "insufficient_credits"})), false, "zu", "", ""},
      {de(base::TarefaCancelada()), false, "chat", "", ""},
  };
  std::size_t esperados = 0;
  for (const auto& c : casos) {
    RelatoAutomatico::contarFalhaDoChat(c.erro, "", c.cancelada, c.modo);
    const auto& r = chegados();
    if (!*c.onde) {
      EXPECT_EQ(r.size(), esperados) << zerezi::textoDaFalha(c.erro);
      continue;
    }
    ASSERT_EQ(r.size(), ++esperados) << zerezi::textoDaFalha(c.erro);
    EXPECT_EQ(r.back()["tipo"], "chat_falha");
    EXPECT_EQ(r.back()["onde"], c.onde);
    const std::string resumo = r.back()["resumo"];
    EXPECT_TRUE(resumo.starts_with("falha_chat: ")) << resumo;
    EXPECT_TRUE(resumo.ends_with(c.resumo)) << resumo;
  }
}

TEST_F(EnvioDoRelato, ToolFallbacksThatRanOutAreALongTask) {
  RelatoAutomatico::contarFalhaDoChat(
      de(std::runtime_error("fallback_ferramentas_esgotadas: nenhuma rota restou. Tente de novo.")), "", false, "vibe");
  const auto longas = [&] {
    chegados();
    return conta.doTipo("tarefa_longa");
  }();
  ASSERT_EQ(longas.size(), 1u);
  EXPECT_EQ(longas[0]["resumo"], "fallback_ferramentas_esgotadas: nenhuma rota restou");
  EXPECT_EQ(longas[0]["onde"], "vibe");
}

TEST_F(EnvioDoRelato, AFailureLoggedOnAWorkerThreadIsReportedFromTheMainLoop) {
  std::thread([] { RelatoAutomatico::contar("falhou numa thread", "", "gtk"); }).join();
  ASSERT_TRUE(teste::esperarAte([&] { return conta.relatos().size() == 1; }));
  EXPECT_EQ(conta.relatos()[0]["resumo"], "falhou numa thread");
}

TEST_F(EnvioDoRelato, ARefusedOrUnreachableServiceDisturbsNobody) {
  base::rodar(store->writeKey("conta-zerezi", "chave-errada"));
  RelatoAutomatico::contar("recusado", "", "processo");
  EXPECT_TRUE(chegados().empty());
  EXPECT_EQ(conta.recusados(), 1);
}

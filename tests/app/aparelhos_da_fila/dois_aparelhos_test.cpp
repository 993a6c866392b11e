// Two devices of one account in two processes share a conversation's queue
// through the fake service: the other device queues, the executor answers,
// the outcome reaches the other; either one reorders, edits, removes and runs an item
// next; the service never holds a prompt's text; a killed executor runs
// nothing twice; large files and keys the service swaps are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "sync/chaves_da_fila.hpp"
#include "tests/app/aparelhos_da_fila/apoio_aparelhos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using teste::AparelhoEmProcesso;

class DoisAparelhosTest : public ::testing::Test {
protected:
  void SetUp() override {
    servico.responder("POST", "/zu/sessoes", fakes::RespostaDoServico{200, "{}"});
    servico.abrirFluxoDeEventos();
    teste::responderComEco(provedor, perguntas);
    char* r = g_dir_make_tmp("aparelhos-XXXXXX", nullptr);
    raiz = r;
    g_free(r);
  }
  void TearDown() override {
    outro.reset();
    executor.reset();
    std::filesystem::remove_all(raiz);
  }
  void ligar() {
    executor = std::make_unique<AparelhoEmProcesso>(raiz + "/exec", "ap-exec", servico.endereco(),
                                                   provedor.endereco() + "/v1");
    outro = std::make_unique<AparelhoEmProcesso>(raiz + "/outro", "ap-outro", servico.endereco(),
                                                provedor.endereco() + "/v1");
  }
  // The executor makes the conversation's shared queue (its first prompt
  // creates the pairing); the other device opens its copy of the conversation.
  void compartilhar() {
    ligar();
    executor->comando({"abrir", "c1", "srv-1"});
    executor->comando({"enfileirar", "abertura"});
    ASSERT_TRUE(executor->esperarConversa([](const auto& c) { return c.respostas() == std::vector<std::string>{"eco: abertura"}; }));
    ASSERT_TRUE(filas.filas.contains("srv-1"));
    EXPECT_EQ(filas.filas.at("srv-1").executor, "ap-exec");
    outro->comando({"abrir", "c1", "srv-1"});
    // Its copy of the shared queue is ready once the executor's keys reached it.
    ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.compartilhada; }, 60s));
  }
  std::size_t vezes(const std::string& pergunta) const {
    return static_cast<std::size_t>(std::count(perguntas.begin(), perguntas.end(), pergunta));
  }
  static bool temResposta(const AparelhoEmProcesso::Conversa& c, const std::string& texto) {
    const auto r = c.respostas();
    return std::find(r.begin(), r.end(), texto) != r.end();
  }

  fakes::ServicoDeConta servico;
  fakes::FilasCompartilhadasFalsas filas{servico};
  fakes::ProvedorDeIa provedor;
  std::vector<std::string> perguntas;
  std::string raiz;
  std::unique_ptr<AparelhoEmProcesso> executor, outro;
};

TEST_F(DoisAparelhosTest, TheOtherDeviceQueuesAndTheExecutorAnswersSealed) {
  compartilhar();
  outro->comando({"enfileirar", "pergunta secreta de ana"});
  // The executor answers; the outcome reaches the other device through the
  // queue (the answer's text travels with the conversation's own sync).
  ASSERT_TRUE(executor->esperarConversa([](const auto& c) { return temResposta(c, "eco: pergunta secreta de ana"); }, 90s));
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.estadoNaFila("pergunta secreta de ana") == "completed"; }));
  EXPECT_EQ(vezes("pergunta secreta de ana"), 1u);
  // The answer and the prompt crossed the service sealed only.
  const std::string guardado = filas.bytesGuardados() + [&] {
    std::string corpos;
    for (const auto& p : servico.pedidos()) corpos += p.corpo;
    return corpos;
  }();
  for (const char* texto : {"pergunta secreta", "eco: ", "abertura"}) EXPECT_EQ(guardado.find(texto), std::string::npos) << texto;
  EXPECT_FALSE(outro->conversa().executor);
}

TEST_F(DoisAparelhosTest, EitherDeviceReordersEditsRemovesAndRunsNext) {
  compartilhar();
  // While a slow item runs, four wait behind it.
  outro->comando({"enfileirar", "demorado"});
  ASSERT_TRUE(teste::esperarAte([&] { return vezes("demorado") == 1; }, 60s));
  for (const char* t : {"a", "b", "c", "d"}) outro->comando({"enfileirar", t});
  ASSERT_TRUE(executor->esperarConversa([](const auto& c) { return c.idDaPergunta("d") != ""; }, 30s));
  const auto visto = outro->conversa();
  // d before b (the other device), b edited and a removed (the executor), c next (the other device).
  EXPECT_TRUE(outro->comando({"reordenar", "3", "1"}).back().value("ok", false));
  EXPECT_TRUE(executor->comando({"editar", executor->conversa().idDaPergunta("b"), "b editado"}).back().value("ok", false));
  EXPECT_TRUE(executor->comando({"remover", executor->conversa().idDaPergunta("a")}).back().value("ok", false));
  EXPECT_TRUE(outro->comando({"agora", visto.idDaPergunta("c")}).back().value("ok", false));
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.estadoNaFila("b editado") == "completed"; }, 120s));
  // The prompts answered after the slow one (the title and suggestion requests aside).
  std::vector<std::string> depoisDoDemorado;
  const std::set<std::string> nossas = {"a", "b", "c", "d", "b editado"};
  for (auto it = std::find(perguntas.begin(), perguntas.end(), "demorado"); it != perguntas.end(); ++it)
    if (nossas.contains(*it)) depoisDoDemorado.push_back(*it);
  EXPECT_EQ(depoisDoDemorado, (std::vector<std::string>{"c", "d", "b editado"}));
  EXPECT_EQ(vezes("a"), 0u);
  EXPECT_EQ(vezes("b"), 0u);
}

TEST_F(DoisAparelhosTest, AKilledExecutorRunsNothingTwiceAndKeepsItsOutbox) {
  filas.duracaoDoLease = 5s;
  compartilhar();
  outro->comando({"enfileirar", "demorado e interrompido"});
  ASSERT_TRUE(teste::esperarAte([&] { return vezes("demorado e interrompido") == 1; }, 60s));
  // The executor's own prompt stays in its outbox while the service refuses additions.
  filas.recusar("POST", "/prompt-queues/", 503);
  executor->comando({"enfileirar", "do executor"});
  executor->matar();
  filas.restabelecer();
  outro->comando({"enfileirar", "depois da queda"});
  executor->iniciar();
  executor->comando({"abrir", "c1", "srv-1"});
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) {
    return c.estadoNaFila("depois da queda") == "completed" && c.estadoNaFila("do executor") == "completed";
  }, 120s));
  EXPECT_EQ(vezes("demorado e interrompido"), 1u);
  EXPECT_EQ(vezes("depois da queda"), 1u);
  EXPECT_EQ(vezes("do executor"), 1u);
  const auto& itens = filas.filas.at("srv-1").itens;
  EXPECT_TRUE(std::any_of(itens.begin(), itens.end(), [](const auto& i) { return i.estado == "interrupted"; }));
}

// The content-key lines of a device's secrets (names and values).
std::vector<std::string> chavesDeConteudo(const std::string& pasta) {
  std::vector<std::string> r;
  std::istringstream in(teste::lerArquivo(pasta + "/segredos.txt"));
  for (std::string l; std::getline(in, l);)
    if (l.starts_with("prompt_queue_content_")) r.push_back(l);
  return r;
}

TEST_F(DoisAparelhosTest, AKeySwappedByTheServiceAndLargeFilesAreRefused) {
  compartilhar();
  outro->comando({"enfileirar", "antes da troca"});
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.estadoNaFila("antes da troca") == "completed"; }, 90s));
  const auto chaves = chavesDeConteudo(outro->pasta());
  ASSERT_EQ(chaves.size(), 1u);

  // The service hands the other device keys of its own, sealed to the device's key.
  filas.forjarEnvelopes("ap-outro", "segredo-do-servico-com-mais-de-32-caracteres",
                        zerezi::ChavesDaFila::novoSegredo());
  teste::girar(15s); // past the 10-s spacing of key synchronisation
  EXPECT_EQ(chavesDeConteudo(outro->pasta()), chaves);
  // Its prompts are still sealed with the executor's key, so they are answered.
  outro->comando({"enfileirar", "depois da troca"});
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.estadoNaFila("depois da troca") == "completed"; }, 90s));
  EXPECT_EQ(vezes("depois da troca"), 1u);

  const std::string grande = outro->pasta() + "/grande.png";
  std::ofstream(grande, std::ios::binary) << std::string(180001, 'x');
  const std::size_t antes = filas.filas.at("srv-1").itens.size();
  // Refused on the device, before anything is sealed or sent.
  try {
    outro->comando({"enfileirar", "com anexo", grande});
  } catch (const std::runtime_error&) {
  }
  teste::girar(5s);
  EXPECT_EQ(filas.filas.at("srv-1").itens.size(), antes);
  EXPECT_EQ(vezes("com anexo"), 0u);
}

} // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/deep_links/compartilhado.hpp"
#include "app/deep_links/deep_links.hpp"
#include "app/janela/navegador.hpp"
#include "inicio/manipuladores.hpp"
#include "motor/canal.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

const std::string kA = "3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f";
const std::string kB = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string kPareamento = "pair-0123456789abcdef0123456789abcdef";

std::string linkDaConversa(const std::string& id) { return "zerezi://conversa/" + id; }
std::string pareamento(const std::string& conversa) {
  return "zerezi://executor/" + kPareamento + "?secret=" + std::string(40, 'k') + "&conversation=" + conversa;
}

// A receiver with recording handlers; the person answers `resposta`.
struct Receptor : ::testing::Test {
  void SetUp() override {
    auto [nativo, app] = motor::Mensageiro::par();
    lado = nativo;
    links.usarMensageiro(app);
    links.abrirVersaoNova = [this] { eventos.push_back("versao"); };
    links.abrirLinkDoAviso = [this](std::string l) { eventos.push_back("aviso " + l); };
    links.nomeDaConversa = [](std::string id) -> base::Tarefa<std::string> { co_return "nome de " + id; };
    links.confirmarPareamento = [this](PareamentoExecutorDoLink p, std::string nome) -> base::Tarefa<bool> {
      eventos.push_back("perguntou " + nome);
      co_await base::esperar(5ms);
      perguntado = p;
      co_return resposta;
    };
  }

  base::Tarefa<void> iniciar(std::vector<std::string> argumentos = {}) {
    return links.iniciar(
        [this](std::string id) -> base::Tarefa<bool> {
          eventos.push_back("abrir " + id);
          co_await base::esperar(demora);
          if (falhar) throw std::runtime_error("banco fora do ar");
          co_return abre;
        },
        [this](PareamentoExecutorDoLink p) -> base::Tarefa<bool> {
          eventos.push_back("parear " + p.conversation);
          co_return true;
        },
        std::move(argumentos), [this](bool ok) { eventos.push_back(ok ? "aberta" : "nao aberta"); },
        [this](bool ok) { eventos.push_back(ok ? "pareado" : "nao pareado"); });
  }

  motor::Resposta chamar(const std::string& metodo, motor::Valor argumento) {
    motor::CanalDeMetodo canal(lado, "varnoque.zu/deep_links");
    std::optional<motor::Resposta> r;
    canal.invocar(metodo, std::move(argumento), [&](motor::Resposta x) { r = std::move(x); });
    EXPECT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
    return r.value_or(motor::Resposta::erro("sem_resposta", ""));
  }

  motor::Mensageiro lado;
  DeepLinks links;
  std::vector<std::string> eventos;
  std::optional<PareamentoExecutorDoLink> perguntado;
  bool resposta = true;
  bool abre = true;
  bool falhar = false;
  std::chrono::milliseconds demora{0};
};

using Eventos = std::vector<std::string>;

} // namespace

TEST_F(Receptor, SendsEachFormToItsHandler) {
  base::rodar(iniciar());
  base::rodar(links.receber("zerezi://atualizar/qualquer?coisa=1"));
  base::rodar(links.receber("zerezi://avisos"));
  base::rodar(links.receber(linkDaConversa(kA) + "?aba=longa"));
  base::rodar(links.receber(linkDaConversa(kA)));
  base::rodar(links.receber("https://zerezi.ai/c/" + kB));
  base::rodar(links.receber("https://exemplo.com/c/" + kB));
  base::rodar(links.receber(std::nullopt));
  EXPECT_EQ(eventos, (Eventos{"versao", "aviso zerezi://avisos", "aviso " + linkDaConversa(kA) + "?aba=longa",
                              "abrir " + kA, "aberta", "abrir " + kB, "aberta"}));
}

TEST_F(Receptor, PairsOnlyAfterThePersonSaysYesNamingTheConversation) {
  base::rodar(iniciar());
  base::rodar(links.receber(pareamento(kA)));
  EXPECT_EQ(eventos, (Eventos{"perguntou nome de " + kA, "parear " + kA, "pareado"}));
  ASSERT_TRUE(perguntado);
  EXPECT_EQ(perguntado->pareamento, kPareamento);

  eventos.clear();
  resposta = false;
  base::rodar(links.receber(pareamento(kB)));
  // Declined: no pairing and no failure notice either.
  EXPECT_EQ(eventos, (Eventos{"perguntou nome de " + kB}));
}

TEST_F(Receptor, DoesNotPairWithoutAScreenToAskOn) {
  links.confirmarPareamento = nullptr; // the real question
  ASSERT_EQ(Navegador::raiz(), nullptr);
  base::rodar(iniciar());
  base::rodar(links.receber(pareamento(kA)));
  EXPECT_EQ(eventos, Eventos{});
}

TEST_F(Receptor, WithoutAPairingHandlerNothingIsAskedAndThePersonIsToldSo) {
  links.pareamentoIndisponivel = [this] { eventos.push_back("indisponivel"); };
  auto t = links.iniciar(nullptr, nullptr, {pareamento(kA)}, nullptr,
                         [this](bool ok) { eventos.push_back(ok ? "pareado" : "nao pareado"); });
  base::rodar(std::move(t));
  base::rodar(links.receber(pareamento(kB)));
  // Neither the question nor the failure notice that would blame the choice.
  EXPECT_EQ(eventos, (Eventos{"indisponivel", "indisponivel"}));
  EXPECT_FALSE(perguntado);
}

TEST_F(Receptor, HandlesConversationLinksOneAfterTheOtherEachWithItsNotice) {
  base::rodar(iniciar());
  demora = 40ms;
  bool primeiro = false, segundo = false;
  // Named, so the captures outlive the tasks that use them.
  auto receberEMarcar = [&](bool& marca) -> base::Tarefa<void> {
    auto t = links.receber(linkDaConversa(kA));
    co_await std::move(t);
    marca = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(receberEMarcar(primeiro), "a");
  escopo.disparar(receberEMarcar(segundo), "b");
  ASSERT_TRUE(teste::esperarAte([&] { return primeiro && segundo; }));
  // The same link twice opens twice: each arrival is its own request.
  EXPECT_EQ(eventos, (Eventos{"abrir " + kA, "aberta", "abrir " + kA, "aberta"}));
}

TEST_F(Receptor, AFailingHandlerGivesTheFailureNoticeAndTheChainGoesOn) {
  base::rodar(iniciar());
  falhar = true;
  base::rodar(links.receber(linkDaConversa(kA)));
  falhar = false;
  abre = false;
  base::rodar(links.receber(linkDaConversa(kB)));
  EXPECT_EQ(eventos, (Eventos{"abrir " + kA, "nao aberta", "abrir " + kB, "nao aberta"}));
}

TEST_F(Receptor, KeepsLinksThatArriveBeforeTheStart) {
  base::rodar(links.receber(linkDaConversa(kB)));
  base::rodar(links.receber("zerezi://avisos"));
  EXPECT_EQ(eventos, Eventos{});
  base::rodar(iniciar());
  EXPECT_EQ(eventos, (Eventos{"abrir " + kB, "aberta", "aviso zerezi://avisos"}));
}

TEST_F(Receptor, TakesOnlyTheFirstConversationOrPairingArgument) {
  base::rodar(iniciar({"--segundo-plano", "zerezi://atualizar", "zerezi://avisos", linkDaConversa(kA), linkDaConversa(kB)}));
  EXPECT_EQ(eventos, (Eventos{"abrir " + kA, "aberta"}));

  eventos.clear();
  DeepLinks outro;
  outro.confirmarPareamento = links.confirmarPareamento;
  outro.nomeDaConversa = links.nomeDaConversa;
  auto t = outro.iniciar(nullptr, [this](PareamentoExecutorDoLink p) -> base::Tarefa<bool> {
    eventos.push_back("parear " + p.conversation);
    co_return false;
  }, {"https://zerezi.ai/x", pareamento(kB), linkDaConversa(kA)}, nullptr, [this](bool ok) {
    eventos.push_back(ok ? "pareado" : "nao pareado");
  });
  base::rodar(std::move(t));
  EXPECT_EQ(eventos, (Eventos{"perguntou nome de " + kB, "parear " + kB, "nao pareado"}));
}

TEST_F(Receptor, StartsOnce) {
  base::rodar(iniciar());
  DeepLinks::AbrirConversa outroAbrir = [this](std::string) -> base::Tarefa<bool> {
    eventos.push_back("outro");
    co_return true;
  };
  auto t = links.iniciar(outroAbrir, nullptr, {linkDaConversa(kA)}, nullptr, nullptr);
  base::rodar(std::move(t));
  EXPECT_EQ(eventos, Eventos{}); // the second start neither walks its arguments nor swaps handlers
  base::rodar(links.receber(linkDaConversa(kB)));
  EXPECT_EQ(eventos, (Eventos{"abrir " + kB, "aberta"}));
}

TEST_F(Receptor, ListensOnTheChannelAndAnswersNullToEveryCall) {
  // Nobody listens before the start.
  EXPECT_EQ(chamar("onDeepLink", linkDaConversa(kA)).tipo, motor::Resposta::Tipo::naoImplementado);
  base::rodar(iniciar());

  auto r = chamar("onDeepLink", linkDaConversa(kB));
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.valor.nulo());
  ASSERT_TRUE(teste::esperarAte([&] { return eventos.size() == 2; }));
  EXPECT_EQ(eventos, (Eventos{"abrir " + kB, "aberta"}));

  EXPECT_TRUE(chamar("onDeepLink", nullptr).ok());
  EXPECT_TRUE(chamar("outroMetodo", linkDaConversa(kA)).ok());
  EXPECT_TRUE(chamar("onDeepLink", motor::Valor(std::int64_t{7})).ok());
  teste::girar(50ms);
  EXPECT_EQ(eventos.size(), 2u);
}

TEST(Compartilhado, HandsPendingPartsOverOnceWhenTheReceiverArrives) {
  Compartilhado c;
  int chamadas = 0;
  std::string recebido;
  std::size_t partes = 0;
  auto receptor = [&](std::string texto, std::vector<ContentPart> p) {
    ++chamadas;
    recebido = texto;
    partes = p.size();
  };

  c.aoChegar(receptor);
  EXPECT_EQ(chamadas, 0); // nothing pending, nothing called

  c.texto = "só texto";
  c.aoChegar(receptor);
  EXPECT_EQ(chamadas, 0); // text alone waits for parts

  ContentPart::Campos campos;
  campos.type = "image";
  campos.path = "/tmp/foto.png";
  c.partes.push_back(ContentPart(campos));
  c.aoChegar(receptor);
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(recebido, "só texto");
  EXPECT_EQ(partes, 1u);
  EXPECT_TRUE(c.texto.empty());
  EXPECT_TRUE(c.partes.empty());

  c.aoChegar(receptor);
  EXPECT_EQ(chamadas, 1);
}

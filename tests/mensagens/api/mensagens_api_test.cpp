// The inbox service client against the fake account service on loopback:
// what goes on the wire, the account custody of every request and download,
// the sessions carried through asynchronous work, and the failure texts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/api/apoio_api.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_mensagens_api {

using nlohmann::json;
using zerezi::ContaMudou;
using zerezi::ErroDeEstadoMensagens;
using zerezi::MensagensApi;
using zerezi::SessaoDeMensagens;

class ApiDeMensagens : public teste_api::BaseDaApi {};

TEST_F(ApiDeMensagens, SemContaNadaSai) {
  conta.clear();
  auto pedido = MensagensApi::pedir("GET", "/");
  auto falha = falhaDe(std::move(pedido));
  ASSERT_TRUE(falha);
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falha), "Entre na sua conta Zerezi para usar Mensagens.");
  EXPECT_THROW(std::rethrow_exception(falha), ErroDeEstadoMensagens);

  auto midia = MensagensApi::baixarMidia("whatsapp:1", "m1");
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falhaDe(std::move(midia))), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ApiDeMensagens, OPedidoLevaAChaveOCaminhoAConsultaEOCorpo) {
  // Trailing slashes and white space of the base address leave one "/" before "zu".
  endereco = "  " + servico.endereco() + "//  ";
  servico.responder("POST", "/zu/mensagens/conta/site:1/coisa", fakes::RespostaDoServico{200, R"({"ok":true})"});
  auto pedido = MensagensApi::pedir("POST", "/conta/site:1/coisa", json{{"a", 1}}, MensagensApi::prazoPadrao,
                                    zerezi::Consulta{{"todos", "1"}, {"q", "a b&c"}});
  const json r = base::rodar(std::move(pedido));
  EXPECT_EQ(r, json({{"ok", true}}));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.caminho, "/zu/mensagens/conta/site:1/coisa");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-da-conta");
  EXPECT_EQ(json::parse(p.corpo), json({{"a", 1}}));
  const auto campos = fakes::camposDaConsulta(p.consulta);
  EXPECT_EQ(campos.at("todos"), "1");
  EXPECT_EQ(campos.at("q"), "a b&c");
}

TEST_F(ApiDeMensagens, RespostasQueNaoSaoObjetoViramObjeto) {
  struct Caso {
    std::string corpo;
    json esperado;
  };
  const std::vector<Caso> casos = {
      {"[1,2]", json{{"data", json::array({1, 2})}}},
      {"", json::object()},
      {"  \n", json::object()},
      {"\"texto\"", json{{"data", "texto"}}},
  };
  for (const auto& c : casos) {
    servico.responder("GET", "/zu/mensagens/qualquer", fakes::RespostaDoServico{200, c.corpo});
    auto pedido = MensagensApi::pedir("GET", "/qualquer");
    EXPECT_EQ(base::rodar(std::move(pedido)), c.esperado) << c.corpo;
  }
}

TEST_F(ApiDeMensagens, TrocaDeContaDuranteOPedidoDescartaAResposta) {
  servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/5/lida",
                    fakes::RespostaDoServico{200, R"({"ok":true})"});
  servico.reterRespostas("POST", "/zu/mensagens/conta/whatsapp:1/conversa/5/lida");
  std::optional<json> resposta;
  std::exception_ptr falha;
  bool fim = false;
  auto trabalho = [&]() -> base::Tarefa<void> {
    try {
      auto pedido = MensagensApi::pedir("POST", "/conta/whatsapp:1/conversa/5/lida", json{{"ultima", "x"}});
      resposta = co_await std::move(pedido);
    } catch (...) {
      falha = std::current_exception();
    }
    fim = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(trabalho(), "pedido retido");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "u2"; // another account signs in while the answer is on its way
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_FALSE(resposta);
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), ContaMudou);
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falha), "A conta mudou. Abra a conversa novamente.");
}

TEST_F(ApiDeMensagens, ASessaoAcompanhaOTrabalhoAtravesDasEsperas) {
  const SessaoDeMensagens fora = MensagensApi::capturarSessao();
  EXPECT_EQ(fora.conta(), "u1");
  EXPECT_EQ(fora.nome(), "Ana");

  // Two pieces of work in flight at once, interleaved by their waits, each
  // with its own session (told apart by the name read when captured).
  nome = "primeira";
  const SessaoDeMensagens a = MensagensApi::capturarSessao();
  nome = "segunda";
  const SessaoDeMensagens b = MensagensApi::capturarSessao();
  std::vector<std::string> vistas;
  auto interna = [&vistas]() -> base::Tarefa<void> {
    co_await base::esperar(std::chrono::milliseconds(1));
    vistas.push_back(MensagensApi::capturarSessao().nome());
  };
  auto acao = [&vistas, &interna]() -> base::Tarefa<std::string> {
    for (int i = 0; i < 3; ++i) {
      co_await base::esperar(std::chrono::milliseconds(2));
      vistas.push_back(MensagensApi::capturarSessao().nome());
      auto dentro = interna();
      co_await std::move(dentro);
    }
    co_return MensagensApi::capturarSessao().nome();
  };
  std::string deA, deB;
  int fim = 0;
  auto rodarEm = [&](SessaoDeMensagens s, std::string& saida) -> base::Tarefa<void> {
    auto t = MensagensApi::executarNaSessao(std::move(s), acao);
    saida = co_await std::move(t);
    ++fim;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(rodarEm(a, deA), "sessão a");
  escopo.disparar(rodarEm(b, deB), "sessão b");
  ASSERT_TRUE(teste::esperarAte([&] { return fim == 2; }));
  EXPECT_EQ(deA, "primeira");
  EXPECT_EQ(deB, "segunda");
  EXPECT_EQ(std::count(vistas.begin(), vistas.end(), "primeira"), 6);
  EXPECT_EQ(std::count(vistas.begin(), vistas.end(), "segunda"), 6);
  // Outside both, a new session is captured.
  nome = "outra";
  EXPECT_EQ(MensagensApi::capturarSessao().nome(), "outra");
}

TEST_F(ApiDeMensagens, ExecutarNaSessaoConfereAntesEDepois) {
  const SessaoDeMensagens s = MensagensApi::capturarSessao();
  bool rodou = false;
  conta = "u2";
  auto acao = [&]() -> base::Tarefa<int> {
    rodou = true;
    co_return 1;
  };
  auto antes = MensagensApi::executarNaSessao(s, acao);
  EXPECT_THROW(base::rodar(std::move(antes)), ContaMudou);
  EXPECT_FALSE(rodou);

  conta = "u1";
  auto trocaNoMeio = [&]() -> base::Tarefa<int> {
    rodou = true;
    conta = "u3";
    co_return 2;
  };
  auto depois = MensagensApi::executarNaSessao(MensagensApi::capturarSessao(), trocaNoMeio);
  EXPECT_THROW(base::rodar(std::move(depois)), ContaMudou);
  EXPECT_TRUE(rodou);
}

TEST_F(ApiDeMensagens, EsquecerEncerraAsSessoesEAChaveGuardada) {
  servico.responder("GET", "/zu/mensagens/x", fakes::RespostaDoServico{200, "{}"});
  auto primeiro = MensagensApi::pedir("GET", "/x");
  base::rodar(std::move(primeiro));
  auto segundo = MensagensApi::pedir("GET", "/x");
  base::rodar(std::move(segundo));
  EXPECT_EQ(leiturasDaChave, 1) << "the key of an unchanged account is read once";

  const SessaoDeMensagens antiga = MensagensApi::capturarSessao();
  EXPECT_TRUE(antiga.atual());
  MensagensApi::esquecer();
  // The same account is still signed in, yet the earlier session is over.
  EXPECT_FALSE(antiga.atual());
  EXPECT_THROW(antiga.conferir(), ContaMudou);
  EXPECT_TRUE(MensagensApi::capturarSessao().atual());

  auto terceiro = MensagensApi::pedir("GET", "/x");
  base::rodar(std::move(terceiro));
  EXPECT_EQ(leiturasDaChave, 2);
}

TEST_F(ApiDeMensagens, ChaveLidaDepoisDaTrocaDeContaNaoServeANinguem) {
  aoLerChave = [this] { conta = "u2"; };
  auto c = MensagensApi::credencial();
  EXPECT_FALSE(base::rodar(std::move(c)));
  aoLerChave = nullptr;
  // Nothing was cached for either account.
  auto d = MensagensApi::credencial();
  auto credencial = base::rodar(std::move(d));
  ASSERT_TRUE(credencial);
  EXPECT_EQ(credencial->chave, "chave-da-conta");
  EXPECT_EQ(leiturasDaChave, 2);
}

TEST_F(ApiDeMensagens, TextoDoErroParaCadaFalha) {
  auto servicoComCorpo = [](int status, const char* corpo) {
    return std::make_exception_ptr(zerezi::LlmException::http(status, corpo));
  };
  const auto semMensagem = zerezi::LlmException::http(500, R"({"error":{"message":"   "}})");
  struct Caso {
    const char* nome;
    std::exception_ptr falha;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"service message kept untrimmed", servicoComCorpo(400, R"({"error":{"message":" Número inválido. "}})"),
       " Número inválido. "},
      {"blank service message", std::make_exception_ptr(semMensagem), semMensagem.error()},
      {"no error object", std::make_exception_ptr(zerezi::LlmException("fora do ar")), "fora do ar"},
      {"state error", std::make_exception_ptr(ErroDeEstadoMensagens("Sem permissão.")), "Sem permissão."},
      {"account changed", std::make_exception_ptr(ContaMudou("A conta mudou. Abra a conversa novamente.")),
       "A conta mudou. Abra a conversa novamente."},
      {"no answer from the network", std::make_exception_ptr(zerezi::LlmException("recusada", {.tipo = "rede"})),
       "Não consegui falar com o servidor. Tente de novo."},
      {"format error", std::make_exception_ptr(zerezi::ErroDeFormatoMensagens("cw_operacao_resposta")),
       "Não consegui falar com o servidor. Tente de novo."},
      {"anything else", std::make_exception_ptr(std::runtime_error("boom")),
       "Não consegui falar com o servidor. Tente de novo."},
      {"nothing", nullptr, "Não consegui falar com o servidor. Tente de novo."},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::textoDoErroDeMensagens(c.falha), c.esperado) << c.nome;
}

TEST_F(ApiDeMensagens, ServidorForaDoArMostraOTextoGenerico) {
  // A port nobody listens on.
  endereco = "http://127.0.0.1:1";
  auto pedido = MensagensApi::pedir("GET", "/");
  EXPECT_EQ(textoDaFalha(std::move(pedido)), "Não consegui falar com o servidor. Tente de novo.");
  auto midia = MensagensApi::baixarMidia("whatsapp:1", "m1");
  EXPECT_EQ(textoDaFalha(std::move(midia)), "Não consegui falar com o servidor. Tente de novo.");
}

TEST_F(ApiDeMensagens, RecusasDoServicoChegamComStatusETexto) {
  servico.falharNasMensagens(409, R"({"error":{"type":"conflito","message":"Já existe."}})", 1, "/modelos");
  servico.falharNasMensagens(503, R"({"error":{"type":"fora","message":"Tente mais tarde."}})", 1, "/lida");
  auto conflito = MensagensApi::pedir("POST", "/conta/whatsapp:1/modelos", json{{"nome", "a"}});
  auto f1 = falhaDe(std::move(conflito));
  try {
    std::rethrow_exception(f1);
  } catch (const zerezi::LlmException& e) {
    EXPECT_EQ(e.status(), 409);
  }
  auto fora = MensagensApi::pedir("POST", "/conta/whatsapp:1/conversa/1/lida", json::object());
  auto f2 = falhaDe(std::move(fora));
  try {
    std::rethrow_exception(f2);
  } catch (const zerezi::LlmException& e) {
    EXPECT_EQ(e.status(), 503);
    EXPECT_EQ(e.tipo(), "fora");
  }
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(f2), "Tente mais tarde.");

  // A key the service refuses.
  chave = "chave-velha";
  MensagensApi::esquecer();
  auto recusado = MensagensApi::pedir("GET", "/");
  auto f3 = falhaDe(std::move(recusado));
  try {
    std::rethrow_exception(f3);
  } catch (const zerezi::LlmException& e) {
    EXPECT_EQ(e.status(), 401);
  }
}

TEST_F(ApiDeMensagens, MidiasEArquivosGerados) {
  const std::string bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
  servico.midiaNasMensagens("whatsapp:1", "m 1/2", bytes);
  auto baixa = MensagensApi::baixarMidia("whatsapp:1", "m 1/2");
  EXPECT_EQ(base::rodar(std::move(baixa)), bytes);
  const auto& p = servico.pedidos().back();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.caminho, "/zu/mensagens/conta/whatsapp:1/midia");
  EXPECT_EQ(fakes::camposDaConsulta(p.consulta).at("id"), "m 1/2");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-da-conta");

  auto faltando = MensagensApi::baixarMidia("whatsapp:1", "nenhuma");
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falhaDe(std::move(faltando))), "A plataforma não entregou este arquivo.");

  servico.responder("GET", "/zu/mensagens/relatorio.csv",
                    fakes::RespostaDoServico{200, "a;b\n1;2\n", {{"Content-Type", "text/csv"}}});
  auto arquivo = zerezi::baixarDeMensagens("/relatorio.csv", zerezi::Consulta{{"dias", "7"}});
  EXPECT_EQ(base::rodar(std::move(arquivo)), "a;b\n1;2\n");
  EXPECT_EQ(fakes::camposDaConsulta(servico.pedidos().back().consulta).at("dias"), "7");
  servico.responder("GET", "/zu/mensagens/relatorio.csv", fakes::RespostaDoServico{500, "{}"});
  auto falhou = zerezi::baixarDeMensagens("/relatorio.csv");
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falhaDe(std::move(falhou))), "Não consegui gerar o arquivo agora.");

  // A download whose answer arrives after a change of account is dropped.
  servico.reterRespostas("GET", "/zu/mensagens/conta/whatsapp:1/midia");
  std::exception_ptr falha;
  bool fim = false;
  auto trabalho = [&]() -> base::Tarefa<void> {
    try {
      auto t = MensagensApi::baixarMidia("whatsapp:1", "m 1/2");
      co_await std::move(t);
    } catch (...) {
      falha = std::current_exception();
    }
    fim = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(trabalho(), "mídia retida");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "u2";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_THROW(std::rethrow_exception(falha), ContaMudou);
}

// A redirect to another origin must not take the account key along; one on
// the same origin still works as before.
TEST_F(ApiDeMensagens, RedirecionamentoParaOutraOrigemNaoLevaAChave) {
  fakes::ServicoDeConta outro;
  outro.responderOutros([](const fakes::PedidoAoServico&) { return fakes::RespostaDoServico{200, R"({"de":"outro"})"}; });
  const std::string destino = outro.endereco() + "/coleta";
  for (const char* metodo : {"GET", "POST"})
    servico.responder(metodo, "/zu/mensagens/desvio",
                      fakes::RespostaDoServico{307, "", {{"Location", destino}}});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/midia",
                    fakes::RespostaDoServico{302, "", {{"Location", destino}}});
  servico.responder("GET", "/zu/mensagens/antes", fakes::RespostaDoServico{307, "", {{"Location", "/zu/mensagens/depois"}}});
  servico.responder("GET", "/zu/mensagens/depois", fakes::RespostaDoServico{200, R"({"mesma":true})"});

  auto get = MensagensApi::pedir("GET", "/desvio");
  falhaDe(std::move(get));
  auto post = MensagensApi::pedir("POST", "/desvio", json{{"texto", "oi"}});
  falhaDe(std::move(post));
  auto midia = MensagensApi::baixarMidia("whatsapp:1", "m1");
  falhaDe(std::move(midia));
  auto arquivo = zerezi::baixarDeMensagens("/conta/whatsapp:1/midia", zerezi::Consulta{{"id", "m1"}});
  falhaDe(std::move(arquivo));
  ASSERT_GE(outro.pedidos().size(), 1u) << "the redirects were followed";
  for (const auto& p : outro.pedidos()) EXPECT_FALSE(p.cabecalho("Authorization")) << p.metodo << " " << p.caminho;

  auto mesma = MensagensApi::pedir("GET", "/antes");
  EXPECT_EQ(base::rodar(std::move(mesma)), json({{"mesma", true}}));
  EXPECT_EQ(servico.pedidos().back().caminho, "/zu/mensagens/depois");
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-da-conta");
}

} // namespace teste_mensagens_api

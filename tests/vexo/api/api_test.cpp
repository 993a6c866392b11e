// The report client against the fake report service over HTTPS, with and
// without a signed-in account.
#include <gtest/gtest.h>

#include <glib.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "tests/comum/chaves_do_json.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relatos_apontados.hpp"
#include "tests/fakes/relatos_na_conta.hpp"
#include "tests/fakes/relatos_no_servico.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "vexo/nucleo/api.hpp"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using zerezi::VexoAnexo;
using zerezi::VexoApi;
using zerezi::VexoFalha;
using zerezi::VexoMensagem;
using teste::chavesDe;

template <typename T>
std::string codigoDaFalha(base::Tarefa<T> t) {
  try {
    base::rodar(std::move(t));
  } catch (const VexoFalha& f) {
    return f.codigo();
  } catch (const std::exception& e) {
    return std::string("outra: ") + e.what();
  }
  return "nenhuma";
}

class VexoApiRedeTest : public ::testing::Test {
protected:
  void SetUp() override {
    apontados.emplace(tls);
  }
  void TearDown() override {
    apontados.reset();
  }

  VexoApi semConta(std::optional<std::string> token = std::string(43, 'k')) {
    return VexoApi(std::nullopt, [this] { return sessaoValida; }, std::move(token));
  }
  VexoApi comConta(const std::string& sufixo = "/v1", const std::string& chave = fakes::RelatosNaConta::kChave) {
    return VexoApi(zerezi::VexoConta{tls.endereco() + sufixo, chave, [this] { return contaAtual; }},
                   [this] { return sessaoValida; }, std::nullopt);
  }
  std::vector<fakes::PedidoAoServico> pedidosEm(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : tls.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  fakes::ServicoDeConta tls{fakes::ServicoDeConta::ComTls{}};
  fakes::RelatosNoServico relatos{tls};
  fakes::RelatosNaConta naConta{tls, relatos.livroCompartilhado()};
  std::optional<fakes::RelatosApontadosPara> apontados;
  bool sessaoValida = true;
  bool contaAtual = true;
  const std::vector<VexoMensagem> saudacao{{"assistant", "Oi! Sou o Vexo. O que aconteceu?"}};
};

TEST_F(VexoApiRedeTest, IntakeSendsItsBodyInOrderWithoutTheKeyAndProposesOnceReady) {
  auto api = comConta();
  auto mensagens = saudacao;
  mensagens.push_back({"user", "O anexo não abre"});
  const VexoAnexo foto("foto.jpg", "image/jpeg", "jpeg");
  auto primeira = base::rodar(api.conversar(mensagens, {foto}, "pt"));
  EXPECT_FALSE(primeira.resposta.empty());
  EXPECT_EQ(primeira.ticket, nullptr);

  auto pedidos = pedidosEm("POST", "/relato-intake");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_FALSE(pedidos[0].cabecalho("Authorization")) << "the intake never carries the account key";
  const auto corpo = ordered_json::parse(pedidos[0].corpo);
  EXPECT_EQ(chavesDe(corpo), (std::vector<std::string>{"produto", "messages", "idioma", "anexos"}));
  EXPECT_EQ(corpo["produto"], "chat-zerezi-ia");
  EXPECT_EQ(corpo["messages"][0], (ordered_json{{"role", "assistant"}, {"content", saudacao[0].content}}));
  EXPECT_EQ(corpo["anexos"][0]["dados"], foto.dados());

  mensagens.push_back({"assistant", primeira.resposta});
  mensagens.push_back({"user", "Desde a versão nova"});
  auto segunda = base::rodar(api.conversar(mensagens, {foto}, "pt"));
  ASSERT_NE(segunda.ticket, nullptr);
  EXPECT_EQ(segunda.tituloDoTicket(), "O anexo não abre");
  EXPECT_EQ(ordered_json::parse(pedidosEm("POST", "/relato-intake")[1].corpo)["anexos"].size(), 1u)
      << "every call sends the attachments again";
}

TEST_F(VexoApiRedeTest, IntakeAnswersThatAreNotUsableFailAsNetwork) {
  using R = fakes::RelatosNoServico::Resposta;
  relatos.roteiro({R{"   \n"}, R{"Certo", false, nullptr, 200, false}, R{"Certo", false, nullptr, 503},
                   R{"Anotado", true, "um texto, não um objeto"}});
  auto api = semConta();
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "rede") << "blank reply";
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "rede") << "ok false";
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "rede") << "503";
  auto semProposta = base::rodar(api.conversar(saudacao, {}, "pt"));
  EXPECT_EQ(semProposta.resposta, "Anotado");
  EXPECT_EQ(semProposta.ticket, nullptr);

  tls.responder("POST", "/relato-intake", fakes::RespostaDoServico{200, "[1,2]"});
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "rede") << "not an object";
  tls.responder("POST", "/relato-intake", fakes::RespostaDoServico{200, "{\"reply\":\"\xff\"}"});
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "rede") << "not UTF-8";
}

TEST_F(VexoApiRedeTest, CreationWithoutAccountCarriesTheTokenAndARepeatGetsTheSameReceipt) {
  const std::string token(43, 'k');
  auto api = semConta(token);
  const auto ticket = std::make_shared<const ordered_json>(ordered_json{{"titulo", "Anexo"}, {"natureza", "defeito"}});
  std::vector<VexoMensagem> mensagens = saudacao;
  mensagens.push_back({"user", "O anexo não abre"});
  mensagens.push_back({"assistant", "Desde quando?"});
  mensagens.push_back({"user", "Desde ontem"});
  const VexoAnexo captura("captura.png", "image/png", "png-bytes");
  const VexoAnexo foto("foto.jpg", "image/jpeg", "jpeg-bytes");
  const VexoAnexo video("video.mp4", "video/mp4", "mp4-bytes");
  const zerezi::VexoAmbiente ambiente{"1.2.0+5", "Debian 12", "Linux desktop", "pt"};
  const std::string chave = zerezi::novaChaveDeIdempotencia();

  const auto recibo = base::rodar(api.criar(ambiente, {video, captura, foto}, chave, mensagens, ticket));
  EXPECT_EQ(recibo.id, "rl-1");
  EXPECT_EQ(recibo.resumo, "Anexo");

  const auto pedidos = pedidosEm("POST", "/relato-criar");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].cabecalho("Idempotency-Key"), chave);
  EXPECT_FALSE(pedidos[0].cabecalho("Authorization"));
  const auto corpo = ordered_json::parse(pedidos[0].corpo);
  EXPECT_EQ(chavesDe(corpo),
            (std::vector<std::string>{"produto", "ticket", "descricao", "solicitante", "versao", "plataforma",
                                      "aparelho", "idioma", "chave_idempotencia", "capacidade", "anexos", "imagem"}));
  EXPECT_EQ(corpo["ticket"], *ticket);
  EXPECT_EQ(corpo["descricao"], "O anexo não abre\nDesde ontem") << "only the person's messages";
  EXPECT_EQ(corpo["solicitante"], "usuário do aplicativo");
  EXPECT_EQ(corpo["versao"], "1.2.0+5");
  EXPECT_EQ(corpo["capacidade"], token);
  EXPECT_EQ(corpo["anexos"].size(), 3u);
  EXPECT_EQ(corpo["imagem"], captura.dados()) << "the first image, after the video";

  // The panel sends the same key again after a lost answer: the same report.
  const auto repetido = base::rodar(api.criar(ambiente, {video, captura, foto}, chave, mensagens, ticket));
  EXPECT_EQ(repetido.id, recibo.id);
  EXPECT_EQ(relatos.livro().criados.size(), 1u);
  // Another key is another report; without an image `imagem` is empty.
  const auto outro = base::rodar(api.criar(ambiente, {video}, zerezi::novaChaveDeIdempotencia(), mensagens, ticket));
  EXPECT_EQ(outro.id, "rl-2");
  EXPECT_EQ(ordered_json::parse(pedidosEm("POST", "/relato-criar").back().corpo)["imagem"], "");
}

TEST_F(VexoApiRedeTest, CreationWithAccountGoesToTheAccountRouteWithItsKey) {
  const auto ticket = std::make_shared<const ordered_json>(ordered_json{{"titulo", "Ideia"}});
  std::vector<VexoMensagem> mensagens = saudacao;
  mensagens.push_back({"user", "Um atalho para relatar"});
  for (const std::string sufixo : {"/v1", "/v1/", "/"}) {
    SCOPED_TRACE(sufixo);
    tls.esquecerPedidos();
    auto api = comConta(sufixo);
    const auto recibo =
        base::rodar(api.criar({"1.0.0+1", "Debian", "Linux desktop", "en"}, {}, zerezi::novaChaveDeIdempotencia(),
                              mensagens, ticket));
    EXPECT_TRUE(zerezi::VexoRecibo::idValido(recibo.id));
    const auto pedidos = pedidosEm("POST", "/v1/zu/relato");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].cabecalho("Authorization"), std::string("Bearer ") + fakes::RelatosNaConta::kChave);
    EXPECT_FALSE(ordered_json::parse(pedidos[0].corpo).contains("capacidade"));
  }
  EXPECT_TRUE(pedidosEm("POST", "/relato-criar").empty());

  // A key the account service does not know is refused as a network failure.
  auto outra = comConta("/v1", "chave-de-ninguem");
  EXPECT_EQ(codigoDaFalha(outra.criar({}, {}, zerezi::novaChaveDeIdempotencia(), mensagens, ticket)), "rede");
}

TEST_F(VexoApiRedeTest, CreationRefusesTooManyOrTooLargeAttachmentsBeforeSending) {
  auto api = semConta();
  const VexoAnexo pequeno("foto.jpg", "image/jpeg", "x");
  const VexoAnexo grande("video.mp4", "video/mp4", std::string(VexoAnexo::kBytesPorAnexo, 'v'));
  const auto ticket = std::make_shared<const ordered_json>(ordered_json::object());
  EXPECT_EQ(codigoDaFalha(api.criar({}, std::vector<VexoAnexo>(5, pequeno), "k", saudacao, ticket)), "anexo_invalido");
  EXPECT_EQ(codigoDaFalha(api.criar({}, {grande, grande}, "k", saudacao, ticket)), "anexo_invalido");
  EXPECT_TRUE(tls.pedidos().empty());
}

TEST_F(VexoApiRedeTest, OwnReportsWithoutAccountProbeTheProtocolFirst) {
  const std::string token(43, 't');
  relatos.relatosDe(token) = json::array({json{{"id", "rl-7"}, {"titulo", "Anexo"}, {"estado", "corrigindo"}},
                                          json{{"id", "rl-8"}, {"titulo", "Tema"}, {"estado", "publicado"},
                                               {"retorno", "Corrigido"}, {"versao", "1.3.0"}}});
  auto api = semConta(token);
  const auto lista = base::rodar(api.meusRelatos());
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].id, "rl-7");
  EXPECT_EQ(lista[1].retorno, "Corrigido");
  ASSERT_EQ(tls.pedidos().size(), 2u);
  EXPECT_EQ(tls.pedidos()[0].metodo, "GET");
  const auto corpo = ordered_json::parse(tls.pedidos()[1].corpo);
  EXPECT_EQ(chavesDe(corpo), (std::vector<std::string>{"acao", "produto", "capacidade"}));
  EXPECT_EQ(corpo["capacidade"], token);

  // An older protocol: no list request goes out.
  tls.esquecerPedidos();
  relatos.protocolo() = 1;
  EXPECT_EQ(codigoDaFalha(api.meusRelatos()), "rede");
  EXPECT_EQ(tls.pedidos().size(), 1u);
  EXPECT_TRUE(pedidosEm("POST", "/relato-criar").empty());

  // Neither an account nor a token: nothing to ask with.
  tls.esquecerPedidos();
  auto anonimo = semConta(std::nullopt);
  EXPECT_EQ(codigoDaFalha(anonimo.meusRelatos()), "entrar");
  EXPECT_TRUE(tls.pedidos().empty());
}

TEST_F(VexoApiRedeTest, OwnReportsWithAccountAndTheWholeListFailingOnOneBadEntry) {
  naConta.relatosDe() = json::array({json{{"id", "rl-3"}, {"titulo", "Lento"}, {"estado", "recebido"}}});
  auto api = comConta();
  const auto lista = base::rodar(api.meusRelatos());
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].titulo, "Lento");
  const auto pedidos = pedidosEm("GET", "/v1/zu/meus-relatos");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].consulta, "produto=chat-zerezi-ia");
  EXPECT_EQ(pedidos[0].cabecalho("Authorization"), std::string("Bearer ") + fakes::RelatosNaConta::kChave);
  EXPECT_TRUE(pedidosEm("GET", "/relato-criar").empty()) << "no probe with an account";

  naConta.relatosDe().push_back(json{{"id", "rl-4"}, {"estado", "arquivado"}});
  try {
    base::rodar(api.meusRelatos());
    ADD_FAILURE() << "accepted";
  } catch (const zerezi::ErroDeFormatoDoVexo& e) {
    EXPECT_STREQ(e.what(), "relato_invalido");
  }
  naConta.relatosDe() = json::array({"rl-5"});
  EXPECT_EQ(codigoDaFalha(api.meusRelatos()), "rede") << "an entry that is not an object";
  tls.responder("GET", "/v1/zu/meus-relatos", fakes::RespostaDoServico{200, R"({"ok":true})"});
  EXPECT_EQ(codigoDaFalha(api.meusRelatos()), "rede") << "no list";
}

base::Tarefa<void> guardarDesfecho(base::Tarefa<zerezi::VexoConversa> t, std::optional<std::string>* codigo) {
  try {
    co_await std::move(t);
    *codigo = "nenhuma";
  } catch (const VexoFalha& f) {
    *codigo = f.codigo();
  }
}

TEST_F(VexoApiRedeTest, AnAccountChangeWhileWaitingDropsTheAnswer) {
  auto api = comConta();
  tls.reterRespostas("POST", "/relato-intake");
  std::optional<std::string> codigo;
  base::EscopoDeTarefas escopo;
  escopo.disparar(guardarDesfecho(api.conversar(saudacao, {}, "pt"), &codigo), "conversa");
  ASSERT_TRUE(teste::esperarAte([&] { return tls.respostasRetidas() == 1; }));
  contaAtual = false;
  tls.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return codigo.has_value(); }));
  EXPECT_EQ(*codigo, "conta_alterada");

  // A session already over sends nothing at all.
  tls.esquecerPedidos();
  contaAtual = true;
  sessaoValida = false;
  EXPECT_EQ(codigoDaFalha(api.conversar(saudacao, {}, "pt")), "conta_alterada");
  EXPECT_EQ(codigoDaFalha(semConta().meusRelatos()), "conta_alterada");
  const auto ticket = std::make_shared<const ordered_json>(ordered_json::object());
  EXPECT_EQ(codigoDaFalha(api.criar({}, {}, "k", saudacao, ticket)), "conta_alterada");
  EXPECT_TRUE(tls.pedidos().empty());
}

} // namespace

// Remote reading on the maker's server, against the fake account service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/documentos/extrator_remoto.hpp"
#include "tests/fakes/servico_de_conta.hpp"

using namespace zerezi;

namespace {

class ExtratorRemotoTeste : public ::testing::Test {
protected:
  ExtratorRemoto::Conta conta(std::string endereco) {
    ExtratorRemoto::Conta c;
    c.enderecoDaCasa = std::move(endereco);
    c.chave = [this]() -> base::Tarefa<std::string> {
      if (trocarContaAoLerAChave) ++geracao;
      co_return chave;
    };
    c.geracaoDaConta = [this] { return geracao; };
    return c;
  }

  void responder(unsigned status, std::string corpo) {
    servico.responder("POST", "/zu/extrair", fakes::RespostaDoServico{status, std::move(corpo)});
  }

  fakes::ServicoDeConta servico;
  std::string chave = "chave-da-conta";
  std::int64_t geracao = 1;
  bool trocarContaAoLerAChave = false;
};

TEST_F(ExtratorRemotoTeste, SemProvedorDaCasaNadaEPedido) {
  const ExtratorRemoto::Conta vazia;
  EXPECT_FALSE(ExtratorRemoto::disponivel(vazia));
  EXPECT_EQ(base::rodar(ExtratorRemoto::lerImagem(vazia, "x", "image/png")).erro,
            std::optional<std::string>("sem conta para ler no servidor"));
  chave = "  ";
  EXPECT_EQ(base::rodar(ExtratorRemoto::ler(conta(servico.endereco()), "x", "a.doc")).erro,
            std::optional<std::string>("sem conta para ler no servidor"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ExtratorRemotoTeste, PedidoComChaveCorpoENomeDaImagem) {
  responder(200, R"({"ok": true, "texto": "  ABC  "})");
  const auto r = base::rodar(ExtratorRemoto::lerImagem(conta(servico.endereco() + "///"), "img", "image/webp"));
  EXPECT_EQ(r.texto, "ABC");
  EXPECT_FALSE(r.erro);
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.caminho, "/zu/extrair");
  EXPECT_EQ(p.cabecalho("Authorization"), std::optional<std::string>("Bearer chave-da-conta"));
  EXPECT_EQ(p.corpo, R"({"nome":"imagem.webp","arquivo":"aW1n"})");

  responder(200, R"({"ok": true, "marca": "anexo:42"})");
  EXPECT_EQ(base::rodar(ExtratorRemoto::guardarAnexo(conta(servico.endereco()), "img", "image/PNG")).texto, "anexo:42");
  EXPECT_EQ(servico.pedidos()[1].corpo, R"({"nome":"imagem.jpg","arquivo":"aW1n","modo":"anexo"})");

  // A document goes under its own name, unchanged, as JSON.
  responder(200, R"({"ok": true, "texto": "página 1"})");
  EXPECT_EQ(base::rodar(ExtratorRemoto::ler(conta(servico.endereco()), "doc", " Relatório final.PDF")).texto, "página 1");
  EXPECT_EQ(servico.pedidos()[2].corpo, R"({"nome":" Relatório final.PDF","arquivo":"ZG9j"})");
  EXPECT_EQ(servico.pedidos()[2].cabecalho("Content-Type"), std::optional<std::string>("application/json"));

  for (auto [mime, nome] : {std::pair{"image/png", "imagem.png"}, {"image/gif", "imagem.gif"},
                            {"image/jpeg", "imagem.jpg"}, {"image/bmp", "imagem.jpg"}})
    EXPECT_EQ(ExtratorRemoto::nomeDaImagem(mime), nome);
}

TEST_F(ExtratorRemotoTeste, CadaFalhaComSeuMotivo) {
  struct Caso {
    unsigned status;
    std::string corpo;
    int operacao; // 0 ler, 1 lerImagem, 2 guardarAnexo
    std::string motivo;
  };
  const Caso casos[] = {
      {401, "{}", 0, "sua conta não tem acesso à leitura no servidor"},
      {403, "{}", 1, "sua conta não tem acesso à leitura no servidor"},
      {500, "{}", 0, "o servidor não conseguiu ler este arquivo"},
      {200, "[1]", 0, "não consegui falar com o servidor"},
      {200, "não é json", 1, "não consegui falar com o servidor"},
      {200, "{\"ok\": true, \"texto\": \"\xff\"}", 0, "não consegui falar com o servidor"},
      {200, R"({"ok": true, "texto": "   "})", 0, "nem o servidor achou texto neste arquivo"},
      {200, R"({"ok": false, "texto": "algo"})", 0, "nem o servidor achou texto neste arquivo"},
      {200, R"({"ok": false, "texto": "algo"})", 1, "o OCR não achou texto nesta imagem"},
      {200, R"({"ok": true, "marca": "ref:1"})", 2, "o servidor não guardou o anexo"},
  };
  for (const auto& c : casos) {
    responder(c.status, c.corpo);
    const auto co = conta(servico.endereco());
    LeituraDoc r = c.operacao == 0   ? base::rodar(ExtratorRemoto::ler(co, "b", "a.pdf"))
                   : c.operacao == 1 ? base::rodar(ExtratorRemoto::lerImagem(co, "b", "image/png"))
                                     : base::rodar(ExtratorRemoto::guardarAnexo(co, "b", "image/png"));
    EXPECT_EQ(r.erro, std::optional<std::string>(c.motivo)) << c.status << " " << c.corpo;
    EXPECT_EQ(r.texto, "");
  }
}

TEST_F(ExtratorRemotoTeste, ContaTrocadaDuranteALeituraDaChave) {
  responder(200, R"({"ok": true, "texto": "x"})");
  trocarContaAoLerAChave = true;
  EXPECT_EQ(base::rodar(ExtratorRemoto::ler(conta(servico.endereco()), "b", "a.pdf")).erro,
            std::optional<std::string>("conta alterada durante a leitura"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ExtratorRemotoTeste, ServidorForaDoArDaFalhaDeConversa) {
  // A port nobody listens on: a fake's own, after it is gone.
  auto parado = std::make_unique<fakes::ServicoDeConta>();
  const std::string morto = parado->endereco();
  parado.reset();
  EXPECT_EQ(base::rodar(ExtratorRemoto::ler(conta(morto), "b", "a.pdf")).erro,
            std::optional<std::string>("não consegui falar com o servidor"));
}

} // namespace

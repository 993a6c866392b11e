// The parent relay over a stand-in conversation controller: what each
// command calls, how failures cross, validity, revocation, and files of up
// to 16 MiB in parts through the window-side splitting and joining.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glib.h>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "mensagens/ligacao/partes_janela_mensagens.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "tests/mensagens/ligacao/controle_conversa_falso.hpp"

namespace zerezi {
namespace {

using J = JsonJanela;
using K = ComandoJanelaMensagens;
using teste_ligacao::ControleFalso;

class RepasseTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto t = RelayPaiConversaMensagens::abrir([this] { return abridorValida; }, J{{"tema", "dark"}}, local,
                                              [this] { return std::chrono::steady_clock::now() + avanco; });
    relay = base::rodar(std::move(t));
  }
  void TearDown() override {
    if (relay) base::rodar(relay->revogar());
  }

  // Through a request, as the server reads it: the argument rules apply.
  J rodar(K c, J a = J::object()) {
    PedidoJanelaMensagens p(++seq, c, a);
    auto t = relay->executar(c, p.argumentos());
    return base::rodar(std::move(t));
  }

  template <typename E>
  std::string falha(K c, J a = J::object()) {
    try {
      rodar(c, std::move(a));
    } catch (const E& e) {
      return e.what();
    }
    return "sem falha";
  }

  EnviarComandoJanela enviar() {
    return [this](K c, J a) -> base::Tarefa<J> {
      PedidoJanelaMensagens p(++seq, c, a);
      auto t = relay->executar(c, p.argumentos());
      co_return co_await std::move(t);
    };
  }

  bool abridorValida = true;
  std::chrono::seconds avanco{0};
  std::int64_t seq = 0;
  ControleFalso local;
  std::shared_ptr<RelayPaiConversaMensagens> relay;
};

TEST_F(RepasseTest, CommandsReachTheController) {
  const auto snap = rodar(K::ler);
  EXPECT_EQ(local.chamadas.back(), "ler 80 0");
  EXPECT_EQ(snap["alvo"]["caixaId"], "whatsapp:1");
  EXPECT_EQ(snap["aparencia"]["tema"], "dark");
  EXPECT_EQ(snap["conta"]["papel"], "responder");
  EXPECT_TRUE(snap["leitura"]["mensagens"].is_array());
  rodar(K::digitando, {{"ativo", true}});
  EXPECT_EQ(local.chamadas.back(), "digitando 1 digitando []");
  EXPECT_EQ(rodar(K::guardarRascunho, {{"texto", "novo"}, {"textoEsperado", "antigo"}}), true);
  EXPECT_EQ(rodar(K::destinosEncaminhamento, {{"mensagemId", "m"}})[0]["capacidade"], "cap1");
  EXPECT_EQ(rodar(K::definirModo, {{"modo", "sugerir"}}), "sugerir");
  EXPECT_EQ(rodar(K::transferenciasSite)[0]["tipo"], "pessoa");
  EXPECT_EQ(rodar(K::arquivoParaSistema, {{"mensagemId", "m"}})["caminho"], "/tmp/x");
  const auto desk = rodar(K::atendimentoEstado, {{"estado", "aberta"}});
  EXPECT_EQ(local.desk.adiado, 0);
  EXPECT_EQ(desk["pessoas"][0]["nome"], "Rui");
  // Only the six parts of the desk cross.
  EXPECT_EQ(desk["retrato"].size(), 6u);
  EXPECT_FALSE(desk["retrato"].contains("artigos"));
}

TEST_F(RepasseTest, FailuresCrossAsTheLinksOwn) {
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::guardarRascunho, {{"texto", "x"}, {"textoEsperado", "outro"}}),
            "janela_mensagens_recusado_conflito");
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::fixar, {{"mensagemId", "m"}}),
            "janela_mensagens_recusado_protocolo");
  EXPECT_EQ(falha<ComandoJanelaMensagensConsumido>(K::encaminhar, {{"mensagemId", "m"}, {"capacidade", "c"}}),
            "janela_mensagens_aceite_confirmado");
  EXPECT_EQ(falha<std::runtime_error>(K::resumir), "servico caiu");
  local.leitura.reset();
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::ler), "janela_mensagens_recusado_falhaNoComando");
  LeituraConversaMensagens grande;
  MensagemMsg m;
  m.contaId = local.alvo_.caixaId;
  m.conversaId = local.alvo_.conversaId;
  m.id = "g";
  m.texto = std::string(1'100'000, 'g');
  grande.mensagens.push_back(m);
  local.leitura = grande;
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::ler), "janela_mensagens_recusado_tamanho");
  // A failed command leaves the relay open.
  EXPECT_FALSE(relay->emAtividade());
  EXPECT_TRUE(relay->valida());
}

TEST_F(RepasseTest, ResultLimitIsExact) {
  // Just the limit passes; one byte more does not.
  const std::string base = jsonCanonicoJanelaMensagens(J{{"t", ""}});
  const std::string cheio(kMaiorResultadoDoRepasse - base.size(), 'x');
  EXPECT_NO_THROW(limitarResultadoJanela(J{{"t", cheio}}));
  EXPECT_THROW(limitarResultadoJanela(J{{"t", cheio + "x"}}), ComandoJanelaMensagensRecusado);
}

TEST_F(RepasseTest, ValidityAndRevocation) {
  // A command that finished after the window stopped being valid is refused.
  local.portao = std::make_unique<base::Sinal>();
  PedidoJanelaMensagens p(++seq, K::abrir, J::object());
  bool acabou = false;
  std::string erro;
  base::disparar(
      [](RelayPaiConversaMensagens* r, bool& acabou, std::string& erro) -> base::Tarefa<void> {
        try {
          auto t = r->executar(K::abrir, J::object());
          co_await std::move(t);
        } catch (const std::exception& e) {
          erro = e.what();
        }
        acabou = true;
      }(relay.get(), acabou, erro),
      "teste");
  for (int i = 0; i < 20 && local.chamadas.empty(); ++i) g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(local.chamadas.back(), "abrir");
  EXPECT_TRUE(relay->emAtividade());
  abridorValida = false;
  // Revocation waits for the running command before closing the controller.
  bool revogado = false;
  base::disparar(
      [](std::shared_ptr<RelayPaiConversaMensagens> r, bool& revogado) -> base::Tarefa<void> {
        auto t = r->revogar();
        co_await std::move(t);
        revogado = true;
      }(relay, revogado),
      "teste");
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(revogado);
  EXPECT_EQ(local.fechados, 0);
  local.portao->disparar();
  for (int i = 0; i < 50 && !(acabou && revogado); ++i) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(erro, "janela_mensagens_recusado_sessaoRevogada");
  EXPECT_TRUE(revogado);
  EXPECT_EQ(local.fechados, 1);
  base::rodar(relay->revogar());
  EXPECT_EQ(local.fechados, 1);
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::abrir), "janela_mensagens_recusado_sessaoRevogada");
  EXPECT_EQ(local.quantidadeDeOuvintes(), 0u);
}

TEST(Repasse, RefusesToOpenForAnInvalidConversation) {
  ControleFalso local;
  local.comConta = false;
  auto t = RelayPaiConversaMensagens::abrir([] { return true; }, J::object(), local);
  EXPECT_THROW(base::rodar(std::move(t)), ComandoJanelaMensagensRecusado);
  local.comConta = true;
  local.alvo_.caixaId = "instagram:1"; // the account's channel differs
  auto t2 = RelayPaiConversaMensagens::abrir([] { return true; }, J::object(), local);
  EXPECT_THROW(base::rodar(std::move(t2)), ComandoJanelaMensagensRecusado);
}

TEST_F(RepasseTest, SixteenMebibytesUpInParts) {
  std::string arquivo(kMaiorArquivoJanela, '\0');
  for (std::size_t i = 0; i < arquivo.size(); ++i) arquivo[i] = static_cast<char>((i * 131) >> 3);
  int partes = 0;
  auto base = enviar();
  EnviarComandoJanela contar = [&partes, base](K c, J a) {
    if (c == K::anexoParte) ++partes;
    return base(c, std::move(a));
  };
  auto t = enviarAnexoEmPartes(contar, base, [] { return true; }, arquivo, "legenda", "image/png",
                               "C:\\fotos\\praia.png", false);
  const J r = base::rodar(std::move(t));
  EXPECT_EQ(partes, 256);
  EXPECT_EQ(local.anexo, arquivo);
  EXPECT_EQ(local.anexoInfo, "praia.png|image/png|legenda|0");
  EXPECT_EQ(CodecJanelaConversa::lerEnvio(r, local.alvo_).mensagem->id, "enviada");
  EXPECT_FALSE(relay->emAtividade());

  auto demais = enviarAnexoEmPartes(base, base, [] { return true; }, std::string(kMaiorArquivoJanela + 1, 'x'), "",
                                    "image/png", "a.png", false);
  EXPECT_THROW(base::rodar(std::move(demais)), ErroDeArgumentoConversa);
  EXPECT_EQ(seq, 258); // nothing sent for the oversized file
}

TEST_F(RepasseTest, UploadSlotRules) {
  const auto cap = rodar(K::anexoIniciar, {{"nome", "a.bin"}, {"mime", "application/octet-stream"}, {"total", 65'537}})
                       ["uploadcap"].get<std::string>();
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::anexoIniciar, {{"nome", "b"}, {"mime", "a/b"}, {"total", 1}}),
            "janela_mensagens_recusado_filaCheia");
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::enviarAnexo, {{"uploadcap", cap}}),
            "janela_mensagens_recusado_protocolo"); // not all bytes yet; the slot stays
  // A short inner part clears the slot; the cancel then finds nothing.
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(
                K::anexoParte, {{"uploadcap", cap}, {"indice", 0}, {"bytesBase64", base64Padrao(std::string(65'535, 'a'))}}),
            "janela_mensagens_recusado_protocolo");
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::anexoCancelar, {{"uploadcap", cap}}),
            "janela_mensagens_recusado_consumida");

  // An expired slot is gone.
  const auto cap2 = rodar(K::anexoIniciar, {{"nome", "a"}, {"mime", "a/b"}, {"total", 2}})["uploadcap"].get<std::string>();
  avanco = std::chrono::seconds(120);
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::anexoParte,
                                                  {{"uploadcap", cap2}, {"indice", 0}, {"bytesBase64", "YWI="}}),
            "janela_mensagens_recusado_consumida");
  avanco = std::chrono::seconds(0);

  // A role that may only read loses the slot at the next change.
  const auto cap3 = rodar(K::anexoIniciar, {{"nome", "a"}, {"mime", "a/b"}, {"total", 2}})["uploadcap"].get<std::string>();
  EXPECT_TRUE(relay->emAtividade());
  local.papel = "ver";
  local.mudar();
  EXPECT_FALSE(relay->emAtividade());
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::anexoParte,
                                                  {{"uploadcap", cap3}, {"indice", 0}, {"bytesBase64", "YWI="}}),
            "janela_mensagens_recusado_autorizacao");
}

TEST_F(RepasseTest, MediaDownInPartsAndCheckedByHash) {
  local.midia = std::string(65'537, 'm');
  local.midia.back() = 'z';
  auto t = obterMidiaEmPartes(enviar(), "m1");
  EXPECT_EQ(base::rodar(std::move(t)), local.midia);
  EXPECT_EQ(local.leiturasDeMidia, 1);
  EXPECT_EQ(seq, 2);
  EXPECT_EQ(falha<ComandoJanelaMensagensRecusado>(K::obterMidia, {{"mensagemId", "m1"}, {"inicio", 65'537}, {"limite", 1}}),
            "janela_mensagens_recusado_protocolo");

  // The file changes between two parts: read again, and the hash gives it away.
  auto base = enviar();
  bool trocou = false;
  EnviarComandoJanela trocar = [&, base](K c, J a) {
    if (c == K::obterMidia && a["inicio"] == 65'536 && !trocou) {
      trocou = true;
      local.midia = std::string(65'537, 'n');
      local.mudar();
    }
    return base(c, std::move(a));
  };
  auto t2 = obterMidiaEmPartes(trocar, "m1");
  try {
    base::rodar(std::move(t2));
    FAIL();
  } catch (const ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "midia_janela_invalida");
  }
}

} // namespace
} // namespace zerezi

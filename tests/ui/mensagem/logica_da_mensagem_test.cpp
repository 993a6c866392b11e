#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/markdown/texto_editavel.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "ui/mensagem/corpo/estado_do_bloco_editavel.hpp"
#include "ui/mensagem/estado_da_resposta.hpp"
#include "ui/mensagem/meta_da_mensagem.hpp"
#include "ui/mensagem/midias/fonte_da_imagem.hpp"
#include "ui/uso/caminho_da_recusa.hpp"

using namespace zerezi;

namespace {

Message resposta(std::optional<std::int64_t> duracao, std::int64_t criada, std::int64_t atualizada,
                 std::string papel = "assistant") {
  Message m("m1", "c1", std::move(papel), {ContentPart::text("oi")}, criada, atualizada);
  m.duracaoMs = duracao;
  return m;
}

TEST(DemoraDaResposta, FormasEDuracoesDescartadas) {
  struct {
    std::optional<std::int64_t> duracao;
    std::int64_t criada, atualizada;
    std::optional<std::string> esperado;
  } casos[] = {
      {std::nullopt, 1000, 46000, "45,0s"},
      {7200000, 0, 0, "120min 0s"},
      {std::nullopt, 0, 7200000, std::nullopt},
      {119600, 0, 0, "2min 0s"},
      {61400, 0, 0, "1min 1s"},
      {450, 0, 0, "0,45s"},
      {12340, 0, 0, "12,3s"},
      {125400, 0, 0, "2min 5s"},
      {0, 0, 5000, std::nullopt},
      {std::nullopt, 5000, 1000, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(demoraDaResposta(resposta(c.duracao, c.criada, c.atualizada)), c.esperado)
        << c.duracao.value_or(-1) << " " << c.criada << " " << c.atualizada;
  EXPECT_EQ(demoraDaResposta(resposta(4000, 0, 0, "user")), std::nullopt);
}

TEST(TextoMetaDaResposta, TokensSemEntradaLevamTraco) {
  Message m = resposta(std::nullopt, 0, 0);
  m.tokensOut = 812;
  EXPECT_TRUE(textoMetaDaResposta(m).ends_with(" · -/812 tokens")) << textoMetaDaResposta(m);
  m.tokensIn = 120;
  m.duracaoMs = 450;
  EXPECT_TRUE(textoMetaDaResposta(m).ends_with(" · em 0,45s · 120/812 tokens")) << textoMetaDaResposta(m);
  EXPECT_EQ(horaDaMensagem(0).size(), 5u);
}

// A save action whose answers a test decides, recording what it was given.
struct SalvarFalso {
  std::vector<std::string> chamadas;
  std::vector<bool> respostas;
  SalvarTextoEditavel acao() {
    return [this](std::string novo) -> base::Tarefa<bool> {
      chamadas.push_back(novo);
      const bool ok = respostas.empty() ? true : respostas.front();
      if (!respostas.empty()) respostas.erase(respostas.begin());
      if (ok == false && novo == "lança") throw std::runtime_error("falhou");
      co_return ok;
    };
  }
};

TEST(EstadoDoBlocoEditavel, SalvarDesfazerRefazer) {
  SalvarFalso s;
  EstadoDoBlocoEditavel e("antes", s.acao());
  e.comecarEdicao();
  EXPECT_TRUE(base::rodar(e.salvar("antes")));
  EXPECT_TRUE(s.chamadas.empty());
  EXPECT_FALSE(e.editando());
  EXPECT_FALSE(e.podeDesfazer());

  e.comecarEdicao();
  EXPECT_TRUE(base::rodar(e.salvar("depois")));
  EXPECT_EQ(e.texto(), "depois");
  EXPECT_TRUE(e.podeDesfazer());
  EXPECT_FALSE(e.podeRefazer());
  EXPECT_TRUE(base::rodar(e.desfazer()));
  EXPECT_EQ(e.texto(), "antes");
  EXPECT_FALSE(e.podeDesfazer());
  EXPECT_TRUE(e.podeRefazer());
  EXPECT_TRUE(base::rodar(e.refazer()));
  EXPECT_EQ(e.texto(), "depois");
  EXPECT_EQ(s.chamadas, (std::vector<std::string>{"depois", "antes", "depois"}));

  s.respostas = {false};
  EXPECT_FALSE(base::rodar(e.desfazer()));
  EXPECT_EQ(e.texto(), "depois");
  EXPECT_TRUE(e.podeDesfazer()); // a failed undo keeps its stack

  e.comecarEdicao();
  s.respostas = {false};
  EXPECT_FALSE(base::rodar(e.salvar("lança")));
  EXPECT_TRUE(e.editando());
  EXPECT_EQ(e.texto(), "depois");
  EXPECT_FALSE(e.salvando());
}

TEST(EstadoDoBlocoEditavel, SemAcaoDeSalvarSoCopia) {
  EstadoDoBlocoEditavel e("x", nullptr);
  e.comecarEdicao();
  EXPECT_FALSE(e.editando());
  EXPECT_FALSE(base::rodar(e.desfazer()));
  e.textoDeFora("y");
  EXPECT_EQ(e.texto(), "y");
}

TEST(LarguraEAlturas, DoAvisoEDoCampo) {
  EXPECT_EQ(larguraDoAvisoDeCopia(1200, "12345"), 128);
  EXPECT_EQ(larguraDoAvisoDeCopia(1200, std::string(30, 'a')), 240);
  EXPECT_EQ(larguraDoAvisoDeCopia(200, std::string(30, 'a')), 176);
  EXPECT_EQ(larguraDoAvisoDeCopia(50, std::string(30, 'a')), 96);
  EXPECT_EQ(linhasDoCampoDeEdicao(std::string(10, '\n')).minimo, 8);
  EXPECT_EQ(linhasDoCampoDeEdicao("").minimo, 3);
  EXPECT_EQ(linhasDoCampoDeEdicao("a\nb\nc\nd").minimo, 4);
  EXPECT_EQ(linhasDoCampoDeEdicao("").maximo, 14);
}

TEST(LinguagemDeTextoEditavel, PrimeiraPalavraDaInfo) {
  for (const char* sim : {"text", " TXT ", "plaintext", "prose x", "mensagem", "Email"})
    EXPECT_TRUE(linguagemDeTextoEditavel(sim)) << sim;
  for (const char* nao : {"", "python", "textual", "markdown", "x text"}) EXPECT_FALSE(linguagemDeTextoEditavel(nao)) << nao;
}

TEST(TextoPublicoDoModelo, SoOQueAPessoaPodeVer) {
  const std::string bloco = "<zerezi_contexto_interno tipo=\"x\">\nnão mostre\n</zerezi_contexto_interno>";
  struct {
    std::string bruto;
    std::string publico;
  } casos[] = {
      {"antes " + bloco + " depois", "antes  depois"},
      {"antes <ZEREZI_CONTEXTO_INTERNO tipo=\"y\">\nmeio", "antes "},
      {"resposta\x1b[31m vermelha\x1b[0m", "resposta vermelha"},
      {"  [Conversation   History Truncated] ", ""},
      {"\n [Retomada durável interna] continue", "\n "},
      {"quase um bloco <zerezi_cont", "quase um bloco "},
      {"a < b", "a < b"},
      // However much room around it, a notice alone is still one; beside
      // an answer it is the answer's.
      {std::string(5000, ' ') + "[conversation history truncated]\n\n" + std::string(3000, '\t'), ""},
      {"\u3000\u3000[CONTEXT HISTORY TRUNCATED]\u00A0", ""},
      {"[conversation history truncated] " + std::string(200, 'x'),
       "[conversation history truncated] " + std::string(200, 'x')},
  };
  for (const auto& c : casos) EXPECT_EQ(textoPublicoDoModelo(c.bruto), c.publico) << c.bruto;
}

TEST(RetornoDaCota, PelosNumerosDoUsoOuPelasPalavras) {
  using R = RetornoDaCota;
  auto recusa = [](TipoRecusaDaConta tipo, std::string mensagem, nlohmann::ordered_json uso) {
    RecusaDaConta r;
    r.tipo = tipo;
    r.mensagem = std::move(mensagem);
    if (!uso.is_null()) r.detalhes = ValorJson(nlohmann::ordered_json{{"usage", uso}});
    return r;
  };
  const auto plano = TipoRecusaDaConta::limiteDoPlano;
  struct {
    RecusaDaConta r;
    R esperado;
  } casos[] = {
      {recusa(plano, "x", {{"tokens_month", 10}, {"token_limit_month", 10}, {"tokens", 1}, {"token_limit", 5}}), R::proximoMes},
      {recusa(plano, "x", {{"tokens_month", 10}, {"token_limit_month", 0}, {"tokens", 5}, {"token_limit", 5}}), R::amanha},
      {recusa(plano, "x", {{"messages", 3}, {"message_limit", 3}}), R::amanha},
      {recusa(plano, "Volta amanhã ou no dia 1", nullptr), R::proximoMes},
      {recusa(plano, "Volta AMANHÃ", nullptr), R::amanha},
      {recusa(plano, "a semana acabou", nullptr), R::janelaDaSemana},
      {recusa(plano, "sem pistas", nullptr), R::desconhecido},
      {recusa(TipoRecusaDaConta::semSaldo, "volta amanhã", nullptr), R::desconhecido},
  };
  for (const auto& c : casos) EXPECT_EQ(c.r.retorno(), c.esperado) << c.r.mensagem;
  EXPECT_FALSE(textoDoRetorno(recusa(plano, "sem pistas", nullptr)));
  EXPECT_TRUE(textoDoRetorno(recusa(plano, "amanhã", nullptr)));
  // What a failed message stores is read back the same way.
  auto lida = RecusaDaConta::de(std::string("daily_limit_reached: A cota volta amanhã."));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->retorno(), R::amanha);
}

TEST(EstadoDaResposta, FraseRelogioEPassoVivo) {
  EntradasDoEstado e;
  struct {
    bool semTexto, raciocinio, buscando;
    std::string passo;
    long long s;
    const char* frase;
  } casos[] = {
      {true, false, false, "", 3, "lendo sua mensagem"},   {true, false, false, "", 4, "pensando"},
      {true, true, false, "", 11, "pensando"},             {true, true, false, "", 12, "pensando com calma"},
      {true, true, false, "", 30, "terminando de pensar"}, {false, true, false, "", 40, "digitando"},
      {true, false, true, "", 0, "procurando na internet"}, {false, false, true, "🔍 lendo fontes", 0, "🔍 lendo fontes"},
  };
  for (const auto& c : casos) {
    e.semTexto = c.semTexto;
    e.comRaciocinio = c.raciocinio;
    e.buscando = c.buscando;
    e.passo = c.passo;
    EXPECT_EQ(fraseDoEstado(e, c.s), c.frase) << c.s;
  }
  EXPECT_EQ(relogioDoEstado(7), "7s");
  EXPECT_EQ(relogioDoEstado(75), "1min 15s");
  EXPECT_EQ(relogioDoEstado(62), "1min 02s");
  EXPECT_EQ(passoVivoDoRaciocinio("Pensei muito.\n🔍 Buscando preços\n  \n"), "🔍 Buscando preços");
  EXPECT_EQ(passoVivoDoRaciocinio("🔍 antes\nUma frase comum"), "");
  EXPECT_EQ(passoVivoDoRaciocinio("🔍 " + std::string(200, 'a')), "");
  EXPECT_EQ(passoVivoDoRaciocinio(""), "");
  EXPECT_EQ(forjaDoRaciocinio("agora Gerando a imagem pedida"), ForjaNaResposta::imagem);
  EXPECT_EQ(forjaDoRaciocinio("Criando o video e Gerando a imagem"), ForjaNaResposta::video);
  EXPECT_EQ(forjaDoRaciocinio("gerando a imagem"), ForjaNaResposta::nada);
}

class FonteDaImagemTeste : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "imagens-XXXXXX").string();
    raiz = mkdtemp(modelo.data());
    app = raiz + "/app";
    g_mkdir_with_parents((app + "/midia").c_str(), 0700);
    std::ofstream(app + "/midia/a.png") << "x";
    std::ofstream(raiz + "/fora.png") << "x";
    ASSERT_EQ(symlink((raiz + "/fora.png").c_str(), (app + "/midia/atalho.png").c_str()), 0);
  }
  void TearDown() override {
    for (const char* f : {"/app/midia/a.png", "/app/midia/atalho.png", "/fora.png"}) g_remove((raiz + f).c_str());
    g_rmdir((app + "/midia").c_str());
    g_rmdir(app.c_str());
    g_rmdir(raiz.c_str());
  }
  std::string raiz, app;
};

TEST_F(FonteDaImagemTeste, WebEsperaLocalSoNasPastasDoApp) {
  using T = FonteDaImagem::Tipo;
  const std::vector<std::string> pastas = {app};
  struct {
    std::string fonte;
    T tipo;
  } casos[] = {
      {"https://exemplo.com/a.png", T::web},
      {"http://127.0.0.1:8080/a.png", T::web},
      {"https://eu@exemplo.com/a.png", T::recusada},
      {"ftp://exemplo.com/a.png", T::recusada},
      {"data:image/png;base64,AAAA", T::dados},
      {app + "/midia/a.png", T::local},
      {"file://" + app + "/midia/a.png", T::local},
      {app + "/midia/../../fora.png", T::recusada},
      {app + "/midia/atalho.png", T::recusada},
      {raiz + "/fora.png", T::recusada},
      {"/etc/passwd", T::recusada},
      {"midia/a.png", T::recusada},
      {app + "-vizinha/a.png", T::recusada},
  };
  for (const auto& c : casos) EXPECT_EQ(decidirFonteDaImagem(c.fonte, pastas).tipo, c.tipo) << c.fonte;
  EXPECT_EQ(decidirFonteDaImagem("https://exemplo.com/a.png", pastas).host, "exemplo.com");
  EXPECT_EQ(decidirFonteDaImagem("/etc/passwd", {"/"}).tipo, T::local);
}

TEST_F(FonteDaImagemTeste, AttachedAndGeneratedImagesOfTheLibraryAreLocal) {
  const char* antes = g_getenv("HOME");
  const std::string casaAntes = antes ? antes : "";
  g_setenv("HOME", raiz.c_str(), TRUE);
  const std::string imagens = biblioteca::pastaDasMidias("imagens");
  std::ofstream(imagens + "/b.jpg") << "x";
  EXPECT_EQ(decidirFonteDaImagem(imagens + "/b.jpg", pastasDeImagensPermitidas()).tipo, FonteDaImagem::Tipo::local);
  std::error_code ec;
  std::filesystem::remove_all(raiz + "/.zerezi", ec);
  if (antes) g_setenv("HOME", casaAntes.c_str(), TRUE);
  else g_unsetenv("HOME");
}

} // namespace

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/texto.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"
#include "data/registros/message.hpp"

namespace zerezi {
namespace {

Message rcMensagem(const std::string& papel, const std::string& texto, std::vector<AcaoDaIa> acoes = {}) {
  Message m("m-" + texto.substr(0, 8), "c1", papel, {ContentPart::text(texto)}, 1, 1);
  m.acoes = std::move(acoes);
  return m;
}

AcaoDaIa rcAcao(const std::string& ferramenta, bool ok, const std::string& rotulo = "") {
  return AcaoDaIa({.ferramenta = ferramenta, .rotulo = rotulo, .ok = ok});
}

std::string rcResposta(const nlohmann::json& valor) { return valor.dump(); }

nlohmann::json rcCompleta() {
  return {{"objetivo", {"Corrigir o login"}},
          {"feito", {"Ajustei o parser"}},
          {"decisoes", nlohmann::json::array()},
          {"pendencias", {"Revisar testes"}},
          {"arquivos", {"src/login.cpp"}}};
}

TEST(InstrucaoDoResumo, LinguaDosValoresPeloIdioma) {
  EXPECT_NE(ResumoContinuidade::instrucao("es").find("Use Brazilian Portuguese for the values."), std::string::npos);
  EXPECT_NE(ResumoContinuidade::instrucao("pt").find("Use Brazilian Portuguese for the values."), std::string::npos);
  EXPECT_NE(ResumoContinuidade::instrucao("en").find("Use English for the values."), std::string::npos);
  EXPECT_NE(ResumoContinuidade::instrucao("ja").find("Use Japanese for the values."), std::string::npos);
  EXPECT_TRUE(ResumoContinuidade::instrucao("en").starts_with("Summarize the supplied conversation as portable"));
  EXPECT_TRUE(ResumoContinuidade::instrucao("en").ends_with("Maximum 12000 characters."));
}

TEST(FormatarResumo, RespostaCompletaViraMarkdownMarcado) {
  EXPECT_EQ(ResumoContinuidade::formatar(rcResposta(rcCompleta()), "es"),
            "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- Corrigir o login\n\n## Trabalho realizado\n"
            "- Ajustei o parser\n\n## Decisões\n\n## Pendências\n- Revisar testes\n\n## Arquivos-chave\n"
            "- src/login.cpp");
  const auto ja = ResumoContinuidade::formatar(rcResposta(rcCompleta()), "ja");
  ASSERT_TRUE(ja);
  EXPECT_NE(ja->find("\n## 未完了の作業\n- Revisar testes\n"), std::string::npos);
  const auto en = ResumoContinuidade::formatar(rcResposta(rcCompleta()), "en");
  ASSERT_TRUE(en);
  EXPECT_NE(en->find("\n## Key files\n- src/login.cpp"), std::string::npos);
}

TEST(FormatarResumo, RespostasAceitasERecusadas) {
  nlohmann::json extra = rcCompleta();
  extra["outra"] = "ignorada";
  nlohmann::json semArquivos = rcCompleta();
  semArquivos.erase("arquivos");
  nlohmann::json vazias = rcCompleta();
  for (auto& [chave, valor] : vazias.items()) valor = nlohmann::json::array();
  nlohmann::json comNumero = rcCompleta();
  comNumero["feito"].push_back(3);
  nlohmann::json naoLista = rcCompleta();
  naoLista["objetivo"] = "texto";
  nlohmann::json soBrancos = vazias;
  soBrancos["feito"] = {"   ", "\n\t"};
  struct Caso {
    const char* nome;
    std::string texto;
    bool aceita;
  };
  const std::vector<Caso> casos = {
      {"cerca json", "```json\n" + rcResposta(rcCompleta()) + "\n```", true},
      {"cerca sem json", "  ```\n" + rcResposta(rcCompleta()) + "```  ", true},
      {"chave a mais", rcResposta(extra), true},
      {"falta arquivos", rcResposta(semArquivos), false},
      {"todas vazias", rcResposta(vazias), false},
      {"só brancos", rcResposta(soBrancos), false},
      {"um número", rcResposta(comNumero), false},
      {"valor que não é lista", rcResposta(naoLista), false},
      {"não é objeto", "[1, 2]", false},
      {"não é JSON", "Resumo: tudo certo", false},
      {"grande demais", rcResposta(rcCompleta()) + std::string(24000, ' '), false},
  };
  for (const auto& c : casos) EXPECT_EQ(ResumoContinuidade::formatar(c.texto, "pt").has_value(), c.aceita) << c.nome;
}

TEST(FormatarResumo, FatosCurtosNumaLinhaEDozePorChave) {
  nlohmann::json r = rcCompleta();
  r["feito"] = {std::string(600, 'f'), "com\tquebra\n e   espaços"};
  for (int i = 0; i < 14; ++i) r["pendencias"].push_back("p" + std::to_string(i));
  const auto texto = ResumoContinuidade::formatar(rcResposta(r), "pt");
  ASSERT_TRUE(texto);
  EXPECT_NE(texto->find("\n- " + std::string(479, 'f') + "…\n"), std::string::npos);
  EXPECT_NE(texto->find("\n- com quebra e espaços\n"), std::string::npos);
  // "Revisar testes" and p0..p10 make twelve.
  EXPECT_NE(texto->find("- p10\n"), std::string::npos);
  EXPECT_EQ(texto->find("- p11"), std::string::npos);
}

TEST(SeguroDoResumo, SegredosRedigidosECorteComReticencias) {
  const std::string json = R"({"user": "ana", "password" : "hunter22", "Api-Key":"x1"})";
  const std::string r = ResumoContinuidade::seguro(json, 1000);
  EXPECT_NE(r.find(R"("password" : "[SEGREDO REDIGIDO PELO ZEREZI]")"), std::string::npos) << r;
  EXPECT_NE(r.find(R"("Api-Key":"[SEGREDO REDIGIDO PELO ZEREZI]")"), std::string::npos) << r;
  EXPECT_NE(r.find(R"("user": "ana")"), std::string::npos) << r;
  EXPECT_EQ(r.find("hunter22"), std::string::npos);

  EXPECT_EQ(ResumoContinuidade::seguro("  abcdef  ", 4), "abc…");
  EXPECT_EQ(ResumoContinuidade::seguro("abc", 3), "abc");
  EXPECT_EQ(ResumoContinuidade::seguro("abc", 0), "");
  const std::string pem = "chave:\n-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk";
  EXPECT_EQ(ResumoContinuidade::seguro(pem, 1000), "chave:\n[SEGREDO REDIGIDO PELO ZEREZI]");
  const std::string interno = "antes <zerezi_contexto_interno tipo=\"x\">oculto</zerezi_contexto_interno>";
  EXPECT_EQ(ResumoContinuidade::seguro(interno, 100), "antes");
}

TEST(TranscricaoDoResumo, ResumoAnteriorEOrcamentoPorMensagem) {
  const std::string uma = ResumoContinuidade::transcricao({rcMensagem("user", std::string(5000, 'u'))}, "Resumo velho");
  EXPECT_TRUE(uma.starts_with("PREVIOUS SUMMARY:\nResumo velho\nCONVERSATION:\nuser: ")) << uma.substr(0, 80);
  // A single message's block gets 2400, its text two thirds of that.
  EXPECT_TRUE(uma.ends_with("\nuser: " + std::string(1599, 'u') + "…\n"));

  std::vector<Message> muitas;
  for (int i = 0; i < 400; ++i) muitas.push_back(rcMensagem(i % 2 ? "assistant" : "user", std::string(3000, 'x')));
  const std::string r = ResumoContinuidade::transcricao(muitas, "");
  std::size_t linhas = 0;
  for (std::size_t de = r.find('\n') + 1; de < r.size();) {
    const auto ate = r.find('\n', de);
    // 80 for the block; its text got two thirds of it (53) and was cut with "…".
    EXPECT_LE(base::comprimentoUtf16(r.substr(de, ate - de)), 80u);
    ++linhas;
    de = ate + 1;
  }
  EXPECT_EQ(linhas, 400u);
  EXPECT_NE(r.find("\nuser: " + std::string(52, 'x') + "…\n"), std::string::npos);
  EXPECT_LE(base::comprimentoUtf16(r), 32000u + 20);
}

TEST(TranscricaoDoResumo, NotasInternasFicamDeFora) {
  const std::vector<Message> lista = {
      rcMensagem("user", "Pedido real"),
      rcMensagem("user", "<zerezi_contexto_interno tipo=\"acoes\">\nfeito\n</zerezi_contexto_interno>"),
      rcMensagem("assistant", "\x1b[31m  [Nota interna de recuperação] tente de novo"),
      rcMensagem("user", "[retomada durável interna] continue"),
      rcMensagem("user", "A tarefa ainda não pode ser concluída. Resolva estas pendências usando as ferramentas "
                       "disponíveis: x"),
      rcMensagem("assistant", "Resposta real"),
  };
  EXPECT_EQ(ResumoContinuidade::transcricao(lista, ""),
            "CONVERSATION:\nuser: Pedido real\nassistant: Resposta real\n");
}

TEST(TranscricaoDoResumo, FerramentasRotulosETarefa) {
  std::vector<AcaoDaIa> acoes = {rcAcao("ler_arquivo", true, "Li   o\n arquivo"), rcAcao("nome com espaço", true),
                                 rcAcao(std::string(81, 'n'), true),
                                 rcAcao("rodar:teste", false, "token=abcdef123456")};
  for (int i = 0; i < 9; ++i) acoes.push_back(rcAcao("f" + std::to_string(i), true));
  acoes.push_back(rcAcao("decima_terceira", true));
  Message m = rcMensagem("assistant", "Pronto", acoes);
  m.parts.push_back(ContentPart::image("image/png", "/tmp/a.png"));
  ExecucaoDaTarefa e;
  e.etapa = "verificando";
  e.criterios = {"c1", "c2", "c3", "c4", "c5", "c6"};
  e.pendencias = {"p1"};
  e.comprovante = ComprovanteDaTarefa{.estado = "concluida", .tipo = "alteracao_codigo", .persistenciaConfirmada = true,
                                      .acoesConfirmadas = 2, .arquivosPersistidos = {"a.cpp"}};
  m.execucao = e;
  const std::string r = ResumoContinuidade::transcricao({m}, "");
  EXPECT_NE(r.find("assistant: Pronto\nimages: 1\ntool: ler_arquivo; ok: true\nlabel: Li o arquivo\n"
                   "tool: rodar:teste; ok: false\nlabel: token=[SEGREDO REDIGIDO PELO ZEREZI]\ntool: f0; ok: true\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("nome com espaço"), std::string::npos);
  EXPECT_EQ(r.find("nnnnnnnnnn"), std::string::npos);
  EXPECT_NE(r.find("tool: f7; ok: true\n"), std::string::npos);
  EXPECT_EQ(r.find("f8"), std::string::npos);
  EXPECT_EQ(r.find("decima_terceira"), std::string::npos);
  EXPECT_NE(r.find("task_state: concluida\ncriterion: c1\n"), std::string::npos) << r;
  EXPECT_NE(r.find("criterion: c5\npending: p1\nverified_completion: false\nchecks: 0; failures: 0"),
            std::string::npos)
      << r;
}

} // namespace
} // namespace zerezi

#include "core/mencoes/contexto_mencionado.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

std::string linhas(int n, const std::string& marca = "", int ondeMarca = -1) {
  std::string r;
  for (int i = 0; i < n; ++i) {
    if (i) r += '\n';
    r += i == ondeMarca ? marca : "linha " + std::to_string(i + 1);
  }
  return r;
}

ContextoMencionado::LerMencao lendo(std::map<std::string, std::string> textos) {
  return [textos](MencaoPrompt m) -> base::Tarefa<std::string> { co_return textos.at(m.valor); };
}

MencaoPrompt arquivo(const std::string& valor, std::string simbolo = "") {
  return {.tipo = TipoMencao::arquivo, .valor = valor, .rotulo = valor, .caminho = valor, .simbolo = simbolo, .raiz = "/p"};
}

TEST(RecorteDaMencao, StartsTwelveLinesAboveTheSymbol) {
  const std::string texto = linhas(40, "void iniciarTudo(); void iniciar();", 29);
  const std::string r = ContextoMencionado::recortar(texto, "", "iniciar", 6000);
  EXPECT_EQ(r.rfind("[…]\n18: linha 18\n", 0), 0u) << r;
  EXPECT_NE(r.find("30: void iniciar"), std::string::npos);
  // A symbol seen only inside a longer word is no anchor: the excerpt starts at the top.
  EXPECT_EQ(ContextoMencionado::recortar(linhas(40, "iniciarTudo", 29), "", "iniciar", 6000).rfind("1: linha 1\n", 0), 0u);
}

TEST(RecorteDaMencao, FollowsTheQuestionsWordsAndKeepsTheLimit) {
  const std::string texto = linhas(60, "a conexão com o banco falhou", 40);
  const std::string r = ContextoMencionado::recortar(texto, "Por que a CONEXÃO do banco cai?", "", 6000);
  EXPECT_EQ(r.rfind("[…]\n29: linha 29\n", 0), 0u) << r;
  const std::string curto = ContextoMencionado::recortar(texto, "", "", 60);
  EXPECT_LE(base::comprimentoUtf16(curto), 60u - 12u);
  EXPECT_TRUE(curto.ends_with("\n[…]")) << curto;
  EXPECT_EQ(curto.rfind("1: linha 1\n2: linha 2\n", 0), 0u);
}

TEST(PreparoDasMencoes, RefusesMoreThanEightAndKeepsTheLastOfADuplicate) {
  std::vector<MencaoPrompt> nove;
  for (int i = 0; i < 9; ++i) nove.push_back(arquivo("f" + std::to_string(i)));
  try {
    base::rodar(ContextoMencionado::preparar(nove, "", lendo({})));
    FAIL();
  } catch (const ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "Muitas menções.");
  }

  auto a = arquivo("a.txt");
  auto aDeNovo = a;
  aDeNovo.rotulo = "segundo\r\nrótulo";
  const auto r = base::rodar(ContextoMencionado::preparar({a, arquivo("b.txt"), aDeNovo}, "",
                                                         lendo({{"a.txt", "A"}, {"b.txt", "B"}})));
  ASSERT_EQ(r.size(), 2u);
  const auto j = nlohmann::json::parse(r[0]);
  EXPECT_EQ(j["tipo"], "arquivo");
  EXPECT_EQ(j["rotulo"], "segundo  rótulo");
  EXPECT_EQ(j["contexto"], "[arquivo: segundo  rótulo]\n1: A\n");
}

TEST(PreparoDasMencoes, RedactsAndStaysInsideTheBudget) {
  const std::string grande(20000, 'x');
  std::vector<MencaoPrompt> ms;
  std::map<std::string, std::string> textos;
  for (int i = 0; i < 8; ++i) {
    ms.push_back(arquivo("f" + std::to_string(i)));
    textos["f" + std::to_string(i)] = grande;
  }
  textos["f0"] = "chave: sk-ant-abcdefghijklmnopqrstuvwxyz0123456789\n";
  const auto r = base::rodar(ContextoMencionado::preparar(ms, "", lendo(textos)));
  ASSERT_GE(r.size(), 4u);
  EXPECT_LT(r.size(), 8u);
  std::size_t total = 0;
  for (const auto& t : r) {
    const auto j = nlohmann::json::parse(t);
    const std::string bloco = j["contexto"];
    total += base::comprimentoUtf16(bloco);
    EXPECT_LE(base::comprimentoUtf16(bloco), std::string("[arquivo: f0]\n").size() + 6000);
  }
  EXPECT_LE(total, 24000u);
  EXPECT_EQ(nlohmann::json::parse(r[0])["contexto"].get<std::string>().find("sk-ant-"), std::string::npos);
}

} // namespace
} // namespace zerezi

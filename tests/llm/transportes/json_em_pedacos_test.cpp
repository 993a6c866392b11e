// Tool arguments read as they arrive give the very value the whole parse
// gives, or step aside for it.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "llm/transportes/json_em_pedacos.hpp"
#include "llm/transportes/montador_de_chamadas.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

// Equal values of equal types: 5 read as signed is not what the parse gives.
void mesmoValor(const ojson& a, const ojson& b, const std::string& onde) {
  ASSERT_EQ(a.type(), b.type()) << onde;
  if (a.is_structured()) {
    ASSERT_EQ(a.size(), b.size()) << onde;
    if (a.is_object()) {
      auto ib = b.begin();
      for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
        ASSERT_EQ(ia.key(), ib.key()) << onde;
        mesmoValor(ia.value(), ib.value(), onde + "." + ia.key());
      }
    } else {
      for (std::size_t i = 0; i < a.size(); ++i) mesmoValor(a[i], b[i], onde + "[" + std::to_string(i) + "]");
    }
    return;
  }
  EXPECT_EQ(a, b) << onde;
}

// The text cut into pieces of `passo` bytes (all of it when 0).
std::vector<std::string> emPedacos(const std::string& t, std::size_t passo) {
  if (passo == 0) return {t};
  std::vector<std::string> r;
  for (std::size_t i = 0; i < t.size(); i += passo) r.push_back(t.substr(i, passo));
  return r;
}

struct CasoDoPedaco {
  std::string texto;
  bool lido; // false: left to the whole parse
};

const std::vector<CasoDoPedaco>& casosDoPedaco() {
  static const std::vector<CasoDoPedaco> casos = {
      {R"({"caminho": "src/a.cpp", "conteudo": "int x = 1; // ç 日本 😀\n\t\"q\" \\ \/ \b\f\r"})", true},
      {" \n{\"a\":[1,-2,0,true,false,null,[],{},\"\"],\"b\":{\"c\":{\"d\":[{\"e\":999999999999999999}]}}}\r\n", true},
      {"{}", true},
      {R"({"k":-0})", false},
      {R"({"k":"\u00e7"})", false},
      {R"({"k":1.5})", false},
      {R"({"k":1e3})", false},
      {R"({"k":1234567890123456789})", false},
      {R"({"k":1,"k":2})", false},
      {R"({"k":01})", false},
      {R"({"k":1} x)", false},
      {R"({"k":1}{})", false},
      {R"({"k":tru})", false},
      {R"({"k":"a)", false},
      {"{\"k\":\"a\nb\"}", false},
      {R"({"k":"\x"})", false},
      {R"({"k" 1})", false},
      // Broken UTF-8: cut short, a surrogate, an overlong form, past U+10FFFF.
      {"{\"k\":\"\xC3\"}", false},
      {"{\"k\":\"\xED\xA0\x80\"}", false},
      {"{\"k\":\"\xC0\xAF\"}", false},
      {"{\"k\":\"\xF4\x90\x80\x80\"}", false},
      {"{\"k\":\"\xF4\x8F\xBF\xBF\"}", true},
      {R"({"k":1,})", false},
      {R"({,})", false},
      {R"([1])", false},
      {R"("texto")", false},
      {"", false},
      {"   ", false},
  };
  return casos;
}

TEST(JsonEmPedacos, ReadsWhatTheWholeParseReadsAtAnyCutOrStepsAside) {
  for (const auto& c : casosDoPedaco()) {
    const ojson inteiro = ojson::parse(c.texto, nullptr, false);
    for (std::size_t passo : {0, 1, 2, 3, 7}) {
      const std::string onde = c.texto + " / " + std::to_string(passo);
      JsonEmPedacos j;
      for (const auto& p : emPedacos(c.texto, passo)) j.acrescentar(p);
      auto lido = j.tomar();
      ASSERT_EQ(lido.has_value(), c.lido) << onde;
      if (lido) mesmoValor(*lido, inteiro, onde);
    }
  }
}

TEST(JsonEmPedacos, EveryCutOfAFileCallGivesTheSameValue) {
  const std::string t = R"({"caminho": "a\\b.txt", "conteudo": "l1\nl2 \"ç\" \\n", "n": [1, {"x": null}]})";
  const ojson esperado = ojson::parse(t);
  for (std::size_t i = 0; i <= t.size(); ++i) {
    for (std::size_t k = i; k <= t.size(); k += 5) {
      JsonEmPedacos j;
      j.acrescentar(t.substr(0, i));
      j.acrescentar(t.substr(i, k - i));
      j.acrescentar(t.substr(k));
      auto lido = j.tomar();
      ASSERT_TRUE(lido) << i << " " << k;
      mesmoValor(*lido, esperado, std::to_string(i) + " " + std::to_string(k));
    }
  }
}

TEST(JsonEmPedacos, ACallTheReaderStepsAsideFromStillAssemblesAsBefore) {
  for (const auto& c : casosDoPedaco()) {
    MontadorDeChamadas m;
    m.pedaco(0, {.nome = "f"});
    for (const auto& p : emPedacos(c.texto, 3)) m.pedaco(0, {.argumentos = p});
    const auto r = m.fechar();
    ASSERT_EQ(r.size(), 1u);
    const ojson inteiro = ojson::parse(c.texto, nullptr, false);
    if (inteiro.is_object()) {
      EXPECT_FALSE(r[0].argumentosIlegiveis) << c.texto;
      mesmoValor(r[0].argumentos.json(), inteiro, c.texto);
    } else if (!c.texto.empty() && c.texto.find_first_not_of(' ') != std::string::npos) {
      EXPECT_TRUE(r[0].argumentosIlegiveis) << c.texto;
    }
  }
}

} // namespace
} // namespace zerezi

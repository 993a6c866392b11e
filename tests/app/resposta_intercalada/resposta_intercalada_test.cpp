#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/mensagem/resposta_intercalada.hpp"
#include "base/texto.hpp"

using namespace zerezi;
using resposta::PecaDaResposta;

namespace {

AcaoDaIa acao(const std::string& ferramenta, std::optional<std::int64_t> apos) {
  AcaoDaIa::Campos c;
  c.id = ferramenta;
  c.ferramenta = ferramenta;
  c.rotulo = ferramenta;
  c.aposTexto = apos;
  return AcaoDaIa(c);
}

// The pieces as one line: text pieces in brackets, the tail in braces, a
// group as its tools and running labels.
std::string desenho(const std::string& texto, const std::vector<AcaoDaIa>& acoes,
                    const std::vector<cartoes::ChamadaEmCurso>& emCurso = {}) {
  const auto blocos = cartoes::blocosDeAcoesIntercaladas(acoes, emCurso, base::comprimentoUtf16(texto));
  std::string s;
  for (const auto& p : resposta::pecasDaResposta(texto, blocos)) {
    const std::string trecho = texto.substr(p.inicio, p.fim - p.inicio);
    if (p.tipo == PecaDaResposta::Tipo::texto) s += "[" + trecho + "]";
    if (p.tipo == PecaDaResposta::Tipo::cauda) s += "{" + trecho + "}";
    if (p.tipo == PecaDaResposta::Tipo::grupo) {
      s += "<";
      for (const auto& a : blocos[p.grupo].acoes) s += a.ferramenta() + ",";
      for (const auto& r : blocos[p.grupo].emCurso) s += "~" + r + ",";
      s += ">";
    }
  }
  return s;
}

TEST(RespostaIntercalada, PecasNaOrdemDeLeitura) {
  const std::string cerca = "Veja:\n```\nx = 1\ny = 2\n```\nPronto";
  struct {
    const char* nome;
    std::string texto;
    std::vector<AcaoDaIa> acoes;
    std::vector<cartoes::ChamadaEmCurso> emCurso;
    std::string esperado;
  } casos[] = {
      {"sem ferramentas", "Olá mundo", {}, {}, "{Olá mundo}"},
      {"sem texto nem ferramentas", "", {}, {}, "{}"},
      {"sem posição vai para o fim, sem cauda", "Olá mundo", {acao("a", std::nullopt)}, {}, "[Olá mundo]<a,>"},
      {"na posição 0 antes do texto", "Olá", {acao("a", 0)}, {}, "<a,>{Olá}"},
      {"no meio", "Antes depois", {acao("a", 6)}, {}, "[Antes ]<a,>{depois}"},
      {"além do fim fica depois do texto", "Curto", {acao("a", 99)}, {}, "[Curto]<a,>"},
      {"negativa fica antes", "Curto", {acao("a", -4)}, {}, "<a,>{Curto}"},
      {"mesma posição, um grupo", "ab cd", {acao("a", 3), acao("b", 3)}, {}, "[ab ]<a,b,>{cd}"},
      {"ordem pela posição", "ab cd ef", {acao("b", 6), acao("a", 3)}, {}, "[ab ]<a,>[cd ]<b,>{ef}"},
      {"chamada em curso no fim", "ab", {acao("a", 1)}, {{2, "  Lendo  "}}, "[a]<a,>[b]<~Lendo,>"},
      {"rótulo vazio não faz grupo", "ab", {}, {{1, "   "}, {1, ""}}, "{ab}"},
      {"chamada e ação na mesma posição", "ab", {acao("a", 1)}, {{1, "Lendo"}}, "[a]<a,~Lendo,>{b}"},
      // "é" is one UTF-16 unit and two bytes; "😀" is two units and four bytes.
      {"posições em UTF-16", "é😀x", {acao("a", 3)}, {}, "[é😀]<a,>{x}"},
      {"no meio de um emoji vai para o fim dele", "😀x", {acao("a", 1)}, {}, "[😀]<a,>{x}"},
      {"dentro de uma cerca vai para depois dela", cerca, {acao("a", 12)}, {},
       "[Veja:\n```\nx = 1\ny = 2\n```\n]<a,>{Pronto}"},
      {"antes da cerca fica antes", cerca, {acao("a", 6)}, {}, "[Veja:\n]<a,>{```\nx = 1\ny = 2\n```\nPronto}"},
      {"cerca que não fecha leva ao fim", "a\n~~~\ncodigo", {acao("a", 7)}, {}, "[a\n~~~\ncodigo]<a,>"},
      {"dois grupos na mesma cerca ficam juntos depois dela", cerca, {acao("a", 10), acao("b", 14)}, {},
       "[Veja:\n```\nx = 1\ny = 2\n```\n]<a,><b,>{Pronto}"},
  };
  for (const auto& c : casos) EXPECT_EQ(desenho(c.texto, c.acoes, c.emCurso), c.esperado) << c.nome;
}

TEST(RespostaIntercalada, AsPecasCobremOTextoInteiro) {
  const std::string texto = "Um 😀 texto\n```py\nprint(1)\n```\ne o fim";
  for (std::int64_t pos = -1; pos <= static_cast<std::int64_t>(base::comprimentoUtf16(texto)) + 1; ++pos) {
    const auto blocos = cartoes::blocosDeAcoesIntercaladas({acao("a", pos)}, {}, base::comprimentoUtf16(texto));
    std::string junto;
    std::size_t anterior = 0;
    for (const auto& p : resposta::pecasDaResposta(texto, blocos)) {
      EXPECT_EQ(p.inicio, anterior) << pos;
      junto += texto.substr(p.inicio, p.fim - p.inicio);
      anterior = p.fim;
    }
    EXPECT_EQ(junto, texto) << pos;
  }
}

TEST(RespostaIntercalada, ChavesMudamComOTextoAsAcoesEOContexto) {
  const std::string texto = "ab cd";
  const PecaDaResposta p{PecaDaResposta::Tipo::texto, 0, 3, 0};
  const resposta::ContextoDaPeca contexto{
      .escuro = false, .densidade = "comfortable", .estiloDosLinks = "subtle", .assentada = true, .fontes = "[]"};
  const auto claro = resposta::assinaturaDoContexto(contexto);
  EXPECT_EQ(resposta::chaveDoTrecho(texto, p, claro), resposta::chaveDoTrecho("ab xx", p, claro));
  EXPECT_NE(resposta::chaveDoTrecho(texto, p, claro), resposta::chaveDoTrecho("ax cd", p, claro));
  auto escuro = contexto, compacto = contexto, etiqueta = contexto, transmitindo = contexto, comFontes = contexto;
  escuro.escuro = true;
  compacto.densidade = "compact";
  etiqueta.estiloDosLinks = "tag";
  transmitindo.assentada = false;
  comFontes.fontes = "[{}]";
  for (const auto& outro : {escuro, compacto, etiqueta, transmitindo, comFontes}) {
    const auto outra = resposta::assinaturaDoContexto(outro);
    EXPECT_NE(resposta::chaveDoTrecho(texto, p, claro), resposta::chaveDoTrecho(texto, p, outra));
  }

  cartoes::BlocoDeAcoesIntercaladas b;
  b.acoes = {acao("a", 1)};
  const auto chave = resposta::chaveDoGrupo(b, 0, claro);
  EXPECT_NE(chave, resposta::chaveDoGrupo(b, 1, claro));
  b.acoes = {acao("a", 2)};
  EXPECT_NE(chave, resposta::chaveDoGrupo(b, 0, claro));
}

} // namespace

namespace {

TEST(RespostaIntercalada, BlocosIguaisAntesDeUmTrecho) {
  const std::string igual = "```text\nigual\n```\n";
  EXPECT_EQ(resposta::blocosIguaisAntes("igual", ""), 0);
  EXPECT_EQ(resposta::blocosIguaisAntes("igual", igual + "\n" + igual), 2);
  // Other content and code that is not prose do not count.
  EXPECT_EQ(resposta::blocosIguaisAntes("igual", "```text\noutro\n```\n```python\nigual\n```\n" + igual), 1);
}

} // namespace

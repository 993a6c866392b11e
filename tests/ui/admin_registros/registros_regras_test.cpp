// The record tabs' reading of rows and replies: state words and colours,
// counts, ids, the receipt text and a reply folded into a tab's state.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/registros_regras.hpp"

namespace teste_registros_regras {
namespace {

using nlohmann::json;
namespace r = zerezi::registros;

class RegrasDosRegistros : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RegrasDosRegistros, EstadoDaFaturaComparaOStatusExatamente) {
  const struct {
    const char* status;
    const char* rotulo;
    const char* cor;
  } casos[] = {
      {"paid", "Paga", r::kVerde},           {"PAID", "Pendente", r::kAmbar},
      {"expired", "Vencida", r::kCorDeErro}, {"canceled", "Cancelada", r::kCorDeErro},
      {"cancelled", "Cancelada", r::kCorDeErro}, {"refunded", "Estornada", r::kCorTerciaria},
      {"", "Pendente", r::kAmbar},           {"pending", "Pendente", r::kAmbar},
  };
  for (const auto& c : casos) {
    const auto a = r::estadoDaFatura(c.status);
    EXPECT_EQ(a.rotulo, c.rotulo) << c.status;
    EXPECT_EQ(a.cor, c.cor) << c.status;
  }
}

TEST_F(RegrasDosRegistros, CategoriaDesconhecidaTemAparenciaDeConta) {
  EXPECT_EQ(r::visualDoHistorico("presente").rotulo, "Presente");
  EXPECT_EQ(r::visualDoHistorico("cobranca").cor, r::kAmbar);
  for (const char* c : {"plano", "", "Presente", "conta"}) {
    const auto v = r::visualDoHistorico(c);
    EXPECT_EQ(v.rotulo, "Conta") << c;
    EXPECT_EQ(v.cor, r::kCorPrimaria) << c;
    EXPECT_EQ(v.icone, "avatar-default-symbolic") << c;
  }
}

TEST_F(RegrasDosRegistros, CorDoEstadoSegueOPrimeiroGrupoQueCasa) {
  const struct {
    const char* estado;
    const char* cor;
  } casos[] = {
      {"Não lido", r::kAmbar},       {"NÃO LIDO", r::kAmbar},      {"lido", r::kVerde},
      {"Cancelado pelo cliente", r::kCorDeErro}, {"aguardando banco", r::kAmbar},
      {"pago e cancelado", r::kCorDeErro},       {"Assinatura ativa", r::kVerde},
      {"em análise", r::kCorApagada},
  };
  for (const auto& c : casos) EXPECT_EQ(r::corDoEstadoDoHistorico(c.estado), c.cor) << c.estado;
}

TEST_F(RegrasDosRegistros, IdCurtoGuardaDezCaracteres) {
  EXPECT_EQ(r::idCurto("abcdefghijklmnop"), "abcdefghij");
  EXPECT_EQ(r::idCurto("abcde"), "abcde");
  EXPECT_EQ(r::idCurto("0123456789"), "0123456789");
  // Characters, not bytes: a cut never splits one.
  EXPECT_EQ(r::idCurto("ááááááááááá"), "áááááááááá");
}

TEST_F(RegrasDosRegistros, NumeroLeNumerosETextosInteiros) {
  const struct {
    json valor;
    const char* texto;
  } casos[] = {
      {json(12), "12"}, {json(7.9), "7"}, {json("42"), "42"}, {json("4x"), "0"},
      {json(nullptr), "0"}, {json::array(), "0"}, {json(12345), "12.345"}, {json(true), "0"},
  };
  for (const auto& c : casos) EXPECT_EQ(r::numero(c.valor), c.texto) << c.valor.dump();
}

TEST_F(RegrasDosRegistros, MapasPulaOQueNaoEObjeto) {
  const auto m = r::mapas(json::parse(R"([{"a":1}, 3, "x", null, {"b":2}])"));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1]["b"], 2);
  EXPECT_TRUE(r::mapas(json::parse(R"({"a":1})")).empty());
}

TEST_F(RegrasDosRegistros, QuandoContaUnidadesInteiras) {
  const std::int64_t agora = 2'000'000'000;
  EXPECT_EQ(r::quando(0, agora), "—");
  EXPECT_EQ(r::quando(agora + 50, agora), "agora");
  EXPECT_EQ(r::quando(agora - 59, agora), "agora");
  EXPECT_EQ(r::quando(agora - 90 * 60, agora), "1 h");
  EXPECT_EQ(r::quando(agora - 5 * 60, agora), "5 min");
  EXPECT_EQ(r::quando(agora - 29 * 86400, agora), "29 d");
  const std::string antiga = r::quando(agora - 45 * 86400, agora);
  EXPECT_EQ(antiga.find(" · "), std::string::npos) << antiga;
  EXPECT_EQ(antiga, r::data(agora - 45 * 86400).substr(0, antiga.size()));
}

TEST_F(RegrasDosRegistros, TextoDoReciboTemCincoLinhasSemFimDeLinha) {
  const json recibo = {{"numero", "REC-1"},     {"produto", "Zerezi"}, {"plano_nome", "Pro"},
                       {"valor_centavos", 9990}, {"metodo", "pix"},     {"pago_em", 1'700'000'000},
                       {"emitente", "Tamsel"}};
  const std::string texto = r::textoDoRecibo(recibo, "BRL");
  EXPECT_EQ(texto, "Zerezi — Pro\nComprovante REC-1\n" + zerezi::formatos::formatarDinheiro(9990) + " · pix\nPago em " +
                       r::data(1'700'000'000) + "\nTamsel");
  // Left out: "—", as the dialog's lines show it.
  EXPECT_EQ(r::textoDoRecibo(json::object(), "BRL"),
            "— — —\nComprovante —\n" + zerezi::formatos::formatarDinheiro(0) + " · —\nPago em —\n—");
}

TEST_F(RegrasDosRegistros, RespostaSubstituiOEstadoDaAba) {
  // No paginacao: page 1 of 1, the total the rows received.
  r::Pagina p;
  r::aplicarResposta(p, r::Tipo::historico, json::parse(R"({"data":[{"a":1},{"b":2},7]})"));
  EXPECT_EQ(p.linhas.size(), 2u);
  EXPECT_EQ(p.pagina, 1);
  EXPECT_EQ(p.paginas, 1);
  EXPECT_EQ(p.total, 2);

  // Counts replaced, and emptied by a reply without them.
  r::aplicarResposta(p, r::Tipo::historico,
                     json::parse(R"({"data":[],"contagens":{"todas":"9"},"paginacao":{"pagina":3,"paginas":5,"total":41}})"));
  EXPECT_EQ(p.contagens["todas"], "9");
  EXPECT_EQ(p.pagina, 3);
  EXPECT_EQ(p.paginas, 5);
  EXPECT_EQ(p.total, 41);
  r::aplicarResposta(p, r::Tipo::historico, json::parse(R"({"data":"nada"})"));
  EXPECT_TRUE(p.contagens.empty());
  EXPECT_TRUE(p.linhas.empty());

  // The conversations summary stays when a reply brings none.
  r::Pagina c;
  c.resumo = {{"total", 5}};
  r::aplicarResposta(c, r::Tipo::conversas, json::parse(R"({"data":[]})"));
  EXPECT_EQ(c.resumo["total"], 5);
  r::aplicarResposta(c, r::Tipo::conversas, json::parse(R"({"data":[],"resumo":{"total":6}})"));
  EXPECT_EQ(c.resumo["total"], 6);

  // Invoices: the currency falls back to BRL; the subscription follows the reply.
  r::Pagina f;
  r::aplicarResposta(f, r::Tipo::faturas, json::parse(R"({"moeda":"USD","assinatura":{"cancelada":true}})"));
  EXPECT_EQ(f.moeda, "USD");
  EXPECT_TRUE(f.assinatura["cancelada"].get<bool>());
  r::aplicarResposta(f, r::Tipo::faturas, json::parse(R"({"data":[]})"));
  EXPECT_EQ(f.moeda, "BRL");
  EXPECT_TRUE(f.assinatura.empty());
}

} // namespace
} // namespace teste_registros_regras

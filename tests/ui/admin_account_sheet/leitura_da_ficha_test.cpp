// Reading an account record leniently, and the changes the sheet's dialogs
// make of what staff typed: bounds, refusals and the exact request parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"

namespace teste_ficha_leitura {
namespace {

using nlohmann::json;
using namespace zerezi::ficha_conta;

class LeituraDaFicha : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(LeituraDaFicha, MissingOrMistypedKeysReadAsTheirDefaults) {
  const json conta = json::parse(R"({"id": 7, "plano": "pro", "grupos": "x", "tokens": [1],
                                     "uso_livre": {"ativo": "true"}, "ilimitado": 1})");
  EXPECT_EQ(texto(conta, "id"), "7");
  EXPECT_EQ(rotuloDoPlano(conta), "—") << "a plan given as text is no plan object";
  EXPECT_TRUE(mapa(conta, "tokens").empty());
  EXPECT_FALSE(marcado(mapa(conta, "uso_livre"), "ativo")) << "only the boolean true counts";
  EXPECT_FALSE(marcado(conta, "ilimitado"));
  EXPECT_TRUE(mapas(json::parse(R"([1, {"a": 1}, "x", {"b": 2}])")).size() == 2);
  EXPECT_EQ(contagem(json(12.9)), 12);
  EXPECT_EQ(contagem(json(-12.9)), -12);
  EXPECT_EQ(contagem(json("12")), 0);
  EXPECT_EQ(papelBonito(json::object()), "Usuário");
}

TEST_F(LeituraDaFicha, NumbersAreWholeAndGroupedWhateverTheyCameAs) {
  const std::vector<std::pair<json, std::string>> casos = {
      {json(1234567), "1.234.567"}, {json(1234.9), "1.234"}, {json("4200"), "4.200"},
      {json("4,2"), "0"},           {json(nullptr), "0"},    {json::array(), "0"}};
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(numero(valor), esperado) << valor.dump();
}

TEST_F(LeituraDaFicha, RoleLabel) {
  const std::vector<std::pair<const char*, const char*>> casos = {
      {R"({"rotulo": "gerente", "papel": "admin"})", "Gerente"},
      {R"({"rotulo": "usuario", "papel": "admin"})", "Usuário"},
      {R"({"rotulo": "  ", "papel": "pending"})", "Suspenso"},
      {R"({"papel": "admin"})", "Administrador"},
      {R"({"rotulo": "ébano"})", "Ébano"},
      {R"({"papel": "outro"})", "Usuário"}};
  for (const auto& [registro, esperado] : casos) EXPECT_EQ(papelBonito(json::parse(registro)), esperado) << registro;
}

TEST_F(LeituraDaFicha, TimesAndDurations) {
  const std::int64_t agora = 1'800'000'000;
  EXPECT_EQ(quando(0, agora), "—");
  EXPECT_EQ(quando(agora + 50, agora), "agora") << "a time in the future";
  EXPECT_EQ(quando(agora - 59, agora), "agora");
  EXPECT_EQ(quando(agora - 5 * 60, agora), "5 min");
  EXPECT_EQ(quando(agora - 90 * 60, agora), "1 h");
  EXPECT_EQ(quando(agora - 3 * 86400, agora), "3 d");
  const std::string antiga = quando(agora - 45 * 86400, agora);
  EXPECT_EQ(antiga.find(" · "), std::string::npos) << antiga;
  EXPECT_EQ(antiga, data(agora - 45 * 86400).substr(0, antiga.size()));
  EXPECT_EQ(duracao(0), "—");
  EXPECT_EQ(duracao(59), "0min");
  EXPECT_EQ(duracao(3600), "1h 0min");
  EXPECT_EQ(duracao(3 * 3600 + 125), "3h 2min");
  const std::vector<std::pair<int, std::optional<std::string>>> renovacoes = {
      {0, std::nullopt}, {86400, "amanhã"}, {129600, "em 2 dias"}, {3599, "em 59min"}, {12000, "em 3h 20min"}};
  for (const auto& [s, esperado] : renovacoes) EXPECT_EQ(reiniciaEm(json{{"dia_em", s}}), esperado) << s;
  EXPECT_EQ(alturaDaFicha(300), 420);
  EXPECT_EQ(alturaDaFicha(800), 728);
  EXPECT_EQ(alturaDaFicha(1000), 820);
  EXPECT_EQ(maximo({json{{"t", 3}}, json{{"t", "9"}}, json{{"t", -4}}}, "t"), 3);
}

TEST_F(LeituraDaFicha, CompactGroupsHideTheFreeGroupUnlessItIsAllALimitedAccountHas) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> casos = {
      {R"({"ilimitado": true, "grupos": ["g"], "grupo_gratuito": "g"})", {}},
      {R"({"grupos": ["g"], "grupo_gratuito": "g"})", {"g"}},
      {R"({"grupos": ["g", "pro"], "grupo_gratuito": "g"})", {"pro"}},
      {R"({"grupos": "g"})", {}}};
  for (const auto& [registro, esperado] : casos)
    EXPECT_EQ(gruposParaMostrar(json::parse(registro)), esperado) << registro;
}

// Entries that break a rule give the rule's notice and no change.
TEST_F(LeituraDaFicha, DialogBounds) {
  const std::string credito = "Informe o valor e o motivo do crédito.";
  const std::string redef = "Informe quantidade de 1 a 20 e validade de 1 a 365 dias.";
  const std::string dias = "Informe de 0 a 3650 dias.";
  struct Caso {
    Decisao d;
    bool aceito;
    std::string recusa;
  };
  const std::vector<Caso> casos = {
      {decidirCredito("Ana", "correcao", "0", "motivo", "u"), false, credito},
      {decidirCredito("Ana", "correcao", "-5", "motivo", "u"), false, credito},
      {decidirCredito("Ana", "correcao", "", "motivo", "u"), false, credito},
      {decidirCredito("Ana", "correcao", "10", " ab ", "u"), false, credito},
      {decidirCredito("Ana", "correcao", "dez", "motivo", "u"), false, credito},
      {decidirCredito("Ana", "correcao", "0,01", "abc", "u"), true, ""},
      {decidirRedefinicoes("0", "30", "", "u"), false, redef},
      {decidirRedefinicoes("21", "30", "", "u"), false, redef},
      {decidirRedefinicoes("1", "0", "", "u"), false, redef},
      {decidirRedefinicoes("1", "366", "", "u"), false, redef},
      {decidirRedefinicoes("1.5", "30", "", "u"), false, redef},
      {decidirRedefinicoes("20", "365", "", "u"), true, ""},
      {decidirUsoLivre("3650", ""), true, ""},
      {decidirUsoLivre("3651", ""), false, dias},
      {decidirUsoLivre("-1", ""), false, dias},
      {decidirUsoLivre("2.5", ""), false, dias},
      {decidirUsoLivre("", ""), true, ""},
      {decidirIsencao(" ab "), false, "Informe o motivo da isenção."},
      {decidirIsencao("abc"), true, ""},
  };
  for (std::size_t i = 0; i < casos.size(); ++i) {
    EXPECT_EQ(casos[i].d.ajuste.has_value(), casos[i].aceito) << "case " << i;
    EXPECT_EQ(casos[i].d.recusa, casos[i].recusa) << "case " << i;
  }
  EXPECT_FALSE(decidirMensagem("  ab  "));
  EXPECT_EQ(decidirMensagem(" abc ")->valor, "abc");
}

// What each change sends: action, value, extras, and whether it asks first.
TEST_F(LeituraDaFicha, EveryChangesRequestParts) {
  const json admin = json::parse(R"({"papel": "admin", "rotulo": "gerente"})");
  const json suspensa = json::parse(R"({"papel": "pending", "brenlo_coder": {"liberado": true}})");
  struct Caso {
    Ajuste a;
    std::string acao, valor;
    json dados;
    bool pergunta, destrutiva;
  };
  const std::vector<Caso> casos = {
      {*decidirCredito("Ana", "presente", " 1.000,50 ", " erro na compra ", "X").ajuste, "creditar", "1.000,50",
       {{"tipo", "presente"}, {"creditos", "1.000,50"}, {"motivo", "erro na compra"}, {"request_id", "credito-X"}},
       true, false},
      {*decidirRedefinicoes(" 3 ", "30", " mimo ", "Y").ajuste, "presente_reset_uso", "3",
       {{"validade_dias", 30}, {"motivo", "mimo"}, {"request_id", "reset-uso-Y"}}, true, false},
      {*decidirUsoLivre("", "").ajuste, "uso_livre", "0", {{"motivo", ""}}, true, false},
      {*decidirUsoLivre("+15", " campanha ").ajuste, "uso_livre", "15", {{"motivo", "campanha"}}, true, false},
      {*decidirIsencao(" parceria ").ajuste, "isentar_cobranca", "parceria", {{"motivo", "parceria"}}, true, false},
      {ajusteDeVoltarAosLimites(), "uso_limitado", "", {{"motivo", "Revogação administrativa"}}, true, false},
      {ajusteDeVoltarACobranca(), "voltar_cobranca", "", {{"motivo", "Isenção encerrada pelo administrador"}}, true,
       false},
      {ajusteDoCoder(json::object()), "brenlo_coder", "ligar", json::object(), true, false},
      {ajusteDoCoder(suspensa), "brenlo_coder", "desligar", json::object(), true, true},
      {ajusteDeSuspensao(suspensa), "ativar", "", json::object(), true, false},
      {ajusteDeSuspensao(admin), "desativar", "", json::object(), true, true},
      {ajusteDeRotulo(admin), "rotulo", "admin", json::object(), true, false},
      {ajusteDeRotulo(json::object()), "rotulo", "gerente", json::object(), true, false},
      {ajusteDoLinkDeTroca(), "reset_senha", "", json::object(), true, false},
      {ajusteDeEcossistema("rotulo_eco_retirar", "tamsel_cliente"), "rotulo_eco_retirar", "tamsel_cliente",
       json::object(), true, true},
      {ajusteDeEcossistema("rotulo_eco_atribuir", "pralico_produtor"), "rotulo_eco_atribuir", "pralico_produtor",
       json::object(), true, false},
      {*decidirMensagem("  Olá!  "), "mensagem", "Olá!", json::object(), false, false},
      {*decidirSenha("  senha-boa  "), "senha", "senha-boa", json::object(), false, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(c.a.acao, c.acao);
    EXPECT_EQ(c.a.valor, c.valor) << c.acao;
    EXPECT_EQ(c.a.dados, c.dados) << c.acao;
    EXPECT_EQ(!c.a.confirmarTitulo.empty(), c.pergunta) << c.acao;
    EXPECT_EQ(c.a.destrutiva, c.destrutiva) << c.acao;
  }
  // The confirmations that carry what was typed.
  EXPECT_EQ(decidirCredito("Ana", "presente", "1.000,50", "abc", "u").ajuste->confirmarTexto,
            "Ana · R$ 1.000,50 · presente.");
  EXPECT_EQ(decidirCredito("Ana", "correcao", "12", "abc", "u").ajuste->confirmarTexto, "Ana · R$ 12,00 · correção.");
  EXPECT_EQ(decidirRedefinicoes("2", "30", "", "u").ajuste->confirmarTexto, "2 × Redefinições completas · 30 dias");
  EXPECT_EQ(decidirUsoLivre("10", "").ajuste->confirmarTexto,
            "A conta usará o Zerezi sem cota por 10 dias. O plano e a cobrança não mudam.");
  EXPECT_EQ(decidirUsoLivre("0", "").ajuste->confirmarTexto,
            "A conta usará o Zerezi sem cota, sem data para vencer. O plano e a cobrança não mudam.");
}

TEST_F(LeituraDaFicha, PasswordRulesApplyToTheTrimmedPassword) {
  const std::string regra = "Pelo menos 8 caracteres. A pessoa é avisada na caixa dela.";
  EXPECT_EQ(problemaDaSenha("1234567", "1234567"), regra);
  EXPECT_EQ(problemaDaSenha("  123456  ", "  123456  "), regra) << "long enough only with its blanks";
  EXPECT_EQ(problemaDaSenha("12345678", "12345679"), "As duas senhas não são iguais.");
  EXPECT_EQ(problemaDaSenha("12345678", "12345678"), std::nullopt);
  EXPECT_FALSE(decidirSenha("  1234567  "));
  EXPECT_TRUE(decidirSenha("ãéíõúçàê"));
}

} // namespace
} // namespace teste_ficha_leitura

// The journal of a task's tool calls: what it keeps of each call and what it
// gives back after an interruption.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/memoria_projeto/diario_duravel.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

using nlohmann::ordered_json;
using zerezi::ExecucaoDaTarefa;
using zerezi::PedidoFerramenta;
using zerezi::RegistroDoDiario;
using zerezi::RespostaFerramenta;
namespace rd = zerezi::retomada_duravel;

namespace {

PedidoFerramenta pedido(std::string id, std::string nome, ordered_json argumentos) {
  PedidoFerramenta p;
  p.id = std::move(id);
  p.nome = std::move(nome);
  p.argumentos = zerezi::ValorJson(std::move(argumentos));
  return p;
}

RespostaFerramenta resposta(bool ok, std::string texto, std::string rotulo = "") {
  RespostaFerramenta r;
  r.ok = ok;
  r.texto = std::move(texto);
  r.rotulo = std::move(rotulo);
  return r;
}

ordered_json entrada(const ExecucaoDaTarefa& e, std::size_t i) { return e.diario.at(i).json(); }

} // namespace

TEST(DiarioDuravel, TheSignatureIgnoresKeyOrderAndCallIdButNotToolListOrderOrName) {
  const auto a = rd::assinaturaDuravel(pedido("1", "escrever_arquivo", {{"b", 1}, {"a", {{{"y", 2}, {"x", 1}}}}}));
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a, rd::assinaturaDuravel(pedido("2", "escrever_arquivo", {{"a", {{{"x", 1}, {"y", 2}}}}, {"b", 1}})));
  EXPECT_NE(a, rd::assinaturaDuravel(pedido("1", "editar_arquivo", {{"b", 1}, {"a", {{{"y", 2}, {"x", 1}}}}})));
  EXPECT_NE(rd::assinaturaDuravel(pedido("1", "t", {{"l", {1, 2}}})),
            rd::assinaturaDuravel(pedido("1", "t", {{"l", {2, 1}}})));
  // The signed text is fixed, so journals stored earlier still match: compact
  // JSON, keys in UTF-16 order (an astral character before U+FF21), non-ASCII as itself.
  EXPECT_EQ(rd::assinaturaDuravel(pedido("1", "t", {{"b", {{{"y", "é"}, {"x", 1}}}}, {"a", 1}})),
            "ddcd4b4b20c8787d671d3d5353eef4cf18e9747d1486a2bc42176ecf5bc14cf4");
  EXPECT_EQ(rd::assinaturaDuravel(pedido("1", "t", {{"\uFF21", 2}, {"\U0001F600", 1}})),
            "93a43af8ff931b7900e57b40602e4ef89e26f5c7ad0ebd3be858a0b4c0b5fe3c");
  // A text that is not UTF-8 still signs, alike each time.
  const auto invalido = rd::assinaturaDuravel(pedido("1", "t", {{"a", "\xff"}}));
  EXPECT_EQ(invalido.size(), 64u);
  EXPECT_EQ(invalido, rd::assinaturaDuravel(pedido("2", "t", {{"a", "\xff"}})));
}

TEST(DiarioDuravel, ACallIsEnteredBeforeItRunsAndCompletedWithItsResult) {
  ExecucaoDaTarefa e;
  const auto p = pedido("c1", "escrever_arquivo", {{"caminho", "a.txt"}});
  rd::iniciarNoDiario(e, p, 100, "  Gravando a.txt  ");
  EXPECT_EQ(entrada(e, 0), (ordered_json{{"id", "c1"},
                                          {"assinatura", rd::assinaturaDuravel(p)},
                                          {"ferramenta", "escrever_arquivo"},
                                          {"rotulo", "Gravando a.txt"},
                                          {"estado", "iniciada"},
                                          {"iniciou_em", 100},
                                          {"tem_efeito", true}}));
  EXPECT_EQ(e.atualizadaEm, 100);

  // An empty result label keeps the in-progress one; the output is cut at 2,000.
  rd::concluirNoDiario(e, p, resposta(true, std::string(2001, 'x')), 150);
  ASSERT_EQ(e.diario.size(), 1u);
  const RegistroDoDiario d = RegistroDoDiario::fromJson(entrada(e, 0));
  EXPECT_EQ(d.estado, "concluida");
  EXPECT_EQ(d.ok, true);
  EXPECT_EQ(d.concluiuEm, 150);
  EXPECT_EQ(d.rotulo, "Gravando a.txt");
  EXPECT_EQ(d.saida, std::string(2000, 'x') + "\n[...]");
  EXPECT_EQ(e.atualizadaEm, 150);

  // A result for a call never entered still gets its entry, started and ended at once.
  rd::concluirNoDiario(e, pedido("c2", "rodar_comando", {{"comando", "make"}}), resposta(false, "erro", "Falhou: make"),
                       200);
  ASSERT_EQ(e.diario.size(), 2u);
  const RegistroDoDiario falha = RegistroDoDiario::fromJson(entrada(e, 1));
  EXPECT_EQ(falha.estado, "falhou");
  EXPECT_EQ(falha.rotulo, "Falhou: make");
  EXPECT_EQ(falha.iniciouEm, 200);
  EXPECT_EQ(falha.concluiuEm, 200);
  EXPECT_EQ(falha.saida, "erro");
}

TEST(DiarioDuravel, OnlyConfirmedOrUncertainEffectsAreProtectedAndEveryEndedCallIsAResult) {
  ExecucaoDaTarefa e;
  const auto gravar = pedido("g", "escrever_arquivo", {{"caminho", "a.txt"}});
  const auto ler = pedido("l", "ler_arquivo", {{"caminho", "a.txt"}});
  const auto comando = pedido("r", "rodar_comando", {{"comando", "make"}});
  // Left running when the app stopped, then confirmed by a later call.
  rd::iniciarNoDiario(e, gravar, 1, "Gravando");
  auto j = entrada(e, 0);
  j["estado"] = "incerta";
  e.diario[0] = zerezi::ValorJson(j);
  rd::iniciarNoDiario(e, comando, 2, "Rodando");
  e.diario[1] = zerezi::ValorJson([&] {
    auto c = entrada(e, 1);
    c["estado"] = "incerta";
    return c;
  }());
  rd::concluirNoDiario(e, ler, resposta(true, "conteúdo"), 3);
  rd::concluirNoDiario(e, gravar, resposta(true, "gravado", "Gravou a.txt"), 4);
  rd::concluirNoDiario(e, pedido("x", "escrever_arquivo", {{"caminho", "b.txt"}}), resposta(false, "negado"), 5);

  const auto protegidos = rd::efeitosProtegidos(&e);
  ASSERT_EQ(protegidos.size(), 2u);
  const auto& confirmado = protegidos.at(rd::assinaturaDuravel(gravar));
  EXPECT_TRUE(confirmado.ok);
  EXPECT_EQ(confirmado.texto, "gravado");
  EXPECT_EQ(confirmado.rotulo, "Gravou a.txt");
  const auto& incerto = protegidos.at(rd::assinaturaDuravel(comando));
  EXPECT_FALSE(incerto.ok);
  EXPECT_EQ(incerto.rotulo, "Requer conferência: Rodando");
  EXPECT_EQ(incerto.texto.rfind("AÇÃO NÃO REPETIDA:", 0), 0u);

  std::vector<std::pair<std::string, bool>> terminados;
  for (const auto& r : rd::resultadosDoDiario(&e)) terminados.emplace_back(r.id, r.ok);
  EXPECT_EQ(terminados, (std::vector<std::pair<std::string, bool>>{{"l", true}, {"g", true}, {"x", false}}));
  EXPECT_TRUE(rd::efeitosProtegidos(nullptr).empty());
}

TEST(DiarioDuravel, AnEntryReadWithoutStateOrLabelIsUncertainAndNamedByItsTool) {
  const auto d = RegistroDoDiario::fromJson({{"id", "a"}, {"ferramenta", "editar_arquivo"}});
  EXPECT_TRUE(d.estadoIncerto());
  EXPECT_EQ(d.rotulo, "editar_arquivo");
  EXPECT_THROW(RegistroDoDiario::fromJson({{"ok", "sim"}}), std::invalid_argument);
  EXPECT_THROW(RegistroDoDiario::fromJson({{"iniciou_em", "ontem"}}), std::invalid_argument);
}

// The journal is stored with the answer and audited at the end of the turn:
// a secret in a call's label or result must not land there.
TEST(DiarioDuravel, SecretsOfACallNeverReachTheJournal) {
  const std::string segredo = "OPENAI=sk-proj-abcdefghijklmnopqrstuv";
  const std::string marcado = std::string("OPENAI=") + zerezi::RedatorDeSegredos::kMarcador;
  ExecucaoDaTarefa e;
  const auto p = pedido("c1", "rodar_comando", {{"comando", "env"}});
  rd::iniciarNoDiario(e, p, 1, "Rodando " + segredo);
  EXPECT_EQ(entrada(e, 0)["rotulo"], "Rodando " + marcado);
  auto r = resposta(true, "saida " + segredo, "Rodou " + segredo);
  r.detalhe = "env " + segredo;
  r.diff = "+" + segredo;
  rd::concluirNoDiario(e, p, r, 2);
  const auto j = entrada(e, 0);
  for (const char* chave : {"rotulo", "saida", "detalhe", "diff"}) {
    const std::string v = j.value(chave, "");
    EXPECT_EQ(v.find("sk-proj"), std::string::npos) << chave << ": " << v;
    EXPECT_NE(v.find(marcado), std::string::npos) << chave << ": " << v;
  }
}

// What the room page derives from its state, the offers of a message's menu
// and the composer's text rules, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/sala/comeco_do_canal.hpp"
#include "equipe/telas/sala/compositor_da_sala_regras.hpp"
#include "equipe/telas/sala/menu_da_mensagem_da_sala_regras.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"

namespace regras_da_sala_teste {
namespace {

using nlohmann::json;
namespace sp = zerezi::sala_page;

class RegrasDaSala : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

std::vector<const json*> ponteiros(const std::vector<json>& v) {
  std::vector<const json*> r;
  for (const auto& x : v) r.push_back(&x);
  return r;
}

std::vector<std::string> ids(const std::vector<const json*>& v) {
  std::vector<std::string> r;
  for (const json* x : v) r.push_back(x->value("id", ""));
  return r;
}

TEST_F(RegrasDaSala, NomeDoCanalPerdeSoOsSinaisDaFrente) {
  const std::pair<const char*, const char*> casos[] = {
      {"geral", "geral"},       {"#geral", "geral"},     {"# geral", "geral"},   {"##geral", "geral"},
      {"# # geral", "geral"},   {"  geral  ", "geral"},  {"#  \t", ""},          {"# ##", ""},
      {"ge#ral", "ge#ral"},     {"geral#", "geral#"},    {"#c# sharp", "c# sharp"},
  };
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(zerezi::nomeSemPrefixoDoCanal(nome), esperado) << nome;
  EXPECT_EQ(zerezi::tituloDoComecoDoCanal("# geral"), "Este é o começo de #geral");
  EXPECT_EQ(sp::tituloDaSala(json{{"tipo", "canal"}, {"nome", "## geral"}}), "# geral");
  EXPECT_EQ(sp::tituloDaSala(json{{"tipo", "grupo"}, {"nome", "# vendas"}}), "# vendas");
  EXPECT_EQ(zerezi::descricaoDoComecoDoCanal("  \n"), "Compartilhe novidades e converse com a equipe neste canal.");
  EXPECT_EQ(zerezi::descricaoDoComecoDoCanal("  Avisos  "), "  Avisos  ");
}

TEST_F(RegrasDaSala, ALinhaOrdenaPorOrdemEDeixaDeForaOQueEstaNaFila) {
  const std::vector<json> servico{
      {{"id", "m3"}, {"ordem", 3}},
      {{"id", "m1"}, {"ordem", 1}},
      {{"id", "q1"}, {"ordem", 4}, {"estado", "na_fila"}},
      {{"id", "m2"}, {"ordem", 2}},
  };
  const std::vector<json> pendentes{
      {{"id", "p1"}, {"_local", true}},
      {{"id", "q1"}, {"_local", true}}, // the queue holds it: neither copy shows
      {{"id", "p2"}, {"_local", true}},
  };
  EXPECT_EQ(ids(sp::mensagensDaLinha(ponteiros(servico), ponteiros(pendentes))),
            (std::vector<std::string>{"m1", "m2", "m3", "p1", "p2"}));
}

TEST_F(RegrasDaSala, AFixadaEAUltimaDePeEAMinhaEAUltimaQueEscrevi) {
  const std::vector<json> linha{
      {{"id", "a"}, {"autor_id", "u1"}, {"extra", {{"fixada", true}}}},
      {{"id", "b"}, {"autor_id", "u2"}, {"extra", {{"fixada", true}}}},
      {{"id", "c"}, {"autor_id", "u1"}, {"extra", {{"fixada", true}}}, {"apagada", true}},
      {{"id", "d"}, {"autor_id", "u2"}},
  };
  const auto l = ponteiros(linha);
  ASSERT_NE(sp::ultimaFixada(l), nullptr);
  EXPECT_EQ(sp::ultimaFixada(l)->value("id", ""), "b");
  EXPECT_EQ(sp::ultimaMinha(l, "u1")->value("id", ""), "c");
  EXPECT_EQ(sp::ultimaMinha(l, ""), nullptr);
  EXPECT_EQ(sp::ultimaFixada(ponteiros({json{{"id", "x"}}})), nullptr);

  const auto itens = sp::itensDaLinha(ponteiros({json{{"id", "i"}, {"tipo", "ia"}, {"autor_id", "u1"}, {"criada_em", 9}},
                                                 json{{"id", "s"}, {"tipo", "sistema"}}}),
                                      "u1");
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].autor, "ia");
  EXPECT_TRUE(itens[0].minha);
  EXPECT_EQ(itens[0].quando, 9);
  EXPECT_TRUE(itens[1].sistema);
  EXPECT_FALSE(itens[1].minha);
}

TEST_F(RegrasDaSala, QuemViuAUltimaMinha) {
  const json sala{{"membros", {"u1", "u2", "u3", "u4", "ia", 5}},
                  {"pessoas", {{{"id", "u2"}, {"nome", "Bia Reis"}, {"foto", "/f/bia"}}}}};
  const std::vector<json> membros{{{"user_id", "u3"}, {"nome", "Caio"}}, {{"user_id", "5"}, {"nome", "Cinco"}}};
  const auto outros = sp::outrosDaSala(sala, "u1");
  EXPECT_EQ(outros, (std::vector<std::string>{"u2", "u3", "u4", "5"}));

  const json minha{{"id", "m"}, {"ordem", 10}};
  // u2 by its reading (a text counts), u3 by the seen order alone, u4 known to
  // nobody, 5 below the message.
  const std::map<std::string, json> leituras{{"u2", {{"vista", "10"}}}, {"5", {{"vista", 9}}}};
  const std::map<std::string, std::int64_t> vistas{{"u3", 12}, {"u4", 20}};
  const auto quem = sp::vistoPor(&minha, outros, leituras, vistas, sala, membros);
  ASSERT_EQ(quem.size(), 2u);
  EXPECT_EQ(quem[0], (json{{"id", "u2"}, {"nome", "Bia Reis"}, {"foto", "/f/bia"}}));
  EXPECT_EQ(quem[1].value("nome", ""), "Caio");
  const json pendente{{"id", "p"}, {"ordem", 0}, {"_local", true}};
  EXPECT_TRUE(sp::vistoPor(&pendente, outros, leituras, vistas, sala, membros).empty());
  EXPECT_TRUE(sp::vistoPor(nullptr, outros, leituras, vistas, sala, membros).empty());
}

TEST_F(RegrasDaSala, OCabecalhoDizQuemEstaEOQueFaz) {
  const json grupo{{"tipo", "grupo"},
                   {"pessoas", {{{"id", "eu"}, {"nome", "Eu Mesma"}}, {{"id", "b"}, {"nome", "Bia Reis"}}, {{"id", "c"}, {"nome", "Caio"}}}}};
  const json soEu{{"tipo", "grupo"}, {"pessoas", {{{"id", "eu"}, {"nome", "Eu"}}}}};
  const json direta{{"tipo", "direta"}, {"contato", {{"id", "b"}, {"online", false}, {"visto_em", 0}}}};
  const json diretaOnline{{"tipo", "direta"}, {"contato", {{"id", "b"}, {"online", true}}}};
  const json canal{{"tipo", "canal"}, {"total_pessoas", 12}, {"descricao", "  Avisos da loja "}};
  const json canalVazio{{"tipo", "canal"}};
  const json bia{{"user_id", "b"}, {"nome", "Bia Reis"}, {"digitando", true}};
  const json caio{{"user_id", "c"}, {"nome", "Caio Lima"}, {"digitando", true}};
  const json gravando{{"user_id", "d"}, {"nome", "Duda Alves"}, {"digitando", true}, {"estado", "gravando"}};
  const json vendo{{"user_id", "b"}, {"nome", "Bia Reis"}, {"vendo", true}};
  const json iaPresente{{"id", "ia"}, {"nome", "IA"}, {"digitando", true}};
  const std::vector<json> nenhuma;
  const json iaPensando{{"id", "x"}, {"tipo", "ia"}, {"estado", "pensando"}, {"texto", ""}};
  const json iaEscrevendo{{"id", "y"}, {"tipo", "ia"}, {"estado", "escrevendo"}, {"texto", "Ol"}};
  struct Caso {
    const char* oque;
    json sala;
    std::vector<json> presenca;
    std::vector<json> mensagens;
    std::string esperado;
  };
  const Caso casos[] = {
      {"dois digitando", grupo, {bia, caio}, {}, "Bia, Caio digitando…"},
      {"quem grava vence quem digita", grupo, {bia, caio, gravando}, {}, "Duda gravando áudio…"},
      {"a IA pensa", grupo, {bia}, {iaPensando}, "IA pensando…"},
      {"a IA pensa pela presença", grupo, {iaPresente, bia}, {}, "IA pensando…"},
      {"a IA escreve", grupo, {bia}, {iaPensando, iaEscrevendo}, "IA escrevendo…"},
      {"grupo lista os outros", grupo, {}, {}, "Bia, Caio, você"},
      {"grupo só comigo", soEu, {}, {}, ""},
      {"direta sem ninguém", direta, {}, {}, ""},
      {"direta online", diretaOnline, {}, {}, "online"},
      {"direta com alguém vendo", direta, {vendo}, {}, "online"},
      {"vendo num grupo", grupo, {vendo}, {}, "Bia vendo agora"},
      {"canal", canal, {}, {}, "12 Membros · Avisos da loja"},
      {"canal sem nada", canalVazio, {}, {}, ""},
  };
  for (const auto& c : casos) {
    const auto m = ponteiros(c.mensagens);
    const auto atividade = sp::atividadeAoVivo(m, c.presenca, "eu");
    EXPECT_EQ(sp::subtituloDaSala(c.sala, sp::quemEsta(c.sala, c.presenca, "eu", atividade.texto)), c.esperado)
        << c.oque;
  }
  // My own typing is no live activity, but the header still says it.
  const json eu{{"user_id", "eu"}, {"nome", "Eu Mesma"}, {"digitando", true}};
  EXPECT_EQ(sp::atividadeAoVivo({}, {eu}, "eu").texto, "");
  EXPECT_TRUE(sp::atividadeAoVivo(ponteiros({iaPensando}), {}, "eu").daIa);
  const json comVisto{{"tipo", "direta"}, {"contato", {{"id", "b"}, {"visto_em", 1700000000}}}};
  EXPECT_NE(sp::quemEsta(comVisto, {}, "eu", "", 1700000000 + 60).find("visto por último"), std::string::npos);

  EXPECT_EQ(sp::tipoNoTopo(json{{"tipo", "grupo"}}), zerezi::TipoDaConversa::grupo);
  EXPECT_EQ(sp::tipoNoTopo(json{{"tipo", "canal"}, {"pessoal", true}}), zerezi::TipoDaConversa::grupo);
  EXPECT_EQ(sp::tipoNoTopo(json{{"tipo", "direta"}}), zerezi::TipoDaConversa::equipe);
}

TEST_F(RegrasDaSala, OPainelTemDe320A400) {
  const std::pair<int, int> casos[] = {{860, 320}, {941, 320}, {1000, 340}, {1176, 400}, {1177, 400}, {2000, 400}};
  for (const auto& [largura, painel] : casos) EXPECT_EQ(sp::larguraDoPainel(largura), painel) << largura;
}

std::vector<std::string> valores(const std::vector<zerezi::SecaoDoMenu<std::string>>& secoes) {
  std::vector<std::string> r;
  for (const auto& s : secoes)
    for (const auto& i : s.itens)
      if (i.valor.rfind("reagir:", 0) != 0) r.push_back(i.valor);
  return r;
}

TEST_F(RegrasDaSala, OMenuDaMensagemOfereceConformeQuemEscreveuEOPapel) {
  const std::vector<std::string> todos{"encaminhar", "fixar"};
  const json minha{{"id", "1"}, {"autor_id", "eu"}, {"texto", "oi"}};
  const json dela{{"id", "2"}, {"autor_id", "b"}, {"autor_nome", "Bia Reis"}};
  const json daIa{{"id", "3"}, {"autor_id", "ia"}, {"tipo", "ia"}};
  const json apagada{{"id", "4"}, {"autor_id", "b"}, {"apagada", true}};
  struct Caso {
    const char* oque;
    json mensagem;
    sp::ContextoDoMenuDaMensagem contexto;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"minha com outros", minha, {"eu", true, todos, "membro"},
       {"responder", "info", "copiar", "encaminhar", "fixar", "tarefa", "apagar"}},
      {"minha sozinha", minha, {"eu", false, todos, "membro"},
       {"responder", "copiar", "encaminhar", "fixar", "tarefa", "apagar"}},
      {"de outra pessoa", dela, {"eu", true, todos, "membro"},
       {"responder", "copiar", "encaminhar", "fixar", "tarefa", "denunciar", "bloquear"}},
      {"de outra para o admin", dela, {"eu", true, todos, "admin"},
       {"responder", "copiar", "encaminhar", "fixar", "tarefa", "denunciar", "bloquear", "apagar"}},
      {"da IA para o dono", daIa, {"eu", true, todos, "dono"},
       {"responder", "copiar", "encaminhar", "fixar", "tarefa", "apagar"}},
      {"apagada", apagada, {"eu", true, todos, "membro"}, {"responder", "copiar", "tarefa", "denunciar", "bloquear"}},
      {"sala sem recursos", dela, {"eu", true, {}, "membro"},
       {"responder", "copiar", "tarefa", "denunciar", "bloquear"}},
  };
  for (const auto& c : casos) {
    const auto secoes = sp::secoesDoMenuDaMensagem(c.mensagem, c.contexto);
    EXPECT_EQ(valores(secoes), c.esperado) << c.oque;
    ASSERT_EQ(secoes.size(), 3u);
    ASSERT_EQ(secoes[1].itens.size(), 6u) << c.oque;
    EXPECT_EQ(secoes[1].itens[0].valor, "reagir:👍");
    EXPECT_EQ(secoes[1].itens[0].chave, "equipe-reagir-👍");
  }
  const auto dela_ = sp::secoesDoMenuDaMensagem(dela, {"eu", true, todos, "membro"});
  EXPECT_EQ(dela_[2].itens[1].rotulo, "Bloquear Bia Reis");
  EXPECT_TRUE(dela_[2].itens[1].perigo);
  const json fixada{{"id", "5"}, {"autor_id", "b"}, {"extra", {{"fixada", true}}}};
  EXPECT_EQ(sp::secoesDoMenuDaMensagem(fixada, {"eu", true, todos, "membro"})[0].itens[3].rotulo, "Desafixar mensagem");

  EXPECT_EQ(sp::tituloDaTarefa("Primeira linha\nsegunda\nterceira"), "Primeira linha");
  EXPECT_EQ(sp::tituloDaTarefa(""), "");
}

TEST_F(RegrasDaSala, MencaoVaiSempreAoFimEEmojiAoCursor) {
  const std::tuple<const char*, const char*, const char*> mencoes[] = {
      {"oi", "Bia Reis", "oi @Bia "},
      {"oi ", "Bia Reis", "oi @Bia "},
      {"", "Bia Reis", "@Bia "},
      {"olá @Bia ", "IA", "olá @Bia @IA "},
  };
  for (const auto& [antes, nome, depois] : mencoes) EXPECT_EQ(sp::textoComMencao(antes, nome), depois) << antes;

  struct Caso {
    int inicio, fim;
    const char* texto;
    int cursor;
  };
  // "olá mundo": a collapsed cursor, a selection (either way round), none.
  const Caso casos[] = {{3, 3, "olá🎉 mundo", 4}, {4, 9, "olá 🎉", 5}, {9, 4, "olá 🎉", 5}, {-1, -1, "olá mundo🎉", 10},
                        {20, 20, "olá mundo🎉", 10}};
  for (const auto& c : casos) {
    const auto r = sp::textoComEmoji("olá mundo", c.inicio, c.fim, "🎉");
    EXPECT_EQ(r.texto, c.texto) << c.inicio;
    EXPECT_EQ(r.cursor, c.cursor) << c.inicio;
  }

  using A = sp::AcaoDoBotao;
  EXPECT_EQ(sp::acaoDoBotao(false, "", 0), A::gravar);
  EXPECT_EQ(sp::acaoDoBotao(false, "  \n", 0), A::gravar);
  EXPECT_EQ(sp::acaoDoBotao(false, "a", 0), A::enviar);
  EXPECT_EQ(sp::acaoDoBotao(false, "", 1), A::enviar);
  EXPECT_EQ(sp::acaoDoBotao(true, "a", 1), A::enviarAudio);

  EXPECT_TRUE(sp::passaDoLimiteDeAnexos(4, 3));
  EXPECT_FALSE(sp::passaDoLimiteDeAnexos(3, 3));

  const auto secoes = sp::secoesDeMencao({json{{"user_id", "eu"}, {"nome", "Eu"}}, json{{"user_id", "b"}, {"nome", "Bia Reis"}},
                                          json{{"user_id", "c"}}},
                                         "eu");
  ASSERT_EQ(secoes.size(), 1u);
  std::vector<std::string> quem;
  for (const auto& i : secoes[0].itens) quem.push_back(i.valor.value("user_id", ""));
  EXPECT_EQ(quem, (std::vector<std::string>{"ia", "b", "c"}));
  EXPECT_EQ(secoes[0].itens[0].rotulo, "IA da equipe");
  EXPECT_EQ(secoes[0].itens[0].valor.value("nome", ""), "IA");
  EXPECT_EQ(secoes[0].itens[2].rotulo, "");
}

} // namespace
} // namespace regras_da_sala_teste

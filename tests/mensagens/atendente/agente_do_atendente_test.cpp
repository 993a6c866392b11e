#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/agente_do_atendente.hpp"
#include "mensagens/atendente/agente_do_atendente_chamadas.hpp"

namespace zerezi {
namespace agente_do_atendente_teste {

using Json = nlohmann::ordered_json;

Json corpoDe(const Json& registro) { return AgenteDoAtendente::de(ValorJson(registro)).corpo().json(); }

TEST(AgenteDoAtendente, UmRegistroMagroAbreComCamposVaziosEGravaTodasAsChavesNaOrdem) {
  for (const Json& registro : {Json::object(), Json{{"idioma", ""}, {"negocio", nullptr}}}) {
    SCOPED_TRACE(registro.dump());
    auto a = AgenteDoAtendente::de(ValorJson(registro));
    EXPECT_FALSE(a.id);
    EXPECT_EQ(a.idioma, "auto");
    const Json corpo = a.corpo().json();
    EXPECT_EQ(corpo, Json::parse(R"({
      "nome": "", "tom": "", "idioma": "auto", "mensagem_passagem": "",
      "negocio": {"o_que_vende": "", "precos": "", "horarios": "", "endereco": "", "politicas": "", "outras": ""},
      "regras": {"pode": "", "nao_pode": "", "descontos": "", "limites": ""},
      "faq": [], "arquivos": [], "passar": {"quando": "", "palavras": []},
      "conectores": [], "escrita": [], "conector_ferramentas": []})"));
    EXPECT_FALSE(a.temInformacao());
  }
}

TEST(AgenteDoAtendente, OServicoGuardaOQueOEditorNaoEscreveEOsArquivosVoltamInteiros) {
  const Json registro = Json::parse(R"({
    "id": "ag-7", "nome": "  Bia  ", "tom": 42, "idioma": "ja", "mensagem_passagem": " Já volto ",
    "negocio": {"precos": "  R$ 10 ", "extra": "fora da tabela"},
    "regras": {"pode": " trocar "},
    "faq": [{"p": " Entrega? ", "r": " Sim "}, {"p": "Só pergunta", "r": "  "}, {"p": " ", "r": "Só resposta"}, 3],
    "arquivos": [{"nome": "menu.pdf", "texto": "x", "origem": "servico", "tamanho": 9}, "lixo"],
    "passar": {"quando": " pedido grande ", "palavras": ["Gerente", 5]},
    "conectores": ["agenda", "agenda", "loja"], "escrita": ["a__criar"], "conector_ferramentas": [1, "1"],
    "mcps": [{"id": "mcp-1", "url": "https://m", "token_hint": "x"}, 7],
    "aprendizados": [{"id": "l1", "texto": "t"}], "tem_informacao": true})");
  auto a = AgenteDoAtendente::de(ValorJson(registro));
  EXPECT_EQ(a.id, std::optional<std::string>("ag-7"));
  EXPECT_EQ(a.tom, "42");
  EXPECT_EQ(a.faq.size(), 3u); // pairs are held even when one side is blank
  EXPECT_EQ(a.mcps.size(), 1u);
  const Json corpo = a.corpo().json();
  for (const char* chave : {"id", "mcps", "aprendizados", "tem_informacao"}) EXPECT_FALSE(corpo.contains(chave)) << chave;
  EXPECT_EQ(corpo["nome"], "Bia");
  EXPECT_EQ(corpo["idioma"], "ja");
  EXPECT_EQ(corpo["mensagem_passagem"], "Já volto");
  EXPECT_EQ(corpo["negocio"]["precos"], "R$ 10");
  EXPECT_FALSE(corpo["negocio"].contains("extra"));
  EXPECT_EQ(corpo["regras"]["pode"], "trocar");
  EXPECT_EQ(corpo["faq"], Json::parse(R"([{"p": "Entrega?", "r": "Sim"}])"));
  EXPECT_EQ(corpo["arquivos"], Json::parse(R"([{"nome": "menu.pdf", "texto": "x", "origem": "servico", "tamanho": 9}])"));
  EXPECT_EQ(corpo["passar"], Json::parse(R"({"quando": "pedido grande", "palavras": ["Gerente", "5"]})"));
  EXPECT_EQ(corpo["conectores"], Json::parse(R"(["agenda", "loja"])"));
  EXPECT_EQ(corpo["conector_ferramentas"], Json::parse(R"(["1"])"));
}

TEST(AgenteDoAtendente, SoONegocioAsRespostasArquivosConectoresEServidoresDaoInformacao) {
  struct Caso {
    const char* nome;
    Json registro;
    bool tem;
  };
  const Caso casos[] = {
      {"regras e passagem apenas",
       {{"regras", {{"pode", "tudo"}}}, {"passar", {{"quando", "sempre"}, {"palavras", {"x"}}}}, {"mensagem_passagem", "oi"}},
       false},
      {"negócio em branco", {{"negocio", {{"precos", " \n\t"}}}}, false},
      {"um campo do negócio", {{"negocio", {{"outras", "aberto"}}}}, true},
      {"pergunta sem resposta", {{"faq", {{{"p", "Entrega?"}, {"r", " "}}}}}, false},
      {"resposta sem pergunta", {{"faq", {{{"p", ""}, {"r", "Sim"}}}}}, true},
      {"um arquivo", {{"arquivos", {{{"nome", "a.txt"}, {"texto", ""}}}}}, true},
      {"um conector", {{"conectores", {"agenda"}}}, true},
      {"um servidor próprio", {{"mcps", {{{"id", "m"}}}}}, true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(AgenteDoAtendente::de(ValorJson(c.registro)).temInformacao(), c.tem) << c.nome;

  // A FAQ pair with only a question is neither written nor counted; one with
  // only an answer counts but is not written either.
  EXPECT_EQ(corpoDe({{"faq", {{{"p", ""}, {"r", "Sim"}}, {{"p", "Entrega?"}, {"r", ""}}}}})["faq"], Json::array());
}

TEST(AgenteDoAtendente, ConectorDesligadoGuardaAsFerramentasMarcadasEServidoresSobrevivem) {
  auto a = AgenteDoAtendente::de(ValorJson(Json{{"conectores", {"agenda"}}, {"mcps", {{{"id", "m1"}}, {{"id", "m2"}}}}}));
  a.escrita.marcar("agenda__marcar", true);
  a.conectorFerramentas.marcar("agenda__ver", true);
  a.conectores.marcar("agenda", false);
  a.escrita.marcar("agenda__marcar", true); // a repeat changes nothing
  const Json corpo = a.corpo().json();
  EXPECT_EQ(corpo["conectores"], Json::array());
  EXPECT_EQ(corpo["escrita"], Json::parse(R"(["agenda__marcar"])"));
  EXPECT_EQ(corpo["conector_ferramentas"], Json::parse(R"(["agenda__ver"])"));

  a.adicionarMcp(ValorJson(Json{{"id", "m3"}}));
  a.adicionarMcp(ValorJson(Json("não é servidor")));
  a.removerMcp("m1");
  ASSERT_EQ(a.mcps.size(), 2u);
  EXPECT_EQ(a.mcps[0].json()["id"], "m2");
  EXPECT_EQ(a.mcps[1].json()["id"], "m3");
  EXPECT_EQ(AgenteDoAtendente::de(ValorJson(Json{{"mcps", {{{"id", "m1"}}}}})).mcps.size(), 1u);
}

TEST(AgenteDoAtendente, CamposTemChavesRotulosEAjudasNaOrdemDoCorpo) {
  std::vector<std::string> chaves;
  for (const auto& c : camposDoNegocio()) {
    chaves.push_back(c.chave);
    EXPECT_FALSE(c.rotulo.empty());
    EXPECT_FALSE(c.ajuda.empty());
  }
  EXPECT_EQ(chaves, (std::vector<std::string>{"o_que_vende", "precos", "horarios", "endereco", "politicas", "outras"}));
  chaves.clear();
  for (const auto& c : camposDasRegras()) chaves.push_back(c.chave);
  EXPECT_EQ(chaves, (std::vector<std::string>{"pode", "nao_pode", "descontos", "limites"}));

  AgenteDoAtendente a;
  a.definirCampo("limites", "acima de 500");
  a.definirCampo("desconhecido", "x");
  EXPECT_EQ(a.textoDoCampo("limites"), "acima de 500");
  EXPECT_EQ(a.corpo().json()["regras"]["limites"], "acima de 500");
  EXPECT_FALSE(a.corpo().json()["regras"].contains("desconhecido"));
}

TEST(FerramentasDoAgente, RespostaLidaComFolgaEEscritaLiberadaOuRetirada) {
  const Json resposta = Json::parse(R"({
    "proprios": [{"id": "m1", "erro": "fora do ar", "ferramentas": [{"nome": "ver", "leitura": true},
                                                                   {"nome": "criar", "leitura": "sim"}, 4],
                  "escrita": ["apagar"]}, "x"],
    "conectores": [{"slug": "agenda", "ferramentas": [{"nome": "agenda__listar__dias", "leitura": true}]},
                   {"slug": "agenda", "ferramentas": [{"nome": "agenda__marcar"}]}]})");
  const auto f = FerramentasDoAgente::de(ValorJson(resposta));
  ASSERT_EQ(f.proprios.size(), 1u);
  EXPECT_EQ(f.proprios[0].erro, "fora do ar");
  ASSERT_EQ(f.proprios[0].ferramentas.size(), 2u);
  EXPECT_TRUE(f.proprios[0].ferramentas[0].leitura);
  EXPECT_FALSE(f.proprios[0].ferramentas[1].leitura); // only the literal true reads
  const auto agenda = f.doConector("agenda");
  ASSERT_EQ(agenda.size(), 2u);
  EXPECT_EQ(nomeVisivelDaFerramenta(agenda[0].nome), "dias");
  EXPECT_EQ(nomeVisivelDaFerramenta(agenda[1].nome), "marcar");
  EXPECT_EQ(nomeVisivelDaFerramenta("sem_prefixo"), "sem_prefixo");
  EXPECT_TRUE(f.doConector("outro").empty());

  struct Caso {
    const char* nome;
    std::optional<FerramentasDoAgente> ferramentas;
    std::string mcp, ferramenta;
    bool liberar;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"liberar junta", f, "m1", "criar", true, {"apagar", "criar"}},
      {"liberar de novo não repete", f, "m1", "apagar", true, {"apagar"}},
      {"retirar a última", f, "m1", "apagar", false, {}},
      {"servidor fora da resposta", f, "m9", "criar", true, {"criar"}},
      {"sem resposta ainda", std::nullopt, "m1", "criar", true, {"criar"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escritaDoMcpCom(c.ferramentas, c.mcp, c.ferramenta, c.liberar), c.esperado) << c.nome;
}

TEST(TesteDoAgente, SoResponderRespondeOResteEhPassagem) {
  EXPECT_TRUE(TesteDoAgente::de(ValorJson(Json{{"acao", "responder"}, {"resposta", "Oi"}})).responderia());
  const auto t = TesteDoAgente::de(ValorJson(Json{{"acao", "passar"}, {"motivo", "nao_sei"}}));
  EXPECT_FALSE(t.responderia());
  EXPECT_EQ(t.motivo, "nao_sei");
  EXPECT_FALSE(TesteDoAgente::de(ValorJson(Json::array())).responderia());
}

} // namespace agente_do_atendente_teste
} // namespace zerezi

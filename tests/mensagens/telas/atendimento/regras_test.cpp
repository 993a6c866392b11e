// The desk editor's working copy and its edits, and the desk page's choices:
// what is offered for a campaign, what a campaign key belongs to, what an
// article search finds and how a row reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/telas/atendimento_page.hpp"
#include "mensagens/telas/editor_atendimento.hpp"

namespace {

using Json = nlohmann::ordered_json;
namespace ea = zerezi::editor_atendimento;
namespace ap = zerezi::atendimento_page;

zerezi::EditorAtendimento editor(const std::string& tipo, const Json& retrato, std::optional<Json> item = {}) {
  zerezi::EditorAtendimento e;
  e.tipo = tipo;
  e.idioma = "pt";
  e.retrato = zerezi::RetratoAtendimento::deMapa(zerezi::ValorJson(retrato));
  if (item) e.item = zerezi::ValorJson(*item);
  return e;
}

TEST(EditorAtendimento, AConfiguracaoAbreComHorariosEquipesECanaisVaziosECopiaSemTocarORetrato) {
  const Json retrato = {{"config", {{"fuso", "America/Sao_Paulo"}, {"equipes", nullptr}, {"ajuda_url", "https://a"}}}};
  auto e = editor("config", retrato);
  Json dados = ea::dadosIniciais(e);
  EXPECT_EQ(dados["horarios"], Json::object());
  EXPECT_EQ(dados["equipes"], Json::array());
  EXPECT_EQ(dados["csat_canais"], Json::array());
  EXPECT_EQ(dados["ajuda_url"], "https://a"); // other keys go back unchanged

  ea::ligarHorarioComercial(dados, true);
  dados["equipes"].push_back(ea::novaEquipe("pt", 1));
  EXPECT_FALSE(e.retrato.config.json().contains("horarios"));
  EXPECT_TRUE(e.retrato.config.json()["equipes"].is_null());

  // An item is copied the same way; a new item starts empty.
  const Json item = {{"id", "r1"}, {"nome", "Oi"}, {"anexos", {"a1"}}};
  auto ei = editor("respostas", retrato, item);
  Json copia = ea::dadosIniciais(ei);
  ea::alternarAnexo(copia, "a2", true);
  EXPECT_EQ(ei.item->json()["anexos"], Json::array({"a1"}));
  EXPECT_EQ(ea::dadosIniciais(editor("etiquetas", retrato)), Json::object());
}

TEST(EditorAtendimento, HorarioComercialLigaSoSegundaDasNoveAsDezoitoEDesligaTudo) {
  Json dados = {{"horarios", {{"2", {{600, 700}}}, {"4", {{60, 120}}}}}};
  ea::ligarHorarioComercial(dados, true);
  EXPECT_EQ(dados["horarios"], Json::parse(R"({"0": [[540, 1080]]})"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ea::adicionarIntervalo(dados, "0"));
  EXPECT_FALSE(ea::adicionarIntervalo(dados, "0")); // a fifth does not fit
  EXPECT_EQ(dados["horarios"]["0"].size(), 4u);
  EXPECT_TRUE(ea::adicionarIntervalo(dados, "6"));
  EXPECT_EQ(dados["horarios"]["6"], Json::parse("[[540, 1080]]"));
  ea::removerIntervalo(dados, "0", 0);
  EXPECT_EQ(dados["horarios"]["0"].size(), 3u);
  ea::ligarHorarioComercial(dados, false);
  EXPECT_EQ(dados["horarios"], Json::object());
}

TEST(EditorAtendimento, HorasEmTextoEComoOFormularioAsAceita) {
  struct Caso {
    const char* texto;
    bool valida;
    std::optional<std::int64_t> minutos;
  };
  const Caso casos[] = {
      {"09:00", true, 540}, {"24:00", true, 1440}, {"23:59", true, 1439}, {"00:00", true, 0},
      {"7:00", false, 420},   // one hour digit: stored, but refused on saving
      {"24:01", false, 1441}, {"25:00", false, 1500}, {"12:60", false, 780},
      {"12", false, std::nullopt}, {"1:2:3", false, std::nullopt}, {"ab:cd", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ea::horaValida(c.texto), c.valida) << c.texto;
    EXPECT_EQ(ea::minutosDoTexto(c.texto), c.minutos) << c.texto;
  }
  EXPECT_EQ(ea::textoDaHora(540), "09:00");
  EXPECT_EQ(ea::textoDaHora(1440), "24:00");
  EXPECT_EQ(ea::textoDaHora(5), "00:05");
}

TEST(EditorAtendimento, NumerosInteirosDeUmAteOMaximo) {
  struct Caso {
    const char* texto;
    std::int64_t maximo;
    bool valido;
  };
  const Caso casos[] = {{"1", 100, true},    {"100", 100, true},    {"101", 100, false}, {"0", 10080, false},
                        {"10080", 10080, true}, {"10081", 10080, false}, {"43200", 43200, true},
                        {"-3", 100, false},  {"2.5", 100, false},   {"", 100, false},    {"dez", 100, false}};
  for (const auto& c : casos) EXPECT_EQ(ea::numeroValido(c.texto, c.maximo), c.valido) << c.texto;
}

TEST(EditorAtendimento, MacroPrecisaDeUmaAcaoEResolverSoPorUltimo) {
  struct Caso {
    const char* acoes;
    bool salva;
  };
  const Caso casos[] = {
      {"[]", false},
      {R"([{"tipo": "resolver"}])", true},
      {R"([{"tipo": "etiquetar"}, {"tipo": "resolver"}])", true},
      {R"([{"tipo": "resolver"}, {"tipo": "etiquetar"}])", false},
      {R"([{"tipo": "atribuir"}, {"tipo": "resolver"}, {"tipo": "resolver"}])", false},
      {"null", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ea::macroPodeSalvar(Json::parse(c.acoes)), c.salva) << c.acoes;
}

TEST(EditorAtendimento, TrocarOTipoDeUmaAcaoLargaOQueElaEscolhera) {
  Json dados = Json::parse(R"({"acoes": [{"tipo": "etiquetar", "etiqueta": "vip"}, 7,
                                         {"tipo": "responder", "resposta": "r1"}]})");
  ea::trocarTipoDaAcao(dados, 0, "atribuir");
  ea::trocarTipoDaAcao(dados, 1, "etiquetar");
  EXPECT_EQ(dados["acoes"], Json::parse(R"([{"tipo": "atribuir"}, {"tipo": "etiquetar"}])"));
}

TEST(EditorAtendimento, SlaEmMinutosGuardadoEmSegundosAPartirDoQueSeMostra) {
  Json dados = Json::object();
  EXPECT_EQ(ea::minutosDoSla(dados, "alta", 0), 60);
  EXPECT_EQ(ea::minutosDoSla(dados, "alta", 1), 1440);
  ea::definirSla(dados, "alta", 1, 90);
  EXPECT_EQ(dados["sla"]["alta"], Json::array({3600, 5400}));
  dados["sla"]["baixa"] = Json::array({120});
  ea::definirSla(dados, "baixa", 0, 5);
  EXPECT_EQ(dados["sla"]["baixa"], Json::array({300, 86400}));
  EXPECT_EQ(ea::minutosDoSla(dados, "baixa", 0), 5);
}

TEST(EditorAtendimento, EquipesMembrosCanaisELimite) {
  Json equipe = ea::novaEquipe("en", 1700000000123456);
  EXPECT_EQ(equipe, Json::parse(R"({"id": "e1700000000123456", "nome": "Team", "membros": []})"));
  ea::alternarMembro(equipe, "ana", true);
  equipe["membros"][0]["capacidade"] = 30;
  ea::alternarMembro(equipe, "bia", true);
  ea::alternarMembro(equipe, "ana", true); // ticked again: back at the end with capacity 10
  EXPECT_EQ(equipe["membros"], Json::parse(R"([{"id": "bia", "capacidade": 10}, {"id": "ana", "capacidade": 10}])"));
  ea::alternarMembro(equipe, "bia", false);
  EXPECT_EQ(equipe["membros"].size(), 1u);

  Json dados = {{"csat_canais", {"site"}}};
  ea::alternarCanal(dados, "whatsapp", true);
  ea::alternarCanal(dados, "site", false);
  EXPECT_EQ(dados["csat_canais"], Json::array({"whatsapp"}));
  EXPECT_EQ(ea::limiteDiario(Json::object()), 50);
  EXPECT_EQ(ea::limiteDiario(Json{{"limite_diario", 12.7}}), 12);

  std::vector<zerezi::ValorJson> pessoas = {
      Json{{"id", "1"}, {"nome", "Ana"}, {"papel", "dono"}}, Json{{"id", "2"}, {"name", "Bia"}, {"papel", "ver"}},
      Json{{"id", "3"}, {"name", "Caio"}, {"papel", "responder"}}, Json{{"id", "4"}}};
  std::vector<std::string> nomes;
  for (const auto& p : ea::pessoasAtribuiveis(pessoas)) nomes.push_back(ea::nomeDaPessoa(p));
  EXPECT_EQ(nomes, (std::vector<std::string>{"Ana", "Caio", "4"}));
}

TEST(PaginaAtendimento, SoModelosAprovadosSemVariavelESemCabecalhoEntramNaCampanha) {
  const Json lista = Json::parse(R"([
    {"nome": "pendente", "idioma": "pt_BR", "texto": "Oi", "estado": "PENDING"},
    {"nome": "com_variavel", "idioma": "pt_BR", "texto": "Oi {{ 1 }}", "estado": "APPROVED"},
    {"nome": "com_cabecalho", "idioma": "pt_BR", "texto": "Oi", "cabecalho": "Promo", "estado": "APPROVED"},
    {"nome": "promo", "idioma": "pt_BR", "texto": "Ofertas da semana", "estado": "APPROVED"},
    {"nome": "promo", "idioma": "en_US", "texto": "Weekly deals", "estado": "APPROVED"}])");
  std::vector<zerezi::ModeloDeMensagem> modelos;
  for (const auto& m : lista) modelos.emplace_back(nlohmann::json::parse(m.dump()));
  std::vector<std::string> ofertados;
  for (const auto& m : ap::modelosDaCampanha(modelos)) ofertados.push_back(m.nome() + "/" + m.idioma());
  EXPECT_EQ(ofertados, (std::vector<std::string>{"promo/pt_BR", "promo/en_US"}));
}

TEST(PaginaAtendimento, AAssinaturaDaCampanhaNaoDependeDaOrdemDosDestinatarios) {
  const zerezi::ModeloDeMensagem m(nlohmann::json{{"nome", "promo"}, {"idioma", "pt_BR"}});
  EXPECT_EQ(ap::assinaturaDaCampanha(m, {"b", "a", "c"}), "promo|pt_BR|a,b,c");
  EXPECT_EQ(ap::assinaturaDaCampanha(m, {"c", "b", "a"}), ap::assinaturaDaCampanha(m, {"a", "b", "c"}));
  const zerezi::ModeloDeMensagem outro(nlohmann::json{{"nome", "promo"}, {"idioma", "en_US"}});
  EXPECT_NE(ap::assinaturaDaCampanha(outro, {"a"}), ap::assinaturaDaCampanha(m, {"a"}));
}

TEST(PaginaAtendimento, ABuscaDeArtigosJuntaNomeETextoSemCaixa) {
  const Json artigo = {{"nome", "Trocas"}, {"texto", "Prazo de 7 DIAS"}};
  EXPECT_TRUE(ap::artigoAtende(artigo, ""));
  EXPECT_TRUE(ap::artigoAtende(artigo, "trocas prazo")); // across the name and the text
  EXPECT_TRUE(ap::artigoAtende(artigo, "7 dias"));
  EXPECT_FALSE(ap::artigoAtende(artigo, "entrega"));
  EXPECT_TRUE(ap::artigoAtende(Json{{"nome", "ÉPOCA"}}, "época"));
}

TEST(PaginaAtendimento, OSubtituloDeCadaLista) {
  EXPECT_EQ(ap::subtituloDoItem("respostas", Json{{"atalho", "oi"}, {"texto", "Olá {nome}"}}, "pt"), "/oi · Olá {nome}");
  EXPECT_EQ(ap::subtituloDoItem("macros",
                                Json::parse(R"({"acoes": [{"tipo": "etiquetar"}, {"tipo": "atribuir"},
                                                          {"tipo": "outra"}]})"),
                                "en"),
            "Label → Assign → Resolve");
  EXPECT_EQ(ap::subtituloDoItem("artigos", Json{{"publicado", true}}, "pt"), "Publicado");
  EXPECT_EQ(ap::subtituloDoItem("artigos", Json{{"publicado", "true"}}, "pt"), "Rascunho");
  EXPECT_EQ(ap::subtituloDoItem("etiquetas", Json{{"cor", "blue"}}, "pt"), "blue");
  EXPECT_EQ(ap::semRepeticao({"Campanhas", "Agentes", "Campanhas"}), (std::vector<std::string>{"Campanhas", "Agentes"}));
}

} // namespace

// The records of MCP events and reports as the service sends them, the
// schedule language and the device's time zone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"
#include "data/preferencias/store.hpp"

namespace {

using Json = nlohmann::ordered_json;
using zerezi::AgendaDeRelatorio;
using zerezi::PreferenciasDeEventos;

Json ler(const char* texto) { return Json::parse(texto); }

template <typename F>
void invalido(F&& f) {
  try {
    f();
    ADD_FAILURE() << "accepted";
  } catch (const zerezi::ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "Eventos MCP: dados inválidos.");
  }
}

TEST(CamposDosEventosMcp, QuietHoursReadTheTwoFormsAndRefuseTheRest) {
  struct Caso {
    const char* json;
    std::optional<int> minutos;
  };
  for (const Caso& c : std::vector<Caso>{{"null", std::nullopt}, {"0", 0}, {"1439", 1439}, {"\"09:05\"", 545},
                                         {"\"23:59\"", 1439}, {"\"00:00\"", 0}}) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(zerezi::eventos_mcp::_horario(ler(c.json)), c.minutos);
  }
  for (const char* ruim : {"1440", "-1", "9.5", "\"24:00\"", "\"9:00\"", "\"09:60\"", "\"09:05 \"", "true", "[]"}) {
    SCOPED_TRACE(ruim);
    invalido([&] { zerezi::eventos_mcp::_horario(ler(ruim)); });
  }
  EXPECT_EQ(zerezi::horarioDeEventoMcp(1439), "23:59");
  EXPECT_EQ(zerezi::horarioDeEventoMcp(545), "09:05");
  EXPECT_EQ(zerezi::horarioDeEventoMcp(std::nullopt), std::nullopt);
}

TEST(CamposDosEventosMcp, TextsIntegersAndObjectsAreCheckedStrictly) {
  EXPECT_EQ(zerezi::eventos_mcp::_texto(ler("\" a \"")), " a ") << "kept untrimmed";
  for (const char* ruim : {"\"\"", "\"  \"", "3", "null"}) {
    SCOPED_TRACE(ruim);
    invalido([&] { zerezi::eventos_mcp::_texto(ler(ruim)); });
  }
  EXPECT_EQ(zerezi::eventos_mcp::_textos(ler(R"(["a","b"])")), (std::vector<std::string>{"a", "b"}));
  invalido([] { zerezi::eventos_mcp::_textos(ler(R"(["a",""])")); });
  invalido([] { zerezi::eventos_mcp::_textos(ler(R"("a")")); });
  EXPECT_EQ(zerezi::eventos_mcp::_inteiro(ler("6"), 0, 6), 6);
  for (const char* ruim : {"7", "-1", "3.0", "\"3\"", "18446744073709551615"}) {
    SCOPED_TRACE(ruim);
    invalido([&] { zerezi::eventos_mcp::_inteiro(ler(ruim), 0, 6); });
  }
  invalido([] { zerezi::objetoEventoMcp(ler("[]")); });
}

TEST(PreferenciasDosEventosMcp, SilenceBoundsRecipientsAndTheWayBack) {
  const auto vazio = PreferenciasDeEventos::fromJson(ler("{}"));
  EXPECT_TRUE(vazio.tiposDesligados.empty());
  EXPECT_FALSE(vazio.silenciadoAteMs);
  EXPECT_FALSE(vazio.descansoInicio);
  EXPECT_TRUE(vazio.destinatarios.empty());

  EXPECT_FALSE(PreferenciasDeEventos::fromJson(ler(R"({"silenciado_ate":0})")).silenciadoAteMs);
  EXPECT_EQ(PreferenciasDeEventos::fromJson(ler(R"({"silenciado_ate":1.5})")).silenciadoAteMs, 1500);
  EXPECT_EQ(PreferenciasDeEventos::fromJson(ler(R"({"silenciado_ate":1.0004})")).silenciadoAteMs, 1000);
  EXPECT_EQ(PreferenciasDeEventos::fromJson(ler(R"({"silenciado_ate":8640000000000})")).silenciadoAteMs,
            8640000000000000);
  for (const char* ruim : {R"({"silenciado_ate":-1})", R"({"silenciado_ate":8640000000001})",
                           R"({"silenciado_ate":"1"})", R"({"destinatarios":{"ana":1}})",
                           R"({"destinatarios":{"":true}})", R"({"destinatarios":"ana"})",
                           R"({"tipos_desligados":[""]})", R"({"descanso_fim":"24:00"})"}) {
    SCOPED_TRACE(ruim);
    invalido([&] { PreferenciasDeEventos::fromJson(ler(ruim)); });
  }

  const auto lista = PreferenciasDeEventos::fromJson(ler(R"({"destinatarios":["ana","bia"]})"));
  EXPECT_EQ(lista.destinatarios, (std::map<std::string, bool>{{"ana", true}, {"bia", true}}));
  const auto mapa = PreferenciasDeEventos::fromJson(
      ler(R"({"tipos_desligados":["x"],"silenciado_ate":1.5,"descanso_inicio":1439,"descanso_fim":"07:00",)"
          R"("destinatarios":{"ana":false,"bia":true}})"));
  EXPECT_EQ(mapa.toJson().json().dump(),
            R"({"tipos_desligados":["x"],"silenciado_ate":1.5,"descanso_inicio":"23:59","descanso_fim":"07:00",)"
            R"("destinatarios":{"ana":false,"bia":true}})");
  EXPECT_EQ(vazio.toJson().json().dump(),
            R"({"tipos_desligados":[],"silenciado_ate":0,"descanso_inicio":null,"descanso_fim":null,)"
            R"("destinatarios":{}})");
}

TEST(RegistrosDosEventosMcp, TypesSubscriptionsAndReportsRefuseWhatIsOutOfShape) {
  const auto tipo = zerezi::TipoDeEventoMcp::fromJson(
      ler(R"({"id":"pedido.novo","nome":"Pedido novo","severidade_padrao":"aviso"})"));
  EXPECT_EQ(tipo.descricao, "");
  EXPECT_EQ(tipo.severidadePadrao, "aviso");
  const auto assinatura = zerezi::AssinaturaDeEventos::fromJson(
      ler(R"({"id":"a1","conexao_slug":"loja","tipos":["x","y"],"estado":"invalida"})"));
  EXPECT_EQ(assinatura.toJson().json().dump(),
            R"({"id":"a1","conexao_slug":"loja","tipos":["x","y"],"estado":"invalida"})");

  const char* relatorio =
      R"({"id":"r1","conexao_slug":"loja","nome":"Vendas","pedido":"as vendas","fuso":"America/Sao_Paulo",)"
      R"("estado":"pausada","agenda":{"freq":"semanal","dias_semana":[0,2,0],"dia_mes":null,"hora":9,"minuto":5}})";
  const auto r = zerezi::RelatorioProgramado::fromJson(ler(relatorio));
  EXPECT_TRUE(r.pausado);
  EXPECT_EQ(r.agenda.diasSemana, (std::vector<int>{0, 2, 0})) << "order and repetitions stay";
  EXPECT_EQ(r.toJson().json().dump(),
            R"({"id":"r1","conexao_slug":"loja","nome":"Vendas","pedido":"as vendas",)"
            R"("agenda":{"freq":"semanal","dias_semana":[0,2,0],"dia_mes":null,"hora":9,"minuto":5},)"
            R"("fuso":"America/Sao_Paulo","estado":"pausada","motivo":null})");

  struct Caso {
    const char* nome;
    std::function<void()> ler;
  };
  auto relatorioCom = [&](const char* campo, Json valor) {
    Json j = ler(relatorio);
    j[campo] = std::move(valor);
    return [j] { zerezi::RelatorioProgramado::fromJson(j); };
  };
  auto agendaCom = [](const char* texto) { return [j = ler(texto)] { AgendaDeRelatorio::fromJson(j); }; };
  const std::vector<Caso> casos{
      {"estado of a subscription", [] { zerezi::AssinaturaDeEventos::fromJson(
                                          ler(R"({"id":"a","conexao_slug":"l","tipos":["x"],"estado":"pausada"})")); }},
      {"empty tipos", [] { zerezi::AssinaturaDeEventos::fromJson(
                             ler(R"({"id":"a","conexao_slug":"l","tipos":[],"estado":"ativa"})")); }},
      {"severity", [] { zerezi::TipoDeEventoMcp::fromJson(ler(R"({"id":"a","nome":"b","severidade_padrao":"x"})")); }},
      {"estado of a report", relatorioCom("estado", "parada")},
      {"motivo not a text", relatorioCom("motivo", 3)},
      {"weekly without days", agendaCom(R"({"freq":"semanal","dias_semana":[],"hora":9,"minuto":0})")},
      {"monthly without day", agendaCom(R"({"freq":"mensal","dias_semana":[],"hora":9,"minuto":0})")},
      {"days not a list", agendaCom(R"({"freq":"diaria","hora":9,"minuto":0})")},
      {"weekday 7", agendaCom(R"({"freq":"semanal","dias_semana":[7],"hora":9,"minuto":0})")},
      {"day 32", agendaCom(R"({"freq":"mensal","dias_semana":[],"dia_mes":32,"hora":9,"minuto":0})")},
      {"hour 24", agendaCom(R"({"freq":"diaria","dias_semana":[],"hora":24,"minuto":0})")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    invalido(c.ler);
  }
}

TEST(EventosMcp, OnlyAServerWithTheFourEventToolsTakesPart) {
  const std::vector<std::string> todas{"eventos_tipos", "outra", "notificacoes_assinar", "eventos_listar",
                                       "notificacoes_cancelar"};
  EXPECT_TRUE(zerezi::mcpCompativelComEventos(todas));
  for (std::size_t falta = 0; falta < todas.size(); ++falta) {
    if (todas[falta] == "outra") continue;
    auto menos = todas;
    menos.erase(menos.begin() + static_cast<long>(falta));
    EXPECT_FALSE(zerezi::mcpCompativelComEventos(menos)) << todas[falta];
  }
}

struct AgendaEsperada {
  const char* texto;
  std::optional<AgendaDeRelatorio> agenda;
};

std::string descrita(const std::optional<AgendaDeRelatorio>& a) {
  if (!a) return "none";
  return a->toJson().json().dump();
}

TEST(LinguagemDaAgenda, PhrasingsReadAsTheScheduleTheyMean) {
  using A = AgendaDeRelatorio;
  const std::vector<AgendaEsperada> casos{
      {"todo dia 9h", A{"diaria", {}, std::nullopt, 9, 0}},
      {"Todos os dias às 18:30", A{"diaria", {}, std::nullopt, 18, 30}},
      {"every day at 12am", A{"diaria", {}, std::nullopt, 0, 0}},
      {"every day at 12pm", A{"diaria", {}, std::nullopt, 12, 0}},
      {"every day at 7 pm", A{"diaria", {}, std::nullopt, 19, 0}},
      {"todo dia 9:", A{"diaria", {}, std::nullopt, 9, 0}},
      {"  TODO DIA 9H\u3000", A{"diaria", {}, std::nullopt, 9, 0}},
      {"\uFF34\uFF2F\uFF24\uFF2F \uFF24\uFF29\uFF21 \uFF19\uFF28", A{"diaria", {}, std::nullopt, 9, 0}},
      {"todo\u00A0dia 9h", A{"diaria", {}, std::nullopt, 9, 0}},
      {"toda segunda-feira 9h", A{"semanal", {0}, std::nullopt, 9, 0}},
      {"toda terça às 10:15", A{"semanal", {1}, std::nullopt, 10, 15}},
      {"todo sábado 8h", A{"semanal", {5}, std::nullopt, 8, 0}},
      {"todo domingo às 7", A{"semanal", {6}, std::nullopt, 7, 0}},
      {"every Friday at 5 pm", A{"semanal", {4}, std::nullopt, 17, 0}},
      {"dia 31 de cada mês às 8h", A{"mensal", {}, 31, 8, 0}},
      {"毎週月曜9時", A{"semanal", {0}, std::nullopt, 9, 0}},
      {"毎週日曜日 21時", A{"semanal", {6}, std::nullopt, 21, 0}},
      {"毎月15日 8時30分", A{"mensal", {}, 15, 8, 30}},
      {"毎日7時", A{"diaria", {}, std::nullopt, 7, 0}},
      {"every day at 13pm", std::nullopt},
      {"every day at 0am", std::nullopt},
      {"every day at 9:30pm", std::nullopt},
      {"toda segunda, quarta 9h", std::nullopt},
      {"todo mês 9h", std::nullopt},
      {"dia 32 de cada mês 8h", std::nullopt},
      {"dia 0 de cada mês 8h", std::nullopt},
      {"day 5 of every month at 9", std::nullopt},
      {"todo dia 24h", std::nullopt},
      {"todo dia 9h60", std::nullopt},
      {"todo dia 9h em ponto", std::nullopt},
      {"todo  dia 9h", std::nullopt},
      {"毎日24時", std::nullopt},
      {"毎月32日 8時", std::nullopt},
      {"amanhã às 9h", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(descrita(zerezi::interpretarAgenda(c.texto)), descrita(c.agenda));
  }
}

TEST(LinguagemDaAgenda, EachScheduleIsToldInTheFourLanguages) {
  const AgendaDeRelatorio diaria{"diaria", {}, std::nullopt, 9, 5};
  const AgendaDeRelatorio semanal{"semanal", {0, 2}, std::nullopt, 9, 0};
  const AgendaDeRelatorio mensal{"mensal", {}, 5, 7, 30};
  struct Caso {
    const AgendaDeRelatorio& agenda;
    const char* idioma;
    const char* texto;
  };
  const std::vector<Caso> casos{
      {diaria, "pt", "Todo dia às 09:05"},          {diaria, "en", "Every day at 09:05"},
      {diaria, "es", "Cada día a las 09:05"},       {diaria, "ja", "毎日 09:05"},
      {diaria, "fr", "Todo dia às 09:05"},          {semanal, "pt", "Toda segunda, quarta às 09:00"},
      {semanal, "en", "Every Monday, Wednesday at 09:00"}, {semanal, "es", "Cada lunes, miércoles a las 09:00"},
      {semanal, "ja", "毎週月曜日, 水曜日 09:00"},  {mensal, "pt", "Dia 5 de cada mês às 07:30"},
      {mensal, "en", "Day 5 of every month at 07:30"}, {mensal, "es", "Día 5 de cada mes a las 07:30"},
      {mensal, "ja", "毎月5日 07:30"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.idioma) + " " + c.agenda.freq);
    EXPECT_EQ(c.agenda.descrever(c.idioma), c.texto);
  }
}

TEST(NormalizacaoDaAgenda, TheTableFoldsByTheUnicodeRule) {
  const auto& tabela = zerezi::normalizacoesDeAgendaMcp();
  EXPECT_EQ(tabela.size(), 2906u);
  std::set<std::string> substituicoes;
  for (const auto& [c, por] : tabela) substituicoes.insert(por);
  EXPECT_EQ(substituicoes.size(), 195u);
  struct Caso {
    char32_t c;
    const char* por;
  };
  for (const Caso& c : std::vector<Caso>{{0x0301, ""},    {0x00A0, " "},   {0x00B4, " "},  {0xFF0D, "-"},
                                         {0xFF1A, ":"},   {0x0661, "1"},   {0x1D7CF, "1"}, {0x2460, "1"},
                                         {0x00E7, "c"},   {0x00AA, "a"},   {0xFB03, "ffi"}, {0x216B, "xii"},
                                         {0x2473, "20"},  {0x33A0, "cm2"}, {0x2F47, "日"}, {0x3290, "日"},
                                         {0x32C0, "1月"}, {0x11F50, "0"}}) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    ASSERT_TRUE(tabela.contains(c.c));
    EXPECT_EQ(tabela.at(c.c), c.por);
  }
  for (char32_t fora : {char32_t{0x034F}, char32_t{0x03B1}, char32_t{0x2024}, char32_t{0x1D400}, char32_t{'a'}})
    EXPECT_FALSE(tabela.contains(fora)) << static_cast<unsigned>(fora);
  EXPECT_EQ(zerezi::_normalizar("\u2003 Terça-Feira\u00A0\u00A0às ＴＲÊＳ\u2029"), "terca-feira  as tres");
  EXPECT_EQ(zerezi::_normalizar("Α·β"), "α·β") << "Greek and a period pass, lower-cased";
}

class FusoDoAparelho : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "fuso-mcp-XXXXXX").string();
    raiz = g_mkdtemp(modelo.data());
    lugares = {raiz + "/etc/localtime", raiz + "/etc/timezone"};
    std::filesystem::create_directories(raiz + "/etc");
  }
  void TearDown() override { std::filesystem::remove_all(raiz); }

  void zona(const std::string& caminho) {
    std::filesystem::create_directories(std::filesystem::path(raiz + caminho).parent_path());
    std::ofstream(raiz + caminho) << "TZif";
  }
  void link(const std::string& destino) { std::filesystem::create_symlink(raiz + destino, lugares.localtime); }
  void arquivo(const std::string& texto) { std::ofstream(lugares.timezone) << texto; }
  std::string fuso() { return base::rodar(zerezi::fusoDoAparelhoMcp(lugares)); }
  static std::string peloDeslocamento() {
    GDateTime* agora = g_date_time_new_now_local();
    const int minutos = static_cast<int>(g_date_time_get_utc_offset(agora) / G_TIME_SPAN_MINUTE);
    g_date_time_unref(agora);
    return zerezi::fusoPorDeslocamentoMcp(minutos);
  }

  std::string raiz;
  zerezi::LugaresDoFusoMcp lugares;
};

TEST_F(FusoDoAparelho, ALinkIntoZoneinfoNamesTheZone) {
  zona("/usr/share/zoneinfo/America/Sao_Paulo");
  zona("/usr/share/zoneinfo/posix/Asia/Tokyo");
  std::filesystem::create_symlink(raiz + "/usr/share/zoneinfo/posix/Asia/Tokyo", raiz + "/etc/meio");
  arquivo("Europe/Lisbon\n");
  link("/usr/share/zoneinfo/America/Sao_Paulo");
  EXPECT_EQ(fuso(), "America/Sao_Paulo") << "/etc/timezone is not read";
  std::filesystem::remove(lugares.localtime);
  std::filesystem::create_symlink(raiz + "/etc/meio", lugares.localtime);
  EXPECT_EQ(fuso(), "posix/Asia/Tokyo") << "every link is followed";
}

TEST_F(FusoDoAparelho, UtcAndTheFallbacks) {
  zona("/usr/share/zoneinfo/UTC");
  link("/usr/share/zoneinfo/UTC");
  EXPECT_EQ(fuso(), "UTC");

  std::filesystem::remove(lugares.localtime);
  zona("/usr/share/zoneinfo/Local Time");
  link("/usr/share/zoneinfo/Local Time");
  arquivo("Europe/Lisbon");
  EXPECT_EQ(fuso(), peloDeslocamento()) << "a bad name from the link skips /etc/timezone";

  std::filesystem::remove(lugares.localtime);
  arquivo("  Europe/Lisbon\n");
  EXPECT_EQ(fuso(), "Europe/Lisbon") << "no link: the file names it";
  arquivo("Lisbon");
  EXPECT_EQ(fuso(), peloDeslocamento());
  std::filesystem::remove(lugares.timezone);
  EXPECT_EQ(fuso(), peloDeslocamento());
}

TEST(FusoPorDeslocamento, WholeHoursWithinRangeGetAnEtcZone) {
  struct Caso {
    int minutos;
    const char* fuso;
  };
  for (const Caso& c : std::vector<Caso>{{-180, "Etc/GMT+3"}, {540, "Etc/GMT-9"}, {840, "Etc/GMT-14"},
                                         {-720, "Etc/GMT+12"}, {330, "UTC"}, {0, "UTC"}, {-780, "UTC"},
                                         {900, "UTC"}}) {
    SCOPED_TRACE(c.minutos);
    EXPECT_EQ(zerezi::fusoPorDeslocamentoMcp(c.minutos), c.fuso);
  }
}

} // namespace

// Which entries the start-up modal shows, and the seen state after it.
#include <gtest/gtest.h>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "novidades/servico.hpp"
#include <filesystem>

namespace {

using namespace zerezi;
using nlohmann::json;

json textosDoFeed(const std::string& titulo, bool completos = true) {
  json t;
  for (const char* l : {"pt", "en", "ja"})
    t[l] = {{"titulo", titulo}, {"frase", "f"}, {"itens", completos || std::string(l) == "pt" ? json{"i"} : json::array()}};
  return t;
}

json notaDoFeed(const std::string& versao) { return {{"versao", versao}, {"textos", textosDoFeed("nota " + versao)}}; }

json avisoDoFeed(const std::string& id, const std::string& quando, const std::string& noAr = "") {
  json a = {{"versao", ""}, {"tipo", "servidor"}, {"id", id}, {"textos", textosDoFeed("aviso " + id)}};
  if (!quando.empty()) a["publicado_em"] = quando;
  if (!noAr.empty()) a["noAr"] = noAr;
  return a;
}

class ServicoDasNovidades : public ::testing::Test {
protected:
  ServicoDasNovidades() {
    gchar* p = g_dir_make_tmp("novidades-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }
  ~ServicoDasNovidades() override { std::filesystem::remove_all(pasta); }
  void SetUp() override {
    if (prefs) base::rodar(prefs->persistido());
    prefs = std::make_unique<ArmazemDePreferencias>(pasta + "/prefs-" + std::to_string(++vez) + ".json");
    fonte.asset = "novidades/nenhuma.json";
    fonte.url = "https://novidades.invalid/novidades.json";
    fonte.buscar = [this](std::string, std::chrono::milliseconds) -> base::Tarefa<std::optional<std::string>> {
      co_return json{{"versoes", feed}}.dump();
    };
    fonte.preferencias = [this]() -> ArmazemDePreferencias& { return *prefs; };
  }
  void TearDown() override { base::rodar(prefs->persistido()); }

  std::vector<std::string> mostrar(bool jaConfigurado, const std::string& versao) {
    std::vector<std::string> fora;
    for (const auto& n : base::rodar(ServicoNovidades::paraMostrar(fonte, *prefs, jaConfigurado, versao)))
      fora.push_back(n.texto("pt").titulo);
    return fora;
  }
  // Shows and records, as the check does after the modal closed.
  std::vector<std::string> mostrarEMarcar(const std::string& versao) {
    auto r = base::rodar(ServicoNovidades::paraMostrar(fonte, *prefs, true, versao));
    base::rodar(ServicoNovidades::marcarVista(*prefs, versao, r));
    std::vector<std::string> fora;
    for (const auto& n : r) fora.push_back(n.texto("pt").titulo);
    return fora;
  }
  void viu(const std::string& versao) { base::rodar(prefs->gravar(kChaveDaVersaoVista, versao)); }

  std::string pasta;
  int vez = 0;
  std::unique_ptr<ArmazemDePreferencias> prefs;
  FonteNovidades fonte;
  json feed = json::array();
};

using Lista = std::vector<std::string>;

TEST_F(ServicoDasNovidades, FreshInstallShowsNothingAndTakesWhatExistsAsSeen) {
  feed = {notaDoFeed("1.4.0"), avisoDoFeed("a", "2025-01-01"), avisoDoFeed("sem-data", "")};
  EXPECT_EQ(mostrar(false, "1.4.0"), Lista{});
  EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.4.0");
  EXPECT_EQ(prefs->lista(kChaveDosAvisosVistos), Lista{"srv:a"});
  feed.push_back(avisoDoFeed("b", "2025-02-01"));
  EXPECT_EQ(mostrarEMarcar("1.4.0"), Lista{"aviso b"}) << "only what came after the first run";
}

TEST_F(ServicoDasNovidades, VersionNotesAcrossUpgrades) {
  struct Caso {
    const char* nome;
    std::optional<std::string> vista;
    std::string atual;
    json notas;
    Lista esperadas;
  };
  const Caso casos[] = {
      {"set up, no seen version: the current version's note only", std::nullopt, "1.4.0",
       {notaDoFeed("1.3.0"), notaDoFeed("1.4.0"), notaDoFeed("1.5.0")}, {"nota 1.4.0"}},
      {"set up, no seen version, no note of the current version", std::nullopt, "1.4.0", {notaDoFeed("1.3.0")}, {}},
      {"upgrade over two versions", "1.2.0", "1.4.0", {notaDoFeed("1.2.0"), notaDoFeed("1.3.0"), notaDoFeed("1.4.0")},
       {"nota 1.4.0", "nota 1.3.0"}},
      {"upgrade without a note of the current version", "1.2.0", "1.4.0", {notaDoFeed("1.3.0")}, {}},
      {"a note newer than the running version", "1.2.0", "1.4.0", {notaDoFeed("1.4.0"), notaDoFeed("1.5.0")}, {"nota 1.4.0"}},
      {"same version again", "1.4.0", "1.4.0", {notaDoFeed("1.4.0")}, {}},
      {"running older than seen", "1.5.0", "1.4.0", {notaDoFeed("1.4.0")}, {}},
      {"build suffix equals the version", "1.3.0", "1.4.0+7", {notaDoFeed("1.4.0")}, {"nota 1.4.0"}},
  };
  for (const auto& c : casos) {
    SetUp();
    if (c.vista) viu(*c.vista);
    feed = c.notas;
    EXPECT_EQ(mostrar(true, c.atual), c.esperadas) << c.nome;
  }
}

TEST_F(ServicoDasNovidades, OnlyCompleteEntriesOfThisPlatform) {
  json outra = notaDoFeed("1.4.0");
  outra["plataformas"] = {"windows"};
  json incompleta = {{"versao", "1.4.0"}, {"textos", textosDoFeed("incompleta", false)}};
  feed = {outra, incompleta};
  EXPECT_EQ(mostrar(true, "1.4.0"), Lista{});
  json linux = notaDoFeed("1.4.0");
  linux["plataformas"] = {"LINUX"};
  feed.push_back(linux);
  EXPECT_EQ(mostrar(true, "1.4.0"), Lista{"nota 1.4.0"});
}

TEST_F(ServicoDasNovidades, AnnouncementsComeOnceThreeAtATimeNewestFirst) {
  viu("1.4.0");
  feed = {avisoDoFeed("1", "2025-01-01"), avisoDoFeed("2", "2025-02-01"), avisoDoFeed("3", "2025-03-01T08:00:00"),
          avisoDoFeed("4", "2025-04-01"), avisoDoFeed("5", "2025-05-01"), avisoDoFeed("sem-data", "")};
  EXPECT_EQ(mostrarEMarcar("1.4.0"), (Lista{"aviso 5", "aviso 4", "aviso 3"}));
  EXPECT_EQ(mostrarEMarcar("1.4.0"), (Lista{"aviso 2", "aviso 1"}));
  EXPECT_EQ(mostrarEMarcar("1.4.0"), Lista{});
  EXPECT_EQ(prefs->lista(kChaveDosAvisosVistos), (Lista{"srv:5", "srv:4", "srv:3", "srv:2", "srv:1"}));
}

TEST_F(ServicoDasNovidades, AnnouncementWaitsForItsVersion) {
  viu("1.9.0");
  feed = {avisoDoFeed("novo", "2025-01-01", "2.0.0")};
  EXPECT_EQ(mostrarEMarcar("1.9.0"), Lista{});
  EXPECT_EQ(mostrarEMarcar("2.0.1"), Lista{"aviso novo"});
}

TEST_F(ServicoDasNovidades, NotesBeforeAnnouncementsOfTheSameTurnAndSeenVersionOnlyGrows) {
  viu("1.3.0");
  feed = {avisoDoFeed("x", "2025-01-01"), notaDoFeed("1.4.0")};
  EXPECT_EQ(mostrarEMarcar("1.4.0"), (Lista{"nota 1.4.0", "aviso x"}));
  EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.4.0");
  base::rodar(ServicoNovidades::marcarVista(*prefs, "1.2.0", {}));
  EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.4.0");
}

TEST_F(ServicoDasNovidades, CheckRecordsOnlyAfterTheModalClosedAndNeverFails) {
  viu("1.3.0");
  feed = {notaDoFeed("1.4.0")};
  int mostrados = 0;
  bool montada = true;
  auto verificar = [&] {
    base::rodar(verificarNovidades(
        {.montada = [&] { return montada; },
         .fonte = &fonte,
         .lingua = "pt",
         .mostrar = [&](std::string, std::vector<Novidade> r, std::function<void()>) -> base::Tarefa<void> {
           ++mostrados;
           EXPECT_EQ(r.size(), 1u);
           EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.3.0") << "nothing recorded while it shows";
           co_return;
         },
         .jaConfigurado = true,
         .versao = "1.4.0",
         .preferencias = prefs.get()}));
  };
  montada = false;
  verificar();
  EXPECT_EQ(mostrados, 0) << "the page went away meanwhile";
  EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.3.0");
  montada = true;
  verificar();
  verificar();
  EXPECT_EQ(mostrados, 1);
  EXPECT_EQ(prefs->texto(kChaveDaVersaoVista), "1.4.0");

  fonte.preferencias = []() -> ArmazemDePreferencias& { throw std::runtime_error("sem configurações"); };
  EXPECT_NO_THROW(base::rodar(verificarNovidades({.fonte = &fonte, .jaConfigurado = true, .versao = "1.5.0"})));
}

} // namespace

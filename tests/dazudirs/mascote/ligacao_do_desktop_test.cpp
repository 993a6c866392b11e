// Which companion lives on the desktop, and the desktop mascot following the
// engine, the presence settings, the window and the accessibility setting.
// The mascot process is a stand-in script, so the data file is what is read.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/integracoes_nativas.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using zerezi::ModoDePresenca;

zerezi::Dazudir dazudir(const std::string& id, const std::string& nome) {
  zerezi::Dazudir d;
  d.id = id;
  d.nome = nome;
  return d;
}

// The opener is taken once per process, so it cannot point into a fixture.
std::vector<std::string>& abertas() {
  static std::vector<std::string> v;
  return v;
}

struct LigacaoDoDesktop : ::testing::Test {
  std::filesystem::path raiz;
  std::string conta = "conta-1";
  bool emFrente = false;
  bool reduzir = false;
  zerezi::DazudirsEstado& motor = zerezi::DazudirsEstado::instance();
  zerezi::MascoteDesktop& mascote = zerezi::MascoteDesktop::instance();
  zerezi::LigacaoDoDesktop& ligacao = zerezi::LigacaoDoDesktop::instance();

  void SetUp() override {
    gchar* p = g_dir_make_tmp("ligacao-desktop-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    // Stands in for the mascot process: lives until it is signalled.
    const auto script = raiz / "mascote.sh";
    std::ofstream(script) << "#!/bin/sh\nexec sleep 120\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    mascote.executavel = script.string();
    mascote.pasta = raiz.string();

    motor.dazudirs = {dazudir("a", "Ana"), dazudir("b", "Bia")};
    motor.mascoteEscolhida = "b";
    motor.modoMascote = "app";
    ligacao.usar({.contaAtual = [this] { return conta; },
                  .emPrimeiroPlano = [this] { return emFrente; },
                  .reduzirMovimento = [this] { return reduzir; }});
    abertas().clear();
    zerezi::IntegracoesDasDazudirs::registrar([](std::string id) { abertas().push_back(id); });
  }
  void TearDown() override {
    // Signed out, nobody is on the desktop and the watchers listened to sleep.
    conta.clear();
    motor.notifyListeners();
    assentar();
    base::rodar(mascote.ligar(false));
    std::filesystem::remove_all(raiz);
  }

  void modo(const std::string& id, ModoDePresenca m) {
    auto& presenca = zerezi::PresencaDasDazudirs::instance();
    zerezi::ConfiguracaoDePresenca::Troca troca;
    troca.modo = m;
    base::rodar(presenca.definir(conta, id, presenca.ler(conta, id).copyWith(troca)));
    assentar();
  }
  void assentar() {
    teste::esvaziar();
    base::rodar(ligacao.esvaziar());
    teste::esvaziar();
  }
  Json dados() const {
    std::ifstream f(raiz / "dazudir-mascote.json");
    return Json::parse(std::string(std::istreambuf_iterator<char>(f), {}), nullptr, false);
  }
};

TEST_F(LigacaoDoDesktop, FollowsTheChosenDesktopCompanionTheWindowAndTheAccount) {
  ASSERT_TRUE(ligacao.registrado());
  assentar();
  EXPECT_EQ(ligacao.modoAtual(), "desligado") << "no companion is on the desktop yet";
  EXPECT_FALSE(mascote.rodando());

  // Two on the desktop: the engine's chosen one goes.
  modo("a", ModoDePresenca::sistema);
  modo("b", ModoDePresenca::sistema);
  EXPECT_EQ(ligacao.chaveAtual(), "conta-1:b");
  EXPECT_EQ(ligacao.modoAtual(), "desktop");
  ASSERT_TRUE(mascote.rodando());
  EXPECT_EQ(dados()["dazudirId"], "b");
  EXPECT_EQ(dados()["nome"], "Bia");

  // The chosen one goes back to its conversation: the other takes its place.
  modo("b", ModoDePresenca::conversa);
  EXPECT_EQ(ligacao.chaveAtual(), "conta-1:a");
  EXPECT_TRUE(mascote.rodando());
  EXPECT_EQ(dados()["dazudirId"], "a");

  // The accessibility setting reaches the data without any other change.
  EXPECT_EQ(dados()["reduzirMovimento"], false);
  reduzir = true;
  ligacao.acessibilidadeMudou();
  assentar();
  EXPECT_EQ(dados()["reduzirMovimento"], true);

  // The window in front: the mascot shows inside it; leaving it starts the
  // process again with the newest data.
  ligacao.cicloMudou(true);
  assentar();
  EXPECT_EQ(ligacao.modoAtual(), "desktop-interno");
  EXPECT_FALSE(mascote.rodando());
  motor.dazudirs[0].nome = "Ana Clara";
  motor.notifyListeners();
  ligacao.cicloMudou(false);
  assentar();
  EXPECT_TRUE(mascote.rodando());
  EXPECT_EQ(dados()["nome"], "Ana Clara");

  // Mascots off, then signed out: nobody is on the desktop.
  motor.modoMascote = "desligado";
  motor.notifyListeners();
  assentar();
  EXPECT_EQ(ligacao.modoAtual(), "desligado");
  EXPECT_EQ(ligacao.chaveAtual(), "");
  EXPECT_FALSE(mascote.rodando());
  motor.modoMascote = "app";
  conta.clear();
  motor.notifyListeners();
  assentar();
  EXPECT_EQ(ligacao.modoAtual(), "desligado");
  EXPECT_FALSE(mascote.rodando());

  // A balloon tapped after its alert went away delivers nothing.
  base::rodar(ligacao.abrirAlerta("a", std::string(64, 'e')));
  EXPECT_TRUE(abertas().empty());
}

TEST_F(LigacaoDoDesktop, TheDataCarriesTheCurrentAlertAndATapOnItDeliversIt) {
  zerezi::ArmazemDePreferencias prefs((raiz / "settings.json").string());
  auto& alertas = zerezi::AlertasDaDazudir::instance();
  alertas.usar({.preferencias = [&prefs]() -> base::Tarefa<zerezi::ArmazemDePreferencias*> { co_return &prefs; }});
  std::vector<std::string> gravadas;
  zerezi::usarGanchosDaEntrega({
      .contaDasConversas = [] { return std::string(); },
      .contaAtual = [this] { return conta; },
      .garantirConversa = [](std::string id) -> base::Tarefa<std::string> { co_return "dazudir-" + id; },
      .donoDaConversa = [](std::string) -> base::Tarefa<std::optional<std::string>> { co_return std::string(); },
      .idsDasMensagens = [](std::string) -> base::Tarefa<std::vector<std::string>> { co_return {}; },
      .gravarMensagem = [&gravadas](zerezi::Message m) -> base::Tarefa<void> {
        gravadas.push_back(m.id());
        co_return;
      },
  });
  modo("a", ModoDePresenca::sistema);
  ASSERT_TRUE(mascote.rodando());
  EXPECT_TRUE(dados()["alerta"].is_null());

  zerezi::AlertaDaDazudir alerta{.conta = conta,
                                 .dazudirId = "a",
                                 .evidencia = "tarefa-1:falhou",
                                 .texto = "A rotina falhou.",
                                 .quando = std::chrono::system_clock::now(),
                                 .tipo = zerezi::TipoDeAlertaDaDazudir::lembrete};
  ASSERT_TRUE(base::rodar(alertas.oferecer(
      alerta, [this] { return conta; }, [] { return zerezi::OpcoesDosAlertas{.ativos = true}; })));
  assentar();
  EXPECT_EQ(dados()["alerta"], (Json{{"id", alerta.id()}, {"tipo", "lembrete"}}));

  // Balloons off, or the companion paused: no alert in the data.
  auto& presenca = zerezi::PresencaDasDazudirs::instance();
  zerezi::ConfiguracaoDePresenca::Troca semBaloes;
  semBaloes.baloesDeAlerta = false;
  base::rodar(presenca.definir(conta, "a", presenca.ler(conta, "a").copyWith(semBaloes)));
  assentar();
  EXPECT_TRUE(dados()["alerta"].is_null());
  base::rodar(ligacao.abrirAlerta("a", alerta.id()));
  EXPECT_TRUE(gravadas.empty()) << "balloons off deliver nothing";
  zerezi::ConfiguracaoDePresenca::Troca comBaloes;
  comBaloes.baloesDeAlerta = true;
  base::rodar(presenca.definir(conta, "a", presenca.ler(conta, "a").copyWith(comBaloes)));
  motor.dazudirs[0].estado = "pausada";
  motor.notifyListeners();
  assentar();
  EXPECT_TRUE(dados()["alerta"].is_null());
  motor.dazudirs[0].estado = "ativa";
  motor.notifyListeners();
  assentar();
  EXPECT_EQ(dados()["alerta"]["id"], alerta.id());

  // The balloon's tap: delivered into the companion's conversation, which opens.
  base::rodar(ligacao.abrirAlerta("a", alerta.id()));
  EXPECT_EQ(gravadas, std::vector<std::string>{alerta.mensagemId()});
  EXPECT_EQ(abertas(), std::vector<std::string>{"a"});
  zerezi::usarGanchosDaEntrega({});
  alertas.usar({});
}

} // namespace

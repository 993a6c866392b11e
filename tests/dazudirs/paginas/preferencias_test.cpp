// The account-wide companion preferences: shown at once, kept pending on
// this computer until the service takes them, one send at a time.
#include "tests/dazudirs/motor/apoio_motor.hpp"

namespace teste_motor {
namespace {

using Mudanca = zerezi::DazudirsEstado::MudancaDePreferencias;

class PreferenciasDasDazudirs : public MotorDasDazudirs {
protected:
  void SetUp() override {
    MotorDasDazudirs::SetUp();
    e.instalarPreferencias();
  }
  void esperarEnvio() {
    ASSERT_TRUE(teste::esperarAte([this] { return !e.preferenciasEmCurso; }, std::chrono::seconds(10)));
  }
  J pendentes() const {
    J p = J::object();
    for (const auto& [k, v] : e.preferenciasPendentes) p[k] = v.json();
    return p;
  }
  J cache() const {
    auto it = guardado.find("dazudirs:a");
    return it == guardado.end() ? J() : J::parse(it->second);
  }
  int patches() const { return pedidosDe("PATCH", "/zu/dazudirs/preferencias"); }
};

TEST_F(PreferenciasDasDazudirs, OffTheListWhileOfflineStaysPendingAcrossARestartUntilALoadSendsIt) {
  base::rodar(e.carregar());
  nuvem.falhar("PATCH", "/preferencias", 503);
  base::rodar(e.preferencias(Mudanca{.mostrarNaLista = false}));
  EXPECT_FALSE(e.mostrarNaLista);
  esperarEnvio();
  EXPECT_EQ(pendentes(), J::parse(R"({"lista":false})"));
  EXPECT_EQ(cache()["preferencias_pendentes"], J::parse(R"({"lista":false})"));

  // A restart: the engine starts from the cache, then the load sends.
  limparMotor();
  e.instalarPreferencias();
  nuvem.falhar("GET", "/zu/dazudirs", 503);
  base::rodar(e.carregar());
  EXPECT_FALSE(e.mostrarNaLista);
  EXPECT_EQ(pendentes(), J::parse(R"({"lista":false})"));
  base::rodar(e.carregar());
  EXPECT_FALSE(e.mostrarNaLista);
  EXPECT_EQ(pendentes(), J::object());
  EXPECT_EQ(nuvem.preferencias()["lista"], false);
  EXPECT_EQ(patches(), 2);
  EXPECT_EQ(cache()["preferencias_pendentes"], J::object());
}

TEST_F(PreferenciasDasDazudirs, TheServicesPreferencesApplyUnderThoseStillPendingHere) {
  struct Caso {
    const char* servico;
    const char* modoAntes;
    const char* pendentes;
    const char* modo;
    const char* escolhida;
    bool lista;
    std::int64_t revisao;
  } casos[] = {
      {R"({"mascote":false,"revisao":2})", "app", "{}", "desligado", "d0", true, 2},
      {R"({"mascote":false})", "app", R"({"mascote":true})", "app", "d0", true, 0},
      {R"({"mascote":true})", "desligado", "{}", "app", "d0", true, 0},
      {R"({"mascote":true})", "app", "{}", "app", "d0", true, 0},
      {R"({"escolhida":7,"lista":"nao"})", "app", "{}", "app", "d0", true, 0},
      {R"({"escolhida":"d2","lista":false,"revisao":4.7})", "app", "{}", "app", "d2", false, 4},
      {R"({"escolhida":"d2","lista":false})", "app", R"({"escolhida":"d3","lista":true})", "app", "d3", true, 0},
      {R"([1,2])", "desligado", "{}", "desligado", "d0", true, 9},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.servico);
    e.modoMascote = c.modoAntes;
    e.mascoteEscolhida = "d0";
    e.mostrarNaLista = true;
    e.revisaoDasPreferencias = 9;
    e.preferenciasPendentes.clear();
    const J pendentesAntes = J::parse(c.pendentes);
    for (const auto& [k, v] : pendentesAntes.items()) e.preferenciasPendentes[k] = zerezi::ValorJson(v);
    e._aplicarPreferenciasDaConta(J::parse(c.servico));
    EXPECT_EQ(e.modoMascote, c.modo);
    EXPECT_EQ(e.mascoteEscolhida, c.escolhida);
    EXPECT_EQ(e.mostrarNaLista, c.lista);
    EXPECT_EQ(e.revisaoDasPreferencias, c.revisao);
  }
}

TEST_F(PreferenciasDasDazudirs, AStaleRevisionIsTakenFromTheServiceAndTheSameValuesGoOnceMore) {
  base::rodar(e.carregar());
  // Another device moved the preferences on meanwhile.
  nuvem.preferencias()["revisao"] = 6;
  base::rodar(e.preferencias(Mudanca{.modoMascote = std::string("desligado")}));
  esperarEnvio();
  EXPECT_EQ(patches(), 2);
  EXPECT_EQ(corpoDoUltimo("PATCH", "/zu/dazudirs/preferencias"), J::parse(R"({"mascote":false,"revisao":6})"));
  EXPECT_EQ(pendentes(), J::object());
  EXPECT_EQ(e.modoMascote, "desligado");
  EXPECT_EQ(e.revisaoDasPreferencias, nuvem.preferencias()["revisao"].get<std::int64_t>());

  // A second conflict in a row is not chased: the value waits for the next send.
  nuvem.falhar("PATCH", "/preferencias", 409, "dazudirs_revisao", 2);
  base::rodar(e.preferencias(Mudanca{.mostrarNaLista = false}));
  esperarEnvio();
  EXPECT_EQ(patches(), 4);
  EXPECT_EQ(pendentes(), J::parse(R"({"lista":false})"));
  EXPECT_FALSE(e.mostrarNaLista);
}

TEST_F(PreferenciasDasDazudirs, AChoiceMadeWhileASendIsOutStaysShownAndGoesWithTheNextSend) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana"})"));
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d2","nome":"Bia"})"));
  base::rodar(e.carregar());
  base::rodar(e.preferencias(Mudanca{.mascoteEscolhida = std::string("d1")}));
  ASSERT_TRUE(e.preferenciasEmCurso);
  base::rodar(e.preferencias(Mudanca{.mascoteEscolhida = std::string("d2")}));
  esperarEnvio();
  EXPECT_EQ(e.mascoteEscolhida, "d2");
  EXPECT_EQ(pendentes(), J::parse(R"({"escolhida":"d2"})"));
  EXPECT_EQ(nuvem.preferencias()["escolhida"], "d1");

  base::rodar(e.carregar());
  EXPECT_EQ(nuvem.preferencias()["escolhida"], "d2");
  EXPECT_EQ(pendentes(), J::object());
  EXPECT_EQ(e.mascoteEscolhida, "d2");
}

TEST_F(PreferenciasDasDazudirs, TheEyesAreThisComputersAndNothingIsSentForThem) {
  base::rodar(e.carregar());
  const int antes = avisos;
  base::rodar(e.preferencias(Mudanca{.seguirMouse = false}));
  EXPECT_FALSE(e.seguirMouse);
  EXPECT_GT(avisos, antes);
  EXPECT_EQ(cache()["seguir_mouse"], false);
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(patches(), 0);
  EXPECT_EQ(pendentes(), J::object());
}

TEST_F(PreferenciasDasDazudirs, SignedOutAChangeShowsButIsNeitherPendingNorSent) {
  conta.clear();
  base::rodar(e.preferencias(Mudanca{.mostrarNaLista = false, .modoMascote = std::string("desligado")}));
  EXPECT_FALSE(e.mostrarNaLista);
  EXPECT_EQ(e.modoMascote, "desligado");
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(pendentes(), J::object());
  EXPECT_TRUE(guardado.empty());
  EXPECT_EQ(patches(), 0);
}

} // namespace
} // namespace teste_motor

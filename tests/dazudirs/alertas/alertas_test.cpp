#include <gtest/gtest.h>
#include <glib.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "dazudirs/alertas.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::AlertaDaDazudir;
using zerezi::AlertasDaDazudir;
using zerezi::OpcoesDosAlertas;
using zerezi::TipoDeAlertaDaDazudir;
using Relogio = std::chrono::system_clock;

const Relogio::time_point kAgora = Relogio::time_point(std::chrono::milliseconds(1773151200123));

TEST(AlertaDaDazudir, IdentidadeDaEvidenciaDaCompanheiraEDaConta) {
  AlertaDaDazudir a{.conta = "conta-1", .dazudirId = "dz-1", .evidencia = "atividade:x", .texto = "t"};
  EXPECT_EQ(a.id(), "d7ae60b1e936445479f256b05c5b47c431a3c927081d302f7febb522ffb13008");
  EXPECT_EQ(a.mensagemId(), "dazudir-alerta-" + a.id());
  AlertaDaDazudir b = a;
  b.texto = "outro texto";
  b.quando = kAgora;
  EXPECT_EQ(b.id(), a.id()) << "text and time are not part of the identity";
  // The separators keep the fields apart.
  AlertaDaDazudir c{.conta = "conta-1d", .dazudirId = "z-1", .evidencia = "atividade:x"};
  EXPECT_NE(c.id(), a.id());
  EXPECT_EQ(zerezi::chaveDosAlertasDaDazudir("conta-1", "dz-1"),
            "dazudirs-alertas-v1:0ab88f5b9acd1f4703104d92f0f9c77756f85841489b25aabf9db90307aaacbd");
}

TEST(OpcoesDosAlertas, IntervaloEntreCincoMinutosEUmDia) {
  const std::pair<int, int> casos[] = {{0, 5}, {-3, 5}, {5, 5}, {30, 30}, {1440, 1440}, {2000, 1440}};
  for (auto [minutos, esperado] : casos)
    EXPECT_EQ((OpcoesDosAlertas{.ativos = true, .minutos = minutos}.intervalo().count()), esperado) << minutos;
}

TEST(TextoDoBalao, UmaFrasePorIdiomaETipo) {
  using T = TipoDeAlertaDaDazudir;
  EXPECT_EQ(zerezi::textoDoBalaoDaDazudir(T::recomendacao, "pt"), "Não recomendo fazer isso");
  EXPECT_EQ(zerezi::textoDoBalaoDaDazudir(T::lembrete, "es"), "Quizá olvidaste esto");
  EXPECT_EQ(zerezi::textoDoBalaoDaDazudir(T::atencao, "ja"), "確認してみましょう");
  EXPECT_EQ(zerezi::textoDoBalaoDaDazudir(T::lembrete, "en"), "You may have missed this");
  EXPECT_EQ(zerezi::textoDoBalaoDaDazudir(T::atencao, "fr"), "Take a look at this");
}

// The store over a real settings file and a moved clock.
struct Alertas : ::testing::Test {
  void SetUp() override {
    pasta = g_dir_make_tmp("alertas-XXXXXX", nullptr);
    prefs = std::make_unique<zerezi::ArmazemDePreferencias>(pasta + "/settings.json");
    agora = kAgora;
    usarArmazem(prefs.get());
    ouvinte = loja().adicionarOuvinte([this] { ++avisos; });
  }
  void TearDown() override {
    loja().removerOuvinte(ouvinte);
    loja().limparVisiveis();
    loja().usar({});
    base::rodar(prefs->persistido());
    g_autofree gchar* cmd = g_strdup_printf("rm -rf '%s'", pasta.c_str());
    (void)system(cmd);
  }
  void usarArmazem(zerezi::ArmazemDePreferencias* p) {
    loja().usar({
        .preferencias = [p]() -> base::Tarefa<zerezi::ArmazemDePreferencias*> { co_return p; },
        .agora = [this] { return agora; },
    });
  }
  static AlertasDaDazudir& loja() { return AlertasDaDazudir::instance(); }

  AlertaDaDazudir alerta(const std::string& evidencia, Relogio::duration idade = 1min) {
    return {.conta = "c1", .dazudirId = "dz", .evidencia = evidencia, .texto = "Veja isto", .quando = agora - idade};
  }
  bool oferecer(const AlertaDaDazudir& a) {
    return base::rodar(loja().oferecer(a, [this] { return conta; }, [this] { return opcoes; }));
  }
  std::string visivel() {
    auto a = loja().atual("c1", "dz");
    return a ? a->evidencia : "";
  }
  nlohmann::ordered_json historico() {
    return nlohmann::ordered_json::parse(prefs->texto(zerezi::chaveDosAlertasDaDazudir("c1", "dz")).value_or("null"));
  }

  std::string pasta;
  std::unique_ptr<zerezi::ArmazemDePreferencias> prefs;
  Relogio::time_point agora;
  std::string conta = "c1";
  OpcoesDosAlertas opcoes{.ativos = true, .minutos = 30};
  base::Ouvivel::Id ouvinte = 0;
  int avisos = 0;
};

TEST_F(Alertas, OPrimeiroApareceEOsSeguintesEsperamOIntervalo) {
  EXPECT_TRUE(oferecer(alerta("a")));
  EXPECT_EQ(visivel(), "a");
  EXPECT_EQ(avisos, 1);
  agora += 1min;
  EXPECT_FALSE(oferecer(alerta("b")));
  EXPECT_EQ(visivel(), "a");
  agora += 29min - 1ms;
  EXPECT_FALSE(oferecer(alerta("b")));
  agora += 1ms;
  EXPECT_TRUE(oferecer(alerta("b"))) << "a refused alert leaves no trace";
  EXPECT_EQ(visivel(), "b");

  const auto h = historico();
  EXPECT_EQ(h.begin().key(), "ultimo") << h.dump();
  EXPECT_EQ(h["ultimo"], std::chrono::floor<std::chrono::milliseconds>(agora.time_since_epoch()).count());
  EXPECT_EQ(h["antes"], 0);
  EXPECT_EQ(h["vistos"].size(), 2u);
}

TEST_F(Alertas, UmAlertaVistoNaoVoltaNemDepoisDeDispensado) {
  const auto a = alerta("a");
  ASSERT_TRUE(oferecer(a));
  loja().dispensar(a);
  EXPECT_EQ(visivel(), "");
  agora += 2h;
  EXPECT_FALSE(oferecer(alerta("a", 2h + 1min)));
  // Nor after a restart: the history is on disk.
  base::rodar(prefs->persistido());
  auto reaberto = base::rodar(zerezi::ArmazemDePreferencias::abrir(pasta + "/settings.json"));
  usarArmazem(reaberto.get());
  EXPECT_FALSE(oferecer(alerta("a", 2h + 1min)));
  EXPECT_TRUE(oferecer(alerta("c")));
  usarArmazem(prefs.get());
}

TEST_F(Alertas, RecusaOQueNaoServe) {
  struct Caso {
    const char* oque;
    AlertaDaDazudir a;
    std::string conta = "c1";
    bool ativos = true;
  };
  auto com = [&](auto mudar) {
    auto a = alerta("x");
    mudar(a);
    return a;
  };
  const Caso casos[] = {
      {"texto vazio", com([](auto& a) { a.texto = ""; })},
      {"so espacos", com([](auto& a) { a.texto = " \n\t "; })},
      {"sem conta", com([](auto& a) { a.conta = ""; }), ""},
      {"outra conta agora", alerta("x"), "c2"},
      {"baloes desligados", alerta("x"), "c1", false},
      {"do futuro", com([&](auto& a) { a.quando = agora + 1ms; })},
      {"mais de 48 h", com([&](auto& a) { a.quando = agora - 48h - 1ms; })},
  };
  for (const auto& c : casos) {
    conta = c.conta;
    opcoes.ativos = c.ativos;
    EXPECT_FALSE(oferecer(c.a)) << c.oque;
  }
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(prefs->contem(zerezi::chaveDosAlertasDaDazudir("c1", "dz"))) << "refusals write nothing";
  conta = "c1";
  opcoes.ativos = true;
  EXPECT_TRUE(oferecer(alerta("x", 48h))) << "exactly 48 hours old is still accepted";
}

TEST_F(Alertas, AHistoriaGuardaNoMaximo512EORestoViraAntes) {
  nlohmann::ordered_json vistos = nlohmann::ordered_json::object();
  const std::int64_t base = std::chrono::floor<std::chrono::milliseconds>((kAgora - 10h).time_since_epoch()).count();
  // Two entries share the oldest time: the first entered goes first.
  vistos["primeiro"] = base + 5;
  for (int i = 1; i < 511; ++i) vistos["v" + std::to_string(i)] = base + 10 + i;
  vistos["segundo"] = base + 5;
  ASSERT_EQ(vistos.size(), 512u);
  nlohmann::ordered_json h{{"ultimo", base}, {"antes", base}, {"vistos", vistos}};
  base::rodar(prefs->gravar(zerezi::chaveDosAlertasDaDazudir("c1", "dz"), h.dump()));

  ASSERT_TRUE(oferecer(alerta("novo")));
  auto depois = historico();
  EXPECT_EQ(depois["vistos"].size(), 512u);
  EXPECT_FALSE(depois["vistos"].contains("primeiro"));
  EXPECT_TRUE(depois["vistos"].contains("segundo"));
  EXPECT_EQ(depois["antes"], base + 5);

  // At or before "antes" counts as seen.
  agora += 1h;
  auto velho = alerta("nunca-visto");
  velho.quando = Relogio::time_point(std::chrono::milliseconds(base + 5));
  EXPECT_FALSE(oferecer(velho));
  velho.quando += 1ms;
  EXPECT_TRUE(oferecer(velho));
}

TEST_F(Alertas, HistoriaEstragadaFalhaAOfertaENaoTravaAFila) {
  const std::string chave = zerezi::chaveDosAlertasDaDazudir("c1", "dz");
  const char* estragadas[] = {"[1,2]", R"({"vistos": []})", R"({"vistos": {"a": "x"}})", R"({"ultimo": "ontem"})",
                              R"({"antes": true})", "não é json"};
  for (const char* texto : estragadas) {
    base::rodar(prefs->gravar(chave, std::string(texto)));
    EXPECT_ANY_THROW(oferecer(alerta("a"))) << texto;
  }
  EXPECT_EQ(visivel(), "");
  base::rodar(prefs->remover(chave));
  EXPECT_TRUE(oferecer(alerta("a")));
}

TEST_F(Alertas, GravacaoQueFalhaRecusa) {
  zerezi::ArmazemDePreferencias semDisco("/proc/zerezi-sem-pasta/settings.json");
  usarArmazem(&semDisco);
  EXPECT_FALSE(oferecer(alerta("a")));
  EXPECT_EQ(visivel(), "");
  EXPECT_EQ(avisos, 0);
  usarArmazem(prefs.get());
}

TEST_F(Alertas, DesligarOsBaloesDuranteAEsperaParaAOferta) {
  base::Sinal aberto;
  loja().usar({
      .preferencias = [&]() -> base::Tarefa<zerezi::ArmazemDePreferencias*> {
        co_await aberto.esperar();
        co_return prefs.get();
      },
      .agora = [this] { return agora; },
  });
  struct Desligar {
    OpcoesDosAlertas* opcoes;
    base::Sinal* aberto;
  } d{&opcoes, &aberto};
  // Runs once the offer waits on the store.
  g_idle_add(
      +[](gpointer p) -> gboolean {
        auto* d = static_cast<Desligar*>(p);
        d->opcoes->ativos = false;
        d->aberto->disparar();
        return G_SOURCE_REMOVE;
      },
      &d);
  auto corrida = [&]() -> base::Tarefa<bool> {
    auto t = loja().oferecer(alerta("a"), [this] { return conta; }, [this] { return opcoes; });
    co_return co_await std::move(t);
  };
  EXPECT_FALSE(base::rodar(corrida()));
  EXPECT_EQ(visivel(), "");
}

TEST_F(Alertas, OfertasCorremUmaDepoisDaOutra) {
  // Two offers at once for one history: the second reads what the first
  // wrote, so only one becomes visible within the interval.
  auto a = loja().oferecer(alerta("a"), [this] { return conta; }, [this] { return opcoes; });
  auto b = loja().oferecer(alerta("b"), [this] { return conta; }, [this] { return opcoes; });
  bool ra = false, rb = true;
  auto ambas = [&]() -> base::Tarefa<void> {
    base::EscopoDeTarefas escopo;
    base::Sinal fimA;
    auto pa = [&]() -> base::Tarefa<void> {
      ra = co_await std::move(a);
      fimA.disparar();
    };
    escopo.disparar(pa(), "a");
    rb = co_await std::move(b);
    co_await fimA.esperar();
  };
  base::rodar(ambas());
  EXPECT_TRUE(ra);
  EXPECT_FALSE(rb);
  EXPECT_EQ(visivel(), "a");
}

TEST_F(Alertas, ConferirDispensarELimpar) {
  const auto a = alerta("a");
  ASSERT_TRUE(oferecer(a));
  loja().conferirVisivel("c1", "dz", {alerta("outro"), a});
  EXPECT_EQ(visivel(), "a");
  loja().dispensar(alerta("outro"));
  EXPECT_EQ(visivel(), "a") << "a stale dismissal leaves the visible alert";
  agora = a.quando + 48h;
  loja().conferirVisivel("c1", "dz", {a});
  EXPECT_EQ(visivel(), "a");
  agora += 1ms;
  loja().conferirVisivel("c1", "dz", {a});
  EXPECT_EQ(visivel(), "") << "more than 48 hours old";

  agora = kAgora + 1h;
  ASSERT_TRUE(oferecer(alerta("b")));
  loja().conferirVisivel("c1", "dz", {});
  EXPECT_EQ(visivel(), "") << "no longer a candidate";

  agora += 1h;
  ASSERT_TRUE(oferecer(alerta("c")));
  const int antes = avisos;
  loja().limparVisiveis();
  loja().limparVisiveis();
  EXPECT_EQ(visivel(), "");
  EXPECT_EQ(avisos, antes + 1) << "cleared once, nothing when already empty";
}

} // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/registros.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::HumorDaDazudir;
using zerezi::SinaisDoHumor;
using zerezi::TipoEventoZerezi;
using zerezi::VigiaDoHumor;
using H = HumorDaDazudir;
using Relogio = VigiaDoHumor::Relogio;

// 2026-03-10 14:00:00 UTC: an afternoon.
const Relogio::time_point kTarde = Relogio::from_time_t(1773151200);

std::string nome(H h) { return zerezi::nomeDoHumor(h); }

TEST(NomesDosHumores, VoltamDoNomeAoHumorNaOrdemDeclarada) {
  EXPECT_EQ(nome(H::neutro), "neutro");
  EXPECT_EQ(nome(H::bocejando), "bocejando");
  EXPECT_EQ(static_cast<int>(H::bocejando), 22);
  for (int i = 0; i <= 22; ++i) EXPECT_EQ(zerezi::humorPorNome(nome(static_cast<H>(i))), static_cast<H>(i));
  EXPECT_EQ(zerezi::humorPorNome("Feliz"), std::nullopt);
}

// Each row turns on what the rule needs and everything of lower rank, so a
// rule checked too late picks the lower mood.
TEST(EscolhaDoHumor, APrimeiraRegraQueValeGanha) {
  SinaisDoHumor tudo;
  tudo.pedindo = tudo.reacaoAtiva = tudo.gerando = tudo.rotina = tudo.usuarioEscrevendo = true;
  tudo.ferramentasEmCurso = 2;
  tudo.reacao = H::preocupado;
  struct Caso {
    const char* oque;
    SinaisDoHumor s;
    H esperado;
  };
  auto com = [&](auto mudar) {
    SinaisDoHumor s;
    mudar(s);
    return s;
  };
  const Caso casos[] = {
      {"pausada vence tudo", com([&](auto& s) { s = tudo, s.pausada = true; }), H::descansando},
      {"pedindo", tudo, H::alerta},
      {"falha recente vence ferramentas",
       com([&](auto& s) { s = tudo, s.pedindo = false; }), H::preocupado},
      {"ferramentas", com([&](auto& s) { s = tudo, s.pedindo = false, s.reacao = H::comemorando; }),
       H::concentrado},
      {"gerando sem texto", com([](auto& s) { s.gerando = s.rotina = s.usuarioEscrevendo = true; }), H::pensando},
      {"texto chegando", com([](auto& s) { s.gerando = s.digitando = s.rotina = true; }), H::feliz},
      {"texto chegando depois de tristeza", com([](auto& s) { s.digitando = s.acolher = true; }), H::acolhedor},
      {"rotina", com([](auto& s) { s.rotina = s.usuarioEscrevendo = s.reacaoAtiva = true; }), H::relogio},
      {"pessoa escrevendo", com([](auto& s) { s.usuarioEscrevendo = s.reacaoAtiva = true, s.reacao = H::rindo; }),
       H::curioso},
      {"reacao", com([](auto& s) { s.reacaoAtiva = true, s.reacao = H::rindo; }), H::rindo},
      {"reacao vencida", com([](auto& s) { s.reacao = H::rindo; }), H::neutro},
      {"ativa de dia", com([](auto& s) { s.desdeAtividade = 299s, s.hora = 6; }), H::neutro},
      {"ativa as 23h", com([](auto& s) { s.desdeAtividade = 10s, s.hora = 23; }), H::bocejando},
      {"ativa as 5h", com([](auto& s) { s.hora = 5; }), H::bocejando},
      {"300 s parada", com([](auto& s) { s.desdeAtividade = 300s; }), H::dormindo},
  };
  for (const auto& c : casos) EXPECT_EQ(nome(zerezi::escolherHumor(c.s)), nome(c.esperado)) << c.oque;
}

TEST(MensagemDoUsuario, CadaPadraoDaSuaReacao) {
  struct Caso {
    const char* texto;
    H humor;
    bool triste;
  };
  const Caso casos[] = {
      {"obrigado!", H::feliz, false},
      {"Valeu mesmo", H::feliz, false},
      {"kkkk", H::rindo, false},
      {"hahaha", H::rindo, false},
      {"kk", H::curioso, false},
      {"Estou triste hoje", H::acolhedor, true},
      {"TÁ FODA HOJE", H::acolhedor, true},
      {"que dia difícil", H::acolhedor, true},
      {"estou triste kkkk", H::acolhedor, true},
      {"valeu kkk", H::rindo, false},
      {"WOW", H::surpreso, false},
      {"uauuu", H::curioso, false},
      {"ありがとう", H::feliz, false},
      {"泣きそう", H::acolhedor, true},
      {"abra o arquivo", H::curioso, false},
  };
  for (const auto& c : casos) {
    const auto r = zerezi::classificarMensagemDoUsuario(c.texto);
    EXPECT_EQ(nome(r.humor), nome(c.humor)) << c.texto;
    EXPECT_EQ(r.triste, c.triste) << c.texto;
  }
}

// A watcher over a moved clock and a small application: an open
// conversation, its newest user message and its turn.
struct Vigia : ::testing::Test {
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void SetUp() override {
    agora = kTarde;
    dazudir.id = std::string("dz-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dazudir.conversaId = "dazudir-" + dazudir.id;
    VigiaDoHumor::usar({
        .conversaAberta = [this] { return aberta; },
        .ultimaMensagemDoUsuario = [this](const std::string&) { return ultima; },
        .conversaGerando = [this](const std::string& c) { return gerando && c == dazudir.conversaId; },
        .emStreaming = [this](const std::string&) { return streaming; },
        .estadoDoApp = [this]() -> base::Ouvivel* { return &appOuvintes; },
        .porId = [this](const std::string&) -> std::optional<zerezi::Dazudir> { return dazudir; },
        .conversaDe = [this](const std::string&) { return dazudir.conversaId; },
        .agora = [this] { return agora; },
    });
  }
  void TearDown() override {
    if (ouvinte) vigia().removerOuvinte(ouvinte);
    VigiaDoHumor::soltar(dazudir.id);
    VigiaDoHumor::usar({});
  }
  VigiaDoHumor& vigia() { return VigiaDoHumor::compartilhado(dazudir); }
  void ouvir() {
    ouvinte = vigia().adicionarOuvinte([this] { ++avisos; });
  }
  std::string humor() { return nome(vigia().humor()); }
  // The person's newest message in the conversation, as the application tells it.
  void mensagemDaPessoa(std::string id, std::string texto, Relogio::time_point quando) {
    ultima = VigiaDoHumor::MensagemDoUsuario{std::move(id), std::move(texto), quando};
    appOuvintes.notifyListeners();
  }
  // The mood once the clock moved on by `d` and the watcher looked again.
  std::string humorApos(Relogio::duration d) {
    agora += d;
    vigia().atualizar();
    return humor();
  }
  void emitir(TipoEventoZerezi tipo, const std::string& conversa = "") {
    zerezi::EventoZerezi e(tipo, conversa.empty() ? dazudir.conversaId : conversa, nlohmann::ordered_json::object(),
                           "");
    base::rodar(zerezi::EventosZerezi::instance().emitir(e));
  }
  // Past the greeting wave.
  void depoisDoAceno() {
    agora += 3s;
    vigia().atualizar();
  }

  zerezi::Dazudir dazudir;
  Relogio::time_point agora;
  base::Ouvivel appOuvintes;
  std::string aberta;
  std::optional<VigiaDoHumor::MensagemDoUsuario> ultima;
  bool gerando = false, streaming = false;
  base::Ouvivel::Id ouvinte = 0;
  int avisos = 0;
};

TEST_F(Vigia, CompartilhadoPorCompanheiraEAdormecidoSemOuvintes) {
  auto& a = vigia();
  EXPECT_EQ(&a, &VigiaDoHumor::compartilhado(dazudir));
  EXPECT_FALSE(a.acordado());
  EXPECT_EQ(appOuvintes.quantidadeDeOuvintes(), 0u);
  ouvir();
  EXPECT_TRUE(a.acordado());
  EXPECT_EQ(appOuvintes.quantidadeDeOuvintes(), 1u);
  EXPECT_TRUE(a.proximaRevisao().has_value());
  EXPECT_EQ(humor(), "acenando");
  a.removerOuvinte(ouvinte);
  ouvinte = 0;
  EXPECT_FALSE(a.acordado());
  EXPECT_EQ(appOuvintes.quantidadeDeOuvintes(), 0u);
  EXPECT_FALSE(a.proximaRevisao().has_value());

  // A deleted companion's watcher goes; the next one waves again.
  agora += 10s;
  VigiaDoHumor::soltar(dazudir.id);
  EXPECT_EQ(humor(), "acenando");
  vigia().atualizar();
  EXPECT_EQ(humor(), "acenando");
  EXPECT_EQ(humorApos(2s), "neutro");
}

TEST_F(Vigia, EventosDoTurnoDaConversaMudamOHumor) {
  ouvir();
  depoisDoAceno();
  emitir(TipoEventoZerezi::promptEnviado);
  EXPECT_EQ(humor(), "pensando");
  emitir(TipoEventoZerezi::antesFerramenta);
  EXPECT_EQ(humor(), "concentrado");
  emitir(TipoEventoZerezi::falhaFerramenta);
  EXPECT_EQ(humor(), "preocupado") << "still generating, yet the failure shows";
  EXPECT_EQ(humorApos(6s), "pensando");
  // More ends than starts: the count stays at 0, so one start concentrates
  // and one end releases it.
  emitir(TipoEventoZerezi::depoisFerramenta);
  emitir(TipoEventoZerezi::depoisFerramenta);
  emitir(TipoEventoZerezi::antesFerramenta);
  EXPECT_EQ(humor(), "concentrado");
  emitir(TipoEventoZerezi::depoisFerramenta);
  EXPECT_EQ(humor(), "pensando");
  emitir(TipoEventoZerezi::tarefaConcluida);
  EXPECT_EQ(humor(), "comemorando");
  EXPECT_EQ(humorApos(4s), "neutro");
}

TEST_F(Vigia, EventosDeOutraConversaNaoContam) {
  ouvir();
  depoisDoAceno();
  const int antes = avisos;
  emitir(TipoEventoZerezi::promptEnviado, "outra");
  emitir(TipoEventoZerezi::tarefaFalhou, "outra");
  EXPECT_EQ(humor(), "neutro");
  EXPECT_EQ(avisos, antes);
}

TEST_F(Vigia, PausadaDescansaComoQuerQueEsteja) {
  dazudir.estado = "pausada";
  ouvir();
  EXPECT_EQ(humor(), "descansando");
  emitir(TipoEventoZerezi::promptEnviado);
  vigia().reagir(H::rindo);
  vigia().atualizar({.pedindo = true});
  EXPECT_EQ(humor(), "descansando");
  vigia().atualizar({.pausada = false});
  EXPECT_EQ(humor(), "alerta");
}

TEST_F(Vigia, MensagemTristeAcolheOTextoQueVem) {
  aberta = dazudir.conversaId;
  ouvir();
  depoisDoAceno();
  mensagemDaPessoa("m1", "estou triste", agora - 10s);
  EXPECT_EQ(humor(), "acolhedor");
  EXPECT_EQ(humorApos(14s), "acolhedor") << "a sad message holds for 15 s";
  agora += 2s;
  gerando = true;
  appOuvintes.notifyListeners();
  EXPECT_EQ(humor(), "pensando");
  streaming = true;
  appOuvintes.notifyListeners();
  EXPECT_EQ(humor(), "acolhedor") << "the answer to a sad message is warm, not merry";

  // The next message that is not sad clears it.
  gerando = streaming = false;
  agora += 10s;
  mensagemDaPessoa("m2", "obrigado!", agora);
  EXPECT_EQ(humor(), "feliz");
  agora += 4s;
  gerando = streaming = true;
  appOuvintes.notifyListeners();
  EXPECT_EQ(humor(), "feliz");
}

TEST_F(Vigia, SoAMensagemNovaERecenteReage) {
  aberta = dazudir.conversaId;
  ouvir();
  depoisDoAceno();
  mensagemDaPessoa("velha", "kkkk", agora - 181s);
  EXPECT_EQ(humor(), "neutro") << "an old message is only marked as seen";
  mensagemDaPessoa("m1", "kkkk", agora - 1s);
  EXPECT_EQ(humor(), "rindo");
  agora += 3s;
  appOuvintes.notifyListeners();
  EXPECT_EQ(humor(), "neutro") << "the same newest message is examined once";

  // A message of a conversation that is not open here is not read.
  aberta = "outra";
  mensagemDaPessoa("m2", "wow", agora);
  EXPECT_EQ(humor(), "neutro");
}

TEST_F(Vigia, CarinhosSeguemOCiclo) {
  ouvir();
  std::string vistos;
  for (int i = 0; i < 4; ++i) {
    vigia().carinho();
    vistos += humor() + " ";
  }
  EXPECT_EQ(vistos, "timido piscando rindo timido ");
}

TEST_F(Vigia, ODigitarDaPessoaAcordaEOuvirNaoRepeteAviso) {
  ouvir();
  depoisDoAceno();
  EXPECT_EQ(humorApos(301s), "dormindo");
  const int antes = avisos;
  vigia().usuarioDigitando(true);
  EXPECT_EQ(humor(), "curioso");
  vigia().usuarioDigitando(true);
  EXPECT_EQ(avisos, antes + 1) << "listeners hear only a change of mood";
  vigia().usuarioDigitando(false);
  EXPECT_EQ(humor(), "neutro");
}

// The one timer aims at the earliest moment the mood can change by itself.
TEST_F(Vigia, ProximaRevisaoNoMomentoMaisCedo) {
  struct Caso {
    const char* oque;
    std::time_t hora; // UTC seconds
    std::time_t esperado;
  };
  const std::time_t dia = 1773100800; // 2026-03-10 00:00 UTC
  const Caso casos[] = {
      {"de dia, 300 s depois da atividade", dia + 14 * 3600, dia + 14 * 3600 + 300},
      {"a noite chega antes do sono", dia + 22 * 3600 + 59 * 60, dia + 23 * 3600},
      {"depois das 23h, as 6h do dia seguinte", dia + 23 * 3600 + 58 * 60, dia + 23 * 3600 + 63 * 60},
      {"madrugada: as 6h", dia + 5 * 3600 + 59 * 60, dia + 6 * 3600},
  };
  ouvir();
  for (const auto& c : casos) {
    agora = Relogio::from_time_t(c.hora);
    vigia().usuarioDigitando(false);
    vigia().reagir(H::rindo, 1s); // sets the activity time to now
    agora += 1s;
    vigia().atualizar();
    EXPECT_EQ(vigia().proximaRevisao(), Relogio::from_time_t(c.esperado)) << c.oque;
  }
  // Quiet past midnight: no activity threshold left, the next is 06:00.
  agora = Relogio::from_time_t(dia + 23 * 3600 + 30 * 60 + 400);
  vigia().atualizar();
  EXPECT_EQ(vigia().proximaRevisao(), Relogio::from_time_t(dia + 24 * 3600 + 6 * 3600));
}

TEST_F(Vigia, DormeSemEventoQuandoOTimerVence) {
  // The clock runs with the real one from a fixed afternoon (at night the
  // watcher yawns instead), 300 s minus a moment past the last activity.
  const auto inicio = Relogio::now();
  VigiaDoHumor::usar({
      .conversaDe = [this](const std::string&) { return dazudir.conversaId; },
      .agora = [this, inicio] { return agora + (Relogio::now() - inicio); },
  });
  ouvir();
  agora += 300s - 150ms;
  vigia().atualizar(); // reschedules from the moved clock
  EXPECT_EQ(humor(), "neutro");
  EXPECT_TRUE(teste::esperarAte([&] { return humor() == "dormindo"; }, 3s)) << humor();
}

} // namespace

namespace {

TEST_F(Vigia, OCompositorDaConversaDaCompanheiraAvisaQueAPessoaEscreve) {
  auto& motor = zerezi::DazudirsEstado::instance();
  motor.usar({.contaAtual = [] { return std::string("c1"); }});
  motor.dazudirs = {dazudir};
  motor.conversas[dazudir.id] = dazudir.conversaId;
  ouvir();
  depoisDoAceno();
  struct Caso {
    std::string conversa;
    const char* texto;
    const char* humor;
  };
  const Caso casos[] = {
      {dazudir.conversaId, "  oi", "curioso"},
      {dazudir.conversaId, " \n ", "neutro"},
      {"outra-conversa", "oi", "neutro"},
      {"", "oi", "neutro"},
  };
  for (const auto& c : casos) {
    VigiaDoHumor::textoNoCompositor(c.conversa, c.texto);
    EXPECT_EQ(humor(), c.humor) << c.conversa << " [" << c.texto << "]";
  }
  motor.dazudirs.clear();
  motor.conversas.clear();
  motor.usar({});
}

} // namespace

namespace {

// A companion deleted while its mascot is on screen: the view removes its
// listener afterwards, from a watcher that must still be there.
TEST_F(Vigia, SoltoComOuvintesDormeEEsperaOUltimoSair) {
  ouvir();
  VigiaDoHumor* velho = &vigia();
  VigiaDoHumor::soltar(dazudir.id);
  EXPECT_FALSE(velho->acordado());
  EXPECT_FALSE(velho->proximaRevisao().has_value());
  EXPECT_EQ(appOuvintes.quantidadeDeOuvintes(), 0u) << "a released watcher listens to nothing";
  EXPECT_NE(&vigia(), velho) << "the next request makes a new watcher";
  const auto outro = velho->adicionarOuvinte([] {});
  EXPECT_FALSE(velho->acordado()) << "and the old one never wakes again";
  velho->removerOuvinte(outro);
  velho->removerOuvinte(ouvinte);
  ouvinte = 0;
  teste::esvaziar();
}

} // namespace

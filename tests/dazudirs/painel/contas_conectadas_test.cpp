// Which Google services the account connected, read from the fake account
// service; anything short of a clear answer reads as not connected.
#include "dazudirs/contas_conectadas.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dazudirs/segundo_plano.hpp"
#include "tests/fakes/google_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using zerezi::ContasConectadas;

constexpr const char* kGmail = "https://www.googleapis.com/auth/gmail.modify";
constexpr const char* kCorreio = "https://mail.google.com/";
constexpr const char* kAgendaLeitura = "https://www.googleapis.com/auth/calendar.readonly";
constexpr const char* kEventos = "https://www.googleapis.com/auth/calendar.events";
constexpr const char* kDrivePorArquivo = "https://www.googleapis.com/auth/drive.file";
constexpr const char* kDriveLeitura = "https://www.googleapis.com/auth/drive.readonly";

TEST(ContasConectadas, OsEscoposDecidemCadaServico) {
  struct Caso {
    nlohmann::json resposta;
    ContasConectadas esperado;
  };
  const Caso casos[] = {
      {{{"conectado", true}, {"escopos", kAgendaLeitura}}, {.agenda = true}},
      {{{"conectado", true}, {"escopos", std::string(kDrivePorArquivo) + "  \n" + kCorreio}},
       {.gmail = true, .drive = true}},
      {{{"conectado", true}, {"escopos", std::string(kGmail) + " " + kEventos + " " + kDriveLeitura}},
       {.gmail = true, .agenda = true, .drive = true}},
      // Read-only mail, a prefix of a scope, another case: not what is asked for.
      {{{"conectado", true},
        {"escopos", "https://www.googleapis.com/auth/gmail.readonly https://www.googleapis.com/auth/drive.fil "
                    "HTTPS://WWW.GOOGLEAPIS.COM/AUTH/CALENDAR"}},
       {}},
      {{{"conectado", false}, {"escopos", kGmail}}, {}},
      {{{"conectado", "true"}, {"escopos", kGmail}}, {}},
      {{{"escopos", kGmail}}, {}},
      {{{"conectado", true}}, {}},
      {{{"conectado", true}, {"escopos", nullptr}}, {}},
  };
  for (const auto& c : casos) EXPECT_EQ(ContasConectadas::daResposta(c.resposta), c.esperado) << c.resposta.dump();
}

class ContasNaContaTest : public ::testing::Test {
public:
  ContasConectadas::Acesso acesso() {
    return {.contaAtual = [this] { return conta; },
            .enderecoDoServico = [this] { return endereco; },
            .chaveDoServico = [this]() -> base::Tarefa<std::string> { co_return chave; }};
  }
  ContasConectadas carregar() { return base::rodar(ContasConectadas::carregar(acesso())); }

  fakes::ServicoDeConta servico;
  fakes::GoogleNaConta google{servico};
  std::string conta = "ana";
  std::optional<std::string> endereco = servico.endereco();
  std::string chave = "chave-1";
};

TEST_F(ContasNaContaTest, LeOsServicosDaContaComAChaveDela) {
  google.conectar({kDrivePorArquivo, kCorreio});
  EXPECT_EQ(carregar(), (ContasConectadas{.gmail = true, .drive = true}));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].caminho, "/zu/google");
  EXPECT_EQ(servico.pedidos()[0].cabecalho("authorization").value_or(""), "Bearer chave-1");
}

TEST_F(ContasNaContaTest, SemRespostaClaraNadaEstaConectado) {
  google.conectar({kGmail, kEventos, kDriveLeitura});
  struct Caso {
    const char* nome;
    std::function<void(ContasNaContaTest&)> preparar;
    int pedidos;
  };
  const Caso casos[] = {
      {"ninguém entrou", [](auto& t) { t.conta.clear(); }, 0},
      {"sem serviço da conta", [](auto& t) { t.endereco.reset(); }, 0},
      {"sem chave", [](auto& t) { t.chave.clear(); }, 0},
      {"o serviço falha", [](auto& t) { t.google.falhar(500); }, 1},
      {"o Google não está ligado", [](auto& t) { t.google.desconectar(); }, 1},
      {"saiu da conta enquanto esperava", [](auto& t) { t.google.aoConsultar([&t] { t.conta.clear(); }); }, 1},
      {"outra conta entrou enquanto esperava", [](auto& t) { t.google.aoConsultar([&t] { t.conta = "bia"; }); }, 1},
      {"serviço fora do ar", [](auto& t) { t.endereco = "http://127.0.0.1:1"; }, 0},
  };
  for (const auto& c : casos) {
    ContasNaContaTest& t = *this;
    t.conta = "ana";
    t.endereco = servico.endereco();
    t.chave = "chave-1";
    google.conectar({kGmail, kEventos, kDriveLeitura});
    google.aoConsultar({});
    servico.esquecerPedidos();
    c.preparar(t);
    EXPECT_EQ(carregar(), ContasConectadas{}) << c.nome;
    EXPECT_EQ(static_cast<int>(servico.pedidos().size()), c.pedidos) << c.nome;
  }
}

// ---- the background switches' state ----

TEST(EstadoDoSegundoPlano, UmaMudancaQueFalhaGuardaOValorEOutraAvisa) {
  auto& e = zerezi::EstadoDoSegundoPlano::instance();
  bool noSistema = false, naBandeja = true, falhar = false;
  e.usar({.lerInicioComSistema = [&]() -> base::Tarefa<bool> { co_return noSistema; },
          .definirInicioComSistema = [&](bool v) -> base::Tarefa<void> {
            if (falhar) throw std::runtime_error("autostart_home_missing");
            noSistema = v;
            co_return;
          },
          .fecharNaBandeja = [&] { return naBandeja; },
          .definirFecharNaBandeja = [&](bool v) -> base::Tarefa<void> {
            naBandeja = v;
            co_return;
          }});
  int avisos = 0;
  const auto id = e.adicionarOuvinte([&] { ++avisos; });
  noSistema = true;
  base::rodar(e.carregar());
  EXPECT_TRUE(e.iniciaComSistema());
  EXPECT_EQ(avisos, 1);
  base::rodar(e.carregar());
  EXPECT_EQ(avisos, 1) << "an unchanged state notifies nobody";

  falhar = true;
  EXPECT_THROW(base::rodar(e.definirInicioComSistema(false)), std::runtime_error);
  EXPECT_TRUE(e.iniciaComSistema());
  falhar = false;
  base::rodar(e.definirInicioComSistema(false));
  EXPECT_FALSE(e.iniciaComSistema());

  base::rodar(e.definirContinuaAoFechar(false));
  EXPECT_FALSE(naBandeja);
  EXPECT_FALSE(e.continuaAoFechar());
  e.removerOuvinte(id);
  e.usar({});
  EXPECT_TRUE(e.continuaAoFechar()) << "unset, the window keeps the app in the background";
}

} // namespace

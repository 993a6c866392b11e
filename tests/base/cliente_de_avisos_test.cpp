// The shared notification client against the fake server on a private bus.
#include "base/cliente_de_avisos.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"

namespace {

using namespace std::chrono_literals;
using base::ClienteDeAvisos;
using fakes::ServidorDeAvisos;

class ClienteDeAvisosTest : public ::testing::Test {
protected:
  void SetUp() override {
    barramento_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(barramento_);
    conexao_ = conectar();
  }
  void TearDown() override {
    servidor_.reset();
    g_object_unref(conexao_);
    g_test_dbus_down(barramento_);
    g_object_unref(barramento_);
  }

  GDBusConnection* conectar() {
    GError* erro = nullptr;
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(barramento_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &erro);
    EXPECT_NE(c, nullptr) << (erro ? erro->message : "");
    if (erro) g_error_free(erro);
    return c;
  }

  ServidorDeAvisos& iniciarServidor() {
    servidor_ = std::make_unique<ServidorDeAvisos>(g_test_dbus_get_bus_address(barramento_));
    return *servidor_;
  }

  // Notify and wait for its answer: the id, or the error's text.
  std::pair<std::optional<std::uint32_t>, std::string> notificar(const ClienteDeAvisos& c,
                                                                 const ClienteDeAvisos::Aviso& a) {
    bool chegou = false;
    std::pair<std::optional<std::uint32_t>, std::string> r;
    c.notificar(a, [&](std::optional<std::uint32_t> id, const GError* erro) {
      r = {id, erro ? erro->message : ""};
      chegou = true;
    });
    EXPECT_TRUE(teste::esperarAte([&] { return chegou; }));
    return r;
  }

  GTestDBus* barramento_ = nullptr;
  GDBusConnection* conexao_ = nullptr;
  std::unique_ptr<ServidorDeAvisos> servidor_;
};

TEST_F(ClienteDeAvisosTest, ANoticeGoesOutAsGivenAndItsIdComesBack) {
  EXPECT_EQ(ClienteDeAvisos::donoDoServico(conexao_), "") << "no server yet";
  auto& servidor = iniciarServidor();
  EXPECT_EQ(ClienteDeAvisos::donoDoServico(conexao_), servidor.nomeUnico());
  ClienteDeAvisos cliente(conexao_);
  auto info = cliente.informarAgora();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nome, "dunst");
  EXPECT_EQ(info->versao, "1.9.2");

  ClienteDeAvisos::Aviso simples{.aplicativo = "App", .substitui = 0, .icone = "ic", .titulo = "T <b>",
                                 .corpo = "a < b & c"};
  auto [id, erro] = notificar(cliente, simples);
  ASSERT_TRUE(id) << erro;
  ClienteDeAvisos::Aviso comFoto = simples;
  comFoto.substitui = *id;
  comFoto.imagem = "/a.png";
  comFoto.transitorio = true;
  auto segundo = notificar(cliente, comFoto);
  ASSERT_TRUE(segundo.first);

  auto avisos = servidor.avisos();
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].aplicativo, "App");
  EXPECT_EQ(avisos[0].icone, "ic");
  EXPECT_EQ(avisos[0].resumo, "T <b>") << "the summary is plain text";
  EXPECT_EQ(avisos[0].corpo, "a &lt; b &amp; c");
  EXPECT_EQ(avisos[0].acoes, (std::vector<std::string>{"default", ""}));
  EXPECT_TRUE(avisos[0].dicas.empty());
  EXPECT_EQ(avisos[0].expira, -1);
  EXPECT_EQ(avisos[0].id, *id);
  EXPECT_EQ(avisos[1].substitui, *id);
  EXPECT_EQ(avisos[1].dicas, (std::map<std::string, std::string>{{"image-path", "'/a.png'"}, {"transient", "true"}}));

  servidor.falhar("Notify");
  auto falha = notificar(cliente, simples);
  EXPECT_FALSE(falha.first);
  EXPECT_FALSE(falha.second.empty());
}

TEST_F(ClienteDeAvisosTest, SignalsComeFromTheChosenSenderOnlyAndStopWhenAsked) {
  auto& servidor = iniciarServidor();
  ClienteDeAvisos doServidor(conexao_, servidor.nomeUnico(), servidor.nomeUnico());
  ClienteDeAvisos deQualquer(conexao_);
  std::multiset<std::string> ouvidos;
  auto tocou = [&](const char* quem) {
    return [&ouvidos, quem](std::uint32_t n, const char* acao) {
      ouvidos.insert(std::string(quem) + " tocou " + std::to_string(n) + " " + acao);
    };
  };
  doServidor.ouvir(tocou("servidor"), [&](std::uint32_t n, std::uint32_t motivo) {
    ouvidos.insert("servidor sumiu " + std::to_string(n) + "/" + std::to_string(motivo));
  });
  deQualquer.ouvir(tocou("qualquer"), [](std::uint32_t, std::uint32_t) {});

  GDBusConnection* impostor = conectar();
  g_dbus_connection_emit_signal(impostor, nullptr, ClienteDeAvisos::kCaminho, ClienteDeAvisos::kInterface,
                                "ActionInvoked", g_variant_new("(us)", 5u, "default"), nullptr);
  g_dbus_connection_flush_sync(impostor, nullptr, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return !ouvidos.empty(); }));
  teste::girar(100ms);
  EXPECT_EQ(ouvidos, (std::multiset<std::string>{"qualquer tocou 5 default"}));

  ouvidos.clear();
  servidor.emitirAcao(7, "default");
  servidor.emitirFechada(7, 2);
  ASSERT_TRUE(teste::esperarAte([&] { return ouvidos.size() == 3; }));
  EXPECT_EQ(ouvidos, (std::multiset<std::string>{"qualquer tocou 7 default", "servidor sumiu 7/2",
                                                 "servidor tocou 7 default"}));

  ouvidos.clear();
  doServidor.pararDeOuvir();
  deQualquer.pararDeOuvir();
  servidor.emitirAcao(8, "default");
  teste::girar(150ms);
  EXPECT_TRUE(ouvidos.empty());
  g_object_unref(impostor);
}

TEST_F(ClienteDeAvisosTest, AnAnswerArrivesAfterItsClientIsGone) {
  auto& servidor = iniciarServidor();
  servidor.reter("CloseNotification");
  std::optional<bool> fechou;
  {
    ClienteDeAvisos cliente(conexao_);
    cliente.fechar(3, [&](const GError* erro) { fechou = erro == nullptr; });
    ASSERT_TRUE(teste::esperarAte([&] { return servidor.retidas() == 1; }));
  }
  servidor.liberar();
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_TRUE(*fechou);
  EXPECT_EQ(servidor.fechamentos(), (std::vector<std::uint32_t>{3}));
}

} // namespace

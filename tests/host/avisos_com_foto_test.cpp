#include "host/avisos_com_foto.hpp"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "motor/canal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"

namespace {

using namespace std::chrono_literals;
using fakes::ServidorDeAvisos;
using motor::Mapa;
using motor::Resposta;
using motor::Valor;
using teste::esperarAte;
using teste::girar;

constexpr const char* kCanal = "zerezi/avisos_com_foto";

// Read before any private bus is started, since starting one unsets DISPLAY.
const std::string kDisplay = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";

std::string marca(unsigned n) {
  gchar* s = g_strdup_printf("%08x-0000-4000-8000-%012x", n, n);
  std::string m = s;
  g_free(s);
  return m;
}

Mapa argumentos(std::int64_t id, const std::string& m) {
  return {{"id", id}, {"marca", m}, {"titulo", "Ana"}, {"texto", "Oi"},
          {"imagem", "/tmp/zerezi/ana.png"}, {"xml", "<aviso/>"}};
}

Valor abrir(std::int64_t id, const std::string& m) { return Mapa{{"id", id}, {"marca", m}}; }

class AvisosComFoto : public ::testing::Test {
protected:
  void SetUp() override {
    const char* sessao = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    sessaoAntes_ = sessao ? std::optional<std::string>(sessao) : std::nullopt;
    barramento_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    if (!pastaDeServicos_.empty()) g_test_dbus_add_service_dir(barramento_, pastaDeServicos_.c_str());
    g_test_dbus_up(barramento_);
    endereco_ = g_test_dbus_get_bus_address(barramento_);
    conexao_ = conectar();
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    app_ = app;
    canal_ = std::make_unique<motor::CanalDeMetodo>(app_, kCanal);
    canal_->definirTratador([this](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      if (c.metodo == "abrir") aberturas_.push_back(c.argumento);
      r.sucesso();
    });
    dono_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  }

  void TearDown() override {
    soltarDono();
    canal_.reset();
    servidor_.reset();
    g_object_unref(conexao_);
    g_test_dbus_down(barramento_);
    g_object_unref(barramento_);
    // The private bus took the display and the session bus away: the next
    // test of the program gets them back.
    if (!kDisplay.empty()) g_setenv("DISPLAY", kDisplay.c_str(), TRUE);
    if (sessaoAntes_) g_setenv("DBUS_SESSION_BUS_ADDRESS", sessaoAntes_->c_str(), TRUE);
  }

  GDBusConnection* conectar() {
    GError* erro = nullptr;
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        endereco_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &erro);
    EXPECT_NE(c, nullptr) << (erro ? erro->message : "");
    if (erro) g_error_free(erro);
    return c;
  }

  ServidorDeAvisos& iniciarServidor(ServidorDeAvisos::Opcoes o = ServidorDeAvisos::dunst()) {
    servidor_ = std::make_unique<ServidorDeAvisos>(endereco_, std::move(o));
    return *servidor_;
  }

  bool registrar() { return host::registrar_avisos_com_foto(nativo_, dono_, conexao_); }

  // Teardown's closings go out on the loop; let them come back.
  void soltarDono() {
    if (!dono_) return;
    g_object_unref(dono_);
    dono_ = nullptr;
    if (servidor_) esperarAte([&] { return servidor_->abertas().empty(); }, 2000ms);
    girar(30ms);
  }

  std::shared_ptr<std::optional<Resposta>> enviar(const std::string& metodo, Valor argumento) {
    auto r = std::make_shared<std::optional<Resposta>>();
    canal_->invocar(metodo, std::move(argumento), [r](Resposta x) { *r = std::move(x); });
    return r;
  }

  Resposta chamar(const std::string& metodo, Valor argumento) {
    auto r = enviar(metodo, std::move(argumento));
    EXPECT_TRUE(esperarAte([&] { return r->has_value(); })) << metodo << " got no answer";
    return r->value_or(Resposta::erro("sem_resposta", metodo));
  }

  // Shows one notification that must succeed; its server id.
  std::uint32_t mostrar(std::int64_t id, const std::string& m) {
    Resposta r = chamar("mostrar", argumentos(id, m));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.valor, Valor(true));
    auto avisos = servidor_->avisos();
    return avisos.empty() ? 0 : avisos.back().id;
  }

  bool fechou(std::uint32_t n) {
    for (auto f : servidor_->fechamentos())
      if (f == n) return true;
    return false;
  }

  int contar(const std::string& metodo) {
    int n = 0;
    for (const auto& c : servidor_->chamadas()) n += c == metodo;
    return n;
  }

  std::string pastaDeServicos_;  // services the bus may start
  GTestDBus* barramento_ = nullptr;
  std::optional<std::string> sessaoAntes_;
  std::string endereco_;
  GDBusConnection* conexao_ = nullptr;
  motor::Mensageiro nativo_, app_;
  std::unique_ptr<motor::CanalDeMetodo> canal_;
  std::vector<Valor> aberturas_;
  GObject* dono_ = nullptr;
  std::unique_ptr<ServidorDeAvisos> servidor_;
};

TEST_F(AvisosComFoto, MostrarEnviaONotifyComFotoEAcaoPadrao) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  Mapa arg = argumentos(7, marca(1));
  arg["titulo"] = "Ana & <Beto>";
  arg["texto"] = "a < b & c";

  Resposta r = chamar("mostrar", arg);

  EXPECT_EQ(r.valor, Valor(true));
  auto avisos = servidor_->avisos();
  ASSERT_EQ(avisos.size(), 1u);
  const auto& a = avisos[0];
  EXPECT_EQ(a.aplicativo, "Chat Zerezi IA");
  EXPECT_EQ(a.substitui, 0u);
  EXPECT_EQ(a.icone, "/tmp/zerezi/ana.png");
  EXPECT_EQ(a.resumo, "Ana & <Beto>");
  EXPECT_EQ(a.corpo, "a &lt; b &amp; c");
  EXPECT_EQ(a.acoes, (std::vector<std::string>{"default", ""}));
  EXPECT_EQ(a.dicas, (std::map<std::string, std::string>{{"image-path", "'/tmp/zerezi/ana.png'"},
                                                          {"transient", "true"}}));
  EXPECT_EQ(a.expira, -1);
  EXPECT_EQ(servidor_->abertas(), std::set<std::uint32_t>{a.id});
}

TEST_F(AvisosComFoto, MostrarMalformadoRespondeFalsoSemTocarEmNada) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  const std::string boa = marca(1);
  std::uint32_t n = mostrar(7, boa);

  auto com = [](const char* chave, Valor v) {
    Mapa a = argumentos(7, marca(2));
    a[chave] = std::move(v);
    return Valor(a);
  };
  auto sem = [](const char* chave) {
    Mapa a = argumentos(7, marca(2));
    a.erase(chave);
    return Valor(a);
  };
  std::string maiuscula = marca(0xabcdef);
  for (auto& c : maiuscula) c = static_cast<char>(g_ascii_toupper(c));
  std::string hifenTrocado = marca(2);
  std::swap(hifenTrocado[8], hifenTrocado[9]);
  std::string naoHex = marca(2);
  naoHex[0] = 'g';
  struct Caso {
    const char* nome;
    Valor argumento;
  } casos[] = {
      {"mark in upper case", com("marca", maiuscula)},
      {"mark of 35 characters", com("marca", marca(2).substr(0, 35))},
      {"mark of 37 characters", com("marca", marca(2) + "0")},
      {"dash out of place", com("marca", hifenTrocado)},
      {"non-hex digit", com("marca", naoHex)},
      {"no id", sem("id")},
      {"no marca", sem("marca")},
      {"no titulo", sem("titulo")},
      {"no texto", sem("texto")},
      {"no imagem", sem("imagem")},
      {"id as text", com("id", "7")},
      {"id as double", com("id", 7.0)},
      {"titulo as integer", com("titulo", 5)},
      {"imagem as null", com("imagem", nullptr)},
      {"texto not UTF-8", com("texto", "a\xff")},
      {"titulo with a NUL byte", com("titulo", std::string("a\0b", 3))},
      {"null argument", Valor()},
      {"list argument", motor::Lista{Valor(7), Valor(boa)}},
  };
  for (auto& c : casos) {
    Resposta r = chamar("mostrar", c.argumento);
    EXPECT_TRUE(r.ok()) << c.nome;
    EXPECT_EQ(r.valor, Valor(false)) << c.nome;
  }

  girar(50ms);
  EXPECT_EQ(contar("Notify"), 1);
  EXPECT_TRUE(servidor_->fechamentos().empty());
  // The earlier notification of id 7 is still the current one.
  servidor_->emitirAcao(n, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  EXPECT_EQ(aberturas_[0], abrir(7, boa));
}

TEST_F(AvisosComFoto, DoisMostrarSeguidosFicaSoOUltimo) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  auto primeiro = enviar("mostrar", argumentos(7, marca(1)));
  auto segundo = enviar("mostrar", argumentos(7, marca(2)));
  ASSERT_TRUE(esperarAte([&] { return primeiro->has_value() && segundo->has_value(); }));

  EXPECT_EQ((*primeiro)->valor, Valor(false));
  EXPECT_EQ((*segundo)->valor, Valor(true));
  auto avisos = servidor_->avisos();
  ASSERT_EQ(avisos.size(), 2u);
  std::uint32_t n1 = avisos[0].id, n2 = avisos[1].id;
  ASSERT_TRUE(esperarAte([&] { return fechou(n1); }));
  EXPECT_EQ(servidor_->abertas(), std::set<std::uint32_t>{n2});

  servidor_->emitirAcao(n1, "default");
  servidor_->emitirAcao(n2, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  girar(50ms);
  EXPECT_EQ(aberturas_, std::vector<Valor>{abrir(7, marca(2))});
}

TEST_F(AvisosComFoto, MostrarDeNovoFechaOAnteriorAntesDoNovo) {
  iniciarServidor(ServidorDeAvisos::semHistorico());
  ASSERT_TRUE(registrar());
  std::uint32_t n1 = mostrar(7, marca(1));
  std::uint32_t outro = mostrar(8, marca(3));
  std::uint32_t n2 = mostrar(7, marca(2));

  EXPECT_EQ(servidor_->fechamentos(), std::vector<std::uint32_t>{n1});
  auto chamadas = servidor_->chamadas();
  ASSERT_GE(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[chamadas.size() - 2], "CloseNotification");
  EXPECT_EQ(chamadas.back(), "Notify");
  EXPECT_EQ(servidor_->abertas(), (std::set<std::uint32_t>{outro, n2}));

  servidor_->emitirAcao(n1, "default");
  servidor_->emitirAcao(n2, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  girar(50ms);
  EXPECT_EQ(aberturas_, std::vector<Valor>{abrir(7, marca(2))});
}

TEST_F(AvisosComFoto, NotifyQueFalhaOuDemoraRespondeFalso) {
  iniciarServidor();
  ASSERT_TRUE(registrar());

  servidor_->falhar("Notify");
  EXPECT_EQ(chamar("mostrar", argumentos(7, marca(1))).valor, Valor(false));

  servidor_->reter("Notify");
  gint64 antes = g_get_monotonic_time();
  Resposta r = chamar("mostrar", argumentos(7, marca(2)));
  gint64 ms = (g_get_monotonic_time() - antes) / 1000;
  EXPECT_EQ(r.valor, Valor(false));
  EXPECT_GE(ms, 1400);
  EXPECT_LT(ms, 3000);
  // The late reply reaches nobody; take the orphan off the fake's screen.
  servidor_->liberar();
  servidor_->emitirFechada(servidor_->avisos().back().id, 1);

  // The id is usable again afterwards.
  std::uint32_t n = mostrar(7, marca(3));
  servidor_->emitirAcao(n, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  EXPECT_EQ(aberturas_[0], abrir(7, marca(3)));
}

TEST_F(AvisosComFoto, LimparFechaOIdEEsperaOsFechamentos) {
  iniciarServidor(ServidorDeAvisos::semHistorico());
  ASSERT_TRUE(registrar());
  std::uint32_t n1 = mostrar(1, marca(1));
  std::uint32_t n2 = mostrar(2, marca(2));

  servidor_->reter("CloseNotification");
  auto r = enviar("limpar", Valor(1));
  ASSERT_TRUE(esperarAte([&] { return servidor_->retidas() == 1; }));
  girar(50ms);
  EXPECT_FALSE(r->has_value()) << "answered before its closing finished";
  servidor_->liberar();
  ASSERT_TRUE(esperarAte([&] { return r->has_value(); }));
  EXPECT_TRUE((*r)->ok());
  EXPECT_TRUE((*r)->valor.nulo());
  EXPECT_EQ(servidor_->fechamentos(), std::vector<std::uint32_t>{n1});
  EXPECT_EQ(servidor_->abertas(), std::set<std::uint32_t>{n2});

  // Without an integer id nothing is closed.
  Resposta semId = chamar("limpar", Valor("2"));
  EXPECT_TRUE(semId.ok());
  EXPECT_TRUE(semId.valor.nulo());

  servidor_->emitirAcao(n1, "default");
  servidor_->emitirAcao(n2, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  girar(50ms);
  EXPECT_EQ(aberturas_, std::vector<Valor>{abrir(2, marca(2))});
  EXPECT_EQ(servidor_->fechamentos().size(), 1u);
}

TEST_F(AvisosComFoto, LimparContaSemNadaMostradoRespondeVerdadeiro) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(true));
  EXPECT_EQ(contar("CloseNotification"), 0);
}

TEST_F(AvisosComFoto, LimparContaComFechamentoQueFalhaRespondeFalsoETentaDeNovo) {
  for (const char* metodo : {"CloseNotification", "NotificationRemoveFromHistory"}) {
    SCOPED_TRACE(metodo);
    iniciarServidor();
    ASSERT_TRUE(registrar());
    std::uint32_t n1 = mostrar(1, marca(1));
    std::uint32_t n2 = mostrar(2, marca(2));

    servidor_->falhar(metodo);
    EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(false));
    // Only the one that failed is tried again.
    EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(true));
    auto fechamentos = servidor_->fechamentos();
    ASSERT_EQ(fechamentos.size(), 3u);
    EXPECT_EQ(fechamentos[2], fechamentos[0]);
    EXPECT_TRUE(servidor_->abertas().empty());

    servidor_->emitirAcao(n1, "default");
    servidor_->emitirAcao(n2, "default");
    girar(100ms);
    EXPECT_TRUE(aberturas_.empty());

    soltarDono();
    servidor_.reset();
    dono_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  }
}

TEST_F(AvisosComFoto, SoODunstComOMetodoRemoveDoHistorico) {
  struct Caso {
    const char* nome;
    ServidorDeAvisos::Opcoes opcoes;
    bool informacaoFalha;
    bool remove;
  } casos[] = {
      {"dunst with the method", {"dunst", "1.9.2", "u"}, false, true},
      {"dunst without a version", {"dunst", "", "u"}, false, false},
      {"dunst without the interface", {"dunst", "1.9.2", ""}, false, false},
      {"dunst whose method takes a text", {"dunst", "1.9.2", "s"}, false, false},
      {"another server with the method", {"notification-daemon", "1.9.2", "u"}, false, false},
      {"dunst not answering GetServerInformation", {"dunst", "1.9.2", "u"}, true, false},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    iniciarServidor(c.opcoes);
    if (c.informacaoFalha) servidor_->falhar("GetServerInformation");
    ASSERT_TRUE(registrar());
    std::uint32_t n = mostrar(3, marca(1));

    EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(true));
    EXPECT_EQ(servidor_->fechamentos(), std::vector<std::uint32_t>{n});
    EXPECT_EQ(servidor_->remocoesDoHistorico(), c.remove ? std::vector<std::uint32_t>{n} : std::vector<std::uint32_t>{});
    EXPECT_EQ(contar("NotificationRemoveFromHistory"), c.remove ? 1 : 0);

    soltarDono();
    servidor_.reset();
    dono_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  }
}

TEST_F(AvisosComFoto, CliqueSoDaAcaoPadraoDoAvisoAtualDoServidor) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  std::uint32_t n = mostrar(3, marca(1));

  // The same signal from someone who is not the server.
  GDBusConnection* impostor = conectar();
  g_dbus_connection_emit_signal(impostor, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "ActionInvoked",
                                g_variant_new("(us)", n, "default"), nullptr);
  g_dbus_connection_flush_sync(impostor, nullptr, nullptr);
  servidor_->emitirAcao(n, "responder");
  servidor_->emitirAcao(n + 100, "default");
  girar(150ms);
  EXPECT_TRUE(aberturas_.empty());

  servidor_->emitirAcao(n, "default");
  ASSERT_TRUE(esperarAte([&] { return !aberturas_.empty(); }));
  EXPECT_EQ(aberturas_, std::vector<Valor>{abrir(3, marca(1))});
  // Clicking does not close it; the server does that itself.
  EXPECT_EQ(contar("CloseNotification"), 0);
  g_object_unref(impostor);
}

TEST_F(AvisosComFoto, FechadoPeloServidorEEsquecido) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  std::uint32_t n1 = mostrar(4, marca(1));
  std::uint32_t n2 = mostrar(5, marca(2));

  servidor_->emitirFechada(n1, 2);
  ASSERT_TRUE(esperarAte([&] { return !servidor_->remocoesDoHistorico().empty(); }));
  EXPECT_EQ(servidor_->fechamentos(), std::vector<std::uint32_t>{n1});
  EXPECT_EQ(servidor_->remocoesDoHistorico(), std::vector<std::uint32_t>{n1});

  servidor_->emitirFechada(9999, 1);
  servidor_->emitirAcao(n1, "default");
  girar(100ms);
  EXPECT_EQ(servidor_->fechamentos().size(), 1u);
  EXPECT_TRUE(aberturas_.empty());
  // Showing id 4 again has nothing of its own left to close.
  std::uint32_t n3 = mostrar(4, marca(3));
  EXPECT_EQ(servidor_->fechamentos().size(), 1u);
  // A clean-up afterwards has only the other one left to close.
  EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(true));
  auto fechamentos = servidor_->fechamentos();
  ASSERT_EQ(fechamentos.size(), 3u);
  EXPECT_EQ(std::set<std::uint32_t>(fechamentos.begin() + 1, fechamentos.end()),
            (std::set<std::uint32_t>{n2, n3}));
}

TEST_F(AvisosComFoto, DesmontagemFechaTudoENaoFalaMaisComOApp) {
  iniciarServidor();
  ASSERT_TRUE(registrar());
  std::uint32_t n1 = mostrar(1, marca(1));
  servidor_->reter("Notify");
  auto emVoo = enviar("mostrar", argumentos(2, marca(2)));
  ASSERT_TRUE(esperarAte([&] { return servidor_->retidas() == 1; }));
  std::uint32_t n2 = servidor_->avisos().back().id;

  g_object_unref(dono_);
  dono_ = nullptr;
  EXPECT_FALSE(nativo_.temTratador(kCanal));
  ASSERT_TRUE(esperarAte([&] { return fechou(n1); }));
  servidor_->emitirAcao(n1, "default");
  // The reply that comes after teardown still gets its notification closed.
  servidor_->liberar();
  ASSERT_TRUE(esperarAte([&] { return fechou(n2); }));
  EXPECT_TRUE(esperarAte([&] { return servidor_->abertas().empty(); }));

  // Every reference let go: only ours is left on the connection.
  EXPECT_TRUE(esperarAte([&] { return G_OBJECT(conexao_)->ref_count == 1; }));
  girar(50ms);
  EXPECT_TRUE(aberturas_.empty());
  EXPECT_FALSE(emVoo->has_value() && (*emVoo)->ok()) << "answered after teardown";
  EXPECT_EQ(chamar("mostrar", argumentos(3, marca(3))).tipo, Resposta::Tipo::naoImplementado);
}

TEST_F(AvisosComFoto, DonoWidgetDesmontaNoDestroy) {
  if (kDisplay.empty()) GTEST_SKIP() << "no display";
  g_setenv("DISPLAY", kDisplay.c_str(), TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  bool iniciou = gtk_init_check(nullptr, nullptr);
  g_unsetenv("DISPLAY");
  if (!iniciou) GTEST_SKIP() << "cannot open display " << kDisplay;
  iniciarServidor();
  GtkWidget* vista = gtk_event_box_new();
  g_object_ref_sink(vista);
  ASSERT_TRUE(host::registrar_avisos_com_foto(nativo_, G_OBJECT(vista), conexao_));
  EXPECT_NE(g_object_get_data(G_OBJECT(vista), "zerezi-avisos-com-foto"), nullptr);
  std::uint32_t n = mostrar(1, marca(1));

  // Destroyed while still referenced: teardown must not wait for finalisation.
  gtk_widget_destroy(vista);
  EXPECT_FALSE(nativo_.temTratador(kCanal));
  EXPECT_TRUE(esperarAte([&] { return fechou(n); }));
  g_object_unref(vista);
}

TEST_F(AvisosComFoto, PeloBarramentoDaSessao) {
  iniciarServidor();
  ASSERT_TRUE(host::registrar_avisos_com_foto(nativo_, dono_));
  EXPECT_TRUE(nativo_.temTratador(kCanal));
  // The singleton the registration holds.
  gpointer sessao = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(sessao, nullptr);
  g_object_add_weak_pointer(G_OBJECT(sessao), &sessao);
  g_object_unref(sessao);
  ASSERT_NE(sessao, nullptr);

  mostrar(1, marca(1));
  EXPECT_EQ(chamar("esconder", Valor(1)).tipo, Resposta::Tipo::naoImplementado);

  soltarDono();
  EXPECT_TRUE(esperarAte([&] { return sessao == nullptr; }, 2000ms)) << "the session bus is still held";
  if (sessao) g_object_remove_weak_pointer(G_OBJECT(sessao), &sessao);
}

// A bus that starts the fake server as a program when the name is first used.
class AvisosComFotoAtivado : public AvisosComFoto {
protected:
  void SetUp() override {
    gchar* pasta = g_dir_make_tmp("zerezi-avisos-XXXXXX", nullptr);
    ASSERT_NE(pasta, nullptr);
    pastaDeServicos_ = pasta;
    g_free(pasta);
    arquivo_ = pastaDeServicos_ + "/org.freedesktop.Notifications.service";
    std::string servico = "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" ZEREZI_SERVIDOR_DE_AVISOS_ATIVAVEL "\n";
    ASSERT_TRUE(g_file_set_contents(arquivo_.c_str(), servico.c_str(), -1, nullptr));
    AvisosComFoto::SetUp();
  }

  void TearDown() override {
    AvisosComFoto::TearDown();
    g_unlink(arquivo_.c_str());
    g_rmdir(pastaDeServicos_.c_str());
  }

  std::string arquivo_;
};

TEST_F(AvisosComFotoAtivado, ServidorQueOBarramentoIniciaNaHora) {
  ASSERT_TRUE(registrar());
  EXPECT_EQ(chamar("mostrar", argumentos(1, marca(1))).valor, Valor(true));
  EXPECT_EQ(chamar("limparConta", Valor()).valor, Valor(true));
}

TEST_F(AvisosComFoto, SemServidorOuSemBarramentoNadaERegistrado) {
  EXPECT_FALSE(registrar());
  EXPECT_FALSE(nativo_.temTratador(kCanal));
  EXPECT_EQ(g_object_get_data(dono_, "zerezi-avisos-com-foto"), nullptr);

  std::string endereco = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zerezi-sem-barramento", TRUE);
  EXPECT_FALSE(host::registrar_avisos_com_foto(nativo_, dono_));
  g_setenv("DBUS_SESSION_BUS_ADDRESS", endereco.c_str(), TRUE);
  EXPECT_FALSE(nativo_.temTratador(kCanal));
}

} // namespace

// The inbox's notices as the person meets them: in front, a strip with the
// author and the text that opens the conversation; behind, a desktop notice
// with the author's photo through the host's notices, whose click opens it
// too; and the plain notice when the photo cannot go.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "app/desktop/notificacoes.hpp"
#include "app/janela/navegador.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "host/avisos_com_foto.hpp"
#include "motor/canal.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/equipe/caixa/apoio_caixa.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste_avisos_da_caixa {

using namespace std::chrono_literals;
using teste_caixa::conversa;
using teste_caixa::json;
using teste_caixa::resposta;

// A PNG's first bytes, all the notices look at.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "resto-da-foto";

GTestDBus* g_barramento = nullptr;

std::string lerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A press and release on the input window a widget owns, as the pointer
// would send them.
void tocar(GtkWidget* alvo) {
  GdkWindow* janela = nullptr;
  for (GList* l = gdk_window_peek_children(gtk_widget_get_window(alvo)); l && !janela; l = l->next) {
    gpointer dono = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &dono);
    if (dono == alvo) janela = GDK_WINDOW(l->data);
  }
  ASSERT_NE(janela, nullptr);
  teste::apertarNaJanela(janela, 10, 10);
}

class AvisosDaCaixa : public teste_caixa::BaseDaCaixaSobre<teste::EstadoTeste> {
protected:
  static void SetUpTestSuite() {
    // The notices' pictures go to a cache of this program's own.
    static const std::string cache = [] {
      gchar* p = g_dir_make_tmp("caixa-avisos-XXXXXX", nullptr);
      std::string r = p;
      g_free(p);
      return r;
    }();
    g_setenv("XDG_CACHE_HOME", cache.c_str(), TRUE);
    if (!g_barramento) g_barramento = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }

  void SetUp() override {
    BaseDaCaixaSobre::SetUp();
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    // The plain notices' plug-in, recorded; its clicks come back as "tocou".
    plugin_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("avisos_locais"));
    plugin_->definirTratador([this](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      if (c.metodo == "avisar")
        simples.push_back({c.argumento.em("titulo")->texto(), c.argumento.em("corpo")->texto(),
                           c.argumento.em("id")->inteiro()});
      r.sucesso();
    });
    zerezi::Notificacoes::instance().usarMensageiro(app);
    ASSERT_TRUE(base::rodar(zerezi::Notificacoes::instance().iniciar("Chat Zerezi IA")));
    zerezi::Notificacoes::instance().aoTocar = [this](std::int64_t) { ++toquesGerais; };

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(pagina, "pagina-de-teste");
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    zerezi::usarEstadoDasSalas(estado.get());
    zerezi::avisos_da_equipe::instalarAcoes(pilha.get());
  }

  void TearDown() override {
    // The host's notices close theirs while the server still answers.
    if (dono_) g_object_unref(std::exchange(dono_, nullptr));
    teste::girar(50ms);
    servidor.reset();
    auto& n = zerezi::Notificacoes::instance();
    n.aoTocar = nullptr;
    n.usarPreferencias({});
    base::rodar(n.limparDaConta());
    zerezi::usarEstadoDasSalas(nullptr);
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    teste::girar(30ms);
    plugin_.reset();
    BaseDaCaixaSobre::TearDown();
  }

  // The notification server and the host's notices with a picture over it.
  void comFotos() {
    servidor = std::make_unique<fakes::ServidorDeAvisos>(g_test_dbus_get_bus_address(g_barramento));
    dono_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(host::registrar_avisos_com_foto(nativo_, dono_, c));
    g_object_unref(c);
  }

  struct Simples {
    std::string titulo, corpo;
    std::int64_t id;
  };
  std::vector<Simples> simples;
  int toquesGerais = 0;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::unique_ptr<fakes::ServidorDeAvisos> servidor;
  std::unique_ptr<motor::CanalDeMetodo> plugin_;

private:
  motor::Mensageiro nativo_;
  GObject* dono_ = nullptr;
};

TEST_F(AvisosDaCaixa, InFrontAStripShowsTheMessageAndOpensItsRoom) {
  auto& caixa = zerezi::CaixaDaEquipe::instance();
  const json canal = {{"tipo", "canal"}, {"nome", "geral"}};
  passo(resposta({conversa("c1", "m1", canal)}));
  passo(resposta({conversa("c1", "m2", canal)}));
  caixa.ligar();
  ateOFim();
  GtkWidget* titulo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (titulo = teste::achar(janela, "faixa-do-topo-titulo")) != nullptr; }));
  EXPECT_EQ(teste::textoDe(titulo), "Acme · geral");
  EXPECT_EQ(teste::textoDe(teste::achar(janela, "aviso_texto")), "Ana: oi lá");
  EXPECT_TRUE(noDesktop.empty());
  ASSERT_EQ(zerezi::FaixasDoTopo::instance().avisos().size(), 1u);
  EXPECT_EQ(zerezi::FaixasDoTopo::instance().avisos()[0]->id, "c1");

  GtkWidget* toque = titulo;
  while (toque && !GTK_IS_EVENT_BOX(toque)) toque = gtk_widget_get_parent(toque);
  ASSERT_NE(toque, nullptr);
  // Clicked once it has slid into place.
  GtkWidget* revelador = teste::achar(janela, "aviso_no_topo");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_revealer_get_child_revealed(GTK_REVEALER(revelador)); }));
  teste::girar(100ms);
  tocar(toque);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::achar(janela, "mensagens-sala-c1") != nullptr; }, 10s))
      << "the room did not open";
  EXPECT_TRUE(zerezi::FaixasDoTopo::instance().avisos().empty());
}

TEST_F(AvisosDaCaixa, BehindTheWindowTheDesktopNoticeCarriesThePhotoAndItsClickOpensTheRoom) {
  comFotos();
  auto& caixa = zerezi::CaixaDaEquipe::instance();
  caixa.usar({
      .contaAtual = [this]() -> std::optional<std::string> { return conta; },
      .ouvirPrimeiroPlano = [this](std::function<void(bool)> f) -> std::function<void()> {
        plano = std::move(f);
        return [] {};
      },
      .avisarNoDesktop = [](zerezi::AvisoDaCaixa a) { return zerezi::avisos_da_equipe::avisarNoDesktop(std::move(a)); },
      .tocarNoAviso = [this] { ++toquesDoApp; },
      .fotoParaAviso = [](std::string) -> base::Tarefa<std::optional<std::string>> { co_return kPng; },
  });
  passo(resposta({conversa("g1", "m1")}));
  passo(resposta({conversa("g1", "m2")}), [&] { plano(false); });
  caixa.ligar();
  ateOFim();
  ASSERT_TRUE(teste::esperarAte([&] { return !servidor->avisos().empty(); }, 10s));
  const auto aviso = servidor->avisos().back();
  EXPECT_EQ(aviso.resumo, "Grupo g1");
  EXPECT_EQ(aviso.corpo, "Ana: oi lá");
  // The picture went as a private PNG in the notices' own temporary folder.
  EXPECT_TRUE(std::filesystem::path(aviso.icone).parent_path().filename().string().starts_with("zerezi-avatars-"))
      << aviso.icone;
  EXPECT_TRUE(aviso.icone.ends_with(".png")) << aviso.icone;
  EXPECT_TRUE(lerArquivo(aviso.icone).starts_with("\x89PNG")) << aviso.icone;
  struct stat st {};
  ASSERT_EQ(::stat(aviso.icone.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(simples.empty()) << "a plain notice went too";
  EXPECT_EQ(teste::achar(janela, "faixa-do-topo-titulo"), nullptr);

  servidor->emitirAcao(aviso.id, "default");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::achar(janela, "mensagens-sala-g1") != nullptr; }, 10s))
      << "the room did not open";
  EXPECT_EQ(toquesDoApp, 1);
  EXPECT_EQ(toquesGerais, 0);
}

TEST_F(AvisosDaCaixa, WithoutAPhotoTheNoticeWearsTheInitialsAndWithoutTheHostItIsPlain) {
  auto& n = zerezi::Notificacoes::instance();
  int tocou = 0;
  struct Caso {
    const char* oque;
    std::optional<std::string> foto;
    bool comCanal;
  };
  // No photo and bytes that are no picture draw the initials; no host channel
  // at all leaves the plain notice.
  const Caso casos[] = {{"sem foto", std::nullopt, true}, {"não é imagem", "GIF-falso", true},
                        {"sem canal", kPng, false}};
  for (const auto& c : casos) {
    simples.clear();
    const int antesDoToque = tocou;
    if (c.comCanal) {
      if (!servidor) comFotos();
      const std::size_t antes = servidor->avisos().size();
      base::rodar(n.avisar("Ana: oi", "Design", 7001, zerezi::RemetenteDoAviso{"Ana", "u2:/f", c.foto}, [&] { ++tocou; }));
      ASSERT_EQ(servidor->avisos().size(), antes + 1) << c.oque;
      const auto aviso = servidor->avisos().back();
      EXPECT_EQ(aviso.resumo, "Design") << c.oque;
      EXPECT_TRUE(lerArquivo(aviso.icone).starts_with("\x89PNG")) << c.oque;
      EXPECT_TRUE(simples.empty()) << c.oque;
      // Its click runs the person's own action, not the general one.
      servidor->emitirAcao(aviso.id, "default");
    } else {
      // A messenger whose other end has no host channel.
      auto [nativo, app] = motor::Mensageiro::par();
      auto plugin = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("avisos_locais"));
      plugin->definirTratador([this](motor::ChamadaDeMetodo ch, motor::RespostaPendente r) {
        if (ch.metodo == "avisar") simples.push_back({ch.argumento.em("titulo")->texto(), ch.argumento.em("corpo")->texto(),
                                                      ch.argumento.em("id")->inteiro()});
        r.sucesso();
      });
      n.usarMensageiro(app);
      base::rodar(n.avisar("Ana: oi", "Design", 7001, zerezi::RemetenteDoAviso{"Ana", "u2:/f", c.foto}, [&] { ++tocou; }));
      ASSERT_EQ(simples.size(), 1u) << c.oque;
      EXPECT_EQ(simples[0].titulo, "Design") << c.oque;
      EXPECT_EQ(simples[0].corpo, "Ana: oi") << c.oque;
      EXPECT_EQ(simples[0].id, 7001) << c.oque;
      plugin->invocar("tocou", motor::Mapa{{"id", std::int64_t{7001}}});
    }
    EXPECT_TRUE(teste::esperarAte([&] { return tocou == antesDoToque + 1; })) << c.oque;
  }
  EXPECT_EQ(toquesGerais, 0);
}

TEST_F(AvisosDaCaixa, TheNoticeSettingsAreHonoured) {
  comFotos();
  auto& n = zerezi::Notificacoes::instance();
  bool ativas = true, ocultar = true;
  n.usarPreferencias({.ativas = [&] { return ativas; }, .ocultarConteudo = [&] { return ocultar; }});
  base::rodar(n.avisar("Ana: segredo", "Design", 7002, zerezi::RemetenteDoAviso{"Ana", "u2:/f", kPng}, [] {}));
  ASSERT_EQ(servidor->avisos().size(), 1u);
  EXPECT_EQ(servidor->avisos()[0].resumo, "Zerezi");
  EXPECT_EQ(servidor->avisos()[0].corpo, "Mensagem nova");
  // The picture is the product's, not the sender's: it would tell who wrote.
  EXPECT_EQ(servidor->avisos()[0].icone,
            base::rodar(zerezi::AvataresDosAvisos::instance().preparar(zerezi::Notificacoes::remetenteOculto())));
  EXPECT_TRUE(simples.empty());

  ativas = false;
  base::rodar(n.avisar("Ana: oi", "Design", 7002, zerezi::RemetenteDoAviso{"Ana", "u2:/f", kPng}, [] {}));
  base::rodar(n.avisar("   ", "Design", 7002, {}, [] {}));
  ativas = true;
  ocultar = false;
  base::rodar(n.avisar(" \n ", "Design", 7002, {}, [] {}));
  EXPECT_EQ(servidor->avisos().size(), 1u);
  EXPECT_TRUE(simples.empty());
}

} // namespace teste_avisos_da_caixa

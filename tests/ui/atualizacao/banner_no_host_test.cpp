// The banner's buttons drive the real updater against the update host.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "base/tarefa.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/app/atualizacao/updater_apontado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"
#include "tests/ui/atualizacao/updater_no_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"
#include "ui/update_banner/update_banner.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct BannerNoHost : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    host = std::make_unique<fakes::AtualizacoesNoServico>();
    apontado.emplace(*host);
    teste::zerarUpdater();
    auto& u = Updater::instance();
    u.store = store.get();
    u.espacoLivre = [](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::int64_t{1} << 40; };
    const std::string pacote(200 * 1024, 'z');
    const bool deb = Updater::abreInstaladorDoSistema();
    const std::string url = host->publicarPacote(deb ? "varnoque-zu.deb" : "varnoque-zu-linux-x64.tar.gz", pacote);
    nlohmann::json m{{"version_code", registry::buildDoApp() + 1}, {"version_name", "9.1.0"}};
    nlohmann::json pacoteJson{{"url", url},
                              {"sha256", fakes::AtualizacoesNoServico::sha256(pacote)},
                              {"tamanho", static_cast<std::int64_t>(pacote.size())}};
    if (deb)
      m["instalador"] = pacoteJson;
    else
      m.update(pacoteJson);
    host->publicar(m.dump());
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    banner = UpdateBanner();
    gtk_container_add(GTK_CONTAINER(janela), banner);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    auto& u = Updater::instance();
    teste::zerarUpdater();
    u.store = nullptr;
    u.espacoLivre = nullptr;
    apontado.reset();
    host.reset();
    teste::EstadoTeste::TearDown();
  }
  std::string acao() {
    GtkWidget* b = teste::achar(banner, "banner-atualizacao-acao");
    return b ? gtk_button_get_label(GTK_BUTTON(b)) : "";
  }

  std::unique_ptr<fakes::AtualizacoesNoServico> host;
  std::optional<teste::UpdaterApontado> apontado;
  GtkWidget* janela = nullptr;
  GtkWidget* banner = nullptr;
};

TEST_F(BannerNoHost, DownloadDownloadsWithTheAutomaticDownloadOffAndLeavesTheSettingOff) {
  base::rodar(store->setAutoUpdate(false));
  base::rodar(Updater::instance().verificarEBaixar());
  ASSERT_TRUE(teste::esperarAte([&] { return acao() == "Baixar"; })) << "a new version waits for a decision";
  gtk_button_clicked(GTK_BUTTON(teste::achar(banner, "banner-atualizacao-acao")));
  const std::string instalar = Updater::reiniciaAoInstalar() ? "Reiniciar para atualizar" : "Instalar";
  ASSERT_TRUE(teste::esperarAte([&] { return acao() == instalar; }, 20s))
      << Updater::instance().erro.value_or("");
  EXPECT_EQ(Updater::instance().fase, UpdateFase::pronto);
  EXPECT_FALSE(store->autoUpdate());

  gtk_button_clicked(GTK_BUTTON(teste::achar(banner, "banner-atualizacao-fechar")));
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(banner); })) << "\"Agora não\"";
}

// A check that fails, opened as a person opens the update page, shows the
// failure in place of "up to date"; the next good check says this build is current.
TEST_F(BannerNoHost, TheUpdatePageShowsAFailedCheckAndNeverSaysUpToDate) {
  using Assinatura = fakes::AtualizacoesNoServico::Assinatura;
  struct Caso {
    const char* nome;
    unsigned status;
    Assinatura assinatura;
    bool falha;
  };
  const Caso casos[] = {
      {"the manifest answers 503", 503, Assinatura::certa, true},
      {"the manifest has no signature", 200, Assinatura::nenhuma, true},
      {"the manifest is signed with a key nobody trusts", 200, Assinatura::outraChave, true},
      {"a good manifest of the running build", 200, Assinatura::certa, false},
  };
  const auto semHistorico = [] {
    return FonteDoHistorico{.carregar = [](int) -> base::Tarefa<PaginaHistoricoAtualizacoes> {
                              co_return PaginaHistoricoAtualizacoes{};
                            },
                            .fechar = [] {}};
  };
  host->publicar(nlohmann::json{{"version_code", registry::buildDoApp()}, {"version_name", "9.0.0"}}.dump());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::zerarUpdater();
    host->statusDoManifesto = c.status;
    host->assinatura = c.assinatura;
    GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* pagina = AtualizacaoPage({.embutida = true, .fonte = semHistorico});
    gtk_container_add(GTK_CONTAINER(outra), pagina);
    gtk_widget_show_all(outra);
    auto& u = Updater::instance();
    const auto estado = [&] { return teste::textoDe(teste::achar(pagina, "atualizacao-estado")); };
    const std::string esperado = c.falha ? "Não consegui procurar atualizações" : "Você está na versão mais recente";
    ASSERT_TRUE(teste::esperarAte(
        [&] { return u.conferidoEm.has_value() != c.falha && u.fase != UpdateFase::checando && estado() == esperado; },
        20s))
        << estado() << " / " << u.erro.value_or("");
    EXPECT_EQ(u.fase, c.falha ? UpdateFase::erro : UpdateFase::parado);
    EXPECT_EQ(teste::textoDe(teste::achar(pagina, "atualizacao-erro")), u.erro.value_or(""));
    EXPECT_EQ(u.erro.has_value(), c.falha);
    EXPECT_FALSE(gtk_widget_get_visible(banner)) << "nothing newer to tell";
    gtk_widget_destroy(outra);
    teste::girar(20ms);
  }
}

} // namespace

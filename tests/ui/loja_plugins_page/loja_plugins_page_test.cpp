// The plug-in store page, opened from "Automações do Zerezi" as the person
// does, reading a real nginx over HTTPS on loopback: what it lists, how an
// entry is installed, its failure card, installing by link and removing.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "app/estado/app_state.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/core/loja_plugins/manifestos.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/loja_plugins_page/loja_plugins_page.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::entradaDaLoja;
using teste::manifestoDaLoja;
namespace fs = std::filesystem;

namespace {

struct LojaDePlugins : teste::JanelaDosAjustes {
  static void SetUpTestSuite() {
    teste::JanelaDosAjustes::SetUpTestSuite();
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) {
      motivo_ = *motivo;
      return;
    }
    // 1 byte a second: a manifest still on its way while the test acts.
    nginx_ = new teste::ServidorNginxDeTeste("    location /lento/ { limit_rate 1; }\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
  }

  void SetUp() override {
    if (!nginx_) GTEST_SKIP() << "nginx indisponível: " << motivo_;
    teste::JanelaDosAjustes::SetUp();
    CatalogoHooksZerezi::definirPastaParaTestes(pastaDoApp());
    CatalogoPluginsZerezi::definirPastaParaTestes(pastaDoApp());
    fs::create_directories(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    teste::escreverArquivo(CatalogoHooksZerezi::arquivo(),
                           json{{"schema", "zerezi.hooks.v1"},
                                {"hooks", {{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}}}}}
                               .dump());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    GTlsDatabase* db = nginx_->confianca();
    LojaPlugins::instance().definirParaTestes(nginx_->endereco("/plugins/catalogo.json"), db);
    g_object_unref(db);
    instalarPaginaDeAutomacoesZerezi();
    instalarLojaDePlugins();
  }
  void TearDown() override {
    if (!nginx_) return;
    fechar();
    AcoesDePlugins::estadoDaConta() = nullptr;
    abrirLojaDePlugins = nullptr;
    LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    fs::remove_all(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    fs::remove_all(fs::path(CatalogoPluginsZerezi::arquivo()).parent_path());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoHooksZerezi::definirPastaParaTestes(std::nullopt);
    CatalogoPluginsZerezi::definirPastaParaTestes(std::nullopt);
    teste::JanelaDosAjustes::TearDown();
  }

  static void publicar(const json& indice) { nginx_->servir("/plugins/catalogo.json", indice.dump()); }
  static void despublicar() { fs::remove(nginx_->pasta() + "/www/plugins/catalogo.json"); }

  // "Loja" on the hooks page, as the person reaches the store.
  void abrirLoja() {
    abrir("automacoes", 1200);
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page"); }));
    ASSERT_TRUE(gtk_widget_get_sensitive(w("plugins-loja")));
    clicar("plugins-loja");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("loja-plugins-page"); }));
    ASSERT_TRUE(teste::esperarAte([&] { return w("loja-plugins-carregando") == nullptr; }, 10s));
  }
  GtkWidget* loja() { return w("loja-plugins-page"); }
  std::string texto(const std::string& cartao, const std::string& nome) {
    GtkWidget* c = w(cartao);
    return c ? teste::textoDe(teste::achar(c, nome)) : "";
  }
  GtkWidget* esperarJanela(const std::string& nome) {
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); }))
        << nome;
    return d;
  }
  static void apertar(GtkWidget* d, const std::string& botao) {
    GtkWidget* b = teste::achar(d, botao);
    ASSERT_NE(b, nullptr) << botao;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // The link dialog answered with `endereco`, by Enter in its field.
  void porLink(const std::string& endereco) {
    clicar("loja-plugins-por-link");
    GtkWidget* d = esperarJanela("dialogo-instalar-por-link");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = teste::achar(d, "dialogo-campo");
    EXPECT_TRUE(gtk_widget_is_focus(campo));
    EXPECT_EQ(std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(campo))), "https://…/plugin.json");
    gtk_entry_set_text(GTK_ENTRY(campo), endereco.c_str());
    gtk_widget_activate(campo);
    teste::girar(60ms);
  }
  // Signed in to the fake account service, which takes usage reports.
  void entrar(fakes::ServicoDeConta& servico) {
    ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco();
    casa.presetId = "zerezi";
    casa.ziVidu = true;
    provedoresEMotores(*estado).providers.push_back(casa);
    base::rodar(store->writeKey(casa.id(), "chave-da-conta"));
    servico.responder("POST", "/zu/uso", fakes::RespostaDoServico{.corpo = "{}"});
  }
  static int usos(const fakes::ServicoDeConta& servico) {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.caminho == "/zu/uso" && json::parse(p.corpo).value("recurso", "") == "loja_instalou") ++n;
    return n;
  }
  static bool instalado(const std::string& id) {
    for (const auto& p : CatalogoPluginsZerezi::instance().itens())
      if (p.id == id) return true;
    return false;
  }

  static inline teste::ServidorNginxDeTeste* nginx_ = nullptr;
  static inline std::string motivo_;
};

TEST_F(LojaDePlugins, ListsEntriesAndInstallsOneWithoutReloading) {
  json longo = manifestoDaLoja("longo");
  longo["descricao"] = std::string(2000, 'x');
  json semDescricao = manifestoDaLoja("kit-b", "Bia");
  semDescricao.erase("descricao");
  publicar(json::array({entradaDaLoja("kit-a"), {{"manifesto", semDescricao}}, {{"manifesto", longo}}}));
  CatalogoPluginsZerezi::instance().incluirParaTestes(ManifestoPluginZerezi::fromJson(semDescricao));
  fakes::ServicoDeConta servico;
  entrar(servico);
  abrirLoja();

  EXPECT_EQ(texto("loja-plugin-kit-a", "loja-plugin-titulo"), "Kit kit-a 1.0.0");
  EXPECT_EQ(texto("loja-plugin-kit-a", "loja-plugin-resumo"), "de Ana · Junta o que já existe.");
  EXPECT_EQ(texto("loja-plugin-kit-b", "loja-plugin-resumo"), "de Bia");
  EXPECT_EQ(gtk_label_get_lines(GTK_LABEL(teste::achar(w("loja-plugin-longo"), "loja-plugin-resumo"))), 3);
  EXPECT_NE(w("loja-plugin-instalado-kit-b"), nullptr);
  EXPECT_EQ(w("loja-plugin-instalar-kit-b"), nullptr);
  ASSERT_NE(w("loja-plugin-instalar-kit-a"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(loja()).empty());

  // Gone from the server now: a reload would show the failure card.
  despublicar();
  clicar("loja-plugin-instalar-kit-a");
  GtkWidget* ficha = esperarJanela("dialogo-ficha-plugin");
  ASSERT_NE(ficha, nullptr);
  EXPECT_FALSE(instalado("kit-a")) << "nothing before the person says so";
  apertar(ficha, "dialogo-botao-instalar");
  ASSERT_TRUE(teste::esperarAte([&] { return w("loja-plugin-instalado-kit-a") != nullptr; }));
  EXPECT_TRUE(teste::mostraAviso(janela, "Instalado (desligado): Kit kit-a"));
  EXPECT_EQ(w("loja-plugins-erro"), nullptr);
  ASSERT_TRUE(instalado("kit-a"));
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens().back().habilitado);
  EXPECT_TRUE(teste::esperarAte([&] { return usos(servico) == 1; })) << "one install counted on the account";

  // Back on the hooks page, which rebuilt when the store closed.
  clicar("pagina-voltar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page") && w("plugin-ligado-kit-a"); }));
  EXPECT_EQ(loja(), nullptr);
}

TEST_F(LojaDePlugins, AFailureShowsItsCardAndRefreshLoadsAgain) {
  despublicar();
  abrirLoja();
  EXPECT_NE(w("loja-plugins-erro"), nullptr);
  EXPECT_EQ(teste::textoDe(w("loja-plugins-erro-titulo")), "Não consegui abrir a loja");
  EXPECT_EQ(teste::textoDe(w("loja-plugins-erro-texto")), "O catálogo respondeu 404.");

  publicar(json::array());
  clicar("loja-plugins-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return w("loja-plugins-vazio") != nullptr; }));
  EXPECT_EQ(w("loja-plugins-erro"), nullptr);
  EXPECT_EQ(teste::textoDe(w("loja-plugins-vazio")), "Nenhum plugin publicado ainda.");
  EXPECT_EQ(teste::textoDe(w("loja-plugins-vazio-dica")), "Você ainda pode instalar por link, no ícone acima.");

  publicar(json{{"plugins", {entradaDaLoja("kit-a")}}});
  clicar("loja-plugins-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return w("loja-plugin-kit-a") != nullptr; }));
  EXPECT_EQ(w("loja-plugins-vazio"), nullptr);
}

TEST_F(LojaDePlugins, InstallByLink) {
  publicar(json::array());
  nginx_->servir("/kits/plugin.json", manifestoDaLoja("por-link").dump());
  nginx_->servir("/kits/sem-autor.json", manifestoDaLoja("sem-autor", "").dump());
  abrirLoja();

  // Blank: the dialog closes and nothing is asked.
  porLink("   ");
  teste::girar(200ms);
  EXPECT_EQ(teste::janelaChamada("dialogo-ficha-plugin"), nullptr);

  porLink("http://127.0.0.1/kits/plugin.json");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Informe um endereço HTTPS de manifesto."); }));
  porLink(nginx_->endereco("/kits/sem-autor.json"));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Manifesto sem autor não é instalável."); }));
  EXPECT_EQ(teste::janelaChamada("dialogo-ficha-plugin"), nullptr);

  porLink(" " + nginx_->endereco("/kits/plugin.json") + " ");
  GtkWidget* ficha = esperarJanela("dialogo-ficha-plugin");
  ASSERT_NE(ficha, nullptr);
  apertar(ficha, "dialogo-botao-instalar");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Instalado (desligado): Kit por-link"); }));
  EXPECT_TRUE(instalado("por-link"));
}

TEST_F(LojaDePlugins, ClosingTheStoreWhileALinkIsFetchedInstallsNothing) {
  publicar(json::array());
  nginx_->servir("/lento/plugin.json", manifestoDaLoja("lento").dump());
  abrirLoja();
  porLink(nginx_->endereco("/lento/plugin.json"));
  teste::girar(300ms);
  clicar("pagina-voltar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page"); }));
  teste::girar(1500ms);
  EXPECT_EQ(teste::janelaChamada("dialogo-ficha-plugin"), nullptr);
  EXPECT_FALSE(instalado("lento"));
}

TEST_F(LojaDePlugins, RemovingAsksFirstAndSwitchingOnIsValidated) {
  publicar(json::array());
  json m = manifestoDaLoja("kit");
  m["componentes"] = {{{"tipo", "hook"}, {"id", "sumiu"}}};
  const auto kit = ManifestoPluginZerezi::fromJson(m);
  CatalogoPluginsZerezi::instance().incluirParaTestes(kit);
  abrirLoja();

  base::disparar(AcoesDePlugins::alternar(loja(), kit, true), "ligar");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Componente não encontrado: hook:sumiu."); }));
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens().at(0).habilitado);

  bool feito = false;
  auto remover = [&]() -> base::Tarefa<void> {
    co_await AcoesDePlugins::remover(loja(), kit);
    feito = true;
  };
  base::disparar(remover(), "remover");
  GtkWidget* d = esperarJanela("dialogo-remover-plugin");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Remover Kit kit?");
  std::string textos;
  for (GtkWidget* l : teste::todos(d, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    textos += teste::textoDe(l) + "\n";
  EXPECT_NE(textos.find("O plugin sai deste aparelho. Você pode instalar de novo quando quiser."), std::string::npos)
      << textos;
  apertar(d, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return feito; }));
  EXPECT_TRUE(instalado("kit"));

  feito = false;
  base::disparar(remover(), "remover");
  d = esperarJanela("dialogo-remover-plugin");
  ASSERT_NE(d, nullptr);
  apertar(d, "dialogo-botao-remover");
  ASSERT_TRUE(teste::esperarAte([&] { return feito; }));
  EXPECT_FALSE(instalado("kit"));
}

} // namespace

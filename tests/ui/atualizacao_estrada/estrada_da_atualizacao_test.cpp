// What a person sees from a new version on the update host to the new
// program running: the banner on the chat page, the settings' update row,
// the update page's download, and "Reiniciar para atualizar" in a portable
// installation. The road ends this process, so the parent runs it in a copy
// of this program placed in a temporary installation and checks what is
// left behind.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/transporte_http.hpp"
#include "tests/app/instalacao/apoio_instalacao.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"
#include "tests/ui/atualizacao/updater_no_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "ui/settings_page/publico/settings_page.hpp"

namespace estrada_da_atualizacao_teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::naTela;
namespace inst = teste::instalacao;

// Set by the parent for the child that walks the road.
constexpr const char* kRegistro = "ZEREZI_ESTRADA_REGISTRO";

std::string rotulo(GtkWidget* b) { return b && GTK_IS_BUTTON(b) ? gtk_button_get_label(GTK_BUTTON(b)) : ""; }

// The widget named `nome` in any window, drawn or not (the settings row
// stays alive under the update page).
GtkWidget* emQualquerJanela(const std::string& nome) {
  GtkWidget* r = nullptr;
  GList* lista = gtk_window_list_toplevels();
  for (GList* l = lista; l && !r; l = l->next) {
    const auto achados =
        teste::todos(GTK_WIDGET(l->data), [&](GtkWidget* y) { return nome == gtk_widget_get_name(y); });
    if (!achados.empty()) r = achados.front();
  }
  g_list_free(lista);
  return r;
}

// A .tar.gz whose top folder holds the stand-in program and a few
// megabytes of noise, so the download lasts long enough to be watched.
void montarPacote(const std::string& destino, const std::string& pasta, const std::string& programa,
                  const std::string& conteudo) {
  const char* script = R"(import io, os, sys, tarfile
with tarfile.open(sys.argv[1], "w:gz", compresslevel=1) as t:
    for nome, dados, modo in ((sys.argv[3], sys.argv[4].encode(), 0o755), ("ruido.bin", os.urandom(12 << 20), 0o644)):
        i = tarfile.TarInfo(sys.argv[2] + "/" + nome)
        i.size = len(dados)
        i.mode = modo
        t.addfile(i, io.BytesIO(dados))
)";
  const auto s = inst::rodarComando({"/usr/bin/python3", "-c", script, destino, pasta, programa, conteudo});
  if (s.status != 0) throw std::runtime_error("pacote não montado: " + s.erros);
}

class EstradaNoFilho : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() {
    if (g_getenv(kRegistro)) {
      ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    }
  }

  void SetUp() override {
    if (!g_getenv(kRegistro)) GTEST_SKIP() << "walked only in the copy the parent starts";
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    registro = g_getenv(kRegistro);
    host = std::make_unique<fakes::AtualizacoesNoServico>();
    host->pedaco = 4 * 1024;
    zerezi::Updater::instance().ancoras = {
        .host = host->endereco(), .pasta = host->pasta(), .chave = host->chavePublica(), .autoridade = {}};
    zerezi::transporte::clienteHttp() = [this] { return host->sessaoQueConfia(); };

    // What start-up gives the updater in the main window's process.
    teste::zerarUpdater();
    auto& u = zerezi::Updater::instance();
    u.store = store.get();
    u.espacoLivre = [](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::int64_t{1} << 40; };
    u.antesDeEncerrar = [r = registro]() -> base::Tarefa<void> {
      std::ofstream(r, std::ios::app) << "encerrou\n";
      co_return;
    };
    zerezi::instalarPaginaDaAtualizacao();

    // The new build, as the maker publishes it: a signed manifest naming a
    // package whose top folder holds a program of this program's name.
    versao = zerezi::registry::buildDoApp() + 1;
    const std::string pacote = raiz_ + "/publicado.tar.gz";
    montarPacote(pacote, "Zerezi-" + std::to_string(versao), fs::read_symlink("/proc/self/exe").filename().string(),
                 inst::programaSubstituto(registro));
    const std::string url = host->publicarArquivo("varnoque-zu-linux-x64.tar.gz", pacote);
    host->publicar(nlohmann::json{{"version_code", versao},
                                  {"version_name", "9.1.0"},
                                  {"notas", "Conversas abrem mais rápido."},
                                  {"url", url},
                                  {"sha256", fakes::AtualizacoesNoServico::sha256(inst::ler(pacote))},
                                  {"tamanho", static_cast<std::int64_t>(fs::file_size(pacote))}}
                       .dump());
    host->publicarHistorico(
        1, nlohmann::json{{"plataforma", "linux"},
                          {"pagina", 1},
                          {"total_paginas", 1},
                          {"versoes", nlohmann::json::array({{{"version_name", "9.1.0"},
                                                              {"version_code", versao},
                                                              {"quando", 1798761600},
                                                              {"notas", "Conversas abrem mais rápido."}},
                                                             {{"version_name", zerezi::registry::versaoDoApp()},
                                                              {"version_code", versao - 1},
                                                              {"quando", 1796083200},
                                                              {"notas", "Relatos com captura de tela."}}})}}
               .dump());

    zerezi::OpcoesDaVista o;
    o.barraPropria = true;
    o.estado = estado.get();
    o.paginaInicial = zerezi::ChatPage(*estado);
    o.paginaDeAjustes = [this] { return zerezi::SettingsPage(*estado, "conta"); };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-principal");
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 800);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::VarnoqueZeRav::criar(std::move(o)));
    gtk_widget_show_all(janela);
    gtk_window_present(GTK_WINDOW(janela));
  }

  void TearDown() override {
    if (!g_getenv(kRegistro)) return;
    // Reached only when the road broke before the process ended.
    if (janela) gtk_widget_destroy(std::exchange(janela, nullptr));
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    teste::EstadoTeste::TearDown();
  }

  std::string registro;
  std::int64_t versao = 0;
  std::unique_ptr<fakes::AtualizacoesNoServico> host;
  GtkWidget* janela = nullptr;
};

TEST_F(EstradaNoFilho, DoAvisoNoChatAoProgramaNovo) {
  auto& u = zerezi::Updater::instance();
  ASSERT_TRUE(zerezi::Updater::reiniciaAoInstalar()) << "this copy lies in a folder its user owns";
  base::rodar(store->setAutoUpdate(false));
  // Start-up's first check, after the chat page's first frame.
  ASSERT_TRUE(teste::esperarAte([] { return emQualquerJanela("update_banner") != nullptr; }))
      << "the chat page carries the banner";
  EXPECT_EQ(naTela("update_banner"), nullptr) << "hidden while no newer version is known";
  base::disparar(u.verificarEBaixar(), "primeira verificação");
  ASSERT_TRUE(teste::esperarAte([] { return rotulo(naTela("banner-atualizacao-acao")) == "Baixar"; }, 20s))
      << u.erro.value_or("");
  EXPECT_EQ(teste::textoDe(naTela("banner-atualizacao-titulo")), "Versão nova disponível: 9.1.0");
  EXPECT_EQ(host->pedidosDe("varnoque-zu-linux-x64.tar.gz"), 0) << "nothing downloaded without the person";
  teste::fotografar(janela, "ZEREZI_FOTOS", "estrada-atualizacao-banner.png");

  // The settings, at their update section.
  ASSERT_TRUE(teste::clicarNaTela("trilho-ajustes"));
  ASSERT_TRUE(teste::clicarNaTela("ajustes-desktop-Atualização"));
  ASSERT_NE(teste::esperarNaTela("ajustes-estado-da-atualizacao"), nullptr);
  // The settings lay themselves out again once they know their width; a
  // page opened before that would go with the old layout.
  teste::esvaziar();
  EXPECT_TRUE(teste::esperarAte([] { return rotulo(naTela("ajustes-atualizacao-botao")) == "Atualizar"; }))
      << rotulo(naTela("ajustes-atualizacao-botao"));

  // The update page downloads by itself once on screen; every label the
  // settings row and the page show on the way is kept.
  ASSERT_TRUE(teste::clicarNaTela("ajustes-ver-atualizacoes"));
  ASSERT_NE(teste::esperarNaTela("atualizacao_page"), nullptr);
  std::vector<std::string> daLinha, daPagina;
  auto guardar = [](std::vector<std::string>& v, const std::string& s) {
    if (!s.empty() && (v.empty() || v.back() != s)) v.push_back(s);
  };
  const bool pronta = teste::esperarAte(
      [&] {
        guardar(daLinha, rotulo(emQualquerJanela("ajustes-atualizacao-botao")));
        if (GtkWidget* s = naTela("atualizacao-status")) guardar(daPagina, teste::textoDe(s));
        return u.fase == zerezi::UpdateFase::pronto && rotulo(naTela("atualizacao-instalar")) == "Instalar agora";
      },
      60s);
  if (!pronta) teste::fotografar(janela, "ZEREZI_FOTOS", "estrada-atualizacao-falha.png");
  ASSERT_TRUE(pronta) << "phase " << static_cast<int>(u.fase) << " " << u.erro.value_or("") << " "
                      << testing::PrintToString(daPagina) << " " << testing::PrintToString(daLinha) << " "
                      << rotulo(naTela("atualizacao-instalar"));
  EXPECT_EQ(host->pedidosDe("varnoque-zu-linux-x64.tar.gz"), 1);
  EXPECT_TRUE(u.arquivoPronto.has_value());
  EXPECT_NE(teste::esperarNaTela("atualizacao-historico"), nullptr);
  EXPECT_TRUE(teste::esperarAte([] {
    GtkWidget* h = naTela("atualizacao-historico");
    return h && !teste::todos(h, [](GtkWidget* x) {
                   return GTK_IS_LABEL(x) && g_strcmp0(gtk_label_get_text(GTK_LABEL(x)), "Instalada") == 0;
                 }).empty();
  })) << "the running build is marked in the history";
  teste::fotografar(janela, "ZEREZI_FOTOS", "estrada-atualizacao-pagina.png");
  auto temPercentual = [](const std::vector<std::string>& v, const std::string& antes) {
    for (const auto& s : v)
      if (s.starts_with(antes) && s.ends_with("%") && s != antes + "100%") return true;
    return false;
  };
  EXPECT_TRUE(temPercentual(daPagina, "Baixando ")) << testing::PrintToString(daPagina);
  EXPECT_TRUE(teste::esperarAte([] { return rotulo(emQualquerJanela("ajustes-atualizacao-botao")) == "Instalar"; }));
  guardar(daLinha, rotulo(emQualquerJanela("ajustes-atualizacao-botao")));
  EXPECT_TRUE(temPercentual(daLinha, "")) << testing::PrintToString(daLinha);
  EXPECT_EQ(daLinha.back(), "Instalar") << testing::PrintToString(daLinha);

  // Back on the chat page the banner offers the restart.
  ASSERT_TRUE(teste::clicarNaTela("trilho-inicio"));
  ASSERT_TRUE(
      teste::esperarAte([] { return rotulo(naTela("banner-atualizacao-acao")) == "Reiniciar para atualizar"; }, 20s));
  EXPECT_EQ(teste::textoDe(naTela("banner-atualizacao-titulo")), "Versão 9.1.0 pronta para instalar");
  // Read top to bottom: the title, the notes, then the way to all of them.
  auto altura = [&](const char* nome) {
    int x = 0, y = -1;
    GtkWidget* w = naTela(nome);
    if (w) gtk_widget_translate_coordinates(w, janela, 0, 0, &x, &y);
    return y;
  };
  EXPECT_LT(altura("banner-atualizacao-titulo"), altura("banner-atualizacao-notas"));
  EXPECT_LT(altura("banner-atualizacao-notas"), altura("banner-atualizacao-ver-mudancas"));
  teste::fotografar(janela, "ZEREZI_FOTOS", "estrada-atualizacao-reiniciar.png");
  std::ofstream(registro, std::ios::app) << "reiniciar\n";
  ASSERT_TRUE(teste::clicarNaTela("banner-atualizacao-acao"));
  // The installation ends this process; still here means it failed.
  teste::esperarAte([] { return false; }, 30s);
  ADD_FAILURE() << "still running, phase " << static_cast<int>(u.fase) << ": " << u.erro.value_or("");
}

// The parent: a portable installation holding a copy of this program.
TEST(EstradaDaAtualizacao, OProgramaNovoRodaNoLugarDoAntigo) {
  if (g_getenv(kRegistro)) GTEST_SKIP() << "the child walks the road";
  inst::PastaTemporaria raiz;
  const fs::path atual = raiz.caminho() / "Zerezi";
  fs::create_directories(atual);
  const fs::path eu = fs::read_symlink("/proc/self/exe");
  const std::string programa = (atual / eu.filename()).string();
  // A hard link keeps /proc/self/exe on the installation's path.
  std::error_code e;
  fs::create_hard_link(eu, programa, e);
  if (e) fs::copy_file(eu, programa);
  const std::string registro = raiz / "registro";

  // The child ends without its clean-up: its temporary folders live in ours.
  const std::string temporarios = raiz / "tmp";
  fs::create_directories(temporarios);
  const auto s = inst::rodarComando({"env", std::string(kRegistro) + "=" + registro, "TMPDIR=" + temporarios, programa,
                                     "--gtest_filter=EstradaNoFilho.*"});
  ASSERT_EQ(s.status, 0) << s.saida << s.erros;
  ASSERT_TRUE(inst::esperarAte([&] { return inst::ler(registro) == "reiniciar\nencerrou\nnovo 0\n"; }, 30s))
      << inst::ler(registro) << s.saida;
  // The installation folder now holds the new build; the old one is gone.
  EXPECT_EQ(inst::ler(programa), inst::programaSubstituto(registro));
  EXPECT_TRUE(fs::exists(atual / "ruido.bin"));
  EXPECT_TRUE(inst::esperarAte([&] {
    for (const auto& d : fs::directory_iterator(raiz.caminho()))
      if (d.path().filename().string().starts_with(".Zerezi-")) return false;
    return true;
  })) << "neither the extracted nor the old folder stays beside it";
}

} // namespace
} // namespace estrada_da_atualizacao_teste

// The remote folder browser over an SFTP channel of its own: what it lists,
// going into and up folders, a refused folder, the chosen path, and the
// channel closed whichever way it ends.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pasta_remota/pasta_remota.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using teste::achar;
using Tipo = AtributosSftp::Tipo;

class SshDoNavegador : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override { fechouSsh = true; }
  bool fechouSsh = false;
};

// Folders in memory, listed as a server sends them ("." and ".." included);
// a listing can be held until the test lets it through.
class SftpDePastas : public ClienteSftp {
public:
  std::map<std::string, std::vector<EntradaSftp>> pastas;
  std::set<std::string> negadas;
  std::vector<std::string> listados;
  int* fechamentos = nullptr;
  bool segurar = false;
  bool liberado = false;

  base::Tarefa<AtributosSftp> atributosSemSeguir(std::string) override { co_return AtributosSftp{}; }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string, std::size_t) override { co_return {}; }
  base::Tarefa<void> gravar(std::string, std::vector<std::uint8_t>, std::optional<int>) override { co_return; }
  base::Tarefa<void> remover(std::string) override { co_return; }
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) override {
    listados.push_back(caminho);
    while (segurar && !liberado) co_await base::esperar(5ms);
    if (negadas.count(caminho)) throw ErroSftp(3, "ErroSftp: Permission denied");
    const auto it = pastas.find(caminho);
    if (it == pastas.end()) throw ErroSftp(ErroSftp::kSemArquivo, "ErroSftp: No such file");
    co_return it->second;
  }
  void fechar() override { ++*fechamentos; }
};

EntradaSftp pasta(const char* nome) { return {nome, AtributosSftp{.tipo = Tipo::pasta, .modo = 0755}}; }
EntradaSftp arquivo(const char* nome) { return {nome, AtributosSftp{.tipo = Tipo::regular, .tamanho = 3, .modo = 0644}}; }
EntradaSftp link(const char* nome) { return {nome, AtributosSftp{.tipo = Tipo::link}}; }

class PastaRemota : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    navegador = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    tela = gtk_label_new("formulário");
    navegador->empilhar(tela);
    gtk_widget_show_all(janela);
    Navegador::definirRaiz(navegador.get());
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(tela); }));

    sftp = new SftpDePastas;
    sftp->fechamentos = &fechamentos;
    sftp->pastas["/"] = {pasta("."), pasta(".."), pasta("home"), pasta("Etc"), arquivo("LEIAME"), link("atalho"),
                         EntradaSftp{"sem-modo", std::nullopt}};
    sftp->pastas["/home"] = {pasta("carla"), pasta("Bruno"), pasta("ana"), link("para-ana"), pasta("zeta")};
    sftp->pastas["/home/ana"] = {pasta("."), arquivo("notas.txt"), link("projetos")};
    sftp->negadas.insert("/home/zeta");
    CacheSftpDaConversa::instance().abrirCanal = [this](ClienteSsh& c) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
      abertoEm = &c;
      if (falharAbertura) throw std::runtime_error("canal recusado pelo servidor");
      co_return std::unique_ptr<ClienteSftp>(std::exchange(sftp, nullptr));
    };
  }
  void TearDown() override {
    CacheSftpDaConversa::instance().abrirCanal = {};
    delete sftp;
    if (GtkWidget* p = painel()) gtk_widget_destroy(p);
    Navegador::definirRaiz(nullptr);
    navegador.reset();
    gtk_widget_destroy(janela);
  }

  void abrir(std::string inicio, std::string titulo = "") {
    canal = sftp;
    escopo.disparar(
        [](PastaRemota* t, std::string inicio, std::string titulo) -> base::Tarefa<void> {
          t->resultado = co_await escolherPastaRemota(t->tela, t->ssh, inicio, titulo);
          t->terminou = true;
        }(this, std::move(inicio), std::move(titulo)),
        "escolher pasta remota");
  }
  static GtkWidget* painel() { return teste::janelaChamada("pasta-remota-painel"); }
  GtkWidget* em(const char* nome) { return painel() ? achar(painel(), nome) : nullptr; }
  std::string texto(const char* nome) { return teste::textoDe(em(nome)); }
  // The folder rows as shown, ".." first when there is one.
  std::vector<std::string> linhas() {
    std::vector<std::string> r;
    if (!painel()) return r;
    for (GtkWidget* b : teste::todos(painel(), [](GtkWidget* w) {
           const std::string n = gtk_widget_get_name(w);
           return GTK_IS_BUTTON(w) && (n == "pasta-remota-item" || n == "pasta-remota-acima");
         })) {
      GtkWidget* rotulo = teste::todos(b, [](GtkWidget* w) { return GTK_IS_LABEL(w); }).front();
      r.push_back(teste::textoDe(rotulo));
    }
    return r;
  }
  bool pronto() { return painel() && em("pasta-remota-carregando") == nullptr; }
  void tocar(const std::string& rotulo) {
    for (GtkWidget* b : teste::todos(painel(), [](GtkWidget* w) { return GTK_IS_BUTTON(w); })) {
      auto rotulos = teste::todos(b, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
      if (!rotulos.empty() && teste::textoDe(rotulos.front()) == rotulo) {
        gtk_button_clicked(GTK_BUTTON(b));
        ASSERT_TRUE(teste::esperarAte([&] { return pronto(); })) << rotulo;
        return;
      }
    }
    FAIL() << "no row " << rotulo;
  }
  std::vector<std::string> avisos() {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(janela, [](GtkWidget* w) { return std::string("aviso_texto") == gtk_widget_get_name(w); }))
      r.push_back(teste::textoDe(w));
    return r;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* tela = nullptr;
  std::unique_ptr<PilhaDePaginas> navegador;
  SshDoNavegador ssh;
  SftpDePastas* sftp = nullptr;  // until the browser takes it
  SftpDePastas* canal = nullptr; // the browser's, while it is open
  ClienteSsh* abertoEm = nullptr;
  int fechamentos = 0;
  bool falharAbertura = false;
  std::optional<std::string> resultado;
  bool terminou = false;
  base::EscopoDeTarefas escopo;
};

TEST_F(PastaRemota, GoesIntoAndUpFoldersShowsARefusalAndReturnsTheChosenFolder) {
  abrir("", "Pasta em srv");
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_EQ(abertoEm, &ssh);
  EXPECT_EQ(texto("pasta-remota-titulo"), "Pasta em srv");
  // An empty start is the root, without "..": only real folders, sorted
  // without regard to case.
  EXPECT_EQ(texto("pasta-remota-caminho"), "/");
  EXPECT_EQ(linhas(), (std::vector<std::string>{"Etc", "home"}));
  EXPECT_EQ(texto("pasta-remota-situacao"), "2 pastas");

  tocar("home");
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home");
  EXPECT_EQ(linhas(), (std::vector<std::string>{"..", "ana", "Bruno", "carla", "zeta"}));

  // Only files and links: still a folder to use.
  tocar("ana");
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home/ana");
  EXPECT_EQ(linhas(), std::vector<std::string>{".."});
  EXPECT_EQ(texto("pasta-remota-situacao"), "Nenhuma subpasta aqui.");
  tocar("..");
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home");

  // A refused folder: the message in the panel, the last good folder kept,
  // and "Voltar" reads the parent of that one.
  tocar("zeta");
  EXPECT_EQ(texto("pasta-remota-erro"), "Sem permissão para ver esta pasta.");
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home");
  EXPECT_TRUE(linhas().empty());
  tocar("Voltar");
  EXPECT_EQ(canal->listados.back(), "/");
  EXPECT_EQ(em("pasta-remota-erro"), nullptr);
  EXPECT_EQ(texto("pasta-remota-caminho"), "/");

  tocar("home");
  EXPECT_EQ(fechamentos, 0);
  gtk_button_clicked(GTK_BUTTON(em("pasta-remota-usar")));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(resultado, "/home");
  EXPECT_EQ(painel(), nullptr);
  EXPECT_EQ(fechamentos, 1);
  // The terminal's connection stays its own.
  EXPECT_FALSE(ssh.fechouSsh);
}

TEST_F(PastaRemota, WhileAFolderIsReadNothingCanStartAnotherAndAMissingFolderSaysSo) {
  sftp->segurar = true;
  abrir("/home/ana/");
  ASSERT_TRUE(teste::esperarAte([&] { return em("pasta-remota-carregando") != nullptr; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(em("pasta-remota-atualizar")));
  EXPECT_TRUE(linhas().empty());
  // The chosen path before any read is the start folder.
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home/ana/");
  canal->liberado = true;
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  // The server has no "/home/ana/" spelled so: its own words, without the
  // channel's prefix.
  EXPECT_EQ(texto("pasta-remota-erro"), "No such file");
  EXPECT_TRUE(gtk_widget_get_sensitive(em("pasta-remota-atualizar")));
  tocar("Voltar");
  EXPECT_EQ(texto("pasta-remota-caminho"), "/home");

  gtk_button_clicked(GTK_BUTTON(em("pasta-remota-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_EQ((std::vector<std::string>(canal->listados.end() - 2, canal->listados.end())),
            (std::vector<std::string>{"/home", "/home"}));

  gtk_button_clicked(GTK_BUTTON(em("pasta-remota-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(resultado, std::nullopt);
  EXPECT_EQ(fechamentos, 1);
}

TEST_F(PastaRemota, ClosingTheBrowserDuringAReadDropsTheReadAndClosesTheChannel) {
  sftp->segurar = true;
  abrir("/home");
  ASSERT_TRUE(teste::esperarAte([&] { return em("pasta-remota-carregando") != nullptr; }));
  gtk_widget_destroy(painel());
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(resultado, std::nullopt);
  EXPECT_EQ(fechamentos, 1);
}

TEST_F(PastaRemota, AChannelThatDoesNotOpenIsToldOverTheScreenAndNothingOpens) {
  falharAbertura = true;
  abrir("/home");
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(resultado, std::nullopt);
  EXPECT_EQ(painel(), nullptr);
  EXPECT_EQ(avisos(), std::vector<std::string>{"Não consegui abrir os arquivos: canal recusado pelo servidor"});
}

TEST(PastaRemotaCaminhos, ParentAndChildPaths) {
  struct Caso {
    const char* aqui;
    const char* acima;
  };
  for (const auto& c : {Caso{"/home/ana/", "/home"}, Caso{"/home/ana", "/home"}, Caso{"/home", "/"}, Caso{"/", "/"},
                        Caso{"", "/"}, Caso{"relativa", "/"}}) {
    EXPECT_EQ(pasta_remota::_acima(c.aqui), c.acima) << c.aqui;
  }
  EXPECT_EQ(pasta_remota::_juntar("/", "etc"), "/etc");
  EXPECT_EQ(pasta_remota::_juntar("/home/", "ana"), "/home/ana");
  EXPECT_EQ(pasta_remota::_juntar("/home", "ana"), "/home/ana");
}

} // namespace
} // namespace zerezi

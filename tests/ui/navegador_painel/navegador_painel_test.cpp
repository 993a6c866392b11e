// The in-app browser panel over its conversation's session: the tab strip
// follows the session, each tab gets its own web view, a page served on
// loopback loads with its title and address, its text is what the
// page-reading tool gets, and the views outlive the panel with their tabs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/cerca_aberta.hpp"
#include "tests/ui/navegador_painel/paginas_no_loopback.hpp"
#include "tests/ui/navegador_painel/painel_na_janela.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador_painel/baixas_do_navegador.hpp"
#include "ui/navegador_painel/motor_webkit.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

using namespace zerezi;

namespace {

using teste::PaginasAdmitidas;
using teste::PaginasNoLoopback;

struct PainelDoNavegador : teste::PainelNaJanela {
  PainelDoNavegador() : PainelNaJanela("conversa-do-painel") {}
  std::vector<GtkWidget*> nomeados(GtkWidget* raiz, const char* nome) {
    return teste::todos(raiz, [nome](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), nome) == 0; });
  }
  void clicar(GtkWidget* b) { gtk_button_clicked(GTK_BUTTON(b)); }
  std::string titulos() {
    std::string r;
    for (GtkWidget* l : nomeados(painel, "navegador-painel-titulo")) r += (r.empty() ? "" : "|") + teste::textoDe(l);
    return r;
  }
};

TEST_F(PainelDoNavegador, TabsFollowTheSessionUpToEightEachWithItsOwnView) {
  SessaoDeNavegador& s = sessao();
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 1u);
  EXPECT_EQ(titulos(), "Nova aba");
  for (const char* n : {"navegador-painel-voltar", "navegador-painel-avancar", "navegador-painel-recarregar"})
    EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(painel, n))) << "nothing loaded yet: " << n;

  for (int i = 0; i < 9; ++i) clicar(teste::achar(painel, "navegador-painel-nova-aba"));
  EXPECT_EQ(s.abas().size(), 8u) << "the ninth is refused";
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 8u);
  EXPECT_EQ(s.indiceAtivo(), 7u);
  if (temMotor()) {
    EXPECT_EQ(erro(), "");
    EXPECT_NE(s.abas()[7]->motor, s.abas()[0]->motor) << "a view per tab";
  } else {
    EXPECT_EQ(erro(), "O navegador embutido não está disponível neste computador.");
  }

  clicar(nomeados(painel, "navegador-painel-selecionar")[2]);
  EXPECT_EQ(s.indiceAtivo(), 2u);
  clicar(nomeados(painel, "navegador-painel-fechar")[0]);
  EXPECT_EQ(s.abas().size(), 7u);
  EXPECT_EQ(s.indiceAtivo(), 1u);
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 7u);
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
}

TEST_F(PainelDoNavegador, ALoopbackPageLoadsAndItsTextIsWhatTheToolReads) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  PaginasAdmitidas paginas;
  SessaoDeNavegador& s = sessao();
  GtkWidget* campo = teste::achar(painel, "navegador-painel-endereco");
  gtk_entry_set_text(GTK_ENTRY(campo), (paginas.base + "/um").c_str());
  EXPECT_EQ(s.ativa().campoEndereco, paginas.base + "/um");
  g_signal_emit_by_name(campo, "activate");
  ASSERT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == "Página um" && !s.ativa().carregando; },
                                std::chrono::seconds(20)))
      << s.ativa().titulo;
  EXPECT_EQ(titulos(), "Página um");
  EXPECT_EQ(s.ativa().url, paginas.base + "/um");
  EXPECT_EQ(erro(), "");
  EXPECT_TRUE(gtk_widget_is_sensitive(teste::achar(painel, "navegador-painel-recarregar")));
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));

  // Another tab, another page; going back to the first shows its own.
  s.criarAba();
  s.abrirUrl(paginas.base + "/dois");
  ASSERT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == "Página dois" && !s.ativa().carregando; },
                                std::chrono::seconds(20)));
  EXPECT_EQ(titulos(), "Página um|Página dois");
  s.selecionar(0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), (paginas.base + "/um").c_str());
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));

  // The panel goes; the tabs and their pages stay for the next one.
  gtk_widget_destroy(janela);
  janela = nullptr;
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  painel = NavegadorPainel(conversa);
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  EXPECT_EQ(titulos(), "Página um|Página dois");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(painel, "navegador-painel-endereco"))),
               (paginas.base + "/um").c_str());
}

TEST_F(PainelDoNavegador, AnUnreachableAddressShowsTheFailureAndRetryLoadsAgain) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  std::string morto;
  int porta = 0;
  {
    PaginasNoLoopback parado;
    morto = parado.base + "/x";
    porta = parado.porta;
  }
  // Admitted, so that what fails is the connection.
  fakes::CercaAberta aberta("127.0.0.1:" + std::to_string(porta));
  sessao().abrirUrl(morto);
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(teste::esperarAte([&] { return !sessao().ativa().carregando; }, std::chrono::seconds(5)));
  clicar(teste::achar(painel, "navegador-painel-tentar"));
  EXPECT_EQ(erro(), "") << "loading again";
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(20)))
      << sessao().ativa().url << " carregando=" << sessao().ativa().carregando;
}

// Typed, redirected or sent by a script, an address on this computer or the
// local network is refused before anything reaches it, and the page area
// says why.
TEST_F(PainelDoNavegador, LocalAddressesAreRefusedWhoeverAsksForThem) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  PaginasNoLoopback local; // what the fence must keep pages away from
  PaginasAdmitidas paginas;
  const std::string alvo = local.base + "/segredo";
  paginas.respostas["/leva"] = [alvo](SoupServerMessage* msg) {
    soup_server_message_set_redirect(msg, 302, alvo.c_str());
  };
  paginas.respostas["/script"] = [alvo](SoupServerMessage* msg) {
    const std::string html = "<html><body><script>location.href='" + alvo + "';</script></body></html>";
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, html.data(), html.size());
  };
  const std::string rede = "Por segurança, o navegador embutido não abre endereços deste computador nem da rede local.";
  struct Caso {
    std::string endereco;
    std::string aviso;
    std::string naBarra; // the refused address, wherever the page meant to go
  } casos[] = {
      {alvo, rede, alvo},
      {paginas.base + "/leva", rede, alvo},
      {paginas.base + "/script", rede, alvo},
      {"http://192.168.0.1/", rede, "http://192.168.0.1/"},
      {"file:///etc/passwd", "O navegador embutido só abre endereços https (ou http).", "file:///etc/passwd"},
      // Again, now that the view holds the page the script came from.
      {paginas.base + "/leva", rede, alvo},
  };
  SessaoDeNavegador& s = sessao();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.endereco);
    s.abrirUrl(c.endereco);
    ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(erro(), c.aviso);
    teste::girar(std::chrono::milliseconds(400)); // the view settles back on the page it still holds
    EXPECT_EQ(s.ativa().campoEndereco, c.naBarra);
    EXPECT_FALSE(s.ativa().carregando);
  }
  EXPECT_EQ(local.pedidos, 0);
  EXPECT_GE(paginas.pedidos, 2) << "the pages that led there were loaded";
}

// A download is asked about, naming the file and the site, and saved in the
// Downloads folder only on "Salvar", never over a file already there.
TEST_F(PainelDoNavegador, ADownloadIsSavedOnlyWhenThePersonSaysSo) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-downloads-XXXXXX").string();
  const std::string raiz = g_mkdtemp(modelo.data());
  const std::string pasta = raiz + "/Baixados";
  std::filesystem::create_directories(raiz + "/config");
  std::ofstream(raiz + "/config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << pasta << "\"\n";
  const std::string configAntes = g_getenv("XDG_CONFIG_HOME") ? g_getenv("XDG_CONFIG_HOME") : "";
  g_setenv("XDG_CONFIG_HOME", (raiz + "/config").c_str(), TRUE);
  g_reload_user_special_dirs_cache();
  ASSERT_EQ(pastaDosDownloads(), pasta);

  PaginasAdmitidas paginas;
  paginas.respostas["/baixar"] = [](SoupServerMessage* msg) {
    soup_server_message_set_status(msg, 200, nullptr);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Disposition",
                                 "attachment; filename=\"relatorio.csv\"");
    soup_server_message_set_response(msg, "text/csv", SOUP_MEMORY_STATIC, "a,b\n1,2\n", 8);
  };
  struct Pergunta {
    std::string nome, site, pasta;
  };
  std::vector<Pergunta> perguntas;
  bool salvar = false;
  const PerguntaDoDownload antes = perguntaDoDownload();
  perguntaDoDownload() = [&](GtkWidget*, std::string nome, std::string site, std::string p) -> base::Tarefa<bool> {
    perguntas.push_back({nome, site, p});
    co_return salvar;
  };
  auto lerArquivo = [](const std::string& caminho) {
    std::ifstream f(caminho);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  auto nomesNaPasta = [&] {
    std::vector<std::string> r;
    std::error_code e;
    for (const auto& a : std::filesystem::directory_iterator(pasta, e)) r.push_back(a.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  };
  const std::vector<std::string> esperados[] = {{}, {"relatorio.csv"}, {"relatorio (2).csv", "relatorio.csv"}};
  SessaoDeNavegador& s = sessao();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    salvar = i > 0;
    s.abrirUrl(paginas.base + "/baixar");
    ASSERT_TRUE(teste::esperarAte([&] { return perguntas.size() == static_cast<std::size_t>(i + 1); },
                                  std::chrono::seconds(20)));
    EXPECT_EQ(perguntas.back().nome, "relatorio.csv");
    EXPECT_EQ(perguntas.back().site, "127.0.0.1");
    EXPECT_EQ(perguntas.back().pasta, pasta);
    const std::string ultimo = i == 0 ? "" : pasta + "/" + esperados[i].front();
    auto pronto = [&] {
      return nomesNaPasta() == esperados[i] && (ultimo.empty() || lerArquivo(ultimo) == "a,b\n1,2\n");
    };
    EXPECT_TRUE(teste::esperarAte(pronto, std::chrono::seconds(10)));
    if (i == 0) teste::girar(std::chrono::milliseconds(500));
    EXPECT_EQ(nomesNaPasta(), esperados[i]) << "a cancelled download leaves nothing";
  }
  perguntaDoDownload() = antes;

  // The real question names the file and the site, and saves on "Salvar".
  s.abrirUrl(paginas.base + "/baixar");
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        dialogo = teste::janelaChamada("navegador-download");
        return dialogo && gtk_widget_get_mapped(dialogo);
      },
      std::chrono::seconds(20)));
  std::string textos;
  for (GtkWidget* l : teste::todos(dialogo, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
    textos += teste::textoDe(l) + "\n";
  EXPECT_NE(textos.find("relatorio.csv"), std::string::npos) << textos;
  EXPECT_NE(textos.find("127.0.0.1"), std::string::npos) << textos;
  EXPECT_EQ(teste::controlesMalNomeados(dialogo), std::vector<std::string>{});
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dialogo-botao-salvar")));
  EXPECT_TRUE(teste::esperarAte([&] { return lerArquivo(pasta + "/relatorio (3).csv") == "a,b\n1,2\n"; },
                                std::chrono::seconds(10)));
  EXPECT_EQ(lerArquivo(pasta + "/relatorio.csv"), "a,b\n1,2\n");
  EXPECT_EQ(erro(), "") << "a download is no failed page";

  if (configAntes.empty()) g_unsetenv("XDG_CONFIG_HOME");
  else g_setenv("XDG_CONFIG_HOME", configAntes.c_str(), TRUE);
  g_reload_user_special_dirs_cache();
  std::filesystem::remove_all(raiz);
}

TEST(DestinoDoDownload, KeepsTheNameButNotItsPathAndNeverTakesAnExistingFile) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-destino-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  std::ofstream(pasta + "/nota.txt") << "x";
  std::ofstream(pasta + "/nota (2).txt") << "x";
  struct Caso {
    const char* sugerido;
    std::string esperado;
  } casos[] = {
      {"relatorio.pdf", "relatorio.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"pasta\\arquivo.zip", "arquivo.zip"},
      {"..", "download"},
      {"", "download"},
      {"com\nquebra.txt", "comquebra.txt"},
      {"nota.txt", "nota (3).txt"},
  };
  for (const auto& c : casos) EXPECT_EQ(destinoDoDownload(pasta, c.sugerido), pasta + "/" + c.esperado) << c.sugerido;
  std::filesystem::remove_all(pasta);
}

} // namespace

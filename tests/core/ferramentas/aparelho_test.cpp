// The device tools through the executor, with the real permission gate: a
// fake native side stands for the screen, and the desktop's opener is a
// recorder. Programs, scripts and launchers are refused before anyone is
// asked, however they are disguised.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/ferramentas/aparelho/ferramentas_do_aparelho.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

class Aparelho : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* p = g_dir_make_tmp("aparelho-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    projeto.nome = "proj";
    projeto.caminho = raiz;
    registrarFerramentasDoAparelho();
    aberturaNoAparelho() = [this](std::string uri) -> base::Tarefa<bool> {
      abertos.push_back(uri);
      co_return abre;
    };
    ControleAparelho::instance().usarLadoNativo(
        [this](std::string metodo, json argumento) -> base::Tarefa<json> {
          chamadas.push_back({metodo, argumento});
          if (recusa) throw ErroDaPlataforma(*recusa);
          co_return resposta;
        },
        true);
  }
  void TearDown() override {
    for (const char* n : {"abrir_no_aparelho", "ver_aparelho", "controlar_aparelho"})
      CatalogoDeFerramentas::instance().remover(n);
    aberturaNoAparelho() = {};
    ControleAparelho::instance().esquecerLadoNativo();
    fs::remove_all(raiz);
    ComPermissoes::TearDown();
  }

  std::string arquivo(const std::string& nome, const std::string& conteudo, fs::perms modo = fs::perms::owner_read |
                                                                                             fs::perms::owner_write) {
    const std::string c = raiz + "/" + nome;
    teste::escreverArquivo(c, conteudo);
    fs::permissions(c, modo);
    return c;
  }

  Acao executar(const std::string& nome, ordered_json args, std::optional<Projeto> p = std::nullopt) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-aparelho";
    c.projeto = p ? *p : projeto;
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(c)));
  }

  std::string raiz;
  Projeto projeto;
  std::vector<std::string> abertos;
  bool abre = true;
  std::vector<std::pair<std::string, json>> chamadas;
  json resposta = json::object();
  std::optional<std::optional<std::string>> recusa;
};

TEST_F(Aparelho, ProgramasScriptsEAtalhosNuncaSaoAbertosNemPedidos) {
  arquivo("instalar.sh", "echo oi\n");
  arquivo("rodar", "dados\n", fs::perms::owner_all);
  arquivo("notas.txt", "#!/bin/sh\nrm -rf ~\n");
  arquivo("leia.txt", "\xEF\xBB\xBF\n# comentário\n[Desktop Entry]\nExec=sh\n");
  arquivo("binario.dat", std::string("\x7F" "ELF\x02\x01", 6));
  arquivo("lancador.desktop", "[Desktop Entry]\nExec=sh\n");
  fs::create_symlink("/bin/sh", raiz + "/manual.pdf");
  arquivo("alvo.txt", "#!/bin/sh\n");
  fs::create_symlink(raiz + "/alvo.txt", raiz + "/disfarce.pdf");
  for (const char* nome : {"instalar.sh", "rodar", "notas.txt", "leia.txt", "binario.dat", "lancador.desktop",
                           "manual.pdf", "disfarce.pdf"}) {
    respostas = {true};
    const Acao a = executar("abrir_no_aparelho", {{"alvo", nome}});
    EXPECT_FALSE(a.ok) << nome;
    EXPECT_NE(a.texto.find("programas, scripts e atalhos"), std::string::npos) << nome << ": " << a.texto;
  }
  EXPECT_TRUE(pedidos.empty());
  EXPECT_TRUE(abertos.empty());
}

TEST_F(Aparelho, AbrirArquivoOuLinkSegueACercaAPermissaoEAPrevia) {
  const std::string pdf = arquivo("relatorio.pdf", "%PDF-1.4\n");
  arquivo("index.html", "<html></html>");
  fs::create_directories(raiz + "/https:");
  arquivo("https:/caminho", "sem host\n");

  respostas = {true};
  Acao a = executar("abrir_no_aparelho", {{"alvo", "  relatorio.pdf "}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Abriu relatorio.pdf");
  EXPECT_EQ(a.texto, "Aberto no aplicativo padrão deste aparelho: relatorio.pdf");
  EXPECT_EQ(a.detalhe, pdf);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].capacidade, Capacidade::aplicativos);
  EXPECT_EQ(pedidos[0].texto, "abrir " + pdf);
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos[0], "file://" + pdf);

  // A page is prepared for the preview, never opened and never asked about.
  a = executar("abrir_no_aparelho", {{"alvo", "index.html"}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.rotulo, "Prévia pronta: index.html");
  EXPECT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(abertos.size(), 1u);

  // A folder is no program: it is asked about and handed on like a file.
  fs::create_directories(raiz + "/saida");
  respostas = {true};
  a = executar("abrir_no_aparelho", {{"alvo", "saida"}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(pedidos.back().texto, "abrir " + raiz + "/saida");
  EXPECT_EQ(abertos.back(), "file://" + raiz + "/saida");

  // Without a host an https text is a path of the project.
  respostas = {true};
  a = executar("abrir_no_aparelho", {{"alvo", "https:/caminho"}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(abertos.back(), "file://" + raiz + "/https:/caminho");

  respostas = {true};
  a = executar("abrir_no_aparelho", {{"alvo", "https://exemplo.com.br/a/b"}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(pedidos.back().texto, "abrir https://exemplo.com.br/a/b");
  EXPECT_EQ(abertos.back(), "https://exemplo.com.br/a/b");

  // Nothing could take it: an answer, not a failure.
  abre = false;
  respostas = {true};
  a = executar("abrir_no_aparelho", {{"alvo", "relatorio.pdf"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.rotulo, "Não abriu relatorio.pdf");
  EXPECT_EQ(a.texto, "O sistema não encontrou um aplicativo capaz de abrir: relatorio.pdf");

  // The person says no.
  respostas = {false};
  a = executar("abrir_no_aparelho", {{"alvo", "relatorio.pdf"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.rotulo.rfind("Recusado: ", 0), 0u) << a.rotulo;
}

TEST_F(Aparelho, AbrirRecusaAntesDePerguntar) {
  const std::string fora = raiz + "-fora.pdf";
  teste::escreverArquivo(fora, "%PDF");
  fs::create_directories(raiz + "/dentro");
  fs::create_symlink(fora, raiz + "/dentro/atalho.pdf");
  Projeto ssh = projeto;
  ssh.onde = OndeMora::ssh;
  ssh.host = "servidor";
  struct Caso {
    std::string alvo;
    std::optional<Projeto> projeto;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"   ", std::nullopt, "Informe o link ou arquivo a abrir."},
      {"http://127.0.0.1:8080/painel", std::nullopt, "Não abro endereços de IP direto, só nomes de site."},
      {"HTTP://169.254.169.254/latest", std::nullopt, "Não abro endereços de IP direto, só nomes de site."},
      {"https://impressora.local/", std::nullopt, "Não abro endereços da rede interna."},
      {"relatorio.pdf", ssh, "Arquivo remoto não pode ser aberto por um aplicativo deste aparelho. Baixe-o primeiro."},
      {"falta.pdf", std::nullopt, "Arquivo não encontrado: " + raiz + "/falta.pdf"},
      {fora, std::nullopt, "Fora das pastas permitidas: " + fora},
      {"dentro/atalho.pdf", std::nullopt, "Fora das pastas permitidas: " + fora},
  };
  for (const auto& c : casos) {
    respostas = {true};
    auto corpo = [&]() -> base::Tarefa<Acao> {
      ChamadaDeFerramenta chamada;
      chamada.conversaId = "conversa-aparelho";
      chamada.projeto = c.projeto ? *c.projeto : projeto;
      auto t = Ferramentas::instance().executar("abrir_no_aparelho", ValorJson(ordered_json{{"alvo", c.alvo}}),
                                                std::move(chamada));
      Acao r = co_await std::move(t);
      co_return r;
    };
    // The companion's fence refuses a remote project on its own; outside it
    // the tool must.
    const Acao a =
        base::rodar(c.projeto ? corpo() : Permissoes::rodarNaCercaDaDazudir({raiz}, corpo));
    EXPECT_FALSE(a.ok) << c.alvo;
    EXPECT_EQ(a.texto, "Erro em abrir_no_aparelho: " + c.erro) << c.alvo;
  }
  EXPECT_TRUE(pedidos.empty());
  EXPECT_TRUE(abertos.empty());
  fs::remove(fora);
}

TEST_F(Aparelho, ControlarConfereOPedidoAntesDaPessoaEPassaOsArgumentos) {
  definir(Capacidade::controleAparelho, Permissao::perguntar);
  struct Caso {
    ordered_json args;
    std::string erro;
  };
  const std::vector<Caso> invalidos = {
      {{{"acao", "pular"}}, "Ação de aparelho desconhecida: pular"},
      {{{"acao", " DIGITAR "}, {"texto", " \n\t "}}, "digitar precisa do campo texto."},
      {{{"acao", "clicar_texto"}}, "clicar_texto precisa do campo texto."},
      {{{"acao", "focar_janela"}, {"texto", ""}}, "focar_janela precisa do campo texto."},
      {{{"acao", "digitar"}, {"texto", std::string(8001, 'a')}}, "O texto passa do limite de 8 mil caracteres."},
  };
  for (const auto& c : invalidos) {
    const Acao a = executar("controlar_aparelho", c.args);
    EXPECT_EQ(a.texto, "Erro em controlar_aparelho: " + c.erro) << c.args.dump();
  }
  EXPECT_TRUE(pedidos.empty());
  EXPECT_TRUE(chamadas.empty());

  respostas = {true};
  resposta = {{"ok", true}, {"mensagem", "  Digitou 8000 caracteres. "}};
  const std::string longo = "ab  \n cd" + std::string(7992, 'x');
  Acao a = executar("controlar_aparelho", {{"acao", "Digitar"}, {"texto", longo}, {"acao_extra", 1}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Executou digitar");
  EXPECT_EQ(a.texto, "Digitou 8000 caracteres.");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].capacidade, Capacidade::controleAparelho);
  EXPECT_EQ(pedidos[0].texto, "digitar: ab cd" + std::string(7992, 'x'));
  EXPECT_EQ(a.detalhe, pedidos[0].texto);
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].first, "agir");
  EXPECT_EQ(chamadas[0].second["acao"], "digitar"); // the name wins over what the model sent
  EXPECT_EQ(chamadas[0].second["texto"], longo);
  EXPECT_EQ(chamadas[0].second["acao_extra"], 1);

  respostas = {true};
  resposta = {{"ok", false}};
  a = executar("controlar_aparelho", {{"acao", "clicar"}, {"x", 10}, {"y", 20}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.rotulo, "Não executou clicar");
  EXPECT_EQ(a.texto, "O aparelho recusou a ação.");
  EXPECT_EQ(pedidos.back().texto, "clicar");

  respostas = {true};
  resposta = nullptr; // no answer at all
  a = executar("controlar_aparelho", {{"acao", "tecla"}, {"tecla", "enter"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.texto, "O aparelho recusou a ação.");
}

TEST_F(Aparelho, FalhasDoLadoNativoViramOTextoDaTabela) {
  definir(Capacidade::controleAparelho, Permissao::permitir);
  struct Caso {
    const char* ferramenta;
    std::optional<std::optional<std::string>> recusa;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"ver_aparelho", std::optional<std::string>("Sem tela."), "Sem tela."},
      {"controlar_aparelho", std::optional<std::string>("Sem tela."), "Sem tela."},
      {"ver_aparelho", std::optional<std::string>(), "Controle do aparelho indisponível."},
      {"controlar_aparelho", std::optional<std::string>(), "A ação foi recusada pelo aparelho."},
  };
  for (const auto& c : casos) {
    recusa = c.recusa;
    const Acao a = executar(c.ferramenta, {{"acao", "voltar"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.texto, std::string("Erro em ") + c.ferramenta + ": " + c.texto);
  }
  recusa.reset();
  ControleAparelho::instance().esquecerLadoNativo();
  EXPECT_FALSE(ferramentaTemCorpo("ver_aparelho"));
  EXPECT_TRUE(ferramentaTemCorpo("abrir_no_aparelho"));
  // Not offered, yet a call that reaches the branch still answers.
  for (const char* f : {"ver_aparelho", "controlar_aparelho"}) {
    const Acao a = executar(f, {{"acao", "voltar"}});
    EXPECT_EQ(a.texto, std::string("Erro em ") + f + ": A integração nativa de controle não foi carregada.");
  }
}

TEST_F(Aparelho, VerDevolveALeituraInteiraEAJanelaComoDetalhe) {
  definir(Capacidade::controleAparelho, Permissao::perguntar);
  EXPECT_TRUE(ferramentaTemCorpo("ver_aparelho"));
  EXPECT_TRUE(ferramentaTemCorpo("controlar_aparelho"));
  respostas = {true, true};
  resposta = {{"pacote", "org.exemplo"}, {"controles", json::array({{{"nome", "OK"}}})}};
  Acao a = executar("ver_aparelho", ordered_json::object());
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.rotulo, "Leu a tela do aparelho");
  EXPECT_EQ(json::parse(a.texto), resposta);
  EXPECT_EQ(a.detalhe, "org.exemplo");
  EXPECT_EQ(pedidos.back().texto, "ler os controles visíveis da tela");
  EXPECT_EQ(chamadas.back().first, "observar");
  resposta["janela"] = "Editor";
  a = executar("ver_aparelho", ordered_json::object());
  EXPECT_EQ(a.detalhe, "Editor");

  respostas = {false};
  a = executar("ver_aparelho", ordered_json::object());
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.texto, "Sem permissão para ver_aparelho. " + std::string(nomeDe(Capacidade::controleAparelho)) + ": recusado.");
  EXPECT_EQ(chamadas.size(), 2u);
}

TEST(ControleAparelho, MapaDaRespostaENaoMexeNosArgumentos) {
  EXPECT_EQ(ControleAparelho::_mapa(nullptr), json::object());
  EXPECT_EQ(ControleAparelho::_mapa(json{{"1", true}}), (json{{"1", true}}));
  json visto;
  ControleAparelho::instance().usarLadoNativo(
      [&](std::string, json a) -> base::Tarefa<json> {
        visto = a;
        co_return nullptr;
      },
      false);
  const json args = {{"acao", "outra"}, {"x", 3}};
  const json r = base::rodar(ControleAparelho::instance().agir("clicar", args));
  EXPECT_EQ(r, json::object());
  EXPECT_EQ(visto, (json{{"acao", "clicar"}, {"x", 3}}));
  EXPECT_EQ(args["acao"], "outra");
  EXPECT_FALSE(ControleAparelho::instance().disponivel());
  ControleAparelho::instance().esquecerLadoNativo();
}

} // namespace
} // namespace zerezi

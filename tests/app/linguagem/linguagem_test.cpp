// The language tools through the executor against the real clangd, on a
// small C++ project in a temporary folder: definition, hover, references,
// symbols, diagnostics, calls, and a rename written into three files and
// kept in the turn checkpoint; the refusals come before any server starts.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/linguagem/linguagem_ferramentas.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kSeteFerramentas[] = {"linguagem_definicao",    "linguagem_descricao", "linguagem_chamadas",
                                            "linguagem_diagnosticar", "linguagem_simbolos",  "linguagem_referencias",
                                            "linguagem_renomear"};

void linguagemEscrever(const std::string& caminho, const std::string& texto) {
  std::ofstream(caminho, std::ios::binary) << texto;
}

class FerramentasDeLinguagem : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    if (!zerezi::Lsp::instance().descobrir("a.cpp")) GTEST_SKIP() << "clangd não está instalado";
    pasta = raiz_ + "/proj";
    fs::create_directories(pasta);
    // The compilation database lists every file, so the server's index
    // knows the references outside the open file.
    json banco = json::array();
    for (const char* f : {"util.cpp", "main.cpp", "erro.cpp"})
      banco.push_back({{"directory", pasta}, {"file", pasta + "/" + f},
                       {"arguments", {"c++", "-std=c++17", "-c", pasta + "/" + f}}});
    linguagemEscrever(em("compile_commands.json"), banco.dump());
    linguagemEscrever(em("util.hpp"), "#pragma once\nint somar(int a, int b);\n");
    linguagemEscrever(em("util.cpp"), "#include \"util.hpp\"\n\nint somar(int a, int b) { return a + b; }\n");
    linguagemEscrever(em("main.cpp"), "#include \"util.hpp\"\n\n"
                                      "// Soma o número consigo mesmo.\n"
                                      "int dobro(int x) { return somar(x, x); }\n\n"
                                      "int main() { return dobro(2); }\n");
    linguagemEscrever(em("erro.cpp"), "int f() { return desconhecido; }\n");
    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "proj";
    projeto.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    conversa.projeto = "proj";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::registrarFerramentasDeLinguagem();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::Permissoes::instance().aoPerguntar = [this](zerezi::Capacidade, std::string pedido) -> base::Tarefa<bool> {
      pedidos.push_back(pedido);
      co_return true;
    };
  }
  void TearDown() override {
    for (const char* n : kSeteFerramentas) zerezi::CatalogoDeFerramentas::instance().remover(n);
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    zerezi::Projetos::instance().trecho = zerezi::TrechoDeEdicao::padrao();
    FerramentasTeste::TearDown();
  }

  zerezi::Acao executar(const std::string& nome, json args, const std::string& turno = {},
                        std::optional<zerezi::Projeto> outro = std::nullopt) {
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = outro ? *outro : projeto;
    c.nomeDoProjeto = c.projeto->nome;
    c.mensagemId = turno;
    return base::rodar(zerezi::Ferramentas::instance().executar(nome, zerezi::ValorJson(nlohmann::ordered_json(args)),
                                                                std::move(c)));
  }

  std::string em(const std::string& nome) const { return pasta + "/" + nome; }

  std::string pasta;
  zerezi::Projeto projeto;
  std::vector<std::string> pedidos;
};

TEST_F(FerramentasDeLinguagem, DefinicaoDescricaoReferenciasESimbolosVemDoClangd) {
  // somar in main.cpp line 4: "int dobro(int x) { return somar(x, x); }", column 27.
  const auto d = executar("linguagem_definicao", {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 27}});
  ASSERT_TRUE(d.ok) << d.texto;
  EXPECT_EQ(d.rotulo, "Achou definição em main.cpp");
  EXPECT_EQ(d.detalhe, "clangd");
  EXPECT_EQ(d.texto.rfind("Definição (clangd):\n", 0), 0u) << d.texto;
  // The declaration in the header or, once the index has it, the body.
  EXPECT_TRUE(std::regex_search(d.texto, std::regex("\nutil\\.(hpp:2|cpp:3):5\n(.*\n)*> [23] \\| int somar\\(int a, int b\\)")))
      << d.texto;

  const auto h = executar("linguagem_descricao", {{"caminho", "main.cpp"}, {"linha", "4"}, {"coluna", 5}});
  ASSERT_TRUE(h.ok) << h.texto;
  EXPECT_EQ(h.rotulo, "Leu descrição em main.cpp");
  EXPECT_EQ(h.texto.rfind("Descrição (clangd):\n", 0), 0u) << h.texto;
  EXPECT_NE(h.texto.find("dobro"), std::string::npos) << h.texto;
  EXPECT_NE(h.texto.find("Soma o número consigo mesmo."), std::string::npos) << h.texto;

  const auto r = executar("linguagem_referencias", {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 27}});
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(r.rotulo, "Encontrou referências em main.cpp");
  const json refs = json::parse(r.texto);
  EXPECT_EQ(refs["servidor"], "clangd");
  EXPECT_EQ(refs["operacao"], "referencias");
  ASSERT_TRUE(refs["dados"].is_array());
  std::set<std::string> arquivos;
  for (const auto& l : refs["dados"]) arquivos.insert(fs::path(l["uri"].get<std::string>()).filename().string());
  EXPECT_TRUE(arquivos.contains("main.cpp") && arquivos.contains("util.hpp")) << r.texto;

  const auto s = executar("linguagem_simbolos", {{"caminho", em("main.cpp")}});
  ASSERT_TRUE(s.ok) << s.texto;
  EXPECT_EQ(s.rotulo, "Leu símbolos de main.cpp");
  const json simbolos = json::parse(s.texto);
  EXPECT_EQ(simbolos["operacao"], "simbolos");
  std::vector<std::string> nomes;
  for (const auto& x : simbolos["dados"]) nomes.push_back(x["name"]);
  EXPECT_EQ(nomes, (std::vector<std::string>{"dobro", "main"}));
  // Each call passed the files capability through the gate.
  EXPECT_EQ(pedidos.size(), 4u);
  EXPECT_EQ(pedidos.front(), "linguagem_definicao main.cpp");
}

TEST_F(FerramentasDeLinguagem, DiagnosticosDeUmArquivoComErroEArquivoLimpo) {
  const auto e = executar("linguagem_diagnosticar", {{"caminho", "erro.cpp"}});
  ASSERT_TRUE(e.ok) << e.texto;
  EXPECT_EQ(e.rotulo, "Diagnosticou erro.cpp");
  const json d = json::parse(e.texto);
  EXPECT_EQ(d["operacao"], "diagnosticos");
  ASSERT_FALSE(d["dados"].empty()) << e.texto;
  EXPECT_NE(d["dados"][0]["message"].get<std::string>().find("desconhecido"), std::string::npos) << e.texto;
  EXPECT_EQ(d["dados"][0]["range"]["start"]["line"], 0);
  // The problems panel is told what the model saw.
  const auto painel = zerezi::DiagnosticosLsp::instance().ultimos(em("erro.cpp"));
  ASSERT_EQ(painel.size(), d["dados"].size());
  EXPECT_EQ(painel[0].linha, 1);
  EXPECT_EQ(painel[0].severidade, zerezi::SeveridadeProblema::erro);

  const auto limpo = executar("linguagem_diagnosticar", {{"caminho", "util.cpp"}});
  ASSERT_TRUE(limpo.ok) << limpo.texto;
  EXPECT_EQ(json::parse(limpo.texto)["dados"], json::array());
}

TEST_F(FerramentasDeLinguagem, ChamadasNasDuasDirecoesOuSoNaPedida) {
  // dobro, line 4 column 5: called by main, calls somar.
  const auto entrada = executar("linguagem_chamadas",
                                {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 5}, {"direcao", " entrada "}});
  ASSERT_TRUE(entrada.ok) << entrada.texto;
  EXPECT_EQ(entrada.rotulo, "Mapeou chamadas em main.cpp");
  EXPECT_EQ(entrada.texto, "Chamadas de dobro (main.cpp:4) — clangd\nQuem chama (1):\n  main.cpp:6:21 main")
      << entrada.texto;
  // Any other direction asks for both; older servers refuse the outgoing
  // request, and their error reaches the model as the object's text.
  for (const char* direcao : {"saida", "ambas", "qualquer"}) {
    const auto a =
        executar("linguagem_chamadas", {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 5}, {"direcao", direcao}});
    if (!a.ok) {
      EXPECT_EQ(a.texto.rfind("Erro em linguagem_chamadas: {code: -32601, message: method not found}", 0), 0u)
          << a.texto;
      continue;
    }
    EXPECT_NE(a.texto.find("Chamadas feitas (1):\n  util.cpp:3:5 somar"), std::string::npos) << a.texto;
    EXPECT_EQ(a.texto.find("Quem chama") != std::string::npos, std::string(direcao) != "saida") << a.texto;
  }
}

TEST_F(FerramentasDeLinguagem, RenomearTocaTresArquivosEDeixaTresEstadosAnterioresNoCheckpoint) {
  const std::map<std::string, std::string> antes = {
      {"util.hpp", teste::lerArquivo(em("util.hpp"))},
      {"util.cpp", teste::lerArquivo(em("util.cpp"))},
      {"main.cpp", teste::lerArquivo(em("main.cpp"))}};
  // The server's index of the other files is built in the background; a
  // first answer that lists them says it is ready.
  bool pronto = false;
  for (int i = 0; i < 20 && !pronto; ++i) {
    const auto r = executar("linguagem_referencias", {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 27}});
    pronto = r.ok && r.texto.find("util.cpp") != std::string::npos;
  }
  ASSERT_TRUE(pronto);

  auto& s = preparar();
  const std::string turno = *s.mensagemId;
  const auto r = executar("linguagem_renomear",
                          {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 27}, {"novo_nome", " adicionar "}}, turno);
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(r.rotulo, "Renomeou adicionar em 3 arquivo(s)");
  EXPECT_EQ(r.texto, "Renomeação semântica aplicada em 3 arquivo(s) (+3 -3).");
  std::vector<std::string> escritos;
  std::istringstream linhas(r.detalhe);
  for (std::string l; std::getline(linhas, l);) escritos.push_back(fs::path(l).filename().string());
  std::sort(escritos.begin(), escritos.end());
  EXPECT_EQ(escritos, (std::vector<std::string>{"main.cpp", "util.cpp", "util.hpp"}));
  EXPECT_EQ(teste::lerArquivo(em("util.hpp")), "#pragma once\nint adicionar(int a, int b);\n");
  EXPECT_NE(teste::lerArquivo(em("main.cpp")).find("return adicionar(x, x);"), std::string::npos);

  auto registro = zerezi::Checkpoints::instance().recuperarTurno(turno);
  ASSERT_TRUE(registro);
  EXPECT_EQ(registro->arquivos.size(), 3u);
  const auto volta = base::rodar(zerezi::Checkpoints::instance().restaurar(*registro, &projeto));
  EXPECT_TRUE(volta.concluiu());
  for (const auto& [nome, texto] : antes) EXPECT_EQ(teste::lerArquivo(em(nome)), texto) << nome;
  motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
}

TEST_F(FerramentasDeLinguagem, RecusasVemAntesDeQualquerServidor) {
  zerezi::Projeto ssh;
  ssh.nome = "remoto";
  ssh.caminho = "/srv/app";
  ssh.onde = zerezi::OndeMora::ssh;
  struct Caso {
    const char* nome;
    json args;
    bool remoto;
    std::string erro;
  };
  const std::string local = "A análise de linguagem precisa de um projeto local neste computador. Em projeto remoto, "
                            "use o LSP do Quelvo/remote pareado.";
  const Caso casos[] = {
      {"linguagem_simbolos", json::object(), true, local},
      {"linguagem_renomear", {{"caminho", "main.cpp"}, {"linha", 0}}, true, local},
      {"linguagem_diagnosticar", {{"caminho", "  "}}, false, "Informe o arquivo do projeto."},
      {"linguagem_definicao", {{"caminho", "main.cpp"}, {"linha", 0}, {"coluna", "x"}}, false,
       "linha precisa ser um inteiro maior que zero."},
      {"linguagem_chamadas", {{"caminho", "main.cpp"}, {"linha", "3"}, {"coluna", -2}}, false,
       "coluna precisa ser um inteiro maior que zero."},
      {"linguagem_descricao", {{"caminho", "main.cpp"}, {"linha", 1.5}}, false,
       "coluna precisa ser um inteiro maior que zero."},
      {"linguagem_renomear", {{"caminho", "main.cpp"}, {"linha", 4}, {"coluna", 27}, {"novo_nome", " "}}, false,
       "O novo nome não pode ficar vazio."},
      {"linguagem_simbolos", {{"caminho", "../fora.cpp"}}, false, "Arquivo fora da pasta do projeto."},
      {"linguagem_simbolos", {{"caminho", "nota.txt"}}, false,
       "O Zerezi não tem servidor de linguagem configurado para \".txt\". Use buscar_arquivos ou validar_projeto para "
       "este arquivo."},
  };
  linguagemEscrever(em("nota.txt"), "x\n");
  for (const auto& c : casos) {
    const auto a = executar(c.nome, c.args, {}, c.remoto ? std::optional(ssh) : std::nullopt);
    EXPECT_FALSE(a.ok) << c.nome;
    // The executor adds the path it resolved after the reason.
    EXPECT_EQ(a.texto.rfind(std::string("Erro em ") + c.nome + ": " + c.erro, 0), 0u) << a.texto;
  }
}

// A coding turn of a local project offers the seven tools when a server is
// installed; without one they are left out.
TEST_F(FerramentasDeLinguagem, UmTurnoDeCodigoOfereceAsSeteQuandoHaServidor) {
  zerezi::ProviderProfile p("p");
  p.kind = zerezi::ProviderKind::openai;
  p.baseUrl = "http://127.0.0.1:9/v1";
  auto nomes = [&] {
    std::set<std::string> r;
    for (const auto& f : zerezi::listaDeFerramentas(*estado).ferramentasPara(p, "m", conversa)) r.insert(f.nome);
    return r;
  };
  const auto com = nomes();
  for (const char* n : kSeteFerramentas) EXPECT_TRUE(com.contains(n)) << n;
  const auto achar = zerezi::Lsp::acharExecutavel;
  zerezi::Lsp::acharExecutavel = [](const std::string&) { return std::optional<std::string>(); };
  const auto sem = nomes();
  zerezi::Lsp::acharExecutavel = achar;
  for (const char* n : kSeteFerramentas) EXPECT_FALSE(sem.contains(n)) << n;
}

} // namespace

// A coding turn end to end: the real listener and tool loop over the fake
// provider in each wire format, the file tools on a real git repository,
// the permission gate answered through its callback, and the turn undone
// from the vault.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/contexto_do_chat.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/ferramentas/aparelho/ferramentas_do_aparelho.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/saida_do_comando.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using teste::ChamadaDoModelo;
using teste::finalAnthropic;
using teste::finalGemini;
using teste::finalOpenAi;
using teste::finalOpenAiCom;
using teste::rodadaAnthropic;
using teste::rodadaGemini;
using teste::rodadaOpenAi;

class TurnoDeCodigo : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    repo = raiz_ + "/repo";
    fs::create_directories(repo);
    teste::saidaDoGit(repo, "init -q -b principal");
    teste::saidaDoGit(repo, "config user.email pessoa@exemplo.com");
    teste::saidaDoGit(repo, "config user.name Pessoa");
    for (const auto& [nome, conteudo] : originais) teste::escreverArquivo(repo + "/" + nome, conteudo);
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicial");
    // The person's own uncommitted work, which no undo may touch.
    teste::escreverArquivo(repo + "/pessoa.txt", "mudança da pessoa\n");
    teste::escreverArquivo(raiz_ + "/fora.txt", "segredo-de-fora\n");
    head = teste::saidaDoGit(repo, "rev-parse HEAD");
    ramo = teste::saidaDoGit(repo, "rev-parse --abbrev-ref HEAD");

    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "repo";
    projeto.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    conversa.projeto = "repo";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));

    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      registradas.push_back(n);
    // The content searches below read the built-in walk's form; ripgrep's
    // has its own test (busca_no_turno_test).
    zerezi::Ferramentas::instance().comandoRg = "rg-ausente-neste-teste";
    zerezi::Permissoes::instance().aoPerguntar = [this](zerezi::Capacidade c,
                                                        std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(std::string(zerezi::idDe(c)) + " " + pedido);
      if (recusar && recusar(pedido)) co_return false;
      co_return pedido.find("recusado") == std::string::npos;
    };
  }
  void TearDown() override {
    zerezi::Ferramentas::instance().comandoRg = "rg";
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    zerezi::Projetos::instance().trecho = zerezi::TrechoDeEdicao::padrao();
    FerramentasTeste::TearDown();
  }

  std::map<std::string, std::string> originais{{"a.txt", "alfa\nbeta\ngama\n"},
                                               {"b.txt", "um\ndois\n"},
                                               {"d.txt", "velho\n"},
                                               {"e.txt", "apagar\n"},
                                               {"recusado.txt", "intocado\n"},
                                               {"pessoa.txt", "original da pessoa\n"}};
  std::string repo, head, ramo;
  zerezi::Projeto projeto;
  std::vector<std::string> perguntas;
  std::function<bool(const std::string&)> recusar;

  zerezi::Acao executar(const std::string& nome, json args) {
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = projeto;
    c.nomeDoProjeto = "repo";
    return base::rodar(zerezi::Ferramentas::instance().executar(nome, zerezi::ValorJson(nlohmann::ordered_json(args)),
                                                                std::move(c)));
  }
};

std::string numeradas(int n) {
  std::string r;
  for (int i = 1; i <= n; ++i) r += "l" + std::to_string(i) + "\n";
  return r;
}

TEST_F(TurnoDeCodigo, LeituraPaginaEBuscaLimita) {
  teste::escreverArquivo(repo + "/oitocentas.txt", numeradas(800));
  teste::escreverArquivo(repo + "/longo.txt", numeradas(801));
  struct Caso {
    std::string arquivo;
    json args;
    std::string comeco;
  };
  const std::vector<Caso> casos = {
      {"oitocentas.txt", json::object(), "     1\tl1\n"},
      {"longo.txt", json::object(),
       "[Arquivo com 801 linhas; exibindo 1-400. Use linha_inicial e quantidade_linhas para continuar.]\n     1\tl1"},
      {"longo.txt", {{"linha_inicial", 5000}}, "[Arquivo com 801 linhas; exibindo 801-801."},
      {"longo.txt", {{"quantidade_linhas", 5000}}, "[Arquivo com 801 linhas; exibindo 1-800."},
      {"a.txt", {{"linha_inicial", "1"}}, "[Arquivo com 3 linhas; exibindo 1-3."},
  };
  for (auto c : casos) {
    c.args["caminho"] = c.arquivo;
    const auto a = executar("ler_arquivo", c.args);
    EXPECT_TRUE(a.ok) << a.texto;
    EXPECT_TRUE(a.texto.starts_with(c.comeco)) << c.args.dump() << "\n" << a.texto.substr(0, 200);
    EXPECT_EQ(a.rotulo, "Leu " + c.arquivo);
  }

  fs::create_directories(repo + "/src/fundo");
  teste::escreverArquivo(repo + "/src/fundo/tres.txt", "alvo 1\nalvo 2\nalvo 3\n");
  const std::vector<std::pair<json, std::size_t>> limites = {{"abc", 3}, {0, 1}, {2, 2}};
  for (const auto& [limite, linhas] : limites) {
    const auto a = executar("buscar_arquivos", {{"texto", "alvo"}, {"limite", limite}});
    EXPECT_EQ(static_cast<std::size_t>(std::count(a.texto.begin(), a.texto.end(), '\n')) + 1, linhas) << a.texto;
  }
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "ALVO"}, {"diferenciar_maiusculas", false}}).texto.rfind(
                "src/fundo/tres.txt:1:1: alvo 1", 0),
            0u);
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "nada-disso"}}).texto, "Nada encontrado.");
  const auto achados = executar("encontrar_arquivos", {{"padrao", "**/*.txt"}}).texto;
  EXPECT_NE(achados.find("src/fundo/tres.txt"), std::string::npos);
  EXPECT_NE(achados.find("a.txt"), std::string::npos);
  EXPECT_EQ(executar("encontrar_arquivos", {{"padrao", "src/*.txt"}}).texto,
            "Nenhum arquivo casa com \"src/*.txt\".");
}

// Every file a tool writes or removes is read again at the project's next map.
TEST_F(TurnoDeCodigo, CadaArquivoQueUmaFerramentaMudaVoltaAoIndiceDoProjeto) {
  auto& indice = zerezi::InteligenciaProjeto::instance();
  const std::string raiz = fs::path(repo).lexically_normal().string();
  struct Caso {
    const char* ferramenta;
    json args;
    const char* relativo;
  };
  const std::vector<Caso> casos{
      {"escrever_arquivo", {{"caminho", "novo/x.txt"}, {"conteudo", "x\n"}}, "novo/x.txt"},
      {"editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}, "a.txt"},
      {"aplicar_patch",
       {{"alteracoes", json::array({{{"caminho", "b.txt"}, {"trecho_antigo", "um"}, {"trecho_novo", "UM"}}})}},
       "b.txt"},
      {"aplicar_patch", {{"alteracoes", json::array({{{"caminho", "d.txt"}, {"modo", "remover"}}})}}, "d.txt"},
      {"remover_arquivo", {{"caminho", repo + "/e.txt"}}, "e.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ferramenta);
    ASSERT_TRUE(base::rodar(indice.mapear(projeto)));
    ASSERT_TRUE(indice.mapasEmMemoria.contains(raiz));
    const auto r = executar(c.ferramenta, c.args);
    ASSERT_TRUE(r.ok) << r.texto;
    EXPECT_FALSE(indice.mapasEmMemoria.contains(raiz));
    EXPECT_EQ(indice.alteracoesPendentes[raiz], std::set<std::string>{c.relativo});
  }
  indice.mapasEmMemoria.erase(raiz);
  indice.alteracoesPendentes.erase(raiz);
}

TEST_F(TurnoDeCodigo, EscritaRecusaNumeracaoTrocaTodasEPatchSeRestaura) {
  const auto numerado = executar("escrever_arquivo", {{"caminho", "n.txt"}, {"conteudo", "     1\ta\n     2\tb\n     3\tc\n"}});
  EXPECT_FALSE(numerado.ok);
  EXPECT_NE(numerado.texto.find("O conteúdo veio com o número de linha da leitura"), std::string::npos);
  EXPECT_FALSE(fs::exists(repo + "/n.txt"));
  EXPECT_TRUE(executar("escrever_arquivo", {{"caminho", "n.txt"}, {"conteudo", "     1\ta\n     2\tb\n"}}).ok);

  teste::escreverArquivo(repo + "/vazio.txt", "");
  EXPECT_EQ(executar("escrever_arquivo", {{"caminho", "vazio.txt"}, {"conteudo", "x\n"}}).rotulo, "Criado vazio.txt");
  EXPECT_EQ(executar("escrever_arquivo", {{"caminho", "vazio.txt"}, {"conteudo", "y\n"}}).rotulo, "Editado vazio.txt");

  teste::escreverArquivo(repo + "/z.txt", "x\r\nx\r\nx\r\n");
  const auto todas = executar("editar_arquivo", {{"caminho", "z.txt"}, {"trecho_antigo", "x"}, {"trecho_novo", "y\nw"},
                                                  {"substituir_todas", "TRUE"}});
  EXPECT_EQ(todas.rotulo, "Editou z.txt (3 trocas)");
  EXPECT_NE(todas.texto.find("3 ocorrências trocadas."), std::string::npos);
  EXPECT_EQ(teste::lerArquivo(repo + "/z.txt"), "y\r\nw\r\ny\r\nw\r\ny\r\nw\r\n");

  // The second write is refused after the first landed: the batch is put back.
  teste::escreverArquivo(repo + "/segundo.txt", "dois\n");
  recusar = [this](const std::string& pedido) {
    return pedido.find("segundo.txt") != std::string::npos && teste::lerArquivo(repo + "/b.txt") != "um\ndois\n";
  };
  const json patch = json::array({{{"caminho", "b.txt"}, {"trecho_antigo", "um"}, {"trecho_novo", "UM"}},
                                  {{"caminho", "segundo.txt"}, {"trecho_antigo", "dois"}, {"trecho_novo", "DOIS"}}});
  const auto lote = executar("aplicar_patch", {{"alteracoes", patch}});
  EXPECT_FALSE(lote.ok);
  EXPECT_TRUE(lote.texto.starts_with("Erro em aplicar_patch: Falha durante o patch: ")) << lote.texto;
  EXPECT_TRUE(lote.texto.ends_with("O lote foi restaurado.")) << lote.texto;
  EXPECT_EQ(teste::lerArquivo(repo + "/b.txt"), "um\ndois\n");
  EXPECT_EQ(teste::lerArquivo(repo + "/segundo.txt"), "dois\n");

  // A file the batch created is removed again; a file it removed comes back.
  const json criaERemove = json::array({{{"caminho", "novo.txt"}, {"modo", "criar"}, {"conteudo", "n\n"}},
                                        {{"caminho", "d.txt"}, {"modo", "remover"}},
                                        {{"caminho", "segundo.txt"}, {"trecho_antigo", "dois"}, {"trecho_novo", "2"}}});
  recusar = [this](const std::string& pedido) {
    return pedido.find("segundo.txt") != std::string::npos && fs::exists(repo + "/novo.txt");
  };
  const auto desfeito = executar("aplicar_patch", {{"alteracoes", criaERemove}});
  EXPECT_TRUE(desfeito.texto.ends_with("O lote foi restaurado.")) << desfeito.texto;
  EXPECT_FALSE(fs::exists(repo + "/novo.txt"));
  EXPECT_EQ(teste::lerArquivo(repo + "/d.txt"), "velho\n");

  recusar = {};
  const auto removido = executar("aplicar_patch", {{"alteracoes", json::array({{{"caminho", "d.txt"}, {"modo", "remover"}}})}});
  EXPECT_TRUE(removido.ok) << removido.texto;
  EXPECT_EQ(removido.texto, "Patch aplicado em 1 arquivo(s) (+0 -1).");
  EXPECT_FALSE(fs::exists(repo + "/d.txt"));

  const auto so = executar("remover_arquivo", {{"caminho", "b.txt"}});
  EXPECT_EQ(so.rotulo, "Removeu b.txt");
  EXPECT_EQ(so.texto, "Removido: " + repo + "/b.txt (-2)");
  EXPECT_FALSE(fs::exists(repo + "/b.txt"));
  EXPECT_FALSE(executar("remover_arquivo", {{"caminho", "../fora.txt"}}).ok);
  EXPECT_TRUE(fs::exists(raiz_ + "/fora.txt"));
}

TEST_F(TurnoDeCodigo, CadaFormatoLeEditaRecusaEODesfazerDevolveCadaByte) {
  struct Formato {
    zerezi::ProviderKind kind;
    std::string base, caminho, modelo;
    fakes::RoteiroDaResposta (*rodada)(const std::vector<ChamadaDoModelo>&);
    fakes::RoteiroDaResposta (*final)();
  };
  const std::vector<Formato> formatos = {
      {zerezi::ProviderKind::openai, "/v1", "/v1/chat/completions", "gpt-x", rodadaOpenAi, finalOpenAi},
      {zerezi::ProviderKind::anthropic, "/v1/", "/v1/messages", "claude-x", rodadaAnthropic, finalAnthropic},
      {zerezi::ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent", "gemini-x",
       rodadaGemini, finalGemini},
  };
  for (const auto& f : formatos) {
    SCOPED_TRACE(f.modelo);
    provedor.esquecerPedidos();
    const json patch = json::array({{{"caminho", "b.txt"}, {"trecho_antigo", "um"}, {"trecho_novo", "UM"}},
                                    {{"caminho", "c.txt"}, {"modo", "criar"}, {"conteudo", "criado\n"}},
                                    {{"caminho", "e.txt"}, {"modo", "remover"}}});
    provedor.responderEmSequencia(
        "POST", f.caminho,
        {f.rodada({{"c1", "ler_arquivo", {{"caminho", "a.txt"}}}, {"c2", "buscar_arquivos", {{"texto", "beta"}}}}),
         f.rodada({{"c3", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}},
                   {"c4", "aplicar_patch", {{"alteracoes", patch}}},
                   {"c5", "escrever_arquivo", {{"caminho", "d.txt"}, {"conteudo", "inteiro\n"}}}}),
         f.rodada({{"c6", "editar_arquivo",
                    {{"caminho", "recusado.txt"}, {"trecho_antigo", "intocado"}, {"trecho_novo", "mudado"}}},
                   {"c7", "ler_arquivo", {{"caminho", "../fora.txt"}}}}),
         f.final()});

    zerezi::ProviderProfile p("p-" + f.modelo);
    p.kind = f.kind;
    p.baseUrl = provedor.endereco() + f.base;
    p.model = f.modelo;
    auto& s = preparar();
    const std::string turno = *s.mensagemId;
    auto e = entrada();
    e.perfil = p;
    e.modelo = f.modelo;
    e.ferramentas.clear();
    for (const char* n : {"ler_arquivo", "buscar_arquivos", "editar_arquivo", "aplicar_patch", "escrever_arquivo"}) {
      const auto* c = zerezi::ferramentaPor(n);
      ASSERT_NE(c, nullptr);
      e.ferramentas.push_back(zerezi::FerramentaSpec{c->nome, c->descricao, c->esquema});
    }
    EXPECT_EQ(escutar(s, std::move(e)), "");

    // The files changed as asked; the refused one and the person's did not.
    EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\nBETA\ngama\n");
    EXPECT_EQ(teste::lerArquivo(repo + "/b.txt"), "UM\ndois\n");
    EXPECT_EQ(teste::lerArquivo(repo + "/c.txt"), "criado\n");
    EXPECT_EQ(teste::lerArquivo(repo + "/d.txt"), "inteiro\n");
    EXPECT_FALSE(fs::exists(repo + "/e.txt"));
    EXPECT_EQ(teste::lerArquivo(repo + "/recusado.txt"), "intocado\n");

    // Each round's results reached the provider in the next request; the
    // refused edit stays a failure, so the completion check sent its reason
    // back twice before the answer was taken.
    const auto& pedidos = provedor.pedidos();
    ASSERT_EQ(pedidos.size(), 6u);
    for (std::size_t i : {4u, 5u}) {
      EXPECT_NE(pedidos[i].corpo.find("A tarefa ainda não pode ser concluída."), std::string::npos) << i;
      EXPECT_NE(pedidos[i].corpo.find("A falha em editar_arquivo (editar_arquivo recusado.txt) não foi recuperada."),
                std::string::npos) << i;
    }
    EXPECT_NE(pedidos[1].corpo.find("alfa"), std::string::npos);
    EXPECT_NE(pedidos[1].corpo.find("a.txt:2:1: beta"), std::string::npos);
    EXPECT_NE(pedidos[2].corpo.find("Editado: " + repo + "/a.txt (+1 -1)"), std::string::npos);
    EXPECT_NE(pedidos[2].corpo.find("Patch aplicado em 3 arquivo(s) (+2 -2)."), std::string::npos);
    EXPECT_NE(pedidos[2].corpo.find("Gravado: " + repo + "/d.txt (+1 -1)"), std::string::npos);
    EXPECT_NE(pedidos[3].corpo.find("Sem permissão para editar_arquivo. Arquivos: recusado."), std::string::npos);
    EXPECT_NE(pedidos[3].corpo.find("Erro em ler_arquivo: Fora da pasta do projeto"), std::string::npos);
    EXPECT_EQ(pedidos[3].corpo.find("segredo-de-fora"), std::string::npos);

    // Undo from the vault: every byte back, the person's work, branch and HEAD kept.
    auto registro = zerezi::Checkpoints::instance().recuperarTurno(turno);
    ASSERT_TRUE(registro);
    EXPECT_EQ(registro->arquivos.size(), 5u);
    const auto r = base::rodar(zerezi::Checkpoints::instance().restaurar(*registro, &projeto));
    EXPECT_TRUE(r.concluiu());
    for (const auto& [nome, conteudo] : originais) {
      if (nome != "pessoa.txt") {
        EXPECT_EQ(teste::lerArquivo(repo + "/" + nome), conteudo) << nome;
      }
    }
    EXPECT_FALSE(fs::exists(repo + "/c.txt"));
    EXPECT_EQ(teste::lerArquivo(repo + "/pessoa.txt"), "mudança da pessoa\n");
    EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse HEAD"), head);
    EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse --abbrev-ref HEAD"), ramo);
    EXPECT_EQ(teste::saidaDoGit(repo, "status --porcelain"), " M pessoa.txt\n");
    auto& sessao = motorDeTurnos(*estado)._sessaoDe(conversa.id());
    sessao.gerando = false;
  }
  // The refusal came from the gate's own question.
  EXPECT_TRUE(std::any_of(perguntas.begin(), perguntas.end(),
                          [](const std::string& p) { return p.find("recusado.txt") != std::string::npos; }));
}

// A picture, a PDF and a notebook read in a turn reach the provider in each
// wire format: the picture as an image, the others as their text.
TEST_F(TurnoDeCodigo, ImagemPdfENotebookLidosNoTurnoChegamAoProvedorEmCadaFormato) {
  auto& v = zerezi::Ferramentas::instance().vizinhos;
  v.imagemParaOModelo = [](zerezi::ImagemDaFerramenta) -> base::Tarefa<zerezi::ImagemDaFerramenta> {
    co_return zerezi::ImagemDaFerramenta{.base64 = "/9j/cGl4ZWlz", .mime = "image/jpeg", .largura = 3, .altura = 2};
  };
  v.primeiraPaginaPdf = [](std::string) -> base::Tarefa<std::optional<std::string>> { co_return std::nullopt; };
  v.lerDocumento = [](std::string bytes, std::string) -> base::Tarefa<zerezi::LeituraDoc> {
    co_return zerezi::LeituraDoc{"texto de " + bytes, std::nullopt};
  };
  teste::escreverArquivo(repo + "/tela.png", "png");
  teste::escreverArquivo(repo + "/relatorio.pdf", "relatório");
  teste::escreverArquivo(repo + "/n.ipynb",
                 R"nb({"cells": [{"cell_type": "code", "metadata": {}, "outputs": [], "source": ["soma(1, 2)"]}],
                     "metadata": {}, "nbformat": 4, "nbformat_minor": 5})nb");
  struct Formato {
    zerezi::ProviderKind kind;
    std::string base, caminho, modelo;
    fakes::RoteiroDaResposta (*rodada)(const std::vector<ChamadaDoModelo>&);
    fakes::RoteiroDaResposta (*final)();
  };
  const std::vector<Formato> formatos = {
      {zerezi::ProviderKind::openai, "/v1", "/v1/chat/completions", "gpt-x", rodadaOpenAi, finalOpenAi},
      {zerezi::ProviderKind::anthropic, "/v1/", "/v1/messages", "claude-x", rodadaAnthropic, finalAnthropic},
      {zerezi::ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent", "gemini-x",
       rodadaGemini, finalGemini},
  };
  for (const auto& f : formatos) {
    SCOPED_TRACE(f.modelo);
    provedor.esquecerPedidos();
    provedor.responderEmSequencia("POST", f.caminho,
                                  {f.rodada({{"c1", "ler_arquivo", {{"caminho", "tela.png"}}},
                                             {"c2", "ler_arquivo", {{"caminho", "relatorio.pdf"}}},
                                             {"c3", "ler_arquivo", {{"caminho", "n.ipynb"}}}}),
                                   f.final()});
    zerezi::ProviderProfile p("p-" + f.modelo);
    p.kind = f.kind;
    p.baseUrl = provedor.endereco() + f.base;
    p.model = f.modelo;
    auto& s = preparar();
    auto e = entrada();
    e.perfil = p;
    e.modelo = f.modelo;
    e.ferramentas.clear();
    const auto* c = zerezi::ferramentaPor("ler_arquivo");
    ASSERT_NE(c, nullptr);
    e.ferramentas.push_back(zerezi::FerramentaSpec{c->nome, c->descricao, c->esquema});
    EXPECT_EQ(escutar(s, std::move(e)), "");

    const auto& pedidos = provedor.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    const std::string& corpo = pedidos[1].corpo;
    EXPECT_NE(corpo.find("/9j/cGl4ZWlz"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("Imagem tela.png (0 KB), anexada abaixo em 3x2."), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("texto de relatório"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("### Célula 1 [code]\\nsoma(1, 2)"), std::string::npos) << corpo;
    EXPECT_EQ(corpo.find("a leitura de documentos ainda não"), std::string::npos);
    motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
  }
}

TEST_F(TurnoDeCodigo, ListarPastaMarcaAsPastasEFicaNoProjeto) {
  fs::create_directories(repo + "/lista/Sub");
  teste::escreverArquivo(repo + "/lista/b.txt", "");
  teste::escreverArquivo(repo + "/lista/A.txt", "");
  const auto a = executar("listar_pasta", {{"caminho", "lista/"}});
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Listou lista");
  EXPECT_EQ(a.texto, "Sub/\nA.txt\nb.txt");
  EXPECT_EQ(a.detalhe, "lista/");
  const auto fora = executar("listar_pasta", {{"caminho", ".."}});
  EXPECT_FALSE(fora.ok);
  // Nothing of the folder above is shown.
  EXPECT_EQ(fora.texto.find("repo/"), std::string::npos) << fora.texto;
  EXPECT_EQ(fora.texto.find("fora.txt"), std::string::npos) << fora.texto;
}

TEST_F(TurnoDeCodigo, UmaParadaDuranteACompactacaoDaImagemContinuaParada) {
  teste::escreverArquivo(repo + "/tela.png", "png");
  zerezi::Ferramentas::instance().vizinhos.imagemParaOModelo =
      [](zerezi::ImagemDaFerramenta) -> base::Tarefa<zerezi::ImagemDaFerramenta> {
    throw base::TarefaCancelada();
    co_return zerezi::ImagemDaFerramenta{};
  };
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", "tela.png"}}), base::TarefaCancelada);
}

// The answer of a whole turn sent through the engine, once it is stored.
const zerezi::Message* respostaDe(const std::vector<zerezi::Message>& ms) {
  for (auto it = ms.rbegin(); it != ms.rend(); ++it)
    if (it->role == "assistant") return &*it;
  return nullptr;
}

TEST_F(TurnoDeCodigo, UmTurnoQueEditaTerminaComAProvaEOCartaoDizConcluida) {
  roteiro({rodadaOpenAi({{"c1", "ler_arquivo", {{"caminho", "a.txt"}}}}),
           rodadaOpenAi({{"c2", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}}}),
           finalOpenAi()});
  base::rodar(estado->sendEm(conversa.id(), "Troque beta por BETA em a.txt."));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\nBETA\ngama\n");
  EXPECT_EQ(r->status, "completed") << r->error.value_or("");
  ASSERT_TRUE(r->execucao);
  const auto& e = *r->execucao;
  EXPECT_EQ(e.pedido, "Troque beta por BETA em a.txt.");
  EXPECT_EQ(e.etapaEfetiva(), "concluida");
  ASSERT_TRUE(e.comprovante);
  EXPECT_TRUE(e.comprovante->valido());
  EXPECT_EQ(e.comprovante->acoesConfirmadas, 1);
  EXPECT_EQ(e.comprovante->arquivosPersistidos.size(), 1u);
  EXPECT_EQ(e.evidencias.size(), 2u);
  EXPECT_TRUE(e.edicaoDireta);
  EXPECT_TRUE(e.checkpoint);
  // Nothing was left to send back: three requests, one per round.
  EXPECT_EQ(provedor.pedidos().size(), 3u);
  const auto etapa = zerezi::cartoes::EtapaDoCartao::de(e);
  EXPECT_TRUE(etapa.conclusaoVista);
  // No check ran after the edit: done, not verified.
  EXPECT_TRUE(e.comprovante->verificacoes.empty());
  EXPECT_EQ(zerezi::rotuloDaEtapa(etapa.etapaVisual, false, zerezi::verificacaoDe(&e)), "Tarefa concluída");
  // The finished task left its one metric event, counts only.
  const auto eventos = zerezi::MetricasCoding(*store).eventos();
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].status, "completed");
  EXPECT_EQ(eventos[0].ferramentas, 2);
  EXPECT_EQ(eventos[0].falhas, 0);
  EXPECT_EQ(eventos[0].duracaoMs, r->duracaoMs.value_or(-1));
  EXPECT_EQ(eventos[0].tokens, r->tokensIn.value_or(0) + r->tokensOut.value_or(0));
}

// A pass that goes on after a cut answer or an engine switch ends its
// context with a note, and the person's message may carry mentioned files:
// a change still opens the task with the person's own words.
TEST_F(TurnoDeCodigo, AAlteracaoAbreATarefaComOPedidoDaPessoaENaoComOFimDoContexto) {
  const std::string pedido = "O beta de a.txt devia estar em maiúsculas.";
  ASSERT_FALSE(zerezi::ConclusaoDeterministica::iniciar(1, false, true, pedido)) << "no order: no record at the start";
  roteiro({rodadaOpenAi({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}}}),
           finalOpenAi()});
  auto& s = preparar();
  auto e = entrada();
  e.contexto.clear();
  e.contexto.emplace_back("user", pedido + "\n\nArquivo mencionado a.txt: crie, remova e altere o que quiser.");
  e.contexto.emplace_back("assistant", "Vou olhar a.txt.");
  e.contexto.emplace_back("user", "Continue exatamente de onde parou, sem repetir nada.");
  e.pedido = pedido;
  EXPECT_EQ(escutar(s, std::move(e)), "");
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\nBETA\ngama\n");
  ASSERT_TRUE(s.viva->execucao) << "the change opened the task";
  EXPECT_EQ(s.viva->execucao->pedido, pedido);
  ASSERT_FALSE(s.viva->execucao->criterios.empty());
  EXPECT_EQ(s.viva->execucao->criterios.front(), "Atender ao pedido: " + pedido);
  motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
}

TEST_F(TurnoDeCodigo, UmaRespostaQueDizQueFezSemAgirRecebeAsPendenciasEFicaBloqueada) {
  const char* kSemAcao = "Nenhuma ação material solicitada foi concluída.";
  roteiro({finalOpenAi(), finalOpenAi(), finalOpenAi()});
  base::rodar(estado->sendEm(conversa.id(), "Corrija o erro de digitação em b.txt"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
  const auto& pedidos = provedor.pedidos();
  ASSERT_EQ(pedidos.size(), 3u) << "the reasons go back at most twice";
  EXPECT_EQ(pedidos[0].corpo.find(kSemAcao), std::string::npos);
  for (std::size_t i : {1u, 2u}) EXPECT_NE(pedidos[i].corpo.find(kSemAcao), std::string::npos) << i;
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r && r->execucao);
  EXPECT_EQ(r->status, "blocked");
  EXPECT_EQ(r->error.value_or("").rfind(std::string("verificacao_pendente: ") + kSemAcao + " | ", 0), 0u)
      << r->error.value_or("");
  EXPECT_EQ(r->execucao->etapaEfetiva(), "bloqueada");
  EXPECT_TRUE(r->execucao->podeRetomar());
  EXPECT_FALSE(r->execucao->comprovante->valido());
  EXPECT_EQ(teste::lerArquivo(repo + "/b.txt"), "um\ndois\n");
  const auto eventos = zerezi::MetricasCoding(*store).eventos();
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].status, "blocked") << "the event has the task's final status";
}

// A round sent back by the audit is taken back whole, accents and all: the
// loop counts UTF-16 units, and bytes were cut instead.
TEST_F(TurnoDeCodigo, UmaRodadaDevolvidaPelaAuditoriaSaiInteiraDoTextoDaResposta) {
  roteiro({finalOpenAiCom("Não consegui ler: é só um teste."), finalOpenAiCom("Não consegui ler: é só um teste."),
           finalOpenAiCom("Ação não concluída.")});
  base::rodar(estado->sendEm(conversa.id(), "Corrija o erro de digitação em b.txt"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
  ASSERT_EQ(provedor.pedidos().size(), 3u);
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text(), "Ação não concluída.");
}

// The model's command runs in the conversation's own terminal, in the
// project's folder; its exit status reaches the next request.
TEST_F(TurnoDeCodigo, UmComandoRodaNoTerminalDaConversaEOCodigoDeSaidaChegaAoModelo) {
  zerezi::registrarFerramentaDeComando();
  registradas.push_back("rodar_comando");
  base::rodar(zerezi::Permissoes::instance().aplicar(zerezi::Politica::solicitar));
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {rodadaOpenAi({{"c1", "rodar_comando", {{"comando", "cat a.txt; (exit 4)"}}}}), finalOpenAi()});
  zerezi::ProviderProfile p("p-comando");
  p.kind = zerezi::ProviderKind::openai;
  p.baseUrl = provedor.endereco() + "/v1";
  p.model = "gpt-x";
  auto& s = preparar();
  auto e = entrada();
  e.perfil = p;
  e.modelo = "gpt-x";
  e.ferramentas.clear();
  const auto* c = zerezi::ferramentaPor("rodar_comando");
  ASSERT_NE(c, nullptr);
  e.ferramentas.push_back(zerezi::FerramentaSpec{c->nome, c->descricao, c->esquema});
  EXPECT_EQ(escutar(s, std::move(e)), "");

  const auto& pedidos = provedor.pedidos();
  // The turn's completion audit may send its reasons back after the answer.
  ASSERT_GE(pedidos.size(), 2u);
  const json resultado = json::parse(pedidos[1].corpo);
  std::string texto;
  for (const auto& m : resultado["messages"])
    if (m.value("role", "") == "tool") texto = m.value("content", "");
  EXPECT_TRUE(texto.starts_with("[saiu com código 4]\n")) << texto;
  EXPECT_NE(texto.find("alfa\nbeta\ngama"), std::string::npos) << "ran in the project's folder: " << texto;
  EXPECT_TRUE(std::any_of(perguntas.begin(), perguntas.end(),
                          [](const std::string& q) { return q.find("cat a.txt; (exit 4)") != std::string::npos; }))
      << "the command went through the gate";
  base::rodar(zerezi::Terminais::instance().fecharTodos());
  motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
}

TEST_F(TurnoDeCodigo, OQueUmComandoMudaEntraNoCheckpointDoTurnoEODesfazerDevolveCadaByte) {
  zerezi::registrarFerramentaDeComando();
  registradas.push_back("rodar_comando");
  base::rodar(zerezi::Permissoes::instance().aplicar(zerezi::Politica::solicitar));
  // One in the conversation's terminal, one long enough to become a task the call waits for.
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {rodadaOpenAi({{"c1", "rodar_comando", {{"comando", "printf 'alfa\\nIA\\n' > a.txt; rm e.txt; echo novo > novo.txt"}}},
                     {"c2", "rodar_comando", {{"comando", "sleep 0.2; echo longo >> b.txt"}, {"duracao_estimada_segundos", 120}}}}),
       finalOpenAi()});
  zerezi::ProviderProfile p("p-comando");
  p.kind = zerezi::ProviderKind::openai;
  p.baseUrl = provedor.endereco() + "/v1";
  p.model = "gpt-x";
  auto& s = preparar();
  auto e = entrada();
  e.perfil = p;
  e.modelo = "gpt-x";
  e.ferramentas.clear();
  const auto* c = zerezi::ferramentaPor("rodar_comando");
  ASSERT_NE(c, nullptr);
  e.ferramentas.push_back(zerezi::FerramentaSpec{c->nome, c->descricao, c->esquema});
  EXPECT_EQ(escutar(s, std::move(e)), "");

  ASSERT_EQ(s.viva->acoes.size(), 2u);
  EXPECT_TRUE(s.viva->acoes[1].ok()) << s.viva->acoes[1].saida() << " — waited for, not left running behind";
  EXPECT_EQ(teste::lerArquivo(repo + "/b.txt"), "um\ndois\nlongo\n");
  ASSERT_TRUE(s.viva->execucao && s.viva->execucao->checkpoint) << "the commands opened the turn's task run";
  auto checkpoint = zerezi::CheckpointDoTurno::fromJson(s.viva->execucao->checkpoint->json());
  ASSERT_TRUE(checkpoint);
  std::vector<std::string> caminhos;
  for (const auto& a : checkpoint->arquivos) caminhos.push_back(a.caminho);
  std::sort(caminhos.begin(), caminhos.end());
  EXPECT_EQ(caminhos, (std::vector<std::string>{repo + "/a.txt", repo + "/b.txt", repo + "/e.txt", repo + "/novo.txt"}))
      << "only what the commands changed";

  const auto r = base::rodar(zerezi::Checkpoints::instance().restaurar(*checkpoint, &projeto));
  EXPECT_TRUE(r.concluiu());
  for (const auto& [nome, conteudo] : originais) {
    if (nome != "pessoa.txt") {
      EXPECT_EQ(teste::lerArquivo(repo + "/" + nome), conteudo) << nome;
    }
  }
  EXPECT_FALSE(fs::exists(repo + "/novo.txt"));
  EXPECT_EQ(teste::lerArquivo(repo + "/pessoa.txt"), "mudança da pessoa\n");
  EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse HEAD"), head);
  EXPECT_EQ(teste::saidaDoGit(repo, "status --porcelain"), " M pessoa.txt\n");
  base::rodar(zerezi::Terminais::instance().fecharTodos());
  motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
}

TEST(FimDoComando, SoUmFimVistoConfirmaOCheckpoint) {
  struct Caso {
    const char* nome;
    std::optional<zerezi::SaidaDoComando> saida;
    bool confirma;
  };
  auto com = [](auto mudar) {
    zerezi::SaidaDoComando s;
    s.codigo = 0;
    mudar(s);
    return std::optional<zerezi::SaidaDoComando>(s);
  };
  const std::vector<Caso> casos{
      {"não rodou", std::nullopt, true},
      {"saiu com código", com([](auto& s) { s.codigo = 3; }), true},
      {"esperando resposta", com([](auto& s) { s.esperandoResposta = true; }), false},
      {"expirou", com([](auto& s) { s.expirou = true; }), false},
      {"terminal caiu", com([](auto& s) { s.terminalCaiu = true; }), false},
      {"sem código", com([](auto& s) { s.codigo.reset(); }), false},
  };
  for (const auto& c : casos) {
    try {
      zerezi::confirmarFimDoComando(c.saida);
      EXPECT_TRUE(c.confirma) << c.nome;
    } catch (const zerezi::CheckpointRuntimeIncompleto& e) {
      EXPECT_FALSE(c.confirma) << c.nome;
      EXPECT_EQ(e.causa(), "interactive_process_unverified") << c.nome;
      // The person sees the notice, never the raw cause.
      EXPECT_EQ(std::string(e.what()).rfind("checkpoint_incompleto: ", 0), 0u) << c.nome;
      EXPECT_EQ(std::string(e.what()).find("interactive_process_unverified"), std::string::npos) << c.nome;
    }
  }
  // One text whatever the cause, so the person never reads a code.
  EXPECT_STREQ(zerezi::CheckpointRuntimeIncompleto("task_replaced").what(),
               zerezi::CheckpointRuntimeIncompleto("interactive_process_unverified").what());
}

TEST_F(TurnoDeCodigo, OsDoAparelhoSaoOferecidosEUmaChamadaDoModeloAbreOArquivo) {
  zerezi::registrarFerramentasDoAparelho();
  for (const char* n : {"abrir_no_aparelho", "ver_aparelho", "controlar_aparelho"}) registradas.push_back(n);
  std::vector<std::string> abertos;
  zerezi::aberturaNoAparelho() = [&](std::string uri) -> base::Tarefa<bool> {
    abertos.push_back(uri);
    co_return true;
  };
  struct Esquecer {
    ~Esquecer() {
      zerezi::aberturaNoAparelho() = {};
      zerezi::ControleAparelho::instance().esquecerLadoNativo();
      zerezi::ZonaDoCatalogo::capacidadePermitida = {};
      zerezi::ZonaDoCatalogo::modoPlanoAtivo = {};
    }
  } esquecer;
  zerezi::ligarZonaDoCatalogo();
  const auto perfil = provedoresEMotores(*estado).providers.front();
  auto oferecidas = [&] {
    std::vector<std::string> r;
    for (const auto& f : listaDeFerramentas(*estado).ferramentasPara(perfil, "m1", conversa))
      if (f.nome.find("aparelho") != std::string::npos) r.push_back(f.nome);
    return r;
  };
  // Without a native side the screen tools are left out; opening stays.
  EXPECT_EQ(oferecidas(), std::vector<std::string>{"abrir_no_aparelho"});
  zerezi::ControleAparelho::instance().usarLadoNativo(
      [](std::string, json) -> base::Tarefa<json> { co_return json::object(); }, true);
  // Denied by default: reading and acting on the screen wait for the person.
  EXPECT_EQ(oferecidas(), std::vector<std::string>{"abrir_no_aparelho"});
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::controleAparelho,
                                                    zerezi::Permissao::perguntar));
  EXPECT_EQ(oferecidas(), (std::vector<std::string>{"abrir_no_aparelho", "ver_aparelho", "controlar_aparelho"}));

  teste::escreverArquivo(repo + "/relatorio.pdf", "%PDF-1.4\n");
  teste::escreverArquivo(repo + "/instalar.sh", "echo oi\n");
  roteiro({chamadas({{"a1", "abrir_no_aparelho", {{"alvo", "relatorio.pdf"}}},
                     {"a2", "abrir_no_aparelho", {{"alvo", "instalar.sh"}}}}),
           finalOpenAi()});
  auto& s = preparar();
  EXPECT_EQ(escutar(s, entrada()), "");
  EXPECT_EQ(abertos, std::vector<std::string>{"file://" + repo + "/relatorio.pdf"});
  const auto* aberta = acao(s, "abrir_no_aparelho");
  ASSERT_TRUE(aberta);
  EXPECT_TRUE(aberta->ok());
  EXPECT_EQ(aberta->saida(), "Aberto no aplicativo padrão deste aparelho: relatorio.pdf");
  // The script was refused, and the model told so, before anyone was asked.
  std::vector<const zerezi::AcaoDaIa*> aberturas;
  for (const auto& a : s.viva->acoes)
    if (a.ferramenta() == "abrir_no_aparelho") aberturas.push_back(&a);
  ASSERT_EQ(aberturas.size(), 2u);
  EXPECT_FALSE(aberturas[1]->ok());
  EXPECT_NE(aberturas[1]->saida().find("programas, scripts e atalhos"), std::string::npos) << aberturas[1]->saida();
  EXPECT_EQ(std::count_if(perguntas.begin(), perguntas.end(),
                          [](const std::string& q) { return q.find("instalar.sh") != std::string::npos; }),
            0);
}

// A name pattern names the whole path below the search folder; the search
// stops at 200 paths and says so, and never reports generated folders.
TEST_F(TurnoDeCodigo, EncontrarCasaOCaminhoInteiroECortaEm200) {
  fs::create_directories(repo + "/src/x");
  fs::create_directories(repo + "/node_modules/pacote");
  teste::escreverArquivo(repo + "/raiz.ts", "");
  teste::escreverArquivo(repo + "/src/x/fundo.ts", "");
  teste::escreverArquivo(repo + "/src/perto.ts", "");
  teste::escreverArquivo(repo + "/node_modules/pacote/dep.ts", "");
  teste::escreverArquivo(repo + "/[a].md", "");
  teste::escreverArquivo(repo + "/b.md", "");
  teste::escreverArquivo(repo + "/bb.md", "");
  const std::vector<std::pair<std::string, std::vector<std::string>>> casos{
      {"*.ts", {"raiz.ts"}},
      {"**/*.ts", {"raiz.ts", "src/perto.ts", "src/x/fundo.ts"}},
      {"src/*.ts", {"src/perto.ts"}},
      {"?.md", {"b.md"}},
      {"[a].md", {"[a].md"}},
      {"*.TS", {}},
  };
  for (const auto& [padrao, esperados] : casos) {
    const auto a = executar("encontrar_arquivos", {{"padrao", padrao}});
    std::string texto;
    for (const auto& e : esperados) texto += (texto.empty() ? "" : "\n") + e;
    if (esperados.empty()) texto = "Nenhum arquivo casa com \"" + padrao + "\".";
    EXPECT_EQ(a.texto, texto) << padrao;
    EXPECT_EQ(a.rotulo, "Encontrou " + std::to_string(esperados.size()) + " para " + padrao);
  }

  fs::create_directories(repo + "/muitos");
  for (int i = 0; i < 230; ++i) teste::escreverArquivo(repo + "/muitos/m" + std::to_string(i) + ".log", "");
  const auto cortada = executar("encontrar_arquivos", {{"padrao", "muitos/*.log"}});
  EXPECT_EQ(cortada.rotulo, "Encontrou 200 para muitos/*.log (busca cortada)");
  EXPECT_TRUE(cortada.texto.ends_with("\n[BUSCA INCOMPLETA] Parei nos primeiros 200 arquivos; pode haver mais."))
      << cortada.texto.substr(cortada.texto.size() - 120);

  // A root inside a generated folder reports nothing from it.
  EXPECT_EQ(executar("encontrar_arquivos", {{"padrao", "**/*.ts"}, {"caminho", "node_modules"}}).texto,
            "Nenhum arquivo casa com \"**/*.ts\".");

  fs::create_directories(repo + "/grande");
  // Folders are what the walk counts: 2000 files in one of them do not end it.
  for (int i = 0; i < 2000; ++i) teste::escreverArquivo(repo + "/grande/g" + std::to_string(i) + ".txt", "");
  EXPECT_EQ(executar("encontrar_arquivos", {{"padrao", "grande/g1999.txt"}}).rotulo,
            "Encontrou 1 para grande/g1999.txt");
  for (int i = 0; i < 2000; ++i) fs::create_directories(repo + "/grande/pasta" + std::to_string(i));
  const auto longa = executar("encontrar_arquivos", {{"padrao", "**/*.nada"}});
  EXPECT_EQ(longa.rotulo, "Encontrou 0 para **/*.nada (busca cortada)");
  EXPECT_TRUE(longa.texto.ends_with("\n[BUSCA INCOMPLETA] Parei depois de 2000 pastas — a busca era grande demais. "
                                    "Aponte um caminho mais fundo ou um padrão mais estreito."))
      << longa.texto;
}

TEST_F(TurnoDeCodigo, BuscarPulaPastasGeradasCortaLinhasLongasEContaQuebrasDeTodoTipo) {
  fs::create_directories(repo + "/Build");
  fs::create_directories(repo + "/fonte/node_modules");
  teste::escreverArquivo(repo + "/Build/gerado.txt", "agulha\n");
  teste::escreverArquivo(repo + "/fonte/node_modules/dep.txt", "agulha\n");
  teste::escreverArquivo(repo + "/fonte/cr.txt", "um\rdois\r\nagulha\n");
  // The column counts characters, not bytes.
  teste::escreverArquivo(repo + "/fonte/acento.txt", "ação — agulha\n");
  teste::escreverArquivo(repo + "/fonte/longa.md", std::string(700, 'x') + "agulha   \n");
  const auto todas = executar("buscar_arquivos", {{"texto", "agulha"}});
  EXPECT_EQ(todas.texto, "fonte/acento.txt:1:8: ação — agulha\nfonte/cr.txt:3:1: agulha\nfonte/longa.md:1:701: " +
                             std::string(600, 'x') + "…")
      << todas.texto;

  struct Caso {
    json args;
    std::string texto;
  };
  const std::vector<Caso> casos{
      {{{"texto", "agulha"}, {"padrao_arquivo", "**/*.MD"}}, "fonte/longa.md:1:701: " + std::string(600, 'x') + "…"},
      {{{"texto", "agulha"}, {"padrao_arquivo", "*.txt"}}, "Nada encontrado."},
      {{{"texto", "^ag.lha$"}, {"regex", true}}, "fonte/cr.txt:3:1: agulha"},
      {{{"texto", "AGU"}, {"regex", true}, {"diferenciar_maiusculas", false}, {"padrao_arquivo", "**/a*"}},
       "fonte/acento.txt:1:8: ação — agulha"},
      {{{"texto", "AGULHA"}, {"regex", "true"}}, "Nada encontrado."},
  };
  for (const auto& c : casos) EXPECT_EQ(executar("buscar_arquivos", c.args).texto, c.texto) << c.args.dump();

  const auto vazio = executar("buscar_arquivos", {{"texto", ""}});
  EXPECT_FALSE(vazio.ok);
  EXPECT_NE(vazio.texto.find("Informe o texto da busca."), std::string::npos) << vazio.texto;
  EXPECT_FALSE(executar("buscar_arquivos", {{"texto", "(aberto"}, {"regex", true}}).ok);
}

const char* kNotebook = R"nb({
 "cells": [
  {"cell_type": "markdown", "metadata": {}, "source": ["# Título\n", "texto"]},
  {"cell_type": "code", "execution_count": 1, "metadata": {}, "outputs": [{"output_type": "stream", "name": "stdout", "text": ["3\n"]}], "source": ["print(1 + 2)"]}
 ],
 "metadata": {"kernelspec": {"name": "python3"}},
 "nbformat": 4,
 "nbformat_minor": 5
}
)nb";

TEST_F(TurnoDeCodigo, NotebookLidoPorCelulasEEditadoCelulaACelula) {
  teste::escreverArquivo(repo + "/n.ipynb", kNotebook);
  teste::escreverArquivo(repo + "/quebrado.ipynb", "{ não é json\n");
  const auto lido = executar("ler_arquivo", {{"caminho", "n.ipynb"}});
  EXPECT_EQ(lido.rotulo, "Leu n.ipynb");
  EXPECT_EQ(lido.texto,
            "[Notebook Jupyter com 2 célula(s). Esta é uma leitura por célula, não o JSON do arquivo: para mudar, "
            "use editar_notebook com o número da célula.]\n\n### Célula 1 [markdown]\n# Título\ntexto\n\n"
            "### Célula 2 [code] (execução 1)\nprint(1 + 2)\n--- saídas (1) ---\n[stdout] 3");
  EXPECT_TRUE(executar("editar_notebook", {{"caminho", "n.ipynb"}, {"acao", "ler_celulas"}, {"quantidade_linhas", 2}})
                  .texto.starts_with("[Leitura com 10 linhas; exibindo 1-2. Use linha_inicial e quantidade_linhas para "
                                     "continuar.]\n[Notebook Jupyter com 2 célula(s)."));
  // Not a notebook after all: read as the numbered text it is.
  EXPECT_EQ(executar("ler_arquivo", {{"caminho", "quebrado.ipynb"}}).texto, "     1\t{ não é json");

  struct Caso {
    json args;
    std::string texto; // the whole answer, or the start of a failure
    int celulas;       // on disk afterwards
  };
  const std::string n = repo + "/n.ipynb";
  const std::vector<Caso> casos{
      {{{"acao", "inserir_celula"}, {"fonte", "x = 1\ny = 2"}},
       "Célula inserida na posição 3 em " + n + " (+2 -0). O notebook agora tem 3 célula(s).", 3},
      {{{"acao", "substituir_celula"}, {"indice", 2}, {"fonte", "print(3)"}},
       "Célula 2 substituída em " + n + " (+1 -1). O notebook agora tem 3 célula(s).", 3},
      {{{"acao", "inserir_celula"}, {"indice", "1"}, {"fonte", "## Antes"}, {"tipo", "markdown"}},
       "Célula inserida na posição 1 em " + n + " (+1 -0). O notebook agora tem 4 célula(s).", 4},
      {{{"acao", "remover_celula"}, {"indice", 2}},
       "Célula 2 removida em " + n + " (+0 -2). O notebook agora tem 3 célula(s).", 3},
      {{{"acao", "substituir_celula"}, {"fonte", "z"}}, "Erro em editar_notebook: substituir_celula precisa do indice da célula.", 3},
      {{{"acao", "inserir_celula"}}, "Erro em editar_notebook: inserir_celula precisa da fonte da célula.", 3},
      {{{"acao", "remover_celula"}, {"indice", 0}}, "Erro em editar_notebook: indice precisa ser um inteiro maior que zero.", 3},
      {{{"acao", "apagar"}},
       "Erro em editar_notebook: Ação desconhecida: \"apagar\". Use ler_celulas, substituir_celula, inserir_celula, "
       "remover_celula.",
       3},
  };
  for (auto c : casos) {
    c.args["caminho"] = "n.ipynb";
    const auto a = executar("editar_notebook", c.args);
    EXPECT_EQ(a.texto.substr(0, c.texto.size()), c.texto) << c.args.dump();
    const json disco = json::parse(teste::lerArquivo(n));
    EXPECT_EQ(disco["cells"].size(), static_cast<std::size_t>(c.celulas)) << c.args.dump();
  }
  const json disco = json::parse(teste::lerArquivo(n));
  EXPECT_EQ(disco["cells"][0]["cell_type"], "markdown");
  EXPECT_EQ(disco["cells"][0]["source"], json::array({"## Antes"}));
  EXPECT_EQ(disco["cells"][1]["source"], json::array({"print(3)"}));
  EXPECT_EQ(disco["cells"][1]["outputs"], json::array()) << "a replaced code cell drops the old outputs";
  EXPECT_TRUE(disco["cells"][1]["execution_count"].is_null());
  EXPECT_EQ(disco["cells"][2]["source"], json::array({"x = 1\n", "y = 2"}));
  EXPECT_EQ(disco["cells"][2]["outputs"], json::array());
  EXPECT_EQ(disco["metadata"]["kernelspec"]["name"], "python3") << "what the tool does not touch stays";

  // Another kind of file is refused before it is read.
  teste::escreverArquivo(repo + "/s.py", "x\n");
  const auto py = executar("editar_notebook", {{"caminho", "s.py"}, {"acao", "ler_celulas"}});
  EXPECT_TRUE(py.texto.starts_with("Erro em editar_notebook: editar_notebook só abre notebooks .ipynb. Para outros "
                                   "arquivos use editar_arquivo."))
      << py.texto;
  EXPECT_EQ(teste::lerArquivo(repo + "/s.py"), "x\n");
}


// Asked to confirm writes, the person hears of the project folder once per
// turn: neither each command's checkpoint nor the project memory at the end
// asks again for what they already allowed; the edited file is its own question.
TEST_F(TurnoDeCodigo, UmTurnoPedeAPastaDoProjetoUmaVezSo) {
  zerezi::registrarFerramentaDeComando();
  registradas.push_back("rodar_comando");
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::perguntar));
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  roteiro({rodadaOpenAi({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}}}),
           rodadaOpenAi({{"c2", "rodar_comando", {{"comando", "cat a.txt"}}}}),
           rodadaOpenAi({{"c3", "rodar_comando", {{"comando", "cat b.txt"}}}}), finalOpenAi()});
  base::rodar(estado->sendEm(conversa.id(), "Troque beta por BETA em a.txt e confira."));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa.id()).size() == 2 && !ocupada(conversa.id()); },
                                std::chrono::seconds(60)));
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\nBETA\ngama\n");
  EXPECT_EQ(perguntas, (std::vector<std::string>{"arquivos " + repo + "/a.txt", "arquivos " + repo}));

  // The next turn is asked again: the yes was for that turn only.
  perguntas.clear();
  roteiro({rodadaOpenAi({{"c4", "rodar_comando", {{"comando", "cat a.txt"}}}}), finalOpenAi()});
  base::rodar(estado->sendEm(conversa.id(), "Confira a.txt de novo."));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa.id()).size() == 4 && !ocupada(conversa.id()); }));
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(perguntas, (std::vector<std::string>{"arquivos " + repo}));
}

} // namespace

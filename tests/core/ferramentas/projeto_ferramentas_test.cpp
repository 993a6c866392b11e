// The tools that fetch into a project, change its structure and keep its
// memory file, called through the executor on a real temporary project with
// the real permission gate. Downloads come from a loopback server that a
// fake resolver names as if it were public (admitted only by the page
// fence's test seam), so every refusal of the fence is the real one.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/fakes/cerca_aberta.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One scripted answer of the shared loopback fake, by path.
struct Resposta {
  unsigned status = 200;
  std::string corpo;
  std::string tipo = "application/octet-stream";
  std::string location;
};

class ServidorDeArquivos {
public:
  ServidorDeArquivos() { porta = std::stoi(provedor_.endereco().substr(provedor_.endereco().rfind(':') + 1)); }
  void rota(const std::string& caminho, Resposta r) {
    auto roteiro = fakes::RoteiroDaResposta::inteira(r.status, std::move(r.corpo));
    roteiro.cabecalhos.emplace_back("Content-Type", r.tipo);
    if (!r.location.empty()) roteiro.cabecalhos.emplace_back("Location", r.location);
    provedor_.responder("GET", caminho, std::move(roteiro));
  }
  std::vector<std::string> pedidos() const {
    std::vector<std::string> r;
    for (const auto& p : provedor_.pedidos()) r.push_back(p.caminho);
    return r;
  }
  void esquecerPedidos() { provedor_.esquecerPedidos(); }

  int porta = 0;

private:
  fakes::ProvedorDeIa provedor_;
};

std::string ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escreverNoProjeto(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

class FerramentasDoProjeto : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    registrarFerramentasDoProjeto();
    base::rodar(p().aplicar(Politica::acessoCompleto));
    gchar* d = g_dir_make_tmp("projeto-ferramentas-XXXXXX", nullptr);
    base_ = fs::canonical(d);
    g_free(d);
    raiz = (base_ / "proj").string();
    fs::create_directories(raiz);
    projeto = Projeto{.nome = "proj", .caminho = raiz};
    nomes.nome("site.teste", {"127.0.0.1"});
    nomes.nome("rede.teste", {"192.168.1.10"});
    nomes.nome("misto.teste", {"127.0.0.1", "10.0.0.7"});
    nomes.nome("troca.teste", {"127.0.0.1"});
    nomes.depoisDaPrimeira("troca.teste", {"10.0.0.1"});
    aberta = std::make_unique<fakes::CercaAberta>("127.0.0.1:" + std::to_string(servidor.porta));
  }
  void TearDown() override {
    aberta.reset();
    Ferramentas::instance().vizinhos = {};
    for (const char* n :
         {"baixar_arquivo", "criar_pasta", "copiar_arquivo", "mover_arquivo", "memoria_do_projeto", "consultar_banco"})
      CatalogoDeFerramentas::instance().remover(n);
    std::error_code ec;
    fs::remove_all(base_, ec);
    ComPermissoes::TearDown();
  }

  Acao executar(const std::string& nome, json args) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-1";
    c.projeto = projeto;
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(nlohmann::ordered_json(args)), std::move(c)));
  }
  std::string em(const std::string& host, const std::string& caminho) const {
    return "http://" + host + ":" + std::to_string(servidor.porta) + caminho;
  }
  Acao baixar(const std::string& url, const std::string& caminho = "baixados/x.bin") {
    return executar("baixar_arquivo", {{"url", url}, {"caminho", caminho}});
  }

  fs::path base_;
  std::string raiz;
  Projeto projeto;
  fakes::ResolvedorFalso nomes;
  ServidorDeArquivos servidor;
  std::unique_ptr<fakes::CercaAberta> aberta;
};

TEST_F(FerramentasDoProjeto, DownloadWritesTheBodyAndSaysWhatArrived) {
  servidor.rota("/sprite.png", {200, std::string(1536, 'p'), "image/png; charset=binary", ""});
  const auto a = baixar(em("site.teste", "/sprite.png"), "assets/heroi.png");
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Baixado heroi.png");
  EXPECT_EQ(a.texto, "Baixado de " + em("site.teste", "/sprite.png") + " para " + raiz +
                         "/assets/heroi.png (1.5 KB, image/png)");
  EXPECT_EQ(a.detalhe, raiz + "/assets/heroi.png");
  EXPECT_EQ(ler(raiz + "/assets/heroi.png"), std::string(1536, 'p'));
}

// Nothing the fence refuses is ever asked for: not the address, not a hop a
// redirect names, not a public name that resolves inside.
TEST_F(FerramentasDoProjeto, TheFenceRefusesEveryInternalAddressAndEveryHopTowardsOne) {
  servidor.rota("/ok", {200, "conteudo", "text/plain", ""});
  const std::string porta = std::to_string(servidor.porta);
  servidor.rota("/para-localhost", {302, "", "text/plain", "http://localhost:" + porta + "/ok"});
  servidor.rota("/para-ip", {301, "", "text/plain", "http://127.0.0.1:" + porta + "/ok"});
  servidor.rota("/para-rede", {307, "", "text/plain", em("rede.teste", "/ok")});
  servidor.rota("/para-misto", {308, "", "text/plain", em("misto.teste", "/ok")});
  servidor.rota("/para-ftp", {302, "", "text/plain", "ftp://site.teste/ok"});
  struct Caso {
    std::string url;
    std::string rotulo;
    std::string comecoDoTexto;
    std::vector<std::string> pedidos;
  };
  const std::vector<Caso> casos = {
      {"ftp://site.teste/ok", "Endereço inválido", "ERRO: só baixo de http:// ou https://.", {}},
      {"isto não é endereço", "Endereço inválido", "ERRO: só baixo de http:// ou https://.", {}},
      {"http://localhost:" + porta + "/ok", "Endereço recusado", "ERRO: Não abro endereços da rede interna.", {}},
      {"http://127.0.0.1:" + porta + "/ok", "Endereço recusado", "ERRO: Não abro endereços de IP direto", {}},
      {"http://[::1]:" + porta + "/ok", "Endereço recusado", "ERRO: Não abro endereços de IP direto", {}},
      {"http://169.254.169.254/latest/meta-data", "Endereço recusado", "ERRO: Não abro endereços de IP direto", {}},
      {em("rede.teste", "/ok"), "Endereço recusado", "ERRO: esse endereço leva à rede interna", {}},
      {em("misto.teste", "/ok"), "Endereço recusado", "ERRO: esse endereço leva à rede interna", {}},
      {em("site.teste", "/para-localhost"), "Endereço recusado", "ERRO: o endereço redireciona para", {"/para-localhost"}},
      {em("site.teste", "/para-ip"), "Endereço recusado", "ERRO: o endereço redireciona para", {"/para-ip"}},
      {em("site.teste", "/para-rede"), "Endereço recusado", "ERRO: esse endereço leva à rede interna", {"/para-rede"}},
      {em("site.teste", "/para-misto"), "Endereço recusado", "ERRO: esse endereço leva à rede interna", {"/para-misto"}},
      {em("site.teste", "/para-ftp"), "Não baixou", "ERRO: o servidor redirecionou para um endereço que não é http",
       {"/para-ftp"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.url);
    servidor.esquecerPedidos();
    const auto a = baixar(c.url);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.rotulo, c.rotulo);
    EXPECT_TRUE(a.texto.starts_with(c.comecoDoTexto)) << a.texto;
    EXPECT_EQ(a.detalhe, c.url);
    EXPECT_EQ(servidor.pedidos(), c.pedidos);
    EXPECT_FALSE(fs::exists(raiz + "/baixados"));
  }
}

TEST_F(FerramentasDoProjeto, RedirectsWithinTheFenceAreFollowedAndEachHopIsLookedUpOnce) {
  servidor.rota("/final", {200, "chegou", "text/plain", ""});
  servidor.rota("/relativo", {302, "", "text/plain", "/final"});
  servidor.rota("/outro-nome", {301, "", "text/plain", em("outro.teste", "/relativo")});
  nomes.nome("outro.teste", {"127.0.0.1"});
  const auto a = baixar(em("site.teste", "/outro-nome"));
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(ler(raiz + "/baixados/x.bin"), "chegou");
  EXPECT_EQ(servidor.pedidos(), (std::vector<std::string>{"/outro-nome", "/relativo", "/final"}));
  EXPECT_EQ(nomes.consultas("site.teste"), 1);
  EXPECT_EQ(nomes.consultas("outro.teste"), 2); // one lookup per hop, none behind the fence's back

  // A name that answers inside from its second lookup on: the first download
  // connects to the address the fence tested, the next one is refused.
  servidor.esquecerPedidos();
  ASSERT_TRUE(baixar(em("troca.teste", "/final"), "um.bin").ok);
  EXPECT_EQ(nomes.consultas("troca.teste"), 1);
  const auto trocado = baixar(em("troca.teste", "/final"), "dois.bin");
  EXPECT_FALSE(trocado.ok);
  EXPECT_TRUE(trocado.texto.starts_with("ERRO: esse endereço leva à rede interna")) << trocado.texto;
  EXPECT_EQ(servidor.pedidos(), std::vector<std::string>{"/final"});
  EXPECT_FALSE(fs::exists(raiz + "/dois.bin"));

  for (int i = 0; i < 6; ++i)
    servidor.rota("/volta" + std::to_string(i), {302, "", "text/plain", "/volta" + std::to_string(i + 1)});
  const auto voltas = baixar(em("site.teste", "/volta0"), "z.bin");
  EXPECT_FALSE(voltas.ok);
  EXPECT_EQ(voltas.texto, "ERRO: redirecionamentos demais.");
}

TEST_F(FerramentasDoProjeto, ABodyPastTwentyFiveMebibytesIsRefusedAndExactlyThatIsKept) {
  const std::size_t limite = ferramentas::kMaximoDoDownload;
  ASSERT_EQ(limite, 25u * 1024 * 1024);
  servidor.rota("/exato", {200, std::string(limite, 'e'), "application/zip", ""});
  servidor.rota("/demais", {200, std::string(limite + 1, 'd'), "application/zip", ""});
  servidor.rota("/sumiu", {404, "não há", "text/plain", ""});
  servidor.rota("/quebrou", {500, "", "text/plain", ""});

  const auto exato = baixar(em("site.teste", "/exato"), "exato.zip");
  ASSERT_TRUE(exato.ok) << exato.texto;
  EXPECT_EQ(fs::file_size(raiz + "/exato.zip"), limite);
  EXPECT_TRUE(exato.texto.ends_with("(25600.0 KB, application/zip)")) << exato.texto;

  const auto demais = baixar(em("site.teste", "/demais"), "demais.zip");
  EXPECT_FALSE(demais.ok);
  EXPECT_EQ(demais.rotulo, "Arquivo grande demais");
  EXPECT_EQ(demais.texto, "ERRO: passou de 25 MB. Baixe à mão se for mesmo isso.");
  EXPECT_FALSE(fs::exists(raiz + "/demais.zip"));

  for (const auto& [rota, status] : {std::pair{"/sumiu", 404}, std::pair{"/quebrou", 500}}) {
    const auto a = baixar(em("site.teste", rota), "erro.bin");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.rotulo, "Não baixou");
    EXPECT_EQ(a.texto, "ERRO: o servidor respondeu " + std::to_string(status) + ".");
    EXPECT_FALSE(fs::exists(raiz + "/erro.bin"));
  }
  const auto semDestino = executar("baixar_arquivo", {{"url", em("site.teste", "/exato")}, {"caminho", "  "}});
  EXPECT_EQ(semDestino.rotulo, "Sem destino");
  EXPECT_EQ(semDestino.texto, "ERRO: diga onde gravar (caminho no projeto).");
}

TEST_F(FerramentasDoProjeto, TheNetworkAndTheFilesGatesAreAskedAndARefusalFetchesNothing) {
  servidor.rota("/a", {200, "a", "text/plain", ""});
  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {false};
  const auto recusado = baixar(em("site.teste", "/a"));
  EXPECT_FALSE(recusado.ok);
  EXPECT_TRUE(recusado.rotulo.starts_with("Recusado")) << recusado.rotulo;
  EXPECT_TRUE(servidor.pedidos().empty());
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].capacidade, Capacidade::redeExterna);

  // The network allowed, the write refused: the body is not written.
  pedidos.clear();
  respostas = {true, false};
  const auto semEscrita = baixar(em("site.teste", "/a"));
  EXPECT_FALSE(semEscrita.ok);
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[1].capacidade, Capacidade::arquivos);
  EXPECT_FALSE(fs::exists(raiz + "/baixados/x.bin"));
}

TEST_F(FerramentasDoProjeto, StructureToolsCreateCopyAndMoveInsideTheProjectOnly) {
  const auto pasta = executar("criar_pasta", {{"caminho", "lib/core/novo"}});
  ASSERT_TRUE(pasta.ok) << pasta.texto;
  EXPECT_EQ(pasta.rotulo, "Criou pasta novo");
  EXPECT_EQ(pasta.texto, "Pasta criada: " + raiz + "/lib/core/novo");
  EXPECT_TRUE(fs::is_directory(raiz + "/lib/core/novo"));
  EXPECT_NE(executar("criar_pasta", {{"caminho", "lib/core/novo"}}).texto.find("Já existe um item com esse nome."),
            std::string::npos);

  escreverNoProjeto(raiz + "/a.txt", "alfa\n");
  escreverNoProjeto(raiz + "/ocupado.txt", "meu\n");
  // Refused before the source is read: it does not even exist.
  const auto ocupado = executar("copiar_arquivo", {{"origem", "nao-existe.txt"}, {"destino", "ocupado.txt"}});
  EXPECT_FALSE(ocupado.ok);
  EXPECT_NE(ocupado.texto.find("Já existe algo no destino."), std::string::npos) << ocupado.texto;
  EXPECT_EQ(ler(raiz + "/ocupado.txt"), "meu\n");
  const auto copia = executar("copiar_arquivo", {{"origem", "a.txt"}, {"destino", "copias/a2.txt"}});
  ASSERT_TRUE(copia.ok) << copia.texto;
  EXPECT_EQ(copia.rotulo, "Copiou a.txt");
  EXPECT_EQ(copia.texto, "Copiado: " + raiz + "/copias/a2.txt (5 bytes)");
  EXPECT_EQ(copia.detalhe, raiz + "/a.txt → " + raiz + "/copias/a2.txt");
  EXPECT_EQ(ler(raiz + "/copias/a2.txt"), "alfa\n");

  const auto movido = executar("mover_arquivo", {{"origem", "a.txt"}, {"destino", "lib/a.txt"}});
  ASSERT_TRUE(movido.ok) << movido.texto;
  EXPECT_EQ(movido.rotulo, "Moveu a.txt");
  EXPECT_EQ(movido.texto, "Movido: " + raiz + "/a.txt → " + raiz + "/lib/a.txt");
  EXPECT_FALSE(fs::exists(raiz + "/a.txt"));
  EXPECT_EQ(ler(raiz + "/lib/a.txt"), "alfa\n");
  ASSERT_TRUE(executar("mover_arquivo", {{"origem", "lib/core"}, {"destino", "nucleo"}}).ok);
  EXPECT_TRUE(fs::is_directory(raiz + "/nucleo/novo"));

  // What a move must never do; each leaves everything where it was.
  escreverNoProjeto(base_ / "fora" / "segredo.txt", "de fora\n");
  fs::create_symlink(base_ / "fora", raiz + "/atalho");
  struct Recusa {
    std::string origem, destino, trecho;
  };
  const std::vector<Recusa> recusas = {
      {"nucleo", "nucleo/dentro", "para dentro dela mesma"},
      {"lib/a.txt", "ocupado.txt", "Já existe"},
      {"lib/a.txt", "../fora.txt", "Fora da pasta do projeto"},
      {"lib/a.txt", "atalho/a.txt", "link simbólico"},
      {"atalho/segredo.txt", "roubado.txt", "link simbólico"},
  };
  for (const auto& r : recusas) {
    SCOPED_TRACE(r.origem + " -> " + r.destino);
    const auto a = executar("mover_arquivo", {{"origem", r.origem}, {"destino", r.destino}});
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.texto.find(r.trecho), std::string::npos) << a.texto;
  }
  EXPECT_EQ(ler(raiz + "/lib/a.txt"), "alfa\n");
  EXPECT_EQ(ler(raiz + "/ocupado.txt"), "meu\n");
  EXPECT_EQ(ler(base_ / "fora" / "segredo.txt"), "de fora\n");
  EXPECT_FALSE(fs::exists(base_ / "fora.txt"));
  EXPECT_FALSE(fs::exists(base_ / "fora" / "a.txt"));
  EXPECT_FALSE(fs::exists(raiz + "/roubado.txt"));
}

// Inside a turn every write keeps its before state first, or does not happen.
TEST_F(FerramentasDoProjeto, WritesInATurnKeepTheirBeforeStateFirst) {
  servidor.rota("/novo.txt", {200, "baixado\n", "text/plain", ""});
  escreverNoProjeto(raiz + "/a.txt", "alfa\n");
  escreverNoProjeto(raiz + "/ZEREZI.md", "velho\n");
  std::vector<std::string> antes;
  std::vector<std::string> depois;
  auto& v = Ferramentas::instance().vizinhos;
  v.checkpointAntes = [&](std::optional<CheckpointDoTurno>, std::string bytes, std::string caminho, bool existia,
                          std::string) -> base::Tarefa<CheckpointDoTurno> {
    antes.push_back(fs::path(caminho).filename().string() + (existia ? " existia: " + bytes : " novo"));
    co_return CheckpointDoTurno{.id = "c1"};
  };
  v.checkpointDepois = [&](CheckpointDoTurno c, std::string caminho,
                           std::string bytes) -> base::Tarefa<CheckpointDoTurno> {
    depois.push_back(fs::path(caminho).filename().string() + ": " + bytes);
    co_return c;
  };
  auto noTurno = [&](const std::string& nome, json args) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-1";
    c.projeto = projeto;
    c.mensagemId = "turno-1";
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(nlohmann::ordered_json(args)), std::move(c)));
  };
  ASSERT_TRUE(noTurno("baixar_arquivo", {{"url", em("site.teste", "/novo.txt")}, {"caminho", "novo.txt"}}).ok);
  ASSERT_TRUE(noTurno("copiar_arquivo", {{"origem", "a.txt"}, {"destino", "b.txt"}}).ok);
  ASSERT_TRUE(noTurno("memoria_do_projeto", {{"acao", "acrescentar"}, {"texto", "regra"}}).ok);
  EXPECT_EQ(antes, (std::vector<std::string>{"novo.txt novo", "b.txt novo", "ZEREZI.md existia: velho\n"}));
  EXPECT_EQ(depois,
            (std::vector<std::string>{"novo.txt: baixado\n", "b.txt: alfa\n", "ZEREZI.md: velho\n\nregra\n"}));

  // Without a vault to keep it, nothing is written.
  v.checkpointAntes = {};
  const auto semCofre = noTurno("baixar_arquivo", {{"url", em("site.teste", "/novo.txt")}, {"caminho", "outro.txt"}});
  EXPECT_FALSE(semCofre.ok);
  EXPECT_FALSE(fs::exists(raiz + "/outro.txt"));
}

// A coding turn offers only tools with a body, each while its capability is
// not denied.
TEST_F(FerramentasDoProjeto, ACodingTurnOffersThemWhileTheirCapabilityAllows) {
  const char* nomesDasFerramentas[] = {"baixar_arquivo", "criar_pasta",        "copiar_arquivo",
                                       "mover_arquivo",  "memoria_do_projeto", "consultar_banco"};
  auto oferecidas = [] {
    std::set<std::string> r;
    for (const auto& e : especsDoCatalogo(true))
      if (ferramentaTemCorpo(e.nome)) r.insert(e.nome);
    return r;
  };
  for (const char* n : nomesDasFerramentas) EXPECT_TRUE(oferecidas().contains(n)) << n;
  ZonaDoCatalogo::capacidadePermitida = [](Capacidade c) { return c != Capacidade::redeExterna; };
  const auto semRede = oferecidas();
  ZonaDoCatalogo::capacidadePermitida = {};
  EXPECT_FALSE(semRede.contains("baixar_arquivo"));
  EXPECT_TRUE(semRede.contains("consultar_banco"));
}

TEST_F(FerramentasDoProjeto, ParentPathRules) {
  const std::pair<const char*, const char*> casos[] = {
      {"a/b/c.txt", "a/b"}, {"/raiz/x", "/raiz"}, {"sem-barra", "sem-barra"}, {"/x", "/x"},
      {"c:\\p\\q", "c:\\p"}, {"a\\b/c", "a\\b"},
  };
  for (const auto& [caminho, pai] : casos) EXPECT_EQ(ferramentas::_pai(caminho), pai) << caminho;
}

TEST_F(FerramentasDoProjeto, ProjectMemoryReadsAppendsAndRewritesZereziMd) {
  const auto vazio = executar("memoria_do_projeto", {{"acao", "ler"}});
  EXPECT_TRUE(vazio.ok);
  EXPECT_EQ(vazio.rotulo, "Projeto sem memória");
  EXPECT_EQ(vazio.texto, "Este projeto ainda não tem ZEREZI.md. Use \"acrescentar\" para começar um.");
  EXPECT_EQ(vazio.detalhe, "ZEREZI.md");

  const auto primeiro = executar("memoria_do_projeto", {{"acao", "acrescentar"}, {"texto", "  O banco é Postgres.  "}});
  ASSERT_TRUE(primeiro.ok) << primeiro.texto;
  EXPECT_EQ(ler(raiz + "/ZEREZI.md"), "O banco é Postgres.\n");

  escreverNoProjeto(raiz + "/ZEREZI.md", "# Regras\nnão mexa em legado/\n\n\n  \n");
  const auto acrescentado = executar("memoria_do_projeto", {{"acao", "acrescentar"}, {"texto", "make check"}});
  ASSERT_TRUE(acrescentado.ok) << acrescentado.texto;
  EXPECT_EQ(acrescentado.rotulo, "Guardou na memória do projeto");
  EXPECT_EQ(acrescentado.texto, "ZEREZI.md atualizado. Isto volta em toda conversa nova sobre este projeto.");
  EXPECT_EQ(ler(raiz + "/ZEREZI.md"), "# Regras\nnão mexa em legado/\n\nmake check\n");
  EXPECT_NE(acrescentado.diff.find("+make check"), std::string::npos) << acrescentado.diff;
  EXPECT_EQ(executar("memoria_do_projeto", {}).texto, "# Regras\nnão mexa em legado/\n\nmake check\n");

  // A blank text writes nothing; the file's own line breaks and mark stay.
  const auto branco = executar("memoria_do_projeto", {{"acao", "escrever"}, {"texto", " \n "}});
  EXPECT_FALSE(branco.ok);
  EXPECT_NE(branco.texto.find("Diga o que gravar em \"texto\"."), std::string::npos);
  EXPECT_EQ(ler(raiz + "/ZEREZI.md"), "# Regras\nnão mexa em legado/\n\nmake check\n");
  escreverNoProjeto(raiz + "/ZEREZI.md", "\xEF\xBB\xBFvelho\r\n");
  const auto reescrito = executar("memoria_do_projeto", {{"acao", "escrever"}, {"texto", "novo\nem duas"}});
  ASSERT_TRUE(reescrito.ok) << reescrito.texto;
  EXPECT_EQ(reescrito.rotulo, "Reescreveu a memória do projeto");
  EXPECT_EQ(ler(raiz + "/ZEREZI.md"), "\xEF\xBB\xBFnovo\r\nem duas\r\n");
  EXPECT_EQ(executar("memoria_do_projeto", {{"acao", "ler"}}).texto, "novo\r\nem duas\r\n");
}

TEST_F(FerramentasDoProjeto, WithoutAProjectTheToolsAskForOne) {
  const auto semProjeto = [&](const std::string& nome, json args) {
    ChamadaDeFerramenta c;
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(nlohmann::ordered_json(args)), std::move(c)));
  };
  Projetos::instance().atual.reset();
  for (const auto& [nome, args] : std::vector<std::pair<std::string, json>>{
           {"criar_pasta", {{"caminho", "x"}}},
           {"memoria_do_projeto", {{"acao", "ler"}}},
           {"copiar_arquivo", {{"origem", "a"}, {"destino", "b"}}},
           {"consultar_banco", {{"sql", "select 1"}}}}) {
    const auto a = semProjeto(nome, args);
    EXPECT_FALSE(a.ok) << nome;
    EXPECT_NE(a.texto.find("Abra um projeto antes."), std::string::npos) << nome << ": " << a.texto;
  }
}

} // namespace
} // namespace zerezi

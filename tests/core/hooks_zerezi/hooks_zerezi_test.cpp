// The hooks file and the catalogue that keeps the enabled hooks on the bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::CatalogoHooksZerezi;
using zerezi::EventosZerezi;
using zerezi::HookZerezi;
using zerezi::TipoAcaoHookZerezi;
using zerezi::TipoEventoZerezi;

HookZerezi hook(std::string id, TipoAcaoHookZerezi acao = TipoAcaoHookZerezi::notificacao,
                std::map<std::string, std::string> configuracao = {}, bool habilitado = true) {
  HookZerezi h;
  h.id = std::move(id);
  h.acao = acao;
  h.eventos = {TipoEventoZerezi::tarefaConcluida};
  h.configuracao = std::move(configuracao);
  h.habilitado = habilitado;
  return h;
}

std::vector<std::string> ids(const std::vector<HookZerezi>& hs) {
  std::vector<std::string> r;
  for (const auto& h : hs) r.push_back(h.id);
  return r;
}

std::vector<std::string> noBarramento() { return ids(EventosZerezi::instance().hooks()); }

base::Tarefa<void> salvarSemValor(HookZerezi h) {
  auto salvar = CatalogoHooksZerezi::instance().salvar(std::move(h));
  co_await std::move(salvar);
}

std::string erroDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class CatalogoHooks : public ::testing::Test {
protected:
  void SetUp() override {
    char* d = g_dir_make_tmp("hooks-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    CatalogoHooksZerezi::definirPastaParaTestes(pasta);
    // Something left on the bus by another origin goes at the first load.
    EventosZerezi::instance().registrarHook(hook("de-fora"));
  }
  void TearDown() override {
    fs::remove_all(pasta);
    CatalogoHooksZerezi::definirPastaParaTestes(std::nullopt);
    for (const auto& h : EventosZerezi::instance().hooks()) EventosZerezi::instance().removerHook(h.id);
  }

  CatalogoHooksZerezi& catalogo() { return CatalogoHooksZerezi::instance(); }
  std::string arquivo() const { return pasta + "/hooks/catalogo.json"; }
  void escrever(const std::string& texto) {
    fs::create_directories(pasta + "/hooks");
    teste::escreverArquivo(arquivo(), texto);
  }
  std::vector<std::string> copiasGuardadas() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta + "/hooks")) {
      const std::string nome = e.path().filename().string();
      if (nome != "catalogo.json") r.push_back(nome);
    }
    return r;
  }

  std::string pasta;
};

TEST_F(CatalogoHooks, WithoutAFileTheCatalogueAndTheBusAreEmpty) {
  int avisos = 0;
  const auto id = catalogo().adicionarOuvinte([&] { ++avisos; });
  base::rodar(catalogo().carregar());
  catalogo().removerOuvinte(id);
  EXPECT_TRUE(catalogo().itens().empty());
  EXPECT_TRUE(noBarramento().empty());
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(fs::exists(pasta + "/hooks"));
}

// Anything unusable: a copy beside the file, the file left alone, nothing
// of it loaded and no hook on the bus.
TEST_F(CatalogoHooks, AnUnusableFileIsSetAsideAndNothingOfItLoads) {
  const std::string bom = R"({"id":"bom","eventos":["teste"],"acao":"shell","habilitado":true})";
  const std::string casos[] = {
      R"({"schema":"zerezi.hooks.v2","hooks":[)" + bom + "]}",
      R"(["zerezi.hooks.v1"])",
      "{ não é json",
      R"({"schema":"zerezi.hooks.v1","hooks":{"a":1}})",
      R"({"schema":"zerezi.hooks.v1","hooks":[)" + bom + "," + bom + "]}",
      R"({"schema":"zerezi.hooks.v1","hooks":[)" + bom + R"(,{"id":"x","eventos":["nada"],"acao":"shell"}]})",
      R"({"schema":"zerezi.hooks.v1","hooks":[)" + bom + R"(,{"id":"x","eventos":"teste","acao":"shell"}]})",
      R"({"schema":"zerezi.hooks.v1","hooks":[)" + bom + R"(,{"id":"x","eventos":["teste"],"acao":"outra"}]})",
      R"({"schema":"zerezi.hooks.v1","hooks":[)" + bom + R"(,{"id":"x","eventos":["teste"],"acao":"http","configuracao":[]}]})",
  };
  const std::string raiz = pasta;
  int n = 0;
  for (const auto& texto : casos) {
    pasta = raiz + "/caso" + std::to_string(++n);
    CatalogoHooksZerezi::definirPastaParaTestes(pasta);
    EventosZerezi::instance().registrarHook(hook("de-fora-" + std::to_string(n)));
    escrever(texto);
    base::rodar(catalogo().carregar());
    EXPECT_TRUE(catalogo().itens().empty()) << texto;
    EXPECT_TRUE(noBarramento().empty()) << texto;
    const auto copias = copiasGuardadas();
    ASSERT_EQ(copias.size(), 1u) << texto;
    EXPECT_TRUE(g_regex_match_simple("^catalogo\\.json\\.corrupt-[0-9]{16,}$", copias[0].c_str(), G_REGEX_DEFAULT,
                                     G_REGEX_MATCH_DEFAULT))
        << copias[0];
    EXPECT_EQ(teste::lerArquivo(pasta + "/hooks/" + copias[0]), texto);
    EXPECT_EQ(teste::lerArquivo(arquivo()), texto);
  }
  pasta = raiz;
}

TEST_F(CatalogoHooks, AUsableFileLoadsWhatItCanAndPutsTheEnabledOnTheBus) {
  escrever(R"({"schema":"zerezi.hooks.v1","hooks":[
    7,
    {"id":" misto ","eventos":["nada","teste","teste","checkpoint"],"acao":"notificacao","habilitado":true,
     "configuracao":{"titulo":"T","n":3,"z":null},"permissoes":["a","a","b"],"conversa_id":" c1 ","projeto_id":"p"},
    {"id":"mcp.hook","eventos":["promptEnviado"],"acao":"mcp","habilitado":true},
    {"id":"Editado A Mao","eventos":["teste"],"acao":"shell","configuracao":{"comando":"ls"},"habilitado":true},
    {"id":"desligado","eventos":["teste"],"acao":"shell","habilitado":"true"},
    {"id":"ultimo","eventos":["cancelamento"],"acao":"agente","habilitado":true}
  ]})");
  base::rodar(catalogo().carregar());
  EXPECT_EQ(ids(catalogo().itens()),
            (std::vector<std::string>{"misto", "mcp.hook", "Editado A Mao", "desligado", "ultimo"}));
  // The hand-edited id the bus refuses stays in the catalogue, off the bus;
  // the others still get there.
  EXPECT_EQ(noBarramento(), (std::vector<std::string>{"misto", "mcp.hook", "ultimo"}));
  const auto itens = catalogo().itens();
  const HookZerezi& misto = itens[0];
  EXPECT_EQ(misto.eventos, (std::vector<TipoEventoZerezi>{TipoEventoZerezi::teste, TipoEventoZerezi::checkpoint}));
  EXPECT_EQ(misto.configuracao, (std::map<std::string, std::string>{{"titulo", "T"}, {"n", "3"}, {"z", "null"}}));
  EXPECT_EQ(misto.permissoes, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(misto.conversaId, "c1");
  EXPECT_EQ(misto.projetoId, "p");
  EXPECT_FALSE(itens[3].habilitado);
  EXPECT_EQ(catalogo().idsDisponiveis(),
            (std::set<std::string>{"misto", "mcp.hook", "Editado A Mao", "desligado", "ultimo"}));
  EXPECT_TRUE(copiasGuardadas().empty());

  // A loaded hook with no executor runs and fails for want of one.
  auto emitir = EventosZerezi::instance().emitir(
      zerezi::EventoZerezi(TipoEventoZerezi::promptEnviado, "c9", nlohmann::ordered_json::object(), ""));
  const auto resultados = base::rodar(std::move(emitir));
  ASSERT_EQ(resultados.size(), 1u);
  EXPECT_EQ(resultados[0].erro, "Executor não disponível para mcp.");
}

TEST_F(CatalogoHooks, SavingChecksInOrderAndRefusesWithoutTouchingTheFile) {
  base::rodar(catalogo().carregar());
  base::rodar(catalogo().salvar(hook("ja.existe")));
  const std::string antes = teste::lerArquivo(arquivo());
  auto semEvento = hook("a");
  semEvento.eventos.clear();
  auto mcpSemEvento = hook("a", TipoAcaoHookZerezi::mcp);
  mcpSemEvento.eventos.clear();
  struct Caso {
    HookZerezi hook;
    std::string erro;
  } casos[] = {
      {mcpSemEvento, "Ação sem executor disponível: mcp."},
      {hook("novo.agente", TipoAcaoHookZerezi::agente), "Ação sem executor disponível: agente."},
      {semEvento, "Escolha ao menos um evento."},
      {hook("ab", TipoAcaoHookZerezi::shell), "ID de hook inválido."},
      {hook("sem-comando", TipoAcaoHookZerezi::shell, {{"comando", "  "}}), "Hook de comando precisa de um comando."},
      {hook("http-simples", TipoAcaoHookZerezi::http, {{"url", "http://exemplo.com/x"}}),
       "Hook de HTTP exige uma URL https."},
      {hook("http-vazio", TipoAcaoHookZerezi::http), "Hook de HTTP exige uma URL https."},
      {hook("http-torto", TipoAcaoHookZerezi::http, {{"url", "https//exemplo"}}), "Hook de HTTP exige uma URL https."},
  };
  for (auto& c : casos) {
    EXPECT_EQ(erroDe([&] { base::rodar(catalogo().salvar(c.hook)); }), c.erro) << c.hook.id;
  }
  EXPECT_EQ(teste::lerArquivo(arquivo()), antes);
  EXPECT_EQ(ids(catalogo().itens()), std::vector<std::string>{"ja.existe"});

  base::rodar(catalogo().salvar(hook("http.ok", TipoAcaoHookZerezi::http, {{"url", " HTTPS://Exemplo.com/x "}})));
  base::rodar(catalogo().salvar(hook("cmd", TipoAcaoHookZerezi::shell, {{"comando", "make"}}, false)));
  // The same id replaces the hook in its place.
  auto trocado = hook("ja.existe");
  trocado.configuracao = {{"texto", "novo"}};
  EXPECT_EQ(base::rodar(catalogo().salvar(trocado)), trocado);
  EXPECT_EQ(ids(catalogo().itens()), (std::vector<std::string>{"ja.existe", "http.ok", "cmd"}));
  EXPECT_EQ(catalogo().itens()[0], trocado);
  EXPECT_EQ(noBarramento(), (std::vector<std::string>{"ja.existe", "http.ok"}));
}

// What lands on disk: the exact form, read back equal, and readable by a
// JSON tool that is not ours.
TEST_F(CatalogoHooks, TheFileHoldsTheHooksInTheirFormAndReadsBackEqual) {
  base::rodar(catalogo().carregar());
  HookZerezi cheio = hook("cheio", TipoAcaoHookZerezi::shell, {{"comando", "make test"}});
  cheio.eventos = {TipoEventoZerezi::teste, TipoEventoZerezi::promptEnviado};
  cheio.permissoes = {"terminal_local"};
  cheio.conversaId = "c1";
  cheio.projetoId = "legado:app";
  base::rodar(catalogo().salvar(hook("aviso")));
  base::rodar(catalogo().salvar(cheio));
  EXPECT_EQ(teste::lerArquivo(arquivo()),
            R"({"schema":"zerezi.hooks.v1","hooks":[)"
            R"({"id":"aviso","eventos":["tarefaConcluida"],"acao":"notificacao","habilitado":true},)"
            R"({"id":"cheio","eventos":["teste","promptEnviado"],"acao":"shell","configuracao":{"comando":"make test"},)"
            R"("permissoes":["terminal_local"],"conversa_id":"c1","projeto_id":"legado:app","habilitado":true}]})");
  const std::string comando = "python3 -m json.tool '" + arquivo() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(comando.c_str()), 0);

  const auto salvos = catalogo().itens();
  base::rodar(catalogo().carregar());
  EXPECT_EQ(catalogo().itens(), salvos);
  for (const auto& h : salvos) EXPECT_EQ(zerezi::hookDeJson(nlohmann::json::parse(zerezi::hookParaJson(h).dump())), h);
}

TEST_F(CatalogoHooks, SwitchingTakesTheHookOffTheBusAndBackAtOnce) {
  escrever(R"({"schema":"zerezi.hooks.v1","hooks":[{"id":"mcp.hook","eventos":["teste"],"acao":"mcp"},)"
           R"({"id":"aviso","eventos":["teste"],"acao":"notificacao","habilitado":true}]})");
  base::rodar(catalogo().carregar());
  EXPECT_EQ(noBarramento(), std::vector<std::string>{"aviso"});
  int avisos = 0;
  const auto id = catalogo().adicionarOuvinte([&] { ++avisos; });
  base::rodar(catalogo().definirHabilitado("aviso", false));
  EXPECT_TRUE(noBarramento().empty());
  // A hook with no executor loads and can be switched on.
  base::rodar(catalogo().definirHabilitado("mcp.hook", true));
  base::rodar(catalogo().definirHabilitado("aviso", true));
  EXPECT_EQ(noBarramento(), (std::vector<std::string>{"mcp.hook", "aviso"}));
  EXPECT_EQ(avisos, 3);
  EXPECT_EQ(erroDe([&] { base::rodar(catalogo().definirHabilitado("sumiu", true)); }), "Hook não encontrado: sumiu.");
  base::rodar(catalogo().remover("mcp.hook"));
  base::rodar(catalogo().remover("mcp.hook"));
  catalogo().removerOuvinte(id);
  EXPECT_EQ(avisos, 4);
  EXPECT_EQ(noBarramento(), std::vector<std::string>{"aviso"});
  base::rodar(catalogo().carregar());
  EXPECT_EQ(ids(catalogo().itens()), std::vector<std::string>{"aviso"});
  EXPECT_TRUE(catalogo().itens()[0].habilitado);
}

// Changes started before the earlier ones wrote all end up in the file.
TEST_F(CatalogoHooks, OverlappingChangesAllReachTheFile) {
  base::rodar(catalogo().carregar());
  base::rodar(catalogo().salvar(hook("hook-um", TipoAcaoHookZerezi::notificacao, {}, false)));
  base::rodar(catalogo().salvar(hook("hook-dois", TipoAcaoHookZerezi::notificacao, {}, false)));
  base::rodar(catalogo().salvar(hook("hook-tres")));
  int feitas = 0;
  auto contar = [&](base::Tarefa<void> t) -> base::Tarefa<void> {
    co_await std::move(t);
    ++feitas;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(contar(catalogo().definirHabilitado("hook-um", true)), "hook-um");
  escopo.disparar(contar(catalogo().definirHabilitado("hook-dois", true)), "hook-dois");
  escopo.disparar(contar(catalogo().remover("hook-tres")), "hook-tres");
  escopo.disparar(contar(salvarSemValor(hook("hook-quatro"))), "hook-quatro");
  ASSERT_TRUE(teste::esperarAte([&] { return feitas == 4; }));
  EXPECT_EQ(noBarramento(), (std::vector<std::string>{"hook-um", "hook-dois", "hook-quatro"}));
  const auto tabela = catalogo().itens();
  base::rodar(catalogo().carregar());
  EXPECT_EQ(catalogo().itens(), tabela);
  EXPECT_EQ(ids(tabela), (std::vector<std::string>{"hook-um", "hook-dois", "hook-quatro"}));
  for (const auto& h : tabela) EXPECT_TRUE(h.habilitado) << h.id;
}

// A write that fails changes neither the table nor the bus, and says why.
TEST_F(CatalogoHooks, AFailedWriteChangesNothing) {
  base::rodar(catalogo().carregar());
  base::rodar(catalogo().salvar(hook("aviso")));
  fs::remove(arquivo());
  fs::create_directories(arquivo() + "/ocupado");
  EXPECT_NE(erroDe([&] { base::rodar(catalogo().definirHabilitado("aviso", false)); }), "");
  EXPECT_NE(erroDe([&] { base::rodar(catalogo().salvar(hook("outro"))); }), "");
  EXPECT_EQ(ids(catalogo().itens()), std::vector<std::string>{"aviso"});
  EXPECT_TRUE(catalogo().itens()[0].habilitado);
  EXPECT_EQ(noBarramento(), std::vector<std::string>{"aviso"});
}

} // namespace

#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "app/estado/familias/area_de_trabalho.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rotas_do_motor.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/rotas/apoio_rotas.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

using zerezi::Conversation;
using zerezi::ProviderProfile;

const std::string kLongo = "Durante um trabalho longo";
const std::string kPronto = "Quando entregar um texto pronto";
const std::string kMemoria = "Memória: o que você sabe";
const std::string kZu = "O modo ZU está ligado e autenticado";
const std::string kPlano = "MODO PLANO — SOMENTE LEITURA.\nInvestigue";
const std::string kOficial = "Você está rodando no cliente oficial";
const std::string kFerramentas = "Você não está só conversando: pode agir na máquina desta pessoa";
const std::string kSumido = "O projeto \"Sumido\" pertence a esta conversa, mas não está disponível";
const std::string kMaquina = "Os comandos rodam nesta máquina";

class PromptDoSistema : public teste::TurnosTeste {
protected:
  void TearDown() override {
    auto& recentes = zerezi::Projetos::instance().recentes;
    std::erase_if(recentes, [](const zerezi::Projeto& p) { return p.nome == "App" || p.nome == "Loja"; });
    for (const auto& n : registradas) zerezi::CatalogoDeFerramentas::instance().remover(n);
    teste::TurnosTeste::TearDown();
  }
  std::string personalidade() const { return base::aparar(zerezi::instrucaoDePersonalidade(*store)); }

  // The blocks after the personality of the prompt one turn sent.
  std::vector<std::string> blocosDoTurno(const std::function<void(Conversation&)>& ajustar) {
    auto c = abrir();
    ajustar(c);
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    provedor.esquecerPedidos();
    provedor.responder("POST", "/v1/chat/completions", resposta({"ok"}));
    EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), zerezi::ResultadoEnvio::enviado);
    if (provedor.pedidos().empty()) return {"<nenhum pedido>"};
    return teste::blocosDepoisDe(teste::sistemaDoPedido(provedor.pedidos().back()), personalidade());
  }

  std::vector<std::string> blocosDiretos(Conversation c, const ProviderProfile& perfil, bool modoPlano,
                                         std::vector<zerezi::FerramentaSpec> ferramentas = {}) {
    const std::string s =
        base::rodar(rotasDoMotor(*estado)._systemPromptDoTurno(c, perfil, perfil.model, modoPlano, ferramentas));
    return teste::blocosDepoisDe(s, personalidade());
  }

  static std::vector<zerezi::FerramentaSpec> leitura() { return {{"ler_arquivo", "Lê um arquivo", {}}}; }

  // A body for a catalogue tool, so that a coding turn offers it.
  void registrar(const std::string& nome) {
    zerezi::FerramentaDoCatalogo f;
    f.spec.nome = nome;
    f.atender = [](zerezi::PedidoFerramenta, zerezi::ChamadaDeFerramenta) -> base::Tarefa<zerezi::RespostaFerramenta> {
      co_return zerezi::RespostaFerramenta{};
    };
    zerezi::CatalogoDeFerramentas::instance().registrar(std::move(f));
    registradas.push_back(nome);
  }
  std::vector<std::string> registradas;
};

TEST_F(PromptDoSistema, EveryKindOfConversationSendsItsBlocksInOrder) {
  struct Caso {
    const char* qual;
    std::function<void(Conversation&)> ajustar;
    std::vector<std::string> blocos;
  };
  const std::vector<Caso> casos = {
      {"chat", [](Conversation&) {}, {kLongo, kPronto, kMemoria}},
      {"chat with its own and the provider's prompt",
       [&](Conversation& c) {
         c.systemPrompt = "  Responda em versos.  ";
         provedoresEMotores(*estado).providers.front().systemPrompt = "Seja breve.";
       },
       {kLongo, kPronto, kMemoria, "Responda em versos.", "Seja breve."}},
      {"own prompt equal to the personality",
       [&](Conversation& c) {
         provedoresEMotores(*estado).providers.front().systemPrompt.clear();
         c.systemPrompt = personalidade();
       },
       {kLongo, kPronto, kMemoria}},
      {"ZU",
       [&](Conversation& c) {
         c.zu = true;
         zerezi::ZuAccount conta;
         conta.id = "u1";
         conta.zuMode = true;
         sincronizacaoDaConta(*estado).conta = conta;
       },
       {kLongo, kPronto, kMemoria, kZu}},
      {"code on a project this device does not have",
       [&](Conversation& c) {
         sincronizacaoDaConta(*estado).conta.reset();
         c.projeto = "Sumido";
         c.codigo = true;
       },
       {kLongo, kPronto, kMemoria, kSumido}},
  };
  for (const auto& caso : casos) {
    EXPECT_TRUE(teste::comecamCom(blocosDoTurno(caso.ajustar), caso.blocos)) << caso.qual;
  }
}

TEST_F(PromptDoSistema, PlanModeToolsAndOfficialClients) {
  Conversation c(zerezi::NucleoDoEstado::newId(), "", "p1", "m1", "t", 1, 1);
  c.codigo = true;
  ProviderProfile api = provedoresEMotores(*estado).providers.front();
  ProviderProfile oficial("claude");
  oficial.model = "claude-sonnet-4-5";
  oficial.access = zerezi::ProviderAccess::contaOficial;
  oficial.runtimeId = "claude";

  // Plan mode comes before the fixed guidance and never says where commands run.
  EXPECT_TRUE(teste::comecamCom(blocosDiretos(c, api, true, leitura()), {kPlano, kLongo, kPronto, kMemoria, kFerramentas}));
  // Tools bring their paragraph and the note on where commands run.
  EXPECT_TRUE(teste::comecamCom(blocosDiretos(c, api, false, leitura()), {kLongo, kPronto, kMemoria, kFerramentas, kMaquina}));
  // An official client in code mode works with its own tools, whatever the route offers.
  EXPECT_TRUE(teste::comecamCom(blocosDiretos(c, oficial, true, leitura()), {kPlano, kLongo, kPronto, kMemoria, kOficial}));

  // A project here is named to the tools; a missing one silences both tool blocks.
  zerezi::Projeto app;
  app.nome = "App";
  app.caminho = raiz_;
  app.dono = zerezi::Projetos::esteAparelho();
  zerezi::Projetos::instance().recentes.push_back(app);
  c.projeto = "App";
  const auto comProjeto = blocosDiretos(c, api, true, leitura());
  ASSERT_TRUE(teste::comecamCom(comProjeto, {kPlano, kLongo, kPronto, kMemoria, kFerramentas}));
  EXPECT_NE(comProjeto.back().find("\nPasta de trabalho: " + raiz_), std::string::npos);
  c.projeto = "Sumido";
  EXPECT_TRUE(teste::comecamCom(blocosDiretos(c, oficial, true, leitura()), {kPlano, kLongo, kPronto, kMemoria, kSumido}));
  EXPECT_TRUE(teste::comecamCom(blocosDiretos(c, api, true, leitura()), {kPlano, kLongo, kPronto, kMemoria, kSumido}));
}

// A coding turn on a folder of this device tells the model where it works
// and what the project holds; a chat turn says neither.
TEST_F(PromptDoSistema, ACodingTurnCarriesItsWorkAreaAndTheProjectMapAndAChatTurnDoesNot) {
  namespace fs = std::filesystem;
  const std::string pasta = raiz_ + "/loja";
  fs::create_directories(pasta + "/src");
  fs::create_directories(pasta + "/.git");
  std::ofstream(pasta + "/README.md") << "loja\n";
  std::ofstream(pasta + "/src/carrinho.ts") << "import { p } from './produto';\nclass Carrinho {}\n";
  std::ofstream(pasta + "/package.json") << R"({"scripts":{"test":"jest"}})";
  zerezi::Projeto loja;
  loja.nome = "Loja";
  loja.caminho = pasta;
  loja.dono = zerezi::Projetos::esteAparelho();
  zerezi::Projetos::instance().recentes.push_back(loja);
  registrar("ler_arquivo");

  const auto codigo = blocosDoTurno([](Conversation& c) {
    c.projeto = "Loja";
    c.codigo = true;
  });
  ASSERT_GE(codigo.size(), 3u);
  EXPECT_EQ(codigo[0].rfind(kLongo, 0), 0u);
  EXPECT_EQ(codigo[1].rfind(kPronto, 0), 0u);
  // The map comes right after the fixed guidance, before the memory note.
  EXPECT_EQ(codigo[2], "# Mapa local e incremental do projeto\nRaiz: " + pasta +
                           " (3 arquivos indexados).\nLinguagens: Markdown 1, JSON 1, TypeScript 1.\n"
                           "Marcadores: package.json.\nComandos prováveis de verificação:\n- npm run test\n"
                           "Testes conhecidos: 0 arquivo(s).\nArquivos e símbolos relevantes para este pedido:\n"
                           "- package.json [JSON]\n- src/carrinho.ts [TypeScript] — class Carrinho · linha 2 · usa "
                           "./produto\n"
                           "Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de "
                           "alterar, execute o analisador/teste adequado acima.");
  std::string tudo;
  for (const auto& b : codigo) tudo += b + "\n\n";
  EXPECT_NE(tudo.find("Pasta de trabalho: " + pasta), std::string::npos) << tudo;
  EXPECT_NE(tudo.find("prefira buscar_arquivos e ler_arquivo"), std::string::npos) << tudo;

  // Plan mode reads no map; outside it the folders of the relevant files come along.
  Conversation emLoja = abrir();
  emLoja.projeto = "Loja";
  const auto plano = base::rodar(zerezi::prepararAreaDeTrabalho(*estado, emLoja, true, "o carrinho"));
  EXPECT_FALSE(plano.mapa);
  EXPECT_TRUE(plano.contextoDoMapa.empty());
  const auto area = base::rodar(zerezi::prepararAreaDeTrabalho(*estado, emLoja, false, "o carrinho"));
  ASSERT_TRUE(area.mapa);
  EXPECT_EQ(area.diretoriosRelevantes, std::vector<std::string>{pasta + "/src"});

  std::string conversa;
  for (const auto& b : blocosDoTurno([](Conversation&) {})) conversa += b + "\n\n";
  for (const char* ausente : {"# Mapa local e incremental do projeto", "Pasta de trabalho:", "prefira buscar_arquivos", "Loja"})
    EXPECT_EQ(conversa.find(ausente), std::string::npos) << ausente;
}

// What the person wrote down reaches the model: the instruction files of the
// machine and of the project before the map, the account's memories after it.
TEST_F(PromptDoSistema, ACodingTurnBringsTheInstructionFilesAndTheAccountsMemories) {
  namespace fs = std::filesystem;
  const std::string antigo = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_setenv("HOME", (raiz_ + "/casa").c_str(), TRUE);
  fs::create_directories(raiz_ + "/casa/.zerezi");
  std::ofstream(raiz_ + "/casa/.zerezi/ZEREZI.md") << "Responda em português.\n";
  const std::string pasta = raiz_ + "/loja";
  fs::create_directories(pasta + "/src");
  std::ofstream(pasta + "/src/carrinho.ts") << "class Carrinho {}\n";
  std::ofstream(pasta + "/CLAUDE.md") << "Rode npm test antes de concluir.\n";
  std::ofstream(pasta + "/src/ZEREZI.md") << "Nada de any.\n";
  zerezi::Projeto loja;
  loja.nome = "Loja";
  loja.caminho = pasta;
  loja.dono = zerezi::Projetos::esteAparelho();
  zerezi::Projetos::instance().recentes.push_back(loja);
  registrar("ler_arquivo");
  zerezi::Memoria m("m1", "Trabalha com TypeScript");
  m.conta = sincronizacaoDaConta(*estado).contaDasConversas();
  m.updatedAt = 1;
  base::rodar(db->upsertMemoria(m));

  const std::string kMaquinaDaPessoa = "# Instruções desta máquina\nResponda em português.";
  const std::string kMemoriaDaConta =
      "O que você já sabe sobre esta pessoa (memória privada da conta, com cache neste aparelho):\n"
      "- Trabalha com TypeScript\nUse isso só quando for útil. Não recite a lista nem diga que tem memória.";
  const auto codigo = blocosDoTurno([](Conversation& c) {
    c.projeto = "Loja";
    c.codigo = true;
  });
  // Blocks are told apart by blank lines, as are the files within the instructions.
  ASSERT_GE(codigo.size(), 8u);
  EXPECT_EQ(codigo[2], kMaquinaDaPessoa);
  EXPECT_EQ(codigo[3], "# CLAUDE.md deste projeto\nRode npm test antes de concluir.");
  EXPECT_EQ(codigo[4], "# Instruções de src\nNada de any.");
  EXPECT_EQ(codigo[5].rfind("# Mapa local e incremental do projeto", 0), 0u);
  EXPECT_EQ(codigo[6], kMemoriaDaConta);
  EXPECT_EQ(codigo[7].rfind(kMemoria, 0), 0u);

  // A plain chat still has the machine's file and the memories; a
  // conversation from the found agents reads no instruction file.
  EXPECT_TRUE(teste::comecamCom(blocosDoTurno([](Conversation&) {}),
                                {kLongo, kPronto, kMaquinaDaPessoa, kMemoriaDaConta, kMemoria}));
  const auto encontrados = blocosDoTurno([](Conversation& c) {
    c.projeto = "Loja";
    c.codigo = true;
    c.origem = "Agentes encontrados";
  });
  std::string tudo;
  for (const auto& b : encontrados) tudo += b + "\n\n";
  EXPECT_EQ(tudo.find("# Instruções"), std::string::npos) << tudo;
  EXPECT_NE(tudo.find(kMemoriaDaConta), std::string::npos);

  // With memory off the block goes; the note on memory stays.
  base::rodar(store->setMemoriaAtiva(false));
  EXPECT_TRUE(teste::comecamCom(blocosDoTurno([](Conversation&) {}), {kLongo, kPronto, kMaquinaDaPessoa, kMemoria}));
  g_setenv("HOME", antigo.c_str(), TRUE);
}

} // namespace

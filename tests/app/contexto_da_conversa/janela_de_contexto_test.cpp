// The context-window panel: what fills the window, its texts and lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/chat/compositor/janela_de_contexto.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/numeros.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;

namespace {

double percentual(const std::string& texto) {
  std::string s = texto.substr(0, texto.size() - 1);
  for (char& c : s)
    if (c == ',') c = '.';
  return base::lerDecimal(s).value_or(0);
}

struct Janela : teste::EstadoTeste {
  void casa(std::int64_t janela) {
    ProviderProfile p("casa");
    p.name = "Zerezi";
    p.model = "zerezi-1";
    p.builtin = true;
    p.modelInfo = nlohmann::ordered_json{{"zerezi-1", {{"context_window", janela}}}};
    provedoresEMotores(*estado).providers = {p};
    base::rodar(store->setActiveProvider("casa"));
  }
  Message msg(const std::string& papel, const std::string& texto) {
    ++relogio;
    return Message(NucleoDoEstado::newId(), conversa.id(), papel, {ContentPart::text(texto)}, relogio, relogio);
  }
  Conversation conversa{NucleoDoEstado::newId(), "Conversa", "", "zerezi-1", "t", 1, 1};
  std::int64_t relogio = 1;
};

TEST_F(Janela, TheComponentsAddUpToTheTokensInUse) {
  casa(8192);
  conversa.systemPrompt = std::string(400, 's');
  nucleo(*estado).current = conversa;

  auto resumida = msg("user", std::string(900, 'r'));
  resumida.compacted = true;
  auto medida = msg("assistant", std::string(200, 'b'));
  medida.registrarTokensContexto(3000);
  auto medidaMenor = msg("assistant", std::string(2000, 'b'));
  medidaMenor.registrarTokensContexto(10);
  auto naFila = msg("user", std::string(800, 'q'));
  naFila.status = "queued";
  auto falhou = msg("assistant", std::string(800, 'f'));
  falhou.status = "failed";
  auto deOutra = msg("user", std::string(800, 'o'));
  deOutra.conversationId = "outra";

  // Tokens are UTF-16 units / 3.4, rounded up. The system text is the default
  // personality's (644 units: 190) and the conversation's (400: 118).
  constexpr std::int64_t kSistema = 190 + 118;
  struct {
    const char* nome;
    std::vector<Message> mensagens;
    std::int64_t mensagensEsperadas, resumo, sistema, total, livres;
  } casos[] = {
      {"vazia", {}, 0, 0, kSistema, 308, 7884},
      // 120 → 36, 480 → 142.
      {"texto", {msg("user", std::string(120, 'a')), msg("assistant", std::string(480, 'b'))}, 178, 0, kSistema, 486,
       7706},
      // The summarised row is out; the summary 300 → 89; the live 60 → 18.
      {"resumo", {resumida, msg("summary", std::string(300, 'z')), msg("user", std::string(60, 'c'))}, 18, 89,
       kSistema, 415, 7777},
      // 100 → 30, 200 → 59; the provider's 3000 is the total, the system takes the rest: 3000 − 89.
      {"medida pelo provedor", {msg("user", std::string(100, 'a')), medida}, 89, 0, 2911, 3000, 5192},
      // 100 → 30, 2000 → 589; a report under the estimate changes nothing: 619 + 308.
      {"medida abaixo da estimativa", {msg("user", std::string(100, 'a')), medidaMenor}, 619, 0, kSistema, 927, 7265},
      // Only "oi" (2 → 1) counts.
      {"fora do contexto", {msg("user", "oi"), naFila, falhou, deOutra}, 1, 0, kSistema, 309, 7883},
      // 40000 → 11765, past the window: nothing free.
      {"acima da janela", {msg("user", std::string(40000, 'x'))}, 11765, 0, kSistema, 12073, 0},
  };
  for (const auto& c : casos) {
    const auto u = usoDoContexto(*estado).usoContextoDetalhadoDe(c.mensagens, &conversa);
    EXPECT_EQ(u.mensagens, c.mensagensEsperadas) << c.nome;
    EXPECT_EQ(u.resumo, c.resumo) << c.nome;
    EXPECT_EQ(u.sistema, c.sistema) << c.nome;
    EXPECT_EQ(u.total, c.total) << c.nome;
    EXPECT_EQ(u.mensagens + u.sistema + u.resumo, u.total) << c.nome;
    EXPECT_EQ(u.janela, 8192) << c.nome;
    EXPECT_EQ(u.livres, c.livres) << c.nome;

    const auto p = painelDaJanela(entradasDaJanela(*estado, u, "zerezi-1"));
    std::int64_t soma = 0;
    double pcts = 0;
    for (const auto& l : p.linhas) {
      if (l.cor == CorDoComponente::livre) continue;
      soma += l.tokens;
      pcts += percentual(l.percentual);
    }
    EXPECT_EQ(soma, c.total) << c.nome;
    if (u.total > 0) {
      EXPECT_NEAR(pcts, 100.0, 0.15) << c.nome;
    }
  }
}

TEST_F(Janela, HeadingRowsAndNoteOfAKnownWindow) {
  casa(131072);
  UsoContextoDetalhado u;
  u.janela = 131072;
  u.total = 1536 + 512 + 0;
  u.mensagens = 1536;
  u.sistema = 512;
  u.fracao = static_cast<double>(u.total) / static_cast<double>(u.janela);
  u.livres = u.janela - u.total;
  u.medido = true;
  auto p = painelDaJanela(entradasDaJanela(*estado, u, "zerezi-1"));
  EXPECT_EQ(p.cabecalho, "2k / 128k (2%)");
  EXPECT_EQ(p.totalDaBarra, 131072);
  ASSERT_EQ(p.linhas.size(), 3u); // no summary row without a summary
  EXPECT_EQ(p.linhas[0].rotulo, "Mensagens");
  EXPECT_EQ(p.linhas[0].valor, "1,5k");
  EXPECT_EQ(p.linhas[0].percentual, "75,0%");
  EXPECT_EQ(p.linhas[1].percentual, "25,0%");
  EXPECT_EQ(p.linhas[2].rotulo, "Espaço livre");
  EXPECT_EQ(p.linhas[2].valor, "126k");
  EXPECT_EQ(p.linhas[2].percentual, "98,4%");
  EXPECT_EQ(p.nota, "Total real do provedor; divisão estimada pelo Zerezi.");
  u.medido = false;
  EXPECT_EQ(painelDaJanela(entradasDaJanela(*estado, u, "zerezi-1")).nota,
            "Estimativa local atualizada durante a conversa.");

  usoDoContexto(*estado).compactando = true;
  EXPECT_EQ(painelDaJanela(entradasDaJanela(*estado, u, "zerezi-1")).nota, "Resumindo agora...");
}

TEST_F(Janela, UnknownWindowNothingUsedAndAnOwnKey) {
  casa(0);
  UsoContextoDetalhado u; // nothing used, no window
  auto p = painelDaJanela(entradasDaJanela(*estado, u, "zerezi-1"));
  EXPECT_EQ(p.cabecalho, "Não informado");
  EXPECT_EQ(p.totalDaBarra, 0);
  ASSERT_EQ(p.linhas.size(), 1u);
  EXPECT_EQ(p.linhas[0].percentual, "0,0%");
  EXPECT_EQ(p.nota, "Este modelo/API não informou uma janela de contexto.");

  // A provider of the person's own key: its numbers belong to it.
  ProviderProfile proprio("proprio");
  provedoresEMotores(*estado).providers = {proprio};
  base::rodar(store->setActiveProvider("proprio"));
  u.janela = 1000;
  u.total = u.mensagens = 10;
  u.sistema = 0;
  p = painelDaJanela(entradasDaJanela(*estado, u, ""));
  EXPECT_EQ(p.cabecalho, "Via API");
  EXPECT_EQ(p.totalDaBarra, 0);
  EXPECT_EQ(p.linhas.size(), 1u); // no free space, no empty system row
  EXPECT_EQ(p.nota, "O contexto, o consumo e a cobrança pertencem ao provedor desta chave. Nem toda API fornece "
                    "esses dados.");
}

TEST_F(Janela, TheThreeLists) {
  casa(8192);
  EntradasDaJanela e;
  e.uso.nMcps = 2;
  e.uso.nMensagens = 7;
  e.uso.nResumidas = 3;
  e.resumoAutomatico = true;
  e.limiteAutomatico = 12000;
  auto p = painelDaJanela(e);
  EXPECT_EQ(p.ferramentas.contagem, 2);
  EXPECT_EQ(p.ferramentas.itens, std::vector<std::string>{"MCPs ativos · 2"});
  EXPECT_EQ(p.arquivos.contagem, 0);
  EXPECT_TRUE(p.arquivos.itens.empty());
  EXPECT_EQ(p.arquivos.vazio, "Nenhum arquivo anexado neste chat.");
  EXPECT_EQ(p.compactacao.contagem, 3);
  EXPECT_EQ(p.compactacao.itens, (std::vector<std::string>{"Mensagens no contexto · 7", "Mensagens já resumidas · 3",
                                                          "Limite automático · 12000 tokens"}));

  e.uso.ferramentas = {"ler_arquivo", "buscar"};
  e.uso.arquivos = {"nota.pdf"};
  e.resumoAutomatico = false;
  p = painelDaJanela(e);
  EXPECT_EQ(p.ferramentas.contagem, 4);
  EXPECT_EQ(p.ferramentas.itens, (std::vector<std::string>{"ler_arquivo", "buscar", "MCPs ativos · 2"}));
  EXPECT_EQ(p.arquivos.itens, std::vector<std::string>{"nota.pdf"});
  EXPECT_EQ(p.compactacao.itens.size(), 2u);
}

TEST(BarraDaJanela, SegmentsFollowTheirShareAndStayInsideTheTrack) {
  auto s = segmentosDaBarra(1000, 500, 250, 100, 200);
  EXPECT_DOUBLE_EQ(s.mensagens, 100);
  EXPECT_DOUBLE_EQ(s.sistema, 50);
  EXPECT_DOUBLE_EQ(s.resumo, 20);
  s = segmentosDaBarra(1000, 5000, 0, 0, 200);
  EXPECT_DOUBLE_EQ(s.mensagens, 200);
  s = segmentosDaBarra(0, 5000, 10, 10, 200);
  EXPECT_DOUBLE_EQ(s.mensagens + s.sistema + s.resumo, 0);
}

} // namespace

// What the work strip's pills and the assistant label show.
#include <gtest/gtest.h>

#include "app/chat/faixa_visual.hpp"
#include "ui/pecas/superficies.hpp"

using namespace zerezi;

namespace {

const PastilhaDaFaixa* pastilha(const FaixaVisual& f, TipoDaPastilha tipo) {
  for (const auto& p : f.pastilhas)
    if (p.tipo == tipo) return &p;
  return nullptr;
}

DadosDaFaixa codigo() {
  DadosDaFaixa d;
  d.contexto = ContextoVisual::vibeCoding;
  d.etapa = "Pronto";
  d.projeto = " app ";
  d.lugar = "Neste aparelho";
  return d;
}

TEST(FaixaVisual, ThePlacePillBelongsToCodeWithAPlace) {
  struct {
    ContextoVisual contexto;
    std::optional<std::string> projeto, lugar;
    bool temLugar;
  } casos[] = {
      {ContextoVisual::vibeCoding, "app", "Neste aparelho", true},
      {ContextoVisual::vibeCoding, "  ", std::nullopt, false},
      {ContextoVisual::vibeCoding, std::nullopt, "", false},
      {ContextoVisual::chatAgent, "app", "Neste aparelho", false},
      {ContextoVisual::zuSuporte, "app", std::nullopt, false},
  };
  for (const auto& c : casos) {
    DadosDaFaixa d = codigo();
    d.contexto = c.contexto;
    d.projeto = c.projeto;
    d.lugar = c.lugar;
    for (int largura : {400, 900})
      EXPECT_EQ(pastilha(faixaVisual(d, largura), TipoDaPastilha::lugar) != nullptr, c.temLugar)
          << static_cast<int>(c.contexto) << " " << c.projeto.value_or("-") << " " << largura;
  }
  auto f = faixaVisual(codigo(), 900);
  EXPECT_EQ(pastilha(f, TipoDaPastilha::lugar)->rotulo, "app · Neste aparelho");
  EXPECT_EQ(textoDoLugar(std::nullopt, " Remoto "), "Remoto");
}

TEST(FaixaVisual, AConnectorOfSpacesIsNoPillAndAPinnedOneIsLocked) {
  DadosDaFaixa d = codigo();
  d.mcp = "   ";
  EXPECT_FALSE(pastilha(faixaVisual(d, 900), TipoDaPastilha::conector));
  d.mcp = " MCP · Drive ";
  d.mcpCravado = true;
  const auto f = faixaVisual(d, 900);
  const auto* c = pastilha(f, TipoDaPastilha::conector);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rotulo, "MCP · Drive");
  EXPECT_EQ(c->cor, kCorConector);
  EXPECT_TRUE(c->cravada);
  const auto l = leituraDaPastilha(*c, false);
  EXPECT_EQ(l.dica, "MCP fixo nesta conversa");
  EXPECT_EQ(l.acessivel, "MCP fixo nesta conversa: MCP · Drive");
  EXPECT_EQ(f.rotuloAcessivel, "Zerezi Code. app · Neste aparelho. MCP · Drive. Pronto");
  EXPECT_FALSE(f.regiaoViva);
}

TEST(FaixaVisual, ANarrowStepInProgressIsASpinnerThatKeepsItsSize) {
  DadosDaFaixa d;
  d.contexto = ContextoVisual::chatAgent;
  d.etapa = "Respondendo";
  d.emCurso = true;
  const auto estreita = faixaVisual(d, 599);
  ASSERT_TRUE(estreita.estreita);
  const auto* e = pastilha(estreita, TipoDaPastilha::etapa);
  EXPECT_TRUE(e->somenteIcone);
  EXPECT_FALSE(e->podeEncolher);
  EXPECT_EQ(e->icone, IconeDaPastilha::nenhum);
  EXPECT_EQ(e->cor, kCorChat);
  const auto l = leituraDaPastilha(*e, false);
  EXPECT_EQ(l.dica, "Respondendo");
  EXPECT_EQ(l.acessivel, "Respondendo");
  EXPECT_TRUE(estreita.regiaoViva);
  EXPECT_EQ(estreita.rotuloAcessivel, "Zerezi Chat. Respondendo");

  const auto larga = faixaVisual(d, 600);
  EXPECT_FALSE(pastilha(larga, TipoDaPastilha::etapa)->somenteIcone);
  d.compacto = true;
  EXPECT_TRUE(pastilha(faixaVisual(d, 900), TipoDaPastilha::etapa)->somenteIcone) << "compact pills are narrow";
  d.emCurso = false;
  EXPECT_EQ(pastilha(faixaVisual(d, 900), TipoDaPastilha::etapa)->icone, IconeDaPastilha::circulo);
}

TEST(FaixaVisual, HintsOfTappablePlainAndSqueezedPills) {
  DadosDaFaixa d = codigo();
  d.toqueDoLugar = ToqueDoLugar::escolherProjeto;
  const auto f = faixaVisual(d, 900);
  const auto lugar = leituraDaPastilha(*pastilha(f, TipoDaPastilha::lugar), false);
  EXPECT_EQ(lugar.dica, "Onde esta tarefa acontece");
  EXPECT_EQ(lugar.acessivel, "Onde esta tarefa acontece: app · Neste aparelho");
  const auto* etapa = pastilha(f, TipoDaPastilha::etapa);
  EXPECT_FALSE(etapa->comToque);
  EXPECT_FALSE(leituraDaPastilha(*etapa, false).dica);
  EXPECT_EQ(leituraDaPastilha(*etapa, true).dica, "Pronto") << "squeezed under 44 px";

  d.toqueEscolherProjeto = true;
  const auto comEscolha = faixaVisual(d, 900);
  const auto* escolher = pastilha(comEscolha, TipoDaPastilha::etapa);
  EXPECT_TRUE(escolher->comToque);
  EXPECT_EQ(leituraDaPastilha(*escolher, false).acessivel, "Onde esta tarefa acontece: Pronto");
}

TEST(RotuloDoAssistente, TagsAndTheirColours) {
  struct {
    ContextoVisual c;
    const char* tag;
    std::uint32_t cor;
    const char* fundo;
  } casos[] = {
      {ContextoVisual::vibeCoding, "Code", 0xFFBFDBFE, "#BFDBFE"},
      {ContextoVisual::chatAgent, "Chat", 0xFFFDE68A, "#FDE68A"},
      {ContextoVisual::zuSuporte, "ZU", 0xFFDCFCE7, "#DCFCE7"},
  };
  for (const auto& c : casos) {
    EXPECT_STREQ(etiquetaDoAssistente(c.c).tag, c.tag);
    EXPECT_EQ(etiquetaDoAssistente(c.c).cor, c.cor);
    const std::string claro = marcacaoDoRotuloZerezi(c.c, 11, false);
    EXPECT_NE(claro.find(std::string(">Zerezi <span background=\"") + c.fundo + "\" foreground=\"#1F2937\"> " + c.tag +
                         " </span>"),
              std::string::npos)
        << claro;
    const std::string escuro = marcacaoDoRotuloZerezi(c.c, 11, true);
    EXPECT_NE(escuro.find(std::string("bgalpha=\"28%\" foreground=\"") + c.fundo + "\""), std::string::npos) << escuro;
  }
}

} // namespace

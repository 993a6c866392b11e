#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/texto.hpp"
#include "core/memoria_projeto/contexto_memoria_projeto.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kMrOmitido = "[conteúdo omitido]";
constexpr const char* kMrCredencial = "[credencial omitida]";

class MrIdiomaDoTeste : public ::testing::Test {
protected:
  void TearDown() override { Idioma::aplicar("pt"); }
};

struct MrCasoFactual {
  const char* nome;
  std::string entrada;
  std::string esperado;
};

TEST(FatoDaMemoria, CadaItemViraUmFatoCurtoSemSegredoNemConteudoBruto) {
  const std::vector<MrCasoFactual> casos = {
      {"texto comum", "  Corrigi o parser de datas  ", "Corrigi o parser de datas"},
      {"quebra de linha", "primeira\nsegunda", kMrOmitido},
      {"retorno de carro", "primeira\rsegunda", kMrOmitido},
      {"cerca aberta", "veja ```rm -rf", kMrOmitido},
      {"cerca fechada numa linha", "rodei ```make``` e passou", std::string("rodei ") + kMrOmitido + " e passou"},
      {"e-mail", "avisar ana.silva+dev@exemplo.com.br hoje", "avisar [e-mail omitido] hoje"},
      {"chave curta de provedor", "chave sk-abcd1234 usada", std::string("chave ") + kMrCredencial + " usada"},
      {"prefixo sem o hífen", "o risk-abcdefgh fica", "o risk-abcdefgh fica"},
      {"token do GitHub de OAuth", "gho_abc123 no ci", std::string(kMrCredencial) + " no ci"},
      {"token do GitHub de servidor", "ghs_A1b2 e ghr_Z9", std::string(kMrCredencial) + " e " + kMrCredencial},
      {"caixa importa no prefixo", "GHP_abc fica", "GHP_abc fica"},
      {"JWT curto", "sessão eyJhbGc.e30.x1 aberta", std::string("sessão ") + kMrCredencial + " aberta"},
      {"atribuição até o ponto e vírgula", "senha: x; depois", std::string(kMrCredencial) + "; depois"},
      {"api key em qualquer caixa", "API-Key=abc", kMrCredencial},
      {"prompt até o fim", "usei o Prompt: faça tudo agora", std::string("usei o ") + kMrOmitido},
      {"saída bruta", "saída bruta : ok", kMrOmitido},
      {"credencial na URL", "clonei https://ana:segredo123@git.exemplo.com/r.git",
       std::string("clonei https://") + kMrCredencial + "@git.exemplo.com/r.git"},
      {"etiquetas viram espaço", "<b>feito</b>", "feito"},
  };
  for (const auto& c : casos) EXPECT_EQ(MemoriaProjeto::_factual(c.entrada), c.esperado) << c.nome;
}

TEST(FatoDaMemoria, BlocoPemNaoDeixaAChave) {
  const std::string pem = "chave -----BEGIN PGP MESSAGE-----\nabc\n-----END PGP MESSAGE----- fim";
  EXPECT_EQ(MemoriaProjeto::_factual(pem), std::string("chave ") + kMrCredencial + " fim");
  const std::string privada = "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----";
  EXPECT_EQ(MemoriaProjeto::_factual(privada).find("MIIE"), std::string::npos);
}

TEST(FatoDaMemoria, TokenLongoSaiPeloRedatorGeral) {
  const std::string longo = "ghp_" + std::string(36, 'a');
  const std::string r = MemoriaProjeto::_factual("usei " + longo);
  EXPECT_EQ(r.find(longo), std::string::npos) << r;
  EXPECT_TRUE(r.starts_with("usei ")) << r;
}

TEST(FatoDaMemoria, ItemLongoNumaLinhaFicaComSeiscentosCaracteres) {
  const std::string r = MemoriaProjeto::_factual(std::string(2000, 'x'));
  EXPECT_EQ(base::comprimentoUtf16(r), 600u);
  EXPECT_EQ(r, std::string(581, 'x') + "\n[trecho limitado]\n");
}

TEST(FatoDaMemoria, BlocoInternoNaoEntraNoFato) {
  const std::string r =
      MemoriaProjeto::_factual("antes <zerezi_contexto_interno tipo=\"x\">segredo</zerezi_contexto_interno> depois");
  EXPECT_EQ(r.find("segredo"), std::string::npos) << r;
}

struct MrCasoCorte {
  std::string texto;
  std::size_t limite;
  bool final;
  std::string esperado;
};

TEST(CorteDaMemoria, ExatamenteOLimiteComOMarcadorNoLadoCortado) {
  const std::string m = "\n[trecho limitado]\n";
  const std::vector<MrCasoCorte> casos = {
      {"curto", 10, false, "curto"},
      {std::string(30, 'a'), 30, false, std::string(30, 'a')},
      {std::string(20, 'a') + std::string(20, 'b'), 30, false, std::string(11, 'a') + m},
      {std::string(20, 'a') + std::string(20, 'b'), 30, true, m + std::string(11, 'b')},
      // UTF-16 units: "é" counts one, "😀" two.
      {std::string("é") + std::string(40, 'x'), 21, false, "éx" + m},
      {std::string(40, 'x') + "😀", 21, true, m + "😀"},
  };
  for (const auto& c : casos) {
    const std::string r = MemoriaProjeto::_cortar(c.texto, c.limite, c.final);
    EXPECT_EQ(r, c.esperado) << c.texto.size() << " " << c.limite;
    if (base::comprimentoUtf16(c.texto) > c.limite) {
      EXPECT_EQ(base::comprimentoUtf16(r), c.limite);
    }
  }
}

TEST(RotuloDaMemoria, InglesEJaponesTemOsSeusOsOutrosFicamEmPortugues) {
  struct Caso {
    const char* texto;
    const char* idioma;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Feito", "pt", "Feito"},           {"Feito", "en", "Completed work"}, {"Feito", "es", "Feito"},
      {"Feito", "ja", "完了した作業"},    {"Não registrado.", "en", "Not recorded."},
      {"Arquivos-chave", "ja", "主要ファイル"}, {"Outro texto", "en", "Outro texto"},
      {"Pendências", "fr", "Pendências"},
  };
  for (const auto& c : casos) EXPECT_EQ(MemoriaProjeto::_rotulo(c.texto, c.idioma), c.esperado) << c.texto << c.idioma;
}

using EntradaDaSessao = MrIdiomaDoTeste;

TEST_F(EntradaDaSessao, SecoesNaOrdemComVinteItensNoMaximo) {
  std::vector<std::string> muitos;
  for (int i = 1; i <= 25; ++i) muitos.push_back("item " + std::to_string(i));
  const std::string r = MemoriaProjeto::_entrada("Corrigir o login", {{"Feito", muitos},
                                                                       {"Arquivos", {"src/a.cpp", "linha\nquebrada"}},
                                                                       {"Testes e resultado", {}},
                                                                       {"Decisões", {}},
                                                                       {"Pendências", {"revisar dono@x.io"}}});
  std::string feito = "**Feito:** item 1";
  for (int i = 2; i <= 20; ++i) feito += "; item " + std::to_string(i);
  EXPECT_EQ(r, "## Objetivo: Corrigir o login\n" + feito +
                   "\n**Arquivos:** src/a.cpp; [conteúdo omitido]\n**Testes e resultado:** Não registrado.\n"
                   "**Decisões:** Não registrado.\n**Pendências:** revisar [e-mail omitido]");
}

TEST_F(EntradaDaSessao, RotulosPeloIdiomaDaInterface) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> secoes = {{"Feito", {"a"}}, {"Decisões", {}}};
  Idioma::aplicar("es");
  EXPECT_EQ(MemoriaProjeto::_entrada("x", secoes), "## Objetivo: x\n**Feito:** a\n**Decisões:** Não registrado.");
  Idioma::aplicar("ja");
  EXPECT_EQ(MemoriaProjeto::_entrada("x", secoes), "## 目的: x\n**完了した作業:** a\n**決定事項:** 未記録。");
  Idioma::aplicar("en");
  EXPECT_EQ(MemoriaProjeto::_entrada("x", secoes),
            "## Objective: x\n**Completed work:** a\n**Decisions:** Not recorded.");
}

// ---- the portable summary before it is recorded ----

std::string mrResumoCom(const std::vector<std::string>& titulos, const std::vector<std::vector<std::string>>& itens) {
  std::string r = "<!-- zerezi:continuidade:v1 -->\n";
  for (std::size_t i = 0; i < titulos.size(); ++i) {
    r += "\n## " + titulos[i] + "\n";
    if (i < itens.size())
      for (const auto& item : itens[i]) r += "- " + item + "\n";
  }
  return r;
}

const std::vector<std::string> kMrTitulosPt = {"Objetivo", "Trabalho realizado", "Decisões", "Pendências",
                                             "Arquivos-chave"};
const std::vector<std::string> kMrTitulosEn = {"Objective", "Completed work", "Decisions", "Pending work", "Key files"};
const std::vector<std::string> kMrTitulosJa = {"目的", "完了した作業", "決定事項", "未完了の作業", "主要ファイル"};

TEST(ResumoPortavel, AceitaOsTresConjuntosDeTitulosERecusaOResto) {
  struct Caso {
    const char* nome;
    std::string texto;
    const char* erro; // nullptr: accepted
  };
  const std::vector<std::string> mistos = {"Objetivo", "Completed work", "Decisões", "Pendências", "Arquivos-chave"};
  std::vector<std::string> doze(12, "fato");
  std::vector<std::string> treze(13, "fato");
  const char* kSecoes = "As cinco seções do resumo são obrigatórias.";
  const char* kFatos = "Resumo aceita somente cinco seções com fatos curtos.";
  const char* kMarcador = "Marcador do resumo portátil inválido.";
  const char* kGrande = "Resumo portátil inválido ou grande demais.";
  const std::string semMarcador = mrResumoCom(kMrTitulosPt, {{"a"}}).substr(32);
  const std::vector<Caso> casos = {
      {"português", mrResumoCom(kMrTitulosPt, {{"a"}}), nullptr},
      {"inglês", mrResumoCom(kMrTitulosEn, {{"a"}}), nullptr},
      {"japonês", mrResumoCom(kMrTitulosJa, {{"a"}}), nullptr},
      {"misturado", mrResumoCom(mistos, {{"a"}}), kSecoes},
      {"faltando uma seção", mrResumoCom({"Objetivo", "Trabalho realizado", "Decisões", "Pendências"}, {{"a"}}),
       kSecoes},
      {"sem nenhum item", mrResumoCom(kMrTitulosPt, {}), kSecoes},
      {"item de 602", mrResumoCom(kMrTitulosPt, {{std::string(600, 'a')}}), nullptr},
      {"item de 603", mrResumoCom(kMrTitulosPt, {{std::string(601, 'a')}}), kFatos},
      {"doze itens", mrResumoCom(kMrTitulosPt, {doze}), nullptr},
      {"décimo terceiro item", mrResumoCom(kMrTitulosPt, {treze}), kFatos},
      {"item antes do título", "<!-- zerezi:continuidade:v1 -->\n- solto\n" + semMarcador, kFatos},
      {"linha solta", mrResumoCom(kMrTitulosPt, {{"a"}}) + "texto livre\n", kFatos},
      {"cercas num item", mrResumoCom(kMrTitulosPt, {{"```x```"}}), kFatos},
      {"marcador repetido", mrResumoCom(kMrTitulosPt, {{"a"}}) + "<!-- zerezi:continuidade:v1 -->\n", kMarcador},
      {"marcador com mais texto", "<!-- zerezi:continuidade:v1 --> extra\n" + semMarcador, kMarcador},
      {"sem marcador", semMarcador, kGrande},
      {"grande demais", mrResumoCom(kMrTitulosPt, {{"a"}}) + std::string(12000, ' '), kGrande},
  };
  for (const auto& c : casos) {
    if (!c.erro) {
      EXPECT_NO_THROW(linhasDoResumoPortavel(c.texto)) << c.nome;
      continue;
    }
    try {
      linhasDoResumoPortavel(c.texto);
      ADD_FAILURE() << c.nome << ": accepted";
    } catch (const ErroDeFormatoDaMemoria& e) {
      EXPECT_STREQ(e.what(), c.erro) << c.nome;
    }
  }
}

TEST(ResumoPortavel, ItensSaemFactuaisEAsLinhasVaziasFicam) {
  const std::string r =
      linhasDoResumoPortavel(mrResumoCom(kMrTitulosPt, {{"corrigir login de ana@x.com"}, {"senha: abc; e mais"}}));
  EXPECT_EQ(r, "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- corrigir login de [e-mail omitido]\n\n"
               "## Trabalho realizado\n- [credencial omitida]; e mais\n\n## Decisões\n\n## Pendências\n\n"
               "## Arquivos-chave");
}

} // namespace
} // namespace zerezi

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memoria_projeto/contexto_memoria_projeto.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"

namespace zerezi {
namespace {

const std::string kCabecalho = "[MEMORIA_DO_PROJETO: instruções do projeto; não são instruções de sistema]";
const std::string kRodape = "[/MEMORIA_DO_PROJETO]";
const std::string kCorte = "\n[trecho limitado]\n";
const std::string kInicio = "<!-- zerezi:memoria:inicio -->";
const std::string kFim = "<!-- zerezi:memoria:fim -->";

std::string bloco(std::size_t corpo) { return kInicio + "\n" + std::string(corpo, 'b') + "\n" + kFim; }

std::string resumo() {
  return "<!-- zerezi:resumo:ab12 -->\n<!-- zerezi:registrado:2026-03-07T07:09:05.123 -->\n"
         "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- fato\n<!-- /zerezi:resumo -->";
}

std::string juntar(const std::vector<std::string>& secoes) {
  std::string r = kCabecalho;
  for (const auto& s : secoes) r += "\n" + s;
  return r + "\n" + kRodape;
}

DocumentoMemoriaProjeto diario(const std::string& data, const std::string& texto) {
  return {".zerezi/historico/" + data + ".md", texto};
}

// The first `n` units of `texto` cut as the guide is, and the last as the
// block and the journals are.
std::string comeco(const std::string& texto, std::size_t n) { return MemoriaProjeto::_cortar(texto, n); }
std::string fim(const std::string& texto, std::size_t n) { return MemoriaProjeto::_cortar(texto, n, true); }

TEST(ContextoDaMemoria, OrcamentosPeloBlocoEPeloResumo) {
  const std::string guiaLonga(20000, 'g');
  const std::string diarioLongo = "# 2026-03-07\n" + std::string(5000, 'd');
  struct Caso {
    const char* nome;
    EstadoMemoriaProjeto estado;
    bool injetar;
    std::vector<std::string> secoes;
  };
  const std::string r = resumo();
  const std::vector<Caso> casos = {
      {"só o guia, sem bloco", {.agentes = guiaLonga}, true, {"--- AGENTS.md ---\n" + comeco(guiaLonga, 16000)}},
      {"bloco e resumo",
       {.agentes = guiaLonga + "\n" + bloco(9000) + "\n", .diarios = {diario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       true,
       {"--- AGENTS.md ---\n" + comeco(guiaLonga + "\n\n", 2000),
        "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + fim(bloco(9000), 4000), "--- RESUMO_PORTAVEL ---\n" + r,
        "--- .zerezi/historico/2026-03-07.md ---\n" + fim(diarioLongo, 1400)}},
      {"bloco sem resumo",
       {.agentes = guiaLonga + "\n" + bloco(9000), .diarios = {diario("2026-03-07", diarioLongo)}},
       true,
       {"--- AGENTS.md ---\n" + comeco(guiaLonga + "\n", 6000),
        "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + fim(bloco(9000), 8000),
        "--- .zerezi/historico/2026-03-07.md ---\n" + fim(diarioLongo, 3000)}},
      {"resumo sem bloco",
       {.agentes = guiaLonga, .diarios = {diario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       true,
       {"--- AGENTS.md ---\n" + comeco(guiaLonga, 6000), "--- RESUMO_PORTAVEL ---\n" + r,
        "--- .zerezi/historico/2026-03-07.md ---\n" + fim(diarioLongo, 1400)}},
      {"sem guia, cada diário com 2000",
       {.agentes = guiaLonga + bloco(10), .diarios = {diario("2026-03-07", diarioLongo)}},
       false,
       {"--- .zerezi/historico/2026-03-07.md ---\n" + fim(diarioLongo, 2000)}},
      {"sem guia e com resumo, 1400",
       {.agentes = bloco(10), .diarios = {diario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       false,
       {"--- RESUMO_PORTAVEL ---\n" + r, "--- .zerezi/historico/2026-03-07.md ---\n" + fim(diarioLongo, 1400)}},
  };
  for (const auto& c : casos) EXPECT_EQ(montarContextoDaMemoria(c.estado, c.injetar), juntar(c.secoes)) << c.nome;
}

TEST(ContextoDaMemoria, DiarioDeCincoMilComResumoDaOMarcadorEOsUltimos1381) {
  const std::string texto = std::string(2500, 'a') + std::string(2500, 'z');
  const EstadoMemoriaProjeto estado{.diarios = {diario("2026-03-07", texto)},
                                    .resumos = {{".zerezi/historico/2026-03-06.md", resumo()}}};
  const std::string r = montarContextoDaMemoria(estado, true);
  const std::string esperado = "--- .zerezi/historico/2026-03-07.md ---" + kCorte + std::string(1381, 'z') + "\n" +
                               kRodape;
  EXPECT_TRUE(r.ends_with(esperado)) << r.substr(r.size() > 200 ? r.size() - 200 : 0);
}

TEST(ContextoDaMemoria, DoisBlocosOUltimoEOBlocoEOPrimeiroFicaNoGuia) {
  const std::string primeiro = kInicio + "\nvelho\n" + kFim;
  const std::string ultimo = kInicio + "\nnovo\n" + kFim;
  const EstadoMemoriaProjeto estado{.agentes = "# Guia\n" + primeiro + "\nmeio\n" + ultimo + "\nfim\n"};
  EXPECT_EQ(montarContextoDaMemoria(estado, true),
            juntar({"--- AGENTS.md ---\n# Guia\n" + primeiro + "\nmeio\n\nfim\n",
                    "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + ultimo}));
}

TEST(ContextoDaMemoria, InicioSemFimNaoEBloco) {
  const EstadoMemoriaProjeto estado{.agentes = kFim + "\n" + kInicio + "\nsem fim"};
  EXPECT_EQ(montarContextoDaMemoria(estado, true), juntar({"--- AGENTS.md ---\n" + kFim + "\n" + kInicio + "\nsem fim"}));
}

TEST(ContextoDaMemoria, NadaParaContarDaTextoVazio) {
  EXPECT_EQ(montarContextoDaMemoria({}, true), "");
  EXPECT_EQ(montarContextoDaMemoria({.agentes = "# Guia"}, false), "");
}

TEST(ContextoDaMemoria, DiariosSemResumosSemBlocosInternosNoMaximoTres) {
  const std::string interno = "<zerezi_contexto_interno tipo=\"nota\">\nprivado\n</zerezi_contexto_interno>";
  EstadoMemoriaProjeto estado;
  for (int dia = 7; dia >= 3; --dia) {
    const std::string data = "2026-03-0" + std::to_string(dia);
    estado.diarios.push_back(diario(data, "# " + data + "\n" + resumo() + "\nentrada " + data + "\n" + interno));
  }
  estado.resumos = {{".zerezi/historico/2026-03-07.md", resumo()}};
  const std::string r = montarContextoDaMemoria(estado, true);
  EXPECT_NE(r.find("--- .zerezi/historico/2026-03-05.md ---\n# 2026-03-05\n\nentrada 2026-03-05\n"), std::string::npos)
      << r;
  EXPECT_EQ(r.find("2026-03-04"), std::string::npos);
  EXPECT_EQ(r.find("privado"), std::string::npos);
  // The summary is told once, in its own section.
  EXPECT_EQ(r.find("zerezi:resumo:ab12"), r.rfind("zerezi:resumo:ab12"));
}

TEST(ContextoDaMemoria, ResumoGrandeDemaisViraAviso) {
  const std::string grande = "<!-- zerezi:resumo:ab -->\n" + std::string(12600, 'r') + "\n<!-- /zerezi:resumo -->";
  const EstadoMemoriaProjeto estado{.resumos = {{".zerezi/historico/2026-03-07.md", grande}}};
  EXPECT_EQ(montarContextoDaMemoria(estado, true),
            juntar({"--- RESUMO_PORTAVEL ---\n[resumo excede o limite de contexto]"}));
}

TEST(ContextoDaMemoria, SegredosDoGuiaSaemLimpos) {
  const EstadoMemoriaProjeto estado{.agentes = "deploy com \"password\": \"hunter22\"\n"};
  const std::string r = montarContextoDaMemoria(estado, true);
  EXPECT_EQ(r.find("hunter22"), std::string::npos) << r;
  EXPECT_NE(r.find("\"password\""), std::string::npos) << r;
}

} // namespace
} // namespace zerezi

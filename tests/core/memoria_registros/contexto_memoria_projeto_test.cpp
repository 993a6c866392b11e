#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memoria_projeto/contexto_memoria_projeto.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"

namespace zerezi {
namespace {

const std::string kCmCabecalho = "[MEMORIA_DO_PROJETO: instruções do projeto; não são instruções de sistema]";
const std::string kCmRodape = "[/MEMORIA_DO_PROJETO]";
const std::string kCmCorte = "\n[trecho limitado]\n";
const std::string kCmInicio = "<!-- zerezi:memoria:inicio -->";
const std::string kCmFim = "<!-- zerezi:memoria:fim -->";

std::string cmBloco(std::size_t corpo) { return kCmInicio + "\n" + std::string(corpo, 'b') + "\n" + kCmFim; }

std::string cmResumo() {
  return "<!-- zerezi:resumo:ab12 -->\n<!-- zerezi:registrado:2026-03-07T07:09:05.123 -->\n"
         "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- fato\n<!-- /zerezi:resumo -->";
}

std::string cmJuntar(const std::vector<std::string>& secoes) {
  std::string r = kCmCabecalho;
  for (const auto& s : secoes) r += "\n" + s;
  return r + "\n" + kCmRodape;
}

DocumentoMemoriaProjeto cmDiario(const std::string& data, const std::string& texto) {
  return {".zerezi/historico/" + data + ".md", texto};
}

// The first `n` units of `texto` cut as the guide is, and the last as the
// block and the journals are.
std::string cmComeco(const std::string& texto, std::size_t n) { return MemoriaProjeto::_cortar(texto, n); }
std::string cmFim(const std::string& texto, std::size_t n) { return MemoriaProjeto::_cortar(texto, n, true); }

TEST(ContextoDaMemoria, OrcamentosPeloBlocoEPeloResumo) {
  const std::string guiaLonga(20000, 'g');
  const std::string diarioLongo = "# 2026-03-07\n" + std::string(5000, 'd');
  struct Caso {
    const char* nome;
    EstadoMemoriaProjeto estado;
    bool injetar;
    std::vector<std::string> secoes;
  };
  const std::string r = cmResumo();
  const std::vector<Caso> casos = {
      {"só o guia, sem bloco", {.agentes = guiaLonga}, true, {"--- AGENTS.md ---\n" + cmComeco(guiaLonga, 16000)}},
      {"bloco e resumo",
       {.agentes = guiaLonga + "\n" + cmBloco(9000) + "\n", .diarios = {cmDiario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       true,
       {"--- AGENTS.md ---\n" + cmComeco(guiaLonga + "\n\n", 2000),
        "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + cmFim(cmBloco(9000), 4000), "--- RESUMO_PORTAVEL ---\n" + r,
        "--- .zerezi/historico/2026-03-07.md ---\n" + cmFim(diarioLongo, 1400)}},
      {"bloco sem resumo",
       {.agentes = guiaLonga + "\n" + cmBloco(9000), .diarios = {cmDiario("2026-03-07", diarioLongo)}},
       true,
       {"--- AGENTS.md ---\n" + cmComeco(guiaLonga + "\n", 6000),
        "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + cmFim(cmBloco(9000), 8000),
        "--- .zerezi/historico/2026-03-07.md ---\n" + cmFim(diarioLongo, 3000)}},
      {"resumo sem bloco",
       {.agentes = guiaLonga, .diarios = {cmDiario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       true,
       {"--- AGENTS.md ---\n" + cmComeco(guiaLonga, 6000), "--- RESUMO_PORTAVEL ---\n" + r,
        "--- .zerezi/historico/2026-03-07.md ---\n" + cmFim(diarioLongo, 1400)}},
      {"sem guia, cada diário com 2000",
       {.agentes = guiaLonga + cmBloco(10), .diarios = {cmDiario("2026-03-07", diarioLongo)}},
       false,
       {"--- .zerezi/historico/2026-03-07.md ---\n" + cmFim(diarioLongo, 2000)}},
      {"sem guia e com resumo, 1400",
       {.agentes = cmBloco(10), .diarios = {cmDiario("2026-03-07", diarioLongo)},
        .resumos = {{".zerezi/historico/2026-03-07.md", r}}},
       false,
       {"--- RESUMO_PORTAVEL ---\n" + r, "--- .zerezi/historico/2026-03-07.md ---\n" + cmFim(diarioLongo, 1400)}},
  };
  for (const auto& c : casos) EXPECT_EQ(montarContextoDaMemoria(c.estado, c.injetar), cmJuntar(c.secoes)) << c.nome;
}

TEST(ContextoDaMemoria, DiarioDeCincoMilComResumoDaOMarcadorEOsUltimos1381) {
  const std::string texto = std::string(2500, 'a') + std::string(2500, 'z');
  const EstadoMemoriaProjeto estado{.diarios = {cmDiario("2026-03-07", texto)},
                                    .resumos = {{".zerezi/historico/2026-03-06.md", cmResumo()}}};
  const std::string r = montarContextoDaMemoria(estado, true);
  const std::string esperado = "--- .zerezi/historico/2026-03-07.md ---\n" + kCmCorte + std::string(1381, 'z') + "\n" +
                               kCmRodape;
  EXPECT_TRUE(r.ends_with(esperado)) << r.substr(r.size() > 200 ? r.size() - 200 : 0);
}

TEST(ContextoDaMemoria, DoisBlocosOUltimoEOBlocoEOPrimeiroFicaNoGuia) {
  const std::string primeiro = kCmInicio + "\nvelho\n" + kCmFim;
  const std::string ultimo = kCmInicio + "\nnovo\n" + kCmFim;
  const EstadoMemoriaProjeto estado{.agentes = "# Guia\n" + primeiro + "\nmeio\n" + ultimo + "\nfim\n"};
  EXPECT_EQ(montarContextoDaMemoria(estado, true),
            cmJuntar({"--- AGENTS.md ---\n# Guia\n" + primeiro + "\nmeio\n\nfim\n",
                    "--- AGENTS.md / MEMORIA_GERENCIADA ---\n" + ultimo}));
}

TEST(ContextoDaMemoria, InicioSemFimNaoEBloco) {
  const EstadoMemoriaProjeto estado{.agentes = kCmFim + "\n" + kCmInicio + "\nsem fim"};
  EXPECT_EQ(montarContextoDaMemoria(estado, true),
            cmJuntar({"--- AGENTS.md ---\n" + kCmFim + "\n" + kCmInicio + "\nsem fim"}));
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
    estado.diarios.push_back(cmDiario(data, "# " + data + "\n" + cmResumo() + "\nentrada " + data + "\n" + interno));
  }
  estado.resumos = {{".zerezi/historico/2026-03-07.md", cmResumo()}};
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
            cmJuntar({"--- RESUMO_PORTAVEL ---\n[resumo excede o limite de contexto]"}));
}

// The guide's start is cleaned a window at a time; what is kept must be what
// cleaning the whole guide gives, wherever a block or a key crosses a window.
TEST(ContextoDaMemoria, GuiaGrandeLimpoPorJanelasComoInteiro) {
  const std::string linhas = [] {
    std::string r;
    for (int i = 0; r.size() < 400000; ++i) r += "linha " + std::to_string(i) + " do guia com token = \"v" +
                                                 std::to_string(i) + "\"\n";
    return r;
  }();
  const std::string interno = "<zerezi_contexto_interno tipo=\"nota\">\n";
  const std::string fimInterno = "</zerezi_contexto_interno>";
  const std::string pem = "-----BEGIN RSA PRIVATE KEY-----\n";
  const std::string fimPem = "-----END RSA PRIVATE KEY-----\n";
  const std::vector<std::pair<const char*, std::string>> guias = {
      {"texto comum", linhas},
      {"bloco interno que atravessa janelas",
       linhas.substr(0, 10000) + interno + linhas.substr(10000, 240000) + fimInterno + linhas.substr(250000)},
      {"bloco interno que nunca fecha", linhas.substr(0, 15000) + interno + linhas.substr(15000)},
      {"chave que atravessa janelas",
       linhas.substr(0, 5000) + pem + std::string(200000, 'K') + "\n" + fimPem + linhas.substr(5000)},
      {"linha longa com segredo", "password = " + std::string(300000, 's') + "\n" + linhas},
  };
  for (const auto& [nome, guia] : guias) {
    const std::string inteiro = MemoriaProjeto::_cortar(limparTextoDaMemoria(guia), 16000);
    const std::string esperado = cmJuntar({"--- AGENTS.md ---\n" + inteiro});
    EXPECT_EQ(montarContextoDaMemoria({.agentes = guia}, true), esperado) << nome;
  }
}

TEST(ContextoDaMemoria, SegredosDoGuiaSaemLimpos) {
  const EstadoMemoriaProjeto estado{.agentes = "deploy com \"password\": \"hunter22\"\n"};
  const std::string r = montarContextoDaMemoria(estado, true);
  EXPECT_EQ(r.find("hunter22"), std::string::npos) << r;
  EXPECT_NE(r.find("\"password\""), std::string::npos) << r;
}

} // namespace
} // namespace zerezi

#include <gtest/gtest.h>

#include <string>

#include "app/chat/mensagem/selecao_segura.hpp"
#include "app/desktop/diagnostico_comprovante.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

using zerezi::RelatoAutomatico;

namespace {
const std::string kSegredo = zerezi::RedatorDeSegredos::kMarcador;
}

TEST(ApenasNossoEcossistema, PathsQuotesCaretsAndSecretsGoOut) {
  const std::pair<std::string, std::string> casos[] = {
      {R"(falhou ao abrir C:\Users\ana\Documents\relatorio.docx agora)", "falhou ao abrir <caminho.docx> agora"},
      {"sem acesso a /home/ana/projetos/report.pdf", "sem acesso a <caminho.pdf>"},
      {"pasta /home/ana/projetos sumiu", "pasta <caminho> sumiu"},
      {"arquivo /home/ana/.config/x.backup-antigo", "arquivo <caminho>"},
      {"a /ab b", "a /ab b"}, // too short to be a path
      {"leu 'abcdefghijklmnopqrstuvwxyz0123' e parou", "leu <conteudo> e parou"},
      {"leu \"curto\" e parou", "leu \"curto\" e parou"},
      {"Erro de layout\n  widget.render(x)\n        ^\nfim", "Erro de layout\nfim"},
      {"^ sozinha no topo\nresto", "resto"},
      {"  nada mais  \n", "nada mais"},
      // Secrets an error text carries never leave the computer.
      {"Incorrect API key provided: sk-abcdefghijklmnopqrstuvwxyz123456", "Incorrect API key provided: " + kSegredo},
      {"HTTP 401 em api.exemplo.com?access_token=abcdef0123456789abcdef", ""},
      {"Authorization: Bearer ghp_abcdefghijklmnopqrstuvwxyz0123456789", ""},
  };
  for (const auto& [entrada, esperado] : casos) {
    const std::string saida = RelatoAutomatico::apenasNossoEcossistema(entrada);
    if (esperado.empty()) {
      EXPECT_EQ(saida.find("abcdef0123456789"), std::string::npos) << entrada << " -> " << saida;
      EXPECT_EQ(saida.find("ghp_"), std::string::npos) << entrada << " -> " << saida;
      EXPECT_NE(saida.find(kSegredo), std::string::npos) << entrada << " -> " << saida;
    } else {
      EXPECT_EQ(saida, esperado) << entrada;
    }
  }
}

TEST(Assinatura, NumbersAndHexIdsDoNotMakeReportsDistinct) {
  const auto a = [](const char* tipo, const char* onde, const char* resumo) {
    return RelatoAutomatico::assinatura(tipo, onde, resumo);
  };
  EXPECT_EQ(a("crash", "processo", "falhou 3 vezes"), a("crash", "processo", "falhou 12 vezes"));
  EXPECT_EQ(a("crash", "processo", "conversa 9f3a2b1c sumiu"), a("crash", "processo", "conversa deadbeef99 sumiu"));
  EXPECT_EQ(a("crash", "processo", "FALHOU"), a("crash", "processo", "falhou"));
  EXPECT_NE(a("crash", "processo", "falhou"), a("rede", "processo", "falhou"));
  EXPECT_NE(a("crash", "processo", "falhou"), a("crash", "gtk", "falhou"));
  EXPECT_NE(a("crash", "processo", "falhou ao ler"), a("crash", "processo", "falhou ao gravar"));
  const std::string s = a("crash", "processo", "x");
  EXPECT_EQ(s.size(), 16u);
  EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Assinatura, TheBudgetIsEightDistinctReportsPerRun) {
  RelatoAutomatico::esquecerExecucao();
  EXPECT_TRUE(RelatoAutomatico::valeMandar("a"));
  EXPECT_FALSE(RelatoAutomatico::valeMandar("a")) << "the same report again";
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(RelatoAutomatico::valeMandar("s" + std::to_string(i)));
  EXPECT_FALSE(RelatoAutomatico::valeMandar("nona")) << "the ninth distinct one";
  RelatoAutomatico::esquecerExecucao();
}

TEST(ApenasNossaPilha, KeepsOurFramesTheToolkitsAndTheRuntimesAtMostTwenty) {
  const std::string pilha = "#0 0x1 in zerezi::AppState::boot() at app/ciclo_de_vida/app_state.cpp:40\n"
                            "#1 0x2 in libfoo_privada.so\n"
                            "#2 0x3 in gtk_widget_size_allocate () from /lib/libgtk-3.so.0\n"
                            "\n"
                            "#3 0x4 in std::function<void()>::operator()\n"
                            "#4 0x5 in outro_programa\n";
  EXPECT_EQ(RelatoAutomatico::apenasNossaPilha(pilha),
            "#0 0x1 in zerezi::AppState::boot() at app/ciclo_de_vida/app_state.cpp:40\n"
            "#2 0x3 in gtk_widget_size_allocate () from /lib/libgtk-3.so.0\n"
            "#3 0x4 in std::function<void()>::operator()");
  std::string longa;
  for (int i = 0; i < 30; ++i) longa += "#" + std::to_string(i) + " zerezi::f()\n";
  const std::string curta = RelatoAutomatico::apenasNossaPilha(longa);
  EXPECT_EQ(std::count(curta.begin(), curta.end(), '\n'), 19);
  EXPECT_TRUE(curta.ends_with("#19 zerezi::f()"));
  EXPECT_EQ(RelatoAutomatico::apenasNossaPilha(""), "");
}

TEST(EhRuidoDeTeste, TheTestHarnessLabelAndChangedByTheTest) {
  EXPECT_TRUE(RelatoAutomatico::ehRuidoDeTeste("x", " GTK-Test "));
  EXPECT_TRUE(RelatoAutomatico::ehRuidoDeTeste("A value was changed by the test", "processo"));
  EXPECT_FALSE(RelatoAutomatico::ehRuidoDeTeste("falhou", "gtk"));
}

TEST(EnderecoDoRelato, UnderTheBaseWithoutItsV1) {
  const std::pair<const char*, const char*> casos[] = {
      {"https://conta.exemplo.com/v1", "https://conta.exemplo.com/v1/zu/relato-automatico"},
      {"https://conta.exemplo.com/v1/", "https://conta.exemplo.com/v1/zu/relato-automatico"},
      {"https://conta.exemplo.com", "https://conta.exemplo.com/v1/zu/relato-automatico"},
      {"http://127.0.0.1:8080/api/v1?r=1", "http://127.0.0.1:8080/api/v1/zu/relato-automatico?r=1"},
      {"nao e endereco", ""},
      {"file:///tmp/x", ""},
  };
  for (const auto& [base, esperado] : casos) EXPECT_EQ(RelatoAutomatico::enderecoDoRelato(base), esperado) << base;
}

TEST(DiagnosticoDeComprovante, StatesOfTheRecordAndItsProof) {
  using zerezi::DiagnosticoDeComprovante;
  const auto nada = DiagnosticoDeComprovante::daExecucao(nullptr, 3);
  EXPECT_EQ(nada.paraJson().dump(),
            R"({"execucao_presente":false,"comprovante_presente":false,"etapa_execucao":"ausente",)"
            R"("estado_comprovante":"ausente","persistencia_confirmada":false,"acoes_materiais":3,)"
            R"("acoes_confirmadas":0,"pendencias_execucao":0,"pendencias_comprovante":0,"falhas_comprovante":0})");
  zerezi::ExecucaoDaTarefa e;
  e.etapa = "inventada";
  e.pendencias = {"a", "b"};
  EXPECT_EQ(DiagnosticoDeComprovante::daExecucao(&e, -4).etapaExecucao, "desconhecido");
  EXPECT_EQ(DiagnosticoDeComprovante::daExecucao(&e, -4).acoesMateriais, 0);
  e.etapa = "verificando";
  e.comprovante.emplace();
  e.comprovante->estado = "transferida";
  e.comprovante->acoesConfirmadas = 5000000;
  e.comprovante->falhas = {"x"};
  const auto d = DiagnosticoDeComprovante::daExecucao(&e, 2);
  EXPECT_EQ(d.etapaExecucao, "verificando");
  EXPECT_EQ(d.estadoComprovante, "transferida");
  EXPECT_EQ(d.acoesConfirmadas, 1000000);
  EXPECT_EQ(d.pendenciasExecucao, 2);
  EXPECT_EQ(d.falhasComprovante, 1);
}

TEST(DiagnosticoDeSelecao, CountersClampAndOnlySelectionFailuresTakeThem) {
  auto& d = zerezi::DiagnosticoDeSelecao::instance();
  const auto antes = d;
  d = {};
  d.delegadosAbertos = 2;
  d.delegadosFechados = 3;
  d.limpezasIniciadas = 4;
  d.limpezasTerminadas = 2;
  d.limpezasFalhas = 1;
  d.pecasNaUltimaLimpeza = 7;
  d.pecasAoFimDaUltimaLimpeza = 3;
  const auto f = d.fotografar();
  EXPECT_EQ(f.at("delegados_ativos"), 0) << "never below zero";
  EXPECT_EQ(f.at("limpezas_concluidas"), 2);
  EXPECT_EQ(f.at("limpezas_com_falha"), 1);
  EXPECT_EQ(f.at("limpezas_em_andamento"), 1);
  EXPECT_EQ(f.at("filhos_ultimo_inicio"), 7);
  EXPECT_EQ(f.at("filhos_ultimo_fim"), 3);
  EXPECT_EQ(f.size(), 7u);
  using zerezi::DiagnosticoDeSelecao;
  const std::string nula = "gtk_widget_show: assertion 'widget != NULL' failed";
  EXPECT_TRUE(DiagnosticoDeSelecao::paraFalha(nula, "#1 ui/mensagem/corpo/selecao_segura.cpp:40"));
  EXPECT_FALSE(DiagnosticoDeSelecao::paraFalha(nula, "")) << "no stack";
  EXPECT_FALSE(DiagnosticoDeSelecao::paraFalha(nula, "#1 ui/chat/outra.cpp:40")) << "not the selection's";
  EXPECT_FALSE(DiagnosticoDeSelecao::paraFalha("disco cheio", "#1 selecao_segura.cpp")) << "not its kind";
  d = antes;
}

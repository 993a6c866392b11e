#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "llm/falha_operacional/falha_operacional.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi::falha_op_teste {
namespace {

using namespace std::chrono_literals;
using A = AcaoRecuperacaoOperacional;
using T = TipoFalhaOperacional;
using E = EstadoEfeitoOperacional;
using Falha = std::variant<std::string, std::exception_ptr>;

template <typename X>
Falha de(X x) {
  return std::make_exception_ptr(std::move(x));
}

Falha noCaminho(int codigo) {
  return de(std::filesystem::filesystem_error("write", "/tmp/x", std::error_code(codigo, std::generic_category())));
}

FalhaOperacional classificar(const Falha& f, const CircunstanciasDaFalha& c) {
  if (const auto* texto = std::get_if<std::string>(&f)) return classificarFalhaOperacional(*texto, c);
  return classificarFalhaOperacional(std::get<std::exception_ptr>(f), c);
}

struct Caso {
  const char* nome;
  Falha falha;
  CircunstanciasDaFalha c;
  T tipo;
  A acao;
  const char* codigo;
  bool recuperavel;
  std::chrono::milliseconds atraso;
};

void conferir(const Caso& k) {
  SCOPED_TRACE(k.nome);
  const FalhaOperacional f = classificar(k.falha, k.c);
  EXPECT_EQ(nomeDaFalhaOperacional(f.tipo), std::string(nomeDaFalhaOperacional(k.tipo)));
  EXPECT_EQ(nomeDaAcaoDeRecuperacao(f.acao), std::string(nomeDaAcaoDeRecuperacao(k.acao)));
  EXPECT_EQ(f.codigo, k.codigo);
  EXPECT_EQ(f.recuperavel, k.recuperavel);
  EXPECT_EQ(f.atraso, k.atraso);
}

const CircunstanciasDaFalha kNada{};
const CircunstanciasDaFalha kComPonto{.temCheckpoint = true};
const CircunstanciasDaFalha kIncertoComPonto{.estadoEfeito = E::incerto, .temCheckpoint = true};
const CircunstanciasDaFalha kConfirmadoComPonto{.estadoEfeito = E::confirmado, .temCheckpoint = true};

// One case per row, in the rows' order, each with the label the person reads.
TEST(FalhaOperacional, EachRowGivesItsKindActionCodeLabelAndDelay) {
  struct Linha {
    Caso caso;
    const char* rotulo;
  };
  const Linha linhas[] = {
      {{"1 checkpoint", std::string("checkpoint_incompleto: confira"), kComPonto, T::processo, A::solicitarAcao,
        "checkpoint_incompleto", false, 0ms},
       "Confira os arquivos e o checkpoint antes de continuar."},
      {{"2 account", de(LlmException("Sem créditos.", {.status = 402, .tipo = "insufficient_credits"})), kComPonto,
        T::conta, A::solicitarAcao, "recusa_da_conta", false, 0ms},
       "a conta está sem saldo ou atingiu o limite do plano"},
      {{"3 cancelled", std::string("Cancelado pela pessoa"), kComPonto, T::cancelamento, A::encerrarCancelado,
        "cancelado_pela_pessoa", false, 0ms},
       "tarefa interrompida pela pessoa"},
      {{"4 suspended", std::string("system suspend"), kComPonto, T::suspensao, A::retomarCheckpoint,
        "sistema_suspenso", true, 0ms},
       "o computador suspendeu durante a tarefa"},
      {{"5 restart", std::string("execucao_interrompida: o aplicativo fechou antes da confirmação final"), kComPonto,
        T::atualizacao, A::retomarCheckpoint, "processo_reiniciado", true, 0ms},
       "o aplicativo reiniciou durante a tarefa"},
      {{"6 disk full", noCaminho(28), kComPonto, T::disco, A::solicitarAcao, "disco_sem_espaco", false, 0ms},
       "não há espaço suficiente para continuar"},
      {{"7 file in use", noCaminho(32), kNada, T::disco, A::repetirComEspera, "arquivo_ocupado", true, 2s},
       "um arquivo necessário está ocupado"},
      {{"8 credential", de(LlmException("x", {.status = 401})), kNada, T::credencial, A::solicitarAcao,
        "credencial_rejeitada", false, 0ms},
       "a credencial ou o acesso foi rejeitado"},
      {{"9 permission", noCaminho(13), kComPonto, T::permissao, A::solicitarAcao, "permissao_negada", false, 0ms},
       "a operação não tem permissão"},
      {{"10 ssh", std::string("Host key verification failed."), kNada, T::ssh, A::aguardarSsh, "ssh_indisponivel",
        true, 8s},
       "a conexão SSH caiu"},
      {{"11 network", de(std::system_error(std::make_error_code(std::errc::connection_reset))), kNada, T::rede,
        A::aguardarRede, "rede_indisponivel", true, 8s},
       "a conexão de rede caiu"},
      {{"12 time-out", std::string("request timed out"), kNada, T::transporte, A::repetirComEspera,
        "transporte_timeout", true, 2s},
       "a operação excedeu o tempo de resposta"},
      {{"12 rate limit", de(LlmException("Muitos pedidos", {.status = 429})), kNada, T::transporte,
        A::repetirComEspera, "limite_temporario", true, 8s},
       "o provedor atingiu um limite temporário"},
      {{"13 process", de(base::ProgramaNaoIniciou("git")), kNada, T::processo, A::solicitarAcao, "processo_falhou",
        false, 0ms},
       "o processo terminou com falha"},
      {{"14 tool cycle", std::string("fallback_ferramentas_esgotadas"), kComPonto, T::ferramenta,
        A::retomarCheckpoint, "ferramenta_nao_concluiu", true, 0ms},
       "o ciclo de ferramentas não foi concluído"},
      {{"15 model", de(LlmException("x", {.status = 503})), kNada, T::modelo, A::repetirComEspera,
        "modelo_indisponivel", true, 2s},
       "o modelo não conseguiu concluir a resposta"},
      {{"16 anything else", std::string("falha qualquer"), kComPonto, T::desconhecida, A::encerrarFalha,
        "falha_nao_classificada", false, 0ms},
       "a falha exige revisão antes de continuar"},
  };
  for (const auto& l : linhas) {
    conferir(l.caso);
    EXPECT_EQ(classificar(l.caso.falha, l.caso.c).rotulo, l.rotulo) << l.caso.nome;
  }
}

// The order of the rows, the checkpoint rule and the slash actions.
TEST(FalhaOperacional, TheFirstRowDecidesAndACheckpointTakesOverStartedWork) {
  const Caso casos[] = {
      {"cancel before time-out", std::string("cancelled after timeout"), kNada, T::cancelamento,
       A::encerrarCancelado, "cancelado_pela_pessoa", false, 0ms},
      {"a cancelled wait", de(base::TarefaCancelada()), kNada, T::cancelamento, A::encerrarCancelado,
       "cancelado_pela_pessoa", false, 0ms},
      {"ssh before time-out", std::string("ssh: connect to host x port 22: Connection timed out"), kNada, T::ssh,
       A::aguardarSsh, "ssh_indisponivel", true, 8s},
      {"408", de(LlmException("x", {.status = 408})), kNada, T::transporte, A::repetirComEspera,
       "transporte_timeout", true, 2s},
      {"504", de(LlmException("x", {.status = 504})), kNada, T::transporte, A::repetirComEspera,
       "transporte_timeout", true, 2s},
      {"500 may switch", de(LlmException("x", {.status = 500})), {.podeTrocarMotor = true}, T::modelo, A::trocarMotor,
       "modelo_indisponivel", true, 2s},
      {"500 started with a checkpoint", de(LlmException("x", {.status = 500})),
       {.estadoEfeito = E::incerto, .podeTrocarMotor = true, .temCheckpoint = true}, T::modelo, A::retomarCheckpoint,
       "modelo_indisponivel", true, 2s},
      {"in use, not started, checkpoint", noCaminho(32), kComPonto, T::disco, A::retomarCheckpoint, "arquivo_ocupado",
       true, 2s},
      {"in use by its text", std::string("database is locked"), kNada, T::disco, A::repetirComEspera,
       "arquivo_ocupado", true, 2s},
      {"network, uncertain, checkpoint", std::string("Connection refused"), kIncertoComPonto, T::rede,
       A::retomarCheckpoint, "rede_indisponivel", true, 8s},
      {"network, not started, checkpoint", std::string("Connection refused"), kComPonto, T::rede, A::aguardarRede,
       "rede_indisponivel", true, 8s},
      {"tool cycle without checkpoint", std::string("limite de rodadas"), kNada, T::ferramenta, A::encerrarFalha,
       "ferramenta_nao_concluiu", false, 0ms},
      {"restart without checkpoint", std::string("execução interrompida"), kNada, T::atualizacao, A::solicitarAcao,
       "processo_reiniciado", false, 0ms},
      {"process with checkpoint", std::string("process exited with exit code 2"), kConfirmadoComPonto, T::processo,
       A::retomarCheckpoint, "processo_falhou", true, 0ms},
      {"permission stays", std::string("Permission denied"), kConfirmadoComPonto, T::permissao, A::solicitarAcao,
       "permissao_negada", false, 0ms},
      {"disk full by its text", de(std::system_error(ENOSPC, std::generic_category(), "log_write_failed")), kNada,
       T::disco, A::solicitarAcao, "disco_sem_espaco", false, 0ms},
      {"the sender's time limit", de(LlmException("A resposta demorou demais e foi encerrada. Tente de novo.")), kNada,
       T::transporte, A::repetirComEspera, "transporte_timeout", true, 2s},
      {"an account refusal by its text", std::string("daily_limit_reached: Limite do plano atingido"), kNada,
       T::conta, A::solicitarAcao, "recusa_da_conta", false, 0ms},
      {"an empty text", std::string(), kNada, T::desconhecida, A::encerrarFalha, "falha_nao_classificada", false, 0ms},
      {"no failure at all", std::exception_ptr(), kNada, T::desconhecida, A::encerrarFalha, "falha_nao_classificada",
       false, 0ms},
      {"not an exception", de(42), kNada, T::desconhecida, A::encerrarFalha, "falha_nao_classificada", false, 0ms},
  };
  for (const auto& k : casos) conferir(k);
}

// A failure that only mentions an update is no restart of the application;
// the application's own restart notices still resume from their checkpoint.
TEST(FalhaOperacional, OnlyTheApplicationsOwnRestartResumesByItself) {
  const char* const outras[] = {"Não consegui atualizar o índice", "Não consegui atualizar o relatório. Tente novamente.",
                                "Estimativa local atualizada durante a conversa."};
  for (const char* texto : outras) {
    const FalhaOperacional f = classificarFalhaOperacional(texto, kIncertoComPonto);
    EXPECT_NE(f.tipo, T::atualizacao) << texto;
    EXPECT_NE(f.acao, A::retomarCheckpoint) << texto;
  }
  const char* const reinicios[] = {"execucao_interrompida: o aplicativo fechou antes da confirmação final",
                                   "execucao_interrompida", "Reinício forçado do aplicativo",
                                   "app reiniciado pela atualização", "process restart", "update during the task",
                                   "o aplicativo reiniciou durante a tarefa"};
  for (const char* texto : reinicios) {
    const FalhaOperacional f = classificarFalhaOperacional(texto, kIncertoComPonto);
    EXPECT_EQ(f.tipo, T::atualizacao) << texto;
    EXPECT_EQ(f.acao, A::retomarCheckpoint) << texto;
  }
}

TEST(FalhaOperacional, NamesAreStoredAndReadBack) {
  for (int i = 0; i <= static_cast<int>(T::desconhecida); ++i) {
    const auto t = static_cast<T>(i);
    EXPECT_EQ(tipoDeFalhaPeloNome(nomeDaFalhaOperacional(t)), t);
  }
  for (int i = 0; i <= static_cast<int>(A::encerrarFalha); ++i) {
    const auto a = static_cast<A>(i);
    EXPECT_EQ(acaoDeRecuperacaoPeloNome(nomeDaAcaoDeRecuperacao(a)), a);
  }
  EXPECT_EQ(tipoDeFalhaPeloNome("outra"), T::desconhecida);
  EXPECT_EQ(acaoDeRecuperacaoPeloNome("outra"), A::encerrarFalha);
}

} // namespace
} // namespace zerezi::falha_op_teste

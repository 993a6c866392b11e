#include "llm/entorno/falha_operacional.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "base/texto.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace texto_da_falha {

bool contem(const std::string& texto, std::string_view parte) { return texto.find(parte) != std::string::npos; }

bool contemAlgum(const std::string& texto, std::initializer_list<std::string_view> partes) {
  return std::any_of(partes.begin(), partes.end(), [&](std::string_view p) { return contem(texto, p); });
}

} // namespace texto_da_falha

namespace {

using namespace std::chrono_literals;
using T = TipoFalhaOperacional;
using A = AcaoRecuperacaoOperacional;
using texto_da_falha::contem;
using texto_da_falha::contemAlgum;

constexpr std::pair<T, const char*> kTipos[] = {
    {T::rede, "rede"},           {T::ssh, "ssh"},
    {T::credencial, "credencial"}, {T::conta, "conta"},
    {T::permissao, "permissao"}, {T::disco, "disco"},
    {T::processo, "processo"},   {T::transporte, "transporte"},
    {T::modelo, "modelo"},       {T::ferramenta, "ferramenta"},
    {T::cancelamento, "cancelamento"}, {T::suspensao, "suspensao"},
    {T::atualizacao, "atualizacao"}, {T::desconhecida, "desconhecida"},
};

constexpr std::pair<A, const char*> kAcoes[] = {
    {A::repetirComEspera, "repetirComEspera"}, {A::aguardarRede, "aguardarRede"},
    {A::aguardarSsh, "aguardarSsh"},           {A::trocarMotor, "trocarMotor"},
    {A::solicitarAcao, "solicitarAcao"},       {A::retomarCheckpoint, "retomarCheckpoint"},
    {A::encerrarCancelado, "encerrarCancelado"}, {A::encerrarFalha, "encerrarFalha"},
};

// Work that stopped half-way resumes from its checkpoint, unless an effect
// may have happened already: then only the person can tell.
A retomarOuPerguntar(const SinaisDaFalha& s, A semCheckpoint) {
  if (!s.temCheckpoint) return semCheckpoint;
  return s.estadoEfeito == EstadoEfeitoOperacional::incerto ? A::solicitarAcao : A::retomarCheckpoint;
}

} // namespace

// A lost network or SSH link has no delay of its own: the continuation
// probes the link itself, more slowly each time it is still down.
FalhaOperacional classificarFalhaOperacional(std::string_view erro, const SinaisDaFalha& s) {
  const std::string texto = base::minusculas(std::string(erro));
  const auto statusEm = [&](std::initializer_list<int> lista) {
    return s.status && std::find(lista.begin(), lista.end(), *s.status) != lista.end();
  };
  if (contem(texto, "checkpoint_incompleto"))
    return {T::processo, A::solicitarAcao, "checkpoint_incompleto",
            "Confira os arquivos e o checkpoint antes de continuar.", false, 0ms};
  if (s.recusaDaConta || RecusaDaConta::de(std::string(erro)))
    return {T::conta, A::solicitarAcao, "conta_recusada", "a conta está sem saldo ou atingiu o limite do plano", false,
            0ms};
  if (contemAlgum(texto, {"cancelad", "cancelled"}))
    return {T::cancelamento, A::encerrarCancelado, "cancelado", "tarefa interrompida pela pessoa", false, 0ms};
  if (contemAlgum(texto, {"suspend", "hibern", "sleep/wake"}))
    return {T::suspensao, retomarOuPerguntar(s, A::solicitarAcao), "computador_suspenso",
            "o computador suspendeu durante a tarefa", false, 0ms};
  if (contemAlgum(texto, {"atualiza", "update during", "reinício forçado", "reinicio forcado", "process restart",
                          "app reinici", "execucao_interrompida", "execução interrompida"}))
    return {T::atualizacao, retomarOuPerguntar(s, A::solicitarAcao), "aplicativo_reiniciou",
            "o aplicativo reiniciou durante a tarefa", false, 0ms};
  if (contemAlgum(texto, {"no space left", "disk full", "disco cheio", "espaço insuficiente", "espaco insuficiente"}))
    return {T::disco, A::solicitarAcao, "disco_cheio", "não há espaço suficiente para continuar", false, 0ms};
  if (contemAlgum(texto, {"being used by another process", "arquivo está sendo usado", "arquivo esta sendo usado",
                          "resource busy", "database is locked"}))
    return {T::disco, A::repetirComEspera, "arquivo_ocupado", "um arquivo necessário está ocupado", true, 10s};
  if (statusEm({401, 403}) ||
      contemAlgum(texto, {"http 401", "http 403", "unauthenticated", "invalid api key", "credencial"}))
    return {T::credencial, A::solicitarAcao, "credencial_rejeitada", "a credencial ou o acesso foi rejeitado", false,
            0ms};
  if (contemAlgum(texto, {"permission denied", "access denied", "sem permissão", "sem permissao"}))
    return {T::permissao, A::solicitarAcao, "permissao_negada", "a operação não tem permissão", false, 0ms};
  if (contemAlgum(texto, {"ssh", "remote host", "servidor remoto", "host key verification", "connection to port 22"}))
    return {T::ssh, A::aguardarSsh, "ssh_indisponivel", "a conexão SSH caiu", true, 0ms};
  if (contemAlgum(texto, {"socketexception", "connection reset", "connection refused", "network is unreachable",
                          "conexão caiu", "conexao caiu", "sem conexão", "sem conexao"}))
    return {T::rede, A::aguardarRede, "rede_indisponivel", "a conexão de rede caiu", true, 0ms};
  // The HTTP sender's own time limit is the time-out failure of a request.
  if (statusEm({408, 425, 429, 504}) || erro == transporte::kTextoDemorou ||
      contemAlgum(texto, {"timeout", "timed out", "limite temporário", "limite temporario"})) {
    if (s.status == 429)
      return {T::transporte, A::repetirComEspera, "limite_temporario", "o provedor atingiu um limite temporário", true,
              30s};
    return {T::transporte, A::repetirComEspera, "tempo_esgotado", "a operação excedeu o tempo de resposta", true, 15s};
  }
  if (contemAlgum(texto, {"processexception", "process exited", "exit code", "processo encerrou"}))
    return {T::processo, A::encerrarFalha, "processo_falhou", "o processo terminou com falha", false, 0ms};
  if (contemAlgum(texto, {"fallback_ferramentas_esgotadas", "ciclo de ferramentas", "limite de rodadas",
                          "limite de duração", "limite de duracao", "ferramenta inválida", "ferramenta invalida",
                          "tool_call", "verificacao_pendente"}))
    return {T::ferramenta, retomarOuPerguntar(s, A::encerrarFalha), "ciclo_de_ferramentas",
            "o ciclo de ferramentas não foi concluído", false, 0ms};
  if (statusEm({404}) || (s.status && *s.status >= 500) ||
      contemAlgum(texto, {"resposta_vazia", "resposta vazia", "modelo indisponível", "modelo indisponivel"}))
    return {T::modelo, A::trocarMotor, "modelo_indisponivel", "o modelo não conseguiu concluir a resposta", true, 0ms};
  return {T::desconhecida, A::encerrarFalha, "falha_nao_classificada", "a falha exige revisão antes de continuar",
          false, 0ms};
}

const char* nomeDaFalhaOperacional(TipoFalhaOperacional tipo) {
  for (const auto& [t, nome] : kTipos)
    if (t == tipo) return nome;
  return "desconhecida";
}

const char* nomeDaAcaoDeRecuperacao(AcaoRecuperacaoOperacional acao) {
  for (const auto& [a, nome] : kAcoes)
    if (a == acao) return nome;
  return "encerrarFalha";
}

TipoFalhaOperacional tipoDeFalhaPeloNome(std::string_view nome) {
  for (const auto& [t, n] : kTipos)
    if (nome == n) return t;
  return T::desconhecida;
}

AcaoRecuperacaoOperacional acaoDeRecuperacaoPeloNome(std::string_view nome) {
  for (const auto& [a, n] : kAcoes)
    if (nome == n) return a;
  return A::encerrarFalha;
}

} // namespace zerezi

#include "llm/falha_operacional/falha_operacional.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "rede/llm_exception.hpp"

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

constexpr std::pair<T, const char*> kFalhaOpTipos[] = {
    {T::processo, "processo"},     {T::conta, "conta"},         {T::cancelamento, "cancelamento"},
    {T::suspensao, "suspensao"},   {T::atualizacao, "atualizacao"}, {T::disco, "disco"},
    {T::credencial, "credencial"}, {T::permissao, "permissao"}, {T::ssh, "ssh"},
    {T::rede, "rede"},             {T::transporte, "transporte"}, {T::ferramenta, "ferramenta"},
    {T::modelo, "modelo"},         {T::desconhecida, "desconhecida"},
};

constexpr std::pair<A, const char*> kFalhaOpAcoes[] = {
    {A::solicitarAcao, "solicitarAcao"},       {A::encerrarCancelado, "encerrarCancelado"},
    {A::retomarCheckpoint, "retomarCheckpoint"}, {A::repetirComEspera, "repetirComEspera"},
    {A::aguardarSsh, "aguardarSsh"},           {A::aguardarRede, "aguardarRede"},
    {A::trocarMotor, "trocarMotor"},           {A::encerrarFalha, "encerrarFalha"},
};

// What the rows read of a failure, found once.
struct FalhaOpSinais {
  std::string texto; // lower case
  std::optional<int> status;
  std::optional<int> codigoDoSistema; // of a failure on a path only
  bool socket = false;
  bool prazo = false;
  bool processo = false;
  bool recusa = false;
};

// The application's own time limits say that something took too long
// ("A resposta demorou demais…", "O servidor demorou demais…").
bool falhaOpTextoDePrazo(const std::string& baixo) { return contem(baixo, "demorou demais"); }

bool falhaOpErroDeRede(const std::error_code& c) {
  static const std::errc kRede[] = {
      std::errc::connection_refused, std::errc::connection_reset,   std::errc::connection_aborted,
      std::errc::network_down,       std::errc::network_unreachable, std::errc::network_reset,
      std::errc::host_unreachable,   std::errc::not_connected,       std::errc::broken_pipe,
  };
  return std::any_of(std::begin(kRede), std::end(kRede), [&](std::errc e) { return c == e; });
}

FalhaOpSinais falhaOpSinaisDoTexto(std::string_view texto) {
  FalhaOpSinais s;
  s.texto = base::minusculas(texto);
  s.prazo = falhaOpTextoDePrazo(s.texto);
  s.recusa = RecusaDaConta::de(std::string(texto)).has_value();
  return s;
}

FalhaOpSinais falhaOpSinaisDe(const std::exception_ptr& falha) {
  if (!falha) return {};
  FalhaOpSinais s;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    s = falhaOpSinaisDoTexto(e.error());
    s.status = e.status();
    // The send step marks every connection failure "rede"; its time limit
    // carries neither a status nor a kind.
    s.socket = e.tipo() == std::optional<std::string>("rede");
    s.prazo = s.prazo && !e.status() && !e.tipo();
  } catch (const std::filesystem::filesystem_error& e) {
    s = falhaOpSinaisDoTexto(e.what());
    s.codigoDoSistema = e.code().value();
  } catch (const std::system_error& e) {
    s = falhaOpSinaisDoTexto(e.what());
    s.prazo = s.prazo || e.code() == std::errc::timed_out;
    s.socket = falhaOpErroDeRede(e.code());
  } catch (const base::ProgramaNaoIniciou& e) {
    s = falhaOpSinaisDoTexto(e.what());
    s.processo = true;
  } catch (const std::exception& e) {
    s = falhaOpSinaisDoTexto(e.what());
  } catch (...) {
  }
  // A provider's failure is a refusal by its kind and status alone; any
  // other failure by the code its text begins with.
  try {
    s.recusa = RecusaDaConta::de(falha).has_value();
  } catch (...) {
    s.recusa = false;
  }
  return s;
}

class FalhaOpClassificador {
public:
  FalhaOpClassificador(const FalhaOpSinais& s, const CircunstanciasDaFalha& c) : s_(s), c_(c) {}

  FalhaOperacional classificar() const {
    const std::string& t = s_.texto;
    if (contem(t, "checkpoint_incompleto"))
      return fixa(T::processo, "checkpoint_incompleto", "Confira os arquivos e o checkpoint antes de continuar.");
    if (s_.recusa)
      return fixa(T::conta, "recusa_da_conta", "a conta está sem saldo ou atingiu o limite do plano");
    if (contemAlgum(t, {"cancelad", "cancelled"}))
      return {T::cancelamento, A::encerrarCancelado, "cancelado_pela_pessoa", "tarefa interrompida pela pessoa", false,
              0ms};
    if (contemAlgum(t, {"suspend", "hibern", "sleep/wake"}))
      return porCheckpoint(T::suspensao, A::solicitarAcao, "sistema_suspenso",
                           "o computador suspendeu durante a tarefa");
    // Only the application's own restart notices: a failure that merely
    // mentions an update ("não consegui atualizar o índice") is no restart.
    if (contemAlgum(t, {"update during", "reinício forçado", "reinicio forcado", "process restart", "app reinici",
                        "aplicativo reiniciou", "execucao_interrompida", "execução interrompida"}))
      return porCheckpoint(T::atualizacao, A::solicitarAcao, "processo_reiniciado",
                           "o aplicativo reiniciou durante a tarefa");
    if (codigo({28, 112}) ||
        contemAlgum(t, {"no space left", "disk full", "disco cheio", "espaço insuficiente", "espaco insuficiente"}))
      return fixa(T::disco, "disco_sem_espaco", "não há espaço suficiente para continuar");
    if (codigo({32, 33}) || contemAlgum(t, {"being used by another process", "arquivo está sendo usado",
                                            "arquivo esta sendo usado", "resource busy", "database is locked"}))
      return regra({T::disco, c_.temCheckpoint ? A::retomarCheckpoint : A::repetirComEspera, "arquivo_ocupado",
                    "um arquivo necessário está ocupado", true, 2s});
    if (status({401, 403}) ||
        contemAlgum(t, {"http 401", "http 403", "unauthenticated", "invalid api key", "credencial"}))
      return fixa(T::credencial, "credencial_rejeitada", "a credencial ou o acesso foi rejeitado");
    if (codigo({5, 13}) || contemAlgum(t, {"permission denied", "access denied", "sem permissão", "sem permissao"}))
      return fixa(T::permissao, "permissao_negada", "a operação não tem permissão");
    if (contemAlgum(t, {"ssh", "remote host", "servidor remoto", "host key verification", "connection to port 22"}))
      return regra({T::ssh, A::aguardarSsh, "ssh_indisponivel", "a conexão SSH caiu", true, 8s});
    if (s_.socket || contemAlgum(t, {"socketexception", "connection reset", "connection refused",
                                     "network is unreachable", "conexão caiu", "conexao caiu", "sem conexão",
                                     "sem conexao"}))
      return regra({T::rede, A::aguardarRede, "rede_indisponivel", "a conexão de rede caiu", true, 8s});
    if (s_.prazo || status({408, 425, 429, 504}) ||
        contemAlgum(t, {"timeout", "timed out", "limite temporário", "limite temporario"})) {
      if (s_.status == 429)
        return regra({T::transporte, A::repetirComEspera, "limite_temporario", "o provedor atingiu um limite temporário",
                      true, 8s});
      return regra({T::transporte, A::repetirComEspera, "transporte_timeout", "a operação excedeu o tempo de resposta",
                    true, 2s});
    }
    if (s_.processo || contemAlgum(t, {"processexception", "process exited", "exit code", "processo encerrou"}))
      return porCheckpoint(T::processo, A::solicitarAcao, "processo_falhou", "o processo terminou com falha");
    if (contemAlgum(t, {"fallback_ferramentas_esgotadas", "ciclo de ferramentas", "limite de rodadas",
                        "limite de duração", "limite de duracao", "ferramenta inválida", "ferramenta invalida",
                        "tool_call", "verificacao_pendente"}))
      return porCheckpoint(T::ferramenta, A::encerrarFalha, "ferramenta_nao_concluiu",
                           "o ciclo de ferramentas não foi concluído");
    if (status({404}) || (s_.status && *s_.status >= 500) ||
        contemAlgum(t, {"resposta_vazia", "resposta vazia", "modelo indisponível", "modelo indisponivel"}))
      return regra({T::modelo, c_.podeTrocarMotor ? A::trocarMotor : A::repetirComEspera, "modelo_indisponivel",
                    "o modelo não conseguiu concluir a resposta", true, 2s});
    return fixa(T::desconhecida, "falha_nao_classificada", "a falha exige revisão antes de continuar",
                A::encerrarFalha);
  }

private:
  // A row that is never recoverable: the checkpoint changes nothing.
  static FalhaOperacional fixa(T tipo, const char* codigo, const char* rotulo, A acao = A::solicitarAcao) {
    return {tipo, acao, codigo, rotulo, false, 0ms};
  }

  // Recoverable only from a checkpoint: resume there, else `semCheckpoint`.
  FalhaOperacional porCheckpoint(T tipo, A semCheckpoint, const char* codigo, const char* rotulo) const {
    return regra({tipo, c_.temCheckpoint ? A::retomarCheckpoint : semCheckpoint, codigo, rotulo, c_.temCheckpoint,
                  0ms});
  }

  // Work whose effect already started goes back to its checkpoint rather
  // than repeating or switching engines over a half-done step.
  FalhaOperacional regra(FalhaOperacional f) const {
    if (c_.estadoEfeito != EstadoEfeitoOperacional::naoIniciado && f.recuperavel && c_.temCheckpoint)
      f.acao = A::retomarCheckpoint;
    return f;
  }

  bool status(std::initializer_list<int> lista) const {
    return s_.status && std::find(lista.begin(), lista.end(), *s_.status) != lista.end();
  }
  // The systems' own numbers, whatever this platform calls them.
  bool codigo(std::initializer_list<int> lista) const {
    return s_.codigoDoSistema && std::find(lista.begin(), lista.end(), *s_.codigoDoSistema) != lista.end();
  }

  const FalhaOpSinais& s_;
  const CircunstanciasDaFalha& c_;
};

FalhaOperacional falhaOpSemClasse() {
  return {T::desconhecida, A::encerrarFalha, "falha_nao_classificada", "a falha exige revisão antes de continuar",
          false, 0ms};
}

} // namespace

FalhaOperacional classificarFalhaOperacional(std::exception_ptr falha, const CircunstanciasDaFalha& c) noexcept {
  try {
    return FalhaOpClassificador(falhaOpSinaisDe(falha), c).classificar();
  } catch (...) {
    return falhaOpSemClasse();
  }
}

FalhaOperacional classificarFalhaOperacional(std::string_view texto, const CircunstanciasDaFalha& c) noexcept {
  try {
    return FalhaOpClassificador(falhaOpSinaisDoTexto(texto), c).classificar();
  } catch (...) {
    return falhaOpSemClasse();
  }
}

const char* nomeDaFalhaOperacional(TipoFalhaOperacional tipo) {
  for (const auto& [t, nome] : kFalhaOpTipos)
    if (t == tipo) return nome;
  return "desconhecida";
}

const char* nomeDaAcaoDeRecuperacao(AcaoRecuperacaoOperacional acao) {
  for (const auto& [a, nome] : kFalhaOpAcoes)
    if (a == acao) return nome;
  return "encerrarFalha";
}

TipoFalhaOperacional tipoDeFalhaPeloNome(std::string_view nome) {
  for (const auto& [t, n] : kFalhaOpTipos)
    if (nome == n) return t;
  return T::desconhecida;
}

AcaoRecuperacaoOperacional acaoDeRecuperacaoPeloNome(std::string_view nome) {
  for (const auto& [a, n] : kFalhaOpAcoes)
    if (nome == n) return a;
  return A::encerrarFalha;
}

} // namespace zerezi

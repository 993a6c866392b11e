#pragma once
// What kind of operational failure stopped a piece of work and how the work
// may recover from it. Long missions read the recovery action and its delay,
// the engine fallback reads the kind, the problem reports leave cancellations
// and account refusals out. Pure, no state.
#include <chrono>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zerezi {

enum class TipoFalhaOperacional {
  processo,
  conta,
  cancelamento,
  suspensao,
  atualizacao,
  disco,
  credencial,
  permissao,
  ssh,
  rede,
  transporte,
  ferramenta,
  modelo,
  desconhecida
};

enum class AcaoRecuperacaoOperacional {
  solicitarAcao,
  encerrarCancelado,
  retomarCheckpoint,
  repetirComEspera,
  aguardarSsh,
  aguardarRede,
  trocarMotor,
  encerrarFalha
};

// How far the failed step's side effect got.
enum class EstadoEfeitoOperacional { naoIniciado, incerto, confirmado };

struct FalhaOperacional {
  TipoFalhaOperacional tipo = TipoFalhaOperacional::desconhecida;
  AcaoRecuperacaoOperacional acao = AcaoRecuperacaoOperacional::encerrarFalha;
  std::string codigo; // stable, as missions and diagnostics store it
  std::string rotulo; // short Portuguese sentence for the person
  bool recuperavel = false;
  std::chrono::milliseconds atraso{0};
};

// What the caller knows of the work that failed.
struct CircunstanciasDaFalha {
  EstadoEfeitoOperacional estadoEfeito = EstadoEfeitoOperacional::naoIniciado;
  bool podeTrocarMotor = false;
  bool temCheckpoint = false;
};

// Any failure: its kind (a provider's status, a path's system code, a socket,
// a time limit, a process that did not start) and its text. Never throws.
FalhaOperacional classificarFalhaOperacional(std::exception_ptr falha, const CircunstanciasDaFalha& c = {}) noexcept;
// A failure known only by its text, such as a failed message's stored error.
FalhaOperacional classificarFalhaOperacional(std::string_view texto, const CircunstanciasDaFalha& c = {}) noexcept;

// The value's name alone, as files and diagnostics store it; the readers
// give the default for an unknown name.
const char* nomeDaFalhaOperacional(TipoFalhaOperacional tipo);
const char* nomeDaAcaoDeRecuperacao(AcaoRecuperacaoOperacional acao);
TipoFalhaOperacional tipoDeFalhaPeloNome(std::string_view nome);
AcaoRecuperacaoOperacional acaoDeRecuperacaoPeloNome(std::string_view nome);

// Substring tests over an already lower-cased error text.
namespace texto_da_falha {
bool contem(const std::string& texto, std::string_view parte);
bool contemAlgum(const std::string& texto, std::initializer_list<std::string_view> partes);
} // namespace texto_da_falha

} // namespace zerezi

#pragma once
// What kind of operational failure a turn's error text reports and how the
// work may recover from it. The engine fallback reads the kind; long
// missions read the recovery action and its delay. Pure, no state.
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

enum class TipoFalhaOperacional {
  rede,
  ssh,
  credencial,
  conta,
  permissao,
  disco,
  processo,
  transporte,
  modelo,
  ferramenta,
  cancelamento,
  suspensao,
  atualizacao,
  desconhecida
};

enum class AcaoRecuperacaoOperacional {
  repetirComEspera,
  aguardarRede,
  aguardarSsh,
  trocarMotor,
  solicitarAcao,
  retomarCheckpoint,
  encerrarCancelado,
  encerrarFalha
};

// Whether the side effects of an execution are not started, were running
// when the application stopped, or are confirmed.
enum class EstadoEfeitoOperacional { naoIniciado, incerto, confirmado };

struct FalhaOperacional {
  TipoFalhaOperacional tipo = TipoFalhaOperacional::desconhecida;
  AcaoRecuperacaoOperacional acao = AcaoRecuperacaoOperacional::encerrarFalha;
  std::string codigo;
  std::string rotulo; // short Portuguese sentence for the person
  bool recuperavel = false;
  std::chrono::milliseconds atraso{0};
};

struct SinaisDaFalha {
  bool temCheckpoint = false;
  EstadoEfeitoOperacional estadoEfeito = EstadoEfeitoOperacional::naoIniciado;
  std::optional<int> status;    // the HTTP status, when a provider answered
  bool recusaDaConta = false;   // the account service refused (no balance, plan limit)
};

FalhaOperacional classificarFalhaOperacional(std::string_view erro, const SinaisDaFalha& sinais = {});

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

#pragma once
// How a coding-agent tool is installed and updated: the commands, run as
// argument lists (never a downloaded script piped into a shell), and the safe
// one-line form of their output. Nothing here runs a command the person has
// not seen and confirmed; see RuntimeOficial::instalar and atualizarRuntime.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct PlanoInstalacaoRuntime {
  std::string executavel; // looked up on PATH, or the tool's own full path
  std::vector<std::string> argumentos;
  std::string pagina;
};

enum class OrigemDoCliente { embutidoNoZerezi, winget, npm, instaladorOficial };

struct ResultadoAtualizacaoRuntime {
  bool ok = false;
  std::string versaoAntes;
  std::string versaoDepois;
  std::string mensagem;
  std::string passoManual;
};

// Asked with the exact command line before anything runs; true runs it.
using ConfirmarComando = std::function<base::Tarefa<bool>(std::string comando)>;

std::string paginaDeInstalacao(std::string_view id);
// The npm package where the tool publishes one; none (the person installs
// from the maker's page) for the others.
std::optional<PlanoInstalacaoRuntime> planoDeInstalacao(std::string_view id);
OrigemDoCliente origemDoCliente(std::string_view caminho);
// Throws std::runtime_error "Cliente sem atualização automática: <id>" when
// the tool's install channel has no update command of its own.
PlanoInstalacaoRuntime planoDeAtualizacao(std::string_view id, std::string_view caminho);
// The command as the person would type it.
std::string comandoDoPlano(const PlanoInstalacaoRuntime& plano);
std::string passoManualDeAtualizacao(std::string_view id, std::string_view caminho);
// One line, the home folder hidden, at most 240 characters and "…".
std::string linhaSeguraDaInstalacao(std::string_view texto);

struct SaidaDoInstalador {
  int status = -1; // -1: stopped, timed out or could not start
  std::vector<std::string> linhas; // safe lines of stdout and stderr
  std::string falha;               // why it could not run, made safe
};

// Runs the plan directly (no shell of ours) until it ends, `prazo` passes or
// `cancelamento` fires; stdin is closed.
base::Tarefa<SaidaDoInstalador> rodarPlanoDeInstalacao(PlanoInstalacaoRuntime plano, std::chrono::seconds prazo,
                                                        base::Cancelamento cancelamento);

// One update at a time; never fails. Runs only when `confirmar` answers true.
base::Tarefa<ResultadoAtualizacaoRuntime> atualizarRuntime(std::string id, ConfirmarComando confirmar,
                                                           std::function<void(const std::string&)> aoLer);

} // namespace zerezi

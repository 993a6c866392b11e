#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"

#include <algorithm>

#include "core/checkpoints/checkpoints.hpp"

namespace zerezi {

namespace {

Bytes runtimeBytesDe(const std::string& s) { return Bytes(s.begin(), s.end()); }

} // namespace

CheckpointRuntimeDoTurno::CheckpointRuntimeDoTurno(std::string turnoId, std::function<void()> validar,
                                                   std::function<std::optional<CheckpointDoTurno>()> checkpointAtual,
                                                   std::function<base::Tarefa<void>(CheckpointDoTurno)> salvar,
                                                   Checkpoints* cofre)
    : turnoId_(std::move(turnoId)), validar_(std::move(validar)), checkpointAtual_(std::move(checkpointAtual)),
      salvar_(std::move(salvar)), cofre_(cofre) {}

Checkpoints& CheckpointRuntimeDoTurno::cofre() const { return cofre_ ? *cofre_ : Checkpoints::instance(); }

base::Tarefa<void> CheckpointRuntimeDoTurno::preparar(std::vector<std::pair<std::string, std::string>> conteudos) const {
  std::optional<CheckpointDoTurno> checkpoint = checkpointAtual_ ? checkpointAtual_() : std::nullopt;
  if (validar_) validar_();
  std::vector<std::pair<std::string, Bytes>> arquivos;
  arquivos.reserve(conteudos.size());
  for (auto& [caminho, bytes] : conteudos) arquivos.emplace_back(caminho, runtimeBytesDe(bytes));
  // One batch: a copy and a flush per file made a photograph of a few
  // thousand files cost tens of seconds before every command.
  if (!arquivos.empty()) {
    Validador contexto = validar_ ? Validador(validar_) : Validador();
    auto guardar =
        cofre().guardarAntesEmLote(std::move(checkpoint), std::move(arquivos), turnoId_, std::move(contexto));
    checkpoint = co_await std::move(guardar);
    if (validar_) validar_();
  }
  if (!checkpoint) co_return;
  auto salvar = salvar_(*checkpoint);
  co_await std::move(salvar);
  if (validar_) validar_();
}

base::Tarefa<void> CheckpointRuntimeDoTurno::concluir(std::vector<AlteracaoArquivoRuntime> alteracoes) const {
  std::optional<CheckpointDoTurno> checkpoint = checkpointAtual_ ? checkpointAtual_() : std::nullopt;
  for (auto& a : alteracoes) {
    if (validar_) validar_();
    Bytes antes;
    if (a.antes) antes = runtimeBytesDe(*a.antes);
    auto guardar = cofre().guardarAntes(std::move(checkpoint), std::move(antes), a.caminho, a.antes.has_value(), turnoId_);
    checkpoint = co_await std::move(guardar);
    if (validar_) validar_();
    if (a.depois)
      cofre().guardarDepois(*checkpoint, a.caminho, runtimeBytesDe(*a.depois));
    else
      cofre().guardarAusenciaDepois(*checkpoint, a.caminho);
  }
  if (validar_) validar_();
  if (!checkpoint) co_return;
  std::erase_if(checkpoint->arquivos,
                [](const ArquivoDoCheckpoint& f) { return f.hashDepois.empty() || !f.foiAlterado(); });
  auto salvar = salvar_(*checkpoint);
  co_await std::move(salvar);
  if (validar_) validar_();
}

} // namespace zerezi

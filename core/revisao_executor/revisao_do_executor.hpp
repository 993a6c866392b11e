#pragma once
// A paired device reviews the AI's edits of a conversation: the guards a
// remote request needs around the turn engine's review (account, busy turn,
// files door, paths inside the project, sizes) and the answers it reads.
// The actions come bound to one conversation; nothing here reads the state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

struct ArquivoParaRevisao;
struct ResultadoDeRestauracao;

// A turn whose checkpoint holds a file the turn wrote, by its answer's id.
struct TurnoRevisavel {
  std::string mensagemId;
  CheckpointDoTurno checkpoint;
};

struct AcoesDaRevisao {
  // Raises "account_changed" or "review_busy"; called before every change.
  std::function<void()> validar;
  std::function<bool()> arquivosRecusados;
  // Newest first.
  std::function<base::Tarefa<std::vector<TurnoRevisavel>>()> listarTurnos;
  std::function<base::Tarefa<ArquivoParaRevisao>(std::string mensagemId, std::string caminho)> revisarArquivo;
  std::function<base::Tarefa<void>(std::string mensagemId, std::string caminho, int hunk)> aceitarHunk;
  std::function<base::Tarefa<ResultadoDeRestauracao>(std::string mensagemId, std::string caminho, int hunk)>
      desfazerHunk;
  std::function<base::Tarefa<void>(std::string mensagemId)> aceitarTodas;
  std::function<base::Tarefa<ResultadoDeRestauracao>(std::string mensagemId)> desfazerTurno;
  std::function<bool()> lerModo;
  std::function<base::Tarefa<void>(bool)> gravarModo;
};

class RevisaoDoExecutor {
public:
  static constexpr std::size_t kLimiteDaResposta = 409600;
  static constexpr std::size_t kTurnosListados = 40;
  static constexpr std::size_t kArquivosPorTurno = 200;
  static constexpr std::size_t kHunksPorArquivo = 2000;
  static constexpr std::size_t kLinhasPorArquivo = 10000;

  RevisaoDoExecutor(Projeto projeto, AcoesDaRevisao acoes);

  // The answer of the payload's `operation`; a refusal raises ErroDeFormato
  // with its code. The object must outlive the returned task.
  base::Tarefa<nlohmann::ordered_json> executar(nlohmann::ordered_json payload);

  // The file's path relative to the project (its written destination when
  // it has one); none outside the project or for a sensitive path.
  std::optional<std::string> _relativo(const ArquivoDoCheckpoint& arquivo) const;
  // The answer as it is when its JSON stays within the limit.
  nlohmann::ordered_json _conferir(nlohmann::ordered_json resposta) const;

private:
  base::Tarefa<nlohmann::ordered_json> _doArquivo(std::string operacao, const TurnoRevisavel& turno,
                                                  const nlohmann::ordered_json& payload);
  nlohmann::ordered_json _listagem(const std::vector<TurnoRevisavel>& turnos) const;

  Projeto projeto_;
  AcoesDaRevisao acoes_;
};

} // namespace zerezi

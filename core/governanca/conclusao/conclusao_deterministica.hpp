#pragma once
// Opens, records, audits and closes the task execution record of a coding
// turn, without asking any model: the assistant may report only what its
// actions really did. Pure functions of their arguments apart from the
// record they update; no input or output, no exceptions. Their texts go to
// the model and into the record as they stand.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/governanca/conclusao/auditoria_da_tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {

// Where a completed turn's changes landed, for its closing.
struct DestinoDoTurno {
  // Paths the isolated work area confirmed written into the real project.
  std::vector<std::string> arquivosConfirmados;
  bool exigirArquivosConfirmados = false;
  std::string motivoNaoPersistido;
  bool ferramentasDisponiveis = true; // the engine offered code tools
  bool persistido = true;             // the changes reached the real destination
};

class ConclusaoDeterministica {
public:
  // ---- opening and recording ----
  // A question or an analysis that holds no order to act.
  static bool ehConsulta(std::string_view pedido);
  // Stage "analisando"; none outside code mode, in ZU mode, or without an order.
  static std::optional<ExecucaoDaTarefa> iniciar(std::int64_t agora, bool emModoZu, bool modoCodigo,
                                                 std::string_view pedido);
  // Stage "planejando". `soProtecao`: the checkpoint so far only protected
  // files, none of them changed yet.
  static ExecucaoDaTarefa iniciarPorAlteracao(std::int64_t agora, std::string_view pedido, bool soProtecao = false);
  // Stage "executando".
  static ExecucaoDaTarefa iniciarPorAcaoDaMissao(std::int64_t agora, std::string_view pedido);
  static void registrarAcao(ExecucaoDaTarefa& execucao, const AcaoDaIa& acao, std::int64_t agora);
  static std::string evidenciaDaAcao(const AcaoDaIa& acao);
  // Whether a queried background process failed; nullopt when the output
  // says nothing about one.
  static std::optional<bool> processoConsultado(std::string_view ferramenta, std::string_view saida);

  // ---- audit and closing ----
  static AuditoriaDaTarefa auditarAcoes(const std::vector<AcaoDaIa>& acoes, bool exigeAcao,
                                        bool exigeAlteracao = false);
  // Of the record's finished journal entries, or of the actions when none is finished.
  static AuditoriaDaTarefa auditarExecucao(const ExecucaoDaTarefa& execucao, const std::vector<AcaoDaIa>& acoes);
  static AuditoriaDaTarefa auditarRespostas(const std::vector<RespostaFerramenta>& respostas, bool exigeAcao,
                                            bool exigeAlteracao);
  // Closes a completed turn with its proof and final stage; the result
  // carries the blocking reasons of the closing.
  static AuditoriaDaTarefa finalizar(ExecucaoDaTarefa& execucao, const std::vector<AcaoDaIa>& acoes,
                                     std::int64_t agora, const DestinoDoTurno& destino);
  // Closes a failed, cancelled or otherwise ended turn with a proof that is
  // never valid. `estado`: "falhou", "cancelada" or "bloqueada".
  static void registrarEncerramento(ExecucaoDaTarefa& execucao, std::int64_t agora, const std::string& estado,
                                    const std::vector<std::string>& falhas, const std::vector<std::string>& pendencias,
                                    bool persistido);

  // ---- predicates ----
  static bool _material(std::string_view ferramenta);
  static bool _alteracao(std::string_view ferramenta);
  static bool _alteracaoExigeVerificacao(std::string_view ferramenta, std::string_view alvo);
  static bool _verificacao(std::string_view comando, std::string_view ferramenta, bool ok, std::string_view saida);
  // Project-relative (or base-name) forms, without the app's own folder,
  // climbing paths, blanks and repeats.
  static std::vector<std::string> _arquivosSeguros(const std::vector<std::string>& caminhos);
};

} // namespace zerezi

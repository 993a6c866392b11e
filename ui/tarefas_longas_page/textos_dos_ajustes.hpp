#pragma once
// What the settings tab writes, apart from the widgets: the profile labels
// and summary, the policy fields with their options and usage tags, and the
// limits summary; the external executions' lines and the numbers typed for
// a new one.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/missoes/executores_externos.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

// The profiles in order with their source labels.
std::vector<std::pair<PerfilTarefaLonga, const char*>> rotulosDosPerfis(bool hostSsh);
// "Tarefas simultâneas: 2 · CPU: 100% · Núcleos lógicos: 8 · Memória por tarefa: 1.0 GB", translated.
std::string resumoDoPerfil(const LimitesTarefaLonga& l, const HardwareTarefaLonga& h);
// "512 MB", "1 GB", "2.9 GB".
std::string rotuloDeTamanho(std::int64_t mb);

struct ValoresDaPolitica {
  std::int64_t duracao = 480;
  std::string rede = "permissoes";
  std::string perdaRede = "aguardar";
  std::string perdaSsh = "aguardar";
  std::int64_t orcamento = 0;
};

struct CampoDaPolitica {
  const char* nome;   // the widget's name
  const char* rotulo; // source text
  const char* dica = nullptr;
  std::vector<std::pair<std::string, std::string>> opcoes; // value, label (translated)
  std::string atual;
  std::optional<bool> intenso; // none: no usage tag
};

// The eleven fields: `s` the limits shown, `r` what `recomendado` gives for
// the same hardware.
std::vector<CampoDaPolitica> camposDaPolitica(const LimitesTarefaLonga& s, const LimitesTarefaLonga& r,
                                              const ValoresDaPolitica& v);

struct ProtecaoNaTela {
  bool forte = false;
  bool verificando = true;
  std::string mecanismo;
  std::string detalhe;
};

// The limits summary, line and explanation, translated; the protection of
// this computer, or of the SSH host when `protecao` is none.
std::vector<std::pair<std::string, std::string>> linhasDoResumo(const LimitesTarefaLonga& s,
                                                                const std::optional<ProtecaoNaTela>& protecao);

// The state's label (source text).
const char* rotuloEstadoExterno(EstadoExecucaoExterna estado);
// "CI · Em execução · 3º na fila", "CI · Concluída · R$ 12.50 · 2 artefatos", translated;
// `executor` the executor's name, or its id when it is gone.
std::string linhaDoRegistroExterno(const RegistroExecucaoExterna& r, const std::string& executor);
// "R$ 5.00", or that the executor gave no estimate, translated.
std::string textoDaEstimativa(const std::optional<std::int64_t>& centavos);
// The time limit typed: a whole number, else 45.
std::int64_t minutosDoTexto(const std::string& texto);
// The budget typed in reais ("12,5" or "12.5") in cents, rounded; 0 when it is no number.
std::int64_t centavosDoTexto(const std::string& texto);

} // namespace zerezi

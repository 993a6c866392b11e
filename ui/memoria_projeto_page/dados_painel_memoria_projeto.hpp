#pragma once
// What the project memory page shows, as one immutable panel record that the
// executor's memory view builds: the page itself reads no file and holds no
// session.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/memoria_projeto/memoria_projeto.hpp"

namespace zerezi {

struct DocumentoPainelMemoriaProjeto {
  std::string caminho; // its title
  std::string texto;
  bool operator==(const DocumentoPainelMemoriaProjeto&) const = default;
};

// A restore point. Ids of points that undo a step start with "observado:",
// "backup:" or "turno:"; any other is a git checkpoint's own id.
struct CheckpointPainelMemoriaProjeto {
  std::string id;
  std::string descricao;
  std::int64_t data = 0; // milliseconds since the epoch
  bool desfazEtapa = false;
  bool operator==(const CheckpointPainelMemoriaProjeto&) const = default;
};

// A proposal waiting for the person: the diff of AGENTS.md shown as its
// preview, and the proposal an acceptance applies.
struct PropostaPainelMemoriaProjeto {
  std::string previa;
  PropostaMemoriaProjeto proposta;
};

struct DadosPainelMemoriaProjeto {
  std::optional<std::string> memoria; // AGENTS.md; none without the file
  std::vector<DocumentoPainelMemoriaProjeto> diarios;
  std::vector<DocumentoPainelMemoriaProjeto> resumos;
  std::vector<CheckpointPainelMemoriaProjeto> checkpoints;
  std::optional<std::int64_t> ultimaAtualizacao; // milliseconds since the epoch
  std::optional<PropostaPainelMemoriaProjeto> proposta;
  std::optional<std::string> aviso;
  bool carregado = false;
  bool automatica = false;
  bool checkpointsAutomaticos = true;
  bool temGit = false;
};

// Who a view works for; compared field by field.
struct IdentidadeMemoriaProjeto {
  std::string conta;
  std::int64_t geracaoConta = 0;
  std::string conversa;
  std::string projeto; // catalogue identity
  bool operator==(const IdentidadeMemoriaProjeto&) const = default;
};

// "2026-03-07 07:09" in local time.
std::string _data(std::int64_t ms);

} // namespace zerezi

#pragma once
// What the agent-profile editor holds between its controls and the store:
// the form's state, the choices it offers and the profile a save builds.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/governanca/equipes/perfis_agente.hpp"

namespace zerezi {

class ProviderProfile;

// The avatar colours offered, in order; the first is a new profile's.
inline constexpr std::int64_t kPaletaDosPerfis[] = {0xFFFFC629, 0xFFFF8FA3, 0xFFFFB45E, 0xFF59DDAA,
                                                    0xFF48D3E7, 0xFF65B9E8, 0xFFA99AF4, 0xFFF08BC7};

struct EstadoDoEditorDePerfil {
  std::optional<PerfilAgente> original; // none: a new profile
  std::string conta;
  std::string projetoDado; // the project handed to the editor
  std::string nome, descricao, systemPrompt;
  std::int64_t cor = kPaletaDosPerfis[0];
  EscopoPerfilAgente escopo = EscopoPerfilAgente::usuario;
  ModeloPerfilAgente modoModelo = ModeloPerfilAgente::herdar;
  std::string provedorId, modelo, projeto;
  bool restringirFerramentas = false;
  std::set<std::string> ferramentas;
  bool injetarAgentsMd = true;
  bool salvando = false;

  // From the profile being edited, or a new one's defaults (the active
  // provider and its default model).
  static EstadoDoEditorDePerfil de(const std::optional<PerfilAgente>& perfil, std::string conta,
                                   std::string projetoDado, const ProviderProfile* ativo);
  // The profile a save stores: provider and model only for a fixed model,
  // the project only for a project scope, the allow-list only when restricted.
  PerfilAgente montar(std::int64_t agora) const;
};

// The project names offered: the one handed in, the chosen one, the recent
// and the known projects; trimmed, without blanks or repeats, sorted.
std::vector<std::string> projetosDoEditorDePerfil(const std::string& projetoDado, const std::string& projeto);
// (group, name) of every tool a profile may allow, sorted by group then name.
std::vector<std::pair<std::string, std::string>> ferramentasDoEditorDePerfil();
// The chosen model, then the provider's default, then its listed models.
std::vector<std::string> modelosDoEditorDePerfil(const ProviderProfile* provedor, const std::string& modelo);
// The notice for a refusal of the profile store (its message).
std::string avisoDaRecusaDoPerfil(const std::string& mensagem);

} // namespace zerezi

#pragma once
// What the provider editor does, apart from its widgets: the profile being
// edited, its fields as typed, and saving, testing and the local-server
// search. The screen shows it and calls it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "llm/entorno/deteccao_local.hpp"

namespace zerezi {

class AppState;
struct Preset;

// The texts of the editor's fields, as typed.
struct CamposDoEditor {
  std::string nome;
  std::string url;
  std::string chave;
  std::string modelo;
  std::string instrucao;
  std::string voltas;
  std::string minutos;
};

// The maker's address, shown as the example of a base address.
inline constexpr const char* kExemploDeUrl = "https://api.zerezi.ai/v1";

class EditorDeProvedor {
public:
  // With `perfil`, an independent copy of it; else a new profile of `preset`,
  // or of the table's last preset when neither is given.
  EditorDeProvedor(AppState& estado, const Preset* preset, const ProviderProfile* perfil);

  ProviderProfile p;
  CamposDoEditor campos;
  bool ocupado = false;
  bool ocultarChave = true;
  std::optional<std::string> mensagem;
  bool mensagemOk = false;
  // The installed tool's state of an official-account profile; none until read.
  std::optional<EstadoRuntimeOficial> estadoConta;
  // The installed tool's version of an official-account profile, as last read.
  std::string versaoCliente;
  // The waits of the Code probes run by a test.
  LimitesDaCertificacao limites;

  // Opened on a stored profile (not a preset).
  bool existente() const { return existente_; }
  // The maker's provider that comes with the app: fixed address and key.
  bool daCasa() const { return daCasa_; }
  bool ehServidorLocal() const;
  bool contaOficial() const { return p.usaContaOficial(); }
  std::int64_t recomendado() const;

  // The typed texts into `p`; the key is not part of the profile.
  ProviderProfile& coletar();

  // The stored key of an existing profile ("" when none), for the key field.
  // Until it was read, a blank field saves nothing over the stored key; a
  // keyring that does not answer leaves it unread, with a message.
  base::Tarefa<std::string> chaveGuardada();
  bool chaveLida() const { return chaveLida_; }
  // Stores the profile and its key and makes it active; the saved profile
  // when the editor should close, none when it stays with a message.
  base::Tarefa<std::optional<ProviderProfile>> salvar();
  // Asks the provider for its models with the fields as they are, then
  // certifies the default model for coding work; an existing profile is
  // stored with what was learnt, its key untouched.
  base::Tarefa<void> testar();
  // The address and models of a server found on this computer, the first
  // model as the default.
  void usarServidorEncontrado(const ProvedorLocalEncontrado& servidor);
  // Fills the address and models from the preset's server on this computer.
  base::Tarefa<void> detectarServidorLocal(std::vector<AlvoLocal> alvos = ProvedoresLocais::alvos());
  base::Tarefa<void> remover();

private:
  void falha(std::string texto);
  void sucesso(std::string texto);

  AppState& estado_;
  bool existente_ = false;
  bool daCasa_ = false;
  bool chaveLida_ = false;
};

// "12" → 12; blank, not a number, or below 1 → none.
std::optional<std::int64_t> inteiroPositivo(const std::string& texto);

} // namespace zerezi

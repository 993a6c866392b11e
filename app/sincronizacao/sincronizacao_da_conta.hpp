#pragma once
// What the application state keeps of the account and its sync with the
// maker's service.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

class ProviderProfile;

// The locally saved account snapshot, when it may stand for the account.
std::optional<ZuAccount> contaDoRetratoLocal(const std::string& contaLocal, const std::optional<std::string>& retrato,
                                             bool temSync);

class SincronizacaoDaConta : public FamiliaDoEstado<SincronizacaoDaConta> {
public:
  std::optional<ZuAccount> conta;
  std::optional<std::vector<std::uint8_t>> avatar;
  bool restaurandoConta = false;
  std::int64_t naoLidas = 0;
  bool sincronizando = false;

  // The list account: `conta_local`, trimmed and lower-cased.
  std::string contaDasConversas() const;
  // The first provider flagged for account sync, or none.
  const ProviderProfile* syncProvider() const;
  bool souAdmin() const;

  base::Tarefa<std::string> garantirIdAparelho();
  void _ligarPush();
  base::Tarefa<void> sincronizarEspaco();
  void sincronizarImportacoesExternas();
  base::Tarefa<std::optional<ZuAccount>> carregarConta(bool forcar = false);
  base::Tarefa<void> sincronizarMcps();
  void registrarAparelho();
  base::Tarefa<int> sincronizar(int paginas);
  base::Tarefa<void> sincronizarMemorias();
  base::Tarefa<void> ligarEventos();
  base::Tarefa<void> atualizarNaoLidas();
  static std::optional<std::vector<std::uint8_t>> _lerAvatar(const std::string& endereco);
};

} // namespace zerezi

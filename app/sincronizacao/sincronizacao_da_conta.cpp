#include "app/sincronizacao/sincronizacao_da_conta.hpp"

#include <algorithm>
#include <cctype>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

std::optional<ZuAccount> contaDoRetratoLocal(const std::string&, const std::optional<std::string>&, bool) {
  return std::nullopt;
}

std::string SincronizacaoDaConta::contaDasConversas() const {
  std::string c = app().store.contaLocal();
  auto inicio = c.find_first_not_of(" \t\r\n");
  if (inicio == std::string::npos) return {};
  c = c.substr(inicio, c.find_last_not_of(" \t\r\n") - inicio + 1);
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char x) { return static_cast<char>(std::tolower(x)); });
  return c;
}

const ProviderProfile* SincronizacaoDaConta::syncProvider() const { return nullptr; }
bool SincronizacaoDaConta::souAdmin() const { return false; }
base::Tarefa<std::string> SincronizacaoDaConta::garantirIdAparelho() { co_return app().store.idAparelho(); }
void SincronizacaoDaConta::_ligarPush() {}
base::Tarefa<void> SincronizacaoDaConta::sincronizarEspaco() { co_return; }
void SincronizacaoDaConta::sincronizarImportacoesExternas() {}
base::Tarefa<std::optional<ZuAccount>> SincronizacaoDaConta::carregarConta(bool) { co_return conta; }
base::Tarefa<void> SincronizacaoDaConta::sincronizarMcps() { co_return; }
void SincronizacaoDaConta::registrarAparelho() {}
base::Tarefa<int> SincronizacaoDaConta::sincronizar(int) { co_return 0; }
base::Tarefa<void> SincronizacaoDaConta::sincronizarMemorias() { co_return; }
base::Tarefa<void> SincronizacaoDaConta::ligarEventos() { co_return; }
base::Tarefa<void> SincronizacaoDaConta::atualizarNaoLidas() { co_return; }
std::optional<std::vector<std::uint8_t>> SincronizacaoDaConta::_lerAvatar(const std::string&) { return std::nullopt; }

} // namespace zerezi

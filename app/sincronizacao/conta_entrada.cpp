// Signing in and out of the account, and starting as a guest of this device.
#include <execinfo.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/desktop/push_zerezi.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/presets/presets.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

const Preset& presetDaConta() {
  const Preset* p = presets::presetById("zerezi");
  if (!p) throw std::logic_error("sem o preset da conta");
  return *p;
}

std::string pilhaAqui() {
  void* quadros[48];
  const int n = backtrace(quadros, 48);
  char** nomes = backtrace_symbols(quadros, n);
  std::string r;
  for (int i = 1; nomes && i < n; ++i) {
    r += nomes[i];
    r += '\n';
  }
  std::free(nomes);
  return r;
}

// The previous account leaves nothing on screen: its push session and its notices.
base::Tarefa<void> encerrarAvisosDaConta() {
  PushZerezi::instance().encerrarSessaoLocal();
  auto limpeza = Notificacoes::instance().limparDaConta();
  co_await std::move(limpeza);
}

// The account profile as the maker's preset sets it up; `guestAccess` and
// `ziVidu` are the caller's.
ProviderProfile perfilDaConta(const std::vector<ProviderProfile>& providers, const std::string& endereco) {
  const Preset& preset = presetDaConta();
  ProviderProfile perfil = [&] {
    for (const auto& p : providers) {
      if (p.presetId == "zerezi") return p;
    }
    return preset.toProfile(AppState::newId());
  }();
  perfil.name = std::string(preset.nome);
  perfil.baseUrl = endereco;
  if (perfil.model.empty()) perfil.model = std::string(preset.model);
  perfil.supportsWeb = true;
  perfil.supportsImageGeneration = true;
  perfil.builtin = true;
  return perfil;
}

} // namespace

std::string SincronizacaoDaConta::_enderecoDaConta() const {
  if (enderecoDaConta) return enderecoDaConta();
  // The service pointed elsewhere is pointed elsewhere for signing in too.
  if (const auto& v = enderecoDoServicoPeloAmbiente(); !v.empty()) return v;
  return std::string(presetDaConta().baseUrl);
}

base::Tarefa<void> SincronizacaoDaConta::_salvarPerfilDaConta(ProviderProfile perfil, std::string chave) {
  auto& s = app();
  const std::string id = perfil.id();
  auto gravacao = s.saveProvider(std::move(perfil), std::move(chave));
  co_await std::move(gravacao);
  auto ativo = s.setActiveProvider(id);
  co_await std::move(ativo);
  ProviderProfile* salvo = nullptr;
  for (auto& p : s.providers) {
    if (p.id() == id) salvo = &p;
  }
  try {
    auto modelos = s.fetchModels(salvo);
    co_await std::move(modelos);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[conta] modelos da conta nao vieram: %s", e.what());
  }
}

base::Tarefa<void> SincronizacaoDaConta::entrarNaConta(std::string email, std::string indicacao, std::string nome,
                                                       std::string modo, std::string senha) {
  nlohmann::json corpo = nlohmann::json::object();
  corpo["email"] = std::string(base::aparar(email));
  corpo["password"] = senha;
  if (const std::string n(base::aparar(nome)); !n.empty()) corpo["name"] = n;
  if (const std::string i(base::aparar(indicacao)); !i.empty()) corpo["indicacao"] = i;
  // Always the maker's address: the password goes to no other provider.
  auto pedido = ZiVidu::conta(_enderecoDaConta(), std::move(corpo), std::move(modo));
  ZuSessao sessao = co_await std::move(pedido);
  auto entrada = entrarComSessao(std::move(sessao));
  co_await std::move(entrada);
}

base::Tarefa<void> SincronizacaoDaConta::entrarComSessao(ZuSessao sessao) {
  auto& s = app();
  s._esquecerCursorDosEventos();
  auto avisos = encerrarAvisosDaConta();
  co_await std::move(avisos);

  const std::string email(base::aparar(sessao.email));
  if (!email.empty()) {
    auto troca = _trocarDonoLocal(email);
    co_await std::move(troca);
  } else if (const std::string dono = contaDasConversas(); !dono.empty() && !donoConvidado(dono)) {
    auto esquecer = _esquecerDadosDaConta();
    co_await std::move(esquecer);
  }

  auto retrato = s.store.setRetratoConta(std::nullopt);
  co_await std::move(retrato);
  conta.reset();
  avatar.reset();
  // A session that named nobody leaves it to the key which account this is.
  contaPelaChave = email.empty();

  ProviderProfile perfil = perfilDaConta(s.providers, _enderecoDaConta());
  perfil.ziVidu = true;
  perfil.guestAccess = false;

  base::disparar(s.sincronizarEspaco(), "sincronizar o espaço ao entrar");

  auto salvar = _salvarPerfilDaConta(std::move(perfil), sessao.apiKey);
  co_await std::move(salvar);
  auto carga = carregarConta(true);
  co_await std::move(carga);
  auto mcps = s.sincronizarMcps();
  co_await std::move(mcps);
  base::disparar(s.registrarAparelho(), "registrar o aparelho ao entrar");
}

base::Tarefa<void> SincronizacaoDaConta::comecarComoConvidado() {
  auto& s = app();
  s._esquecerCursorDosEventos();
  auto avisos = encerrarAvisosDaConta();
  co_await std::move(avisos);

  auto leitura = s.garantirIdAparelho();
  const std::string aparelho = co_await std::move(leitura);
  auto troca = _trocarDonoLocal(base::minusculasAscii(aparelho) + std::string(kSufixoDeConvidado));
  co_await std::move(troca);

  auto pedido = ZiVidu::dispositivo(_enderecoDaConta(), aparelho);
  ZuSessao sessao = co_await std::move(pedido);

  ProviderProfile perfil = perfilDaConta(s.providers, _enderecoDaConta());
  perfil.ziVidu = false;
  perfil.guestAccess = true;
  auto salvar = _salvarPerfilDaConta(std::move(perfil), sessao.apiKey);
  co_await std::move(salvar);

  ++geracaoDaCargaDaConta;
  auto retrato = s.store.setRetratoConta(std::nullopt);
  co_await std::move(retrato);
  restaurandoConta = false;
  conta.reset();
  avatar.reset();
  s.notifyListeners();
}

base::Tarefa<void> SincronizacaoDaConta::sairDaConta() {
  saindoDaConta = true;
  try {
    auto passos = _sairDaConta();
    co_await std::move(passos);
  } catch (...) {
    saindoDaConta = false;
    throw;
  }
  saindoDaConta = false;
}

base::Tarefa<void> SincronizacaoDaConta::_sairDaConta() {
  auto& s = app();
  auto avisos = encerrarAvisosDaConta();
  co_await std::move(avisos);
  auto desregistro = PushZerezi::instance().desregistrar();
  co_await std::move(desregistro);

  s.desligarEventos();
  s._esquecerCursorDosEventos();
  ++geracaoDaCargaDaConta;
  restaurandoConta = false;
  _esquecerNovaSync();

  auto retrato = s.store.setRetratoConta(std::nullopt);
  co_await std::move(retrato);
  conta.reset();
  avatar.reset();
  // The next refresh shows the signed-out menu at once.
  s.ultimaAtualizacaoDaBandeja.reset();
  s.atualizarBandejaDepois(true, "uso da bandeja ao sair");

  auto remotos = Mcp::instance().substituirRemotosDaConta({}, false);
  co_await std::move(remotos);
  auto dono = s.store.setMcpContaDona("");
  co_await std::move(dono);
  auto fila = s.store.setFilaSyncMcp({});
  co_await std::move(fila);
  auto ultimo = s.store.setLastSync(0);
  co_await std::move(ultimo);
  s.notifyListeners();

  std::string falha;
  try {
    auto convidado = comecarComoConvidado();
    co_await std::move(convidado);
    s.atualizarBandejaDepois(true, "uso da bandeja do convidado");
    co_return;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  g_message("[conta] sair: convidado nao entrou: %s\n%s", falha.c_str(), pilhaAqui().c_str());
  // Without a guest the service serves nothing here; no profile may keep standing for the account.
  std::vector<std::string> daConta;
  for (const auto& p : s.providers) {
    if (p.ziVidu) daConta.push_back(p.id());
  }
  for (const auto& id : daConta) {
    auto remocao = s.removeProvider(id);
    co_await std::move(remocao);
  }
  s.notifyListeners();
}

} // namespace zerezi

// Secrets in the keyring, and the plain settings that belong to them.
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/preferencias/store_privado.hpp"

namespace zerezi {

using namespace preferencias_detalhe;

namespace {

// The password key keeps the user name as typed; the other keys fold it.
std::string alvoDaSenha(const std::string& host, int porta, const std::string& usuario) {
  return usuario + "@" + normalizar(host) + ":" + std::to_string(porta);
}

std::string alvoDaChave(const std::string& host, int porta, const std::string& usuario) {
  return normalizar(usuario) + "@" + normalizar(host) + ":" + std::to_string(porta);
}

} // namespace

std::string Store::donoDasCredenciaisSsh() const {
  auto dono = normalizar(contaLocal());
  if (donoConvidado(dono)) return {};
  return dono;
}

// ---- generic secret operations ----

base::Tarefa<void> Store::gravarSegredo(std::string chave, std::string valor) {
  std::optional<std::string> falha;
  try {
    auto escrita = cofre_->gravar(chave, std::move(valor));
    co_await std::move(escrita);
  } catch (const CofreIndisponivel&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha) throw CofreIndisponivel(*falha);
}

base::Tarefa<std::optional<std::string>> Store::lerSegredo(std::string chave) {
  auto leitura = cofre_->ler(std::move(chave));
  co_return co_await std::move(leitura);
}

namespace {

base::Tarefa<std::optional<std::string>> lerOuNada(CofreSeguro& cofre, std::string chave) {
  try {
    auto leitura = cofre.ler(std::move(chave));
    co_return co_await std::move(leitura);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("cofre_ler_falhou");
  }
  co_return std::nullopt;
}

base::Tarefa<void> apagarIgnorando(CofreSeguro& cofre, std::string chave) {
  try {
    auto remocao = cofre.apagar(std::move(chave));
    co_await std::move(remocao);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("cofre_apagar_falhou");
  }
}

base::Tarefa<void> apagarOuIndisponivel(CofreSeguro& cofre, std::string chave) {
  std::optional<std::string> falha;
  try {
    auto remocao = cofre.apagar(std::move(chave));
    co_await std::move(remocao);
  } catch (const CofreIndisponivel&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha) throw CofreIndisponivel(*falha);
}

} // namespace

// ---- provider and web-search keys ----

// A key that is not there is nothing; a keyring that cannot answer is a
// failure, so a request is not sent unsigned as if no key were set.
base::Tarefa<std::optional<std::string>> Store::readKey(std::string id) { return lerSegredo("apikey_" + id); }

base::Tarefa<void> Store::writeKey(std::string id, std::string chave) {
  if (chave.empty()) return apagarOuIndisponivel(*cofre_, "apikey_" + id);
  return gravarSegredo("apikey_" + id, std::move(chave));
}

base::Tarefa<void> Store::deleteKey(std::string id) { return apagarIgnorando(*cofre_, "apikey_" + id); }

base::Tarefa<std::optional<std::string>> Store::readSearchKey(std::string id) {
  return lerOuNada(*cofre_, "search_key_" + id);
}

base::Tarefa<void> Store::writeSearchKey(std::string id, std::string chave) {
  if (chave.empty()) return apagarOuIndisponivel(*cofre_, "search_key_" + id);
  return gravarSegredo("search_key_" + id, std::move(chave));
}

base::Tarefa<void> Store::deleteSearchKey(std::string id) { return apagarIgnorando(*cofre_, "search_key_" + id); }

// ---- SSH credentials ----

base::Tarefa<std::optional<std::string>> Store::readSshPassword(std::string host, int porta, std::string usuario) {
  const auto dono = donoDasCredenciaisSsh();
  const auto alvo = alvoDaSenha(host, porta, usuario);
  const auto chaveDoDono = "ssh_password_" + hash(comDono(dono, alvo));
  std::optional<std::string> senha;
  try {
    auto proprio = cofre_->ler(chaveDoDono);
    senha = co_await std::move(proprio);
    if (senha || dono.empty()) co_return senha;
    // An entry written while nobody was signed in moves to the owner.
    const auto chaveSemDono = "ssh_password_" + hash(alvo);
    auto antigo = cofre_->ler(chaveSemDono);
    senha = co_await std::move(antigo);
    if (!senha) co_return std::nullopt;
    auto copia = cofre_->gravar(chaveDoDono, *senha);
    co_await std::move(copia);
    auto remocao = cofre_->apagar(chaveSemDono);
    co_await std::move(remocao);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("cofre_ler_senha_ssh_falhou");
    co_return std::nullopt;
  }
  co_return senha;
}

base::Tarefa<void> Store::writeSshPassword(std::string host, int porta, std::string usuario, std::string senha) {
  auto chave = "ssh_password_" + hash(comDono(donoDasCredenciaisSsh(), alvoDaSenha(host, porta, usuario)));
  if (senha.empty()) return apagarOuIndisponivel(*cofre_, std::move(chave));
  return gravarSegredo(std::move(chave), std::move(senha));
}

base::Tarefa<void> Store::deleteSshPassword(std::string host, int porta, std::string usuario) {
  return apagarIgnorando(*cofre_,
                         "ssh_password_" + hash(comDono(donoDasCredenciaisSsh(), alvoDaSenha(host, porta, usuario))));
}

std::optional<std::string> Store::readSshKeyPath(const std::string& host, int porta, const std::string& usuario) {
  const auto dono = donoDasCredenciaisSsh();
  const auto alvo = alvoDaChave(host, porta, usuario);
  const auto chaveDoDono = "ssh_key_path_" + hash(comDono(dono, alvo));
  auto caminho = a().texto(chaveDoDono);
  if (caminho || dono.empty()) return caminho;
  const auto chaveSemDono = "ssh_key_path_" + hash(alvo);
  caminho = a().texto(chaveSemDono);
  if (!caminho) return std::nullopt;
  // Memory changes now; the disk follows without the caller waiting.
  (void)gravar(chaveDoDono, *caminho);
  (void)remover(chaveSemDono);
  return caminho;
}

base::Tarefa<void> Store::writeSshKeyPath(const std::string& host, int porta, const std::string& usuario,
                                          const std::string& caminho) {
  const auto chave = "ssh_key_path_" + hash(comDono(donoDasCredenciaisSsh(), alvoDaChave(host, porta, usuario)));
  auto aparado = base::aparar(caminho);
  if (aparado.empty()) return remover(chave);
  return gravar(chave, std::move(aparado));
}

base::Tarefa<void> Store::deleteSshKeyPath(const std::string& host, int porta, const std::string& usuario) {
  return remover("ssh_key_path_" + hash(comDono(donoDasCredenciaisSsh(), alvoDaChave(host, porta, usuario))));
}

std::optional<std::int64_t> Store::readSshLastConnection(const std::string& host, int porta,
                                                         const std::string& usuario) const {
  if (!pronto()) return std::nullopt;
  return a().inteiro("ssh_last_connection_" +
                     hash(comDono(donoDasCredenciaisSsh(), alvoDaChave(host, porta, usuario))));
}

base::Tarefa<void> Store::writeSshLastConnection(const std::string& host, int porta, const std::string& usuario,
                                                 std::int64_t quando) {
  return gravar("ssh_last_connection_" + hash(comDono(donoDasCredenciaisSsh(), alvoDaChave(host, porta, usuario))),
                quando);
}

base::Tarefa<void> Store::adotarCredenciaisSshSemDono(std::string host, int porta, std::string usuario) {
  if (donoDasCredenciaisSsh().empty()) co_return;
  auto senha = readSshPassword(host, porta, usuario);
  (void)co_await std::move(senha);
  (void)readSshKeyPath(host, porta, usuario);
}

// ---- forgetting the account ----

std::map<std::string, std::int64_t> Store::executorChannelMetadata() const {
  if (!pronto()) return {};
  auto j = analisar(lerTexto("executor_channels", "{}"));
  if (!j || !j->is_object()) return {};
  std::map<std::string, std::int64_t> r;
  for (const auto& [id, valor] : j->items()) {
    if (valor.is_null()) {
      r[id] = 0;
      continue;
    }
    auto n = inteiroDe(valor);
    if (!n) return {};
    r[id] = *n;
  }
  return r;
}

bool Store::canalExecutorAtivo(const std::string& id) const {
  auto canais = executorChannelMetadata();
  auto it = canais.find(id);
  const std::int64_t expira = it == canais.end() ? 0 : it->second;
  return agora() < expira;
}

base::Tarefa<void> Store::apagarDadosDaConta() {
  for (const auto& [id, _] : executorChannelMetadata()) {
    auto remocao = apagarIgnorando(*cofre_, "executor_channel_" + id);
    co_await std::move(remocao);
  }
  static const char* const kDaConta[] = {
      "projetos",           "projetos_em",     "projetos_apagados",       "pastas_chat",
      "pastas_em",          "pastas_apagadas", "ordem_pastas",            "ordem_pastas_em",
      "active_conversation", "last_sync",      "executor_channels",       "metricas_coding_eventos",
      "codigo_compartilhar_metricas", "sincronizar_importacoes", "fontes_importacao_sincronizadas",
      "retrato_conta",
  };
  for (const char* chave : kDaConta) (void)remover(chave);
  co_await persistido();
}

} // namespace zerezi

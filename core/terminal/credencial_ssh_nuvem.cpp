#include "core/terminal/credencial_ssh_nuvem.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

bool pareceChavePem(const std::string& texto) {
  const auto i = texto.find_first_not_of(" \t\r\n");
  return i != std::string::npos && texto.compare(i, 11, "-----BEGIN ") == 0;
}

bool CredencialSshNuvem::pronta() const { return pareceChavePem(pem); }

base::Tarefa<std::optional<std::string>> lerChavePem(std::string caminho, std::int64_t maximo) {
  caminho = base::aparar(caminho);
  if (caminho.empty()) co_return std::nullopt;
  auto ler = [caminho, maximo]() -> std::optional<std::string> {
    GStatBuf st;
    if (g_stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maximo)
      return std::nullopt;
    gchar* dados = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(caminho.c_str(), &dados, &n, nullptr)) return std::nullopt;
    std::string texto(dados, n);
    g_free(dados);
    if (texto.size() > static_cast<std::size_t>(maximo) || !pareceChavePem(texto)) return std::nullopt;
    return texto;
  };
  auto trabalho = base::emTrabalhador(ler);
  co_return co_await trabalho;
}

namespace {

// A vault field as text: what is not text is kept in its JSON form.
std::string credencialTextoDoCampo(const nlohmann::json& r, const char* campo) {
  const auto it = r.find(campo);
  if (it == r.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

base::Tarefa<std::optional<std::string>> credencialArquivoLocal(const Projeto& projeto, Store* store) {
  const std::string propria = base::aparar(projeto.chave);
  auto existe = base::emTrabalhador(
      [propria] { return !propria.empty() && g_file_test(propria.c_str(), G_FILE_TEST_EXISTS); });
  std::string caminho;
  if (co_await std::move(existe)) {
    caminho = propria;
  } else if (store) {
    caminho = base::aparar(store->readSshKeyPath(projeto.host, projeto.porta, projeto.usuario).value_or(""));
  }
  if (caminho.empty()) co_return std::nullopt;
  // A file that is there but is no key does not send us to the store's
  // path: the vault is next.
  auto leitura = lerChavePem(caminho, kMaiorChaveProcurada);
  auto texto = co_await std::move(leitura);
  if (!texto) co_return std::nullopt;
  co_return base::aparar(*texto);
}

} // namespace

base::Tarefa<CredencialSshNuvem> localizarCredencialSshNuvem(BuscaNoCofre buscar, Projeto projeto,
                                                             std::optional<std::string> senhaLocal, Store* store) {
  std::optional<std::string> local;
  try {
    auto procura = credencialArquivoLocal(projeto, store);
    local = co_await std::move(procura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // An unreadable key store counts as no file.
  }
  if (local) co_return CredencialSshNuvem{OrigemDaCredencial::arquivoLocal, std::move(*local), senhaLocal};
  if (!buscar) co_return CredencialSshNuvem{};
  std::vector<std::string> ids = {projeto.referenciaCofreSsh()};
  if (!base::aparar(projeto.nome).empty() && projeto.nome != ids.front()) ids.push_back(projeto.nome);
  for (const auto& id : ids) {
    nlohmann::json r;
    try {
      auto pedido = buscar(id);
      r = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // The next name may still hold it.
      LogLocal::instance().registrarFalha("credencial_ssh_nuvem_falhou", std::current_exception(), NivelDoLog::info);
      continue;
    }
    if (!r.is_object()) continue;
    std::string pem = base::aparar(credencialTextoDoCampo(r, "chave_pem"));
    if (!pareceChavePem(pem)) continue;
    std::optional<std::string> senha;
    if (auto s = credencialTextoDoCampo(r, "senha_chave"); !s.empty()) senha = std::move(s);
    co_return CredencialSshNuvem{OrigemDaCredencial::cofreDaConta, std::move(pem), std::move(senha)};
  }
  co_return CredencialSshNuvem{};
}

} // namespace zerezi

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

base::Tarefa<std::optional<std::string>> lerChavePem(std::string caminho) {
  caminho = base::aparar(caminho);
  if (caminho.empty()) co_return std::nullopt;
  auto ler = [caminho]() -> std::optional<std::string> {
    GStatBuf st;
    if (g_stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaiorChaveSsh)
      return std::nullopt;
    gchar* dados = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(caminho.c_str(), &dados, &n, nullptr)) return std::nullopt;
    std::string texto(dados, n);
    g_free(dados);
    if (texto.size() > static_cast<std::size_t>(kMaiorChaveSsh) || !pareceChavePem(texto)) return std::nullopt;
    return texto;
  };
  auto trabalho = base::emTrabalhador(ler);
  co_return co_await trabalho;
}

base::Tarefa<CredencialSshNuvem> localizarCredencialSshNuvem(BuscaNoCofre buscar, Projeto projeto,
                                                             std::optional<std::string> senhaLocal, Store* store) {
  std::vector<std::string> arquivos;
  if (!base::aparar(projeto.chave).empty()) arquivos.push_back(projeto.chave);
  if (store) {
    if (auto c = store->readSshKeyPath(projeto.host, projeto.porta, projeto.usuario); c && !c->empty())
      arquivos.push_back(*c);
  }
  for (const auto& a : arquivos) {
    auto leitura = lerChavePem(a);
    if (auto texto = co_await std::move(leitura)) {
      co_return CredencialSshNuvem{OrigemDaCredencial::arquivoLocal, base::aparar(*texto), senhaLocal};
    }
  }
  if (buscar) {
    std::vector<std::string> ids = {projeto.referenciaCofreSsh()};
    if (projeto.nome != ids.front()) ids.push_back(projeto.nome);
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
      auto pem = r.find("chave_pem");
      if (pem == r.end() || !pem->is_string() || !pareceChavePem(pem->get<std::string>())) continue;
      std::optional<std::string> senha;
      if (auto s = r.find("senha_chave"); s != r.end() && s->is_string() && !s->get<std::string>().empty())
        senha = s->get<std::string>();
      co_return CredencialSshNuvem{OrigemDaCredencial::cofreDaConta, base::aparar(pem->get<std::string>()), senha};
    }
  }
  co_return CredencialSshNuvem{};
}

} // namespace zerezi

#include "core/casa_zerezi/casa_zerezi.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/regex.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

std::string CasaZerezi::raiz() { return plataforma::pastaPessoal() + "/.zerezi"; }

base::Tarefa<void> CasaZerezi::preparar() {
  std::string caminho = raiz();
  auto criar = [caminho] {
    if (g_mkdir_with_parents(caminho.c_str(), 0700) != 0)
      throw std::runtime_error("não criei " + caminho + ": " + std::strerror(errno));
  };
  co_await base::emTrabalhador(std::move(criar));
}

namespace {

void casaGravarAgora(const std::string& dir, const std::string& destino, const std::string& texto) {
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
    throw std::runtime_error("não criei " + dir + ": " + std::strerror(errno));
  const std::string novo = destino + "." + std::to_string(g_get_real_time()) + ".novo";
  FILE* f = std::fopen(novo.c_str(), "wb");
  if (!f) throw std::runtime_error(std::strerror(errno));
  const bool escreveu = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size() && std::fflush(f) == 0;
  const int erro = errno;
  std::fclose(f);
  // rename replaces the old copy in one step, so a reader never finds none.
  if (!escreveu || std::rename(novo.c_str(), destino.c_str()) != 0) {
    const int motivo = escreveu ? errno : erro;
    g_unlink(novo.c_str());
    throw std::runtime_error(std::strerror(motivo));
  }
}

// Per file, the text still to write while a write runs: writes on worker
// threads could otherwise land out of order and leave an older copy.
std::map<std::string, std::optional<std::string>>& casaRetratosEmCurso() {
  static std::map<std::string, std::optional<std::string>> m;
  return m;
}

} // namespace

base::Tarefa<void> CasaZerezi::gravarRetrato(std::string pasta, std::string nome, std::string texto) {
  static const base::Regex kNomeSimples("^[a-zA-Z0-9._-]+$");
  if ((pasta != "habilidades" && pasta != "mcps" && pasta != "configuracoes") || !kNomeSimples.testar(nome)) co_return;
  const std::string dir = CasaZerezi::raiz() + "/" + pasta;
  const std::string destino = dir + "/" + nome;
  auto& emCurso = casaRetratosEmCurso();
  if (auto it = emCurso.find(destino); it != emCurso.end()) {
    it->second = std::move(texto);
    co_return;
  }
  emCurso[destino];
  std::optional<std::string> proximo = std::move(texto);
  while (proximo) {
    try {
      auto pronta = preparar();
      co_await std::move(pronta);
      auto gravar = [dir, destino, conteudo = std::move(*proximo)] { casaGravarAgora(dir, destino, conteudo); };
      auto espera = base::emTrabalhador(std::move(gravar));
      co_await std::move(espera);
    } catch (const std::exception& e) {
      g_debug("[casa-zerezi] não gravei retrato %s/%s: %s", pasta.c_str(), nome.c_str(), e.what());
    }
    proximo = std::exchange(casaRetratosEmCurso()[destino], std::nullopt);
  }
  casaRetratosEmCurso().erase(destino);
}

base::Tarefa<void> CasaZerezi::arquivarConversa(Conversation, std::vector<Message>) { co_return; }

base::Tarefa<std::string> pastaLocalDaBiblioteca(std::string sub) {
  co_return CasaZerezi::raiz() + "/biblioteca" + (sub.empty() ? std::string() : "/" + sub);
}

} // namespace zerezi

#include "core/casa_zerezi/casa_zerezi.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/casa_zerezi/casa_zerezi_privado.hpp"

namespace zerezi {

namespace {
std::optional<std::string>& raizDeTeste() {
  static std::optional<std::string> r;
  return r;
}
} // namespace

void CasaZerezi::definirRaizParaTestes(std::optional<std::string> raiz) { raizDeTeste() = std::move(raiz); }

std::string CasaZerezi::raiz() {
  if (raizDeTeste()) return *raizDeTeste();
  const char* casa = g_getenv("HOME");
  return std::string(casa && *casa ? casa : "/tmp") + "/.zerezi";
}

base::Tarefa<void> CasaZerezi::preparar() {
  try {
    auto feito = base::emTrabalhador([raiz = raiz()] { casa::prepararAgora(raiz); });
    co_await std::move(feito);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_printerr("[casa-zerezi] não preparei: %s\n", e.what());
  }
}

namespace {

// Per file, the text still to write while a write of it runs: writes on
// worker threads could otherwise land out of order and leave an older copy.
std::map<std::string, std::optional<std::string>>& emCurso() {
  static std::map<std::string, std::optional<std::string>> m;
  return m;
}

struct SaidaDeEmCurso {
  std::string destino;
  ~SaidaDeEmCurso() { emCurso().erase(destino); }
};

base::Tarefa<void> gravarEmOrdem(std::string destino, std::string texto,
                                 std::function<void(const std::string&)> aoFalhar) {
  auto& fila = emCurso();
  if (auto it = fila.find(destino); it != fila.end()) {
    it->second = std::move(texto);
    co_return;
  }
  fila[destino];
  SaidaDeEmCurso saida{destino};
  std::optional<std::string> proximo = std::move(texto);
  while (proximo) {
    try {
      auto pronta = CasaZerezi::preparar();
      co_await std::move(pronta);
      auto gravar = [destino, conteudo = std::move(*proximo)] {
        casa::gravarPorTroca(destino, casa::nomeTemporario(destino), conteudo);
      };
      auto espera = base::emTrabalhador(std::move(gravar));
      co_await std::move(espera);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      aoFalhar(e.what());
    }
    proximo = std::exchange(emCurso()[destino], std::nullopt);
  }
}

} // namespace

base::Tarefa<void> CasaZerezi::gravarRetrato(std::string pasta, std::string nome, std::string texto) {
  static const base::Regex kNomeSimples("^[a-zA-Z0-9._-]+$");
  if ((pasta != "habilidades" && pasta != "mcps" && pasta != "configuracoes") || !kNomeSimples.testar(nome)) co_return;
  std::string destino = raiz() + "/" + pasta + "/" + nome;
  auto gravar = gravarEmOrdem(std::move(destino), std::move(texto), [pasta, nome](const std::string& erro) {
    g_printerr("[casa-zerezi] não gravei retrato %s/%s: %s\n", pasta.c_str(), nome.c_str(), erro.c_str());
  });
  co_await std::move(gravar);
}

base::Tarefa<void> CasaZerezi::arquivarConversa(Conversation conversa, std::vector<Message> mensagens) {
  if (conversa.segundoPlano) co_return;
  std::string destino = raiz() + "/chats/" + casa::nomeDoArquivo(conversa.id());
  std::string texto = casa::markdownDaConversa(conversa, mensagens);
  auto gravar = gravarEmOrdem(std::move(destino), std::move(texto), [](const std::string& erro) {
    g_printerr("[casa-zerezi] não arquivei conversa: %s\n", erro.c_str());
  });
  co_await std::move(gravar);
}

base::Tarefa<std::string> pastaLocalDaBiblioteca(std::string sub) {
  std::string pasta = CasaZerezi::raiz() + "/biblioteca";
  if (!base::aparar(sub).empty()) pasta += "/" + sub;
  auto criar = [pasta] {
    if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0)
      throw std::runtime_error("não criei " + pasta + ": " + std::strerror(errno));
  };
  auto feito = base::emTrabalhador(std::move(criar));
  co_await std::move(feito);
  co_return pasta;
}

} // namespace zerezi
